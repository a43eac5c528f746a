/*
 * Builds the token-image prompt on the raster frame. The image area starts at (16, 93) at 88×50,
 * the two instruction lines sit in the group above it, and the answer entry lies on the buttons'
 * row.
 */
#include "CallbackView.OTP_IMG.h"

#include <QGroupBox>

TfrmOTP_IMG* frmOTP_IMG = nullptr;

TfrmOTP_IMG::TfrmOTP_IMG(QWidget* parent)
    : TRasterImagePromptFrame({"CallbackView.OTP_IMG", QSize(384, 326), QPoint(208, 280), QPoint(294, 280),
                               TPromptPlacement::MainFormCenter},
                              parent, images::Task::DecodeByHeader, QRect(16, 93, 88, 50),
                              ImageFit::SizeToImage)
{
    setObjectName(QStringLiteral("frmOTP_IMG"));

    GroupBox1 = PromptWidgets::groupBox(this, "GroupBox1", QRect(12, 15, 360, 65));
    Label1 = PromptWidgets::label(GroupBox1, "Label1", QPoint(16, 16),
                                  QStringLiteral("보유하신 토큰으로 2차원 코드를 읽어주십시오. "));
    Label2 =
        PromptWidgets::label(GroupBox1, "Label2", QPoint(16, 35),
                             QStringLiteral("토큰에 표시된 거래 인증번호를 입력 후 OK 버튼을 누르십시오."));

    edtRes = PromptWidgets::lineEdit(this, "edtRes", QRect(66, 282, 121, 21));
    // Registered once the entry exists, so OK answers with edtRes's text and beginRequest clears
    // it for each request.
    setAnswerEntry(edtRes);
}
