// The "LineCommon" block added to the input box before a run.

#include "ConsoleTestSupport.h"

#include <QRegularExpression>

using namespace console_test;

namespace {

// An upper-case GUID in 8-4-4-4-12 hex groups without braces, used as a regular expression.
const QString kGuid = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// A regular expression for the inserted member: its braces are escaped and Tr_seq matches any
// GUID.
QString Block()
{
    return QStringLiteral(R"("LineCommon":\{"Company":"Line","Tr_seq":"%1"\})").arg(kGuid);
}

} // namespace

TEST(LineCommon, NewGuidTextIsUpperCaseWithoutBraces)
{
    const QString a = NewGuidText();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(kGuid)).match(a).hasMatch()) << a.toStdString();
    // A second call gives a different text, so each call makes a new GUID.
    EXPECT_NE(a, NewGuidText());
}

// Each case presses AddLineCommon first unchecked, where the input must not change, then checked.
// The key is found whatever its case: a null value is filled in place under the input's own
// spelling, and any other value leaves the text alone. A rewritten text is compact JSON with
// trailing text dropped; the numbers case expects 3.14159 and 1e400 as strings and 2.50 and 3.0 as
// 2.5 and 3.
TEST(LineCommon, AddedOnlyWhereItIsMissingOrNull)
{
    struct Case
    {
        const char* name;
        QString input;
        // Because the text is matched as a regular expression, literal braces in it are written as
        // \{ and \}.
        QString expected; // a pattern when it contains the block; else the unchanged input
        bool rewritten;
    };
    const Case cases[] = {
        {"empty object", "{}", "\\{" + Block() + "\\}", true},
        {"null", "null", "\\{" + Block() + "\\}", true},
        {"appended last", "{\"Module\":\"M\",\"Class\":\"C\"}",
         R"(\{"Module":"M","Class":"C",)" + Block() + "\\}", true},
        {"null filled in place", "{\"a\":1,\"linecommon\":null,\"b\":2}",
         R"(\{"a":1,)" + Block().replace(QStringLiteral("\"LineCommon\""), QStringLiteral("\"linecommon\"")) +
             R"(,"b":2\})",
         true},
        {"numbers", "{\"pi\":3.14159,\"half\":2.50,\"three\":3.0,\"big\":1e400}",
         R"(\{"pi":"3.14159","half":2.5,"three":3,"big":"1e400",)" + Block() + "\\}", true},
        {"indented Korean", "{\n  \"이름\": \"홍길동\",\n  \"메모\": \"한 줄\\n두 줄\"\n}",
         R"(\{"이름":"홍길동","메모":"한 줄\\n두 줄",)" + Block() + "\\}", true},
        {"trailing text dropped", "{\"a\":1} and more", R"(\{"a":1,)" + Block() + "\\}", true},
        {"object present", "{ \"LineCommon\" : {\"Company\":\"X\"} }", "", false},
        {"other case, string", "{\"LINECOMMON\":\"s\",  \"x\":1}", "", false},
        {"number", "{\"lineCommon\":0}", "", false},
        {"not JSON", "plain text", "", false},
        {"empty", "", "", false},
    };
    WorkFolder folder("[ModuleLists]\nM={}\n");
    BoxRecorder boxes; // the view's check of an empty input shows nothing here
    TfrmInnerView view;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.cbLineCommon->setChecked(false);
        view.memInput->setPlainText(c.input);
        view.AddLineCommon();
        EXPECT_EQ(view.memInput->toPlainText(), c.input) << "unchecked: never touched";

        view.cbLineCommon->setChecked(true);
        view.AddLineCommon();
        const QString text = view.memInput->toPlainText();
        if (!c.rewritten) {
            EXPECT_EQ(text, c.input);
            continue;
        }
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(c.expected)).match(text).hasMatch())
            << text.toStdString();

        // A second press finds the block and sends the same number again.
        view.AddLineCommon();
        EXPECT_EQ(view.memInput->toPlainText(), text);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// An array input with LineCommon on: each run button shows a single critical box and stops,
// leaving the input, the output, the view's manager and the live manager count as they were.
TEST(LineCommon, ArrayInputEndsThePressInTheErrorDialog)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    // The demo engine's count of live managers; an equal count afterwards shows that no press made
    // one.
    const int managers = DemoEngineLiveManagers();
    view.cbLineCommon->setChecked(true);
    view.cbResultLists->setChecked(true);
    view.memOutput->setPlainText(QStringLiteral("earlier output"));
    const QString input = QStringLiteral("[{\"Module\":\"Echo\"}]");
    view.memInput->setPlainText(input);

    for (QPushButton* button : {view.btnSyncRun, view.btnAsyncRun}) {
        BoxRecorder boxes;
        Click(button);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes().front().icon, QMessageBox::Critical);
        EXPECT_EQ(boxes.Boxes().front().title, QCoreApplication::applicationName());
    }
    EXPECT_EQ(view.memInput->toPlainText(), input);
    EXPECT_EQ(view.SkarnManager(), nullptr);
    EXPECT_EQ(DemoEngineLiveManagers(), managers);
    EXPECT_EQ(view.memOutput->toPlainText(), QStringLiteral("earlier output"));
}

TEST(LineCommon, TheRunSendsTheRewrittenInput)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    view.cbLineCommon->setChecked(true);
    view.memInput->setPlainText(
        QStringLiteral("{\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{\"k\":\"값\"}}"));
    Click(view.btnSyncRun);
    ASSERT_TRUE(view.ResultSet() && view.ResultSet()->size() == 1);
    // The Tr_seq the engine received must appear in the input box, so the run sent the rewritten
    // text.
    const json::Value* sent = view.ResultSet()->at(0).path("Input.LineCommon.Tr_seq");
    ASSERT_NE(sent, nullptr);
    EXPECT_TRUE(view.memInput->toPlainText().contains(json::toQString(sent->text())));
}
