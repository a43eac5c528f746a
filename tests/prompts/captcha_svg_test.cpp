#include "CallbackView.CAPTCHAsvg.h"
#include "ImageHelper.h"
#include "ImageSamples.h"
#include "PromptTestSupport.h"
#include "SvgSanitizer.h"
#include "SvgView.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ImageSamples;
using namespace PromptTest;

namespace {

const QByteArray kHead =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' ";

// A 200 x 50 drawing: red with a text in black.
QByteArray captcha(const QByteArray& text)
{
    return kHead +
           "width='200' height='50'><rect width='200' height='50' fill='red'/>"
           "<text x='10' y='40' font-size='36' fill='black'>" +
           text + "</text></svg>";
}

QImage drawing(TfrmCAPTCHAsvg& dlg)
{
    return dlg.SVG2Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SvgCaptchaPrompt, Layout)
{
    TfrmCAPTCHAsvg dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.CAPTCHAsvg");
    EXPECT_EQ(dlg.size(), QSize(403, 254));
    EXPECT_EQ(dlg.Button1->geometry(), QRect(229, 191, 75, 25));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(310, 191, 75, 25));
    EXPECT_EQ(dlg.SVG2Image1->geometry(), QRect(16, 24, 369, 105));
    EXPECT_EQ(dlg.GroupBox1->geometry(), QRect(16, 141, 369, 44));
    EXPECT_EQ(dlg.Label1->pos(), QPoint(15, 16));
    EXPECT_EQ(dlg.Label1->text(), "이미지에 보이는 문자를 입력하세요.");
    EXPECT_EQ(dlg.edtCaptcha->geometry(), QRect(213, 12, 140, 21));
    EXPECT_EQ(nextTabStop(dlg.Button1), dlg.Button2);
    EXPECT_EQ(nextTabStop(dlg.Button2), dlg.edtCaptcha);
    EXPECT_EQ(nextTabStop(dlg.edtCaptcha), dlg.Button1);
}

// Base64 and raw SVG draw alike, fitted into 369 x 105 with proportions kept and centred.
TEST(SvgCaptchaPrompt, DrawsBase64AndRawSvgFittedAndCentred)
{
    const QByteArray svg = captcha("ab12");
    TfrmCAPTCHAsvg dlg;
    dlg.init(request(base64(svg)));
    EXPECT_EQ(dlg.ImgData(), QString::fromLatin1(svg));
    ASSERT_TRUE(dlg.SVG2Image1->isValid()) << dlg.SVG2Image1->errorText().toStdString();
    const QImage fromBase64 = drawing(dlg);

    dlg.init(request(QString::fromLatin1(svg)));
    EXPECT_EQ(dlg.ImgData(), QString::fromLatin1(svg));
    EXPECT_EQ(drawing(dlg), fromBase64);

    // 200 x 50 scales by 369/200 to 369 x 92.25, leaving about 6 rows above and below.
    EXPECT_NE(fromBase64.pixel(184, 3), qRgb(255, 0, 0));
    EXPECT_NE(fromBase64.pixel(184, 101), qRgb(255, 0, 0));
    EXPECT_EQ(fromBase64.pixel(2, 10), qRgb(255, 0, 0));
    EXPECT_EQ(fromBase64.pixel(366, 95), qRgb(255, 0, 0));
    EXPECT_GT(countPixels(fromBase64, Qt::black), 100) << "the text is drawn";

    // Pixel for pixel what drawing the document straight onto the view gave.
    EXPECT_EQ(fromBase64,
              svgDrawnInProcess(svg, QSize(369, 105), dlg.SVG2Image1->palette().color(QPalette::Window)));
}

// The helper draws once per size: repaints show the kept picture, a resize draws anew.
TEST(SvgCaptchaPrompt, DrawsOncePerSize)
{
    TfrmCAPTCHAsvg dlg;
    const quint64 before = images::helperRunCount();
    dlg.init(request(base64(captcha("once"))));
    drawing(dlg);
    drawing(dlg);
    dlg.SVG2Image1->repaint();
    EXPECT_EQ(images::helperRunCount(), before + 1);

    dlg.SVG2Image1->resize(200, 50);
    const QImage resized = drawing(dlg);
    EXPECT_EQ(images::helperRunCount(), before + 2);
    EXPECT_EQ(resized.size(), QSize(200, 50));
    EXPECT_EQ(resized.pixel(1, 1), qRgb(255, 0, 0)) << "the drawing fills the new size exactly";

    dlg.init(request(base64(captcha("twice"))));
    drawing(dlg);
    EXPECT_EQ(images::helperRunCount(), before + 3) << "a new text is drawn anew";
}

