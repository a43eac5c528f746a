// A new engine view: its modules, the check of its first input, its starting states and the
// keys of its two text boxes.

#include "ConsoleTestSupport.h"

#include "HostileTexts.h"
#include "JsonTreeView.h"

#include <QClipboard>
#include <QComboBox>
#include <QTabWidget>
#include <QTextCursor>

using namespace console_test;

namespace {

const QString kConfirm = QStringLiteral("Input is empty.");

} // namespace

// Each case writes a settings file whose ModuleLists section lists the modules, builds a view in
// that folder, then checks the module box, the input box, the message boxes shown while the view
// was made and the view's starting states.
TEST(InnerView, ModulesAndTheCheckOfTheFirstInput)
{
    struct Case
    {
        const char* name;
        // Each line is name=input, and the text after the first equals sign is the input: the
        // "further equals signs kept" case keeps x=y inside its value.
        QByteArray modules; // lines of section ModuleLists
        QStringList names;
        QString input;
        int boxes;      // message boxes shown during the creation
        // When set, the last box must still be the critical one, so an empty first input shows two
        // boxes: the question first, then the error.
        bool confirmed; // the first of them is "Input is empty."
    };
    // Only the first module's input is loaded and checked: M2's empty input raises no question.
    // "not JSON" shows one critical box without the question, while "[]" and "{}" pass with none.
    const Case cases[] = {
        {"object, then empty",
         "M1={\"a\":1,\"b\":\"x\"}\nM2=\n",
         {"M1", "M2"},
         "{\"a\":1,\"b\":\"x\"}",
         0,
         false},
        {"no modules", "", {}, "", 2, true},
        {"empty first input", "E=\nM={}\n", {"E", "M"}, "", 2, true},
        {"not JSON", "M=abc\n", {"M"}, "abc", 1, false},
        {"empty array", "M=[]\n", {"M"}, "[]", 0, false},
        {"empty object", "M={}\n", {"M"}, "{}", 0, false},
        {"further equals signs kept", "M={\"a\":\"x=y\"}\n", {"M"}, "{\"a\":\"x=y\"}", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DebugMode=0 is written so that the checks below show the view's debug box ignores it.
        WorkFolder folder("[Debugger]\nDebugMode=0\n[ModuleLists]\n" + c.modules);
        BoxRecorder boxes;
        // The recorder already exists, so boxes shown by the constructor are counted.
        TfrmInnerView view;

        QStringList names;
        for (int i = 0; i < view.cbModules->count(); ++i)
            names.append(view.cbModules->itemText(i));
        EXPECT_EQ(names, c.names);
        // With no modules the box has no current item (-1); otherwise the first module is chosen
        // and its input fills memInput.
        EXPECT_EQ(view.cbModules->currentIndex(), c.names.isEmpty() ? -1 : 0);
        EXPECT_EQ(view.memInput->toPlainText(), c.input);
        // On failure the box texts are printed, joined by " | ", so an unexpected box can be read.
        ASSERT_EQ(static_cast<int>(boxes.Boxes().size()), c.boxes) << boxes.Texts().join(" | ").toStdString();
        if (c.confirmed) {
            EXPECT_EQ(boxes.Boxes().front().text, kConfirm);
            EXPECT_EQ(boxes.Boxes().front().icon, QMessageBox::Question);
            EXPECT_TRUE(boxes.Boxes().front().okOnly);
        }
        // Whatever led to the boxes, the last one is critical and titled with the application's
        // name; in "not JSON" it is the only one.
        if (c.boxes > 0) {
            const ShownBox& error = boxes.Boxes().back();
            EXPECT_EQ(error.icon, QMessageBox::Critical);
            EXPECT_EQ(error.title, QCoreApplication::applicationName());
        }

        // Whatever the settings say, a new view debugs and develops; nothing else is checked.
        EXPECT_TRUE(view.cbDebugMode->isChecked());
        EXPECT_TRUE(view.cbDevMode->isChecked());
        EXPECT_FALSE(view.cbTorvik->isChecked());
        EXPECT_FALSE(view.cbLineCommon->isChecked());
        EXPECT_FALSE(view.cbResultLists->isChecked());
        EXPECT_EQ(view.SkarnManager(), nullptr);
        // No run has happened, so there is no result set at all: the optional holds no value,
        // which is not the same as an empty set.
        EXPECT_FALSE(view.ResultSet().has_value());
        EXPECT_TRUE(view.memOutput->toPlainText().isEmpty());
    }
}

// The recorder is made after the view, so only boxes raised by the key presses are counted;
// choosing M1 again drops the edited text without asking.
TEST(InnerView, ChoosingAModuleReplacesTheInputWithoutAQuestion)
{
    WorkFolder folder("[ModuleLists]\nM1={\"a\":1,\"b\":\"x\"}\nM2=\n");
    TfrmInnerView view;
    view.show();
    BoxRecorder boxes;

    // The combo box needs focus so that the arrow keys sent by QTest change its current item.
    view.cbModules->setFocus();
    QTest::keyClick(view.cbModules, Qt::Key_Down);
    EXPECT_EQ(view.cbModules->currentIndex(), 1);
    EXPECT_EQ(view.memInput->toPlainText(), QString());

    view.memInput->setPlainText(QStringLiteral("edited"));
    QTest::keyClick(view.cbModules, Qt::Key_Up);
    EXPECT_EQ(view.memInput->toPlainText(), QStringLiteral("{\"a\":1,\"b\":\"x\"}"));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// IsJSONDocument takes an optional value: objects, arrays and parsed null (leading spaces allowed)
// are accepted; a JSON string, text that does not parse, empty text and an optional with no value
// are not.
TEST(InnerView, IsJSONDocument)
{
    struct Case
    {
        const char* text; // nullptr: an unassigned value
        bool expected;
    };
    const Case cases[] = {
        {"{\"a\":1}", true}, {"[]", true}, {"{}", true},        {"  null", true},
        {"abc", false},      {"", false},  {"\"text\"", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unassigned)");
        const std::optional<json::Value> value =
            c.text ? json::parse(QString::fromUtf8(c.text)) : std::optional<json::Value>();
        EXPECT_EQ(TfrmInnerView::IsJSONDocument(value), c.expected);
    }
    // A null value made directly, not parsed from text, is expected to be refused.
    EXPECT_FALSE(TfrmInnerView::IsJSONDocument(json::Value::null()));
}

// Checks the captions, one tool tip, the two pages of PageControl1 with the first one shown, and
// that the JSON tree sits on the second page, TabSheet2.
TEST(InnerView, LayoutStartsAsDesigned)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    EXPECT_EQ(view.cbResultLists->text(), QStringLiteral("결과 목록으로 보기"));
    EXPECT_EQ(view.cbLineCommon->text(), QStringLiteral("LineCommon 추가"));
    EXPECT_EQ(view.cbLineCommon->toolTip(), QStringLiteral("입력JSON 에 LineCommon을 추가합니다."));
    EXPECT_EQ(view.cbDevMode->text(), QStringLiteral("개발자모드"));
    EXPECT_EQ(view.cbDebugMode->text(), QStringLiteral("DebugMode"));
    EXPECT_EQ(view.cbTorvik->text(), QStringLiteral("Torvik Mode"));
    EXPECT_EQ(view.btnWorkingSet->text(), QStringLiteral("워킹셋 실행"));
    EXPECT_EQ(view.btnAsyncRun->text(), QStringLiteral("Async RunTest"));
    EXPECT_EQ(view.btnSyncRun->text(), QStringLiteral("RunTest"));
    ASSERT_EQ(view.PageControl1->count(), 2);
    EXPECT_EQ(view.PageControl1->tabText(0), QStringLiteral("Text View"));
    EXPECT_EQ(view.PageControl1->tabText(1), QStringLiteral("JSON View"));
    EXPECT_EQ(view.PageControl1->currentIndex(), 0);
    EXPECT_EQ(view.JSONTreeView()->parentWidget(), view.TabSheet2);
}

TEST(InnerView, KeysOfBothTextBoxes)
{
    WorkFolder folder("[ModuleLists]\nM={\"a\":1}\n");
    TfrmInnerView view;
    view.show();
    // The view is shown and made the active window so that focus and the key clicks reach the text
    // box.
    QApplication::setActiveWindow(&view);

    for (QPlainTextEdit* memo : {view.memInput, view.memOutput}) {
        SCOPED_TRACE(memo->objectName().toStdString());
        memo->setPlainText(QStringLiteral("first line\nsecond"));
        memo->setFocus();
        // With the cursor at the end, Ctrl+A must still select the whole text, not just from the
        // cursor.
        memo->moveCursor(QTextCursor::End);

        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("first line\nsecond"));
        // QTextCursor::selectedText returns a paragraph separator (U+2029) in place of each line
        // break, so the expected text uses QChar(0x2029).
        EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("first line") + QChar(0x2029) + "second");

        // Ctrl+Del takes the selection only.
        QTest::keyClick(memo, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), QString());
        // setPlainText leaves no selection and the cursor is then moved to the start, so Ctrl+Del
        // has nothing to remove and the text must stay.
        memo->setPlainText(QStringLiteral("keep"));
        memo->moveCursor(QTextCursor::Start);
        QTest::keyClick(memo, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("keep"));

        QGuiApplication::clipboard()->setText(QStringLiteral("붙여넣기"));
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        // The paste goes in at the cursor, which is still at the start, so the pasted text comes
        // before "keep".
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("붙여넣기keep"));

        QTest::keyClicks(memo, QStringLiteral("x"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("붙여넣기xkeep"));
    }
}

