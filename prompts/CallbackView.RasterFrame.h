#pragma once

// The frame of the prompts that show a raster image carried by the request: "req" is the
// image file in Base64, shown in Image1 when its format is recognised.

#include "CallbackView.ImageFrame.h"

#include <QByteArray>

class QLabel;

class TRasterImagePromptFrame : public TImagePromptFrame
{
    Q_OBJECT
public:
    // The Qt format name of the image data, or empty when it is not recognised.
    using Recognizer = QByteArray (*)(const QByteArray& data);

    // How Image1 shows a picture.
    enum class ImageFit
    {
        Clip,       // at its own size from the area's top-left corner, clipped to the area
        SizeToImage // the area takes the picture's size, its top-left corner staying
    };

    // Empties the answer box, keeps "req" in ImgData and shows the image it carries when
    // the prompt's recognizer names its format. Otherwise the earlier image stays. Data
    // that is recognised but cannot be read raises images::ImageError.
    void init(const QString& input);

    QLabel* Image1;

protected:
    TRasterImagePromptFrame(const TPromptLayout& layout, QWidget* parent, Recognizer recognize,
                            const QRect& imageArea, ImageFit fit);

private:
    Recognizer m_recognize;
    ImageFit m_fit;
};