// A helper that fails leaves why in the drawing area, and the prompt still answers. One that
// dies (here: at a memory cap no process starts under) is past the limits; one whose reply
// cannot be read (a helper of another build, a broken pipe) says so instead.
TEST(SvgCaptchaPrompt, AHelperThatFailsShowsWhyAndThePromptStillWorks)
{
    QTemporaryDir dir;
    const struct
    {
        const char* name;
        QString program; // empty: the helper itself
        quint32 memoryCapMB;
        const char* reason; // a fragment of it; null: the limits' reason
    } cases[] = {
        {"dies", {}, 1, nullptr},
        {"answers out of form", helperScript(dir, "garbage", "echo not a reply"), 512,
         "no reply the console can read"},
    };
    TfrmCAPTCHAsvg dlg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.memoryCapMB < 512 && !kHelperCapped)
            continue; // the helper runs without its memory cap in this build
        std::optional<HelperStandIn> standIn;
        if (!c.program.isEmpty())
            standIn.emplace(c.program);
        HelperLimitsOverride limits({kDeadlineNeverFirst, c.memoryCapMB});
        dlg.init(request(base64(captcha("ab12"))));
        EXPECT_FALSE(dlg.SVG2Image1->isValid());
        if (c.reason == nullptr) {
            EXPECT_EQ(dlg.SVG2Image1->errorText(), images::limitsReason());
        } else {
            EXPECT_TRUE(dlg.SVG2Image1->errorText().contains(QLatin1String(c.reason)))
                << dlg.SVG2Image1->errorText().toStdString();
        }
        EXPECT_GT(countPixels(drawing(dlg), Qt::white), 369 * 105 / 2);
    }
    ModalDriver::whenModal<TfrmCAPTCHAsvg>([](TfrmCAPTCHAsvg& d) {
        ModalDriver::typeInto(d, "edtCaptcha", "ab12");
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.resData(), "ab12");
}

// Decoded bytes are characters of their own codes: UTF-8 "é" draws as "Ã©".
TEST(SvgCaptchaPrompt, BytesAbove127AreIso8859Characters)
{
    const QByteArray utf8 = captcha("\xC3\xA9");
    TfrmCAPTCHAsvg dlg;
    dlg.init(request(base64(utf8)));
    EXPECT_EQ(dlg.ImgData(), QString::fromLatin1(utf8));
    const QImage decoded = drawing(dlg);

    dlg.init(request(QString::fromUtf8(captcha("Ã©"))));
    EXPECT_EQ(drawing(dlg), decoded);
    dlg.init(request(QString::fromUtf8(utf8)));
    EXPECT_NE(drawing(dlg), decoded);
}

TEST(SvgCaptchaPrompt, UnreadableDocumentsPaintTheirErrorAndThePromptStillWorks)
{
    TfrmCAPTCHAsvg dlg;
    for (const QString& req :
         {base64(kHead + "width='9' height='9'><rect </svg>"), QString("<svg><g></svg>"), QString("<html/>"),
          QString(),
          base64(kHead + "width='9' height='9'>" +
                 QByteArray("<rect width='9' height='9'/>").repeated(images::kSvgElementLimit) + "</svg>")}) {
        dlg.init(request(req));
        EXPECT_FALSE(dlg.SVG2Image1->isValid()) << req.toStdString();
        EXPECT_FALSE(dlg.SVG2Image1->errorText().isEmpty());
        const QImage area = drawing(dlg);
        EXPECT_GT(countPixels(area, Qt::white), 369 * 105 / 2) << "white ground";
        int dark = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                dark += qGray(area.pixel(x, y)) < 96;
        EXPECT_GT(dark, 20) << "black text";
    }
    ModalDriver::whenModal<TfrmCAPTCHAsvg>([](TfrmCAPTCHAsvg& d) {
        ModalDriver::typeInto(d, "edtCaptcha", "anyway");
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.resData(), "anyway");
}

// An <image> naming a local file or an embedded SVG is left out; the rest is drawn.
TEST(SvgCaptchaPrompt, ImagesFromOutsideTheDocumentAreNotDrawn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("red.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fileBytes(framed(QSize(200, 50), Qt::red), "png"));
    file.close();

    QByteArray nested = kHead +
                        "width='200' height='50'><rect width='200' height='50' fill='red'/>"
                        "<image width='200' height='50' xlink:href='data:image/svg+xml;base64,SELF'/></svg>";
    nested.replace("SELF", nested.toBase64()); // one level deep here; the renderer would go on
    const QByteArray refs[] = {path.toUtf8(), "data:image/svg+xml;base64," + nested.toBase64()};
    TfrmCAPTCHAsvg dlg;
    for (const QByteArray& href : refs) {
        const QByteArray svg = kHead +
                               "width='200' height='50'><rect width='200' height='50' fill='blue'/>"
                               "<image width='200' height='50' xlink:href='" +
                               href + "'/></svg>";
        dlg.init(request(base64(svg)));
        ASSERT_TRUE(dlg.SVG2Image1->isValid());
        EXPECT_EQ(dlg.SVG2Image1->droppedImages(), 1);
        const QImage area = drawing(dlg);
        EXPECT_EQ(countPixels(area, Qt::red), 0) << href.left(40).toStdString();
        EXPECT_GT(countPixels(area, Qt::blue), 369 * 90) << "the rest is drawn";
    }
}

TEST(SvgCaptchaPrompt, ASecondRequestReplacesTheDrawing)
{
    TfrmCAPTCHAsvg dlg;
    dlg.init(request(base64(captcha("first"))));
    const QImage first = drawing(dlg);
    dlg.edtCaptcha->setText("typed");
    dlg.init(
        request(base64(kHead + "width='10' height='10'><rect width='10' height='10' fill='blue'/></svg>")));
    EXPECT_TRUE(dlg.edtCaptcha->text().isEmpty());
    const QImage second = drawing(dlg);
    EXPECT_EQ(countPixels(second, Qt::red), 0);
    EXPECT_EQ(countPixels(second, Qt::blue), 105 * 105) << "square, centred";
    EXPECT_NE(first, second);
}

TEST(SvgCaptchaPrompt, AnswersThroughOkAndNothingElse)
{
    const QString req = base64(captcha("x7Kp"));
    expectAnswersThroughOkOnly<TfrmCAPTCHAsvg>(request(req), &TfrmCAPTCHAsvg::edtCaptcha, " x7Kp ",
                                               "Button1");
}

} // namespace
