#pragma once

// The frame of the prompts that show a raster image carried by the request: "req" is the
// image file in Base64, shown in Image1 when its format is recognised.

#include "CallbackView.ImageFrame.h"
#include "ImageTask.h"

class QLabel;

class TRasterImagePromptFrame : public TImagePromptFrame
{
    Q_OBJECT
public:
    // How Image1 shows a picture.
    enum class ImageFit
    {
        Clip,       // at its own size from the area's top-left corner, clipped to the area
        SizeToImage // the area takes the picture's size, its top-left corner staying
    };

    // Empties the answer box and the image area, keeps "req" in ImgData and shows the image
    // it carries when the image helper recognises it by the prompt's rules (the task) and
    // reads it. Data that is recognised but cannot be read, or is refused, raises
    // images::ImageError. An image the helper cannot finish within its limits is not shown.
    // Waits for the helper, up to its deadline.
    void init(const QString& input);

    QLabel* Image1;

protected:
    TRasterImagePromptFrame(const TPromptLayout& layout, QWidget* parent, images::Task task,
                            const QRect& imageArea, ImageFit fit);

private:
    images::Task m_task;
    QRect m_imageArea;
    ImageFit m_fit;
};
