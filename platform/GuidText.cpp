/*
 * Formats GUIDs, given or freshly created, as brace-less upper-case text.
 */
#include "GuidText.h"

QString GuidText(const QUuid& guid)
{
    return guid.toString(QUuid::WithoutBraces).toUpper();
}

QString NewGuidTextUpper()
{
    return GuidText(QUuid::createUuid());
}
