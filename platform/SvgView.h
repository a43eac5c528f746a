#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// Shows one SVG document, fitted into the widget with its proportions kept and centred. The
// image helper sanitises, loads and draws the document once per size of the widget; painting
// shows that picture. The drawing is made when the widget next paints (or is asked about its
// state, or drawNow() is called), and a resize draws it again. A document that cannot be
// drawn, within the helper's limits too, paints the reason, word-wrapped, black on white.
class SvgView : public QWidget
{
public:
    explicit SvgView(QWidget* parent = nullptr);

    // The document as text; it reaches the helper as UTF-8.
    void setSvgText(const QString& text);
    const QString& svgText() const { return m_text; }

    // Draws the current text at the current size unless that picture is already there. Waits
    // for the helper, up to its deadline.
    void drawNow();

    // State of the current text, drawing it first when needed.
    bool isValid();
    QString errorText();
    int droppedImages();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    bool m_drawn = false;
    QSize m_drawnSize; // in device pixels
    QRgb m_drawnBackground = 0;
    QImage m_picture;
    QString m_error;
    int m_droppedImages = 0;
};
