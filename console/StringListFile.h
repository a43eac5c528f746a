#pragma once

#include <QString>
#include <QStringList>

// The lines of a text file as the console's string lists read them: a byte-order mark picks
// UTF-8 or UTF-16 (LE/BE), without one the bytes are UTF-8 when valid, else Windows-1252;
// the text ends at its first NUL; lines end at CR, LF or CR LF, and a final line break adds
// no empty line. A file that cannot be opened or read, or is not a regular file, raises
// std::runtime_error (EFOpenError).
QStringList LoadStringListFromFile(const QString& fileName);

// The lines of a text already decoded, by the same rules.
QStringList SplitStringListText(const QString& text);
