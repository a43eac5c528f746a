/*
 * Drives TStopWatch through a TStopWatchClock whose three functions come from FakeClock, so every
 * start and stop stamp is a number the test sets. A clock with a frequency is a tick counter
 * converted to milliseconds; one without falls back to milliseconds read directly. The tests pin
 * down the text of Elapsed, the arithmetic of repeated Start and Stop, truncation toward zero and
 * exactness with large tick counts. The last two tests use the system's clock for real.
 */
#include "QStringPrinter.h"
#include "Tovik.StopWatch.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A clock the test moves by hand; with no frequency it stands for a system without a counter.
struct FakeClock
{
    // Held by shared pointer so the lambdas copied into each TStopWatchClock see later calls to
    // set.
    std::shared_ptr<int64_t> now = std::make_shared<int64_t>(0);
    TStopWatchClock make(std::optional<int64_t> frequency) const
    {
        TStopWatchClock c;
        c.QueryFrequency = [frequency] {
            return frequency;
        };
        // Counter and millisecond readings return the same value, so the numbers are the same
        // whichever source the watch uses.
        c.ReadCounter = [n = now] {
            return *n;
        };
        c.ReadLocalMilliseconds = [n = now] {
            return *n;
        };
        return c;
    }
    void set(int64_t value) const { *now = value; }
};

TEST(TStopWatch, NeverStarted)
{
    FakeClock clock;
    clock.set(5000);
    // Not started at construction, the watch reports zero even though the clock already reads
    // 5000.
    const TStopWatch sw(false, clock.make(1000));
    EXPECT_FALSE(sw.IsRunning());
    EXPECT_EQ(sw.ElapsedTicks(), 0);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 0);
    EXPECT_EQ(sw.Elapsed(), "0 days, 00:00:00.0");
}

// Frequency 1000 makes a tick a millisecond, and starting at 10^12 shows that only the difference
// counts. The text gives days, then hours, minutes and seconds padded to two digits, then
// milliseconds unpadded: 61005 ms gives "01:01.5". A negative span shows its sign only on a
// nonzero day count: -1500 loses it, while -90,000,000 is -1 day and one hour, "-1 days,
// 01:00:00.0".
TEST(TStopWatch, ElapsedText)
{
    const struct
    {
        int64_t ms;
        const char* text;
    } cases[] = {
        {0, "0 days, 00:00:00.0"},
        {1500, "0 days, 00:00:01.500"},
        {61005, "0 days, 00:01:01.5"},
        {61500, "0 days, 00:01:01.500"},
        {86'399'999, "0 days, 23:59:59.999"},
        {86'400'000, "1 days, 00:00:00.0"},
        {90'000'000, "1 days, 01:00:00.0"},
        {-1500, "0 days, 00:00:01.500"},
        {-90'000'000, "-1 days, 01:00:00.0"},
        {400LL * 86'400'000 + 1, "400 days, 00:00:00.1"},
    };
    FakeClock clock;
    for (const auto& c : cases) {
        TStopWatch sw(false, clock.make(1000));
        clock.set(1'000'000'000'000);
        sw.Start();
        clock.set(1'000'000'000'000 + c.ms);
        sw.Stop();
        EXPECT_EQ(sw.ElapsedMilliseconds(), c.ms);
        EXPECT_EQ(sw.Elapsed(), c.text) << c.ms;
    }
}

TEST(TStopWatch, StartStopSequences)
{
    FakeClock clock;
    clock.set(100);
    // Started at construction, at clock 100.
    TStopWatch sw(true, clock.make(1000));
    EXPECT_TRUE(sw.IsRunning());
    clock.set(400);
    EXPECT_EQ(sw.ElapsedTicks(), -100); // never reads the clock: stop stamp is still 0
    sw.Stop();
    EXPECT_FALSE(sw.IsRunning());
    // Stop at 400: 400 - 100 = 300.
    EXPECT_EQ(sw.ElapsedMilliseconds(), 300);

    // A second Stop extends the same interval.
    clock.set(900);
    sw.Stop();
    // 900 - 100: the start stamp from construction is kept.
    EXPECT_EQ(sw.ElapsedMilliseconds(), 800);

    // Start after Stop, read before the next Stop: old stop minus new start.
    clock.set(2400);
    sw.Start();
    EXPECT_TRUE(sw.IsRunning());
    // 900 - 2400 = -1500, and with zero days the text drops the sign.
    EXPECT_EQ(sw.ElapsedMilliseconds(), -1500);
    EXPECT_EQ(sw.Elapsed(), "0 days, 00:00:01.500");
}

TEST(TStopWatch, FrequencyAndTruncation)
{
    FakeClock clock;
    // Three ticks a second: 2 ticks are 666.67 ms, truncated to 666. Any given frequency counts as
    // high resolution.
    TStopWatch slow(false, clock.make(3));
    EXPECT_TRUE(slow.IsHighResolution());
    slow.Start();
    clock.set(2);
    slow.Stop();
    EXPECT_EQ(slow.ElapsedTicks(), 2);
    EXPECT_EQ(slow.ElapsedMilliseconds(), 666);

    clock.set(0);
    slow.Start();
    clock.set(-2);
    slow.Stop();
    EXPECT_EQ(slow.ElapsedMilliseconds(), -666); // toward zero

    // Nanosecond ticks over a year still give exact milliseconds.
    const int64_t year = 365LL * 86'400'000'000'000;
    TStopWatch fine(false, clock.make(1'000'000'000));
    clock.set(0);
    fine.Start();
    // About 3.15e16 ticks; multiplying by 1000 before dividing would pass the int64 limit of about
    // 9.2e18, so the exact answer shows the conversion avoids that product. The extra 1,999,999 ns
    // truncate to 1 ms.
    clock.set(year + 1'999'999);
    fine.Stop();
    EXPECT_EQ(fine.ElapsedMilliseconds(), 365LL * 86'400'000 + 1);
    EXPECT_EQ(fine.Elapsed(), "365 days, 00:00:00.1");
}

TEST(TStopWatch, WithoutCounterUsesMilliseconds)
{
    FakeClock clock;
    // With no frequency the watch is not high resolution and its ticks are the millisecond
    // readings: 1260 - 10 = 1250.
    TStopWatch sw(false, clock.make(std::nullopt));
    EXPECT_FALSE(sw.IsHighResolution());
    clock.set(10);
    sw.Start();
    clock.set(1260);
    sw.Stop();
    EXPECT_EQ(sw.ElapsedTicks(), 1250);
    EXPECT_EQ(sw.ElapsedMilliseconds(), 1250);

    // The system's fallback is the local clock in milliseconds.
    TStopWatchClock local;
    local.QueryFrequency = [] {
        return std::optional<int64_t>();
    };
    TStopWatch wall(false, local);
    wall.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wall.Stop();
    // The bound is 15, not 20, leaving room for a coarse local clock.
    EXPECT_GE(wall.ElapsedMilliseconds(), 15);
}

TEST(TStopWatch, SystemCounter)
{
    // Default clock; the 20,000,000-tick bound for 20 ms requires at least a billion ticks a
    // second.
    TStopWatch sw(true);
    EXPECT_TRUE(sw.IsHighResolution());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sw.Stop();
    EXPECT_GE(sw.ElapsedMilliseconds(), 20);
    EXPECT_GE(sw.ElapsedTicks(), 20'000'000);
}

} // namespace
