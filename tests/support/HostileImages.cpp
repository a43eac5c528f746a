#include "HostileImages.h"

#include "ImageSamples.h"

namespace HostileImages {

namespace {

const QByteArray kHead = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                         "viewBox='0 0 200 50'>";

QByteArray svg(const QByteArray& body, const QByteArray& before = {})
{
    return before + kHead + body + "</svg>";
}

QByteArray number(int n)
{
    return QByteArray::number(n);
}

QByteArray littleEndian16(int v)
{
    const char bytes[] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    return QByteArray(bytes, 2);
}

// Three tiers of a hundred: the last draws a million translucent rectangles over the whole
// area from some 300 elements. `reference` spells the reference to a tier, `id` the
// attribute that names it.
QByteArray tiers(const QByteArray& id, const QByteArray& reference)
{
    QByteArray body = "<defs><g " + id + "='t0'>" +
                      QByteArray("<rect width='200' height='50' fill='red' opacity='0.5'/>").repeated(100) +
                      "</g>";
    for (int k = 1; k <= 2; ++k)
        body += "<g " + id + "='t" + number(k) + "'>" +
                ("<use xlink:href='" + reference + "t" + number(k - 1) + "'/>").repeated(100) + "</g>";
    return svg(body + "</defs><use xlink:href='" + reference + "t2'/>");
}

} // namespace

QByteArray dashedZigzag(int segments)
{
    return svg("<path d='M0 0" + QByteArray(" L200 50 L0 0").repeated(segments / 2) +
               "' fill='none' stroke='black' stroke-width='50' stroke-dasharray='1 1'/>");
}

QByteArray scaledCurveCopies(int uses)
{
    QByteArray d = "M0 0";
    for (int i = 1; i <= 10; ++i)
        d += " C " + number(i) + " 50 " + number(i + 1) + " -50 " + number(i + 2) + " 0";
    return svg("<defs><path id='c' d='" + d +
               "' transform='scale(80000)' fill='none' opacity='0.5' stroke='red' stroke-width='4'/></defs>" +
               QByteArray("<use xlink:href='#c'/>").repeated(uses));
}

QByteArray unknownFontFamilies(int texts)
{
    // Character references: the SVG prompt reads the document's bytes as ISO 8859-1.
    QByteArray body;
    for (int i = 0; i < texts; ++i)
        body += "<text x='0' y='40' font-size='40' font-family='nofamily" + number(i) +
                "'>Ab&#x416;&#x3A9;&#x4E2D;&#xD55C;&#x639;&#x915;</text>";
    return svg(body);
}

QByteArray descendantStyleRules(int rules, int depth)
{
    QByteArray style = "<style>";
    for (int i = 0; i < rules; ++i)
        style += ".n" + number(i) + " g{fill:red}";
    style += "</style>";
    return svg(style + QByteArray("<g>").repeated(depth) + "<rect width='200' height='50'/>" +
               QByteArray("</g>").repeated(depth));
}

QByteArray pngWithCompressedTexts(int chunks)
{
    // zlib's stream of a megabyte of one letter, without qCompress's length prefix.
    const QByteArray inflated = qCompress(QByteArray(1024 * 1024, 'a'), 9).mid(4);
    QList<QByteArray> list;
    for (int i = 0; i < chunks; ++i)
        list.append(ImageSamples::pngChunk("zTXt", "Comment" + QByteArray(2, '\0') + inflated));
    return ImageSamples::pngWithChunks(list);
}

QByteArray jpegWithManyScans(int scans)
{
    // Each scan is a pass over all the image's blocks, however little data it has.
    return ImageSamples::jpegWithEmptyScans(
        ImageSamples::progressiveJpeg(ImageSamples::framed(QSize(1024, 1024), Qt::red)), scans);
}

QByteArray entityExpansion()
{
    // Each expansion stays within the XML reader's own limit; together they do not.
    return svg("<text x='0' y='40'>" + QByteArray("&e;").repeated(1000) + "</text>",
               "<!DOCTYPE svg [<!ENTITY e '" + QByteArray(4000, 'x') + "'>]>");
}

QByteArray referencesWithoutHash()
{
    return tiers("id", "x");
}

QByteArray targetsByXmlId()
{
    return tiers("xml:id", "#");
}

QByteArray gif(QSize screen, const QByteArray& blocks)
{
    return "GIF89a" + littleEndian16(screen.width()) + littleEndian16(screen.height()) +
           QByteArray("\x80\0\0"            // a table of two colours follows
                      "\0\0\0\xFF\xFF\xFF", // black, white
                      9) +
           blocks + "\x3B";
}

QByteArray gifFrame(QRect area)
{
    return "\x2C" + littleEndian16(area.x()) + littleEndian16(area.y()) + littleEndian16(area.width()) +
           littleEndian16(area.height()) +
           // No table of its own; codes of 3 bits: clear, colour 0, end.
           QByteArray("\0\x02\x02\x44\x01\0", 6);
}

QByteArray gifOnScreen(QSize screen, QPoint pixel)
{
    return gif(screen, QByteArray("\x21\xF9\x04\0\0\0\0\0", 8) + // graphic control: nothing special
                           gifFrame(QRect(pixel, QSize(1, 1))));
}

QByteArray gifWithEmptyFirstBlock(quint8 label)
{
    return gif(QSize(4000, 0), "\x21" + QByteArray(1, char(label)) + QByteArray("\0\x04\0\0\0\0\0", 7) +
                                   gifFrame(QRect(0, 0, 1, 4000)));
}

QByteArray svgEmbedding(const char* mediaType, const QByteArray& bytes, int copies)
{
    return svg(("<image width='200' height='50' xlink:href='data:" + QByteArray(mediaType) + ";base64," +
                bytes.toBase64() + "'/>")
                   .repeated(copies));
}

QList<Case> svgTable()
{
    return {
        {"dashed zigzag of 4000 segments", dashedZigzag(4000), nullptr},
        {"curve scaled 80000x drawn 498 times", scaledCurveCopies(498), nullptr},
        {"998 texts in unknown font families", unknownFontFamilies(998), nullptr},
        {"10000 descendant rules over 990 groups", descendantStyleRules(10000, 990), nullptr},
        // As many as the text limit lets through once in Base64.
        {"PNG with 700 compressed texts", svgEmbedding("image/png", pngWithCompressedTexts(700)),
         "compressed text"},
        {"JPEG with 20000 empty scans", svgEmbedding("image/jpeg", jpegWithManyScans(20000)), "scans"},
        {"16 GIFs of 43 bytes on 4000 x 4000 screens",
         svgEmbedding("image/gif", gifOnScreen(QSize(4000, 4000), QPoint(0, 0)), 16), "images are too large"},
        {"16 GIFs of 44 bytes, empty first block",
         svgEmbedding("image/gif", gifWithEmptyFirstBlock(0xF9), 16), "images are too large"},
        {"entity expansion", entityExpansion(), "entities"},
        {"references without #", referencesWithoutHash(), "too many elements"},
        {"targets by xml:id", targetsByXmlId(), "too many elements"},
    };
}

} // namespace HostileImages
