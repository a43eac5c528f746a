/*
 * Builds the list-choice prompt: a visible option list and an invisible twin, filled in step by
 * fillParallelLists. Choosing an option moves the twin to the same row, and OK records both
 * current texts before closing with result 1.
 */
#include "CallbackView.LIST_SELECTION.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

TfrmLIST_SELECTION* frmLIST_SELECTION = nullptr;

TfrmLIST_SELECTION::TfrmLIST_SELECTION(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.LIST_SELECTION", QSize(611, 179), QPoint(424, 140), QPoint(510, 140),
                          TPromptPlacement::Default},
                         parent)
{
    setObjectName(QStringLiteral("frmLIST_SELECTION"));

    GroupBox1 = PromptWidgets::groupBox(this, "GroupBox1", QRect(16, 16, 569, 105));
    Label1 = PromptWidgets::label(GroupBox1, "Label1", QPoint(16, 50), QStringLiteral("Option"));
    cbOption = PromptWidgets::comboBox(GroupBox1, "cbOption", QRect(80, 47, 473, 21));
    // activated, not currentIndexChanged: a selection made by init must not run the handler.
    connect(cbOption, &QComboBox::activated, this, [this] { cbOptionChange(); });

    cbHidden = PromptWidgets::comboBox(GroupBox1, "cbHidden", QRect(80, 74, 473, 21));
    // Although invisible, cbHidden still keeps its rows and current index; only its current text
    // is ever read.
    cbHidden->setVisible(false);

    setTabOrderList({cbOption, Button1, Button2});
}

void TfrmLIST_SELECTION::init(const QString& input)
{
    PromptData::fillParallelLists(input, "Option", cbOption, cbHidden);
}

void TfrmLIST_SELECTION::cbOptionChange()
{
    // Example: choosing row 2 of cbOption puts cbHidden on row 2, whose text is element 2's
    // HiddenValue.
    cbHidden->setCurrentIndex(cbOption->currentIndex());
}

void TfrmLIST_SELECTION::Button1Click()
{
    setOption(cbOption->currentText());
    setHiddenValue(cbHidden->currentText());
    TCallbackViewFrame::Button1Click();
}
