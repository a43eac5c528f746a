#include "SvgView.h"

#include "ImageDecoding.h"

#include <QPainter>
#include <QSvgRenderer>

SvgView::SvgView(QWidget* parent) : QWidget(parent) {}

SvgView::~SvgView() = default;

void SvgView::setSvgText(const QString& text)
{
    m_text = text;
    m_dirty = true;
    update();
}

bool SvgView::isValid()
{
    ensureParsed();
    return m_renderer && m_renderer->isValid();
}

QString SvgView::errorText()
{
    ensureParsed();
    return m_error;
}

int SvgView::droppedImages()
{
    ensureParsed();
    return m_droppedImages;
}

void SvgView::ensureParsed()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    m_renderer.reset();
    m_error.clear();
    m_droppedImages = 0;

    const images::SanitizedSvg safe = images::sanitizeSvg(m_text.toUtf8());
    if (!safe.error.isEmpty()) {
        m_error = safe.error;
        return;
    }
    m_droppedImages = safe.droppedImages;
    auto renderer = std::make_unique<QSvgRenderer>();
    if (!renderer->load(safe.document) || !renderer->isValid()) {
        m_error = QStringLiteral("The text is not an SVG document that can be drawn.");
        return;
    }
    m_renderer = std::move(renderer);
}

void SvgView::paintEvent(QPaintEvent*)
{
    ensureParsed();
    QPainter painter(this);
    if (!m_error.isEmpty()) {
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                         m_error);
        return;
    }
    if (!m_renderer)
        return;
    QSizeF box = m_renderer->viewBoxF().size();
    if (box.isEmpty())
        box = m_renderer->defaultSize();
    if (box.isEmpty())
        return;
    const QSizeF fitted = box.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0),
                        fitted);
    m_renderer->render(&painter, target);
}
