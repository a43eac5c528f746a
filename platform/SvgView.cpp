/*
 * Shows an SVG text as a picture drawn by the image helper, and draws only on demand. setSvgText
 * marks the picture out of date; drawNow, called from painting and from each state query, asks the
 * helper again only when the text, the size in device pixels or the solid background colour has
 * changed since the last drawing. A failed drawing keeps a reason, which paintEvent shows instead
 * of the picture.
 */
#include "SvgView.h"

#include "ImageHelper.h"

#include <QPainter>

SvgView::SvgView(QWidget* parent) : QWidget(parent) {}

void SvgView::setSvgText(const QString& text)
{
    m_text = text;
    // New text always forces a redraw, even when it equals the old.
    m_drawn = false;
    update();
}

bool SvgView::isValid()
{
    drawNow();
    return m_error.isEmpty();
}

QString SvgView::errorText()
{
    drawNow();
    return m_error;
}

int SvgView::droppedImages()
{
    drawNow();
    return m_droppedImages;
}

void SvgView::drawNow()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The background the widget lies on, when it is one colour: the helper draws over it, so
    // the pixels equal those of drawing onto the widget itself.
    const QBrush ground = palette().brush(backgroundRole());
    // A brush that is not one solid colour passes 0.
    const QRgb background = ground.style() == Qt::SolidPattern ? ground.color().rgba() : 0;
    if (m_drawn && pixels == m_drawnSize && background == m_drawnBackground)
        return;
    m_drawn = true;
    m_drawnSize = pixels;
    m_drawnBackground = background;
    m_picture = QImage();
    m_error.clear();
    m_droppedImages = 0;
    // A widget of no size counts as drawn, with no picture and no error, so isValid reports true
    // until it has a size.
    if (pixels.isEmpty())
        return;

    images::TaskRequest request;
    request.task = images::Task::DrawSvg;
    request.size = pixels;
    request.background = background;
    request.data = m_text.toUtf8();
    images::TaskReply reply = images::runInHelper(std::move(request));
    if (reply.outcome != images::Outcome::Picture) {
        m_error = reply.reason.isEmpty() ? QStringLiteral("The SVG document cannot be drawn.") : reply.reason;
        return;
    }
    m_picture = std::move(reply.image);
    // The image is in device pixels; the ratio makes it cover the widget in logical units: a
    // 100x50 widget at ratio 2 gets a 200x100 image drawn over 100x50.
    m_picture.setDevicePixelRatio(ratio);
    m_droppedImages = int(reply.droppedImages);
}

void SvgView::paintEvent(QPaintEvent*)
{
    drawNow();
    QPainter painter(this);
    if (!m_error.isEmpty()) {
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         m_error);
        return;
    }
    painter.drawImage(QPointF(0, 0), m_picture);
}
