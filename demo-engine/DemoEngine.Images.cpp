/*
 * Draws request images without any font. Each character is looked up in a built-in stroke table
 * and turned into a painter path in grid units, then placed by its own random transform and
 * stroked onto a raster or written out as SVG path data. The random stream is seeded from the
 * text, so one text always gives the same picture. Raster images are encoded into memory, and JPEG
 * falls back to PNG.
 */
#include "DemoEngine.Images.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTransform>

#include <array>
#include <cmath>

namespace demo {

namespace {

// Glyphs on a 5 x 7 grid (x 0..4, y 0..6, y downwards). A polyline is a run of digit
// pairs "xy"; "|" starts a new polyline.
struct Glyph
{
    char ch;
    const char* strokes;
};

// CaptchaAlphabet lists exactly these characters, so text drawn from it always finds a glyph.
constexpr std::array<Glyph, 21> kGlyphs = {{
    {'A', "062046|1333"},
    {'C', "4130100105163645"},
    {'D', "00304145360600"},
    {'E', "40000646|0333"},
    {'F', "400006|0333"},
    {'H', "0006|4046|0343"},
    {'K', "0006|400346"},
    {'M', "0600234046"},
    {'N', "06004640"},
    {'P', "06003041423303"},
    {'R', "06003041423303|2346"},
    {'T', "0040|2026"},
    {'W', "0016233640"},
    {'X', "0046|4006"},
    {'Y', "002340|2326"},
    {'2', "01103041420646"},
    {'3', "01103041423313|334445361605"},
    {'4', "300444|3036"},
    {'5', "4000023243453606"},
    {'6', "30100105163645433202"},
    {'7', "004016"},
}};

const char* strokesOf(QChar c)
{
    // Upper-casing first makes lower-case input draw the same glyph. A character outside Latin-1
    // converts to 0 and matches no entry.
    const char up = static_cast<char>(c.toUpper().toLatin1());
    for (const auto& g : kGlyphs)
        if (g.ch == up)
            return g.strokes;
    // Null makes glyphPath return an empty path, so an unknown character leaves its cell blank.
    return nullptr;
}

// The glyph's outline in grid units, centred on the origin.
QPainterPath glyphPath(QChar c)
{
    QPainterPath path;
    const char* s = strokesOf(c);
    if (!s)
        return path;
    // Marks that the next point opens a new polyline with moveTo rather than continuing one with
    // lineTo.
    bool start = true;
    for (; *s; ++s) {
        if (*s == '|') {
            start = true;
            continue;
        }
        // Subtracting 2 and 3 centres the grid, so x 0..4 becomes -2..2 and y 0..6 becomes -3..3.
        // A pair with digits 4 and 6 lands at (2, 3). s[1] is read directly, so every stroke
        // string must hold whole pairs.
        const QPointF p((s[0] - '0') - 2.0, (s[1] - '0') - 3.0);
        ++s;
        if (start)
            path.moveTo(p);
        else
            path.lineTo(p);
        start = false;
    }
    return path;
}

struct GlyphPlacement
{
    QTransform transform;
    QColor colour;
};

// Each character leans, shears and shifts a little; the seed keeps one text's picture stable.
std::vector<GlyphPlacement> placeGlyphs(int count, int width, int height, QRandomGenerator& rng)
{
    std::vector<GlyphPlacement> out;
    // Splits the width, less a 10-pixel margin on each side, into equal cells; max only guards
    // against dividing by zero. For 5 characters at width 200, each cell is 36 pixels.
    const double cell = double(width - 20) / std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        QTransform t;
        // The order is translate, rotate, shear, then scale. The glyph is moved to its cell centre
        // with -3..3 px of horizontal and -6..6 px of vertical jitter, then leant by -22..22
        // degrees. With 36-pixel cells the first glyph centres near x = 28.
        t.translate(10 + cell * (i + 0.5) + rng.bounded(-3, 4), height / 2.0 + rng.bounded(-6, 7));
        t.rotate(rng.bounded(-22, 23));
        t.shear(rng.bounded(-25, 26) / 100.0, 0);
        // The glyph spans 4 x 6 units around the origin. Dividing by 6.5 leaves room for the pen
        // and the lean; at height 70 one unit is about 7.4 pixels vertically.
        t.scale(cell / 6.5, (height - 22) / 6.5);
        const QColor colour = QColor::fromHsv(rng.bounded(360), 200, 90 + rng.bounded(60));
        out.push_back({t, colour});
    }
    return out;
}

quint32 seedOf(const QString& text)
{
    // FNV-1a over the UTF-16 code units, so the same text always seeds the same stream.
    quint32 h = 2166136261u;
    for (QChar c : text)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty array means no writer handled the format, which RenderCaptchaImage uses to fall
    // back to PNG.
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

} // namespace

QString CaptchaAlphabet()
{
    QString s;
    for (const auto& g : kGlyphs)
        s += QLatin1Char(g.ch);
    return s;
}

QByteArray RenderCaptchaImage(const QString& text, bool jpeg)
{
    constexpr int width = 200, height = 70;
    // The order of draws from this stream (speckles, placements, arcs) fixes the picture.
    // Reordering them changes every image for the same text.
    QRandomGenerator rng(seedOf(text));
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, width, height);
    background.setColorAt(0, QColor(236, 240, 226));
    background.setColorAt(1, QColor(214, 226, 240));
    p.fillRect(image.rect(), background);

