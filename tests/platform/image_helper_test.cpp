// The console's side of the image helper, against the real helper program and against
// programs that misbehave in its place.

#include "DebugCapture.h"
#include "HelperLimitsOverride.h"
#include "ImageHelper.h"
#include "ImageSamples.h"
#include "ImageTaskRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace images;

namespace {

TaskRequest decodeRequest(const QByteArray& data)
{
    TaskRequest request;
    request.task = Task::DecodeByContent;
    request.data = data;
    return request;
}

// Points the client at another program in the helper's place while alive.
class HelperStandIn
{
public:
    explicit HelperStandIn(const QString& file) : FEarlier(helperProgram())
    {
        setHelperProgramFallback(file);
    }
    ~HelperStandIn() { setHelperProgramFallback(FEarlier); }

private:
    QString FEarlier;
};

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
    const QString silent = dir.filePath("silent");
    QFile script(silent);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    const struct
    {
        const char* name;
        QString program; // empty: the helper itself
        HelperLimits limits;
        const char* line;
        bool started = true; // false: the reason says the helper cannot be started
    } cases[] = {
        {"memory cap no process starts under", {}, {kDeadlineNeverFirst, 1}, "without a reply"},
        {"deadline shorter than any start", {}, {1, 512}, "deadline"},
        {"no helper",
         QStringLiteral("/nonexistent/helper"),
         {kDeadlineNeverFirst, 512},
         "not beside the program",
         false},
        {"ends without a word", system("true"), {kDeadlineNeverFirst, 512}, "out of form"},
        {"echoes the request", system("cat"), {kDeadlineNeverFirst, 512}, "out of form"},
        {"floods its output", system("yes"), {kDeadlineNeverFirst, 512}, "reply passed"},
        {"ends at once with an error", system("sleep"), {kDeadlineNeverFirst, 512}, "without a reply"},
        {"never answers", silent, {300, 512}, "deadline"},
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
        // Tests run outside the program's folder, so the stand-in is what they find.
        HelperLimitsOverride limits(c.limits);
        DebugCapture lines;
        QElapsedTimer clock;
        clock.start();
        const TaskReply reply = runInHelper(decodeRequest(png));
        EXPECT_LT(clock.elapsed(), c.limits.deadlineMs + 1500);
        EXPECT_EQ(reply.outcome, Outcome::Failed);
        if (c.started) {
            EXPECT_EQ(reply.reason, limitsReason());
        } else {
            EXPECT_TRUE(reply.reason.contains("cannot be started")) << reply.reason.toStdString();
        }
        EXPECT_TRUE(reply.image.isNull());
        ASSERT_EQ(lines.Lines().size(), 1);
        EXPECT_TRUE(lines.Lines().first().contains(QLatin1String(c.line)))
            << lines.Lines().first().toStdString();
    }
    const HelperLimitsOverride patient({kDeadlineNeverFirst, helperLimits().memoryCapMB});
    EXPECT_EQ(runInHelper(decodeRequest(png)).outcome, Outcome::Picture);
}

TEST(ImageHelper, DataAboveTheLimitIsRefusedWithoutAHelper)
{
    const quint64 before = helperRunCount();
    const TaskReply reply = runInHelper(decodeRequest(QByteArray(kTaskDataLimit + 1, 'x')));
    EXPECT_EQ(reply.outcome, Outcome::Refused);
    EXPECT_TRUE(reply.reason.contains("too large")) << reply.reason.toStdString();
    EXPECT_EQ(helperRunCount(), before);
}

} // namespace
