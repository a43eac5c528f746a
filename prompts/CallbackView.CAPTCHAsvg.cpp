/*
 * Builds the SVG CAPTCHA prompt: an SvgView drawing area above the answer box. init keeps the
 * request's text, decodes it, and hands the decoded text to the view.
 */
#include "CallbackView.CAPTCHAsvg.h"

#include "Base64.h"
#include "SvgView.h"

TfrmCAPTCHAsvg* frmCAPTCHAsvg = nullptr;

TfrmCAPTCHAsvg::TfrmCAPTCHAsvg(QWidget* parent)
    : TImagePromptFrame({"CallbackView.CAPTCHAsvg", QSize(403, 254), QPoint(229, 191), QPoint(310, 191),
                         TPromptPlacement::MainFormCenter},
                        parent)
{
    setObjectName(QStringLiteral("frmCAPTCHAsvg"));

    SVG2Image1 = new SvgView(this);
    SVG2Image1->setObjectName(QStringLiteral("SVG2Image1"));
    SVG2Image1->setGeometry(16, 24, 369, 105);

    addCaptchaAnswerBox(GroupBox1, Label1, edtCaptcha);
}

void TfrmCAPTCHAsvg::init(const QString& input)
{
    beginRequest(input);
    // After this, ImgData holds the decoded SVG text, not the Base64 form the request carried.
    setImgData(Base64Decode(ImgData()));
    SVG2Image1->setSvgText(ImgData());
    SVG2Image1->drawNow(); // the prompt opens with its picture
}
