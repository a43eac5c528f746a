/*
 * Splits text through a reader that yields NUL past the end, so each scan stops at the end or at
 * the NUL-truncated end.
 */
#include "DelimitedText.h"

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList ReadDelimitedText(const QString& text, QChar delimiter, QChar quote)
{
    QStringList items;
    // The reader walks a zero-terminated text, so everything from the first NUL on is unseen.
    const QString s = text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
    const qsizetype n = s.size();
    auto at = [&](qsizetype i) {
        return i < n ? s.at(i) : QChar(0);
    };

    qsizetype p = 0;
    while (isBlank(at(p)))
        ++p;
    while (p < n) {
        QString item;
        if (at(p) == quote) {
            ++p;
            while (p < n) {
                if (at(p) == quote) {
                    ++p;
                    // Example: "a""b" reads a, then a doubled quote appends one quote and reading
                    // goes on, giving a"b.
                    if (at(p) != quote)
                        break;
                }
                item.append(at(p));
                ++p;
            }
        } else {
            const qsizetype start = p;
            while (p < n && at(p).unicode() > 32 && at(p) != delimiter)
                ++p;
            item = s.mid(start, p - start);
        }
        items.append(item);
        while (isBlank(at(p)))
            ++p;
        if (at(p) == delimiter) {
            // Only a delimiter with nothing after it adds the empty item; "a, " gives just "a",
            // because the blanks are skipped and the loop then ends.
            if (p + 1 >= n)
                items.append(QString());
            do
                ++p;
            while (isBlank(at(p)));
        }
    }
    return items;
}
