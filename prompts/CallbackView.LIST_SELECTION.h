#pragma once

// Asks the operator to choose one option of the request's list; the option's hidden value,
// kept in an invisible list in step with the visible one, goes back with it.

#include "CallbackView.Frame.h"

class QComboBox;
class QGroupBox;
class QLabel;

class TfrmLIST_SELECTION : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmLIST_SELECTION(QWidget* parent = nullptr);

    // Replaces both lists with the entries of "req" and selects the first. Never fails.
    void init(const QString& input);

    QString Option() const { return FOption; }
    void setOption(const QString& value) { FOption = value; }
    QString HiddenValue() const { return FHidden; }
    void setHiddenValue(const QString& value) { FHidden = value; }

    void Button1Click() override;
    void cbOptionChange();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QComboBox* cbOption;
    QComboBox* cbHidden; // never shown

private:
    QString FOption;
    QString FHidden;
};

extern TfrmLIST_SELECTION* frmLIST_SELECTION;
