#pragma once

// Helpers for the image data that requests carry: format recognition, bounded decoding
// and a safe form of SVG documents. The data comes from outside, so nothing here trusts
// it: decoding is size-bounded and every failure is a clear error, never a crash.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace images {

// Raised when data that looks like an image cannot be read, or is too large to read.
class ImageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Largest decoded image, in megabytes, that a reader may allocate.
inline constexpr int kAllocationLimitMB = 64;

// Makes Qt's image readers refuse allocations above kAllocationLimitMB. Every decoder
// below calls it; call it before anything else hands outside data to Qt's readers
// (the SVG renderer decodes embedded images itself).
void applyAllocationLimit();

// Content recognition for CAPTCHA images: asks the TIFF, PPM/PGM/PBM, GIF and PNG readers
// in that order whether they accept the data, then takes data longer than 8 bytes that
// starts FF D8 as JPEG. Returns the Qt format name, or empty. BMP is never recognised,
// nor is TGA (whose reader has no signature to check and mishandles crafted headers).
QByteArray recognizeByContent(const QByteArray& data);

// Fixed header tests for token images, the first match wins: "BM" -> bmp, the PNG
// signature -> png, "GIF" -> gif, FF D8 -> jpeg. Returns empty when none matches.
QByteArray recognizeByHeader(const QByteArray& data);

// Reads the first image of data with the reader of the given format only. Raises
// ImageError when the reader fails or the image is larger than the allocation limit.
QImage decodeImage(const QByteArray& data, const QByteArray& format);

// What the console hands the SVG renderer at most. A real CAPTCHA has a few hundred
// elements in well under 1 MB; the renderer's time grows with the elements it draws, and
// it decodes every embedded image when it loads the document.
inline constexpr qsizetype kSvgTextLimit = 1024 * 1024; // bytes of UTF-8
inline constexpr int kSvgElementLimit = 1000;           // a <use> counts as the elements it draws
// Decoded bytes of all embedded images together: what one raster image may take.
inline constexpr qint64 kSvgImageLimit = qint64(kAllocationLimitMB) * 1024 * 1024;

struct SanitizedSvg
{
    QByteArray document; // UTF-8, safe to hand to the SVG renderer; empty when error is set
    QString error;       // why the text is refused: its XML error with the place, or a limit
    int droppedImages = 0;
};

// Re-writes an SVG document (UTF-8) without what would make the renderer read outside
// it: every <image> whose reference is not embedded PNG, JPEG or GIF data (a data: URL
// whose bytes carry that format's signature and a header that gives the image's size) is
// dropped with its content, and so are processing instructions (a style sheet named by one
// is read from disk), comments and the document type declaration (its entities are already
// expanded by then). A text above one of the limits above is refused like one that does
// not parse.
SanitizedSvg sanitizeSvg(const QByteArray& utf8);

} // namespace images
