// Runs of the input box and of working sets, the result set, and the requests read from
// outputs.

#include "ConsoleTestSupport.h"

#include "JsonTreeView.h"
#include "ModalDriver.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>

using namespace console_test;

namespace {

// The completion line; several checks expect it as the last line of the output.
const QString kDone = QStringLiteral("완료");

// Records each request message with what the view showed and what the message carried.
class TRecordingView : public TfrmInnerView
{
public:
    struct Handled
    {
        int code;
        // Whether the output already ended with the completion line when the message was handled.
        bool afterDone;
        QString req;
        QString module;
        QString cls;
    };
    std::vector<Handled> handled;

protected:
    void CallBackProc(const TEngineMessage& Msg) override
    {
        // Every request message must carry its request; a failed assert returns from this handler
        // and marks the test failed.
        const auto* carried = dynamic_cast<const TCallBackMessage*>(&Msg);
        ASSERT_NE(carried, nullptr);
        const TCallBackRequest& r = carried->Request;
        // The request's own code must equal the message's LParam.
        EXPECT_EQ(r.Code, Msg.LParam);
        handled.push_back(Handled{Msg.LParam, OutputLines(*this).endsWith(kDone), r.Req, r.Module, r.Class});
    }
};

QString Quoted(const QString& text)
{
    // Writes the text as a JSON string literal, with quotes and escapes, for comparison with the
    // written result set.
    std::string quoted;
    json::writeString(json::toUtf8(text), quoted);
    return json::toQString(quoted);
}

QString Line(const json::Value& item, const char* path)
{
    // Writes the value at the path as JSON, so a string keeps its quotes and an object is compact;
    // returns "<missing>" when the path is absent.
    const json::Value* value = item.path(path);
    return value ? json::toQString(value->write()) : QStringLiteral("<missing>");
}

} // namespace

TEST(Runs, SyncRunOnTheCallingThreadShowsEverythingBeforeTheClickReturns)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    // The output writes 1.50; the result set stores the parsed number and writes it back as 1.5,
    // while the Result line keeps the text as received.
    const QString output = QStringLiteral("{\"Module\":\"S\",\"Output\":{\"n\":1.50}}");
    view.memInput->setPlainText(ScriptedInput(output, QStringLiteral("caller")));
    view.cbResultLists->setChecked(true);
    // Text already in the output box; a sync run adds to it instead of clearing it.
    view.memOutput->setPlainText(QStringLiteral("kept"));

    Click(view.btnSyncRun); // no event is handled before the checks below

    const QStringList lines = OutputLines(view);
    // Four lines: the kept text, the Result line with a blank before its closing bracket, the
    // elapsed time as "N days, hh:mm:ss.fraction", and the completion line.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("kept"));
    EXPECT_EQ(lines.at(1), "Result:[" + output + " ]");
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d+ days, \d\d:\d\d:\d\d\.\d+$)"))
                    .match(lines.at(2))
                    .hasMatch())
        << lines.at(2).toStdString();
    EXPECT_EQ(lines.at(3), kDone);
    // A run clears this box once it completes.
    EXPECT_FALSE(view.cbResultLists->isChecked());
    const std::string shown = view.ResultSet()->write();
    // Input is the input box's text parsed and written back as JSON; Output is the engine's
    // document.
    EXPECT_EQ(shown, "[{\"Input\":" + json::toUtf8(view.memInput->toPlainText()) +
                         ",\"Output\":{\"Module\":\"S\",\"Output\":{\"n\":1.5}}}]");
    // The tree view shows exactly the written result set.
    EXPECT_EQ(view.JSONTreeView()->JSONText(), shown);
}

TEST(Runs, TextOutputsAndTextInputsInTheResultSet)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;

    // An output that is no JSON document: both members are the texts, trailing space included.
    const QString input = ScriptedInput(QStringLiteral("OK"), QStringLiteral("caller"));
    view.memInput->setPlainText(input);
    Click(view.btnSyncRun);
    EXPECT_EQ(ResultSetText(view), "[{\"Input\":" + Quoted(input + " ") + ",\"Output\":\"OK \"}]");
    EXPECT_TRUE(HasLine(view, QStringLiteral("Result:[OK ]")));

    // A JSON output for an input that is no JSON document: "Input" is null.
    view.memInput->setPlainText(QStringLiteral("abc"));
    Click(view.btnAsyncRun);
    ASSERT_TRUE(WaitForDone(view));
    ASSERT_EQ(view.ResultSet()->size(), 1u);
    EXPECT_EQ(Line(view.ResultSet()->at(0), "Input"), QStringLiteral("null"));
    EXPECT_TRUE(view.ResultSet()->at(0).find("Output")->isObject());
}

