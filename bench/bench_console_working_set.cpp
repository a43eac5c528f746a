// A working set of Echo inputs (100,000 by default; the first argument sets the count, the
// second the number of rounds) through a real engine view on the demo engine, against the
// bare driver: the same inputs run one after another straight on the engine, each next one
// started on the main thread after the previous completion. Driver and console alternate
// round by round in one process, so both see the same load; medians are quoted.
// Per console round: press to "완료", the longest the user-interface thread was held (gaps
// of a 10 ms timer on that thread), the completion step (the longest step delivered to the
// view's hand-over queue) and, on the first round, the memory the view keeps per pair. Then
// the one-pair step with every pair kept. Plain timing harness on the offscreen platform.

#include "ThreadQueue.h"
#include "Velmor30Engine.h"
#include "ufrmInnerView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Times each event delivered to the view's step queue; the longest is the completion step.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    QObject* watched = nullptr;
    qint64 longestNs = 0;

    bool notify(QObject* receiver, QEvent* e) override
    {
        if (receiver != watched || watched == nullptr)
            return QApplication::notify(receiver, e);
        QElapsedTimer clock;
        clock.start();
        const bool result = QApplication::notify(receiver, e);
        longestNs = std::max(longestNs, clock.nsecsElapsed());
        return result;
    }
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

QString InputLine(int i)
{
    return QStringLiteral("{\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{\"Line\":%1,\"Text\":\"안녕\"}}")
        .arg(i);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs until `done` holds, checking every millisecond.
void WaitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
}

bool LastLineIsDone(const TfrmInnerView& view)
{
    return view.memOutput->document()->lastBlock().text() == QStringLiteral("완료");
}

// The bare driver: each next input starts on this thread once the previous run completed.
double RunDriver(const std::vector<std::u16string>& lines)
{
    ISkarnManager* manager = nullptr;
    CreateEngineManager(&manager);
    if (manager == nullptr)
        return -1;
    struct Chain
    {
        ISkarnManager* manager;
        std::mutex mutex;
        std::condition_variable cv;
        std::size_t completed = 0;
        static void Completed(void* d, std::int32_t, const char16_t* output)
        {
            auto* c = static_cast<Chain*>(d);
            // As the console does: the completed input and the output are copied at once.
            const std::u16string in(c->manager->GetInput());
            const std::u16string out(output);
            {
                std::lock_guard lock(c->mutex);
                ++c->completed;
            }
            c->cv.notify_one();
        }
    } chain{manager, {}, {}, 0};
    manager->SetOnRunCompleted({&Chain::Completed, &chain});
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        manager->Run(0, lines[i].c_str(), 1);
        std::unique_lock lock(chain.mutex);
        chain.cv.wait(lock, [&] { return chain.completed > i; });
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    manager->SetOnRunCompleted({nullptr, nullptr});
    manager->Release();
    return seconds;
}

struct ConsoleRound
{
    double seconds = 0;
    double longestGapMs = 0;
    double stepMs = 0;
    double kibPerPair = -1;
    std::size_t items = 0;
};

ConsoleRound RunConsole(TimingApplication& app, const QString& setFile, int count, bool keepView,
                        TfrmInnerView** kept)
{
    auto* view = new TfrmInnerView;
    view->show();
    app.watched = view->findChild<TThreadQueue*>();
    // Warm up the view's manager.
    view->btnSyncRun->click();
    const long before = ResidentKiB();

    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            chooser.stop();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(setFile);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    chooser.start(5);

    // The gaps between the ticks of a 10 ms timer are how long the thread was held.
    QElapsedTimer ticks;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = ticks.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });

    ConsoleRound round;
    app.longestNs = 0;
    QElapsedTimer total;
    total.start();
    ticks.start();
    beat.start(10);
    view->btnWorkingSet->click();
    WaitUntil([&] { return LastLineIsDone(*view); });
    round.seconds = total.nsecsElapsed() / 1e9;
    // The tick that ends the last gap.
    WaitUntil([&] { return true; });
    QCoreApplication::processEvents();
    beat.stop();
    round.longestGapMs = longestGap / 1e6;
    round.stepMs = app.longestNs / 1e6;
    const long after = ResidentKiB();
    round.kibPerPair = before > 0 && after > 0 ? double(after - before) / count : -1.0;
    round.items = view->ResultSet() ? view->ResultSet()->size() : 0;
    if (keepView) {
        *kept = view;
    } else {
        app.watched = nullptr;
        delete view;
    }
    return round;
}

