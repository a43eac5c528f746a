#pragma once

#include <QByteArray>
#include <QString>

// Base64 text to bytes the way MIME decoders read it: characters outside the alphabet
// (line breaks, blanks and anything else) are skipped, so text broken into lines decodes
// whole. Characters are taken four at a time, "=" counting as a zero digit; a group that
// ends in one or two "=" yields two or one byte, one ending in three or four "=" none, and
// a trailing group of fewer than four characters is dropped. Never fails.
QByteArray MimeBase64Decode(const QString& text);
