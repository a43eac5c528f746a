#pragma once

#include <QString>

#include <functional>

// The debugger's output window: one line per call. By default each line goes to standard
// error; tests install a sink to capture the lines. Safe to call from any thread.
void OutputDebugLine(const QString& line);

using DebugOutputSink = std::function<void(const QString& line)>;
// Replaces the sink (an empty function restores standard error); returns the previous one.
// The sink is called under a lock, one line at a time.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);
