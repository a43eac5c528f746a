#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

// Draws one SVG document, fitted into the widget with its proportions kept and centred.
// The text is parsed when the widget next paints (or is asked about its state), and it
// goes through images::sanitizeSvg first. A document that cannot be read paints its
// error text, word-wrapped, black on white.
class SvgView : public QWidget
{
public:
    explicit SvgView(QWidget* parent = nullptr);
    ~SvgView() override;

    // The document as text; it reaches the parser as UTF-8.
    void setSvgText(const QString& text);
    const QString& svgText() const { return m_text; }

    // State of the current text, parsing it first when it changed.
    bool isValid();
    QString errorText();
    int droppedImages();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ensureParsed();

    QString m_text;
    bool m_dirty = false;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QString m_error;
    int m_droppedImages = 0;
};
