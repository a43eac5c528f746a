// A view's engine manager: what it is given when created, the modes, status and critical
// error lines, and a fresh manager after a critical error.

#include "ConsoleTestSupport.h"

#include "Velmor30Engine.Testing.h"

#include <thread>

using namespace console_test;

namespace {

// Registered as the Config entry under [ModuleLists]; a sync run of it reports what the manager
// was given, and LastConfig reads that report back.
const QString kConfigInput = QStringLiteral("{\"Module\":\"Config\",\"Class\":\"Demo\",\"Input\":{}}");

// The Config module's report of the last sync run.
const json::Value& LastConfig(const TfrmInnerView& view)
{
    // Precondition: the result set holds at least one item, and the last item's output has the
    // path Output.Output.Result. The newest run's pair is the last item.
    const json::Value& items = *view.ResultSet();
    return *items.at(items.size() - 1).path("Output.Output.Result");
}

QString Text(const json::Value& result, const char* name)
{
    // An absent member yields "<missing>", so a wrong report fails the comparison with a readable
    // value instead of dereferencing null.
    const json::Value* member = result.find(name);
    return member ? json::toQString(member->text()) : QStringLiteral("<missing>");
}

} // namespace

TEST(ViewManager, UpdateServerPassedOnCreation)
{
    struct Case
    {
        const char* name;
        QString viewServer; // what the main window gave the view
        QByteArray settings;
        QString expected; // empty: SetUpdateServer is never called
    };
    // The view's own server wins over the settings, an empty view server falls back to the
    // settings' UpdateServer, and with neither nothing is passed.
    const Case cases[] = {
        {"view's own", "http://view", "[Settings]\nUpdateServer=http://settings\n", "http://view"},
        {"settings' fallback", "", "[Settings]\nUpdateServer=http://settings\n", "http://settings"},
        {"none", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's settings text comes first; the "none" case has no [Settings] section at all.
        WorkFolder folder(c.settings + "[ModuleLists]\nConfig=" + kConfigInput.toUtf8() + "\n");
        TfrmInnerView view;
        // The second call replaces the first, so only the case's value, even an empty one, decides
        // what reaches the manager.
        view.SetUpdateServer(QStringLiteral("overwritten"));
        view.SetUpdateServer(c.viewServer);
        // The sync run creates the manager, and that is when the update server is handed over.
        Click(view.btnSyncRun);
        ASSERT_TRUE(view.ResultSet() && view.ResultSet()->size() == 1);
        const json::Value& config = LastConfig(view);
        // The report must carry UpdateServerCalls in every case: 0 when no server was known, 1
        // otherwise.
        EXPECT_EQ(config.find("UpdateServerCalls")->asInteger(), c.expected.isEmpty() ? 0 : 1);
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(Text(config, "UpdateServer"), c.expected);
            // AppId and Mode are passed along with the server and are expected to be the same in
            // every case that calls it.
            EXPECT_EQ(Text(config, "AppId"), QStringLiteral("QHPSS_IRK"));
            EXPECT_EQ(Text(config, "Mode"), QStringLiteral("W"));
        }
    }
}

TEST(ViewManager, ModesReachTheEngineAtCreationAndAtEachChange)
{
    WorkFolder folder("[ModuleLists]\nConfig=" + kConfigInput.toUtf8() + "\n");
    TfrmInnerView view;
    view.show();

    // Before a manager exists, changes wait for its creation.
    view.cbTorvik->click();
    view.cbDebugMode->click();
    EXPECT_EQ(view.SkarnManager(), nullptr);
    // Creating the manager sends the boxes' current states, which include the two clicks above.
    Click(view.btnSyncRun);
    ASSERT_NE(view.SkarnManager(), nullptr);
    EXPECT_EQ(Text(LastConfig(view), "DebugMode"), QStringLiteral("false"));
    EXPECT_EQ(Text(LastConfig(view), "DevMode"), QStringLiteral("true"));
    EXPECT_EQ(Text(LastConfig(view), "TorvikMode"), QStringLiteral("true"));

    // With a manager, each change is sent at once.
    view.cbResultLists->setChecked(true);
    // Both clicks go to the existing manager; the next run's report shows them, with TorvikMode
    // unchanged.
    view.cbDevMode->click();
    view.cbDebugMode->click();
    Click(view.btnSyncRun);
    EXPECT_EQ(Text(LastConfig(view), "DebugMode"), QStringLiteral("true"));
    EXPECT_EQ(Text(LastConfig(view), "DevMode"), QStringLiteral("false"));
    EXPECT_EQ(Text(LastConfig(view), "TorvikMode"), QStringLiteral("true"));
}

