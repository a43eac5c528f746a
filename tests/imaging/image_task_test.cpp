// The wire format between the console and its image helper, and the helper's work on one
// task, in this process.

#include "ImageSamples.h"
#include "ImageTask.h"
#include "ImageTaskRunner.h"

#include <gtest/gtest.h>

using namespace images;
using ImageSamples::fileBytes;
using ImageSamples::framed;

namespace {

// writeRequest lays out a fixed header of kRequestHeaderSize bytes followed by the data;
// readRequestHeader parses the header alone and reports the data length through its pointer, which
// starts at -1 to show it is written: 6 for "<svg/>".
TEST(ImageTask, RequestHeaderAndReplyRoundTrip)
{
    TaskRequest request;
    request.task = Task::DrawSvg;
    request.memoryCapMB = 512;
    request.cpuLimitSeconds = 3;
    request.size = QSize(369, 105);
    request.background = qRgba(1, 2, 3, 4);
    request.data = "<svg/>";
    const QByteArray bytes = writeRequest(request);
    qsizetype length = -1;
    const std::optional<TaskRequest> header = readRequestHeader(bytes.left(kRequestHeaderSize), &length);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->task, Task::DrawSvg);
    EXPECT_EQ(header->memoryCapMB, 512u);
    EXPECT_EQ(header->cpuLimitSeconds, 3u);
    EXPECT_EQ(header->size, QSize(369, 105));
    EXPECT_EQ(header->background, qRgba(1, 2, 3, 4));
    EXPECT_EQ(bytes.sliced(kRequestHeaderSize), "<svg/>");
    EXPECT_EQ(length, 6);

    TaskReply reply;
    reply.outcome = Outcome::Picture;
    reply.format = "png";
    reply.droppedImages = 2;
    // A width whose rows Qt pads would show padding sent as pixels.
    reply.image = framed(QSize(3, 5), Qt::red).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Every reply field, the pixels included, must come back equal.
    const std::optional<TaskReply> back = readReply(writeReply(reply));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->outcome, Outcome::Picture);
    EXPECT_EQ(back->format, "png");
    EXPECT_EQ(back->droppedImages, 2u);
    EXPECT_EQ(back->image, reply.image);

    TaskReply refused;
    refused.outcome = Outcome::Refused;
    // A refusal carries its reason as text, non-ASCII characters included, and no image.
    refused.reason = QStringLiteral("nicht lesbar: é");
    const std::optional<TaskReply> reason = readReply(writeReply(refused));
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->reason, refused.reason);
    EXPECT_TRUE(reason->image.isNull());
}

// The console reads the helper's output as untrusted: anything out of form is no reply.
TEST(ImageTask, RepliesOutOfFormAreRefused)
{
    TaskReply picture;
    picture.outcome = Outcome::Picture;
    picture.image = framed(QSize(4, 4), Qt::red);
    const QByteArray good = writeReply(picture);
    // Copies the good reply with bytes overwritten in place at the given offset, keeping its
    // length.
    const auto patched = [&](qsizetype at, QByteArray bytes) {
        QByteArray out = good;
        out.replace(at, bytes.size(), bytes);
        return out;
    };
    // Magic (4), outcome (1), format (4 + 0), reason (4 + 0), dropped (4), then width, height,
    // format and pixel bytes.
    const qsizetype width = 4 + 1 + 4 + 4 + 4;
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"another magic", patched(0, "VIHQ")},
        {"cut short", good.left(good.size() - 1)},
        {"a byte more", good + 'x'},
        {"the console's own verdict", patched(4, QByteArray(1, char(Outcome::Failed)))},
        {"pixels of another size", patched(width, QByteArray("\0\0\0\5", 4))},
        {"another pixel format", patched(width + 8, QByteArray("\0\0\0\3", 4))},
        {"a picture larger than the allocation limit",
         patched(width, QByteArray("\0\0\x7F\xFF\0\0\x7F\xFF", 8))},
    };
    // The untouched reply must parse, so each refusal below comes from its own change. Integers
    // are big-endian: "\0\0\0\5" sets width 5, which no longer matches the pixel bytes, and 0x7FFF
    // by 0x7FFF is over a billion pixels. Failed is an outcome the helper may not send.
    ASSERT_TRUE(readReply(good));
    for (const auto& c : cases)
        EXPECT_FALSE(readReply(c.bytes)) << c.name;

    // Fixed seed; mutated replies and request headers must only not crash, whatever they return.
    QRandomGenerator rng(1507);
    for (int i = 0; i < 3000; ++i)
        readReply(ImageSamples::mutate(good, rng)); // never crashes
    qsizetype length = 0;
    const QByteArray header = writeRequest(TaskRequest{}).left(kRequestHeaderSize);
    for (int i = 0; i < 3000; ++i)
        readRequestHeader(ImageSamples::mutate(header, rng), &length);
}

// runTask does the helper's work in this process. Requests list task, memory cap, CPU limit, size,
// background and data in that order. A refusal still names the format it tried, while an
// unrecognised input names none; only refusals carry a reason, and decoded pictures must equal the
// red source.
TEST(ImageTask, TheHelpersWorkOnEachTask)
{
    const QImage red = framed(QSize(30, 12), Qt::red);
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                           "<rect width='20' height='10' fill='red'/></svg>";
    const struct
    {
        const char* name;
        TaskRequest request;
        Outcome outcome;
        const char* format;
    } cases[] = {
        {"PNG by content",
         {Task::DecodeByContent, 0, 0, {}, 0, fileBytes(red, "png")},
         Outcome::Picture,
         "png"},
        {"BMP by content",
         {Task::DecodeByContent, 0, 0, {}, 0, fileBytes(red, "bmp")},
         Outcome::NotRecognised,
         ""},
        {"BMP by header",
         {Task::DecodeByHeader, 0, 0, {}, 0, fileBytes(red, "bmp")},
         Outcome::Picture,
         "bmp"},
        {"TIFF by header",
         {Task::DecodeByHeader, 0, 0, {}, 0, fileBytes(red, "tiff")},
         Outcome::NotRecognised,
         ""},
        {"damaged PNG",
         {Task::DecodeByHeader, 0, 0, {}, 0, fileBytes(red, "png").left(40)},
         Outcome::Refused,
         "png"},
        {"SVG", {Task::DrawSvg, 0, 0, QSize(40, 10), qRgb(0, 0, 255), svg}, Outcome::Picture, "svg"},
        {"not SVG", {Task::DrawSvg, 0, 0, QSize(40, 10), 0, "<svg"}, Outcome::Refused, "svg"},
    };
    for (const auto& c : cases) {
        const TaskReply reply = runTask(c.request);
        EXPECT_EQ(reply.outcome, c.outcome) << c.name;
        EXPECT_EQ(reply.format, QByteArray(c.format)) << c.name;
        EXPECT_EQ(reply.reason.isEmpty(), c.outcome != Outcome::Refused) << c.name;
        if (c.outcome == Outcome::Picture && c.request.task != Task::DrawSvg) {
            EXPECT_EQ(reply.image, red) << c.name;
        }
    }
    // Fitted and centred over the background: 20 x 10 into 40 x 10 leaves 10 columns each side.
    const QImage drawn = runTask(cases[5].request).image;
    EXPECT_EQ(drawn.format(), QImage::Format_RGB32);
    EXPECT_EQ(ImageSamples::countPixels(drawn, Qt::red), 20 * 10);
    EXPECT_EQ(ImageSamples::countPixels(drawn, Qt::blue), 20 * 10);
    EXPECT_EQ(drawn.pixel(0, 0), qRgb(0, 0, 255));
}

} // namespace
