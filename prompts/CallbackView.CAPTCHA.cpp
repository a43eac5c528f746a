#include "CallbackView.CAPTCHA.h"

#include "ImageDecoding.h"
#include "JsonQt.h"
#include "MimeBase64.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

TfrmCAPTCHA* frmCAPTCHA = nullptr;

TfrmCAPTCHA::TfrmCAPTCHA(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.CAPTCHA", QSize(403, 272), QPoint(229, 209), QPoint(310, 209),
                          TPromptPlacement::MainFormCenter},
                         parent)
{
    setObjectName(QStringLiteral("frmCAPTCHA"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 24, 369, 105);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 141, 369, 44);

    Label1 = new QLabel(QStringLiteral("이미지에 보이는 문자를 입력하세요."), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(15, 16);
    Label1->adjustSize();

    edtCaptcha = new QLineEdit(GroupBox1);
    edtCaptcha->setObjectName(QStringLiteral("edtCaptcha"));
    edtCaptcha->setGeometry(213, 12, 140, 21);

    setTabOrderList({Button1, Button2, edtCaptcha});
}

void TfrmCAPTCHA::init(const QString& input)
{
    edtCaptcha->clear();
    const std::optional<json::Value> doc = json::parse(input);
    setImgData(PromptData::valueText(doc ? doc->find("req") : nullptr));

    const QByteArray bytes = MimeBase64Decode(ImgData());
    const QByteArray format = images::recognizeByContent(bytes);
    if (format.isEmpty())
        return;
    Image1->setPixmap(QPixmap::fromImage(images::decodeImage(bytes, format)));
}

void TfrmCAPTCHA::Button1Click()
{
    setResData(edtCaptcha->text());
    TCallbackViewFrame::Button1Click();
}
