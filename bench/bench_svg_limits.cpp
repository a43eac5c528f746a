// How long the costliest SVG documents hold the user-interface thread, shown as the SVG
// CAPTCHA prompt shows them: an SvgView of 369 x 105 painted once, the image helper
// sanitising, loading and drawing the document. Each case alternates with a plain
// CAPTCHA-like document, and the medians of both are printed with the peak memory the case
// added to this process and what became of it. The first cases are the costliest the static
// limits let through; the rest are the hostile documents of the tests, which only the
// helper's deadline and memory cap bound. Plain timing harness, offscreen.
//
// Usage: bench_svg_limits [rounds]   (default 3)

#include "DebugOutput.h"
#include "HostileImages.h"
#include "ImageBench.h"
#include "ImageHelper.h"
#include "ImageSamples.h"
#include "SvgSanitizer.h"
#include "SvgView.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QByteArray kHead = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                         "viewBox='0 0 200 50'>";

QByteArray svg(const QByteArray& body)
{
    return kHead + body + "</svg>";
}

const QByteArray kHeavyText =
    "<text x='0' y='40' font-size='40' opacity='0.5' stroke='red' stroke-width='3'>";

// Full-area texts drawn with opacity and a stroke, up to the element limit.
QByteArray manyTexts()
{
    return svg((kHeavyText + "ABCDEFGHIJ</text>").repeated(images::kSvgElementLimit - 1));
}

// Twenty such texts whose letters fill the text limit.
QByteArray longTexts()
{
    const qsizetype room = (images::kSvgTextLimit - svg({}).size()) / 20 - kHeavyText.size() - 7;
    return svg((kHeavyText + QByteArray(room, 'W') + "</text>").repeated(20));
}

// Ten stroked paths of 50 curves each, scaled far beyond the area: an 11 KB document.
QByteArray scaledCurves()
{
    QByteArray d = "M0 0";
    for (int i = 1; i <= 50; ++i)
        d += " C " + QByteArray::number(i) + " 50 " + QByteArray::number(i + 1) + " -50 " +
             QByteArray::number(i + 2) + " 0";
    return svg(("<path d='" + d +
                "' transform='translate(-100,-100) scale(10000)' fill='none' opacity='0.5' stroke='red' "
                "stroke-width='4'/>")
                   .repeated(10));
}

// One gradient with as many stops as the limit allows, filling the area.
QByteArray manyStops()
{
    return svg("<linearGradient id='l'>" +
               QByteArray("<stop offset='0.5' stop-color='red'/>").repeated(images::kSvgElementLimit - 3) +
               "</linearGradient><rect width='200' height='50' fill='url(#l)'/>");
}

// One path whose segments fill the text limit, filled, wide-stroked and translucent.
QByteArray longPath()
{
    const QByteArray tail =
        "' fill='red' opacity='0.5' stroke='black' stroke-width='50' stroke-linejoin='round'/>";
    const QByteArray segment = " L200 50 L0 50";
    const qsizetype room = images::kSvgTextLimit - svg({}).size() - 10 - tail.size();
    return svg("<path d='M0 0" + segment.repeated(room / segment.size()) + tail);
}

// Two embedded images of 32 MB each when decoded, drawn as often as the element limit allows.
QByteArray largeImages()
{
    QImage picture(4096, 2048, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    const QByteArray image =
        "<image width='200' height='50' xlink:href='data:image/png;base64," + png.toBase64() + "'/>";
    const int uses = (images::kSvgElementLimit - 1 - 3) / 4;
    return svg("<g id='i'>" + image + image + "</g>" + QByteArray("<use xlink:href='#i'/>").repeated(uses));
}

// Resident set and its peak since the last reset, in MB (Linux).
long statusMB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Time the user-interface thread is held to show the text once, in ms; `outcome` says what
// was shown. The view is emptied again afterwards.
double show(SvgView& view, const QByteArray& document, QString* outcome = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    view.setSvgText(QString::fromUtf8(document));
    const QPixmap shown = view.grab();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (outcome)
        *outcome = view.isValid() ? QStringLiteral("drawn") : view.errorText().left(60);
    view.setSvgText(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'/>"));
    view.grab();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    ImageBenchApplication app(argc, argv);
    SetDebugOutputSink([](const QString&) {}); // a line for each helper ended would hide the table
    // The renderer's warnings (long texts truncated, path data cut) would hide the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    SvgView view;
    view.resize(369, 105);
    const QByteArray baseline = ImageSamples::plainCaptchaSvg();
    show(view, baseline); // fonts and the painter warmed up

    struct Case
    {
        const char* name;
        QByteArray document;
    };
    QList<Case> cases = {
        {"999 full-area texts, opacity and stroke", manyTexts()},
        {"997 gradient stops", manyStops()},
        {"one path filling 1 MiB, wide stroke", longPath()},
        {"64 MB of images drawn 249 times each", largeImages()},
        {"20 such texts filling 1 MiB", longTexts()},
        {"10 stroked curves scaled 10000x", scaledCurves()},
    };
    for (const HostileImages::Case& c : HostileImages::svgTable())
        cases.append({c.name, c.svg});
    std::printf("%d rounds; baseline: a plain CAPTCHA of %lld bytes; helper limits %d ms, %u MB\n", rounds,
                (long long)baseline.size(), images::helperLimits().deadlineMs,
                images::helperLimits().memoryCapMB);
    std::printf("%-42s %9s %10s %10s %8s  %s\n", "case", "bytes", "held ms", "base ms", "peak +MB",
                "outcome");
    for (const Case& c : cases) {
        std::vector<double> caseMs, baseMs;
        long peak = 0;
        QString outcome;
        for (int r = 0; r < rounds; ++r) {
            baseMs.push_back(show(view, baseline));
            const long before = statusMB("VmRSS:");
            resetPeak();
            caseMs.push_back(show(view, c.document, &outcome));
            peak = std::max(peak, statusMB("VmHWM:") - before);
        }
        std::printf("%-42s %9lld %10.1f %10.1f %8ld  %s\n", c.name, (long long)c.document.size(),
                    median(caseMs), median(baseMs), peak, qPrintable(outcome));
        std::fflush(stdout);
    }
    return 0;
}
