#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QEvent;

// True on the thread that runs the application's event loop.
bool IsMainThread();

// Hands steps and messages from any thread to the user-interface thread, on behalf of one
// context object whose child it becomes. On the user-interface thread a step runs at once,
// inside the call, and a message is posted to the context. From any other thread both go
// into one list and reach the context in the order they were handed over (a message is
// delivered as its turn comes, not posted again), and the caller never waits. Whatever is
// still pending when the context is destroyed is dropped with it; a caller on another
// thread must make sure the context is alive during its call.
//
// The hand-over goes through a lock of our own rather than through the payload of a Qt
// queued call, so that every piece of data passed between the threads is ordered by a
// lock a race detector can see.
class TThreadQueue : public QObject
{
    Q_OBJECT

public:
    // Create it on the user-interface thread.
    explicit TThreadQueue(QObject* context);
    ~TThreadQueue() override;

    void Queue(std::function<void()> step);
    // Takes ownership of the event; the context receives it as a posted event.
    void Post(QEvent* event);

private:
    struct Item
    {
        std::function<void()> step;
        std::unique_ptr<QEvent> event;
    };

    void Enqueue(Item item);
    Q_INVOKABLE void RunPending();

    QObject* FContext;
    std::mutex FLock;
    std::deque<Item> FPending;
    bool FWakePosted = false;
};
