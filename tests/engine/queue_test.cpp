/*
 * Covers TSimpleThreadedQueue's order and its cross-thread behaviour: timeouts, a monitor held by
 * another thread, a blocked taker woken by a later item, a wait that gives up nested monitor
 * levels, closing with waiters or items present, and destruction. MonitorHolder pins the monitor
 * on a helper thread so a test can see what other callers get while it is taken. Eventually polls
 * for conditions that another thread will bring about.
 */
#include "QStringPrinter.h"
#include "Tovik.SimpleThreadQueue.h"

#include <QString>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using Queue = TSimpleThreadedQueue<QString>;
using namespace std::chrono_literals;

// Holds a queue's monitor on another thread until released.
class MonitorHolder
{
public:
    // Blocks until the helper thread owns the monitor, so the test body starts with it held. The
    // promises and flag are declared before the thread, so they exist when it starts.
    explicit MonitorHolder(Queue& q)
        : thread([this, &q] {
              q.Enter(INFINITE);
              held.set_value();
              release.get_future().wait();
              q.Exit();
          })
    {
        held.get_future().wait();
    }
    ~MonitorHolder()
    {
        Release();
        thread.join();
    }
    void Release()
    {
        // The flag keeps a second call, such as the destructor's after an explicit Release, from
        // setting the promise twice, which would throw.
        if (!released) {
            released = true;
            release.set_value();
        }
    }

private:
    std::promise<void> held, release;
    bool released = false;
    std::thread thread;
};

// Waits until a condition that another thread will make true holds.
template <typename F> bool Eventually(F f)
{
    // Polls about once a millisecond for roughly five seconds, then returns one final check.
    for (int i = 0; i < 5000 && !f(); ++i)
        std::this_thread::sleep_for(1ms);
    return f();
}

TEST(TSimpleThreadedQueue, FirstInFirstOut)
{
    Queue q;
    EXPECT_FALSE(q.Closed());
    for (const char* s : {"a", "b", "c"})
        EXPECT_EQ(q.Enqueue(s, INFINITE), wrSignaled);
    EXPECT_EQ(q.Count(), 3);
    QString item;
    for (const char* s : {"a", "b", "c"}) {
        EXPECT_EQ(q.Dequeue(item, INFINITE), wrSignaled);
        EXPECT_EQ(item, s);
    }
    EXPECT_EQ(q.Count(), 0);
}

TEST(TSimpleThreadedQueue, TimeOuts)
{
    Queue q;
    QString item = "unchanged";
    // A zero timeout on an empty queue returns at once and leaves the output as it was.
    EXPECT_EQ(q.Dequeue(item, 0), wrTimeout);
    EXPECT_EQ(item, "unchanged");

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(q.Dequeue(item, 50), wrTimeout);
    // A finite timeout waits for about its full length before reporting.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 49ms);
    EXPECT_EQ(item, "unchanged");

    q.Enqueue("x", 0);
    EXPECT_EQ(q.Dequeue(item, 0), wrSignaled);
    EXPECT_EQ(item, "x");
}

TEST(TSimpleThreadedQueue, MonitorHeldElsewhere)
{
    Queue q;
    q.Enqueue("first", INFINITE);
    {
        MonitorHolder holder(q);
        // The timeout also bounds the wait for the monitor, so both calls fail while another
        // thread holds it, and "late" is never added.
        EXPECT_EQ(q.Enqueue("late", 30), wrTimeout);
        QString item = "unchanged";
        EXPECT_EQ(q.Dequeue(item, 30), wrTimeout);
        EXPECT_EQ(item, "unchanged");
        EXPECT_EQ(q.Count(), 1); // a snapshot, readable while the monitor is held
        // Enter(0) from a thread other than the holder fails at once.
        EXPECT_FALSE(q.Enter(0));

        // With INFINITE, taking the monitor waits for the holder.
        auto later = std::async(std::launch::async, [&] { return q.Enqueue("after", INFINITE); });
        EXPECT_EQ(later.wait_for(30ms), std::future_status::timeout);
        holder.Release();
        EXPECT_EQ(later.get(), wrSignaled);
    }
    QString item;
    q.Dequeue(item, 0);
    // "first" stays ahead of "after".
    EXPECT_EQ(item, "first");
    q.Dequeue(item, 0);
    EXPECT_EQ(item, "after");
}

