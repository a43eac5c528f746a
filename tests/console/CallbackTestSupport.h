#pragma once

// Helpers of the request suites: the eight prompts created as the program creates them, a
// watch for prompts that open when none should, and what the demo engine received.

#include "CallbackView.CAPTCHA.h"
#include "CallbackView.CAPTCHAsvg.h"
#include "CallbackView.EMAIL_URL.h"
#include "CallbackView.Instances.h"
#include "CallbackView.LIST_SELECTION.h"
#include "CallbackView.OTP.h"
#include "CallbackView.OTP_CARD.h"
#include "CallbackView.OTP_IMG.h"
#include "CallbackView.QNA.h"
#include "ConsoleTestSupport.h"
#include "ModalDriver.h"

#include <QComboBox>
#include <QLineEdit>

namespace callback_test {

// The global prompt instances for a suite's life, hidden, in the program's order.
class TPrompts
{
public:
    TPrompts() { CreatePromptInstances(); }
    ~TPrompts() { DestroyPromptInstances(); }
    TPrompts(const TPrompts&) = delete;
    TPrompts& operator=(const TPrompts&) = delete;
};

// A suite with the program's prompt instances for its whole life, and a work folder of its own
// for each test.
class TPromptSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { prompts = new TPrompts; }
    static void TearDownTestSuite() { delete std::exchange(prompts, nullptr); }
    static inline TPrompts* prompts = nullptr;

    console_test::WorkFolder folder{"[ModuleLists]\nM={}\n"};
};

// Records the caption of every prompt that opens while it is alive and closes it with `result`
// (Cancel, unless told).
class TPromptWatch
{
public:
    explicit TPromptWatch(int result = TCallbackViewFrame::mrCancel)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, result] {
            auto* prompt = qobject_cast<TCallbackViewFrame*>(QApplication::activeModalWidget());
            if (prompt == nullptr || !prompt->isVisible())
                return;
            FOpened.append(prompt->windowTitle());
            prompt->done(result);
        });
        FTimer.start();
    }
    const QStringList& Opened() const { return FOpened; }

private:
    QTimer FTimer;
    QStringList FOpened;
};

// Arms the driver for prompt T: `fill` checks and fills it, then OK is pressed.
template <class T> void AnswerWith(std::function<void(T&)> fill)
{
    ModalDriver::whenModal<T>([fill = std::move(fill)](T& prompt) {
        fill(prompt);
        ModalDriver::click(prompt, QStringLiteral("OK"));
    });
}

// Arms the driver for prompt T to be cancelled.
template <class T> void CancelPrompt()
{
    ModalDriver::whenModal<T>([](T& prompt) { ModalDriver::click(prompt, QStringLiteral("Cancel")); });
}

// A member of the last result's output document, as text; "<none>" when there is no such member.
inline QString LastOutputText(const TfrmInnerView& view, std::string_view path)
{
    const std::optional<json::Value>& results = view.ResultSet();
    if (!results || results->empty())
        return QStringLiteral("<none>");
    const json::Value* value = results->at(results->size() - 1).find("Output");
    value = value != nullptr ? value->path(path) : nullptr;
    return value != nullptr ? json::toQString(value->text()) : QStringLiteral("<none>");
}

// The exact text the demo engine received for the last follow-up run it answered.
inline QString Received(const TfrmInnerView& view)
{
    return LastOutputText(view, "Output.Result.Received");
}

// The number of "CallBackProc [code]" lines in the output text.
inline qsizetype CallBackLines(const TfrmInnerView& view, int code)
{
    return console_test::OutputLines(view).count(QStringLiteral("CallBackProc [%1]").arg(code));
}

// Runs a Scripted input whose output is `output`, asynchronously, as the operator would.
inline void RunScripted(TfrmInnerView& view, const QString& output)
{
    view.memInput->setPlainText(console_test::ScriptedInput(output));
    console_test::Click(view.btnAsyncRun);
}

// A demo engine output that asks `kind` with the request document `req`.
inline QString AskingOutput(const QString& module, const QString& cls, const QString& kind,
                            const QString& req)
{
    QString head = QStringLiteral("{");
    if (!module.isNull())
        head += QStringLiteral("\"Module\":\"%1\",").arg(module);
    if (!cls.isNull())
        head += QStringLiteral("\"Class\":\"%1\",").arg(cls);
    return head +
           QStringLiteral("\"Output\":{\"Result\":{\"Code\":\"1000\",\"CallBackfunc\":\"%1\",\"req\":%2}}}")
               .arg(kind, req);
}

} // namespace callback_test