// One asynchronous run at a time, its pair added to those kept.
void OnePairSteps(TimingApplication& app, TfrmInnerView& view)
{
    app.watched = view.findChild<TThreadQueue*>();
    view.memInput->setPlainText(InputLine(-1));
    std::vector<double> steps;
    for (int run = 0; run < 7; ++run) {
        const int blocks = view.memOutput->document()->blockCount();
        view.cbResultLists->setChecked(true);
        app.longestNs = 0;
        // The engine may finish a quick run inside the call, completing it there.
        QElapsedTimer click;
        click.start();
        view.btnAsyncRun->click();
        const qint64 clickNs = click.nsecsElapsed();
        WaitUntil([&] { return view.memOutput->document()->blockCount() > blocks && LastLineIsDone(view); });
        steps.push_back(std::max(clickNs, app.longestNs) / 1e6);
    }
    std::printf("one-pair step, %zu+ pairs kept: median %.1f ms, worst %.1f ms (%zu runs)\n",
                view.ResultSet()->size() - steps.size(), Median(steps),
                *std::max_element(steps.begin(), steps.end()), steps.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    {
        QFile ini(folder.filePath(QStringLiteral("SkarnEnginePrototype.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[ModuleLists]\nEcho={\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{}}\n");
    }
    const QString setFile = folder.filePath(QStringLiteral("set.txt"));
    std::vector<std::u16string> lines;
    lines.reserve(std::size_t(count));
    {
        QFile set(setFile);
        set.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i) {
            const QString line = InputLine(i);
            set.write(line.toUtf8() + '\n');
            lines.push_back(line.toStdU16String());
        }
    }

    std::printf("working set of %d Echo inputs, demo engine, offscreen; %d alternating rounds\n", count,
                rounds);
    std::printf("round  driver s  console s  ratio  longest UI hold ms  completion step ms  KiB/pair\n");
    std::vector<double> driver, console, ratio, gap, step;
    TfrmInnerView* kept = nullptr;
    std::size_t items = 0;
    double kibPerPair = -1;
    for (int r = 0; r < rounds; ++r) {
        const double d = RunDriver(lines);
        const ConsoleRound c = RunConsole(app, setFile, count, r + 1 == rounds, &kept);
        if (r == 0)
            kibPerPair = c.kibPerPair;
        items = c.items;
        driver.push_back(d);
        console.push_back(c.seconds);
        ratio.push_back(c.seconds / d);
        gap.push_back(c.longestGapMs);
        step.push_back(c.stepMs);
        std::printf("%5d  %8.2f  %9.2f  %5.2f  %18.0f  %18.0f  %8.2f\n", r + 1, d, c.seconds, c.seconds / d,
                    c.longestGapMs, c.stepMs, r == 0 ? c.kibPerPair : 0.0);
        std::fflush(stdout);
    }
    std::printf("median %8.2f  %9.2f  %5.2f  %18.0f  %18.0f  %8.2f (first round)\n", Median(driver),
                Median(console), Median(ratio), Median(gap), Median(step), kibPerPair);
    std::printf("items in the result set: %zu, output lines: %d\n", items,
                kept->memOutput->document()->blockCount());

    OnePairSteps(app, *kept);
    app.watched = nullptr;
    delete kept;
    QDir::setCurrent(previous);
    return items == static_cast<std::size_t>(count) ? 0 : 1;
}
