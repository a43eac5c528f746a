#include "SvgSanitizer.h"

#include "ImageDecoding.h"
#include "ImageStructure.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace images {

namespace {

// What an <image>'s references amount to: the decoded bytes of its embedded images, or
// dropped (a reference that leaves the document), or a refusal of the whole document.
struct EmbeddedImages
{
    qint64 bytes = 0;
    bool dropped = false;
    QString refusal;
};

// What Qt's SVG renderer accepts as embedded image data: "data:" then, after the last
// "base64,", Base64 bytes that it decodes and reads by their content. Only data whose
// declared type and bytes agree on PNG, JPEG or GIF, and whose header gives its size, is
// let through, so no other reader (nested SVG above all) and no file is ever reached.
void addEmbeddedImage(QStringView href, EmbeddedImages& images)
{
    const qsizetype marker = href.indexOf(u"base64,");
    const QStringView header = marker < 0 ? QStringView() : href.sliced(0, marker); // "data:image/png;"
    if (!header.startsWith(u"data:") || href.lastIndexOf(u"base64,") != marker || !header.endsWith(u';')) {
        images.dropped = true;
        return;
    }
    const QString mediaType = header.sliced(5, header.indexOf(u';') - 5).toString().toLower();
    const QStringView payload = href.sliced(marker + 7);
    for (const QChar c : payload) {
        const char16_t u = c.unicode();
        const bool base64 = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                            u == '+' || u == '/' || u == '=' || u == ' ' || u == '\t' || u == '\r' ||
                            u == '\n';
        if (!base64) {
            images.dropped = true;
            return;
        }
    }
    const QByteArray bytes = QByteArray::fromBase64(payload.toLatin1());
    const QByteArray format = recognizeByHeader(bytes);
    const bool agree =
        (format == "png" && mediaType == u"image/png") ||
        (format == "jpeg" && bytes.size() > 8 && (mediaType == u"image/jpeg" || mediaType == u"image/jpg")) ||
        (format == "gif" && mediaType == u"image/gif" &&
         (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")));
    if (!agree) {
        images.dropped = true;
        return;
    }
    // Before any reader: reading a PNG's header inflates the text chunks in front of its pixels.
    if (const QString refusal = structureRefusal(bytes, format); !refusal.isEmpty()) {
        images.refusal = QStringLiteral("The SVG document embeds an image that is not read: ") + refusal;
        return;
    }
    const qint64 decoded = announcedBytes(bytes, format);
    if (decoded < 0)
        images.dropped = true;
    else
        images.bytes += decoded;
}

EmbeddedImages embeddedImages(const QXmlStreamAttributes& attributes)
{
    EmbeddedImages images;
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name().compare(u"href", Qt::CaseInsensitive) == 0)
            addEmbeddedImage(a.value(), images);
    }
    return images;
}

// The id the renderer finds an element by.
QString rendererId(const QXmlStreamAttributes& attributes)
{
    const QStringView id = attributes.value(QLatin1String("id"));
    return (id.isEmpty() ? attributes.value(QLatin1String("xml:id")) : id).toString();
}

// The id a <use> draws again as the renderer reads it: "xlink:href", else "href", each
// without its first character (which the renderer drops unread).
QString rendererTarget(const QXmlStreamAttributes& attributes)
{
    const QStringView linked = attributes.value(QLatin1String("xlink:href"));
    if (linked.size() > 1)
        return linked.sliced(1).toString();
    const QStringView plain = attributes.value(QLatin1String("href"));
    return plain.size() > 1 ? plain.sliced(1).toString() : QString();
}

// Counts the elements the renderer draws, a <use> counting as its own and its target's.
// A target may come later in the document, so the sum is made once all is read.
class ElementCount
{
public:
    static constexpr qint64 kOver = qint64(kSvgElementLimit) + 1;

    void open(const QString& id, const QString& target)
    {
        Node node;
        node.id = id;
        node.target = target;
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
            if (!m_nodes[i].target.isEmpty()) {
                const std::vector<int> found = byId.value(m_nodes[i].target);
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
        QString target;
        std::vector<int> children;
    };
    std::vector<Node> m_nodes;
    std::vector<int> m_open;
    std::vector<int> m_roots;
};

} // namespace

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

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
            const QXmlStreamAttributes attributes = xml.attributes();
            const EmbeddedImages images =
                xml.name() == u"image" ? embeddedImages(attributes) : EmbeddedImages();
            if (!images.refusal.isEmpty())
                return refused(images.refusal);
            if (images.dropped) {
                skipDepth = 1;
                ++result.droppedImages;
                break;
            }
            imageBytes += images.bytes;
            const bool use = xml.name() == u"use";
            const QString id = rendererId(attributes);
            const QString target = use ? rendererTarget(attributes) : QString();
            elements.open(id, target);
            out.writeStartElement(xml.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& ns : xml.namespaceDeclarations()) {
                const QString name = ns.prefix().isEmpty()
                                         ? QStringLiteral("xmlns")
                                         : QStringLiteral("xmlns:") + ns.prefix().toString();
                out.writeAttribute(name, ns.namespaceUri().toString());
            }
            // The id and the reference counted above replace every other spelling of them.
            for (const QXmlStreamAttribute& a : attributes) {
                const QStringView name = a.qualifiedName();
                if (name == u"id" || name == u"xml:id" ||
                    (use && a.name().compare(u"href", Qt::CaseInsensitive) == 0))
                    continue;
                out.writeAttribute(name.toString(), a.value().toString());
            }
            if (!id.isEmpty())
                out.writeAttribute(QStringLiteral("id"), id);
            if (!target.isEmpty())
                out.writeAttribute(QStringLiteral("xlink:href"), QLatin1Char('#') + target);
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
        case QXmlStreamReader::DTD:
            // No CAPTCHA needs entities, and their expansion escapes the text limit.
            if (!xml.entityDeclarations().isEmpty() || xml.text().contains(u"<!ENTITY"))
                return refused(QStringLiteral("The SVG document declares entities; it is not drawn."));
            break;
        default: // declarations, comments, processing instructions, entity references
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
