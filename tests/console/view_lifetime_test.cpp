// A tab removed, or the window closed, while its engine runs the event loop inside Run: the tab
// goes at once, its view and manager only once Run has returned. Runs under AddressSanitizer
// in CI, which reports any use of the view after it is freed.

#include "StandInSupport.h"

#include "uMain.h"

#include <QElapsedTimer>
#include <QTabWidget>
#include <QThread>

#include <thread>

using namespace console_test;

namespace {

// What the engine does inside one of its Runs: runs the caller's event loop for 100 ms, as an
// engine that pumps messages during long work does, and meanwhile the operator acts (however
// slow the machine, the loop goes on until the operator has acted).
struct PumpingRun
{
    int runs = 0;     // Runs seen so far
    int actOnRun = 1; // the Run during which the operator acts
    std::function<void()> act;
    bool acted = false;

    static void Hook(void* data)
    {
        auto& pump = *static_cast<PumpingRun*>(data);
        if (++pump.runs != pump.actOnRun)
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

} // namespace

TEST(ViewLifetime, ATabRemovedDuringAnEngineCallGoesOnceTheCallHasReturned)
{
    struct Case
    {
        const char* name;
        int lines;         // 0: "RunTest"; otherwise a working set of that many lines
        int actOnRun;      // the Run during which the operator acts
        bool remove;       // presses "제거"
        bool closeWindow;  // closes the window; the program then ends as soon as the call returns
        bool answerInside; // the engine completes the run inside Run, after the event loop ran
    };
    const Case cases[] = {
        {"RunTest", 0, 1, true, false, true},
        {"워킹셋 실행, its first line", 1, 1, true, false, false},
        {"the next line of a working set", 2, 2, true, false, false},
        {"제거, then the window closes", 0, 1, true, true, false},
        {"the window closes", 0, 1, false, true, true},
    };
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString mainIni = folder.Path(QStringLiteral("main.ini"));
    StandInEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int releasedInsideRun = StandInReleasesInsideRun();
        StandInAnswerInsideRun(c.answerInside);
        DebugCapture debug;
        auto main = std::make_unique<TfrmMain>(nullptr, mainIni);
        main->show();
        Click(main->btnAdd);
        ASSERT_EQ(main->pcViewr->count(), 1);
        QPointer<TfrmInnerView> view = main->pcViewr->widget(0)->findChild<TfrmInnerView*>();

        int tabsAfterAct = -1;
        PumpingRun pump;
        pump.actOnRun = c.actOnRun;
        pump.act = [&] {
            if (c.remove)
                Click(main->btnDelete);
            if (c.closeWindow)
                main->close();
            tabsAfterAct = main->pcViewr->count();
        };
        StandInDuringRun(&PumpingRun::Hook, &pump);
        if (c.lines == 0) {
            Click(view->btnSyncRun);
        } else {
            const QString file = folder.Path(QStringLiteral("set.txt"));
            WriteFile(file, NumberedSet(1, c.lines));
            RunWorkingSet(*view, file);
            for (int run = 1; run < c.actOnRun; ++run) {
                std::thread([] { StandInComplete(nullptr); }).join();
                ASSERT_TRUE(WaitFor([&] { return pump.runs > run; }));
            }
        }
        StandInDuringRun(nullptr, nullptr);
        ASSERT_TRUE(pump.acted);
        EXPECT_EQ(StandInReleasesInsideRun(), releasedInsideRun) << "manager released under its own Run";
        if (c.remove) {
            EXPECT_EQ(tabsAfterAct, 0) << "the tab goes at once";
        }

        if (c.closeWindow)
            main.reset(); // as the program ends once its event loop has returned
        EXPECT_TRUE(WaitFor([&] { return view.isNull(); }, 5000));
        EXPECT_EQ(StandInLiveManagers(), 0);
        EXPECT_EQ(StandInPending(), 0) << "no run started after the tab was removed";
        EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
    }
}
