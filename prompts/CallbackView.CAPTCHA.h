#pragma once

// Shows a raster CAPTCHA image from the request and asks for the characters it shows.
// Formats are recognised by content (TIFF, PPM/PGM/PBM, GIF, PNG), then JPEG by FF D8 when
// longer than 8 bytes; never BMP. The image is clipped to its area.

#include "CallbackView.RasterFrame.h"

class TfrmCAPTCHA : public TRasterImagePromptFrame
{
    Q_OBJECT
public:
    explicit TfrmCAPTCHA(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* edtCaptcha;
};

extern TfrmCAPTCHA* frmCAPTCHA;
