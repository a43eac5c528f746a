#include "CallbackView.CAPTCHA.h"
#include "ImageDecoding.h"
#include "ImageSamples.h"
#include "PromptTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace ImageSamples;
using namespace PromptTest;

namespace {

TEST(CaptchaPrompt, Layout)
{
    TfrmCAPTCHA dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.CAPTCHA");
    EXPECT_EQ(dlg.size(), QSize(403, 272));
    EXPECT_EQ(dlg.Button1->geometry(), QRect(229, 209, 75, 25));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(310, 209, 75, 25));
    EXPECT_EQ(dlg.Image1->geometry(), QRect(16, 24, 369, 105));
    EXPECT_EQ(dlg.GroupBox1->geometry(), QRect(16, 141, 369, 44));
    EXPECT_TRUE(dlg.GroupBox1->title().isEmpty());
    EXPECT_EQ(dlg.Label1->parentWidget(), dlg.GroupBox1);
    EXPECT_EQ(dlg.Label1->pos(), QPoint(15, 16));
    EXPECT_EQ(dlg.Label1->text(), "이미지에 보이는 문자를 입력하세요.");
    EXPECT_EQ(dlg.edtCaptcha->parentWidget(), dlg.GroupBox1);
    EXPECT_EQ(dlg.edtCaptcha->geometry(), QRect(213, 12, 140, 21));
    EXPECT_EQ(nextTabStop(dlg.Button1), dlg.Button2);
    EXPECT_EQ(nextTabStop(dlg.Button2), dlg.edtCaptcha);
    EXPECT_EQ(nextTabStop(dlg.edtCaptcha), dlg.Button1);
}

// Which formats replace the image: every case follows a request whose image was shown.
TEST(CaptchaPrompt, ShowsTheRecognisedFormatsAndKeepsTheImageOtherwise)
{
    const QImage earlier = framed(QSize(12, 8), Qt::blue);
    const QImage image = framed(QSize(30, 12), Qt::red);
    const QByteArray jpeg = fileBytes(image, "jpeg");
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool shown;
    } cases[] = {
        {"png", fileBytes(image, "png"), true},
        {"gif", fileBytes(image, "gif"), true},
        {"jpeg", jpeg, true},
        {"tiff", fileBytes(image, "tiff"), true},
        {"ppm", fileBytes(image, "ppm"), true},
        {"bmp", fileBytes(image, "bmp"), false},
        {"jpeg start of 8 bytes", jpeg.left(8), false},
        {"text", "not an image", false},
    };
    TfrmCAPTCHA dlg;
    for (const auto& c : cases) {
        dlg.init(request(base64(fileBytes(earlier, "png"))));
        ASSERT_EQ(shown(dlg), earlier.convertToFormat(QImage::Format_RGB32));
        dlg.edtCaptcha->setText("typed");

        const QString req = base64(c.bytes);
        dlg.init(request(req));
        EXPECT_EQ(dlg.ImgData(), req) << c.name << ": ImgData holds the Base64 text itself";
        EXPECT_TRUE(dlg.edtCaptcha->text().isEmpty()) << c.name;
        if (!c.shown)
            EXPECT_EQ(shown(dlg), earlier.convertToFormat(QImage::Format_RGB32)) << c.name;
        else if (qstrcmp(c.name, "jpeg") == 0)
            EXPECT_EQ(shown(dlg).size(), image.size()) << c.name; // lossy
        else
            EXPECT_EQ(shown(dlg), image.convertToFormat(QImage::Format_RGB32)) << c.name;
    }
}

TEST(CaptchaPrompt, ReadsReqInAnyCaseAndToleratesRequestsWithoutIt)
{
    const QImage image = framed(QSize(20, 10), Qt::green);
    const QString req = base64(fileBytes(image, "png"));
    TfrmCAPTCHA dlg;
    for (const char* name : {"req", "REQ", "Req"}) {
        dlg.Image1->clear();
        dlg.init(request(req, name));
        EXPECT_EQ(dlg.ImgData(), req) << name;
        EXPECT_EQ(shown(dlg), image.convertToFormat(QImage::Format_RGB32)) << name;
    }
    for (const QString& input : {QString("not json"), QString("[1,2]"), QString("{}"),
                                 QString("{\"req\":null}"), request(req, "image")}) {
        dlg.init(input);
        EXPECT_TRUE(dlg.ImgData().isEmpty()) << input.toStdString();
        EXPECT_EQ(shown(dlg), image.convertToFormat(QImage::Format_RGB32)) << input.toStdString();
    }
}

TEST(CaptchaPrompt, LineBrokenBase64IsShown)
{
    const QImage image = framed(QSize(60, 30), Qt::red);
    const QString encoded = base64(fileBytes(image, "png"));
    QString wrapped;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        wrapped += encoded.mid(i, 76) + "\r\n";
    TfrmCAPTCHA dlg;
    dlg.init(request(wrapped));
    EXPECT_EQ(dlg.ImgData(), wrapped);
    EXPECT_EQ(shown(dlg), image.convertToFormat(QImage::Format_RGB32));
}

// The image sits at its own size in the top-left corner; what exceeds the area is cut off.
TEST(CaptchaPrompt, ImageIsDrawnAtItsSizeFromTheTopLeftAndClipped)
{
    TfrmCAPTCHA dlg;
    dlg.init(request(base64(fileBytes(framed(QSize(400, 200), Qt::red), "png"))));
    QImage area = dlg.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(area.size(), QSize(369, 105));
    EXPECT_EQ(area.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(area.pixel(368, 104), qRgb(255, 0, 0)) << "the right and bottom frame lie outside";
    EXPECT_EQ(countPixels(area, Qt::red), 368 * 104);

    dlg.init(request(base64(fileBytes(framed(QSize(50, 20), Qt::red), "png"))));
    area = dlg.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(area.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(area.pixel(49, 19), qRgb(0, 0, 0));
    EXPECT_EQ(countPixels(area, Qt::red), 48 * 18) << "neither stretched nor centred";
}

TEST(CaptchaPrompt, DamagedImageDataRaises)
{
    const QByteArray png = fileBytes(framed(QSize(30, 12), Qt::red), "png");
    TfrmCAPTCHA dlg;
    for (const QByteArray& bad : {png.left(png.size() / 2), pngAnnouncing(60000, 60000)}) {
        dlg.edtCaptcha->setText("typed");
        EXPECT_THROW(dlg.init(request(base64(bad))), images::ImageError);
        EXPECT_TRUE(dlg.edtCaptcha->text().isEmpty());
        EXPECT_EQ(dlg.ImgData(), base64(bad));
    }
}

TEST(CaptchaPrompt, AnswersThroughOkAndNothingElse)
{
    const QString req = base64(fileBytes(framed(QSize(30, 12), Qt::red), "png"));
    expectAnswersThroughOkOnly<TfrmCAPTCHA>(request(req), &TfrmCAPTCHA::edtCaptcha, " x7Kp2 ", "Button1");
}

} // namespace
