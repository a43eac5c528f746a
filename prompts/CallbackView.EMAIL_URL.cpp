#include "CallbackView.EMAIL_URL.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TfrmEmailURL* frmEmailURL = nullptr;

TfrmEmailURL::TfrmEmailURL(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.EMAIL_URL", QSize(428, 125), QPoint(248, 87), QPoint(334, 87),
                          TPromptPlacement::Default},
                         parent)
{
    setObjectName(QStringLiteral("frmEmailURL"));

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 16, 393, 57);

    Label1 = new QLabel(QStringLiteral("Email URL을 입력해주세요"), GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(14, 21);
    Label1->adjustSize();

    edtResult = new QLineEdit(GroupBox2);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    edtResult->setGeometry(199, 18, 179, 21);

    setTabOrderList({edtResult, Button1, Button2});
}

void TfrmEmailURL::init()
{
    edtResult->clear();
    setResData(QString());
}

void TfrmEmailURL::Button1Click()
{
    setResData(edtResult->text());
    TCallbackViewFrame::Button1Click();
}
