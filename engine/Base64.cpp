#include "Base64.h"

namespace {

int DigitOf(char16_t c)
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
    return -1;
}

} // namespace

QString Base64Decode(const QString& text)
{
    QString result;
    result.reserve(text.size() / 4 * 3);
    char16_t group[4];
    int count = 0;
    const auto flush = [&] {
        unsigned value = 0;
        for (const char16_t c : group)
            value = (value << 6) | (c == u'=' ? 0u : static_cast<unsigned>(DigitOf(c)));
        // Only trailing pads drop bytes; a "=" followed by a digit counts as zero and its byte stays.
        int pads = 0;
        while (pads < 4 && group[3 - pads] == u'=')
            ++pads;
        const int bytes = pads == 0 ? 3 : pads == 1 ? 2 : pads == 2 ? 1 : 0;
        for (int i = 0; i < bytes; ++i)
            result.append(QChar(static_cast<char16_t>((value >> (16 - 8 * i)) & 0xFF)));
        count = 0;
    };
    for (const QChar ch : text) {
        if (count == 4)
            flush();
        const char16_t c = ch.unicode();
        if (c != u'=' && DigitOf(c) < 0)
            return text;
        group[count++] = c;
    }
    if (count == 4)
        flush();
    return result;
}
