// Engines that run the caller's event loop inside their calls: a tab removed, the window closed
// or a critical error reported inside any call of the engine's. The tab goes at once and starts
// nothing more, its view and manager go only once the call has returned, and what the engine
// hands over meanwhile is handled then. Runs under AddressSanitizer in CI, which reports any use
// of a view or manager after it is freed.

#include "CallbackTestSupport.h"
#include "StandInSupport.h"

#include "uMain.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QThread>

#include <string>
#include <thread>

using namespace console_test;

namespace {

// What the engine does inside every one of its calls: runs the caller's event loop once, as an
// engine that pumps messages during long work does. Inside the chosen call it goes on for
// 100 ms, and meanwhile `act` runs once (however slow the machine, the loop goes on until it
// has). The calls made after that are recorded, and how many calls are on the stack.
struct PumpingCalls
{
    std::string call = "Run"; // the call to act in
    int actOn = 1;            // the how-manieth call of that name
    std::function<void()> act;

    int seen = 0;
    bool acted = false;
    QStringList after;
    int depth = 0;

    static void Hook(void* data, const char* name)
    {
        auto& pump = *static_cast<PumpingCalls*>(data);
        if (pump.acted)
            pump.after.append(QLatin1String(name));
        ++pump.depth;
        const auto leave = qScopeGuard([&pump] { --pump.depth; });
        QCoreApplication::processEvents();
        if (name != pump.call || ++pump.seen != pump.actOn)
            return;
        QTimer::singleShot(10, [&pump] {
            pump.act();
            pump.acted = true;
        });
        QElapsedTimer clock;
        clock.start();
        while ((clock.elapsed() < 100 || !pump.acted) && clock.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    }
};

// The hook set for one scope.
class DuringCalls
{
public:
    explicit DuringCalls(PumpingCalls& pump) { StandInDuringCalls(&PumpingCalls::Hook, &pump); }
    ~DuringCalls() { StandInDuringCalls(nullptr, nullptr); }
    DuringCalls(const DuringCalls&) = delete;
    DuringCalls& operator=(const DuringCalls&) = delete;
};

// Completes the oldest pending run on a thread of the engine's, as an asynchronous run would.
void CompleteOnAnotherThread()
{
    std::thread([] { StandInComplete(nullptr); }).join();
}

// How the operator reaches the engine's calls.
enum class Path
{
    RunTest,
    AsyncRunTest,
    WorkingSet,
    ModeBox, // a mode check box while the view holds a manager
};

// The calls each path makes, in their order. The settings name an update server, so the
// manager's creation makes every call it can.
std::vector<std::string> CallsOf(Path path)
{
    const std::vector<std::string> creation = {
        "CreateSkarnManager", "SetOnRunCompleted", "SetOnStatusChanged", "SetOnCriticalError",
        "SetUpdateServer",    "SetDebugMode",      "SetDevMode",         "SetTorvikMode"};
    std::vector<std::string> calls = creation;
    switch (path) {
    case Path::RunTest:
    case Path::AsyncRunTest:
        calls.push_back("IsRunning");
        calls.push_back("Run");
        return calls;
    case Path::WorkingSet:
        calls.push_back("Run");
        return calls;
    case Path::ModeBox:
        return {"SetDebugMode", "SetDevMode", "SetTorvikMode"};
    }
    return {};
}

const char* NameOf(Path path)
{
    switch (path) {
    case Path::RunTest:
        return "RunTest";
    case Path::AsyncRunTest:
        return "Async RunTest";
    case Path::WorkingSet:
        return "워킹셋 실행";
    case Path::ModeBox:
        return "a mode box";
    }
    return "";
}

QCheckBox* ModeBoxOf(TfrmInnerView& view, const std::string& call)
{
    if (call == "SetDebugMode")
        return view.cbDebugMode;
    if (call == "SetDevMode")
        return view.cbDevMode;
    return view.cbTorvik;
}

// Starts what the path does; a mode box path first has the view make its manager.
void Start(TfrmInnerView& view, Path path, const std::string& call, const QString& workingSet)
{
    switch (path) {
    case Path::RunTest:
        Click(view.btnSyncRun);
        return;
    case Path::AsyncRunTest:
        Click(view.btnAsyncRun);
        return;
    case Path::WorkingSet:
        RunWorkingSet(view, workingSet);
        return;
    case Path::ModeBox:
        Click(view.btnAsyncRun);
        QTest::mouseClick(ModeBoxOf(view, call), Qt::LeftButton);
        return;
    }
}

// The settings of every case: one module, and an update server, so that SetUpdateServer is called.
const QByteArray kSettings = "[Settings]\nUpdateServer=u0\n[ModuleLists]\nM={}\n";

} // namespace

TEST(ViewLifetime, ATabRemovedInsideAnyEngineCallStartsNothingAndGoesOnceTheCallHasReturned)
{
    struct Case
    {
        std::string name;
        Path path;
        std::string call;
        int actOn = 1;             // the how-manieth call of that name
        int lines = 1;             // of the working set
        bool closeWindow = false;  // closes the window after the removal; the program then ends
        bool answerInside = false; // the engine completes the run inside Run, after the removal
    };
    std::vector<Case> cases;
    for (Path path : {Path::RunTest, Path::AsyncRunTest, Path::WorkingSet, Path::ModeBox}) {
        for (const std::string& call : CallsOf(path)) {
            // A mode box path makes the manager first, with a call of that name.
            const int actOn = path == Path::ModeBox ? 2 : 1;
            cases.push_back({std::string(NameOf(path)) + ", inside " + call, path, call, actOn});
        }
    }
    cases.push_back({"the next line of a working set", Path::WorkingSet, "Run", 2, 2});
    cases.push_back({"RunTest, then the window closes", Path::RunTest, "Run", 1, 1, true});
    // The completion comes once the tab is gone, and a line is still pending.
    cases.push_back({"a working set answered after the removal", Path::WorkingSet, "Run", 1, 2, false, true});

    WorkFolder folder(kSettings);
    const QString mainIni = folder.Path(QStringLiteral("main.ini"));
    const QString workingSet = folder.Path(QStringLiteral("set.txt"));
    StandInEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(workingSet, NumberedSet(1, c.lines));
        StandInAnswerInsideRun(c.answerInside);
        const int releasedInsideCall = StandInReleasesInsideCall();
        const int callsAfterRelease = StandInCallsAfterRelease();
        DebugCapture debug;
        BoxRecorder boxes;
        auto main = std::make_unique<TfrmMain>(nullptr, mainIni);
        main->show();
        Click(main->btnAdd);
        ASSERT_EQ(main->pcViewr->count(), 1);
        QPointer<TfrmInnerView> view = main->pcViewr->widget(0)->findChild<TfrmInnerView*>();

        int tabsAfterAct = -1;
        PumpingCalls pump;
        pump.call = c.call;
        pump.actOn = c.actOn;
        pump.act = [&] {
            Click(main->btnDelete);
            tabsAfterAct = main->pcViewr->count();
            if (c.closeWindow)
                main->close();
        };
        {
            const DuringCalls during(pump);
            Start(*view, c.path, c.call, workingSet);
            for (int line = 1; line < c.lines && !pump.acted; ++line) {
                CompleteOnAnotherThread();
                ASSERT_TRUE(WaitFor([&] { return pump.acted || StandInPending() > 0; }));
            }
            ASSERT_TRUE(pump.acted);
            EXPECT_EQ(tabsAfterAct, 0) << "the tab goes at once";
            if (c.closeWindow)
                main.reset(); // as the program ends once its event loop has returned
            EXPECT_TRUE(WaitFor([&] { return view.isNull(); }, 5000));
        }
        // Once removed, the view only lets its manager go.
        for (const QString& call : pump.after) {
            EXPECT_TRUE(call.startsWith(QLatin1String("SetOn")) || call == QLatin1String("Release"))
                << "called after the removal: " << call.toStdString();
        }
        EXPECT_EQ(StandInReleasesInsideCall(), releasedInsideCall) << "manager released under its own call";
        EXPECT_EQ(StandInCallsAfterRelease(), callsAfterRelease);
        EXPECT_EQ(StandInLiveManagers(), 0);
        EXPECT_EQ(StandInPending(), 0) << "no run waits for a removed tab";
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
    }
}

