#pragma once

// Asks the answer to a security question the operator picks from the request's list; each
// question carries a hidden value that goes back with it.

#include "CallbackView.Frame.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmQNA : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmQNA(QWidget* parent = nullptr);

    // Replaces both lists with the entries of "req" and selects the first. The typed answer
    // and the properties are kept. Never fails.
    void init(const QString& input);

    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }
    QString Question() const { return FQuestion; }
    void setQuestion(const QString& value) { FQuestion = value; }
    QString HiddenValue() const { return FHiddenValue; }
    void setHiddenValue(const QString& value) { FHiddenValue = value; }

    void Button1Click() override;
    void cbQuestionChange();

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QLabel* Label1;
    QComboBox* cbQuestion;
    QGroupBox* GroupBox2;
    QLineEdit* edtResult;
    // Visible and choosable on purpose: the operator may pick a hidden value directly.
    QComboBox* cbHidden;

private:
    QString FresData;
    QString FHiddenValue;
    QString FQuestion;
};

extern TfrmQNA* frmQNA;
