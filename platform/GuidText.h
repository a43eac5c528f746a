#pragma once

#include <QString>
#include <QUuid>

// A GUID as 8-4-4-4-12 upper-case hexadecimal digits, without braces (36 characters).
QString GuidText(const QUuid& guid);
// A fresh GUID in that form.
QString NewGuidTextUpper();
