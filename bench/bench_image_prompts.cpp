// Time until a prompt shows its picture, for the demo engine's request images: through the
// image helper as the console does it (init, then the first paint of the image area) against
// the same decoding and drawing in this process (the console before the helper), in
// alternating rounds; medians of both and what the helper adds. Then the largest resident
// set any helper reached. Plain timing harness, offscreen.
//
// Usage: bench_image_prompts [rounds]   (default 21)

#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.OTP_IMG.h"
#include "DemoEngine.Images.h"
#include "ImageBench.h"
#include "ImageHelper.h"
#include "ImageSamples.h"
#include "ImageTaskRunner.h"
#include "SvgView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double timed(const std::function<void()>& show)
{
    QElapsedTimer clock;
    clock.start();
    show();
    return clock.nsecsElapsed() / 1e6;
}

// The same work without the helper: the task run here, its picture shown in a label.
void showInProcess(const images::TaskRequest& request, QLabel& area)
{
    const images::TaskReply reply = images::runTask(request);
    area.setPixmap(QPixmap::fromImage(reply.image));
    area.grab();
}

} // namespace

int main(int argc, char** argv)
{
    ImageBenchApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    TfrmCAPTCHA captcha;
    TfrmOTP_IMG token;
    TfrmCAPTCHAsvg svgCaptcha;
    QLabel area;
    area.resize(369, 105);
    const QRgb ground = svgCaptcha.SVG2Image1->palette().color(QPalette::Window).rgba();

    struct Case
    {
        const char* name;
        std::function<void()> helper;
        images::TaskRequest inProcess;
    };
    const auto raster = [](TRasterImagePromptFrame& prompt, const QByteArray& bytes) {
        return [&prompt, req = ImageSamples::request(ImageSamples::base64(bytes))] {
            prompt.init(req);
            prompt.Image1->grab();
        };
    };
    const auto svg = [&svgCaptcha](const QByteArray& document) {
        return [&svgCaptcha, req = ImageSamples::request(ImageSamples::base64(document))] {
            svgCaptcha.init(req);
            svgCaptcha.SVG2Image1->grab();
        };
    };
    const QByteArray png = demo::RenderCaptchaImage(QStringLiteral("7KX3PA"), false);
    const QByteArray jpeg = demo::RenderCaptchaImage(QStringLiteral("E7DK"), true);
    const QByteArray qr = demo::RenderTokenImage(7);
    const QByteArray paths = demo::RenderCaptchaSvg(QStringLiteral("M4RT6W"));
    const QByteArray text = ImageSamples::plainCaptchaSvg();
    const Case cases[] = {
        {"CAPTCHA, PNG", raster(captcha, png), {images::Task::DecodeByContent, 0, 0, {}, 0, png}},
        {"CAPTCHA, JPEG", raster(captcha, jpeg), {images::Task::DecodeByContent, 0, 0, {}, 0, jpeg}},
        {"token image, PNG", raster(token, qr), {images::Task::DecodeByHeader, 0, 0, {}, 0, qr}},
        {"SVG CAPTCHA of paths", svg(paths), {images::Task::DrawSvg, 0, 0, QSize(369, 105), ground, paths}},
        {"SVG CAPTCHA of text", svg(text), {images::Task::DrawSvg, 0, 0, QSize(369, 105), ground, text}},
    };
    for (const Case& c : cases) { // fonts, readers and the painter warmed up on both sides
        c.helper();
        showInProcess(c.inProcess, area);
    }

    std::printf("%d rounds, alternating; ms until the picture shows\n", rounds);
    std::printf("%-24s %12s %12s %12s\n", "image", "helper", "in process", "added");
    for (const Case& c : cases) {
        std::vector<double> helper, here;
        for (int r = 0; r < rounds; ++r) {
            helper.push_back(timed(c.helper));
            here.push_back(timed([&] { showInProcess(c.inProcess, area); }));
        }
        std::printf("%-24s %12.1f %12.1f %12.1f\n", c.name, median(helper), median(here),
                    median(helper) - median(here));
        std::fflush(stdout);
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("largest resident set of a helper: %.1f MB (cap on its allocations: %u MB)\n",
                children.ru_maxrss / 1024.0, images::helperLimits().memoryCapMB);
    return 0;
}