TEST(ViewLifetime, AWindowClosedInsideAnEngineCallTakesItsViewsOnceTheCallHasReturned)
{
    WorkFolder folder(kSettings);
    StandInEngine engine(true);
    const int releasedInsideCall = StandInReleasesInsideCall();
    DebugCapture debug;
    auto main = std::make_unique<TfrmMain>(nullptr, folder.Path(QStringLiteral("main.ini")));
    main->show();
    Click(main->btnAdd);
    QPointer<TfrmInnerView> view = main->pcViewr->widget(0)->findChild<TfrmInnerView*>();
    PumpingCalls pump;
    pump.act = [&] {
        main->close();
    };
    {
        const DuringCalls during(pump);
        Click(view->btnSyncRun);
    }
    ASSERT_TRUE(pump.acted);
    EXPECT_TRUE(HasLine(*view, QStringLiteral("완료")));
    main.reset();
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(StandInReleasesInsideCall(), releasedInsideCall);
    EXPECT_EQ(StandInLiveManagers(), 0);
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}

// The engine reports a critical error of its own manager inside one of its calls and runs the
// event loop meanwhile: the view releases the manager once the call has returned, never under
// it, and makes no further call of it.
TEST(ViewLifetime, ACriticalErrorReportedInsideAnEngineCallIsHandledOnceTheCallHasReturned)
{
    struct Case
    {
        std::string name;
        Path path;
        std::string call;
        int actOn;
    };
    std::vector<Case> cases;
    for (Path path : {Path::RunTest, Path::ModeBox}) {
        for (const std::string& call : CallsOf(path)) {
            // No handler of the manager's is set yet.
            if (call == "CreateSkarnManager" || call == "SetOnRunCompleted" || call == "SetOnStatusChanged")
                continue;
            cases.push_back(
                {std::string(NameOf(path)) + ", inside " + call, path, call, path == Path::ModeBox ? 2 : 1});
        }
    }
    WorkFolder folder(kSettings);
    StandInEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int releasedInsideCall = StandInReleasesInsideCall();
        const int callsAfterRelease = StandInCallsAfterRelease();
        DebugCapture debug;
        BoxRecorder boxes;
        {
            TfrmInnerView view;
            PumpingCalls pump;
            pump.call = c.call;
            pump.actOn = c.actOn;
            pump.act = [] {
                StandInRaiseCriticalError(0x1A2B);
            };
            {
                const DuringCalls during(pump);
                Start(view, c.path, c.call, QString());
            }
            ASSERT_TRUE(pump.acted);
            ASSERT_TRUE(WaitFor(
                [&] { return HasLine(view, QStringLiteral("OnCriticalError!!! SkarnManager Free!!")); }));
            EXPECT_EQ(OutputLines(view).count(QStringLiteral("OnCriticalError!!! SkarnManager Free!!")), 1);
            EXPECT_EQ(view.SkarnManager(), nullptr);
            EXPECT_EQ(StandInReleasesInsideCall(), releasedInsideCall)
                << "manager released under its own call";
            EXPECT_EQ(StandInCallsAfterRelease(), callsAfterRelease) << "a call reached the released manager";
            EXPECT_EQ(StandInLiveManagers(), 0);
            EXPECT_EQ(debug.Lines(), QStringList{QStringLiteral(
                                         "SkarnRunCriticalError!! Same Interface Pointer:[00001A2B]")});
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();

            // The next run makes a new manager and runs.
            Click(view.btnAsyncRun);
            EXPECT_NE(view.SkarnManager(), nullptr);
            EXPECT_EQ(StandInPending(), 1);
        }
        while (StandInComplete(nullptr)) {
        }
        EXPECT_EQ(StandInLiveManagers(), 0);
    }
}

