/*
 * Builds the system clock from steady_clock and Qt's local time, and implements a stopwatch that
 * stamps start and stop with it. The constructor fills any empty clock function with the system
 * one, asks for the frequency once, and from then on uses either counter ticks or local
 * milliseconds (frequency 1000) for every stamp. Start and Stop only store stamps; the elapsed
 * values are computed from the stored pair alone.
 */
#include "Tovik.StopWatch.h"

#include <QDateTime>
#include <chrono>

TStopWatchClock TStopWatchClock::System()
{
    TStopWatchClock c;
    c.QueryFrequency = []() -> std::optional<int64_t> {
        using period = std::chrono::steady_clock::period;
        // Ticks per second is the period's denominator over its numerator; a nanosecond period
        // gives 10^9.
        return period::den / period::num;
    };
    c.ReadCounter = [] {
        return static_cast<int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    };
    c.ReadLocalMilliseconds = [] {
        const QDateTime now = QDateTime::currentDateTime();
        // The UTC offset is added so that the value counts local time rather than UTC milliseconds
        // since the epoch.
        return now.toMSecsSinceEpoch() + int64_t(now.offsetFromUtc()) * 1000;
    };
    return c;
}

TStopWatch::TStopWatch(bool startOnCreate) : TStopWatch(startOnCreate, TStopWatchClock::System()) {}

TStopWatch::TStopWatch(bool startOnCreate, TStopWatchClock clock) : fClock(std::move(clock))
{
    const TStopWatchClock system = TStopWatchClock::System();
    if (!fClock.QueryFrequency)
        fClock.QueryFrequency = system.QueryFrequency;
    if (!fClock.ReadCounter)
        fClock.ReadCounter = system.ReadCounter;
    if (!fClock.ReadLocalMilliseconds)
        fClock.ReadLocalMilliseconds = system.ReadLocalMilliseconds;

    const std::optional<int64_t> frequency = fClock.QueryFrequency();
    // With no frequency, stamps become local milliseconds and the frequency 1000, so
    // ElapsedMilliseconds needs no separate case.
    fIsHighResolution = frequency.has_value();
    fFrequency = fIsHighResolution ? *frequency : 1000;
    if (startOnCreate)
        Start();
}

int64_t TStopWatch::GetTimeStamp() const
{
    return fIsHighResolution ? fClock.ReadCounter() : fClock.ReadLocalMilliseconds();
}

void TStopWatch::Start()
{
    fStartCount = GetTimeStamp();
    fIsRunning = true;
}

void TStopWatch::Stop()
{
    fStopCount = GetTimeStamp();
    fIsRunning = false;
}

int64_t TStopWatch::ElapsedMilliseconds() const
{
    // Split so that nanosecond ticks do not overflow the x1000 after a few months; the result
    // equals ticks * 1000 / frequency truncated toward zero.
    const int64_t ticks = ElapsedTicks();
    const int64_t whole = ticks / fFrequency;
    const int64_t rest = ticks % fFrequency;
    // For example, 2,500,000,001 ticks at 10^9 give whole 2 and rest 500,000,001, so 2000 + 500 =
    // 2500.
    return whole * 1000 + rest * 1000 / fFrequency;
}

QString TStopWatch::Elapsed() const
{
    constexpr uint64_t msPerDay = 86'400'000;
    const int64_t ms = ElapsedMilliseconds();
    // Division truncates toward zero, so the days keep their sign: -90,000,000 ms gives -1 days
    // and time 01:00:00.0.
    const int64_t days = ms / int64_t(msPerDay);
    // The time of day is printed without a sign, also for a negative interval.
    const uint64_t magnitude = ms < 0 ? 0 - uint64_t(ms) : uint64_t(ms);
    const uint64_t ofDay = magnitude % msPerDay;
    const QString time = QStringLiteral("%1:%2:%3.%4")
                             .arg(ofDay / 3'600'000, 2, 10, QChar(u'0'))
                             .arg(ofDay / 60'000 % 60, 2, 10, QChar(u'0'))
                             .arg(ofDay / 1000 % 60, 2, 10, QChar(u'0'))
                             .arg(ofDay % 1000);
    return QStringLiteral("%1 days, %2").arg(days).arg(time);
}
