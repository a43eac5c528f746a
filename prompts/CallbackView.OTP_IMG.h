#pragma once

// Shows the two-dimensional code of a token image and asks for the transaction number the
// operator's token reads from it.

#include "CallbackView.ImageFrame.h"

class TfrmOTP_IMG : public TImagePromptFrame
{
    Q_OBJECT
public:
    explicit TfrmOTP_IMG(QWidget* parent = nullptr);

    // Empties the answer box, keeps "req" in ImgData and shows the image it carries when
    // its first bytes are those of a BMP, PNG, GIF or JPEG file (tested in that order),
    // sizing Image1 to it. Otherwise the earlier image stays. Data that starts like one of
    // these but cannot be read raises images::ImageError.
    void init(const QString& input);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1; // top-left corner fixed, sized to the image
    QLineEdit* edtRes;
};

extern TfrmOTP_IMG* frmOTP_IMG;
