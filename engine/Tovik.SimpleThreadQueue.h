#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

enum TWaitResult
{
    wrSignaled = 0,
    wrTimeout = 1,
    wrAbandoned = 2,
    wrError,
    wrIOCompletion
};

// The platform headers of some systems define it as a macro with the same value.
#ifndef INFINITE
constexpr uint32_t INFINITE = 0xFFFFFFFF;
#endif

// An object monitor: a lock its holder may take again, with time-outs, and wait / pulse /
// pulse-all. A wait gives up every level the holder took and takes them all back, without a
// time limit, before it returns. Built from a plain mutex and condition variables (rather than
// a timed mutex) so that ThreadSanitizer sees every hand-over, timed ones included.
class TObjectMonitor
{
public:
    // Waits at most Timeout ms for the monitor (INFINITE: no limit); false when it is not had.
    bool Enter(uint32_t Timeout)
    {
        std::unique_lock<std::mutex> guard(FState);
        const std::thread::id self = std::this_thread::get_id();
        if (FDepth > 0 && FOwner == self) {
            ++FDepth;
            return true;
        }
        const auto isFree = [this] {
            return FDepth == 0;
        };
        if (Timeout == INFINITE)
            FFreed.wait(guard, isFree);
        else if (!FFreed.wait_for(guard, std::chrono::milliseconds(Timeout), isFree))
            return false;
        FOwner = self;
        FDepth = 1;
        return true;
    }

    // Gives up one level; the caller holds the monitor.
    void Exit()
    {
        std::lock_guard<std::mutex> guard(FState);
        if (--FDepth == 0) {
            FOwner = std::thread::id();
            // Every taker re-tests, so no wake-up can be swallowed by one that has timed out.
            FFreed.notify_all();
        }
    }

    // The caller holds the monitor. True when pulsed, false when Timeout ms passed first.
    bool Wait(uint32_t Timeout)
    {
        std::unique_lock<std::mutex> guard(FState);
        const std::thread::id self = FOwner;
        const int levels = FDepth;
        FOwner = std::thread::id();
        FDepth = 0;
        FFreed.notify_all();
        ++FWaiting;
        const auto pulsed = [this] {
            return FPending > 0;
        };
        bool gotPulse = true;
        if (Timeout == INFINITE)
            FPulsed.wait(guard, pulsed);
        else
            gotPulse = FPulsed.wait_for(guard, std::chrono::milliseconds(Timeout), pulsed);
        --FWaiting;
        if (gotPulse)
            --FPending;
        FFreed.wait(guard, [this] { return FDepth == 0; });
        FOwner = self;
        FDepth = levels;
        return gotPulse;
    }

    // Wakes one waiting thread; lost when none waits. The caller holds the monitor.
    void Pulse()
    {
        std::lock_guard<std::mutex> guard(FState);
        if (FPending < FWaiting) {
            ++FPending;
            FPulsed.notify_all();
        }
    }

    // Wakes every waiting thread. The caller holds the monitor.
    void PulseAll()
    {
        std::lock_guard<std::mutex> guard(FState);
        FPending = FWaiting;
        FPulsed.notify_all();
    }

private:
    std::mutex FState;
    std::condition_variable FFreed;
    std::condition_variable FPulsed;
    std::thread::id FOwner;
    int FDepth = 0;
    int FWaiting = 0; // threads inside Wait
    int FPending = 0; // pulses given but not yet taken, never more than FWaiting
};

// A first-in first-out queue shared by threads and guarded by its own monitor. Closing empties
// the queue and wakes every waiter; the change is one way.
template <typename T> class TSimpleThreadedQueue
{
public:
    TSimpleThreadedQueue() = default;
    TSimpleThreadedQueue(const TSimpleThreadedQueue&) = delete;
    TSimpleThreadedQueue& operator=(const TSimpleThreadedQueue&) = delete;
    // Only when no other thread is inside, or can still enter, an operation.
    ~TSimpleThreadedQueue() { Close(); }

    TWaitResult Enqueue(const T& Item, uint32_t Timeout)
    {
        if (FClosed.load())
            return wrAbandoned;
        if (!FMonitor.Enter(Timeout))
            return wrTimeout;
        Held held(FMonitor);
        if (FClosed.load())
            return wrAbandoned;
        FItems.push_back(Item);
        FCount.store(static_cast<int>(FItems.size()));
        FMonitor.Pulse();
        return wrSignaled;
    }

    // Item is assigned only when the result is wrSignaled.
    TWaitResult Dequeue(T& Item, uint32_t Timeout)
    {
        if (FClosed.load())
            return wrAbandoned;
        const auto started = std::chrono::steady_clock::now();
        if (!FMonitor.Enter(Timeout))
            return wrTimeout;
        Held held(FMonitor);
        while (!FClosed.load() && FItems.empty()) {
            // Time spent taking the monitor and in earlier waits counts against Timeout,
            // INFINITE included.
            const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count();
            const int64_t remaining = std::max<int64_t>(int64_t(Timeout) - elapsed, 0);
            if (!FMonitor.Wait(static_cast<uint32_t>(remaining)))
                return wrTimeout;
        }
        if (FClosed.load())
            return wrAbandoned;
        Item = std::move(FItems.front());
        FItems.pop_front();
        FCount.store(static_cast<int>(FItems.size()));
        return wrSignaled;
    }

    void Close()
    {
        if (FClosed.exchange(true))
            return;
        FMonitor.Enter(INFINITE);
        Held held(FMonitor);
        FItems.clear();
        FCount.store(0);
        FMonitor.PulseAll();
    }

    // Both are snapshots when read without the monitor.
    bool Closed() const { return FClosed.load(); }
    int Count() const { return FCount.load(); }

    // The queue's monitor, for callers that must hold it across operations: Enter waits at most
    // Timeout ms (INFINITE: no limit) and nests; each successful Enter needs one Exit.
    bool Enter(uint32_t Timeout) { return FMonitor.Enter(Timeout); }
    void Exit() { FMonitor.Exit(); }

private:
    // Gives up one level of the monitor when the operation leaves, also by an exception.
    struct Held
    {
        TObjectMonitor& monitor;
        explicit Held(TObjectMonitor& m) : monitor(m) {}
        ~Held() { monitor.Exit(); }
    };

    TObjectMonitor FMonitor;
    std::deque<T> FItems;
    std::atomic<bool> FClosed{false};
    std::atomic<int> FCount{0};
};
