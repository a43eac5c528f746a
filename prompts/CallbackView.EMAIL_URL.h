#pragma once

// Asks for an e-mail URL; reads nothing from the request.

#include "CallbackView.Frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmEmailURL : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmEmailURL(QWidget* parent = nullptr);

    // Every request starts from an empty entry box and an empty answer.
    void init();

    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }

    void Button1Click() override;

    QGroupBox* GroupBox2;
    QLabel* Label1;
    QLineEdit* edtResult;

private:
    QString FresData;
};

extern TfrmEmailURL* frmEmailURL;