    // Speckles and arcs under and over the text keep it from being read off cleanly.
    for (int i = 0; i < 260; ++i) {
        p.setPen(QColor::fromHsv(rng.bounded(360), 80, 120 + rng.bounded(100)));
        p.drawPoint(rng.bounded(width), rng.bounded(height));
    }
    const auto glyphs = placeGlyphs(int(text.size()), width, height, rng);
    for (int i = 0; i < text.size(); ++i) {
        QPen pen(glyphs[size_t(i)].colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPath(glyphs[size_t(i)].transform.map(glyphPath(text[i])));
    }
    // Drawn after the glyphs, so all three arcs cross over the text.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor::fromHsv(rng.bounded(360), 160, 110), 1.6));
        QPainterPath arc;
        arc.moveTo(0, rng.bounded(height));
        arc.cubicTo(width / 3.0, rng.bounded(height), 2 * width / 3.0, rng.bounded(height), width,
                    rng.bounded(height));
        p.drawPath(arc);
    }
    p.end();

    // When no JPEG writer exists, encode returns empty and the PNG below is used.
    if (jpeg) {
        const QByteArray bytes = encode(image, "JPG");
        if (!bytes.isEmpty())
            return bytes;
    }
    return encode(image, "PNG");
}

QByteArray RenderTokenImage(quint32 seed)
{
    constexpr int modules = 25, scale = 5, quiet = 4;
    // A 25-module code with 5-pixel modules and a 4-module margin on each side: (25 + 8) * 5 = 165
    // pixels square.
    constexpr int side = (modules + 2 * quiet) * scale;
    QRandomGenerator rng(seed);
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter p(&image);
    auto cell = [&](int x, int y) {
        p.fillRect((x + quiet) * scale, (y + quiet) * scale, scale, scale, Qt::black);
    };
    // Covers each 7 x 7 corner square plus a one-module border, from at - 1 to at + 7, so random
    // modules leave a white gap around each square.
    auto inFinder = [](int x, int y) {
        auto near = [](int v, int at) {
            return v >= at - 1 && v <= at + 7;
        };
        return (near(x, 0) && near(y, 0)) || (near(x, modules - 7) && near(y, 0)) ||
               (near(x, 0) && near(y, modules - 7));
    };
    // Each remaining module is black when the low bit of the next seeded number is set, so the
    // same seed gives the same code.
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (!inFinder(x, y) && (rng.generate() & 1u))
                cell(x, y);
    for (auto [fx, fy] : {std::pair{0, 0}, std::pair{modules - 7, 0}, std::pair{0, modules - 7}})
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
                const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
                if (ring || core)
                    cell(fx + x, fy + y);
            }
    p.end();
    return encode(image, "PNG");
}

QByteArray RenderCaptchaSvg(const QString& text)
{
    constexpr int width = 200, height = 70;
    // The XOR gives the SVG a stream of its own, distinct from the raster picture of the same
    // text.
    QRandomGenerator rng(seedOf(text) ^ 0x5bd1e995u);
    QByteArray svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"70\" viewBox=\"0 0 200 70\">";
    svg += "<rect width=\"200\" height=\"70\" fill=\"#f3efe4\"/>";
    auto number = [](double v) {
        return QByteArray::number(v, 'f', 2);
    };
    auto noise = [&] {
        svg += "<path d=\"M0 " + number(rng.bounded(height)) + " C" + number(width / 3.0) + " " +
               number(rng.bounded(height)) + " " + number(2 * width / 3.0) + " " +
               number(rng.bounded(height)) + " " + number(width) + " " + number(rng.bounded(height)) +
               "\" stroke=\"#8a7f9e\" stroke-width=\"1.5\" fill=\"none\"/>";
    };
    // One curve is written before the glyphs and two after, so in document order they lie under
    // and over the text.
    noise();
    const auto glyphs = placeGlyphs(int(text.size()), width, height, rng);
    for (int i = 0; i < text.size(); ++i) {
        const QPainterPath path = glyphs[size_t(i)].transform.map(glyphPath(text[i]));
        QByteArray d;
        // glyphPath builds only moveTo and lineTo elements, so each element becomes an M or L
        // command with two-decimal coordinates.
        for (int k = 0; k < path.elementCount(); ++k) {
            const auto e = path.elementAt(k);
            d += (e.isMoveTo() ? "M" : "L") + number(e.x) + " " + number(e.y) + " ";
        }
        svg += "<path d=\"" + d.trimmed() + "\" stroke=\"" + glyphs[size_t(i)].colour.name().toLatin1() +
               "\" stroke-width=\"3.2\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>";
    }
    noise();
    noise();
    svg += "</svg>";
    return svg;
}

} // namespace demo
