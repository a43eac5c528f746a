#include "Base64.h"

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
    for (const int d : digits)
        value = (value << 6) | static_cast<unsigned>(d == 64 ? 0 : d);
    int pads = 0;
    while (pads < 4 && digits[3 - pads] == 64)
        ++pads;
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<unsigned char>(value >> (16 - 8 * i));
    return pads == 0 ? 3 : pads == 1 ? 2 : pads == 2 ? 1 : 0;
}

QString Base64Decode(const QString& text)
{
    QString result;
    result.reserve(text.size() / 4 * 3);
    int group[4];
    int count = 0;
    const auto flush = [&] {
        unsigned char bytes[3];
        const int keep = Base64DecodeGroup(group, bytes);
        for (int i = 0; i < keep; ++i)
            result.append(QChar(static_cast<char16_t>(bytes[i])));
        count = 0;
    };
    for (const QChar ch : text) {
        if (count == 4)
            flush();
        const int d = Base64DigitOf(ch.unicode());
        if (d < 0)
            return text;
        group[count++] = d;
    }
    if (count == 4)
        flush();
    return result;
}