TEST(Runs, PressWhileRunningResetsAndThenRefuses)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    view.memInput->setPlainText(ScriptedInput(QStringLiteral("{}"), QStringLiteral("caller")));
    Click(view.btnSyncRun);
    ASSERT_EQ(view.ResultSet()->size(), 1u);

    // Checked, this press keeps the earlier pair: the set still holds one item while the slow run
    // goes on.
    view.cbResultLists->setChecked(true);
    // Slow delays its output by 1500 ms, long enough for the second press to find it still
    // running.
    view.memInput->setPlainText(QStringLiteral("{\"Module\":\"Slow\",\"Input\":{\"delayMs\":1500}}"));
    Click(view.btnAsyncRun);
    ASSERT_TRUE(view.SkarnManager()->IsRunning());
    EXPECT_EQ(view.ResultSet()->size(), 1u);

    // Unchecked, the next press clears the result set before it refuses, because a run is still
    // going.
    view.cbResultLists->setChecked(false);
    {
        BoxRecorder boxes;
        Click(view.btnAsyncRun);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().text, QStringLiteral("이미 실행 중입니다."));
        // The box has no title and only an OK button.
        EXPECT_EQ(boxes.Boxes().front().title, QString());
        EXPECT_EQ(boxes.Boxes().front().icon, QMessageBox::NoIcon);
        EXPECT_TRUE(boxes.Boxes().front().okOnly);
    }
    // The refused press started nothing; the slow run completes on its own.
    ASSERT_TRUE(WaitForDone(view));
    // The reset came first; only the slow run's pair followed.
    ASSERT_EQ(view.ResultSet()->size(), 1u);
    EXPECT_EQ(Line(view.ResultSet()->at(0), "Input.Module"), QStringLiteral("\"Slow\""));
}

TEST(Runs, WorkingSetRunsEachLineInTurn)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString file = folder.Path(QStringLiteral("set.txt"));
    // A byte-order mark, CR LF, blanks and a tab around the first object, a blank line, and a
    // final line break that adds no line.
    WriteFile(file, "\xEF\xBB\xBF  {\"Module\":\"Echo\",\"Input\":{\"Line\":1}}\t\r\n\r\n"
                    "{\"Module\":\"Echo\",\"Input\":{\"Line\":3,\"Text\":\"셋\"}}\r\n");
    TfrmInnerView view;
    // A working-set run clears this stale text, unlike the sync run above.
    view.memOutput->setPlainText(QStringLiteral("stale"));
    // RunWorkingSet checks the box so that the runs' pairs collect in one result set.
    RunWorkingSet(view, file);
    EXPECT_TRUE(view.cbResultLists->isChecked());
    ASSERT_TRUE(WaitForDone(view));

    const QStringList lines = OutputLines(view);
    // Six lines: the first object's Input line with the mark and blanks gone, three Result lines,
    // one more line, and the completion line.
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("Input:[{\"Module\":\"Echo\",\"Input\":{\"Line\":1}}]"));
    // There are three Result lines because the blank line is run too, between the two objects.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QStringLiteral("Result:[{"))) << lines.at(i).toStdString();
    EXPECT_EQ(lines.at(5), kDone);
    EXPECT_FALSE(view.cbResultLists->isChecked());

    const json::Value& items = *view.ResultSet();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(Line(items.at(0), "Output.Output.Result.Echo"), QStringLiteral("{\"Line\":1}"));
    // The blank line's run has no JSON input, so its Input is null.
    EXPECT_EQ(Line(items.at(1), "Input"), QStringLiteral("null"));
    EXPECT_EQ(Line(items.at(2), "Input.Input"), QStringLiteral("{\"Line\":3,\"Text\":\"셋\"}"));
    // The non-ASCII text survives both the UTF-8 file and the round trip through the engine.
    EXPECT_EQ(Line(items.at(2), "Output.Output.Result.Echo.Text"), QStringLiteral("\"셋\""));
}

