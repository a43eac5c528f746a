/*
 * Stress-tests TSimpleThreadedQueue under contention. Each round starts producers, consumers and a
 * thread that grabs the monitor, closes the queue while traffic still runs, and then checks the
 * bookkeeping. Producers count only the items whose Enqueue signalled. Consumers log the producer
 * and sequence number they parse from each item. The closing thread counts what is still queued
 * while it alone holds the monitor. After every thread has joined, the logged items plus that
 * count must equal the accepted items.
 */
#include "Tovik.SimpleThreadQueue.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace {

using Queue = TSimpleThreadedQueue<QString>;
using namespace std::chrono_literals;

uint32_t PickTimeout(std::mt19937& rng)
{
    // Zero tries once without waiting, INFINITE waits as long as needed, and 1 or 3 give short
    // waits, so timeout, success and abandon paths all occur.
    static const uint32_t choices[] = {0, 1, 3, INFINITE};
    return choices[rng() % 4];
}

QString ItemText(int producer, int seq)
{
    // Consumers split this producer:sequence form back apart at the colon.
    return QString::number(producer) + u':' + QString::number(seq);
}

// Producers, consumers and a thread that grabs the monitor run until two closers close the
// queue mid-traffic. Every accepted item must come out exactly once or be discarded by the close,
// and each consumer must see each producer's items in order.
TEST(TSimpleThreadedQueueStress, NoItemLostOrDuplicatedAcrossCloses)
{
    constexpr int Rounds = 25;
    constexpr int Producers = 4;
    constexpr int Consumers = 4;
    constexpr int MaxPerProducer = 20'000;

    for (int round = 0; round < Rounds; ++round) {
        Queue q;
        std::vector<int> accepted(Producers, 0);
        std::vector<std::vector<std::pair<int, int>>> taken(Consumers);
        std::atomic<bool> stopGrabbing{false};
        std::vector<std::thread> threads;

        for (int p = 0; p < Producers; ++p)
            threads.emplace_back([&, p] {
                std::mt19937 rng(round * 100 + p);
                int seq = 0;
                while (seq < MaxPerProducer) {
                    const TWaitResult r = q.Enqueue(ItemText(p, seq), PickTimeout(rng));
                    if (r == wrAbandoned)
                        break;
                    // A timeout retries the same number, so seq also counts accepted items.
                    // accepted[p] is read only after the join.
                    if (r == wrSignaled)
                        ++seq;
                    else
                        ASSERT_EQ(r, wrTimeout);
                }
                accepted[p] = seq;
            });
        for (int c = 0; c < Consumers; ++c)
            threads.emplace_back([&, c] {
                std::mt19937 rng(round * 100 + 50 + c);
                for (;;) {
                    // A fresh null string each pass lets a timed-out Dequeue be checked for
                    // leaving its output untouched.
                    QString item;
                    const TWaitResult r = q.Dequeue(item, PickTimeout(rng));
                    if (r == wrAbandoned)
                        break;
                    if (r == wrTimeout) {
                        ASSERT_TRUE(item.isNull());
                        continue;
                    }
                    ASSERT_EQ(r, wrSignaled);
                    const qsizetype colon = item.indexOf(u':');
                    ASSERT_GT(colon, 0);
                    taken[c].emplace_back(item.left(colon).toInt(), item.mid(colon + 1).toInt());
                    (void)q.Count(); // snapshots, read without the monitor
                    (void)q.Closed();
                }
            });
        threads.emplace_back([&] {
            std::mt19937 rng(round * 100 + 99);
            while (!stopGrabbing.load()) {
                if (q.Enter(PickTimeout(rng))) {
                    // A second Enter by the same thread checks that the monitor nests, and each
                    // Enter that succeeded needs its own Exit.
                    const bool nested = q.Enter(0);
                    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 500));
                    if (nested)
                        q.Exit();
                    q.Exit();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 500));
            }
        });

        std::this_thread::sleep_for(std::chrono::milliseconds(2 + round % 7));
        // One closer takes the monitor and counts what the close will discard; the other races
        // it with a plain Close that sets the flag and then waits for the monitor.
        ASSERT_TRUE(q.Enter(INFINITE));
        std::thread plainCloser([&] { q.Close(); });
        // Odd rounds wait until the plain closer has set the flag first. Even rounds let it arrive
        // at any point.
        if (round % 2)
            while (!q.Closed())
                std::this_thread::yield();
        const int discarded = q.Count();
        // Close from the holder must work whether or not the flag is already set; Exit then lets
        // the plain closer finish.
        q.Close();
        q.Exit();
        plainCloser.join();
        // Set only after both closes, so grabbing continues through the close.
        stopGrabbing = true;
        for (std::thread& t : threads)
            t.join();

        EXPECT_TRUE(q.Closed());
        EXPECT_EQ(q.Count(), 0);

        std::vector<std::vector<bool>> seen(Producers);
        for (int p = 0; p < Producers; ++p)
            seen[p].assign(accepted[p], false);
        long long total = 0;
        for (int c = 0; c < Consumers; ++c) {
            // Order is checked per consumer: within one consumer's log, each producer's numbers
            // must rise.
            std::vector<int> last(Producers, -1);
            for (const auto& [p, seq] : taken[c]) {
                ASSERT_TRUE(p >= 0 && p < Producers);
                ASSERT_LT(seq, accepted[p]) << "an item that was never accepted";
                ASSERT_FALSE(seen[p][seq]) << "item " << p << ":" << seq << " came out twice";
                seen[p][seq] = true;
                ASSERT_GT(seq, last[p]) << "out of order";
                last[p] = seq;
                ++total;
            }
        }
        long long acceptedTotal = 0;
        for (int n : accepted)
            acceptedTotal += n;
        EXPECT_EQ(total + discarded, acceptedTotal) << "round " << round;
    }
}

} // namespace
