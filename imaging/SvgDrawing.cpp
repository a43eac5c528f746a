/*
 * Sanitises an SVG document, loads the sanitised text into QSvgRenderer, and paints it onto an
 * image of the requested size filled with the background. The drawing is scaled to fit with its
 * proportions kept and centred. For a viewBox of 100 x 50 on 300 x 300, the fitted size is 300 x
 * 150 at (0, 75).
 */
#include "SvgDrawing.h"

#include "SvgSanitizer.h"

#include <QPainter>
#include <QSvgRenderer>

namespace images {

TaskReply drawSvg(const QByteArray& utf8, QSize size, QRgb background)
{
    TaskReply reply;
    reply.format = "svg";
    // Starts as Refused, so each early return below only needs its reason.
    reply.outcome = Outcome::Refused;
    const SanitizedSvg safe = sanitizeSvg(utf8);
    if (!safe.error.isEmpty()) {
        reply.reason = safe.error;
        return reply;
    }
    QSvgRenderer renderer;
    if (!renderer.load(safe.document) || !renderer.isValid()) {
        reply.reason = QStringLiteral("The text is not an SVG document that can be drawn.");
        return reply;
    }
    reply.droppedImages = quint32(safe.droppedImages);

    // Drawn over the background it will be shown on, not blended onto it afterwards, so
    // the pixels are those of drawing straight onto the view.
    const bool opaque = qAlpha(background) == 255;
    QImage image(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // Null when the size is empty or the pixels cannot be allocated.
    if (image.isNull()) {
        reply.reason = QStringLiteral("The drawing area of %1 x %2 pixels cannot be made.")
                           .arg(size.width())
                           .arg(size.height());
        return reply;
    }
    image.fill(QColor::fromRgba(background));
    QSizeF box = renderer.viewBoxF().size();
    // Without a viewBox the renderer's default size is fitted instead.
    if (box.isEmpty())
        box = renderer.defaultSize();
    // When both are empty nothing is drawn and the reply is still a Picture of the background
    // alone.
    if (!box.isEmpty()) {
        const QSizeF fitted = box.scaled(QSizeF(size), Qt::KeepAspectRatio);
        const QRectF target(
            QPointF((size.width() - fitted.width()) / 2.0, (size.height() - fitted.height()) / 2.0), fitted);
        QPainter painter(&image);
        renderer.render(&painter, target);
    }
    reply.outcome = Outcome::Picture;
    reply.image = std::move(image);
    return reply;
}

} // namespace images
