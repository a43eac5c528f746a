#include "ThreadQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void QueueOnMainThread(QObject* context, std::function<void()> step)
{
    if (IsMainThread()) {
        step();
        return;
    }
    // A queued call is a posted event to the context: FIFO with the context's other posted
    // events, and removed with them when the context is destroyed.
    QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}