// Two requests of one kind: the first prompt opens, the second waits for it. The operator
// answers the first and removes the tab while the engine takes the answer: the waiting request
// of the removed tab opens nothing and sends nothing, and the view goes whichever event loop
// delivers its deletion.
class ViewLifetimeRequests : public callback_test::TPromptSuite
{};

TEST_F(ViewLifetimeRequests, AWaitingRequestOfARemovedTabOpensNoPromptAndRunsNothing)
{
    using namespace callback_test;
    const QString asking = AskingOutput(QStringLiteral("M"), QStringLiteral("C"), QStringLiteral("EMAIL_URL"),
                                        QStringLiteral("\"\""));
    const QString workingSet = folder.Path(QStringLiteral("set.txt"));
    WriteFile(workingSet, (asking + '\n' + asking + '\n').toUtf8());
    StandInEngine engine;
    for (const int otherTabs : {0, 1}) {
        SCOPED_TRACE(otherTabs == 0 ? "one tab" : "two tabs");
        const int releasedInsideCall = StandInReleasesInsideCall();
        DebugCapture debug;
        auto main = std::make_unique<TfrmMain>(nullptr, folder.Path(QStringLiteral("main.ini")));
        main->show();
        for (int tab = 0; tab <= otherTabs; ++tab)
            Click(main->btnAdd);
        QPointer<TfrmInnerView> view = main->pcViewr->currentWidget()->findChild<TfrmInnerView*>();

        // Runs 1 and 2 are the working set's lines, run 3 the first answer.
        PumpingCalls pump;
        pump.actOn = 3;
        std::unique_ptr<TPromptWatch> watch;
        pump.act = [&] {
            Click(main->btnDelete);
            // A prompt that opens now is answered, as an operator would.
            watch = std::make_unique<TPromptWatch>(TCallbackViewFrame::mrOk);
        };
        {
            const DuringCalls during(pump);
            RunWorkingSet(*view, workingSet);
            CompleteOnAnotherThread();
            ASSERT_TRUE(WaitFor([] { return StandInPending() == 1; }));
            AnswerWith<TfrmEmailURL>([](TfrmEmailURL&) {});
            CompleteOnAnotherThread();
            ASSERT_TRUE(WaitFor([&] { return view.isNull(); }));
        }
        ASSERT_TRUE(pump.acted);
        EXPECT_EQ(main->pcViewr->count(), otherTabs);
        EXPECT_TRUE(watch->Opened().isEmpty()) << "opened: " << watch->Opened().join(", ").toStdString();
        EXPECT_FALSE(pump.after.contains(QStringLiteral("Run"))) << pump.after.join(", ").toStdString();
        EXPECT_EQ(StandInReleasesInsideCall(), releasedInsideCall);
        main.reset();
        EXPECT_EQ(StandInLiveManagers(), 0);
        EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
    }
}

