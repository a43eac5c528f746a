#pragma once

#include <QString>
#include <QStringList>

// Splits text the way the console's string lists read delimited text (non-strict):
// characters 1..32 around items are skipped, a quoted item runs to its closing quote with
// doubled quotes standing for one, an unquoted item ends at the delimiter or at a blank,
// a delimiter at the very end adds one empty item, and the text ends at a NUL.
QStringList ReadDelimitedText(const QString& text, QChar delimiter = QLatin1Char(','),
                              QChar quote = QLatin1Char('"'));
