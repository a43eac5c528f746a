#include "ImageDecoding.h"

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

// Bytes of the decoded image as its header announces it, four a pixel at the least; -1
// when the header gives no size.
qint64 announcedBytes(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return -1;
    const int bits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    return qint64(size.width()) * size.height() * std::max(4, bits / 8);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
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
    if (announcedBytes(reader) > qint64(kAllocationLimitMB) * 1024 * 1024) {
        const QSize size = reader.size();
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
// declared type and bytes agree on PNG, JPEG or GIF, and whose header gives its size, is
// let through, so no other reader (nested SVG above all) and no file is ever reached.
// Returns the decoded size the header announces, or -1 for data that is not let through.
qint64 embeddedRasterBytes(QStringView href)
{
    if (!href.startsWith(u"data:"))
        return -1;
    const qsizetype marker = href.indexOf(u"base64,");
    if (marker < 0 || href.lastIndexOf(u"base64,") != marker)
        return -1;
    const QStringView header = href.sliced(5, marker - 5); // e.g. "image/png;"
    const qsizetype semicolon = header.indexOf(u';');
    if (semicolon < 0)
        return -1;
    const QString mediaType = header.first(semicolon).toString().toLower();
    const QStringView payload = href.sliced(marker + 7);
    for (const QChar c : payload) {
        const char16_t u = c.unicode();
        const bool base64 = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '+' || u == '/' || u == '=' || u == ' ' || u == '\t' || u == '\r' ||
                            u == '\n';
        if (!base64)
            return -1;
    }
    QByteArray bytes = QByteArray::fromBase64(payload.toLatin1());
    QByteArray format;
    if (mediaType == u"image/png" && bytes.startsWith(kPngSignature))
        format = "png";
    else if ((mediaType == u"image/jpeg" || mediaType == u"image/jpg") && bytes.size() > 8 &&
             isJpegStart(bytes))
        format = "jpeg";
    else if (mediaType == u"image/gif" && (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        format = "gif";
    else
        return -1;
    QBuffer buffer(&bytes);
    QImageReader reader;
    openReader(reader, buffer, format);
    return announcedBytes(reader);
}

// The decoded bytes of an <image>'s embedded data, or -1 when it refers to anything else.
qint64 safeImageBytes(const QXmlStreamAttributes& attributes)
{
    qint64 total = 0;
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name().compare(u"href", Qt::CaseInsensitive) != 0)
            continue;
        const qint64 bytes = embeddedRasterBytes(a.value());
        if (bytes < 0)
            return -1;
        total += bytes;
    }
    return total;
}

// Counts the elements the renderer draws, a <use> counting as its own and its target's.
// A target may come later in the document, so the sum is made once all is read.
class ElementCount
{
public:
    static constexpr qint64 kOver = qint64(kSvgElementLimit) + 1;

    void open(QStringView name, const QXmlStreamAttributes& attributes)
    {
        Node node;
        node.id = attributes.value(QLatin1String("id")).toString();
        if (name == u"use") {
            for (const QXmlStreamAttribute& a : attributes) {
                if (a.name().compare(u"href", Qt::CaseInsensitive) == 0 && a.value().startsWith(u'#'))
                    node.targets.append(a.value().sliced(1).toString());
            }
        }
        const int index = int(m_nodes.size());
        if (m_open.empty())
            m_roots.push_back(index);
        else
            m_nodes[m_open.back()].children.push_back(index);
        m_nodes.push_back(std::move(node));
        m_open.push_back(index);
    }

    void close() { m_open.pop_back(); }

    // The elements read so far, each once.
    qint64 read() const { return qint64(m_nodes.size()); }

    // The elements drawn, kOver at the most (also for a <use> that reaches itself).
    qint64 drawn() const
    {
        QHash<QString, std::vector<int>> byId;
        for (int i = 0; i < int(m_nodes.size()); ++i) {
            if (!m_nodes[i].id.isEmpty())
                byId[m_nodes[i].id].push_back(i);
        }
        const auto dependencies = [&](int i) {
            std::vector<int> out = m_nodes[i].children;
            for (const QString& target : m_nodes[i].targets) {
                const std::vector<int> found = byId.value(target);
                out.insert(out.end(), found.begin(), found.end());
            }
            return out;
        };
        // Depth first without recursion: documents may nest deeply.
        enum State : char
        {
            Unseen,
            Open,
            Done
        };
        std::vector<State> state(m_nodes.size(), Unseen);
        std::vector<qint64> weight(m_nodes.size(), 0);
        std::vector<int> stack;
        qint64 total = 0;
        for (const int root : m_roots) {
            stack.push_back(root);
            while (!stack.empty()) {
                const int i = stack.back();
                if (state[i] == Unseen) {
                    state[i] = Open;
                    for (const int d : dependencies(i)) {
                        if (state[d] == Open)
                            return kOver;
                        if (state[d] == Unseen)
                            stack.push_back(d);
                    }
                    continue;
                }
                stack.pop_back();
                if (state[i] == Done)
                    continue;
                qint64 w = 1;
                for (const int d : dependencies(i))
                    w = std::min(kOver, w + weight[d]);
                weight[i] = w;
                state[i] = Done;
            }
            total = std::min(kOver, total + weight[root]);
        }
        return total;
    }

private:
    struct Node
    {
        QString id;
        QStringList targets;
        std::vector<int> children;
    };
    std::vector<Node> m_nodes;
    std::vector<int> m_open;
    std::vector<int> m_roots;
};

} // namespace

namespace {

SanitizedSvg refused(const QString& error)
{
    SanitizedSvg result;
    result.error = error;
    return result;
}

} // namespace

SanitizedSvg sanitizeSvg(const QByteArray& utf8)
{
    applyAllocationLimit();
    if (utf8.size() > kSvgTextLimit)
        return refused(QStringLiteral("The SVG document is too large to draw: %1 bytes, the limit is %2.")
                           .arg(utf8.size())
                           .arg(kSvgTextLimit));
    SanitizedSvg result;
    QXmlStreamReader xml(utf8);
    QXmlStreamWriter out(&result.document);
    ElementCount elements;
    qint64 imageBytes = 0;
    int skipDepth = 0; // > 0 inside a dropped element
    while (!xml.atEnd() && elements.read() <= kSvgElementLimit) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (skipDepth > 0) {
                ++skipDepth;
                break;
            }
            const qint64 bytes = xml.name() == u"image" ? safeImageBytes(xml.attributes()) : 0;
            if (bytes < 0) {
                skipDepth = 1;
                ++result.droppedImages;
            } else {
                imageBytes += bytes;
                elements.open(xml.name(), xml.attributes());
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
        }
        case QXmlStreamReader::EndElement:
            if (skipDepth > 0) {
                --skipDepth;
            } else {
                elements.close();
                out.writeEndElement();
            }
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
        return result;
    }
    if (elements.read() > kSvgElementLimit || elements.drawn() > kSvgElementLimit)
        return refused(QStringLiteral("The SVG document has too many elements to draw: more than %1.")
                           .arg(kSvgElementLimit));
    if (imageBytes > kSvgImageLimit)
        return refused(
            QStringLiteral(
                "The SVG document's embedded images are too large to draw: %1 MB decoded, the limit "
                "is %2 MB.")
                .arg(megabytes(imageBytes), megabytes(kSvgImageLimit)));
    return result;
}

} // namespace images