// A request that a run has named waits, like everything the engine hands over, while the
// engine runs the event loop inside a later call: its prompt never opens inside that call, where
// its answer would start a run inside it.
TEST_F(ViewLifetimeRequests, ARequestOpensItsPromptOnlyWithNoEngineCallOnTheStack)
{
    using namespace callback_test;
    StandInEngine engine(true);
    PumpingCalls pump;
    pump.call.clear(); // acts in none
    QList<int> depthsAtPrompts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* prompt = qobject_cast<TCallbackViewFrame*>(QApplication::activeModalWidget());
        if (prompt == nullptr || !prompt->isVisible())
            return;
        depthsAtPrompts.append(pump.depth);
        prompt->done(TCallbackViewFrame::mrOk);
    });
    watch.start(5);
    {
        TfrmInnerView view;
        const DuringCalls during(pump);
        // The run answers inside Run, asking for an e-mail URL; the next press comes before the
        // event loop has turned.
        view.memInput->setPlainText(AskingOutput(QStringLiteral("M"), QStringLiteral("C"),
                                                 QStringLiteral("EMAIL_URL"), QStringLiteral("\"\"")));
        Click(view.btnSyncRun);
        view.memInput->setPlainText(QStringLiteral("{}"));
        Click(view.btnAsyncRun);
        EXPECT_TRUE(WaitFor([&] { return !depthsAtPrompts.isEmpty(); }));
        EXPECT_EQ(depthsAtPrompts, QList<int>{0}) << "engine calls on the stack when the prompt opened";
    }
    EXPECT_EQ(StandInLiveManagers(), 0);
}
