/*
 * Builds the e-mail URL prompt: one entry box in a group. init clears both the box and the stored
 * answer, and OK copies the box's text into resData before closing with result 1.
 */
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

    GroupBox2 = PromptWidgets::groupBox(this, "GroupBox2", QRect(16, 16, 393, 57));
    Label1 =
        PromptWidgets::label(GroupBox2, "Label1", QPoint(14, 21), QStringLiteral("Email URL을 입력해주세요"));
    edtResult = PromptWidgets::lineEdit(GroupBox2, "edtResult", QRect(199, 18, 179, 21));

    // The entry box gets the opening focus, ahead of OK and Cancel.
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
