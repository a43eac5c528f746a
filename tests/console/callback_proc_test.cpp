// The request handler against the demo engine: which prompt a request opens, what the answer
// carries in the cases that go wrong easily, and the two situations a modal prompt invites:
// a critical error and a second request for the open prompt.

#include "CallbackTestSupport.h"
#include "Velmor30Engine.h"

#include <QFileDialog>
#include <QLabel>

using namespace console_test;
using namespace callback_test;

namespace {

class CallBackProcTest : public TPromptSuite
{
};

// The input text of the last completed run, as the engine gave it back.
QString LastInput(const TfrmInnerView& view)
{
    const json::Value& results = *view.ResultSet();
    return json::toQString(results.at(results.size() - 1).find("Input")->write());
}

QString Base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

TEST_F(CallBackProcTest, CodesOutsideTheKindsLeaveOnlyTheLine)
{
    TPromptWatch watch;
    TfrmInnerView view;
    view.memInput->setPlainText(ScriptedInput(QStringLiteral("{}"), QStringLiteral("caller")));
    Click(view.btnSyncRun);
    ASSERT_EQ(view.ResultSet()->size(), 1u);
    view.memOutput->clear();

    for (int code : {0, 8, -1})
        QCoreApplication::postEvent(&view, new TEngineMessage(WM_ENGINE_CALLBACK, 0, code));
    QTest::qWait(200);
    EXPECT_EQ(OutputLines(view), (QStringList{"CallBackProc [0]", "CallBackProc [8]", "CallBackProc [-1]"}));
    EXPECT_TRUE(watch.Opened().isEmpty());
    EXPECT_EQ(view.ResultSet()->size(), 1u);
}

TEST_F(CallBackProcTest, CaptchaPromptFollowsTheExactSvgTag)
{
    struct Case
    {
        const char* name;
        QString req;     // the request document, as JSON
        QString decoded; // what the SVG prompt keeps, whichever prompt shows the request
        bool svg;
    };
    const QByteArray upper = "<SVG xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    const QByteArray declared = "<?xml version='1.0' encoding='UTF-8'?>\n<svg "
                                "xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    const Case cases[] = {
        {"upper-case tag", QStringLiteral("{\"req\":\"%1\"}").arg(Base64(upper)), QString::fromLatin1(upper),
         false},
        {"tag after an XML declaration", QStringLiteral("{\"req\":\"%1\"}").arg(Base64(declared)),
         QString::fromLatin1(declared), true},
        {"request text that is no JSON", QStringLiteral("\"just text\""), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        TfrmInnerView view;
        const auto fill = [](auto& p) {
            ModalDriver::typeInto(p, QStringLiteral("edtCaptcha"), "ab12");
        };
        if (c.svg)
            AnswerWith<TfrmCAPTCHAsvg>(fill);
        else
            AnswerWith<TfrmCAPTCHA>(fill);
        RunScripted(view, AskingOutput("CAPTCHA", "Login", "CAPTCHA", c.req));
        ASSERT_TRUE(WaitForDone(view, 2));
        EXPECT_EQ(frmCAPTCHAsvg->ImgData(), c.decoded);
        EXPECT_EQ(
            Received(view),
            QStringLiteral(R"({"Module":"CAPTCHA","Class":"Login","Job":"CAPTCHA","Input":{"res":"ab12"}})"));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(CallBackProcTest, SecurityCardBoxesArriveAsTextsInOrder)
{
    struct Case
    {
        const char* name;
        QString req;
        QStringList typed;
        const char* res;
    };
    const Case cases[] = {
        {"comma and blank, empty box, quote",
         R"({"req":["01","02","03"]})",
         {"1, 2", "", "x\"y"},
         R"(["1, 2","","x\"y"])"},
        {"no boxes", R"({"req":[]})", {}, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInnerView view;
        AnswerWith<TfrmOTP_CARD>([&c](TfrmOTP_CARD& p) {
            const QList<QFrame*> panels = p.panels();
            ASSERT_EQ(panels.size(), c.typed.size());
            for (qsizetype i = 0; i < panels.size(); ++i) {
                auto* edit = panels[i]->findChild<QLineEdit*>();
                edit->setFocus();
                QTest::keyClicks(edit, c.typed[i]);
            }
        });
        RunScripted(view, AskingOutput("OTP_CARD", "Card", "OTP_CARD", c.req));
        ASSERT_TRUE(WaitForDone(view, 2));
        EXPECT_EQ(
            Received(view),
            QStringLiteral(R"({"Module":"OTP_CARD","Class":"Card","Job":"OTP_CARD","Input":{"res":%1}})")
                .arg(QString::fromUtf8(c.res)));
    }
}

TEST_F(CallBackProcTest, MissingModuleIsSentAsEmptyText)
{
    TfrmInnerView view;
    AnswerWith<TfrmEmailURL>([](TfrmEmailURL& p) { ModalDriver::typeInto(p, "edtResult", "u"); });
    RunScripted(view, AskingOutput(QString(), "Web", "EMAIL_URL", "{}"));
    ASSERT_TRUE(WaitForDone(view, 2));
    // No module answers "", so the engine's record of the input shows what was sent.
    EXPECT_EQ(LastInput(view),
              QStringLiteral(R"({"Module":"","Class":"Web","Job":"EMAIL_URL","Input":{"res":"u"}})"));
}

TEST_F(CallBackProcTest, FollowUpCarriesNoLineCommonBlock)
{
    TfrmInnerView view;
    view.cbLineCommon->setChecked(true);
    view.memInput->setPlainText(QStringLiteral(R"({"Module":"OTP","Class":"Auth","Input":{}})"));
    AnswerWith<TfrmOTP>([](TfrmOTP& p) { ModalDriver::typeInto(p, "edtResult", "77"); });
    Click(view.btnAsyncRun);
    ASSERT_TRUE(WaitForDone(view, 2));
    ASSERT_TRUE(view.ResultSet()->at(0).path("Input.LineCommon.Tr_seq") != nullptr);
    EXPECT_EQ(Received(view),
              QStringLiteral(R"({"Module":"OTP","Class":"Auth","Job":"OTP","Input":{"res":"77"}})"));
}

const QString kSecondOtp = AskingOutput("OTP", "Second", "OTP",
                                        R"({"req":[{"Title":"T2","Code":"C2"},{"Title":"T3","Code":"C3"}]})");

// Answers two OTP prompts in turn, "111" then "222", each checked by the title it shows. While
// the first is open, `ask` may bring the second request, which must wait: `asked` tells when
// it has arrived.
void AnswerTwice(const QString& firstTitle, const std::function<void()>& ask = {},
                 const std::function<bool()>& asked = {})
{
    ModalDriver::whenModal<TfrmOTP>([=](TfrmOTP& p) {
        if (ask) {
            ask();
            ASSERT_TRUE(WaitFor(asked));
            QTest::qWait(50);
        }
        // Not refilled under the operator.
        EXPECT_EQ(p.Label2->text(), firstTitle);
        ModalDriver::typeInto(p, "edtResult", "111");
        ModalDriver::click(p, "OK");
        AnswerWith<TfrmOTP>([](TfrmOTP& q) {
            EXPECT_EQ(q.Label2->text(), QStringLiteral("T2"));
            ModalDriver::typeInto(q, "edtResult", "222");
        });
    });
}

// The two answers of AnswerTwice as the engine received them: the first, in result item
// `first`, went to class `firstClass`; the second, the last result, to "Second".
void ExpectBothAnswers(const TfrmInnerView& view, std::size_t first, const QString& firstClass)
{
    const json::Value* received = view.ResultSet()->at(first).path("Output.Output.Result.Received");
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(
        json::toQString(received->text()),
        QStringLiteral(R"({"Module":"OTP","Class":"%1","Job":"OTP","Input":{"res":"111"}})").arg(firstClass));
    EXPECT_EQ(Received(view),
              QStringLiteral(R"({"Module":"OTP","Class":"Second","Job":"OTP","Input":{"res":"222"}})"));
    EXPECT_EQ(CallBackLines(view, 2), 2);
}

// One completion step handles every pair of a working set; each request it posts opens its
// prompt with its own request text, and each answer goes to the module and class that asked,
// also when the request waited for the open prompt of the one before.
TEST_F(CallBackProcTest, EachRequestOfAWorkingSetIsAnsweredWithItsOwnData)
{
    const QString plain =
        QStringLiteral(R"({"Module":"Other","Class":"Third","Output":{"Result":{"Code":"0000"}}})");
    const QString file = folder.Path(QStringLiteral("set.txt"));
    WriteFile(file, (ScriptedInput(
                         AskingOutput("OTP", "First", "OTP",
                                      R"({"req":[{"Title":"T1","Code":"C1"},{"Title":"T0","Code":"C0"}]})")) +
                     "\n" + ScriptedInput(kSecondOtp) + "\n" + ScriptedInput(plain) + "\n")
                        .toUtf8());
    BoxRecorder boxes;
    TfrmInnerView view;
    AnswerTwice(QStringLiteral("T1"));
    RunWorkingSet(view, file);
    ASSERT_TRUE(WaitFor([&] { return view.ResultSet()->size() == 5; }));

    ExpectBothAnswers(view, 3, QStringLiteral("First"));
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(" | ").toStdString();
}

TEST_F(CallBackProcTest, AnswerAfterACriticalErrorIsDroppedWithALine)
{
    BoxRecorder boxes;
    TfrmInnerView view;
    view.memInput->setPlainText(QStringLiteral(R"({"Module":"OTP","Class":"Auth","Input":{}})"));
    ModalDriver::whenModal<TfrmOTP>([&view](TfrmOTP& p) {
        const QString critical = QStringLiteral(R"({"Module":"Critical","Class":"Demo","Input":{"code":7}})");
        view.SkarnManager()->Run(0, EngineText(critical), 1);
        ASSERT_TRUE(WaitFor([&] { return view.SkarnManager() == nullptr; }));
        ModalDriver::typeInto(p, "edtResult", "123");
        ModalDriver::click(p, "OK");
    });
    Click(view.btnAsyncRun);
    ASSERT_TRUE(WaitForDone(view));
    ASSERT_TRUE(WaitFor([&] { return OutputLines(view).last().contains(QStringLiteral("not sent")); }));
    EXPECT_EQ(OutputLines(view).mid(OutputLines(view).size() - 3),
              (QStringList{"CallBackProc [2]", "OnCriticalError!!! SkarnManager Free!!",
                           "CallBackProc [2] no SkarnManager: the answer is not sent"}));
    EXPECT_EQ(view.SkarnManager(), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());

    // The view goes on with a new manager.
    AnswerWith<TfrmOTP>([](TfrmOTP& p) { ModalDriver::typeInto(p, "edtResult", "456"); });
    view.cbResultLists->setChecked(true);
    Click(view.btnAsyncRun);
    ASSERT_TRUE(WaitForDone(view, 3));
    EXPECT_EQ(Received(view),
              QStringLiteral(R"({"Module":"OTP","Class":"Auth","Job":"OTP","Input":{"res":"456"}})"));
}

TEST_F(CallBackProcTest, SecondRequestForTheOpenPromptWaitsForItToClose)
{
    BoxRecorder boxes;
    TfrmInnerView view;
    view.memInput->setPlainText(QStringLiteral(R"({"Module":"OTP","Class":"Auth","Input":{}})"));
    AnswerTwice(
        QStringLiteral("OTP 일련번호"),
        [&view] { view.SkarnManager()->Run(0, EngineText(ScriptedInput(kSecondOtp)), 1); },
        [&view] { return CallBackLines(view, 2) == 2; });
    Click(view.btnAsyncRun);
    ASSERT_TRUE(WaitFor([&] { return view.ResultSet()->size() == 4; }));

    // Each answer goes to the module and class that asked, though the second request's run
    // completed while the first prompt was open.
    ExpectBothAnswers(view, 2, QStringLiteral("Auth"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CallBackProcTest, RequestOfAnotherViewForTheOpenPromptWaitsToo)
{
    BoxRecorder boxes;
    TfrmInnerView first;
    TfrmInnerView second;
    first.memInput->setPlainText(QStringLiteral(R"({"Module":"OTP","Class":"Auth","Input":{}})"));
    second.memInput->setPlainText(ScriptedInput(kSecondOtp));
    // The prompt is modal, so the operator could not press the button: the program does.
    AnswerTwice(
        QStringLiteral("OTP 일련번호"), [&second] { second.btnAsyncRun->click(); },
        [&second] { return CallBackLines(second, 2) == 1; });
    Click(first.btnAsyncRun);
    ASSERT_TRUE(WaitForDone(first, 2));
    ASSERT_TRUE(WaitForDone(second, 2));
    EXPECT_EQ(Received(first),
              QStringLiteral(R"({"Module":"OTP","Class":"Auth","Job":"OTP","Input":{"res":"111"}})"));
    EXPECT_EQ(Received(second),
              QStringLiteral(R"({"Module":"OTP","Class":"Second","Job":"OTP","Input":{"res":"222"}})"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
