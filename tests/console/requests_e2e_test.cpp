// Every kind of request end to end against the demo engine: the engine asks, the prompt opens
// with the request's content, the operator answers through the real dialog, and the engine
// receives exactly the follow-up document.

#include "CallbackTestSupport.h"

#include "ImageSamples.h"
#include "MimeBase64.h"
#include "SvgView.h"

#include <QLabel>
#include <QPixmap>

using namespace console_test;
using namespace callback_test;

namespace {

// Adds nothing to TPromptSuite; the stacking test uses the suite's folder member for its
// working-set files.
class RequestsE2E : public TPromptSuite
{
};

QString Demo(const char* module, const char* cls, const char* input = "{}")
{
    // Input is inserted as raw text and must already be JSON: Demo("CAPTCHA", "Login",
    // R"({"format":"png"})") gives {"Module":"CAPTCHA","Class":"Login","Input":{"format":"png"}}.
    return QStringLiteral("{\"Module\":\"%1\",\"Class\":\"%2\",\"Input\":%3}")
        .arg(QLatin1String(module), QLatin1String(cls), QString::fromUtf8(input));
}

void Type(QWidget& root, const char* objectName, const QString& text)
{
    // Finds the prompt's child by its object name and types the text into it as key presses.
    ModalDriver::typeInto(root, QLatin1String(objectName), text);
}

void Choose(QComboBox* box, int downs)
{
    // Each Down moves the selection by one item, so starting from the first item, Choose(box, 2)
    // selects the third, as the QNA case relies on.
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

void TypeIntoBoxes(TfrmOTP_CARD& prompt, const QStringList& texts)
{
    const QList<QFrame*> panels = prompt.panels();
    // One text per panel; a count mismatch fails before anything is typed.
    ASSERT_EQ(panels.size(), texts.size());
    for (qsizetype i = 0; i < panels.size(); ++i) {
        auto* edit = panels[i]->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Focus comes first, then key clicks, so blanks such as the one in "3 4" are typed and
        // kept.
        edit->setFocus();
        QTest::keyClicks(edit, texts[i]);
    }
}

// The demo engine's images look as they did when the console read and drew them itself.
template <class Prompt> void ExpectShownAsDecodedHere(Prompt& p)
{
    // ImgData is Base64 text; decoding it here gives the reference image.
    const QImage here = QImage::fromData(MimeBase64Decode(p.ImgData()));
    ASSERT_FALSE(here.isNull());
    // Both sides are converted to RGB32, so only pixels are compared, not the storage format.
    EXPECT_EQ(p.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              here.convertToFormat(QImage::Format_RGB32));
}

void ExpectDrawnAsBefore(TfrmCAPTCHAsvg& p)
{
    SvgView& view = *p.SVG2Image1;
    // The reference is drawn at the view's own size over its window colour, so any difference lies
    // in the drawing itself.
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
              ImageSamples::svgDrawnInProcess(p.ImgData().toUtf8(), view.size(),
                                              view.palette().color(QPalette::Window)));
}

TEST_F(RequestsE2E, EachKindIsAnsweredWithTheExactFollowUpDocument)
{
    struct Case
    {
        const char* name;
        QString input;
        // Installs the prompt's answer before the click, because the prompt opens as a modal
        // window during the run.
        std::function<void()> arm;
        // The follow-up document the engine must receive, compared exactly as text.
        const char* received;
    };
    const Case cases[] = {
        {"QNA", Demo("QNA", "Auth"),
         [] {
             AnswerWith<TfrmQNA>([](TfrmQNA& p) {
                 ASSERT_EQ(p.cbQuestion->count(), 3);
                 EXPECT_EQ(p.cbQuestion->itemText(0), QStringLiteral("가장 기억에 남는 선생님 성함은?"));
                 // With three questions, two Downs choose the third; its text and hidden value go
                 // back with the answer.
                 Choose(p.cbQuestion, 2);
                 Type(p, "edtResult", QStringLiteral("부산 1"));
             });
         },
         R"({"Module":"QNA","Class":"Auth","Job":"QNA","Input":{"res":{"Question":"태어난 도시는 어디입니까?","HiddenValue":"Q03","Answer":"부산 1"}}})"},
        {"OTP of digits stays a text", Demo("OTP", "Auth"),
         [] {
             AnswerWith<TfrmOTP>([](TfrmOTP& p) {
                 EXPECT_EQ(p.Label2->text(), QStringLiteral("OTP 일련번호"));
                 EXPECT_EQ(p.Label5->text(), QStringLiteral("1,250,000원"));
                 Type(p, "edtResult", QStringLiteral("004217"));
             });
         },
         R"({"Module":"OTP","Class":"Auth","Job":"OTP","Input":{"res":"004217"}})"},
        {"OTP_CARD", Demo("OTP_CARD", "Auth"),
         [] {
             AnswerWith<TfrmOTP_CARD>([](TfrmOTP_CARD& p) {
                 // The second box's blank stays in the answer, which is sent as an array of the
                 // two texts.
                 TypeIntoBoxes(p, {QStringLiteral("12"), QStringLiteral("3 4")});
                 EXPECT_EQ(p.panels().value(0)->findChild<QLabel*>()->text(),
                           QStringLiteral("07번 앞 2자리"));
             });
         },
         R"({"Module":"OTP_CARD","Class":"Auth","Job":"OTP_CARD","Input":{"res":["12","3 4"]}})"},
        {"OTP_IMG", Demo("OTP_IMG", "Auth"),
         [] {
             AnswerWith<TfrmOTP_IMG>([](TfrmOTP_IMG& p) {
                 ExpectShownAsDecodedHere(p);
                 Type(p, "edtRes", QStringLiteral("5521"));
             });
         },
         R"({"Module":"OTP_IMG","Class":"Auth","Job":"OTP_IMG","Input":{"res":"5521"}})"},
        {"CAPTCHA as PNG", Demo("CAPTCHA", "Login", R"({"format":"png"})"),
         [] {
             AnswerWith<TfrmCAPTCHA>([](TfrmCAPTCHA& p) {
                 ExpectShownAsDecodedHere(p);
                 Type(p, "edtCaptcha", QStringLiteral("7KX3PA"));
             });
         },
         R"({"Module":"CAPTCHA","Class":"Login","Job":"CAPTCHA","Input":{"res":"7KX3PA"}})"},
        {"CAPTCHA as JPEG", Demo("CAPTCHA", "Login", R"({"format":"jpeg"})"),
         [] {
             AnswerWith<TfrmCAPTCHA>([](TfrmCAPTCHA& p) {
                 ExpectShownAsDecodedHere(p);
                 Type(p, "edtCaptcha", QStringLiteral("e7dk"));
             });
         },
         R"({"Module":"CAPTCHA","Class":"Login","Job":"CAPTCHA","Input":{"res":"e7dk"}})"},
        {"CAPTCHA as Base64 SVG", Demo("CAPTCHA_SVG", "Login"),
         [] {
             AnswerWith<TfrmCAPTCHAsvg>([](TfrmCAPTCHAsvg& p) {
                 EXPECT_TRUE(p.ImgData().startsWith(QStringLiteral("<svg ")));
                 ExpectDrawnAsBefore(p);
                 Type(p, "edtCaptcha", QStringLiteral("M4RT6W"));
             });
         },
         R"({"Module":"CAPTCHA_SVG","Class":"Login","Job":"CAPTCHA","Input":{"res":"M4RT6W"}})"},
        {"CAPTCHA as raw SVG", Demo("CAPTCHA_SVG_RAW", "Login"),
         [] {
             AnswerWith<TfrmCAPTCHAsvg>([](TfrmCAPTCHAsvg& p) {
                 EXPECT_TRUE(p.ImgData().startsWith(QStringLiteral("<svg ")));
                 ExpectDrawnAsBefore(p);
                 Type(p, "edtCaptcha", QStringLiteral("HC52YN"));
             });
         },
         R"({"Module":"CAPTCHA_SVG_RAW","Class":"Login","Job":"CAPTCHA","Input":{"res":"HC52YN"}})"},
        {"EMAIL_URL keeps blanks", Demo("EMAIL_URL", "Auth"),
         [] {
             AnswerWith<TfrmEmailURL>([](TfrmEmailURL& p) {
                 EXPECT_TRUE(p.edtResult->text().isEmpty());
                 // Leading and trailing blanks and the quotes are kept; in the received document
                 // the quotes appear escaped.
                 Type(p, "edtResult", QStringLiteral(" https://mail.example/v?t=1&u=\"a\" "));
             });
         },
         R"({"Module":"EMAIL_URL","Class":"Auth","Job":"EMAIL_URL","Input":{"res":" https://mail.example/v?t=1&u=\"a\" "}})"},
        {"LIST_SELECTION", Demo("LIST_SELECTION", "Transfer"),
         [] {
             AnswerWith<TfrmLIST_SELECTION>([](TfrmLIST_SELECTION& p) {
                 ASSERT_EQ(p.cbOption->count(), 3);
                 // One Down chooses the second of the three options.
                 Choose(p.cbOption, 1);
             });
         },
         R"({"Module":"LIST_SELECTION","Class":"Transfer","Job":"LIST_SELECTION","Input":{"res":{"Option":"적금 220-876-543210","HiddenValue":"ACC02"}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        TfrmInnerView view;
        view.memInput->setPlainText(c.input);
        c.arm();
        Click(view.btnAsyncRun);
        // Waits for two completions: the operator's run and the follow-up run that carries the
        // answer.
        ASSERT_TRUE(WaitForDone(view, 2));
        EXPECT_EQ(Received(view), QString::fromUtf8(c.received));
        EXPECT_EQ(LastOutputText(view, "Output.Result.Code"), QStringLiteral("0000"));
        // The follow-up's pair joins the operator's run in one result set.
        EXPECT_EQ(view.ResultSet()->size(), 2u);
        // No message box may appear anywhere along the way.
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(RequestsE2E, CancelOrTheCloseBoxSendsNothing)
{
    struct Case
    {
        const char* name;
        QString input;
        // The request's code as printed in its CallBackProc line: here 2 for OTP, 5 for the SVG
        // CAPTCHA and 7 for LIST_SELECTION.
        int code;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"OTP, Cancel", Demo("OTP", "Auth"), 2,
         [] {
             CancelPrompt<TfrmOTP>();
         }},
        {"SVG CAPTCHA, Cancel", Demo("CAPTCHA_SVG", "Login"), 5,
         [] {
             CancelPrompt<TfrmCAPTCHAsvg>();
         }},
        {"LIST_SELECTION, close box", Demo("LIST_SELECTION", "Transfer"), 7,
         [] {
             ModalDriver::whenModal<TfrmLIST_SELECTION>(
                 [](TfrmLIST_SELECTION& p) { ModalDriver::closeFromTitleBar(p); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInnerView view;
        view.memInput->setPlainText(c.input);
        c.arm();
        Click(view.btnAsyncRun);
        ASSERT_TRUE(WaitForDone(view));
        // The request was handled exactly once and its prompt is gone.
        ASSERT_TRUE(WaitFor([&] {
            return CallBackLines(view, c.code) == 1 && QApplication::activeModalWidget() == nullptr;
        }));
        // Gives any late follow-up time to arrive; the checks below then show that none came: one
        // pair, one completion, and the request line last.
        QTest::qWait(300);
        EXPECT_EQ(view.ResultSet()->size(), 1u);
        EXPECT_EQ(OutputLines(view).count(QStringLiteral("완료")), 1);
        EXPECT_EQ(OutputLines(view).last(), QStringLiteral("CallBackProc [%1]").arg(c.code));
    }
}

TEST_F(RequestsE2E, ChainAsksTwiceAndEachAnswerGoesBack)
{
    TfrmInnerView view;
    view.memInput->setPlainText(Demo("Chain", "Transfer", R"({"Amount":"1250000"})"));
    AnswerWith<TfrmOTP>([](TfrmOTP& p) {
        Type(p, "edtResult", QStringLiteral("918273"));
        // The second request comes only after this answer, so arm for it now.
        AnswerWith<TfrmCAPTCHA>([](TfrmCAPTCHA& c) { Type(c, "edtCaptcha", QStringLiteral("W3NXA6")); });
    });
    Click(view.btnAsyncRun);
    // Three completions: the first run and one follow-up per answer.
    ASSERT_TRUE(WaitForDone(view, 3));

    ASSERT_EQ(view.ResultSet()->size(), 3u);
    // Item 1 is the OTP answer's follow-up; Received(view) reads the last one, which carries the
    // CAPTCHA answer.
    const json::Value& second = view.ResultSet()->at(1);
    EXPECT_EQ(
        json::toQString(second.path("Output.Output.Result.Received")->text()),
        QStringLiteral(R"({"Module":"Chain","Class":"Transfer","Job":"OTP","Input":{"res":"918273"}})"));
    EXPECT_EQ(
        Received(view),
        QStringLiteral(R"({"Module":"Chain","Class":"Transfer","Job":"CAPTCHA","Input":{"res":"W3NXA6"}})"));
    EXPECT_EQ(LastOutputText(view, "Output.Result.Message"), QStringLiteral("Chain complete"));
    // One request line each for OTP (2) and CAPTCHA (5).
    EXPECT_EQ(CallBackLines(view, 2), 1);
    EXPECT_EQ(CallBackLines(view, 5), 1);
}

// Prompts of different kinds open on top of each other, the newest on top, and only the top
// one takes input, so it is answered first; a request whose prompt is open waits for it and is
// answered after it, in arrival order. The sample working set shows the first part. The two
// CAPTCHA prompts count as one kind, except that an SVG CAPTCHA does not wait for a raster one.
TEST_F(RequestsE2E, PromptsOfDifferentKindsStackTheNewestOnTop)
{
    struct Case
    {
        const char* name;
        QString file;
        // Lines of the working set, each one run whose pair comes in before any answer is given.
        std::size_t runs;
        // Request lines that must all have appeared before the first answer.
        int requests;
        // The class each answer went to, in the order the prompts were answered, and how many
        // prompts were open at each answer.
        QStringList answered;
        QList<int> open;
    };
    // Writes the given lines, one per line, into the suite's folder and returns the file's path.
    const auto workingSet = [this](const char* name, const QStringList& lines) {
        const QString file = folder.Path(QString::fromLatin1(name));
        WriteFile(file, lines.join(QLatin1Char('\n')).toUtf8());
        return file;
    };
    const char* png = R"({"format":"png"})";
    // In the second case, the SVG CAPTCHA C stacks over OTP A while B and D wait, so C goes first
    // with two prompts open, then A, B and D alone. In the third case, SVG B opens over raster A
    // and raster C waits for A, which gives B, A, C.
    const Case cases[] = {
        {"sample working set",
         QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("working-set-requests.txt")), 4,
         2, QStringList{"Login", "Auth"}, QList<int>{2, 1}},
        {"OTP, OTP, CAPTCHA, OTP",
         workingSet("four.txt",
                    {Demo("OTP", "A"), Demo("OTP", "B"), Demo("CAPTCHA_SVG", "C"), Demo("OTP", "D")}),
         4, 4, QStringList{"C", "A", "B", "D"}, QList<int>{2, 1, 1, 1}},
        {"raster, SVG, raster CAPTCHA",
         workingSet("captchas.txt",
                    {Demo("CAPTCHA", "A", png), Demo("CAPTCHA_SVG", "B"), Demo("CAPTCHA", "C", png)}),
         3, 3, QStringList{"B", "A", "C"}, QList<int>{2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        TfrmInnerView view;
        // How many prompt windows were visible at each answer, in answer order.
        QList<int> open;
        // Answers the prompt on top once every request has arrived, and the next one only
        // after the previous answer's run has come back.
        QTimer answer;
        // Polls every 5 ms instead of answering from a prompt's own handler, so the counts below
        // see the stack as it stands.
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* prompt = qobject_cast<TCallbackViewFrame*>(QApplication::activeModalWidget());
            // Answers only when the top modal is a visible prompt, all request lines have
            // appeared, and the result set holds every run plus one follow-up per earlier answer.
            // Each answer therefore waits for the previous follow-up.
            if (prompt == nullptr || !prompt->isVisible() ||
                OutputLines(view).filter(QStringLiteral("CallBackProc [")).size() != c.requests ||
                view.ResultSet()->size() != c.runs + std::size_t(open.size()))
                return;
            // Counts every visible prompt window, not only the top one.
            int visible = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                visible += qobject_cast<TCallbackViewFrame*>(w) != nullptr && w->isVisible();
            open.append(visible);
            ModalDriver::click(*prompt, QStringLiteral("OK"));
        });
        answer.start();
        RunWorkingSet(view, c.file);
        // One follow-up pair per expected answer.
        ASSERT_TRUE(WaitFor([&] { return view.ResultSet()->size() == c.runs + c.answered.size(); }));

        QStringList answered;
        // Items from index runs onward are the follow-ups in the order answered, because no answer
        // is given before all the runs' pairs are in.
        for (std::size_t i = c.runs; i < view.ResultSet()->size(); ++i) {
            const json::Value* received = view.ResultSet()->at(i).path("Output.Output.Result.Received");
            answered.append(received != nullptr ? json::memberText(json::toQString(received->text()), "Class")
                                                : QStringLiteral("<none>"));
        }
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(open, c.open);
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(" | ").toStdString();
    }
}

} // namespace
