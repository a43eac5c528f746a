// The hand-over of steps and messages to the user-interface thread.

#include "ConsoleTestSupport.h"

#include "ThreadQueue.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace console_test;

namespace {

class Receiver : public QObject
{
public:
    std::vector<int> seen;

protected:
    void customEvent(QEvent* e) override { seen.push_back(static_cast<TEngineMessage*>(e)->LParam); }
};

} // namespace

TEST(ThreadQueue, OnTheUIThreadAStepRunsAtOnceAfterWhatCameBefore)
{
    Receiver context;
    TThreadQueue queue(&context, QStringLiteral("step failed"));
    queue.Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 7));
    EXPECT_TRUE(context.seen.empty()) << "a message waits for the event loop";
    // A step comes after the message handed over before it, and runs at once.
    queue.Queue([&] { context.seen.push_back(8); });
    EXPECT_EQ(context.seen, (std::vector<int>{7, 8}));

    queue.Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 9));
    ASSERT_TRUE(WaitFor([&] { return context.seen.size() == 3; }));
    EXPECT_EQ(context.seen.back(), 9);
}

// A message whose handler runs an event loop (a modal prompt) leaves the ones after it to that
// loop: they are not kept back until it ends.
TEST(ThreadQueue, WhatComesAfterAMessageReachesAnEventLoopItsHandlerRuns)
{
    class Prompting : public Receiver
    {
    protected:
        void customEvent(QEvent* e) override
        {
            Receiver::customEvent(e);
            if (seen.size() == 1)
                WaitFor([this] { return seen.size() == 3; }, 5000);
        }
    } context;
    TThreadQueue queue(&context, QStringLiteral("step failed"));
    for (int i = 1; i <= 3; ++i)
        queue.Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, i));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return context.seen.size() == 3; }));
    EXPECT_EQ(context.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_LT(clock.elapsed(), 5000) << "the later messages waited for the first one's loop to end";
}

TEST(ThreadQueue, NothingRunsInsideAHoldOrInsideAStep)
{
    // An engine that completes inside Run hands over the step that starts the next run, which
    // completes inside Run in turn: each step must run after the one before, never inside it.
    Receiver context;
    TThreadQueue queue(&context, QStringLiteral("step failed"));
    std::vector<int>& order = context.seen;
    int depth = 0;
    int deepest = 0;
    std::function<void(int)> chain = [&](int i) {
        TThreadQueue::THold hold(queue);
        ++depth;
        deepest = std::max(deepest, depth);
        order.push_back(i);
        queue.Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, -i));
        if (i < 1000)
            queue.Queue([&chain, i] { chain(i + 1); });
        --depth;
    };
    {
        TThreadQueue::THold hold(queue);
        chain(1);
        EXPECT_EQ(order, std::vector<int>{1}) << "nothing runs while held";
    }
    ASSERT_EQ(order.size(), 2000u) << "the last hold to go delivers, in order";
    for (int i = 1; i <= 1000; ++i) {
        EXPECT_EQ(order[2 * (i - 1)], i);
        EXPECT_EQ(order[2 * (i - 1) + 1], -i);
    }
    EXPECT_EQ(deepest, 1);
}

TEST(ThreadQueue, FromOtherThreadsInOrderWithoutWaiting)
{
    // Steps and messages from one thread reach the context in the order they were handed
    // over: step i leaves 2i, message i leaves 2i+1 in one record.
    auto* context = new Receiver;
    auto* queue = new TThreadQueue(context, QStringLiteral("step failed"));
    std::vector<int>& order = context->seen;
    constexpr int kCount = 2000;
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            queue->Queue([&order, i] { order.push_back(2 * i); });
            queue->Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 2 * i + 1));
        }
        producerDone = true;
    });
    // The producer never waits for the user-interface thread, which is busy joining it.
    producer.join();
    EXPECT_TRUE(producerDone);
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(WaitFor([&] { return order.size() == 2 * kCount; }));
    std::vector<int> expected(2 * kCount);
    for (int i = 0; i < 2 * kCount; ++i)
        expected[i] = i;
    EXPECT_EQ(order, expected);
    delete context;
}

TEST(ThreadQueue, AStepThatOpensADialogDoesNotHoldBackLaterOnes)
{
    // A modal loop inside a step keeps handling what arrives after it, in order.
    auto* context = new Receiver;
    auto* queue = new TThreadQueue(context, QStringLiteral("step failed"));
    std::vector<int>& order = context->seen;
    bool later = false;
    std::thread first([&] {
        queue->Queue([&] {
            order.push_back(0);
            std::thread second([&] {
                queue->Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 1));
                queue->Queue([&] { later = true; });
            });
            second.join();
            EXPECT_TRUE(WaitFor([&] { return later; }, 2000));
        });
    });
    first.join();
    ASSERT_TRUE(WaitFor([&] { return later; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    delete context;
}

TEST(ThreadQueue, PendingStepsAndMessagesDieWithTheContext)
{
    auto* context = new Receiver;
    auto* queue = new TThreadQueue(context, QStringLiteral("step failed"));
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    bool ran = false;
    std::thread producer([&, keep = std::move(alive)]() mutable {
        queue->Queue([&ran, keep] { ran = true; });
        queue->Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 1));
        keep.reset();
    });
    producer.join();
    delete context; // before the event loop ran the step
    WaitFor([] { return false; }, 20);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired()) << "the dropped step's captures are released";
}

TEST(ThreadQueue, AStepThatRaisesIsReportedAndTheRestRunInOrder)
{
    // Wherever the list is delivered, a step's exception stops at that step: in the event loop
    // it must not cross Qt, and at the end of a hold it must not leave a destructor.
    enum class Path
    {
        AtOnce,
        EventLoop,
        HoldEnds
    };
    const struct
    {
        const char* name;
        Path path;
    } cases[] = {
        {"at once, on the user-interface thread", Path::AtOnce},
        {"from the event loop", Path::EventLoop},
        {"as a hold ends", Path::HoldEnds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        Receiver context;
        TThreadQueue queue(&context, QStringLiteral("step failed"));
        std::vector<int>& order = context.seen;
        const auto handOver = [&] {
            queue.Queue([&] {
                order.push_back(1);
                throw std::runtime_error("step");
            });
            queue.Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 2));
            queue.Queue([&] { order.push_back(3); });
        };
        switch (c.path) {
        case Path::AtOnce:
            handOver();
            ASSERT_TRUE(WaitFor([&] { return order.size() == 3; }));
            break;
        case Path::EventLoop:
            std::thread(handOver).join();
            ASSERT_TRUE(WaitFor([&] { return order.size() == 3; }));
            break;
        case Path::HoldEnds: {
            {
                TThreadQueue::THold hold(queue);
                handOver();
                EXPECT_TRUE(order.empty());
            }
            break;
        }
        }
        EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(debug.Lines(), QStringList{QStringLiteral("step failed")});
    }
}