TEST(Runs, WorkingSetWithoutAFileOrWithAnUnreadableOne)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    view.memInput->setPlainText(ScriptedInput(QStringLiteral("{}"), QStringLiteral("caller")));
    Click(view.btnSyncRun);
    ASSERT_EQ(view.ResultSet()->size(), 1u);
    // Kept to show that the failures below leave the manager in place.
    ISkarnManager* manager = view.SkarnManager();

    ModalDriver::whenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    Click(view.btnWorkingSet);
    // Even though the dialog was cancelled, the press clears the result set and the output and
    // unchecks the box.
    EXPECT_EQ(view.ResultSet()->size(), 0u);
    EXPECT_TRUE(view.memOutput->toPlainText().isEmpty());
    EXPECT_FALSE(view.cbResultLists->isChecked());

    {
        BoxRecorder boxes;
        // A missing file shows one critical box that names the file, and no run starts.
        RunWorkingSet(view, folder.Path(QStringLiteral("missing.txt")));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes.Boxes().front().text.contains(QStringLiteral("missing.txt")));
    }
    // Nothing ran that would uncheck the box RunWorkingSet checked.
    EXPECT_TRUE(view.cbResultLists->isChecked());
    EXPECT_TRUE(view.memOutput->toPlainText().isEmpty());
    EXPECT_EQ(view.SkarnManager(), manager);
    // Still the same manager, and it is idle.
    EXPECT_FALSE(manager->IsRunning());

    // An empty file starts nothing either.
    const QString empty = folder.Path(QStringLiteral("empty.txt"));
    WriteFile(empty, QByteArray());
    RunWorkingSet(view, empty);
    // Gives any queued run time to show; the output stays empty.
    QTest::qWait(50);
    EXPECT_TRUE(view.memOutput->toPlainText().isEmpty());
    EXPECT_TRUE(view.cbResultLists->isChecked());
}

TEST(Runs, RequestsReadFromOutputs)
{
    struct Case
    {
        const char* name;
        QString output;
        // Request codes expected in order; empty when no request message is sent.
        std::vector<int> codes;
        // What the view's CallBack fields must hold afterwards.
        QString api, req, module, cls;
    };
    const QString captcha = QStringLiteral(
        R"({"Module":"Login","Class":"Web","Output":{"Result":{"CallBackfunc":"CAPTCHA","req":{"req":"aGk=","n":[1]}}}})");
    // Member paths are matched regardless of case, but the lower-case "captcha" name only fills
    // the fields and sends no message, while CAPTCHA, OTP and QNA send 5, 2 and 1.
    const Case cases[] = {
        {"CAPTCHA", captcha, {5}, "CAPTCHA", R"({"req":"aGk=","n":[1]})", "Login", "Web"},
        {"lower-case name, other-case paths",
         R"({"module":"m2","CLASS":"c2","output":{"result":{"callbackfunc":"captcha","REQ":"r"}}})",
         {},
         "captcha",
         "r",
         "m2",
         "c2"},
        {"req as a JSON string",
         R"({"Module":"A","Class":"B","Output":{"Result":{"CallBackfunc":"OTP","req":"plain \"text\""}}})",
         {2},
         "OTP",
         R"(plain "text")",
         "A",
         "B"},
        // JSON null, {} and [] read as the empty text; the step goes on.
        {"null request name",
         R"({"Module":"X","Output":{"Result":{"CallBackfunc":null,"req":{"a":1}}}})",
         {},
         "",
         R"({"a":1})",
         "",
         ""},
        {"empty req, null module",
         R"({"Module":null,"Class":[],"Output":{"Result":{"CallBackfunc":"QNA","req":{}}}})",
         {1},
         "QNA",
         "",
         "",
         ""},
        {"no request", R"({"Output":{"Result":{"Code":"0000"}}})", {}, "", "", "", ""},
    };
    WorkFolder folder("[ModuleLists]\nM={}\n");
    DebugCapture debug;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingView view;
        view.memInput->setPlainText(ScriptedInput(c.output));
        Click(view.btnAsyncRun);
        ASSERT_TRUE(WaitForDone(view));
        // Lets request messages queued after completion be handled.
        QTest::qWait(20);
        EXPECT_EQ(view.CallBackAPI(), c.api);
        EXPECT_EQ(view.CallBackReq(), c.req);
        EXPECT_EQ(view.CallBackModule(), c.module);
        EXPECT_EQ(view.CallBackClass(), c.cls);
        ASSERT_EQ(view.handled.size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(view.handled[i].code, c.codes[i]);
            // Each request is handled only after the completion line is shown.
            EXPECT_TRUE(view.handled[i].afterDone);
        }
    }
    // None of these outputs, odd ones included, may write a debug line.
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}

