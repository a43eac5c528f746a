#include "CallbackView.CAPTCHA.h"

#include "ImageDecoding.h"
#include "MimeBase64.h"

#include <QLabel>
#include <QPixmap>

TfrmCAPTCHA* frmCAPTCHA = nullptr;

TfrmCAPTCHA::TfrmCAPTCHA(QWidget* parent)
    : TImagePromptFrame({"CallbackView.CAPTCHA", QSize(403, 272), QPoint(229, 209), QPoint(310, 209),
                         TPromptPlacement::MainFormCenter},
                        parent)
{
    setObjectName(QStringLiteral("frmCAPTCHA"));

    Image1 = PromptWidgets::image(this, "Image1", QRect(16, 24, 369, 105));

    addCaptchaAnswerBox(GroupBox1, Label1, edtCaptcha);
}

void TfrmCAPTCHA::init(const QString& input)
{
    beginRequest(input);
    const QByteArray bytes = MimeBase64Decode(ImgData());
    const QByteArray format = images::recognizeByContent(bytes);
    if (format.isEmpty())
        return;
    Image1->setPixmap(QPixmap::fromImage(images::decodeImage(bytes, format)));
}
