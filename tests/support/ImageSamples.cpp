/*
 * Produces image files and request texts for the tests. Most formats go through Qt's writers and
 * GIF through a small encoder of its own. PNG and JPEG results are then patched or extended byte
 * by byte, and PNG chunks get freshly computed CRCs. The rest draws an SVG as the prompt once did,
 * wraps text in JSON or Base64, mutates bytes at random and counts pixels.
 */
#include "ImageSamples.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>

namespace ImageSamples {

QImage framed(QSize size, QColor fill)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QPainter p(&image);
    p.setPen(Qt::black);
    // With a one-pixel pen, drawRect(0, 0, w - 1, h - 1) covers w x h pixels, so the frame lies on
    // the outermost rows and columns: a 4 x 3 image gets it at x 0 and 3, y 0 and 2.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

namespace {

void putLittleEndian16(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Qt reads GIF but cannot write it: a plain encoder of one frame with a 256-colour table.
// Every pixel is a literal 9-bit code, with a clear code often enough that the decoder's
// table never widens the codes.
QByteArray gifBytes(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> palette;
    QByteArray indices;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The alpha byte is forced opaque, so pixels that differ only there share one palette
            // entry.
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            qsizetype i = palette.indexOf(c);
            if (i < 0) {
                if (palette.size() == 256)
                    qFatal("GIF sample with more than 256 colours");
                palette.append(c);
                i = palette.size() - 1;
            }
            indices.append(static_cast<char>(i));
        }
    }
    // The table is padded to 256 entries to match the size the header announces.
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out("GIF89a");
    putLittleEndian16(out, image.width());
    putLittleEndian16(out, image.height());
    out.append("\xF7\x00\x00", 3); // global table of 256 entries
    for (const QRgb c : palette) {
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
    out.append('\x2C');
    putLittleEndian16(out, 0);
    putLittleEndian16(out, 0);
    putLittleEndian16(out, image.width());
    putLittleEndian16(out, image.height());
    out.append('\x00');
    out.append('\x08'); // minimum code size

    QByteArray codes;
    quint32 bits = 0;
    int nbits = 0;
    const auto putCode = [&](int code) {
        bits |= quint32(code) << nbits;
        nbits += 9;
        while (nbits >= 8) {
            codes.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            nbits -= 8;
        }
    };
    for (qsizetype i = 0; i < indices.size(); ++i) {
        // With 9-bit literals the decoder adds one entry per code from 258 on and widens the codes
        // at 512. Clearing every 100 codes keeps the next free entry at 357 at most.
        if (i % 100 == 0)
            putCode(256);
        putCode(static_cast<quint8>(indices[i]));
    }
    // Code 257 ends the data; a partial last byte is flushed with its high bits zero.
    putCode(257);
    if (nbits > 0)
        codes.append(static_cast<char>(bits & 0xFF));
    // The data goes out in sub-blocks of at most 255 bytes, each led by its length, then a
    // zero-length block and the trailer.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(static_cast<char>(block.size()));
        out.append(block);
    }
    out.append('\x00');
    out.append('\x3B');
    return out;
}

} // namespace

QByteArray fileBytes(const QImage& image, const char* format)
{
    // GIF bypasses Qt's writer; any other format that Qt cannot write ends the run through qFatal.
    if (qstrcmp(format, "gif") == 0)
        return gifBytes(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot write a %s sample", format);
    return bytes;
}

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<quint8>(c);
        // This is the bitwise CRC-32 that PNG chunks carry. The mask is all ones when the low bit
        // is set and zero otherwise.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray& bytes, qsizetype at, quint32 v)
{
    // Most significant byte first: 0x01020304 written at 16 gives 01 02 03 04 at offsets 16 to 19.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

} // namespace

QByteArray pngAnnouncing(quint32 width, quint32 height)
{
    QByteArray png = fileBytes(framed(QSize(1, 1), Qt::white), "png");
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
    putBigEndian(png, 16, width);
    putBigEndian(png, 20, height);
    // The CRC covers the type and the 13 header bytes, 17 bytes from offset 12, and is stored
    // right after them at 29.
    putBigEndian(png, 29, crc32(png.mid(12, 17)));
    return png;
}

QByteArray tgaBytes()
{
    QByteArray tga(18, '\0');
    tga[2] = 2;  // uncompressed true colour
    tga[12] = 2; // width 2
    tga[14] = 1; // height 1
    // Bits per pixel; the six bytes appended are two pixels of three bytes each.
    tga[16] = 24;
    tga.append(QByteArray(6, '\x7F'));
    return tga;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    putBigEndian(chunk, 0, quint32(data.size()));
    chunk += type + data;
    chunk += QByteArray(4, '\0');
    // The CRC covers the type and data, not the length.
    putBigEndian(chunk, chunk.size() - 4, crc32(type + data));
    return chunk;
}

QByteArray pngWithChunks(const QList<QByteArray>& chunks)
{
    // The chunks go in at offset 33 = 8 + 4 + 4 + 13 + 4, just past the header chunk.
    QByteArray png = fileBytes(framed(QSize(1, 1), Qt::white), "png");
    // Signature (8), then the header chunk: length, type, 13 bytes, CRC.
    png.insert(8 + 25, chunks.join());
    return png;
}

QByteArray progressiveJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot write a progressive JPEG sample");
    return bytes;
}

