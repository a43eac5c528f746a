/*
 * Implements the image prompt frame. setAnswerEntry, called directly or through
 * addCaptchaAnswerBox, records the entry that beginRequest clears and Button1Click reads, so it
 * must run in the constructor before any request or OK.
 */
#include "CallbackView.ImageFrame.h"

#include "JsonQt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TImagePromptFrame::TImagePromptFrame(const TPromptLayout& layout, QWidget* parent)
    : TCallbackViewFrame(layout, parent)
{}

void TImagePromptFrame::setAnswerEntry(QLineEdit* entry)
{
    m_answer = entry;
    // With OK first in the list, the dialog opens with OK focused rather than the entry.
    setTabOrderList({Button1, Button2, entry});
}

void TImagePromptFrame::addCaptchaAnswerBox(QGroupBox*& group, QLabel*& caption, QLineEdit*& entry)
{
    group = PromptWidgets::groupBox(this, "GroupBox1", QRect(16, 141, 369, 44));
    caption = PromptWidgets::label(group, "Label1", QPoint(15, 16),
                                   QStringLiteral("이미지에 보이는 문자를 입력하세요."));
    entry = PromptWidgets::lineEdit(group, "edtCaptcha", QRect(213, 12, 140, 21));
    setAnswerEntry(entry);
}

void TImagePromptFrame::beginRequest(const QString& input)
{
    m_answer->clear();
    setImgData(json::memberText(input, "req"));
}

void TImagePromptFrame::Button1Click()
{
    setResData(m_answer->text());
    TCallbackViewFrame::Button1Click();
}
