#pragma once

#include <QString>

// Decodes standard Base64 into one character per byte (codes 0..255). A character outside
// the alphabet and "=" makes it return the input unchanged; it never fails.
QString Base64Decode(const QString& text);

// Value of a Base64 alphabet character (0..63), 64 for the pad "=", -1 for anything else.
int Base64DigitOf(char16_t c);

// Decodes one group of four values as Base64DigitOf gives them into `out` and returns how many
// bytes it yields. Only trailing pads drop bytes: one or two leave two or one byte, three or
// four none; a pad followed by a digit counts as zero and its byte stays.
int Base64DecodeGroup(const int (&digits)[4], unsigned char (&out)[3]);
