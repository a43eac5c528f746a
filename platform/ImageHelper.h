#pragma once

// The console's side of the image helper: every request image is decoded or drawn by a
// helper program started for it, never in the console. The helper runs under a memory cap
// and the console waits for it up to a deadline; past either, or when the helper dies or
// answers out of form, it is killed and the task Failed. The wait blocks the calling
// thread (the user-interface thread) for the deadline at the most. The helper also ends
// itself a little past the deadline's worth of CPU time, and, on Linux, when the thread that
// started it ends: start it from a thread that lives as long as the program.

#include "ImageTask.h"

#include <QString>

namespace images {

struct HelperLimits
{
    int deadlineMs = 2000;
    quint32 memoryCapMB = 512;
};

HelperLimits helperLimits();
// For tests: tighter limits make the helper's failures reachable with ordinary images.
void setHelperLimits(const HelperLimits& limits);

// The helper is looked for beside the running program first; programs that live elsewhere
// (tests, benchmarks) name the file to use when it is not there.
void setHelperProgramFallback(const QString& file);
// The helper's file, or empty when there is none.
QString helperProgram();

// Runs one task in a fresh helper. Never raises; memoryCapMB and cpuLimitSeconds of the
// request are replaced by the limits'. Every Failed outcome writes one line to the debug
// output, and its reason says whether the image passed the limits (limitsReason()), the
// helper cannot be started, or its reply cannot be read (a helper of another build).
TaskReply runInHelper(TaskRequest request);

// Why a Failed task's image is not shown when it passed the helper's limits.
QString limitsReason();

// How many helpers were started so far (for tests: a picture kept is not drawn again).
quint64 helperRunCount();

} // namespace images
