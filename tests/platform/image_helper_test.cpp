// The console's side of the image helper, against the real helper program and against
// programs that misbehave in its place.

#include "DebugCapture.h"
#include "HelperLimitsOverride.h"
#include "HostileImages.h"
#include "ImageHelper.h"
#include "ImageSamples.h"
#include "ImageTaskRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(Q_OS_LINUX)
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace images;

namespace {

TaskRequest decodeRequest(const QByteArray& data)
{
    TaskRequest request;
    request.task = Task::DecodeByContent;
    request.data = data;
    return request;
}

TEST(ImageHelper, TheHelperAnswersAsTheTaskRunsHere)
{
    ASSERT_FALSE(helperProgram().isEmpty());
    const HelperLimitsOverride patient({kDeadlineNeverFirst, helperLimits().memoryCapMB});
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                           "<rect width='20' height='10' fill='red'/><text y='9'>ab</text></svg>";
    TaskRequest draw;
    draw.task = Task::DrawSvg;
    draw.size = QSize(40, 10);
    draw.background = qRgb(240, 240, 240);
    draw.data = svg;
    for (const TaskRequest& request :
         {decodeRequest(ImageSamples::fileBytes(ImageSamples::framed(QSize(30, 12), Qt::red), "png")),
          decodeRequest("not an image"), decodeRequest(ImageSamples::pngAnnouncing(60000, 60000)), draw}) {
        const TaskReply here = runTask(request);
        const TaskReply there = runInHelper(request);
        EXPECT_EQ(there.outcome, here.outcome);
        EXPECT_EQ(there.format, here.format);
        EXPECT_EQ(there.reason, here.reason);
        EXPECT_EQ(there.image, here.image);
    }
}

// Whatever goes wrong with the helper, the task fails within the deadline, the console
// writes one line about it, and the next task is answered again.
TEST(ImageHelper, AHelperThatFailsIsTreatedAsUnreadable)
{
    const QByteArray png = ImageSamples::fileBytes(ImageSamples::framed(QSize(30, 12), Qt::red), "png");
    const auto system = [](const char* name) {
        return QStandardPaths::findExecutable(QLatin1String(name));
    };
    QTemporaryDir dir;
    const auto script = [&dir](const char* name, const QByteArray& body) {
        return helperScript(dir, name, body);
    };
    // What a helper of another build or a broken pipe leaves, told from an image past the limits.
    const char* const unreadable = "no reply the console can read";
    const struct
    {
        const char* name;
        QString program; // empty: the helper itself
        HelperLimits limits;
        const char* line;
        const char* reason = nullptr; // a fragment of it; null: the limits' reason
    } cases[] = {
        {"memory cap no process starts under", {}, {kDeadlineNeverFirst, 1}, "passed its memory cap"},
        {"deadline shorter than any start", {}, {1, 512}, "deadline"},
        {"no helper",
         QStringLiteral("/nonexistent/helper"),
         {kDeadlineNeverFirst, 512},
         "not beside the program",
         "cannot be started"},
        {"ends without a word", system("true"), {kDeadlineNeverFirst, 512}, "out of form", unreadable},
        {"echoes the request",
         script("echo", "exec cat"),
         {kDeadlineNeverFirst, 512},
         "out of form",
         unreadable},
        {"its reply cut short",
         script("cut", "'" + helperProgram().toLocal8Bit() + "' | head -c 40"),
         {kDeadlineNeverFirst, 512},
         "out of form",
         unreadable},
        {"floods its output", system("yes"), {kDeadlineNeverFirst, 512}, "reply passed", unreadable},
        {"ends at once with an error",
         script("fail", "exit 1"),
         {kDeadlineNeverFirst, 512},
         "exit code 1",
         unreadable},
        {"never answers", script("silent", "exec sleep 30"), {300, 512}, "deadline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.limits.memoryCapMB < 512 && !kHelperCapped)
            continue;
        std::optional<HelperStandIn> standIn;
        if (!c.program.isNull()) {
            ASSERT_FALSE(c.program.isEmpty());
            standIn.emplace(c.program);
        }
        HelperLimitsOverride limits(c.limits);
        DebugCapture lines;
        QElapsedTimer clock;
        clock.start();
        const TaskReply reply = runInHelper(decodeRequest(png));
        EXPECT_LT(clock.elapsed(), c.limits.deadlineMs + 1500);
        EXPECT_EQ(reply.outcome, Outcome::Failed);
        if (c.reason == nullptr) {
            EXPECT_EQ(reply.reason, limitsReason());
        } else {
            EXPECT_TRUE(reply.reason.contains(QLatin1String(c.reason))) << reply.reason.toStdString();
        }
        EXPECT_TRUE(reply.image.isNull());
        ASSERT_EQ(lines.Lines().size(), 1);
        EXPECT_TRUE(lines.Lines().first().contains(QLatin1String(c.line)))
            << lines.Lines().first().toStdString();
    }
    const HelperLimitsOverride patient({kDeadlineNeverFirst, helperLimits().memoryCapMB});
    EXPECT_EQ(runInHelper(decodeRequest(png)).outcome, Outcome::Picture);
}

#if defined(Q_OS_UNIX)
// A helper that nobody stops ends itself once it has used the CPU time its task allows.
TEST(ImageHelper, AHelperEndsAtItsCpuLimit)
{
    TaskRequest request;
    request.task = Task::DrawSvg;
    request.cpuLimitSeconds = 1;
    request.size = QSize(369, 105);
    request.data = HostileImages::scaledCurveCopies(498);
    QProcess helper;
    helper.start(helperProgram(), {});
    helper.write(writeRequest(request));
    helper.closeWriteChannel();
    const bool ended = helper.waitForFinished(20000);
    EXPECT_TRUE(ended) << "the helper drew on past its CPU limit";
    EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    if (!ended) {
        helper.kill();
        helper.waitForFinished();
    }
}
#endif

#if defined(Q_OS_LINUX)
// A console killed while its helper draws a document that takes far longer leaves no helper
// behind: the helper ends within a second of it.
TEST(ImageHelper, AHelperEndsWithItsConsole)
{
    // This process adopts the orphaned helper, so it sees the helper's end and reaps it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto adoptNoMore = qScopeGuard([] { prctl(PR_SET_CHILD_SUBREAPER, 0); });
    QProcess console;
    console.start(QStringLiteral(DYING_CONSOLE_FILE), {helperProgram()});
    console.write(HostileImages::scaledCurveCopies(498));
    console.closeWriteChannel();
    ASSERT_TRUE(console.waitForFinished(30000));
    EXPECT_EQ(console.exitStatus(), QProcess::CrashExit) << "the drawing ended before the console";
    const pid_t helper = pid_t(console.readAllStandardOutput().trimmed().toLongLong());
    ASSERT_GT(helper, 0);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(helper, &status, WNOHANG)) == 0 && clock.elapsed() < 1000)
        usleep(5 * 1000);
    EXPECT_EQ(ended, helper) << "the helper outlived its console by a second";
    if (ended == 0) {
        kill(helper, SIGKILL);
        waitpid(helper, &status, 0);
    }
}

