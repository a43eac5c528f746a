#pragma once

#include <QObject>

#include <functional>

// Hands a step to the user-interface thread. On that thread the step runs at once, inside
// the call; on any other thread it is queued behind what is already pending for the
// context object and the caller does not wait. Steps still pending when the context object
// is destroyed are dropped with it. The caller must guarantee that the context object is
// alive during the call itself.
void QueueOnMainThread(QObject* context, std::function<void()> step);

// True on the thread that runs the application's event loop.
bool IsMainThread();
