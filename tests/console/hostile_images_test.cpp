// Request images that cost a reader or the SVG renderer far more than their size, through the
// request handler as an engine's server could send them: each prompt opens within the image
// helper's deadline with the image unreadable, and the tab goes on working.

#include "CallbackTestSupport.h"
#include "HelperLimitsOverride.h"
#include "HostileImages.h"
#include "ImageHelper.h"
#include "ImageSamples.h"
#include "SvgView.h"

#include <QElapsedTimer>

using namespace console_test;
using namespace callback_test;

namespace {

class HostileImagesTest : public TPromptSuite
{};

QString CaptchaRequest(const QByteArray& svg)
{
    return QStringLiteral("{\"req\":\"%1\"}").arg(ImageSamples::base64(svg));
}

TEST_F(HostileImagesTest, EachOpensWithinTheDeadlineUnreadableAndTheTabGoesOn)
{
    TfrmInnerView view;
    for (const HostileImages::Case& c : HostileImages::svgTable()) {
        SCOPED_TRACE(c.name);
        // A refusal by rule is awaited under a deadline that cannot come first on a loaded
        // machine; the other cases run into the deadline the console has.
        const images::HelperLimits limits = images::helperLimits();
        const HelperLimitsOverride patient(
            c.refusal != nullptr ? images::HelperLimits{kDeadlineNeverFirst, limits.memoryCapMB} : limits);
        // Room for the engine's run, the helper's start and the kill.
        const int bound = images::helperLimits().deadlineMs + 2000;
        BoxRecorder boxes;
        QElapsedTimer clock;
        qint64 opened = -1;
        bool valid = true;
        QString reason;
        ModalDriver::whenModal<TfrmCAPTCHAsvg>(
            [&](TfrmCAPTCHAsvg& p) {
                opened = clock.elapsed();
                valid = p.SVG2Image1->isValid();
                reason = p.SVG2Image1->errorText();
                ModalDriver::click(p, QStringLiteral("Cancel"));
            },
            bound + 5000);
        clock.start();
        RunScripted(view, AskingOutput("CAPTCHA", "Login", "CAPTCHA", CaptchaRequest(c.svg)));
        ASSERT_TRUE(WaitFor([&] { return opened >= 0 && QApplication::activeModalWidget() == nullptr; },
                            bound + 10000));
        EXPECT_LT(opened, bound);
        EXPECT_FALSE(valid);
        if (c.refusal != nullptr) {
            EXPECT_TRUE(reason.contains(QLatin1String(c.refusal))) << reason.toStdString();
        } else {
            EXPECT_EQ(reason, images::limitsReason());
        }
        ASSERT_TRUE(view.ResultSet().has_value());
        EXPECT_EQ(view.ResultSet()->size(), 1u);
        EXPECT_EQ(CallBackLines(view, 5), 1);
        EXPECT_TRUE(boxes.Boxes().empty());
    }

    // The same tab answers the next CAPTCHA, and draws it, however long the helper takes.
    const HelperLimitsOverride patient({kDeadlineNeverFirst, images::helperLimits().memoryCapMB});
    AnswerWith<TfrmCAPTCHAsvg>([](TfrmCAPTCHAsvg& p) {
        EXPECT_TRUE(p.SVG2Image1->isValid()) << p.SVG2Image1->errorText().toStdString();
        ModalDriver::typeInto(p, QStringLiteral("edtCaptcha"), QStringLiteral("ok"));
    });
    view.memInput->setPlainText(QStringLiteral(R"({"Module":"CAPTCHA_SVG","Class":"Login","Input":{}})"));
    Click(view.btnAsyncRun);
    ASSERT_TRUE(WaitForDone(view, 2));
    EXPECT_EQ(
        Received(view),
        QStringLiteral(R"({"Module":"CAPTCHA_SVG","Class":"Login","Job":"CAPTCHA","Input":{"res":"ok"}})"));
}

} // namespace
