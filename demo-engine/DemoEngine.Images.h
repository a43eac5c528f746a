#pragma once

// Request images drawn on demand: no font is involved (glyphs are stroked from a small
// built-in outline set), so drawing needs no GUI application and gives the same picture
// on every machine.

#include <QByteArray>
#include <QString>

namespace demo {

// A distorted-text CAPTCHA as PNG bytes, or JPEG bytes when jpeg is set and a JPEG writer
// is available (PNG otherwise).
QByteArray RenderCaptchaImage(const QString& text, bool jpeg);
// A two-dimensional code for a security token, as PNG bytes.
QByteArray RenderTokenImage(quint32 seed);
// A distorted-text CAPTCHA as an ASCII SVG document made of paths only.
QByteArray RenderCaptchaSvg(const QString& text);

// The characters the glyph set can draw.
QString CaptchaAlphabet();

} // namespace demo