TEST(Runs, EachRequestOfOneStepCarriesItsOwnOutput)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString file = folder.Path(QStringLiteral("two.txt"));
    const QString otp = QStringLiteral(
        R"({"Module":"M1","Class":"C1","Output":{"Result":{"CallBackfunc":"OTP","req":{"req":"1"}}}})");
    const QString plain = QStringLiteral(R"({"Module":"M2","Output":{"Result":{"Code":"0000"}}})");
    const QString qna = QStringLiteral(
        R"({"Module":"M3","Class":"C3","Output":{"Result":{"CallBackfunc":"QNA","req":{"req":"3"}}}})");
    // The first and third lines use a new thread and the second the default one; only the first
    // and second outputs carry requests.
    WriteFile(file, (ScriptedInput(otp, QStringLiteral("new")) + "\n" + ScriptedInput(qna) + "\n" +
                     ScriptedInput(plain, QStringLiteral("new")) + "\n")
                        .toUtf8());
    TRecordingView view;
    RunWorkingSet(view, file);
    ASSERT_TRUE(WaitForDone(view));
    // Two messages, OTP (2) then QNA (1), in line order.
    ASSERT_TRUE(WaitFor([&] { return view.handled.size() == 2; }));
    EXPECT_EQ(view.handled[0].code, 2);
    // Each message carries its own output's req, module and class, not whatever the view's fields
    // hold when it is handled.
    EXPECT_EQ(view.handled[0].req, QStringLiteral(R"({"req":"1"})"));
    EXPECT_EQ(view.handled[0].module, QStringLiteral("M1"));
    EXPECT_EQ(view.handled[0].cls, QStringLiteral("C1"));
    EXPECT_EQ(view.handled[1].code, 1);
    EXPECT_EQ(view.handled[1].req, QStringLiteral(R"({"req":"3"})"));
    EXPECT_EQ(view.handled[1].module, QStringLiteral("M3"));
    EXPECT_EQ(view.handled[1].cls, QStringLiteral("C3"));
    for (const auto& h : view.handled)
        EXPECT_TRUE(h.afterDone);
    // The view's fields still hold what the last pairs left there.
    EXPECT_EQ(view.CallBackReq(), QString());
    EXPECT_EQ(view.CallBackModule(), QStringLiteral("M3"));
    EXPECT_EQ(view.CallBackClass(), QStringLiteral("C3"));
    // One pair per line of the working set.
    EXPECT_EQ(view.ResultSet()->size(), 3u);
}

