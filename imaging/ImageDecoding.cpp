/*
 * Recognises the format of outside image bytes and decodes them with the one Qt reader of that
 * format, bounded in size. Recognition either asks Qt's own readers whether they accept the data
 * (by content) or matches fixed prefixes (by header), and only hands on a format name. decodeImage
 * then sets the allocation limit, runs the structure checks, compares the size the header
 * announces with the limit, and only then reads pixels. Every reader here goes through openReader,
 * so none falls back to another format.
 */
#include "ImageDecoding.h"

#include "ImageStructure.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace images {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

bool startsWith(const QByteArray& data, const char* prefix, qsizetype n)
{
    // The size test comes first, so std::equal never reads past a shorter array: with n = 2, one
    // byte of data gives false.
    return data.size() >= n && std::equal(prefix, prefix + n, data.constData());
}

bool isJpegStart(const QByteArray& data)
{
    return startsWith(data, "\xFF\xD8", 2);
}

// The reader of one format only; Qt must not fall back to guessing from the content.
void openReader(QImageReader& reader, QBuffer& buffer, const QByteArray& format)
{
    // The buffer reads the caller's array in place, so that array must outlive the reader.
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    // With both switches off, PNG bytes handed to the "gif" reader fail instead of being read as
    // PNG.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

qint64 announcedBytes(QImageReader& reader)
{
    const QSize size = reader.size();
    // -1 when the header cannot be parsed into a valid size.
    if (!size.isValid())
        return -1;
    // At least four bytes a pixel: a 1000 x 800 indexed image counts 1000 * 800 * 4 = 3,200,000
    // bytes, though its format has one byte a pixel; the qint64 product cannot overflow at large
    // sizes.
    const int bits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    return qint64(size.width()) * size.height() * std::max(4, bits / 8);
}

} // namespace

void applyAllocationLimit()
{
    // The limit is process-wide in Qt, so it is set once and left alone afterwards.
    if (QImageReader::allocationLimit() != kAllocationLimitMB)
        QImageReader::setAllocationLimit(kAllocationLimitMB);
}

QByteArray recognizeByContent(const QByteArray& data)
{
    // The readers that check a signature of their own; the order only matters where two
    // would accept the same data, and these never do.
    static const char* const kByContent[] = {"tiff", "ppm", "gif", "png"};
    // Each format gets a fresh buffer and reader, so a failed canRead leaves no read position for
    // the next.
    for (const char* format : kByContent) {
        QBuffer buffer(const_cast<QByteArray*>(&data));
        QImageReader reader;
        openReader(reader, buffer, format);
        if (reader.canRead())
            return format;
    }
    // JPEG is tested by prefix after the readers; two bytes of FF D8 alone are not taken.
    if (data.size() > 8 && isJpegStart(data))
        return "jpeg";
    return {};
}

QByteArray recognizeByHeader(const QByteArray& data)
{
    if (startsWith(data, "BM", 2))
        return "bmp";
    if (data.startsWith(kPngSignature))
        return "png";
    if (startsWith(data, "GIF", 3))
        return "gif";
    if (isJpegStart(data))
        return "jpeg";
    return {};
}

qint64 announcedBytes(const QByteArray& data, const QByteArray& format)
{
    // QBuffer wants a non-const array.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    QImageReader reader;
    openReader(reader, buffer, format);
    const qint64 announced = announcedBytes(reader);
    if (announced < 0 || format != "gif")
        return announced;
    const QSize canvas = gifCanvas(data);
    // A GIF whose first frame is 100 x 100 (40,000 bytes) on a 2000 x 2000 canvas counts
    // 16,000,000.
    return std::max(announced, qint64(canvas.width()) * canvas.height() * 4);
}

QImage decodeImage(const QByteArray& data, const QByteArray& format)
{
    applyAllocationLimit();
    // The structure checks run before any reader touches the data.
    if (const QString refusal = structureRefusal(data, format); !refusal.isEmpty())
        throw ImageError(refusal.toStdString());
    QByteArray copy = data; // QBuffer needs a mutable array; the copy shares the bytes
    QBuffer buffer(&copy);
    QImageReader reader;
    openReader(reader, buffer, format);

    const QString name = QString::fromLatin1(format).toUpper();
    // Not every reader honours the allocation limit, so check the announced size first.
    if (announcedBytes(reader) > qint64(kAllocationLimitMB) * 1024 * 1024) {
        const QSize size = reader.size();
        // With the 64 MB limit (67,108,864 bytes), a 5000 x 4000 image counts 80,000,000 bytes and
        // lands here.
        throw ImageError(QStringLiteral("The %1 image is too large to show (%2 x %3 pixels; the limit is "
                                        "%4 MB).")
                             .arg(name)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(kAllocationLimitMB)
                             .toStdString());
    }
    QImage image;
    // A false read or a null image both become an error carrying the reader's own text.
    if (!reader.read(&image) || image.isNull())
        throw ImageError(
            QStringLiteral("The %1 image cannot be read: %2").arg(name, reader.errorString()).toStdString());
    return image;
}

} // namespace images
