/*
 * Tests the token-image prompt, which shows a base64 image from the request in Image1 at (16, 93)
 * and takes a typed answer in edtRes. ImageSamples builds the test images and requests.
 * PromptTestSupport supplies the shared format and answer checks. The tests cover the layout and
 * tab order, and that the buttons and entry stay clickable above a large image. They cover which
 * formats show, raise or show nothing, line-wrapped and any-case requests, and that only OK
 * answers.
 */
#include "CallbackView.OTP_IMG.h"
#include "ImageSamples.h"
#include "PromptTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace ImageSamples;
using namespace PromptTest;

namespace {

TEST(TokenImagePrompt, Layout)
{
    TfrmOTP_IMG dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.OTP_IMG");
    EXPECT_EQ(dlg.size(), QSize(384, 326));
    EXPECT_EQ(dlg.Button1->geometry(), QRect(208, 280, 75, 25));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(294, 280, 75, 25));
    EXPECT_EQ(dlg.GroupBox1->geometry(), QRect(12, 15, 360, 65));
    EXPECT_TRUE(dlg.GroupBox1->title().isEmpty());
    EXPECT_EQ(dlg.Label1->pos(), QPoint(16, 16));
    EXPECT_EQ(dlg.Label1->text(), "보유하신 토큰으로 2차원 코드를 읽어주십시오. ");
    EXPECT_EQ(dlg.Label2->pos(), QPoint(16, 35));
    EXPECT_EQ(dlg.Label2->text(), "토큰에 표시된 거래 인증번호를 입력 후 OK 버튼을 누르십시오.");
    EXPECT_EQ(dlg.Image1->geometry(), QRect(16, 93, 88, 50));
    EXPECT_EQ(dlg.edtRes->geometry(), QRect(66, 282, 121, 21));
    // Tab runs OK, Cancel, the entry and back to OK.
    EXPECT_EQ(nextTabStop(dlg.Button1), dlg.Button2);
    EXPECT_EQ(nextTabStop(dlg.Button2), dlg.edtRes);
    EXPECT_EQ(nextTabStop(dlg.edtRes), dlg.Button1);
}

// The image lies beneath the buttons and the entry: each stays where a click reaches it,
// however large the image. At 310 x 300 it reaches past OK.
TEST(TokenImagePrompt, ButtonsAndEntryStayAboveALargeImage)
{
    TfrmOTP_IMG dlg;
    // At (16, 93) a 310 x 300 image reaches x 326 and y 393, covering OK at 208..283, 280..305.
    for (const QSize size : {QSize(310, 300), QSize(1200, 900)}) {
        dlg.init(request(base64(fileBytes(framed(size, Qt::red), "png"))));
        ASSERT_EQ(dlg.Image1->geometry(), QRect(QPoint(16, 93), size));
        // childAt at each widget's centre must return the widget itself, not Image1, so each stays
        // stacked above the image.
        for (QWidget* w : std::initializer_list<QWidget*>{dlg.Button1, dlg.Button2, dlg.edtRes})
            EXPECT_EQ(dlg.childAt(w->geometry().center()), w) << w->objectName().toStdString();
    }

    dlg.init(request(base64(fileBytes(framed(QSize(310, 300), Qt::red), "png"))));
    ModalDriver::whenModal<TfrmOTP_IMG>([](TfrmOTP_IMG& d) {
        // Through the window, as the mouse goes: the widget on top at that place gets it.
        QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, d.Button1->geometry().center());
    });
    // The click at OK's centre reached the button through the image, so the dialog accepted.
    EXPECT_EQ(dlg.ShowModal(), 1);
}

// Which formats are shown, Image1 taking each image's size at 16, 93, and every kind of image
// that is not: no case shows the picture of the request before it.
TEST(TokenImagePrompt, ShowsBmpPngGifJpegAtTheirSizeAndNothingOfAnEarlierRequest)
{
    const QByteArray png = fileBytes(framed(QSize(30, 12), Qt::red), "png");
    QByteArray corrupt = png;
    corrupt.replace(corrupt.size() - 20, 8, "garbage!"); // inside the image data
    // Readable formats give the picture at its size. JPEG gives only a size, as it is lossy. TIFF
    // and PPM give nothing, and broken or header-only data raises.
    QList<RasterCase> cases = {
        {"bmp", fileBytes(framed({120, 120}, Qt::red), "bmp"), Shows::Picture, framed({120, 120}, Qt::red)},
        {"png", fileBytes(framed({33, 77}, Qt::red), "png"), Shows::Picture, framed({33, 77}, Qt::red)},
        {"gif", fileBytes(framed({140, 40}, Qt::red), "gif"), Shows::Picture, framed({140, 40}, Qt::red)},
        {"jpeg", fileBytes(framed({64, 64}, Qt::red), "jpeg"), Shows::Picture, {}, QSize(64, 64)},
        {"tiff", fileBytes(framed({30, 30}, Qt::red), "tiff"), Shows::Nothing},
        {"ppm", fileBytes(framed({30, 30}, Qt::red), "ppm"), Shows::Nothing},
        {"corrupt png", corrupt, Shows::Raises},
        {"PNG signature alone", QByteArray("\x89PNG\r\n\x1A\n", 8), Shows::Raises},
        {"BM and no bitmap", QByteArray("BM") + QByteArray(60, '\x01'), Shows::Raises},
        {"GIF header alone", QByteArray("GIF89a"), Shows::Raises},
        {"JPEG start alone", QByteArray("\xFF\xD8\xFF\xE0", 4), Shows::Raises},
    };
    cases += unreadableRasterImages();
    // The rectangle is Image1's resting geometry, the one it keeps when no picture is shown.
    expectRasterRequests<TfrmOTP_IMG>(&TfrmOTP_IMG::edtRes, QRect(16, 93, 88, 50), true, cases);
}

TEST(TokenImagePrompt, ReqInAnyCaseLineBreaksAndMissingImages)
{
    const QImage image = framed(QSize(40, 40), Qt::red);
    const QString encoded = base64(fileBytes(image, "bmp"));
    QString wrapped;
    // Breaking the base64 into 64-character lines checks that decoding ignores line breaks.
    for (qsizetype i = 0; i < encoded.size(); i += 64)
        wrapped += encoded.mid(i, 64) + "\n";
    TfrmOTP_IMG dlg;
    for (const QString& input : {request(encoded, "REQ"), request(wrapped, "Req")}) {
        // Cleared so a match can only come from this init.
        dlg.Image1->clear();
        dlg.init(input);
        // The shown BMP is compared after converting the source to RGB32.
        EXPECT_EQ(shown(dlg), image.convertToFormat(QImage::Format_RGB32)) << input.left(20).toStdString();
    }
    // Text that is not JSON, no req, empty data and a payload too small to be an image must all
    // leave Image1 empty.
    for (const QString& input : {QString("not json"), QString("{}"), request(""), request("Qg==")}) {
        // A real image is loaded first, so an empty pixmap proves the old picture was removed.
        dlg.init(request(encoded));
        dlg.init(input);
        EXPECT_TRUE(dlg.Image1->pixmap().isNull()) << input.toStdString();
        // With nothing shown, Image1 goes back to its resting geometry.
        EXPECT_EQ(dlg.Image1->geometry(), QRect(16, 93, 88, 50));
    }
}

TEST(TokenImagePrompt, AnswersThroughOkAndNothingElse)
{
    const QString req = base64(fileBytes(framed(QSize(90, 90), Qt::red), "png"));
    expectAnswersThroughOkOnly<TfrmOTP_IMG>(request(req), &TfrmOTP_IMG::edtRes, "483 920");
}

} // namespace
