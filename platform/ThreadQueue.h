#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QEvent;

// True on the thread that runs the application's event loop.
bool IsMainThread();

// Hands steps and messages from any thread to the user-interface thread, on behalf of one
// context object whose child it becomes. Everything goes into one list and reaches the
// context in the order it was handed over; a message is delivered as its turn comes. From
// another thread the caller never waits. On the user-interface thread a message waits for the
// event loop, while a step runs at once, inside the call, after whatever was handed over
// before it, unless the user-interface thread is
// - delivering the list already (a step handed over by a step runs after it, not inside it),
// - or inside a THold (see below);
// it then waits its turn. Whatever is still pending when the context is destroyed is dropped
// with it; a caller on another thread must make sure the context is alive during its call.
// A step or message that raises is reported as one debugger line, and the ones after it are
// delivered all the same. One that runs an event loop (a modal prompt) has the ones after it
// delivered from that loop.
//
// The hand-over goes through a lock of our own rather than through the payload of a Qt
// queued call, so that every piece of data passed between the threads is ordered by a
// lock a race detector can see.
class TThreadQueue : public QObject
{
    Q_OBJECT

public:
    // Create it on the user-interface thread. `failureLine` is the debugger line written when a
    // step or message raises.
    TThreadQueue(QObject* context, QString failureLine);
    ~TThreadQueue() override;

    void Queue(std::function<void()> step);
    // Takes ownership of the event; the context receives it in its turn.
    void Post(QEvent* event);
    // Drops what is pending and whatever is handed over from now on; from any thread.
    void Close();

    // While one is alive on the user-interface thread, nothing of the list is delivered there,
    // and the last one to go delivers what waits. Held around a call that may hand over steps
    // on the calling thread (an engine that completes a run inside Run), so that nothing they
    // start runs inside that call.
    class THold
    {
    public:
        explicit THold(TThreadQueue& queue);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TThreadQueue& FQueue;
        int FExceptions;
    };

private:
    struct Item
    {
        std::function<void()> step;
        std::unique_ptr<QEvent> event;
    };

    // Appends the item; true when the user-interface thread may deliver the list at once.
    bool Append(Item item);
    void Wake();
    void Deliver();
    Q_INVOKABLE void RunPending();

    QObject* FContext;
    const QString FFailureLine;
    std::mutex FLock;
    std::deque<Item> FPending;
    bool FWakePosted = false;
    bool FClosed = false;
    // User-interface thread only.
    int FHeld = 0;
    int FDelivering = 0;
};
