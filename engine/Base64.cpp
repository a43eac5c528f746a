/*
 * Decodes Base64 four digits at a time through Base64DecodeGroup, appending each decoded byte as
 * one character, and returns the input untouched on any non-digit.
 */
#include "Base64.h"

#include "Base64Digits.h"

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
    // Flushing happens at the top of the loop, so the last complete group is emitted only here.
    if (count == 4)
        flush();
    return result;
}
