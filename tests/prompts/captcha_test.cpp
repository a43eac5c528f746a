#include "CallbackView.CAPTCHA.h"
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

// Which formats are shown, and every kind of image that is not: no case shows the picture of
// the request before it.
TEST(CaptchaPrompt, ShowsTheRecognisedFormatsAndNothingOfAnEarlierRequest)
{
    const QImage image = framed(QSize(30, 12), Qt::red);
    const QByteArray jpeg = fileBytes(image, "jpeg");
    QList<RasterCase> cases = {
        {"png", fileBytes(image, "png"), Shows::Picture, image},
        {"gif", fileBytes(image, "gif"), Shows::Picture, image},
        {"jpeg", jpeg, Shows::Picture, {}, image.size()},
        {"tiff", fileBytes(image, "tiff"), Shows::Picture, image},
        {"ppm", fileBytes(image, "ppm"), Shows::Picture, image},
        {"bmp", fileBytes(image, "bmp"), Shows::Nothing},
        {"jpeg start of 8 bytes", jpeg.left(8), Shows::Nothing},
    };
    cases += unreadableRasterImages();
    expectRasterRequests<TfrmCAPTCHA>(&TfrmCAPTCHA::edtCaptcha, QRect(16, 24, 369, 105), false, cases);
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
        dlg.init(request(req));
        dlg.init(input);
        EXPECT_TRUE(dlg.ImgData().isEmpty()) << input.toStdString();
        EXPECT_TRUE(dlg.Image1->pixmap().isNull()) << input.toStdString();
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

TEST(CaptchaPrompt, AnswersThroughOkAndNothingElse)
{
    const QString req = base64(fileBytes(framed(QSize(30, 12), Qt::red), "png"));
    expectAnswersThroughOkOnly<TfrmCAPTCHA>(request(req), &TfrmCAPTCHA::edtCaptcha, " x7Kp2 ", "Button1");
}

} // namespace
