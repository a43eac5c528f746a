#pragma once

// Asks for several values read off a security card: one labelled entry box per element of
// "req", side by side; the answer joins the typed values as "v1","v2",... with inner quotes
// doubled, the form the engine view splits back into one text per box.

#include "CallbackView.Frame.h"

#include <QList>

class QFrame;
class QGroupBox;
class QLabel;
class QScrollArea;

class TfrmOTP_CARD : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmOTP_CARD(QWidget* parent = nullptr);

    // Frees the previous request's panels and builds one per element of "req". Never fails:
    // malformed data gives no panels, and a JSON null element gets an empty label.
    void init(const QString& input);

    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }

    void Button1Click() override;

    // The entry panels of the current request, in element order.
    QList<QFrame*> panels() const;

    QScrollArea* sbContent;
    QGroupBox* GroupBox1;
    QLabel* Label1;

private:
    QString FresData;
};

extern TfrmOTP_CARD* frmOTP_CARD;
