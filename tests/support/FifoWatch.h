#pragma once

// A FIFO that tells whether anything opened it for reading. A reader would block in open
// until a writer comes, so the watch comes as the writer (a non-blocking open succeeds only
// while a reader has it open), records that, and lets the reader go on to an end of file:
// a test that should never have opened it fails instead of hanging.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoWatch
{
public:
    explicit FifoWatch(const QString& path) : FPath(path.toLocal8Bit())
    {
        FMade = ::mkfifo(FPath.constData(), 0600) == 0;
        FThread = std::thread([this] {
            while (!FStop.load()) {
                const int fd = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    FOpened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoWatch()
    {
        FStop = true;
        FThread.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Made() const { return FMade; }
    // Something opened the FIFO for reading.
    bool Opened() const { return FOpened.load(); }

private:
    QByteArray FPath;
    bool FMade = false;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FOpened{false};
    std::thread FThread;
};
