#include "MimeBase64.h"

#include <cstdint>

namespace {

// Digit value of an alphabet character, 64 for the pad, -1 for anything to skip.
int digitOf(char16_t c)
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

} // namespace

QByteArray MimeBase64Decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3);
    int group[4];
    int filled = 0;
    for (const QChar ch : text) {
        const int d = digitOf(ch.unicode());
        if (d < 0)
            continue;
        group[filled++] = d;
        if (filled < 4)
            continue;
        filled = 0;

        int pads = 0;
        while (pads < 4 && group[3 - pads] == 64)
            ++pads;
        std::uint32_t v = 0;
        for (const int g : group)
            v = (v << 6) | static_cast<std::uint32_t>(g == 64 ? 0 : g);
        const char bytes[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
        const int keep = pads == 0 ? 3 : pads == 1 ? 2 : pads == 2 ? 1 : 0;
        out.append(bytes, keep);
    }
    return out;
}
