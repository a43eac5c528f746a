/*
 * Implements the raster image prompt. The constructor places Image1 in the given area. init reads
 * ImgData after beginRequest(input), decodes it from Base64 and hands the bytes to the image
 * helper with the frame's task, then shows the picture that comes back. A refused image raises
 * images::ImageError, and any other outcome without a picture leaves the area empty.
 */
#include "CallbackView.RasterFrame.h"

#include "ImageHelper.h"
#include "MimeBase64.h"

#include <QLabel>
#include <QPixmap>

TRasterImagePromptFrame::TRasterImagePromptFrame(const TPromptLayout& layout, QWidget* parent,
                                                 images::Task task, const QRect& imageArea, ImageFit fit)
    : TImagePromptFrame(layout, parent), m_task(task), m_imageArea(imageArea), m_fit(fit)
{
    Image1 = PromptWidgets::image(this, "Image1", imageArea);
}

void TRasterImagePromptFrame::init(const QString& input)
{
    beginRequest(input);
    // Nothing of an earlier request stays, whatever becomes of this one.
    Image1->clear();
    // Restores the area's own size, since SizeToImage resized Image1 for the previous picture;
    // without this a later picture would start from the old size.
    Image1->setGeometry(m_imageArea);

    images::TaskRequest request;
    request.task = m_task;
    request.data = MimeBase64Decode(ImgData());
    // With no bytes there is nothing to show, so the helper is never started and the area stays
    // empty.
    if (request.data.isEmpty())
        return;
    const images::TaskReply reply = images::runInHelper(std::move(request));
    // Only a refusal becomes an exception, carrying the helper's reason; every other outcome
    // without a picture returns quietly.
    if (reply.outcome == images::Outcome::Refused)
        throw images::ImageError(reply.reason.toStdString());
    if (reply.outcome != images::Outcome::Picture)
        return;
    const QPixmap picture = QPixmap::fromImage(reply.image);
    Image1->setPixmap(picture);
    if (m_fit == ImageFit::SizeToImage)
        Image1->resize(picture.deviceIndependentSize().toSize());
}
