#include "ThreadQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

TThreadQueue::TThreadQueue(QObject* context) : QObject(context), FContext(context) {}

TThreadQueue::~TThreadQueue() = default;

void TThreadQueue::Queue(std::function<void()> step)
{
    if (IsMainThread()) {
        step();
        return;
    }
    Enqueue(Item{std::move(step), nullptr});
}

void TThreadQueue::Post(QEvent* event)
{
    if (IsMainThread()) {
        QCoreApplication::postEvent(FContext, event);
        return;
    }
    Enqueue(Item{{}, std::unique_ptr<QEvent>(event)});
}

void TThreadQueue::Enqueue(Item item)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(FLock);
        FPending.push_back(std::move(item));
        wake = !std::exchange(FWakePosted, true);
    }
    // At most one wake-up waits at a time; it drains everything queued until the list is empty.
    if (wake)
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
    // A step may end the context, and this queue with it.
    const QPointer<TThreadQueue> alive(this);
    while (alive) {
        Item item;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FPending.empty())
                return;
            item = std::move(FPending.front());
            FPending.pop_front();
        }
        // Delivered here rather than posted again: a posted event would wait behind the
        // event queue while the steps after it ran at once.
        if (item.event)
            QCoreApplication::sendEvent(FContext, item.event.get());
        else
            item.step();
    }
}