TEST(TSimpleThreadedQueue, WaitingTakerGetsLaterItem)
{
    Queue q;
    QString item;
    auto taker = std::async(std::launch::async, [&] { return q.Dequeue(item, INFINITE); });
    EXPECT_EQ(taker.wait_for(30ms), std::future_status::timeout);
    EXPECT_EQ(q.Enqueue("hello", INFINITE), wrSignaled);
    EXPECT_EQ(taker.get(), wrSignaled);
    EXPECT_EQ(item, "hello");
}

// A wait gives up every level the holder took, so others can add while it waits.
TEST(TSimpleThreadedQueue, WaitReleasesNestedMonitor)
{
    Queue q;
    ASSERT_TRUE(q.Enter(INFINITE));
    // The test thread holds two levels. Dequeue must drop both while it waits, or the producer's
    // INFINITE Enqueue could never take the monitor.
    ASSERT_TRUE(q.Enter(0));
    auto producer = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(20ms);
        return q.Enqueue("in", INFINITE);
    });
    QString item;
    EXPECT_EQ(q.Dequeue(item, 5000), wrSignaled);
    EXPECT_EQ(item, "in");
    EXPECT_EQ(producer.get(), wrSignaled);
    // Both levels are held again after the wait returns, so two Exits are needed.
    q.Exit();
    q.Exit();
    // Fully released: another thread can take it at once.
    EXPECT_EQ(std::async(std::launch::async, [&] { return q.Enqueue("x", 0); }).get(), wrSignaled);
}

TEST(TSimpleThreadedQueue, CloseWakesWaitersAndEmpties)
{
    Queue q;
    QString a = "a0", b = "b0";
    auto t1 = std::async(std::launch::async, [&] { return q.Dequeue(a, INFINITE); });
    auto t2 = std::async(std::launch::async, [&] { return q.Dequeue(b, 10'000); });
    EXPECT_EQ(t1.wait_for(30ms), std::future_status::timeout);
    // Waiters with INFINITE and with a finite timeout are both woken with wrAbandoned, and their
    // outputs stay untouched.
    q.Close();
    EXPECT_EQ(t1.get(), wrAbandoned);
    EXPECT_EQ(t2.get(), wrAbandoned);
    EXPECT_EQ(a, "a0");
    EXPECT_EQ(b, "b0");

    Queue full;
    full.Enqueue("x", INFINITE);
    full.Enqueue("y", INFINITE);
    // Closing drops the queued items. Later Enqueue and Dequeue calls report wrAbandoned, and a
    // second Close leaves the queue closed.
    full.Close();
    EXPECT_TRUE(full.Closed());
    EXPECT_EQ(full.Count(), 0);
    EXPECT_EQ(full.Enqueue("z", INFINITE), wrAbandoned);
    EXPECT_EQ(full.Count(), 0);
    QString item = "unchanged";
    EXPECT_EQ(full.Dequeue(item, INFINITE), wrAbandoned);
    EXPECT_EQ(item, "unchanged");
    full.Close();
    EXPECT_TRUE(full.Closed());
}

// A taker that reaches the monitor after the flag is set, before the items are discarded,
// still gets nothing.
TEST(TSimpleThreadedQueue, TakerAfterCloseFlagGetsNothing)
{
    Queue q;
    q.Enqueue("a", INFINITE);
    q.Enqueue("b", INFINITE);
    QString item = "unchanged";
    std::future<TWaitResult> taker, closer;
    {
        MonitorHolder holder(q);
        taker = std::async(std::launch::async, [&] { return q.Dequeue(item, INFINITE); });
        std::this_thread::sleep_for(20ms); // lets the taker pass its first test
        closer = std::async(std::launch::async, [&] {
            q.Close();
            return wrSignaled;
        });
        // The closer sets the flag at once but then waits for the monitor, so both items stay
        // counted until the holder lets go.
        ASSERT_TRUE(Eventually([&] { return q.Closed(); }));
        EXPECT_EQ(q.Count(), 2);
    }
    // Once the holder lets go, the taker finds the flag set and reports wrAbandoned without taking
    // "a".
    EXPECT_EQ(taker.get(), wrAbandoned);
    closer.get();
    EXPECT_EQ(item, "unchanged");
    EXPECT_EQ(q.Count(), 0);
}

TEST(TSimpleThreadedQueue, DestroyDiscardsItems)
{
    auto payload = std::make_shared<int>(1);
    std::weak_ptr<int> watch = payload;
    {
        TSimpleThreadedQueue<std::shared_ptr<int>> q;
        q.Enqueue(payload, INFINITE);
        payload.reset();
        EXPECT_FALSE(watch.expired());
    }
    // Destroying the queue releases the items it still holds, so the last owner of the payload
    // goes.
    EXPECT_TRUE(watch.expired());
}

} // namespace
