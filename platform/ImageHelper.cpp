#include "ImageHelper.h"

#include "DebugOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace images {

namespace {

const QString kHelperName = QStringLiteral("Velmor30ImageHelper");

HelperLimits& limitsSlot()
{
    static HelperLimits limits;
    return limits;
}

quint64 runs = 0;

QString& fallbackSlot()
{
    static QString file;
    return file;
}

TaskReply failed(const QString& why, const QString& reason = limitsReason())
{
    OutputDebugLine(QStringLiteral("Image helper: %1; the image is not shown.").arg(why));
    TaskReply reply;
    reply.outcome = Outcome::Failed;
    reply.reason = reason;
    return reply;
}

// A little above the deadline, in whole seconds: the helper's own end when the console
// cannot end it. Working on several threads, a helper can use it up before the deadline; the
// task fails with the same reason either way.
quint32 cpuLimitSeconds(int deadlineMs)
{
    return quint32((std::max(0, deadlineMs) + 999) / 1000) + 1;
}

QString notStartedReason()
{
    return QStringLiteral("The image could not be drawn: the image helper cannot be started.");
}

// No image makes the helper answer out of form or end with an error of its own: a helper of
// another build or a broken pipe does.
QString unreadableReason()
{
    return QStringLiteral(
        "The image could not be drawn: the image helper gave no reply the console can read.");
}

} // namespace

HelperLimits helperLimits()
{
    return limitsSlot();
}

void setHelperLimits(const HelperLimits& limits)
{
    limitsSlot() = limits;
}

void setHelperProgramFallback(const QString& file)
{
    fallbackSlot() = file;
}

QString helperProgram()
{
    const QString beside =
        QStandardPaths::findExecutable(kHelperName, {QCoreApplication::applicationDirPath()});
    if (!beside.isEmpty())
        return beside;
    const QFileInfo fallback(fallbackSlot());
    return fallback.isFile() && fallback.isExecutable() ? fallback.absoluteFilePath() : QString();
}

quint64 helperRunCount()
{
    return runs;
}

QString limitsReason()
{
    const HelperLimits limits = helperLimits();
    return QStringLiteral("The image could not be drawn within the limits (%1 s, %2 MB).")
        .arg(limits.deadlineMs / 1000.0)
        .arg(limits.memoryCapMB);
}

TaskReply runInHelper(TaskRequest request)
{
    const HelperLimits limits = helperLimits();
    request.memoryCapMB = limits.memoryCapMB;
    request.cpuLimitSeconds = cpuLimitSeconds(limits.deadlineMs);
    if (request.data.size() > kTaskDataLimit) {
        TaskReply reply;
        reply.outcome = Outcome::Refused;
        reply.reason = QStringLiteral("The image data is too large to read: %1 bytes, the limit is %2.")
                           .arg(request.data.size())
                           .arg(kTaskDataLimit);
        return reply;
    }
    const QString program = helperProgram();
    if (program.isEmpty())
        return failed(QStringLiteral("%1 is not beside the program").arg(kHelperName), notStartedReason());

    ++runs;
    QElapsedTimer clock;
    clock.start();
    const auto remaining = [&] {
        return int(std::max<qint64>(0, limits.deadlineMs - clock.elapsed()));
    };
    const QString pastDeadline = QStringLiteral("past its deadline of %1 ms").arg(limits.deadlineMs);
    QProcess helper;
    const auto stop = [&helper](const QString& why, const QString& reason = limitsReason()) {
        helper.kill();
        helper.waitForFinished(1000);
        return failed(why, reason);
    };
    helper.setStandardErrorFile(QProcess::nullDevice());
    helper.start(program, {QString::number(QCoreApplication::applicationPid())});
    if (!helper.waitForStarted(remaining())) {
        // A start slower than the deadline is the deadline, not a helper that cannot start.
        if (helper.error() == QProcess::Timedout)
            return stop(pastDeadline + QStringLiteral(" before it started"));
        return stop(QStringLiteral("cannot start %1: %2").arg(program, helper.errorString()),
                    helper.error() == QProcess::FailedToStart ? notStartedReason() : limitsReason());
    }
    helper.write(writeRequest(request));
    helper.closeWriteChannel();

    // Reads as it comes, so a reply beyond any in form is cut off at once.
    QByteArray replyBytes;
    while (helper.state() != QProcess::NotRunning) {
        if (remaining() == 0)
            return stop(pastDeadline);
        if (!helper.waitForReadyRead(remaining()) && helper.state() != QProcess::NotRunning)
            helper.waitForFinished(remaining()); // output closed early: only its end is left to wait for
        replyBytes += helper.readAllStandardOutput();
        if (replyBytes.size() > replySizeLimit())
            return stop(QStringLiteral("its reply passed %1 bytes").arg(replySizeLimit()),
                        unreadableReason());
    }
    replyBytes += helper.readAllStandardOutput();
    if (helper.exitStatus() != QProcess::NormalExit)
        return failed(
            QStringLiteral(
                "it ended without a reply (it crashed, or passed its memory cap of %1 MB or its CPU "
                "time)")
                .arg(limits.memoryCapMB));
    if (helper.exitCode() != 0)
        return failed(QStringLiteral("it ended with exit code %1 without a reply").arg(helper.exitCode()),
                      unreadableReason());
    std::optional<TaskReply> reply = readReply(replyBytes);
    if (!reply)
        return failed(QStringLiteral("its reply is out of form"), unreadableReason());
    return std::move(*reply);
}

} // namespace images
