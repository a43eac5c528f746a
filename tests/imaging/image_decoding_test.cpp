/*
 * Tests the image helpers on samples made by ImageSamples and HostileImages: recognition by
 * content and by header, decodeImage with its size and structure limits, and structureRefusal,
 * which screens PNG texts and JPEG scans before any Qt reader runs. Each decoding failure is
 * expected as an ImageError whose message names the cause. The robustness test mutates one sample
 * of each format with a fixed seed and feeds every helper, checking only that nothing crashes and
 * that some inputs still decode.
 */
#include "HostileImages.h"
#include "ImageDecoding.h"
#include "ImageSamples.h"
#include "ImageStructure.h"
#include "MimeBase64.h"
#include "SvgDrawing.h"

#include <QImageReader>

#include <gtest/gtest.h>

using namespace images;
using ImageSamples::fileBytes;
using ImageSamples::framed;
using ImageSamples::tgaBytes;

namespace {

// A 30 x 12 red framed image encoded in the named format, the common sample of these tests.
QByteArray sample(const char* format)
{
    return fileBytes(framed(QSize(30, 12), Qt::red), format);
}

// By content knows TIFF and the PNM family, all reported as ppm, but not BMP; by header knows BMP
// but not TIFF or PNM; neither knows TGA. Both need the full eight-byte PNG signature; by content
// needs nine JPEG bytes where FF D8 suffices by header, and bare GIF passes only by header. Both
// look at the start, so BM before a PNG signature is BMP or nothing.
TEST(ImageDecoding, RecognitionByContentAndByHeader)
{
    const QByteArray jpeg = sample("jpeg");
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
    // QImageReader's global allocation limit is expected to equal kAllocationLimitMB once decoding
    // has run.
    EXPECT_EQ(QImageReader::allocationLimit(), kAllocationLimitMB);
}

TEST(ImageDecoding, DamagedDataRaisesTheReadersError)
{
    const QByteArray png = sample("png");
    QByteArray corrupt = png;
    // Bytes 40 up to the last 12 are overwritten, keeping the signature, the header chunk and the
    // closing 12-byte IEND chunk.
    for (qsizetype i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] = static_cast<char>(0x5A);
    // Cut after 20 or 60 bytes, corrupted in the middle, or a bare signature: each must raise an
    // ImageError naming PNG.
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
    // Writes a 32-bit value little-endian, the byte order of BMP header fields.
    const auto put32 = [&bmp](int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    // Offsets 18 and 22 are the width and height fields of the BMP info header.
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
            // This refusal names the size, unlike the reader errors above.
            EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
        }
    }
    // A large image within the limit still reads.
    EXPECT_EQ(decodeImage(fileBytes(framed(QSize(3000, 2000), Qt::red), "png"), "png").size(),
              QSize(3000, 2000));
}