TEST(Runs, AWorkingSetEndsWhateverTheLengthsOfItsOutputs)
{
    // Many short outputs and a long last one: the step must not size its text by the last.
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString file = folder.Path(QStringLiteral("long.txt"));
    // 5000 Echo lines, then one output of 4 MiB.
    constexpr int kShort = 5000;
    const QString longOutput(4 * 1024 * 1024, QLatin1Char('x'));
    QByteArray set;
    for (int i = 0; i < kShort; ++i)
        set += QStringLiteral(R"({"Module":"Echo","Input":{"Line":%1}})").arg(i).toUtf8() + '\n';
    // The long output comes last, after all the short ones.
    set += ScriptedInput(longOutput).toUtf8() + '\n';
    WriteFile(file, set);
    DebugCapture debug;
    TfrmInnerView view;
    RunWorkingSet(view, file);
    // Allows up to 60 s for the single completion; the debug lines are printed on failure.
    ASSERT_TRUE(WaitForDone(view, 1, 60000)) << debug.Lines().join('\n').toStdString();
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
    EXPECT_EQ(view.ResultSet()->size(), std::size_t(kShort + 1));
    EXPECT_FALSE(view.cbResultLists->isChecked());
    const QString text = view.memOutput->toPlainText();
    // The long output appears whole, with the blank and closing bracket of its Result line and a
    // line break after it.
    EXPECT_TRUE(text.contains(QStringLiteral("Result:[") + longOutput + QStringLiteral(" ]\n")));
    // One Input line, one Result line per run (5000 + 1), and two closing lines ending with the
    // completion line.
    EXPECT_EQ(OutputLines(view).size(), 1 + kShort + 1 + 2);
}

TEST(Runs, StatusLinesComeBeforeTheCompletionTheyPreceded)
{
    // The demo engine raises a synchronous run's statuses on the calling thread, inside Run,
    // and an asynchronous run's on its own thread; a working set's runs are asynchronous.
    enum class Kind
    {
        Sync,
        Async,
        WorkingSet
    };
    const struct
    {
        const char* name;
        Kind kind;
    } cases[] = {{"RunTest", Kind::Sync}, {"Async RunTest", Kind::Async}, {"working set", Kind::WorkingSet}};
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString input = QStringLiteral(R"({"Module":"Status","Input":{"steps":20,"intervalMs":0}})");
    const QString file = folder.Path(QStringLiteral("status.txt"));
    WriteFile(file, (input + '\n' + input + '\n').toUtf8());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInnerView view;
        view.memInput->setPlainText(input);
        // The file has two lines, so a working set makes two runs; each button is pressed four
        // times.
        const int runs = c.kind == Kind::WorkingSet ? 2 : 4;
        // A working set is started once; each button press waits for its own, done-th completion.
        for (int done = 1; done <= (c.kind == Kind::WorkingSet ? 1 : runs); ++done) {
            // Checked before each press so that the earlier pairs are kept.
            view.cbResultLists->setChecked(true);
            if (c.kind == Kind::WorkingSet)
                RunWorkingSet(view, file);
            else
                Click(c.kind == Kind::Sync ? view.btnSyncRun : view.btnAsyncRun);
            ASSERT_TRUE(WaitForDone(view, done));
        }
        // Each run's 20 status lines stand before its own result (a working set's results
        // all come in its one completion step).
        const QStringList lines = OutputLines(view);
        int statuses = 0;
        int results = 0;
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("StatusChanged:[")))
                ++statuses;
            else if (line.startsWith(QStringLiteral("Result:["))) {
                // By the n-th Result line at least 20 × n status lines must have appeared, for
                // example 40 before the second.
                EXPECT_GE(statuses, 20 * ++results) << lines.join('\n').toStdString();
            }
        }
        // Every run has its result and all of its statuses.
        EXPECT_EQ(results, runs);
        EXPECT_EQ(statuses, 20 * runs);
    }
}

