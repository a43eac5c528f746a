#pragma once

// The frame of the prompts that show an image carried by the request and take one typed
// answer: "req" is kept as ImgData, the answer entry starts empty for every request and
// follows OK and Cancel in the focus chain, and OK answers with its text.

#include "CallbackView.Frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class TImagePromptFrame : public TCallbackViewFrame
{
    Q_OBJECT
public:
    QString ImgData() const { return FImgData; }
    void setImgData(const QString& value) { FImgData = value; }
    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }

    void Button1Click() override;

protected:
    TImagePromptFrame(const TPromptLayout& layout, QWidget* parent);

    // The entry OK answers with; set once by the prompt's constructor, after its controls.
    void setAnswerEntry(QLineEdit* entry);

    // The group box under a CAPTCHA: its caption and the entry, which becomes the answer entry.
    void addCaptchaAnswerBox(QGroupBox*& group, QLabel*& caption, QLineEdit*& entry);

    // Empties the answer entry and keeps "req" of the request in ImgData.
    void beginRequest(const QString& input);

private:
    QLineEdit* m_answer = nullptr;
    QString FImgData;
    QString FresData;
};
