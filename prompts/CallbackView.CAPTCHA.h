#pragma once

// Shows a raster CAPTCHA image from the request and asks for the characters it shows.

#include "CallbackView.Frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class TfrmCAPTCHA : public TCallbackViewFrame
{
    Q_OBJECT
public:
    explicit TfrmCAPTCHA(QWidget* parent = nullptr);

    // Empties the answer box, keeps "req" in ImgData and shows the image it carries when
    // its format is recognised (TIFF, PPM/PGM/PBM, GIF, PNG by content; JPEG by FF D8 when
    // longer than 8 bytes; never BMP). Otherwise the earlier image stays. Data that is
    // recognised but cannot be read raises images::ImageError.
    void init(const QString& input);

    QString ImgData() const { return FImgData; }
    void setImgData(const QString& value) { FImgData = value; }
    QString resData() const { return FresData; }
    void setResData(const QString& value) { FresData = value; }

    void Button1Click() override;

    QLabel* Image1; // the image at its own size from the top-left corner, clipped
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* edtCaptcha;

private:
    QString FImgData;
    QString FresData;
};

extern TfrmCAPTCHA* frmCAPTCHA;
