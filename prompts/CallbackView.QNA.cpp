/*
 * Builds the security-question prompt: a question list, a hidden-value twin filled in step with it
 * by fillParallelLists, and an answer entry. Choosing a question moves the twin to the same row.
 * OK records the typed answer, the question text and its hidden value, then closes with result 1.
 */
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

    GroupBox1 = PromptWidgets::groupBox(this, "GroupBox1", QRect(16, 16, 569, 105));
    Label2 = PromptWidgets::label(GroupBox1, "Label2", QPoint(25, 20),
                                  QStringLiteral(" - 선택한 질문에 대한 답을 적으세요."));
    Label1 = PromptWidgets::label(GroupBox1, "Label1", QPoint(16, 50), QStringLiteral("Question"));
    cbQuestion = PromptWidgets::comboBox(GroupBox1, "cbQuestion", QRect(80, 47, 473, 21));
    // activated, not currentIndexChanged: a selection made by init must not run the handler.
    connect(cbQuestion, &QComboBox::activated, this, [this] { cbQuestionChange(); });

    GroupBox2 = PromptWidgets::groupBox(this, "GroupBox2", QRect(16, 127, 569, 58));
    edtResult = PromptWidgets::lineEdit(GroupBox2, "edtResult", QRect(14, 18, 537, 21));
    // cbHidden is a child of the dialog, not of GroupBox1. raise draws it above the group box,
    // whose area it overlaps.
    cbHidden = PromptWidgets::comboBox(this, "cbHidden", QRect(96, 90, 145, 21));
    cbHidden->raise();

    // The question list opens focused; cbHidden comes last in the chain, after Cancel.
    setTabOrderList({cbQuestion, edtResult, Button1, Button2, cbHidden});
}

void TfrmQNA::init(const QString& input)
{
    PromptData::fillParallelLists(input, "Question", cbQuestion, cbHidden);
}

void TfrmQNA::cbQuestionChange()
{
    // Example: picking question 1 puts cbHidden on row 1, whose text is element 1's HiddenValue.
    cbHidden->setCurrentIndex(cbQuestion->currentIndex());
}

void TfrmQNA::Button1Click()
{
    setResData(edtResult->text());
    setQuestion(cbQuestion->currentText());
    setHiddenValue(cbHidden->currentText());
    TCallbackViewFrame::Button1Click();
}
