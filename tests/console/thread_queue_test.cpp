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
    auto* context = new Receiver;
    auto* queue = new TThreadQueue(context);
    std::vector<int> steps;
    constexpr int kCount = 2000;
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            queue->Queue([&steps, i] { steps.push_back(i); });
            queue->Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, 0, i));
        }
        producerDone = true;
    });
    // The producer never waits for the user-interface thread, which is busy joining it.
    producer.join();
    EXPECT_TRUE(producerDone);
    EXPECT_TRUE(steps.empty());

    ASSERT_TRUE(WaitFor([&] { return context->seen.size() == kCount; }));
    std::vector<int> expected(kCount);
    for (int i = 0; i < kCount; ++i)
        expected[i] = i;
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(context->seen, expected);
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