TEST(ViewManager, StatusLines)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    // Each status pair [a,b] prints as StatusChanged:[b as eight hex digits][a]: 255 becomes
    // 000000FF, 6699 becomes 00001A2B, and -1 becomes FFFFFFFF as a 32-bit value.
    view.memInput->setPlainText(ScriptedInput(QStringLiteral("done"), QStringLiteral("worker"),
                                              QStringLiteral("\"status\":[[-1,255],[7,6699],[0,-1]]")));
    Click(view.btnAsyncRun);
    // The statuses come from the worker thread, so their lines may land after completion; hence
    // the second wait for all three.
    ASSERT_TRUE(WaitForDone(view));
    ASSERT_TRUE(
        WaitFor([&] { return OutputLines(view).filter(QStringLiteral("StatusChanged")).size() == 3; }));
    EXPECT_EQ(OutputLines(view).filter(QStringLiteral("StatusChanged")),
              QStringList({QStringLiteral("StatusChanged:[000000FF][-1]"),
                           QStringLiteral("StatusChanged:[00001A2B][7]"),
                           QStringLiteral("StatusChanged:[FFFFFFFF][0]")}));
}

TEST(ViewManager, CriticalErrorReleasesAndTheNextPressCreatesAnew)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    DebugCapture debug;
    TfrmInnerView view;
    // Counted before the loop, so each later check is relative to managers that exist elsewhere.
    const int before = DemoEngineLiveManagers();

    struct Case
    {
        int code;
        const char* hex;
    };
    // A negative code prints as its 32-bit two's complement: -1 is FFFFFFFF, while 0x1A2B is
    // 00001A2B.
    for (const Case& c : {Case{0x1A2B, "00001A2B"}, Case{-1, "FFFFFFFF"}}) {
        SCOPED_TRACE(c.hex);
        view.memInput->setPlainText(
            QStringLiteral("{\"Module\":\"Critical\",\"Class\":\"Demo\",\"Input\":{\"code\":%1}}")
                .arg(c.code));
        Click(view.btnAsyncRun);
        // The async click has created the manager; the critical error releases it later through
        // the event loop, so the test waits for null.
        ISkarnManager* first = view.SkarnManager();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(DemoEngineLiveManagers(), before + 1);
        ASSERT_TRUE(WaitFor([&] { return view.SkarnManager() == nullptr; }));
        EXPECT_TRUE(HasLine(view, QStringLiteral("OnCriticalError!!! SkarnManager Free!!")));
        EXPECT_TRUE(debug.Lines().contains(
            QStringLiteral("SkarnRunCriticalError!! Same Interface Pointer:[%1]").arg(c.hex)));
        // The count is back to its earlier value: the released manager was destroyed, not only
        // dropped by the view.
        EXPECT_EQ(DemoEngineLiveManagers(), before);
    }

    // A report naming another manager: the view still releases its own.
    view.memInput->setPlainText(ScriptedInput(QStringLiteral("x"), QStringLiteral("caller")));
    Click(view.btnSyncRun);
    ASSERT_NE(view.SkarnManager(), nullptr);
    // Reports the error from another thread with a null interface pointer and code 5, which
    // matches no manager; the view still releases its own.
    std::thread engineThread([&] { view.SkarnRunCriticalErrorEvent(nullptr, 5); });
    engineThread.join();
    ASSERT_TRUE(WaitFor([&] { return view.SkarnManager() == nullptr; }));
    EXPECT_TRUE(debug.Lines().contains(
        QStringLiteral("SkarnRunCriticalError!! not Same Interface Pointer!:[00000005]")));
    EXPECT_EQ(OutputLines(view).count(QStringLiteral("OnCriticalError!!! SkarnManager Free!!")), 1);

    // A second critical-error message finds no manager and prints its line again.
    QCoreApplication::postEvent(&view, new TEngineMessage(WM_ENGINE_CRITICAL_ERROR, 0, 0));
    ASSERT_TRUE(WaitFor([&] {
        return OutputLines(view).count(QStringLiteral("OnCriticalError!!! SkarnManager Free!!")) == 2;
    }));

    Click(view.btnSyncRun);
    EXPECT_NE(view.SkarnManager(), nullptr);
}

TEST(ViewManager, CreationFailureShowsTheBoxAtEveryPress)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    TfrmInnerView view;
    // No library of this name exists, so every press fails to create a manager.
    SetEngineLibraryName(QStringLiteral("NoSuchEngineLibrary"));
    {
        DebugCapture debug;
        BoxRecorder boxes;
        // Each press tries creation again and shows its own box; a failure is not remembered
        // between presses.
        Click(view.btnAsyncRun);
        Click(view.btnSyncRun);
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        for (const ShownBox& box : boxes.Boxes()) {
            EXPECT_EQ(box.text, QStringLiteral("SkarnManager 생성 실패"));
            EXPECT_EQ(box.title, QStringLiteral("SkarnServer"));
            EXPECT_EQ(box.icon, QMessageBox::NoIcon);
            EXPECT_TRUE(box.okOnly);
        }
        EXPECT_EQ(debug.Lines().size(), 2) << "one diagnostic line per failed creation";
    }
    EXPECT_EQ(view.SkarnManager(), nullptr);
    EXPECT_TRUE(view.memOutput->toPlainText().isEmpty());

    // With the library name restored, the very next press creates a manager, so the failures left
    // no state behind.
    SetEngineLibraryName(QStringLiteral("Velmor30Engine"));
    view.memInput->setPlainText(ScriptedInput(QStringLiteral("x"), QStringLiteral("caller")));
    Click(view.btnSyncRun);
    EXPECT_NE(view.SkarnManager(), nullptr);
}
