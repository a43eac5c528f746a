#include "CallbackView.CAPTCHAsvg.h"

#include "Base64.h"
#include "JsonQt.h"
#include "SvgView.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TfrmCAPTCHAsvg* frmCAPTCHAsvg = nullptr;

TfrmCAPTCHAsvg::TfrmCAPTCHAsvg(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.CAPTCHAsvg", QSize(403, 254), QPoint(229, 191), QPoint(310, 191),
                          TPromptPlacement::MainFormCenter},
                         parent)
{
    setObjectName(QStringLiteral("frmCAPTCHAsvg"));

    SVG2Image1 = new SvgView(this);
    SVG2Image1->setObjectName(QStringLiteral("SVG2Image1"));
    SVG2Image1->setGeometry(16, 24, 369, 105);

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

void TfrmCAPTCHAsvg::init(const QString& input)
{
    edtCaptcha->clear();
    const std::optional<json::Value> doc = json::parse(input);
    setImgData(PromptData::valueText(doc ? doc->find("req") : nullptr));
    setImgData(Base64Decode(ImgData()));
    SVG2Image1->setSvgText(ImgData());
}

void TfrmCAPTCHAsvg::Button1Click()
{
    setResData(edtCaptcha->text());
    TCallbackViewFrame::Button1Click();
}
