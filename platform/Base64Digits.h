#pragma once

// The Base64 alphabet, shared by the strict decoder of the engine's texts and the lenient
// MIME decoder of request images.

// Value of a Base64 alphabet character (0..63), 64 for the pad "=", -1 for anything else.
int Base64DigitOf(char16_t c);

// Decodes one group of four values as Base64DigitOf gives them into `out` and returns how many
// bytes it yields. Only trailing pads drop bytes: one or two leave two or one byte, three or
// four none; a pad followed by a digit counts as zero and its byte stays.
int Base64DecodeGroup(const int (&digits)[4], unsigned char (&out)[3]);
