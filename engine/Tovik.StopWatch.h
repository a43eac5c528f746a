#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Where a stopwatch takes its time stamps. Any function left empty uses the system's.
struct TStopWatchClock
{
    // Ticks per second of the high-resolution counter, or nothing when there is none.
    std::function<std::optional<int64_t>()> QueryFrequency;
    // The high-resolution counter's current value.
    std::function<int64_t()> ReadCounter;
    // The local date and time in whole milliseconds: the stamps when there is no counter.
    std::function<int64_t()> ReadLocalMilliseconds;

    // steady_clock at 10^9 ticks a second, and the local wall clock.
    static TStopWatchClock System();
};

// Times one interval at a time; one thread, no lock.
class TStopWatch
{
public:
    explicit TStopWatch(bool startOnCreate = false);
    TStopWatch(bool startOnCreate, TStopWatchClock clock);

    void Start();
    void Stop();

    bool IsHighResolution() const { return fIsHighResolution; }
    bool IsRunning() const { return fIsRunning; }
    // The stored stamps' difference; never reads the clock, so it is stale while running.
    int64_t ElapsedTicks() const { return fStopCount - fStartCount; }
    // Ticks x 1000 / frequency, truncated toward zero.
    int64_t ElapsedMilliseconds() const;
    // "%d days, hh:nn:ss.z": whole days, then the time of day of |ms| with unpadded milliseconds.
    QString Elapsed() const;

private:
    int64_t GetTimeStamp() const;

    TStopWatchClock fClock;
    int64_t fFrequency = 0;
    bool fIsRunning = false;
    bool fIsHighResolution = false;
    int64_t fStartCount = 0;
    int64_t fStopCount = 0;
};
