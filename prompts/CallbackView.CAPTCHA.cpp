/*
 * Builds the raster CAPTCHA prompt on the raster image frame, with a 369×105 image area at (16,
 * 24) and the answer box beneath it.
 */
#include "CallbackView.CAPTCHA.h"

TfrmCAPTCHA* frmCAPTCHA = nullptr;

TfrmCAPTCHA::TfrmCAPTCHA(QWidget* parent)
    : TRasterImagePromptFrame({"CallbackView.CAPTCHA", QSize(403, 272), QPoint(229, 209), QPoint(310, 209),
                               TPromptPlacement::MainFormCenter},
                              parent, images::Task::DecodeByContent, QRect(16, 24, 369, 105), ImageFit::Clip)
{
    setObjectName(QStringLiteral("frmCAPTCHA"));
    addCaptchaAnswerBox(GroupBox1, Label1, edtCaptcha);
}
