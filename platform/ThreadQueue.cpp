#include "ThreadQueue.h"

#include "DebugOutput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <exception>

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

TThreadQueue::TThreadQueue(QObject* context, QString failureLine)
    : QObject(context), FContext(context), FFailureLine(std::move(failureLine))
{}

TThreadQueue::~TThreadQueue() = default;

void TThreadQueue::Queue(std::function<void()> step)
{
    if (Append(Item{std::move(step), nullptr}))
        Deliver();
    else
        Wake();
}

void TThreadQueue::Post(QEvent* event)
{
    Append(Item{{}, std::unique_ptr<QEvent>(event)});
    Wake();
}

void TThreadQueue::Close()
{
    std::deque<Item> dropped;
    std::lock_guard<std::mutex> guard(FLock);
    FClosed = true;
    dropped.swap(FPending);
}

bool TThreadQueue::Append(Item item)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (FClosed)
            return false;
        FPending.push_back(std::move(item));
    }
    return IsMainThread() && FHeld == 0 && FDelivering == 0;
}

void TThreadQueue::Wake()
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        if (FClosed || std::exchange(FWakePosted, true))
            return;
    }
    // At most one wake-up waits at a time; it delivers everything in the list.
    QMetaObject::invokeMethod(this, "RunPending", Qt::QueuedConnection);
}

void TThreadQueue::RunPending()
{
    // This wake-up is spent: what arrives from now on posts the next one, so a modal loop
    // inside a step still gets the later items, taken in order from the same list.
    {
        std::lock_guard<std::mutex> guard(FLock);
        FWakePosted = false;
    }
    // Inside a hold the last release delivers.
    if (FHeld == 0)
        Deliver();
}

void TThreadQueue::Deliver()
{
    // A step may end the context, and this queue with it.
    const QPointer<TThreadQueue> alive(this);
    ++FDelivering;
    struct Leave
    {
        const QPointer<TThreadQueue>& queue;
        ~Leave()
        {
            if (queue)
                --queue->FDelivering;
        }
    } leave{alive};
    while (alive) {
        Item item;
        bool more = false;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FPending.empty())
                return;
            item = std::move(FPending.front());
            FPending.pop_front();
            more = !FPending.empty();
        }
        // An item may run an event loop (a modal prompt); the ones after it are then delivered
        // from there, in their order, rather than wait for it to end.
        if (more)
            Wake();
        // Delivered here rather than posted again: a posted event would wait behind the
        // event queue while the steps after it ran at once.
        try {
            if (item.event)
                QCoreApplication::sendEvent(FContext, item.event.get());
            else
                item.step();
        } catch (...) {
            // Nothing may leave here: the caller may be the event loop or a hold's destructor.
            if (alive) {
                try {
                    OutputDebugLine(FFailureLine);
                } catch (...) {
                }
            }
        }
    }
}

TThreadQueue::THold::THold(TThreadQueue& queue) : FQueue(queue), FExceptions(std::uncaught_exceptions())
{
    ++FQueue.FHeld;
}

TThreadQueue::THold::~THold()
{
    if (--FQueue.FHeld > 0 || FQueue.FDelivering > 0)
        return;
    // Leaving by an exception, the steps wait for the event loop rather than run in the unwinding.
    if (std::uncaught_exceptions() > FExceptions)
        FQueue.Wake();
    else
        FQueue.Deliver();
}
