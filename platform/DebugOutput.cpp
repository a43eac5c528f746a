/*
 * Sends each debug line to a replaceable sink under one mutex, or to standard error with a flush
 * per line when none is set.
 */
#include "DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& sinkLock()
{
    // Built on first call, so callers during static initialisation never see it unconstructed.
    static std::mutex lock;
    return lock;
}

DebugOutputSink& currentSink()
{
    static DebugOutputSink sink;
    return sink;
}

} // namespace

void OutputDebugLine(const QString& line)
{
    std::lock_guard<std::mutex> guard(sinkLock());
    if (currentSink()) {
        currentSink()(line);
        return;
    }
    const QByteArray text = line.toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard<std::mutex> guard(sinkLock());
    DebugOutputSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
