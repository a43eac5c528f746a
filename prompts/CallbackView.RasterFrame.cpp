#include "CallbackView.RasterFrame.h"

#include "ImageDecoding.h"
#include "MimeBase64.h"

#include <QLabel>
#include <QPixmap>

TRasterImagePromptFrame::TRasterImagePromptFrame(const TPromptLayout& layout, QWidget* parent,
                                                 Recognizer recognize, const QRect& imageArea, ImageFit fit)
    : TImagePromptFrame(layout, parent), m_recognize(recognize), m_fit(fit)
{
    Image1 = PromptWidgets::image(this, "Image1", imageArea);
}

void TRasterImagePromptFrame::init(const QString& input)
{
    beginRequest(input);
    const QByteArray bytes = MimeBase64Decode(ImgData());
    const QByteArray format = m_recognize(bytes);
    if (format.isEmpty())
        return;
    const QPixmap picture = QPixmap::fromImage(images::decodeImage(bytes, format));
    Image1->setPixmap(picture);
    if (m_fit == ImageFit::SizeToImage)
        Image1->resize(picture.deviceIndependentSize().toSize());
}
