#pragma once

// Helpers shared by the console's suites: a working folder with its own settings file, a
// capture of the debugger's output, a recorder that answers every message box, and waits.

#include "DebugCapture.h"
#include "JsonQt.h"
#include "ModalDriver.h"
#include "fixtures/EngineProbe.h"
#include "ufrmInnerView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace console_test {

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A fresh folder made current for the test's life; views read their settings from it.
class WorkFolder
{
public:
    WorkFolder() : FPrevious(QDir::currentPath()) { QDir::setCurrent(FDir.path()); }
    explicit WorkFolder(const QByteArray& ini) : WorkFolder() { WriteIni(ini); }
    ~WorkFolder() { QDir::setCurrent(FPrevious); }

    void WriteIni(const QByteArray& ini) { WriteFile(Path("SkarnEnginePrototype.ini"), ini); }
    QString Path(const QString& name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
    QString FPrevious;
};

struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    bool okOnly;
};

// Answers every message box that opens while it is alive with its first button, and
// records what each showed, in order.
class BoxRecorder
{
public:
    BoxRecorder()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    const std::vector<ShownBox>& Boxes() const { return FBoxes; }
    QStringList Texts() const
    {
        QStringList texts;
        for (const ShownBox& box : FBoxes)
            texts.append(box.text);
        return texts;
    }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        const QList<QAbstractButton*> buttons = box->buttons();
        FBoxes.push_back(ShownBox{box->windowTitle(), box->text(), box->icon(),
                                  buttons.size() == 1 && box->button(QMessageBox::Ok) != nullptr});
        if (buttons.isEmpty())
            box->done(0);
        else
            buttons.front()->click();
    }

    QTimer FTimer;
    std::vector<ShownBox> FBoxes;
};

// Runs the event loop until `done` holds (checked every few milliseconds) or the time is up.
// Unlike QTest::qWaitFor, it never sleeps while events are pending, so steps handed over
// from the engine's threads run as soon as they arrive.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    return done();
}

inline QStringList OutputLines(const TfrmInnerView& view)
{
    return view.memOutput->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline bool HasLine(const TfrmInnerView& view, const QString& line)
{
    return OutputLines(view).contains(line);
}

inline void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Presses "워킹셋 실행" and chooses `fileName` in the file dialog, typed into its name box as
// an operator would.
inline void RunWorkingSet(TfrmInnerView& view, const QString& fileName)
{
    ModalDriver::whenModal<QFileDialog>([fileName](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(fileName);
        static_cast<QDialog&>(dialog).accept(); // as the Open button does
    });
    Click(view.btnWorkingSet);
}

inline QString ResultSetText(const TfrmInnerView& view)
{
    return view.ResultSet() ? json::toQString(view.ResultSet()->write()) : QString();
}

// An input of the demo engine's "Scripted" module: answers with exactly `output` on the
// named thread; `extra` holds further members of its "Input" ("status":[[1,2]], ...).
inline QString ScriptedInput(const QString& output, const QString& thread = QStringLiteral("worker"),
                             const QString& extra = QString())
{
    json::Value doc = json::Value::object();
    doc.addMember("Module", json::Value::string("Scripted"));
    doc.addMember("Class", json::Value::string("Test"));
    json::Value& input = doc.addMember("Input", json::Value::object());
    input.addMember("output", json::Value::string(json::toUtf8(output)));
    input.addMember("thread", json::Value::string(json::toUtf8(thread)));
    QString text = json::toQString(doc.write());
    if (!extra.isEmpty())
        text.insert(text.size() - 2, QLatin1Char(',') + extra);
    return text;
}

// Waits until the view has printed "완료" `count` times in all.
inline bool WaitForDone(const TfrmInnerView& view, int count = 1, int timeoutMs = 15000)
{
    return WaitFor([&] { return OutputLines(view).count(QStringLiteral("완료")) >= count; }, timeoutMs);
}

// The number of live managers of the demo engine (its test export); -1 when not found.
inline int DemoEngineLiveManagers()
{
    return probe::liveManagers();
}

} // namespace console_test
