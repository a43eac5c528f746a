/*
 * Holds finished runs under one lock, so any thread may push while the user-interface thread reads
 * by index and drops from the front; each run prepares its result once, on first use.
 */
#include "CompletedRuns.h"

#include <algorithm>

TRunResult& TCompletedRun::Prepared()
{
    if (!Result)
        Result = TRunResult::Prepare(Input, Output);
    return *Result;
}

void TCompletedRuns::Push(std::shared_ptr<TCompletedRun> run)
{
    std::lock_guard<std::mutex> guard(FLock);
    FRuns.push_back(std::move(run));
}

std::shared_ptr<TCompletedRun> TCompletedRuns::At(std::size_t index) const
{
    std::lock_guard<std::mutex> guard(FLock);
    return index < FRuns.size() ? FRuns[index] : nullptr;
}

void TCompletedRuns::PopFront(std::size_t count) noexcept
{
    std::lock_guard<std::mutex> guard(FLock);
    // Clamping count to the size keeps the erase in range when fewer runs wait.
    FRuns.erase(FRuns.begin(), FRuns.begin() + std::ptrdiff_t(std::min(count, FRuns.size())));
}
