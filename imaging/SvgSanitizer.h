#pragma once

// The static limits of SVG documents from requests, and the safe form handed to the SVG
// renderer. Only the image helper runs them on request data.

#include "ImageTask.h"

#include <QByteArray>
#include <QString>

namespace images {

// What the SVG renderer is handed at most. A real CAPTCHA has a few hundred elements in
// well under 1 MB; the renderer's time grows with the elements it draws, and it decodes
// every embedded image when it loads the document. What it costs to draw them is bounded
// by the helper's deadline and memory cap, not here.
inline constexpr qsizetype kSvgTextLimit = 1024 * 1024; // bytes of UTF-8
inline constexpr int kSvgElementLimit = 1000;           // a <use> counts as the elements it draws
// Decoded bytes of all embedded images together, each as its reader allocates it (a GIF by
// its canvas): what one raster image may take.
inline constexpr qint64 kSvgImageLimit = qint64(kAllocationLimitMB) * 1024 * 1024;

struct SanitizedSvg
{
    QByteArray document; // UTF-8, safe to hand to the SVG renderer; empty when error is set
    QString error;       // why the text is refused: its XML error with the place, or a limit
    int droppedImages = 0;
};

// Re-writes an SVG document (UTF-8) without what would make the renderer read outside it:
// every <image> whose reference is not embedded PNG, JPEG or GIF data (a data: URL whose
// bytes carry that format's signature and a header that gives the image's size) is dropped
// with its content, and so are processing instructions (a style sheet named by one is read
// from disk), comments and the document type declaration. Each element keeps the one id the
// renderer finds it by ("id", else "xml:id") as "id", and each <use> the one reference the
// renderer follows, as "xlink:href", so what is counted is what is drawn. Refused like a
// text that does not parse: a text above one of the limits above, one that declares
// entities, and one that embeds a PNG or JPEG whose structure is refused
// (images::structureRefusal).
SanitizedSvg sanitizeSvg(const QByteArray& utf8);

} // namespace images
