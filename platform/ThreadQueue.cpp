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
    // One wake-up at a time; it drains everything queued until it finds the list empty.
    if (wake)
        QMetaObject::invokeMethod(this, "RunPending", Qt::QueuedConnection);
}

void TThreadQueue::RunPending()
{
    // A step may end the context, and this queue with it.
    const QPointer<TThreadQueue> alive(this);
    while (alive) {
        Item item;
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FPending.empty()) {
                FWakePosted = false;
                return;
            }
            item = std::move(FPending.front());
            FPending.pop_front();
        }
        if (item.event)
            QCoreApplication::postEvent(FContext, item.event.release());
        else
            item.step();
    }
}
