#include "ImageDecoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace images {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1A\n", 8);

bool startsWith(const QByteArray& data, const char* prefix, qsizetype n)
{
    return data.size() >= n && std::equal(prefix, prefix + n, data.constData());
}

bool isJpegStart(const QByteArray& data)
{
    return startsWith(data, "\xFF\xD8", 2);
}

// The reader of one format only; Qt must not fall back to guessing from the content.
void openReader(QImageReader& reader, QBuffer& buffer, const QByteArray& format)
{
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

} // namespace

void applyAllocationLimit()
{
    if (QImageReader::allocationLimit() != kAllocationLimitMB)
        QImageReader::setAllocationLimit(kAllocationLimitMB);
}

QByteArray recognizeByContent(const QByteArray& data)
{
    // The readers that check a signature of their own; the order only matters where two
    // would accept the same data, and these never do.
    static const char* const kByContent[] = {"tiff", "ppm", "gif", "png"};
    for (const char* format : kByContent) {
        QBuffer buffer(const_cast<QByteArray*>(&data));
        QImageReader reader;
        openReader(reader, buffer, format);
        if (reader.canRead())
            return format;
    }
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

QImage decodeImage(const QByteArray& data, const QByteArray& format)
{
    applyAllocationLimit();
    QByteArray copy = data; // QBuffer needs a mutable array; the copy shares the bytes
    QBuffer buffer(&copy);
    QImageReader reader;
    openReader(reader, buffer, format);

    const QString name = QString::fromLatin1(format).toUpper();
    // Not every reader honours the allocation limit, so check the announced size first.
    const QSize size = reader.size();
    if (size.isValid()) {
        const qint64 bytes = qint64(size.width()) * size.height() * 4;
        if (bytes > qint64(kAllocationLimitMB) * 1024 * 1024)
            throw ImageError(QStringLiteral("The %1 image is too large to show (%2 x %3 pixels; the limit is "
                                            "%4 MB).")
                                 .arg(name)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(kAllocationLimitMB)
                                 .toStdString());
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw ImageError(
            QStringLiteral("The %1 image cannot be read: %2").arg(name, reader.errorString()).toStdString());
    return image;
}

namespace {

// What Qt's SVG renderer accepts as embedded image data: "data:" then, after the last
// "base64,", Base64 bytes that it decodes and reads by their content. Only data whose
// declared type and bytes agree on PNG, JPEG or GIF is let through, so no other reader
// (nested SVG above all) and no file is ever reached.
bool isEmbeddedRaster(QStringView href)
{
    if (!href.startsWith(u"data:"))
        return false;
    const qsizetype marker = href.indexOf(u"base64,");
    if (marker < 0 || href.lastIndexOf(u"base64,") != marker)
        return false;
    const QStringView header = href.sliced(5, marker - 5); // e.g. "image/png;"
    const qsizetype semicolon = header.indexOf(u';');
    if (semicolon < 0)
        return false;
    const QString mediaType = header.first(semicolon).toString().toLower();
    const QStringView payload = href.sliced(marker + 7);
    for (const QChar c : payload) {
        const char16_t u = c.unicode();
        const bool base64 = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '+' || u == '/' || u == '=' || u == ' ' || u == '\t' || u == '\r' ||
                            u == '\n';
        if (!base64)
            return false;
    }
    const QByteArray bytes = QByteArray::fromBase64(payload.toLatin1());
    if (mediaType == u"image/png")
        return bytes.startsWith(kPngSignature);
    if (mediaType == u"image/jpeg" || mediaType == u"image/jpg")
        return bytes.size() > 8 && isJpegStart(bytes);
    if (mediaType == u"image/gif")
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    return false;
}

bool isSafeImage(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name().compare(u"href", Qt::CaseInsensitive) == 0 && !isEmbeddedRaster(a.value()))
            return false;
    }
    return true;
}

} // namespace

SanitizedSvg sanitizeSvg(const QByteArray& utf8)
{
    applyAllocationLimit();
    SanitizedSvg result;
    QXmlStreamReader xml(utf8);
    QXmlStreamWriter out(&result.document);
    int skipDepth = 0; // > 0 inside a dropped element
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (skipDepth > 0) {
                ++skipDepth;
            } else if (xml.name() == u"image" && !isSafeImage(xml.attributes())) {
                skipDepth = 1;
                ++result.droppedImages;
            } else {
                out.writeStartElement(xml.qualifiedName().toString());
                for (const QXmlStreamNamespaceDeclaration& ns : xml.namespaceDeclarations()) {
                    const QString name = ns.prefix().isEmpty()
                                             ? QStringLiteral("xmlns")
                                             : QStringLiteral("xmlns:") + ns.prefix().toString();
                    out.writeAttribute(name, ns.namespaceUri().toString());
                }
                for (const QXmlStreamAttribute& a : xml.attributes())
                    out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (skipDepth > 0)
                --skipDepth;
            else
                out.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (skipDepth > 0)
                break;
            if (xml.isCDATA())
                out.writeCDATA(xml.text().toString());
            else
                out.writeCharacters(xml.text().toString());
            break;
        default: // declarations, DTD, comments, processing instructions, entity references
            break;
        }
    }
    if (xml.hasError()) {
        result.document.clear();
        result.droppedImages = 0;
        result.error = QStringLiteral("SVG error at line %1, column %2: %3")
                           .arg(xml.lineNumber())
                           .arg(xml.columnNumber())
                           .arg(xml.errorString());
    }
    return result;
}

} // namespace images
