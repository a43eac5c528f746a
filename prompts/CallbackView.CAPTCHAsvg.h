#pragma once

// Shows an SVG CAPTCHA from the request and asks for the characters it shows.

#include "CallbackView.ImageFrame.h"

class SvgView;

class TfrmCAPTCHAsvg : public TImagePromptFrame
{
    Q_OBJECT
public:
    explicit TfrmCAPTCHAsvg(QWidget* parent = nullptr);

    // Empties the answer box and draws the Base64 decoding of "req" (or "req" itself when
    // it is not Base64, as raw SVG text is not), kept in ImgData. Each decoded byte is one
    // character, so the drawing reads the bytes as ISO 8859-1. Waits for the image helper
    // to draw it, up to its deadline. Never raises: a document that cannot be drawn, within
    // the helper's limits too, shows the reason in the drawing area.
    void init(const QString& input);

    SvgView* SVG2Image1;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* edtCaptcha;
};

extern TfrmCAPTCHAsvg* frmCAPTCHAsvg;