QByteArray jpegWithEmptyScans(const QByteArray& jpeg, int scans)
{
    // A DC refinement scan of the first component: its header and nothing after it.
    const QByteArray scan("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x10", 10);
    QByteArray out = jpeg;
    // Inserting at size() - 2 relies on the file ending with its two-byte end marker, so the scans
    // land just before it.
    out.insert(out.size() - 2, scan.repeated(scans));
    return out;
}

QByteArray plainCaptchaSvg()
{
    QByteArray body = "<rect width='200' height='50' fill='#eee'/>";
    const char letters[] = "x7Kp2Q";
    // Letter i sits at x = 10 + 30i, turned 7i - 15 degrees about (20 + 30i, 25). The first sits
    // at 10, turned -15 about (20, 25); the last at 160, turned 20 about (170, 25).
    for (int i = 0; i < 6; ++i)
        body += "<text x='" + QByteArray::number(10 + 30 * i) + "' y='38' font-size='32' transform='rotate(" +
                QByteArray::number(i * 7 - 15) + " " + QByteArray::number(20 + 30 * i) + " 25)'>" +
                QByteArray(1, letters[i]) + "</text>";
    for (int i = 0; i < 8; ++i)
        body += "<path d='M0 " + QByteArray::number(5 * i) + " C60 " + QByteArray::number(50 - 4 * i) +
                " 140 " + QByteArray::number(6 * i) + " 200 " + QByteArray::number(45 - 5 * i) +
                "' stroke='#333' fill='none'/>";
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 200 50'>" + body + "</svg>";
}

QImage svgDrawnInProcess(const QByteArray& svg, QSize size, QColor background)
{
    QSvgRenderer renderer(svg);
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QSizeF box = renderer.viewBoxF().size();
    // Without a view box, the document's default size gives the proportions.
    if (box.isEmpty())
        box = renderer.defaultSize();
    const QSizeF fitted = box.scaled(QSizeF(size), Qt::KeepAspectRatio);
    QPainter painter(&image);
    // The drawing is centred: a 200 x 50 view box fitted into 400 x 400 becomes 400 x 100, drawn
    // from y = 150.
    renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2.0,
                                             (size.height() - fitted.height()) / 2.0),
                                     fitted));
    return image;
}

QString request(const QString& req, const QString& name)
{
    QJsonObject o;
    o.insert(name, req);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray mutate(QByteArray bytes, QRandomGenerator& rng)
{
    // One to four edits, each at a freshly drawn position, since the size changes between them.
    const int edits = 1 + rng.bounded(4);
    for (int e = 0; e < edits; ++e) {
        // An empty array gives position 0, where only an insertion changes anything.
        const qsizetype at = bytes.isEmpty() ? 0 : rng.bounded(int(bytes.size()));
        switch (rng.bounded(5)) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << rng.bounded(8)));
            break;
        case 1:
            if (!bytes.isEmpty())
                bytes[at] = static_cast<char>(rng.bounded(256));
            break;
        case 2:
            bytes.insert(at, static_cast<char>(rng.bounded(256)));
            break;
        case 3:
            // Removing up to 16 bytes may reach past the end; QByteArray then removes only up to
            // the end.
            bytes.remove(at, 1 + rng.bounded(16));
            break;
        default:
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

int countPixels(const QImage& image, QColor color)
{
    // The image is converted so each pixel compares as opaque RGB, like the opaque colour.rgb() it
    // is matched against.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb want = color.rgb();
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixel(x, y) == want;
    return n;
}

} // namespace ImageSamples
