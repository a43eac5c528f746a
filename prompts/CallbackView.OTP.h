#pragma once

// Asks for the value a one-time-password device shows; the request may name two items
// (title and code) shown above the answer box.

#include "CallbackView.Frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmOTP : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmOTP(QWidget* parent = nullptr);

    // Shows items 0 and 1 of "req" and empties the answer. A request of the wrong shape (not
    // a JSON object, "req" a plain value or null, item 0 or 1 not an object) raises
    // json::DocumentError where the lookup meets it; what was filled before stays.
    void init(const QString& input);

    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }

    void Button1Click() override;

    QGroupBox* GroupBox2;
    QLabel* Label2; // item 0 "Title"
    QLabel* Label3; // item 0 "Code"
    QLabel* Label4; // item 1 "Title"
    QLabel* Label5; // item 1 "Code"
    QLabel* Label1;
    QLineEdit* edtResult;

private:
    QString FresData;
};

extern TfrmOTP* frmOTP;
