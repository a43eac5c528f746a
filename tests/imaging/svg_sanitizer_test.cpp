/*
 * Tests sanitizeSvg, which takes SVG bytes and returns a SanitizedSvg whose document, error and
 * droppedImages fields are checked here. Most cases are checked twice: QSvgRenderer first draws
 * the original onto a 40 x 40 white canvas to prove it does what the case claims, then the
 * sanitized document is drawn and compared. The fixture writes a red PNG and a red style sheet
 * into a temporary directory, so references to local files have something real to reach. A refusal
 * shows as error text together with an empty document, and the limits come from constants such as
 * kSvgTextLimit and kSvgElementLimit.
 */
#include "HostileImages.h"
#include "ImageSamples.h"
#include "ImageStructure.h"
#include "SvgSanitizer.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace images;
using ImageSamples::fileBytes;
using ImageSamples::framed;

namespace {

// Always draws onto a fixed 40 x 40 white RGB32 image, whatever size the SVG declares, so a shape
// covering the canvas gives exactly 1600 pixels and any red must come from the drawing.
QImage render(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// Counts pure red only; a full-canvas red fill gives 1600, the figure the reference cases expect.
int redPixels(const QByteArray& svg)
{
    return ImageSamples::countPixels(render(svg), Qt::red);
}

class SvgSanitizing : public ::testing::Test
{
protected:
    // Each test gets a fresh QTemporaryDir, so pngPath and cssPath name files that exist only for
    // that test.
    void SetUp() override
    {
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

    // Declares both the SVG and xlink namespaces so xlink:href in body resolves; before is placed
    // ahead of the root, where a DOCTYPE or processing instruction has to go.
    static QByteArray svg(const QByteArray& body, const QByteArray& before = {})
    {
        return before +
               "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
               "width='40' height='40'>" +
               body + "</svg>";
    }

    // The image covers the whole canvas, so a reference that loads draws over all 1600 pixels.
    static QByteArray image(const QByteArray& href)
    {
        return "<image x='0' y='0' width='40' height='40' xlink:href='" + href + "'/>";
    }

    // The type is only a label and need not match the bytes, which the nested-SVG-labelled-PNG
    // case relies on.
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
        // Requires the unsanitized document to draw red from outside itself (over 1000 of 1600
        // pixels); without this, a case could pass only because the renderer never followed the
        // reference.
        ASSERT_GT(redPixels(c.document), 1000) << c.name << ": the fixture must reach outside the document";
        const SanitizedSvg safe = sanitizeSvg(c.document);
        EXPECT_TRUE(safe.error.isEmpty()) << c.name;
        // The style-sheet case expects 0 because a processing instruction is not an image, yet the
        // next check still requires its red to be gone.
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
        // Encoding may turn pure red into 254, 0, 0, so either shade shows that the image
        // survived.
        EXPECT_GT(ImageSamples::countPixels(render(safe.document), Qt::red) +
                      ImageSamples::countPixels(render(safe.document), QColor(254, 0, 0)),
                  0)
            << format;
    }
    // Prefixed names, a type declaration without entities, CDATA style and Latin-1 text survive.
    const QByteArray rich =
        "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
        "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">"
        "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='40' height='40'>"
        "<s:style><![CDATA[ .b { fill: blue; } ]]></s:style>"
        "<s:rect width='20' height='40' fill='red'/><s:rect class='b' x='20' width='20' height='40'/>"
        "<s:text x='50' y='10'>\xC3\xA9</s:text></s:svg>";
    const SanitizedSvg safe = sanitizeSvg(rich);
    ASSERT_TRUE(safe.error.isEmpty()) << safe.error.toStdString();
    // The left rectangle is 20 x 40 = 800 red pixels and the class-styled right one 800 blue, so
    // both counts show that the prefixed elements and the CDATA style still take effect; the text
    // at x 50 lies off the canvas and changes neither count.
    EXPECT_EQ(ImageSamples::countPixels(render(safe.document), Qt::red), 20 * 40);
    EXPECT_EQ(ImageSamples::countPixels(render(safe.document), Qt::blue), 20 * 40);
    EXPECT_TRUE(safe.document.contains("\xC3\xA9"));
}

// The count follows the renderer: a target named by xml:id, a reference whose first character
// is not "#", one given as plain href; the safe form spells each as the one id and reference
// counted, and draws exactly what was counted.
TEST_F(SvgSanitizing, CountsReferencesAsTheRendererFollowsThem)
{
    const QByteArray red = "<rect width='40' height='40' fill='red'/>";
    const struct
    {
        const char* name;
        QByteArray document;
        int redPixels; // drawn by the safe form
    } cases[] = {
        {"#id", svg("<defs><g id='g'>" + red + "</g></defs><use xlink:href='#g'/>"), 1600},
        {"reference starting x", svg("<defs><g id='g'>" + red + "</g></defs><use xlink:href='xg'/>"), 1600},
        {"plain href", svg("<defs><g id='g'>" + red + "</g></defs><use href='#g'/>"), 1600},
        {"xlink:href of one character, then href",
         svg("<defs><g id='g'>" + red + "</g></defs><use xlink:href='#' href='#g'/>"), 1600},
        {"target by xml:id", svg("<defs><g xml:id='g'>" + red + "</g></defs><use xlink:href='#g'/>"), 1600},
        {"id before xml:id", svg("<defs><g xml:id='g' id='h'>" + red + "</g></defs><use xlink:href='#g'/>"),
         0},
        {"prefix other than xlink",
         svg("<defs><g id='g'>" + red + "</g></defs><use xmlns:o='urn:o' o:href='#g'/>"), 0},
    };
    for (const auto& c : cases) {
        // The listed counts are first confirmed on the original renderer: 1600 where the use draws
        // the whole red group, 0 where it finds no target.
        ASSERT_EQ(redPixels(c.document), c.redPixels) << c.name << ": the renderer draws the case as listed";
        const SanitizedSvg safe = sanitizeSvg(c.document);
        ASSERT_TRUE(safe.error.isEmpty()) << c.name << ": " << safe.error.toStdString();
        EXPECT_EQ(redPixels(safe.document), c.redPixels) << c.name;
        EXPECT_FALSE(safe.document.contains("xml:id")) << c.name;
        // The leading space lets xlink:href through but catches a plain href attribute left in the
        // output.
        EXPECT_FALSE(safe.document.contains(" href")) << c.name;
    }
    // Tiers of ten copies are counted as drawn, whichever way their references are spelled.
    EXPECT_TRUE(sanitizeSvg(HostileImages::referencesWithoutHash()).error.contains("too many elements"));
    EXPECT_TRUE(sanitizeSvg(HostileImages::targetsByXmlId()).error.contains("too many elements"));
}

// No CAPTCHA needs entities; expanded, they pass every limit counted on the text.
TEST_F(SvgSanitizing, RefusesDocumentsThatDeclareEntities)
{
    // Covers the hostile expansion, an ordinary entity used in an attribute, and a parameter
    // entity that is never used; declaring any entity is enough to be refused.
    for (const QByteArray& document :
         {HostileImages::entityExpansion(),
          svg("<rect width='40' height='40' fill='&f;'/>", "<!DOCTYPE svg [<!ENTITY f \"red\">]>"),
          svg("<rect width='40' height='40'/>", "<!DOCTYPE svg [<!ENTITY % p \"x\">]>")}) {
        const SanitizedSvg safe = sanitizeSvg(document);
        EXPECT_TRUE(safe.error.contains("entities")) << safe.error.toStdString();
        // A refusal returns no document at all, not a partly cleaned one.
        EXPECT_TRUE(safe.document.isEmpty());
    }
}

// An embedded image the raster rules refuse refuses the document; one they read is kept.
TEST_F(SvgSanitizing, RefusesEmbeddedImagesTheRasterRulesRefuse)
{
    const struct
    {
        const char* type;
        QByteArray bytes;
        const char* refusal;
    } cases[] = {
        {"image/png", HostileImages::pngWithCompressedTexts(3), "compressed text"},
        {"image/jpeg", HostileImages::jpegWithManyScans(kJpegScanLimit + 1), "scans"},
        {"image/jpeg", HostileImages::jpegWithManyScans(10), nullptr},
    };
    for (const auto& c : cases) {
        const SanitizedSvg safe = sanitizeSvg(HostileImages::svgEmbedding(c.type, c.bytes));
        // A non-null refusal is a fragment of the expected error; null means the document must
        // pass with no error, as the ten-scan JPEG does.
        if (c.refusal) {
            EXPECT_TRUE(safe.error.contains(c.refusal)) << safe.error.toStdString();
        } else {
            EXPECT_TRUE(safe.error.isEmpty()) << safe.error.toStdString();
        }
    }
}

// A GIF costs what the reader allocates: its logical screen, or a frame reaching further,
// however small the frame it announces. Its blocks are followed as the reader follows them;
// where they cannot be, any frame may follow.
TEST_F(SvgSanitizing, CountsAGifByItsScreenAndItsFrames)
{
    using HostileImages::gif;
    using HostileImages::gifFrame;
    using HostileImages::gifOnScreen;
    using HostileImages::gifWithEmptyFirstBlock;
    const QByteArray large = gifOnScreen(QSize(4000, 4000), QPoint(0, 0)); // 61 MB drawn
    const QByteArray control = gifWithEmptyFirstBlock(0xF9);               // 61 MB drawn, too
    const QByteArray application = gifWithEmptyFirstBlock(0xFF);
    // Extensions as an animation carries them: a graphic control, and a loop forever.
    const QByteArray extensions("\x21\xF9\x04\0\0\0\0\0"
                                "\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0",
                                27);
    const QByteArray looping = gif(QSize(4000, 4000), extensions + gifFrame(QRect(0, 0, 1, 1)));
    const struct
    {
        const char* name;
        QByteArray gif;
        int copies;
        bool refused;
    } cases[] = {
        {"one screen of 4000 x 4000 around one pixel", large, 1, false},
        {"sixteen of them", large, 16, true},
        {"sixteen pixels at 3999, 3999 without a screen", gifOnScreen(QSize(0, 0), QPoint(3999, 3999)), 16,
         true},
        {"sixteen pixels on a screen of one", gifOnScreen(QSize(1, 1), QPoint(0, 0)), 16, false},
        {"one frame behind an empty first graphic-control block", control, 1, false},
        {"five of them", control, 5, true},
        {"sixteen of them, too", control, 16, true},
        {"five frames behind an empty first application block", application, 5, true},
        {"a stray byte where a block starts, before a frame at 3999, 3999",
         gif(QSize(1, 1), gifFrame(QRect(0, 0, 1, 1)) + "x" + gifFrame(QRect(3999, 3999, 1, 1))), 1, true},
        {"one looping screen of 4000 x 4000", looping, 1, false},
        {"two of them", looping, 2, true},
    };
    // The files are only 43 and 44 bytes, yet the next check shows the reader allocating 4000 x
    // 4000 for them, so the cost has to be judged from the announced screen and not from the file
    // size.
    ASSERT_EQ(large.size(), 43);
    ASSERT_EQ(control.size(), 44);
    for (const QByteArray& drawn : {large, control, application, looping})
        ASSERT_EQ(QImage::fromData(drawn).size(), QSize(4000, 4000)) << "the reader allocates the screen";
    for (const auto& c : cases) {
        // svgEmbedding puts c.copies copies of the GIF in one document, so the limit covers them
        // together: one 61 MB screen passes and sixteen do not.
        const SanitizedSvg safe = sanitizeSvg(HostileImages::svgEmbedding("image/gif", c.gif, c.copies));
        // An over-large GIF refuses the whole document instead of being dropped, so droppedImages
        // stays 0 in every case.
        EXPECT_EQ(safe.droppedImages, 0) << c.name;
        if (c.refused) {
            EXPECT_TRUE(safe.error.contains("embedded images are too large"))
                << c.name << ": " << safe.error.toStdString();
        } else {
            EXPECT_TRUE(safe.error.isEmpty()) << c.name << ": " << safe.error.toStdString();
        }
    }
}

TEST_F(SvgSanitizing, SyntaxErrorsReportTheirPlace)
{
    // Empty input, an unclosed element, an unfinished tag after a newline, and plain text must
    // each return no document and name a line in the error.
    for (const QByteArray& bad : {QByteArray(), QByteArray("<svg><rect></svg>"),
                                  QByteArray("<svg>\n<rect </svg>"), QByteArray("not xml")}) {
        const SanitizedSvg safe = sanitizeSvg(bad);
        EXPECT_TRUE(safe.document.isEmpty());
        EXPECT_TRUE(safe.error.contains("line")) << safe.error.toStdString();
    }
}

// Each limit taken at its edge: the last document it lets through and the first it refuses.
TEST_F(SvgSanitizing, RefusesDocumentsAboveTheLimits)
{
    // Each rect is one element, so n of them add n to the count.
    const auto rects = [](qint64 n) {
        QByteArray out;
        for (qint64 i = 0; i < n; ++i)
            out += "<rect width='1' height='1'/>";
        return out;
    };
    // A text of exactly `bytes` bytes: the rest filled by a comment.
    const auto sized = [](qint64 bytes) {
        // frame is the length of the wrapper around an empty comment; filling the comment with
        // bytes minus that many x's makes the whole text exactly bytes long, e.g. a 150-byte frame
        // and sized(1000) give 850 x's.
        const QByteArray frame = svg("<!---->");
        return svg("<!--" + QByteArray(bytes - frame.size(), 'x') + "-->");
    };
    // The root, a group of 8 rectangles and `uses` copies of it (10 elements each), then
    // rectangles up to `total` elements drawn.
    const auto copies = [&](qint64 uses, qint64 total) {
        QByteArray body = "<g id='a'>" + rects(8) + "</g>";
        for (qint64 i = 0; i < uses; ++i)
            body += "<use xlink:href='#a'/>";
        // Root 1, group with its 8 rects 9, each use 10 (itself plus the 9 it copies), so the
        // trailing rects number total - 1 - 9 - 10 * uses; with 90 uses that is total - 910.
        return svg(body + rects(total - 1 - 9 - 10 * uses));
    };
    // Embedded PNGs announcing these sizes; only their headers are read.
    const auto pngs = [](std::initializer_list<QSize> sizes) {
        QByteArray body;
        for (const QSize size : sizes)
            body += image(dataUrl("image/png", ImageSamples::pngAnnouncing(size.width(), size.height())));
        return svg(body);
    };
    const QSize half(4096, 2048); // 32 MB decoded
    // For copies of copies, group a draws 10 and each use of it 11, so b draws 111 and each of b's
    // ten uses 112, 1242 elements in all from little text; the self-copy has no end, and the
    // forward copy must count the later group.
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
        // Error and empty document must agree: a refusal yields no document, and a pass yields
        // one.
        EXPECT_EQ(!safe.error.isEmpty(), c.refused) << c.name << ": " << safe.error.toStdString();
        EXPECT_EQ(safe.document.isEmpty(), c.refused) << c.name;
    }
}

} // namespace
