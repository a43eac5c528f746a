// A working set of 100,000 Echo inputs through a real engine view on the demo engine: the
// time from the button press to "완료", the time of the one completion step that appends
// every pair, prints the "Result:[...]" lines and shows the tree, and the memory the view
// keeps per pair; then, with those pairs kept ("결과 목록으로 보기" checked), the completion step of
// one more run that adds one pair. Plain timing harness on the offscreen platform.

#include "ThreadQueue.h"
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
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kInputs = 100000;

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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);

    QTemporaryDir folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    {
        QFile ini(folder.filePath(QStringLiteral("SkarnEnginePrototype.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[ModuleLists]\nEcho={\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{}}\n");
    }
    const QString setFile = folder.filePath(QStringLiteral("set.txt"));
    {
        QFile set(setFile);
        set.open(QIODevice::WriteOnly);
        for (int i = 0; i < kInputs; ++i)
            set.write(
                QStringLiteral(
                    "{\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{\"Line\":%1,\"Text\":\"안녕\"}}\n")
                    .arg(i)
                    .toUtf8());
    }

    auto* view = new TfrmInnerView;
    view->show();
    app.watched = view->findChild<TThreadQueue*>();
    // Warm up the engine library and the view's manager.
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

    app.longestNs = 0;
    QElapsedTimer total;
    total.start();
    view->btnWorkingSet->click();
    const qint64 pressNs = total.nsecsElapsed();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (view->memOutput->document()->lastBlock().text() == QStringLiteral("완료"))
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    const double seconds = total.nsecsElapsed() / 1e9;
    const long after = ResidentKiB();

    const std::size_t items = view->ResultSet() ? view->ResultSet()->size() : 0;
    poll.disconnect();
    std::printf("working set of %d Echo inputs through one view (demo engine, offscreen)\n", kInputs);
    std::printf("  items in the result set:        %zu\n", items);
    std::printf("  press to \"완료\":                 %.2f s (%.0f runs/s; file dialog %.0f ms)\n", seconds,
                kInputs / seconds, pressNs / 1e6);
    std::printf("  completion step (one UI step):  %.0f ms\n", app.longestNs / 1e6);
    std::printf("  output lines:                   %d\n", view->memOutput->document()->blockCount());
    std::printf("  resident memory kept per pair:  %.2f KiB\n",
                before > 0 && after > 0 ? double(after - before) / kInputs : -1.0);

    // One asynchronous run at a time, its pair added to those kept.
    view->memInput->setPlainText(
        QStringLiteral("{\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{\"Line\":-1,\"Text\":\"안녕\"}}"));
    std::vector<double> steps;
    for (int run = 0; run < 7; ++run) {
        const int blocks = view->memOutput->document()->blockCount();
        view->cbResultLists->setChecked(true);
        app.longestNs = 0;
        // The engine may finish a quick run inside the call, completing it there.
        QElapsedTimer click;
        click.start();
        view->btnAsyncRun->click();
        const qint64 clickNs = click.nsecsElapsed();
        QEventLoop one;
        QObject::connect(&poll, &QTimer::timeout, &one, [&] {
            if (view->memOutput->document()->blockCount() > blocks &&
                view->memOutput->document()->lastBlock().text() == QStringLiteral("완료"))
                one.quit();
        });
        one.exec();
        steps.push_back(std::max(clickNs, app.longestNs) / 1e6);
    }
    std::printf("  one-pair steps in order (ms):  ");
    for (double ms : steps)
        std::printf(" %.1f", ms);
    std::printf("; result set now %zu pairs\n", view->ResultSet()->size());
    std::sort(steps.begin(), steps.end());
    std::printf("  one-pair step, %zu+ pairs kept:  median %.1f ms, worst %.1f ms (%zu runs)\n", items,
                steps[steps.size() / 2], steps.back(), steps.size());

    delete view;
    QDir::setCurrent(previous);
    return items == static_cast<std::size_t>(kInputs) ? 0 : 1;
}
