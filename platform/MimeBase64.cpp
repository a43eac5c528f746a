/*
 * Decodes Base64 by collecting alphabet digits four at a time, skipping every other character, and
 * appending the bytes each full group yields; digits left over at the end are dropped.
 */
#include "MimeBase64.h"

#include "Base64Digits.h"

QByteArray MimeBase64Decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    int group[4];
    int filled = 0;
    for (const QChar ch : text) {
        const int d = Base64DigitOf(ch.unicode());
        if (d < 0)
            continue;
        group[filled++] = d;
        if (filled < 4)
            continue;
        filled = 0;
        unsigned char bytes[3];
        const int keep = Base64DecodeGroup(group, bytes);
        out.append(reinterpret_cast<const char*>(bytes), keep);
    }
    return out;
}
