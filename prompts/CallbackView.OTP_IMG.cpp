#include "CallbackView.OTP_IMG.h"

#include "ImageDecoding.h"
#include "JsonQt.h"
#include "MimeBase64.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

TfrmOTP_IMG* frmOTP_IMG = nullptr;

TfrmOTP_IMG::TfrmOTP_IMG(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.OTP_IMG", QSize(384, 326), QPoint(208, 280), QPoint(294, 280),
                          TPromptPlacement::MainFormCenter},
                         parent)
{
    setObjectName(QStringLiteral("frmOTP_IMG"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(12, 15, 360, 65);

    Label1 = new QLabel(QStringLiteral("보유하신 토큰으로 2차원 코드를 읽어주십시오. "), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 16);
    Label1->adjustSize();

    Label2 =
        new QLabel(QStringLiteral("토큰에 표시된 거래 인증번호를 입력 후 OK 버튼을 누르십시오."), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(16, 35);
    Label2->adjustSize();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 93, 88, 50);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    edtRes = new QLineEdit(this);
    edtRes->setObjectName(QStringLiteral("edtRes"));
    edtRes->setGeometry(66, 282, 121, 21);

    setTabOrderList({Button1, Button2, edtRes});
}

void TfrmOTP_IMG::init(const QString& input)
{
    edtRes->clear();
    const std::optional<json::Value> doc = json::parse(input);
    setImgData(PromptData::valueText(doc ? doc->find("req") : nullptr));

    const QByteArray bytes = MimeBase64Decode(ImgData());
    const QByteArray format = images::recognizeByHeader(bytes);
    if (format.isEmpty())
        return;
    const QPixmap picture = QPixmap::fromImage(images::decodeImage(bytes, format));
    Image1->setPixmap(picture);
    Image1->resize(picture.deviceIndependentSize().toSize());
}

void TfrmOTP_IMG::Button1Click()
{
    setResData(edtRes->text());
    TCallbackViewFrame::Button1Click();
}
