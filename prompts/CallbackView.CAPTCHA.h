#pragma once

// Shows a raster CAPTCHA image from the request and asks for the characters it shows.

#include "CallbackView.ImageFrame.h"

class TfrmCAPTCHA : public TImagePromptFrame
{
    Q_OBJECT
public:
    explicit TfrmCAPTCHA(QWidget* parent = nullptr);

    // Empties the answer box, keeps "req" in ImgData and shows the image it carries when
    // its format is recognised (TIFF, PPM/PGM/PBM, GIF, PNG by content; JPEG by FF D8 when
    // longer than 8 bytes; never BMP). Otherwise the earlier image stays. Data that is
    // recognised but cannot be read raises images::ImageError.
    void init(const QString& input);

    QLabel* Image1; // the image at its own size from the top-left corner, clipped
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* edtCaptcha;
};

extern TfrmCAPTCHA* frmCAPTCHA;
