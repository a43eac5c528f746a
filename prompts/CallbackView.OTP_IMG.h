#pragma once

// Shows the two-dimensional code of a token image and asks for the transaction number the
// operator's token reads from it.

#include "CallbackView.Frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmOTP_IMG : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmOTP_IMG(QWidget* parent = nullptr);

    // Empties the answer box, keeps "req" in ImgData and shows the image it carries when
    // its first bytes are those of a BMP, PNG, GIF or JPEG file (tested in that order),
    // sizing Image1 to it. Otherwise the earlier image stays. Data that starts like one of
    // these but cannot be read raises images::ImageError.
    void init(const QString& input);

    QString ImgData() const { return FImgData; }
    void setImgData(const QString& value) { FImgData = value; }
    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }

    void Button1Click() override;

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1; // top-left corner fixed, sized to the image
    QLineEdit* edtRes;

private:
    QString FImgData;
    QString FresData;
};

extern TfrmOTP_IMG* frmOTP_IMG;
