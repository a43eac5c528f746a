#include "CallbackView.QNA.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TfrmQNA* frmQNA = nullptr;

TfrmQNA::TfrmQNA(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.QNA", QSize(603, 250), QPoint(424, 196), QPoint(510, 196),
                          TPromptPlacement::MainFormCenter},
                         parent)
{
    setObjectName(QStringLiteral("frmQNA"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(16, 16, 569, 105);

    Label2 = new QLabel(QStringLiteral(" - 선택한 질문에 대한 답을 적으세요."), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(25, 20);
    Label2->adjustSize();

    Label1 = new QLabel(QStringLiteral("Question"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 50);
    Label1->adjustSize();

    cbQuestion = new QComboBox(GroupBox1);
    cbQuestion->setObjectName(QStringLiteral("cbQuestion"));
    cbQuestion->setGeometry(80, 47, 473, 21);
    // activated, not currentIndexChanged: a selection made by init must not run the handler.
    connect(cbQuestion, &QComboBox::activated, this, [this] { cbQuestionChange(); });

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(16, 127, 569, 58);

    edtResult = new QLineEdit(GroupBox2);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    edtResult->setGeometry(14, 18, 537, 21);

    cbHidden = new QComboBox(this);
    cbHidden->setObjectName(QStringLiteral("cbHidden"));
    cbHidden->setGeometry(96, 90, 145, 21);
    cbHidden->raise();

    setTabOrderList({cbQuestion, edtResult, Button1, Button2, cbHidden});
}

void TfrmQNA::init(const QString& input)
{
    PromptData::fillParallelLists(input, "Question", cbQuestion, cbHidden);
}

void TfrmQNA::cbQuestionChange()
{
    cbHidden->setCurrentIndex(cbQuestion->currentIndex());
}

void TfrmQNA::Button1Click()
{
    setResData(edtResult->text());
    setQuestion(cbQuestion->currentText());
    setHiddenValue(cbHidden->currentText());
    TCallbackViewFrame::Button1Click();
}
