#pragma once

// Finished runs on their way from the engine's threads to the view's completion step.

#include "RunResult.h"

#include <QString>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// One finished run: its input and its output as the engine reported them, each with one
// space appended, and what the view shows of them once worked out. The texts are set before
// the run is handed to another thread and never change; the rest belongs to the
// user-interface thread.
struct TCompletedRun
{
    TCompletedRun(QString input, QString output) : Input(std::move(input)), Output(std::move(output)) {}

    const QString Input;
    const QString Output;
    // Worked out while the next run of a working set goes on, or by the completion step.
    std::optional<TRunResult> Result;
    // In the result set and the output text.
    bool Shown = false;

    TRunResult& Prepared();
};

// The finished runs that wait for a completion step, in the order they were added. Any
// thread adds; the user-interface thread reads and removes from the front.
class TCompletedRuns
{
public:
    void Push(std::shared_ptr<TCompletedRun> run);
    // The run at that place from the front; null past the end.
    std::shared_ptr<TCompletedRun> At(std::size_t index) const;
    // Removes the first `count` runs (fewer when there are fewer).
    void PopFront(std::size_t count) noexcept;

private:
    mutable std::mutex FLock;
    std::deque<std::shared_ptr<TCompletedRun>> FRuns;
};
