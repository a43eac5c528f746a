// The hand-over of steps and messages to the user-interface thread.

#include "ConsoleTestSupport.h"

#include "ThreadQueue.h"

#include <atomic>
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

TEST(ThreadQueue, OnTheUIThreadAStepRunsAtOnce)
{
    Receiver context;
    TThreadQueue queue(&context);
    bool ran = false;
    queue.Queue([&] { ran = true; });
    EXPECT_TRUE(ran);

    queue.Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, 7));
    EXPECT_TRUE(context.seen.empty()) << "a message is handled later, from the event loop";
    ASSERT_TRUE(WaitFor([&] { return !context.seen.empty(); }));
    EXPECT_EQ(context.seen, std::vector<int>{7});
}

TEST(ThreadQueue, FromOtherThreadsInOrderWithoutWaiting)
{
    // Steps and messages from one thread reach the context in the order they were handed
    // over: step i leaves 2i, message i leaves 2i+1 in one record.
    auto* context = new Receiver;
    auto* queue = new TThreadQueue(context);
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
    auto* queue = new TThreadQueue(context);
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
    auto* queue = new TThreadQueue(context);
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
