// Several views run working sets on the engine's threads while tabs are closed at random
// moments. A closed view must never be touched again; every view left open must end with
// exactly one result item per input, in order.

#include "ConsoleTestSupport.h"

#include "ModalDriver.h"
#include "uMain.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>

#include <random>

using namespace console_test;

namespace {

constexpr int kViews = 6;
constexpr int kInputs = 400;
constexpr int kRounds = 3;

QString WorkingSet(int view)
{
    // The answers alternate between the engine's worker and threads of their own, with status
    // events in between, so steps, status messages and completions interleave.
    QString text;
    for (int i = 0; i < kInputs; ++i) {
        const QString output = QStringLiteral("{\"v\":%1,\"i\":%2}").arg(view).arg(i);
        const QString thread = i % 3 == 0 ? QStringLiteral("new") : QStringLiteral("worker");
        const QString status =
            i % 5 == 0 ? QStringLiteral("\"status\":[[%1,%2]]").arg(view).arg(i) : QString();
        text += ScriptedInput(output, thread, status) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

TEST(ViewsStress, ClosingTabsWhileWorkingSetsRun)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    std::vector<QString> files;
    for (int v = 0; v < kViews; ++v) {
        files.push_back(folder.Path(QStringLiteral("set%1.txt").arg(v)));
        WriteFile(files.back(), WorkingSet(v).toUtf8());
    }
    DebugCapture debug;
    std::mt19937 random(20240611);
    const int managersBefore = DemoEngineLiveManagers();

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TfrmMain main(nullptr, folder.Path(QStringLiteral("none.ini")));
        main.show();
        std::vector<QPointer<TfrmInnerView>> views;
        std::vector<int> ids;
        int running = 0; // views closed before their set had finished
        for (int v = 0; v < kViews; ++v) {
            Click(main.btnAdd);
            auto* view = main.pcViewr->currentWidget()->findChild<TfrmInnerView*>();
            views.emplace_back(view);
            ids.push_back(v);
            RunWorkingSet(*view, files[v]);
        }

        // Close half of the tabs, each after a random pause, while the sets run.
        for (int closed = 0; closed < kViews / 2; ++closed) {
            WaitFor([] { return false; }, static_cast<int>(random() % 15));
            // The first to go is the tab started last, surely still running.
            const int count = main.pcViewr->count();
            main.pcViewr->setCurrentIndex(closed == 0 ? count - 1 : static_cast<int>(random() % count));
            const auto* closing = main.pcViewr->currentWidget()->findChild<TfrmInnerView*>();
            running += OutputLines(*closing).contains(QStringLiteral("완료")) ? 0 : 1;
            Click(main.btnDelete);
        }

        int open = 0;
        for (std::size_t k = 0; k < views.size(); ++k) {
            if (!views[k])
                continue;
            ++open;
            TfrmInnerView& view = *views[k];
            ASSERT_TRUE(WaitForDone(view, 1, 60000)) << "view " << ids[k];
            ASSERT_EQ(view.ResultSet()->size(), static_cast<std::size_t>(kInputs)) << "view " << ids[k];
            for (int i = 0; i < kInputs; ++i) {
                const json::Value& item = view.ResultSet()->at(static_cast<std::size_t>(i));
                ASSERT_EQ(item.path("Output.v")->asInteger(), ids[k]);
                ASSERT_EQ(item.path("Output.i")->asInteger(), i);
                ASSERT_EQ(item.path("Input.Module")->text(), "Scripted");
            }
            const QStringList lines = OutputLines(view);
            EXPECT_EQ(lines.filter(QStringLiteral("Result:[")).size(), kInputs);
            // Every status was raised before its run completed, so before the completion step.
            const qsizetype firstResult = lines.indexOf(QRegularExpression(QStringLiteral("^Result:\\[")));
            EXPECT_EQ(lines.mid(0, firstResult).filter(QStringLiteral("StatusChanged:[")).size(), kInputs / 5)
                << "view " << ids[k];
        }
        EXPECT_EQ(open, kViews - kViews / 2);
        EXPECT_GT(running, 0) << "no tab was closed while its set was running";
    }
    EXPECT_EQ(DemoEngineLiveManagers(), managersBefore);
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}