TEST(Runs, ShiftEnterInTheInputBoxIsALineBreak)
{
    // Typed as an operator types: Shift+Enter between two members, and a line separator
    // pasted inside a string, which must reach the engine as it is.
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    // Cleared and focused, so every character comes from the key presses and the paste below.
    view.memInput->clear();
    view.memInput->setFocus();
    QTest::keyClicks(view.memInput,
                     QStringLiteral(R"({"Module":"Scripted","Input":{"output":"{}","thread":"caller"},)"));
    QTest::keyClick(view.memInput, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view.memInput, QStringLiteral(R"("t":")"));
    // A string holding a, U+2028 and b, pasted inside the "t" value.
    QGuiApplication::clipboard()->setText(QStringLiteral("a%1b").arg(QChar(0x2028)));
    QTest::keyClick(view.memInput, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(view.memInput, QStringLiteral(R"("})"));
    // Only the pasted separator is in the box; the Shift+Enter key press added no second U+2028.
    EXPECT_EQ(view.memInput->document()->toRawText().count(QChar(0x2028)), 1);

    // Adds the LineCommon block to the sent input.
    view.cbLineCommon->setChecked(true);
    Click(view.btnSyncRun);
    ASSERT_TRUE(view.ResultSet() && view.ResultSet()->size() == 1u);
    const json::Value& item = view.ResultSet()->at(0);
    // The Shift+Enter break falls between members, so the input still parses as an object.
    ASSERT_TRUE(item.find("Input")->isObject()) << Line(item, "Input").toStdString();
    // The pasted separator reaches the engine inside the string, unchanged.
    EXPECT_EQ(item.path("Input.t")->text(), json::toUtf8(QStringLiteral("a%1b").arg(QChar(0x2028))));
    EXPECT_NE(item.path("Input.LineCommon.Tr_seq"), nullptr);
}

TEST(Runs, TheInputBoxReachesTheEngineAsTyped)
{
    // What the box holds, and what the engine must get: a paragraph break of the box is a
    // line feed; every other character arrives as it is.
    struct Case
    {
        const char* name;
        QString extra; // further members of the input, as set into the box
        QString sent;  // the same members as the engine must receive them
    };
    // U+00A0 and U+2028 must pass through unchanged; U+2029, the box's paragraph break, becomes a
    // line feed.
    const QChar nbsp(0x00A0), lineSep(0x2028), paraSep(0x2029);
    const Case cases[] = {
        {"no-break space", QStringLiteral(R"("t":"a%1b")").arg(nbsp),
         QStringLiteral(R"("t":"a%1b")").arg(nbsp)},
        {"line separator in a string", QStringLiteral(R"("t":"a%1b")").arg(lineSep),
         QStringLiteral(R"("t":"a%1b")").arg(lineSep)},
        {"line feed between members", QStringLiteral("\"t\":1,\n\"u\":2"),
         QStringLiteral("\"t\":1,\n\"u\":2")},
        {"paragraph separator between members", QStringLiteral("\"t\":1,%1\"u\":2").arg(paraSep),
         QStringLiteral("\"t\":1,\n\"u\":2")},
    };
    WorkFolder folder("[ModuleLists]\nM={}\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInnerView view;
        // With the non-JSON output "OK", the pair's Input is the sent text with a blank appended,
        // recorded as a JSON string.
        const QString input = ScriptedInput(QStringLiteral("OK"), QStringLiteral("caller"), c.extra);
        view.memInput->setPlainText(input);
        Click(view.btnSyncRun);
        ASSERT_EQ(view.ResultSet()->size(), 1u);
        EXPECT_EQ(Line(view.ResultSet()->at(0), "Input").toStdString(),
                  Quoted(ScriptedInput(QStringLiteral("OK"), QStringLiteral("caller"), c.sent) + " ")
                      .toStdString());

        // The block is added to the text as typed, and the box keeps every character.
        view.cbLineCommon->setChecked(true);
        view.cbResultLists->setChecked(true);
        Click(view.btnSyncRun);
        ASSERT_EQ(view.ResultSet()->size(), 2u);
        const json::Value* sent = view.ResultSet()->at(1).find("Input");
        ASSERT_TRUE(sent != nullptr && sent->isString());
        // Drops the blank appended to the recorded text.
        const QString rewritten = json::toQString(sent->text()).chopped(1);
        EXPECT_TRUE(rewritten.contains(QStringLiteral("\"LineCommon\":{\"Company\":\"Line\"")));
        // For these two cases the members arrive unchanged inside the rewritten text.
        if (c.extra.contains(nbsp) || c.extra.contains(lineSep)) {
            EXPECT_TRUE(rewritten.contains(c.sent)) << rewritten.toStdString();
        }
        // The box now holds exactly the rewritten text, character for character.
        EXPECT_EQ(view.memInput->document()->toRawText().toStdString(), rewritten.toStdString());
    }

    // The check of a new view's first input reads the same text.
    folder.WriteIni(QStringLiteral("[ModuleLists]\nM={\"t\":\"a%1b\"}\n").arg(lineSep).toUtf8());
    BoxRecorder boxes;
    TfrmInnerView view;
    // A new view checks that first input when it is created; no box means the text was read as
    // valid.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Texts().join(" | ").toStdString();
}
