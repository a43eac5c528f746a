#pragma once

#include <QString>

// Decodes standard Base64 into one character per byte (codes 0..255). A character outside
// the alphabet and "=" makes it return the input unchanged; it never fails.
QString Base64Decode(const QString& text);
