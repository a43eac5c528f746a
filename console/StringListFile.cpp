/*
 * Splits decoded text into lines; file loading decodes and then splits.
 */
#include "StringListFile.h"

#include "IniFiles.h"

QStringList SplitStringListText(const QString& text)
{
    QStringList lines;
    const qsizetype nul = text.indexOf(QChar(0));
    const qsizetype end = nul < 0 ? text.size() : nul;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < end) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF counts as one break: the LF is skipped, so "a\r\nb" yields two lines.
            if (c == QLatin1Char('\r') && i + 1 < end && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = ++i;
            continue;
        }
        ++i;
    }
    // Only a non-empty remainder is added, so a trailing break adds no empty line.
    if (start < end)
        lines.append(text.mid(start, end - start));
    return lines;
}

QStringList LoadStringListFromFile(const QString& fileName)
{
    return SplitStringListText(DecodeTextFile(ReadWholeFile(fileName)));
}
