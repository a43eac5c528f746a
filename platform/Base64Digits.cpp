/*
 * Maps Base64 characters to six-bit values and turns four values into up to three bytes, with pads
 * read as zero bits.
 */
#include "Base64Digits.h"

int Base64DigitOf(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    if (c == u'=')
        return 64;
    return -1;
}

int Base64DecodeGroup(const int (&digits)[4], unsigned char (&out)[3])
{
    unsigned value = 0;
    // Example: digits 19, 22, 64, 64 give value 0x4D6000; two trailing pads yield one byte, 0x4D.
    for (const int d : digits)
        value = (value << 6) | static_cast<unsigned>(d == 64 ? 0 : d);
    int pads = 0;
    while (pads < 4 && digits[3 - pads] == 64)
        ++pads;
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<unsigned char>(value >> (16 - 8 * i));
    return pads == 0 ? 3 : pads == 1 ? 2 : pads == 2 ? 1 : 0;
}