// A helper whose console ended before the helper could tie its life to it answers no one.
TEST(ImageHelper, AHelperWhoseConsoleHasGoneEndsAtOnce)
{
    QProcess gone;
    gone.start(QStandardPaths::findExecutable(QStringLiteral("true")), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 console = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QProcess helper;
    helper.start(helperProgram(), {QString::number(console)});
    helper.write(writeRequest(
        decodeRequest(ImageSamples::fileBytes(ImageSamples::framed(QSize(3, 3), Qt::red), "png"))));
    helper.closeWriteChannel();
    ASSERT_TRUE(helper.waitForFinished(kDeadlineNeverFirst));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(helper.exitCode(), 0);
    EXPECT_TRUE(helper.readAllStandardOutput().isEmpty());
}

// A console that is the first process of its container (one started without an init) is its
// helpers' parent as process 1, the id an orphaned helper's parent also has: its helpers draw.
TEST(ImageHelper, AConsoleThatIsProcessOneHasItsImagesDrawn)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare program to start a console in a new process-id namespace";
    // Without root, a user namespace of its own may still allow one.
    QStringList namespaceArgs;
    QString refusal;
    for (const QStringList& args : {QStringList{QStringLiteral("--pid"), QStringLiteral("--fork")},
                                    QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                                QStringLiteral("--pid"), QStringLiteral("--fork")}}) {
        QProcess probe;
        probe.start(unshare, args + QStringList{QStandardPaths::findExecutable(QStringLiteral("true"))});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0) {
            namespaceArgs = args;
            break;
        }
        refusal = QString::fromLocal8Bit(probe.readAllStandardError()).trimmed();
    }
    if (namespaceArgs.isEmpty())
        GTEST_SKIP() << "no new process-id namespace here: " << refusal.toStdString();

    QProcess console;
    console.start(unshare,
                  namespaceArgs + QStringList{QStringLiteral(PROCESS_ONE_CONSOLE_FILE), helperProgram()});
    ASSERT_TRUE(console.waitForFinished(kDeadlineNeverFirst + 10000));
    const QList<QByteArray> lines = console.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << console.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0].toStdString(), "1") << "the console is not process 1 of its namespace";
    EXPECT_EQ(lines[1].toStdString(), "picture 20x10");
}
#endif

TEST(ImageHelper, DataAboveTheLimitIsRefusedWithoutAHelper)
{
    const quint64 before = helperRunCount();
    const TaskReply reply = runInHelper(decodeRequest(QByteArray(kTaskDataLimit + 1, 'x')));
    EXPECT_EQ(reply.outcome, Outcome::Refused);
    EXPECT_TRUE(reply.reason.contains("too large")) << reply.reason.toStdString();
    EXPECT_EQ(helperRunCount(), before);
}

} // namespace