// The settings path is made a folder or a FIFO so that it cannot be read as a file; each case then
// runs the Config module one of three ways.
TEST(InnerView, AViewWhoseSettingsCannotBeReadRunsAllTheSame)
{
    // The settings' error is shown and the view has no settings, no modules and no fallback
    // update server; the rest of it exists, so every kind of run works.
    enum class Settings
    {
        Folder,
        Fifo
    };
    enum class Run
    {
        Sync,
        Async,
        WorkingSet
    };
    const struct
    {
        const char* name;
        Settings settings;
        Run run;
    } cases[] = {
        {"a folder, RunTest", Settings::Folder, Run::Sync},
        {"a folder, Async RunTest", Settings::Folder, Run::Async},
        {"a folder, 워킹셋 실행", Settings::Folder, Run::WorkingSet},
        {"a FIFO, RunTest", Settings::Fifo, Run::Sync},
        {"a FIFO, Async RunTest", Settings::Fifo, Run::Async},
        {"a FIFO, 워킹셋 실행", Settings::Fifo, Run::WorkingSet},
    };
    // The demo engine's Config module reports what the engine was given.
    const QString input = QStringLiteral(R"({"Module":"Config","Class":"Demo","Input":{}})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder;
        const QString settings = folder.Path(QStringLiteral("SkarnEnginePrototype.ini"));
        // Only the FIFO case creates it; the trap reports whether anything opened the pipe, which
        // must not happen.
        std::unique_ptr<HostileTexts::PipeTrap> fifo;
        if (c.settings == Settings::Folder) {
            ASSERT_TRUE(QDir().mkdir(settings));
        } else {
            fifo = std::make_unique<HostileTexts::PipeTrap>(settings);
        }
        BoxRecorder boxes;
        TfrmInnerView view;
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts().front().startsWith(QStringLiteral("Cannot open file")))
            << boxes.Texts().front().toStdString();
        EXPECT_EQ(view.cbModules->count(), 0);
        if (fifo) {
            EXPECT_FALSE(fifo->wasOpened());
        }

        view.memInput->setPlainText(input);
        switch (c.run) {
        case Run::Sync:
            Click(view.btnSyncRun);
            break;
        case Run::Async:
            Click(view.btnAsyncRun);
            break;
        // The working set file holds only this input, so it runs once, as the other two kinds do.
        case Run::WorkingSet: {
            const QString file = folder.Path(QStringLiteral("set.txt"));
            WriteFile(file, input.toUtf8());
            RunWorkingSet(view, file);
            break;
        }
        }
        ASSERT_TRUE(WaitForDone(view));
        ASSERT_EQ(view.ResultSet()->size(), 1u);
        const json::Value* updateServerCalls =
            view.ResultSet()->at(0).path("Output.Output.Result.UpdateServerCalls");
        ASSERT_NE(updateServerCalls, nullptr) << ResultSetText(view).toStdString();
        EXPECT_EQ(updateServerCalls->asInteger(), 0);
        // The JSON tree must show exactly the written result set.
        EXPECT_EQ(view.JSONTreeView()->JSONText(), view.ResultSet()->write());
        EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join(" | ").toStdString();
    }
}
