#pragma once

// Shows the two-dimensional code of a token image and asks for the transaction number the
// operator's token reads from it. Formats are recognised by their first bytes: BMP, PNG,
// GIF or JPEG, tested in that order. Image1 takes the image's size.

#include "CallbackView.RasterFrame.h"

class TfrmOTP_IMG : public TRasterImagePromptFrame
{
    Q_OBJECT
public:
    explicit TfrmOTP_IMG(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* edtRes;
};

extern TfrmOTP_IMG* frmOTP_IMG;
