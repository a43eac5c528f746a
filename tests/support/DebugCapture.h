/*
 * Swaps in a debug output sink that appends each line to a list under a mutex, and puts the
 * previous sink back on destruction; Lines returns what was collected so far.
 */
#pragma once

#include "DebugOutput.h"

#include <QStringList>

#include <mutex>

// Collects the debugger's output lines while alive.
class DebugCapture
{
public:
    DebugCapture()
    {
        FPrevious = SetDebugOutputSink([this](const QString& line) {
            std::lock_guard<std::mutex> guard(FLock);
            FLines.append(line);
        });
    }
    ~DebugCapture() { SetDebugOutputSink(FPrevious); }
    QStringList Lines() const
    {
        std::lock_guard<std::mutex> guard(FLock);
        return FLines;
    }

private:
    // Mutable so the const Lines can lock it.
    mutable std::mutex FLock;
    QStringList FLines;
    DebugOutputSink FPrevious;
};