// What costs a reader far more than the picture is refused before any reader sees it, and
// what real images carry still passes.
TEST(ImageDecoding, RefusesCompressedPngTextsAndJpegsOfManyScans)
{
    using ImageSamples::pngChunk;
    using ImageSamples::pngWithChunks;
    // A tEXt chunk with keyword Comment and text hello; kPngTextChunkLimit copies pass, one more
    // is refused.
    const QByteArray text = pngChunk("tEXt", QByteArray("Comment\0hello", 13));
    const QByteArray progressive = ImageSamples::progressiveJpeg(framed(QSize(40, 40), Qt::red));
    // iTXt data is keyword, NUL, compression flag, method, language, NUL, translated keyword, NUL,
    // text; flag 1 marks the refused case. qCompress prefixes a four-byte length, which mid(4)
    // removes to leave a zlib stream.
    const struct
    {
        const char* name;
        QByteArray data;
        const char* format;
        const char* refusal; // null: read
    } cases[] = {
        {"plain PNG", sample("png"), "png", nullptr},
        {"PNG with 16 texts", pngWithChunks(QList<QByteArray>(kPngTextChunkLimit, text)), "png", nullptr},
        {"PNG with 17 texts", pngWithChunks(QList<QByteArray>(kPngTextChunkLimit + 1, text)), "png", "texts"},
        {"PNG with an uncompressed iTXt",
         pngWithChunks({pngChunk("iTXt", QByteArray("Comment\0\0\0en\0\0hi", 16))}), "png", nullptr},
        {"PNG with a compressed iTXt",
         pngWithChunks({pngChunk("iTXt", QByteArray("Comment\0\1\0en\0\0", 14) + qCompress("hi").mid(4))}),
         "png", "compressed text"},
        {"PNG with one zTXt",
         pngWithChunks({pngChunk("zTXt", QByteArray("Comment\0\0", 9) + qCompress("hi").mid(4))}), "png",
         "compressed text"},
        {"PNG with 780 zTXt of a megabyte", HostileImages::pngWithCompressedTexts(780), "png",
         "compressed text"},
        {"baseline JPEG", sample("jpeg"), "jpeg", nullptr},
        {"progressive JPEG", progressive, "jpeg", nullptr},
        {"progressive JPEG, 40 empty scans more", ImageSamples::jpegWithEmptyScans(progressive, 40), "jpeg",
         nullptr},
        {"progressive JPEG, 78000 empty scans more", HostileImages::jpegWithManyScans(78000), "jpeg",
         "scans"},
    };
    for (const auto& c : cases) {
        // structureRefusal alone must agree with the table, and decodeImage must succeed exactly
        // when no refusal is listed, its error then carrying the refusal word.
        EXPECT_EQ(structureRefusal(c.data, c.format).isEmpty(), c.refusal == nullptr) << c.name;
        try {
            EXPECT_FALSE(decodeImage(c.data, c.format).isNull()) << c.name;
            EXPECT_EQ(c.refusal, nullptr) << c.name << " was read";
        } catch (const ImageError& e) {
            ASSERT_NE(c.refusal, nullptr) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
        }
    }
    // Cut anywhere, the walks end without reading past the data.
    for (const QByteArray& whole : {HostileImages::jpegWithManyScans(100), pngWithChunks({text, text})})
        for (qsizetype n = 0; n < whole.size(); n += 7)
            structureRefusal(whole.left(n), whole.startsWith("\x89PNG") ? "png" : "jpeg");
}

// Outside data must never crash the helpers: feed them mutated samples of every format.
TEST(ImageDecodingRobustness, MutatedInputsNeverCrash)
{
    // Fixed seed, so a crash reproduces with the same inputs.
    QRandomGenerator rng(7301);
    // The SVG seed carries text, a path and an embedded base64 PNG, so mutations reach the drawing
    // and the inner decoding.
    const QByteArray svgSample =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='60' "
        "height='20'><text x='2' y='15'>ab12</text><path d='M0 0 L60 20'/><image width='5' height='5' "
        "xlink:href='data:image/png;base64," +
        fileBytes(framed(QSize(3, 3), Qt::red), "png").toBase64() + "'/></svg>";
    const QList<QByteArray> seeds = {sample("png"),  sample("gif"), sample("jpeg"), sample("bmp"),
                                     sample("tiff"), sample("ppm"), tgaBytes(),     svgSample};
    int decoded = 0;
    for (int round = 0; round < 1000; ++round) {
        for (const QByteArray& seed : seeds) {
            const QByteArray data = ImageSamples::mutate(seed, rng);
            // Each mutated input is decoded under every format either recogniser claims;
            // ImageError is the expected way to fail and is swallowed.
            for (const QByteArray& format : {recognizeByContent(data), recognizeByHeader(data)}) {
                if (format.isEmpty())
                    continue;
                try {
                    decoded += !decodeImage(data, format).isNull();
                } catch (const ImageError&) {
                }
            }
            // The remaining helpers run on every input whatever its format; only that they do not
            // crash is checked.
            gifCanvas(data);
            drawSvg(data, QSize(60, 20), 0);
            MimeBase64Decode(QString::fromLatin1(data));
        }
    }
    EXPECT_GT(decoded, 0); // the mutations leave some images readable, so readers were reached
}

} // namespace
