/*
 * Tests the image helpers. recognizeByContent and recognizeByHeader name a format from raw bytes,
 * decodeImage reads bytes in a given format and throws ImageError on damage or excess size, and
 * sanitizeSvg cleans SVG before QSvgRenderer draws it. Samples are one red-framed image encoded by
 * ImageSamples, plus a handmade TGA that no signature identifies. A robustness test runs mutated
 * samples through every helper and only requires that nothing crashes and that some mutations
 * still decode.
 */
#include "ImageDecoding.h"
#include "ImageSamples.h"
#include "MimeBase64.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace images;
using ImageSamples::fileBytes;
using ImageSamples::framed;

namespace {

QByteArray sample(const char* format)
{
    // Every format encodes the same 30 x 12 image, so decoding is checked against one size.
    return fileBytes(framed(QSize(30, 12), Qt::red), format);
}

// A minimal uncompressed true-colour TGA: no signature, so only a guessing reader takes it.
QByteArray tgaBytes()
{
    // The header is 18 zeroed bytes; only the fields set below differ from zero.
    QByteArray tga(18, '\0');
    tga[2] = 2;  // uncompressed true colour
    tga[12] = 2; // width 2
    tga[14] = 1; // height 1
    tga[16] = 24;
    // Pixel data follows the header.
    tga.append(QByteArray(6, '\x7F'));
    return tga;
}

TEST(ImageDecoding, RecognitionByContentAndByHeader)
{
    const QByteArray jpeg = sample("jpeg");
    // Content recognition needs a whole signature (nine JPEG bytes, all eight PNG bytes) and names
    // pgm and pbm as ppm. Header recognition accepts two-byte starts such as FF D8 or BM and
    // judges only the leading bytes, so BM before a PNG signature is bmp. Neither names TGA, text
    // or empty input.
    const struct
    {
        const char* name;
        QByteArray data;
        const char* byContent; // CAPTCHA
        const char* byHeader;  // token image
    } cases[] = {
        {"png", sample("png"), "png", "png"},
        {"gif", sample("gif"), "gif", "gif"},
        {"jpeg", jpeg, "jpeg", "jpeg"},
        {"bmp", sample("bmp"), "", "bmp"},
        {"tiff", sample("tiff"), "tiff", ""},
        {"ppm", sample("ppm"), "ppm", ""},
        {"pgm", sample("pgm"), "ppm", ""},
        {"pbm", sample("pbm"), "ppm", ""},
        {"tga", tgaBytes(), "", ""},
        {"empty", {}, "", ""},
        {"jpeg start, 8 bytes", jpeg.left(8), "", "jpeg"},
        {"jpeg start, 9 bytes", jpeg.left(9), "jpeg", "jpeg"},
        {"FF D8 alone", "\xFF\xD8", "", "jpeg"},
        {"B alone", "B", "", ""},
        {"BM alone", "BM", "", "bmp"},
        {"PNG signature short of a byte", QByteArray("\x89PNG\r\n\x1A", 7), "", ""},
        {"PNG signature alone", QByteArray("\x89PNG\r\n\x1A\n", 8), "png", "png"},
        {"GIF alone", "GIF", "", "gif"},
        {"BM before a PNG signature", QByteArray("BM\x89PNG\r\n\x1A\n", 10), "", "bmp"},
        {"text", "hello, world", "", ""},
    };
    for (const auto& c : cases) {
        // An empty result means unrecognized, and each case must match both recognizers.
        EXPECT_EQ(recognizeByContent(c.data), QByteArray(c.byContent)) << c.name;
        EXPECT_EQ(recognizeByHeader(c.data), QByteArray(c.byHeader)) << c.name;
    }
}

TEST(ImageDecoding, DecodesEachFormatAtItsSize)
{
    for (const char* format : {"png", "gif", "jpeg", "bmp", "tiff", "ppm"}) {
        const QImage image = decodeImage(sample(format), format);
        EXPECT_EQ(image.size(), QSize(30, 12)) << format;
    }
    // After decoding, Qt's global reader allocation limit must equal kAllocationLimitMB, the bound
    // the oversize test depends on.
    EXPECT_EQ(QImageReader::allocationLimit(), kAllocationLimitMB);
}

TEST(ImageDecoding, DamagedDataRaisesTheReadersError)
{
    const QByteArray png = sample("png");
    QByteArray corrupt = png;
    // Overwrites the bytes from 40 up to 12 before the end, leaving the signature, the start of
    // the header and the tail intact, so only the middle is damaged.
    for (qsizetype i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] = static_cast<char>(0x5A);
    // Cut to 20 or 60 bytes, damaged in the middle, or a bare signature: each must raise an
    // ImageError that names PNG.
    for (const QByteArray& data : {png.left(20), png.left(60), corrupt, QByteArray("\x89PNG\r\n\x1A\n", 8)}) {
        try {
            decodeImage(data, "png");
            ADD_FAILURE() << "damaged PNG of " << data.size() << " bytes was read";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << e.what();
        }
    }
    // Data read with the wrong reader is damaged data too.
    EXPECT_THROW(decodeImage(sample("gif"), "png"), ImageError);
}

TEST(ImageDecoding, RefusesImagesAboveTheAllocationLimit)
{
    QByteArray bmp = sample("bmp");
    // Writes v little-endian, low byte first, starting at offset at.
    const auto put32 = [&bmp](int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(18, 5000); // width: 100 MB of pixels
    put32(22, 5000); // height
    const struct
    {
        QByteArray data;
        const char* format;
    } cases[] = {{ImageSamples::pngAnnouncing(50000, 50000), "png"}, {bmp, "bmp"}};
    for (const auto& c : cases) {
        try {
            decodeImage(c.data, c.format);
            ADD_FAILURE() << c.format << " above the limit was read";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
    }
    // A large image within the limit still reads.
    EXPECT_EQ(decodeImage(fileBytes(framed(QSize(3000, 2000), Qt::red), "png"), "png").size(),
              QSize(3000, 2000));
}

QImage render(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    // A fixed 40 x 40 white canvas, so a full red cover counts 1600 pixels.
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

int redPixels(const QByteArray& svg)
{
    return ImageSamples::countPixels(render(svg), Qt::red);
}

class SvgSanitizing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh temporary directory per test holds the PNG and style sheet that outside
        // references reach.
        ASSERT_TRUE(dir.isValid());
        pngPath = dir.filePath("red.png");
        QFile png(pngPath);
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(fileBytes(framed(QSize(40, 40), Qt::red), "png"));
        cssPath = dir.filePath("red.css");
        QFile css(cssPath);
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        css.write("rect { fill: #ff0000; }");
    }

    static QByteArray svg(const QByteArray& body, const QByteArray& before = {})
    {
        return before +
               "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
               "width='40' height='40'>" +
               body + "</svg>";
    }

    static QByteArray image(const QByteArray& href)
    {
        return "<image x='0' y='0' width='40' height='40' xlink:href='" + href + "'/>";
    }

    static QByteArray dataUrl(const char* type, const QByteArray& bytes)
    {
        return QByteArray("data:") + type + ";base64," + bytes.toBase64();
    }

    QTemporaryDir dir;
    QString pngPath;
    QString cssPath;
};

// Each of these makes the renderer read a file or a nested SVG when handed over as it is.
TEST_F(SvgSanitizing, DropsReferencesThatLeaveTheDocument)
{
    const QByteArray redPng = fileBytes(framed(QSize(40, 40), Qt::red), "png");
    const QByteArray nested = svg("<rect width='40' height='40' fill='red'/>");
    const struct
    {
        const char* name;
        QByteArray document;
        int dropped;
    } cases[] = {
        {"local file", svg(image(pngPath.toUtf8())), 1},
        {"nested SVG", svg(image(dataUrl("image/svg+xml", nested))), 1},
        {"nested SVG labelled PNG", svg(image(dataUrl("image/png", nested))), 1},
        {"second payload after the PNG",
         svg(image(dataUrl("image/png", redPng) + "base64," + nested.toBase64())), 1},
        {"nested inside a group", svg("<g><g>" + image(pngPath.toUtf8()) + "</g></g>"), 1},
        {"style sheet from disk",
         svg("<rect width='40' height='40'/>",
             "<?xml-stylesheet type=\"text/css\" href=\"" + cssPath.toUtf8() + "\"?>"),
         0},
    };
    for (const auto& c : cases) {
        // The original must draw red from outside (over 1000 of 1600 pixels) before the sanitized
        // form is required to draw none.
        ASSERT_GT(redPixels(c.document), 1000) << c.name << ": the fixture must reach outside the document";
        const SanitizedSvg safe = sanitizeSvg(c.document);
        EXPECT_TRUE(safe.error.isEmpty()) << c.name;
        EXPECT_EQ(safe.droppedImages, c.dropped) << c.name;
        EXPECT_EQ(redPixels(safe.document), 0) << c.name;
    }
}

TEST_F(SvgSanitizing, KeepsEmbeddedRasterImagesAndTheRestOfTheDrawing)
{
    const QImage red = framed(QSize(40, 40), Qt::red);
    for (const char* format : {"png", "jpeg", "gif"}) {
        const QByteArray type = QByteArray("image/") + format;
        const QByteArray doc = svg(image(dataUrl(type, fileBytes(red, format))));
        const SanitizedSvg safe = sanitizeSvg(doc);
        EXPECT_EQ(safe.droppedImages, 0) << format;
        // Encoding may shift red to 254, 0, 0, so both shades count.
        EXPECT_GT(ImageSamples::countPixels(render(safe.document), Qt::red) +
                      ImageSamples::countPixels(render(safe.document), QColor(254, 0, 0)),
                  0)
            << format;
    }
    // Prefixed names, entities from the internal subset, CDATA style and Latin-1 text survive.
    const QByteArray rich =
        "<!DOCTYPE svg [<!ENTITY fill \"red\">]>"
        "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='40' height='40'>"
        "<s:style><![CDATA[ .b { fill: blue; } ]]></s:style>"
        "<s:rect width='20' height='40' fill='&fill;'/><s:rect class='b' x='20' width='20' height='40'/>"
        "<s:text x='50' y='10'>\xC3\xA9</s:text></s:svg>";
    const SanitizedSvg safe = sanitizeSvg(rich);
    ASSERT_TRUE(safe.error.isEmpty()) << safe.error.toStdString();
    // 20 x 40 = 800 pixels of each colour, one per rectangle.
    EXPECT_EQ(ImageSamples::countPixels(render(safe.document), Qt::red), 20 * 40);
    EXPECT_EQ(ImageSamples::countPixels(render(safe.document), Qt::blue), 20 * 40);
    EXPECT_TRUE(safe.document.contains("\xC3\xA9"));
}

TEST_F(SvgSanitizing, SyntaxErrorsReportTheirPlace)
{
    for (const QByteArray& bad : {QByteArray(), QByteArray("<svg><rect></svg>"),
                                  QByteArray("<svg>\n<rect </svg>"), QByteArray("not xml")}) {
        const SanitizedSvg safe = sanitizeSvg(bad);
        EXPECT_TRUE(safe.document.isEmpty());
        // Every syntax error must come with a line and no document.
        EXPECT_TRUE(safe.error.contains("line")) << safe.error.toStdString();
    }
}

// Each limit taken at its edge: the last document it lets through and the first it refuses.
TEST_F(SvgSanitizing, RefusesDocumentsAboveTheLimits)
{
    const auto rects = [](qint64 n) {
        QByteArray out;
        for (qint64 i = 0; i < n; ++i)
            out += "<rect width='1' height='1'/>";
        return out;
    };
    // A text of exactly `bytes` bytes: the rest filled by a comment.
    const auto sized = [](qint64 bytes) {
        const QByteArray frame = svg("<!---->");
        // The comment's x's fill out whatever the empty-comment frame leaves, so the text is
        // exactly bytes long.
        return svg("<!--" + QByteArray(bytes - frame.size(), 'x') + "-->");
    };
    // The root, a group of 8 rectangles and `uses` copies of it (10 elements each), then
    // rectangles up to `total` elements drawn.
    const auto copies = [&](qint64 uses, qint64 total) {
        QByteArray body = "<g id='a'>" + rects(8) + "</g>";
        for (qint64 i = 0; i < uses; ++i)
            body += "<use xlink:href='#a'/>";
        // Root 1, group with rects 9, 10 per use: with 90 uses the rects number total - 910.
        return svg(body + rects(total - 1 - 9 - 10 * uses));
    };
    // Embedded PNGs announcing these sizes; only their headers are read.
    const auto pngs = [](std::initializer_list<QSize> sizes) {
        QByteArray body;
        for (const QSize size : sizes)
            body += image(dataUrl("image/png", ImageSamples::pngAnnouncing(size.width(), size.height())));
        return svg(body);
    };
    // Two announce 64 MB together, the case named at the limit; one more 1 x 1 image pushes it
    // over.
    const QSize half(4096, 2048); // 32 MB decoded
    const struct
    {
        const char* name;
        QByteArray document;
        bool refused;
    } cases[] = {
        {"text at the limit", sized(kSvgTextLimit), false},
        {"text above it", sized(kSvgTextLimit + 1), true},
        {"elements at the limit", svg(rects(kSvgElementLimit - 1)), false},
        {"elements above it", svg(rects(kSvgElementLimit)), true},
        {"copies at the limit", copies(90, kSvgElementLimit), false},
        {"copies above it", copies(90, kSvgElementLimit + 1), true},
        {"copies of copies",
         svg("<g id='a'>" + rects(9) + "</g><g id='b'>" + QByteArray("<use xlink:href='#a'/>").repeated(10) +
             "</g>" + QByteArray("<use xlink:href='#b'/>").repeated(10)),
         true},
        {"a copy inside itself", svg("<g id='a'><use xlink:href='#a'/></g>"), true},
        {"a copy of a later group",
         svg("<use xlink:href='#z'/><g id='z'>" + rects(kSvgElementLimit) + "</g>"), true},
        {"images at the limit together", pngs({half, half}), false},
        {"images above it together", pngs({half, half, QSize(1, 1)}), true},
    };
    for (const auto& c : cases) {
        const SanitizedSvg safe = sanitizeSvg(c.document);
        // A refusal and an empty document must go together.
        EXPECT_EQ(!safe.error.isEmpty(), c.refused) << c.name << ": " << safe.error.toStdString();
        EXPECT_EQ(safe.document.isEmpty(), c.refused) << c.name;
    }
}

// Outside data must never crash the helpers: feed them mutated samples of every format.
TEST(ImageDecodingRobustness, MutatedInputsNeverCrash)
{
    // A fixed seed makes each run mutate identically, so a crash can be repeated.
    QRandomGenerator rng(7301);
    const QByteArray svgSample =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='60' "
        "height='20'><text x='2' y='15'>ab12</text><path d='M0 0 L60 20'/><image width='5' height='5' "
        "xlink:href='data:image/png;base64," +
        fileBytes(framed(QSize(3, 3), Qt::red), "png").toBase64() + "'/></svg>";
    // Eight seeds over 1000 rounds give 8000 mutated inputs.
    const QList<QByteArray> seeds = {sample("png"),  sample("gif"), sample("jpeg"), sample("bmp"),
                                     sample("tiff"), sample("ppm"), tgaBytes(),     svgSample};
    int decoded = 0;
    for (int round = 0; round < 1000; ++round) {
        for (const QByteArray& seed : seeds) {
            const QByteArray data = ImageSamples::mutate(seed, rng);
            for (const QByteArray& format : {recognizeByContent(data), recognizeByHeader(data)}) {
                // A format neither recognizer named is skipped rather than forced.
                if (format.isEmpty())
                    continue;
                try {
                    // ImageError is the expected way to fail and is swallowed; only a crash fails
                    // the test.
                    decoded += !decodeImage(data, format).isNull();
                } catch (const ImageError&) {
                }
            }
            const SanitizedSvg safe = sanitizeSvg(data);
            // Only an accepted document is drawn, since only sanitized output would reach the
            // renderer.
            if (safe.error.isEmpty())
                render(safe.document);
            // Latin-1 maps each byte to one character, so every mutation reaches the decoder
            // whatever its bytes.
            MimeBase64Decode(QString::fromLatin1(data));
        }
    }
    EXPECT_GT(decoded, 0); // the mutations leave some images readable, so readers were reached
}

} // namespace
