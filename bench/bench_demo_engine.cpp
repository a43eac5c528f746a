// Throughput of the demo engine on a working set of 100,000 Echo inputs, run one after
// another as the console runs a working set: each next input starts after the previous
// completion. Plain timing harness; prints runs per second for three hand-over styles.

#include "Velmor30Engine.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kInputs = 100000;

std::vector<std::u16string> workingSet()
{
    std::vector<std::u16string> lines;
    lines.reserve(kInputs);
    for (int i = 0; i < kInputs; ++i)
        lines.push_back(
            QStringLiteral(
                "{\"Module\":\"Echo\",\"Class\":\"Demo\",\"Input\":{\"Line\":%1,\"Text\":\"안녕\"}}")
                .arg(i)
                .toStdU16String());
    return lines;
}

// Shared by the driving thread and the completion callback: completed is only read or written
// under mutex, and cv wakes whichever thread waits for a count. When fromCallback is set, the
// callback itself starts each next input, so the chain runs without the driving thread.
struct Chain
{
    ISkarnManager* manager = nullptr;
    const std::vector<std::u16string>* lines = nullptr;
    std::mutex mutex;
    std::condition_variable cv;
    int completed = 0;
    std::size_t inputBytes = 0;
    bool fromCallback = false;

    // Copies the completed input and the output, adds their lengths to inputBytes, and raises
    // completed under the lock. In the chained mode, done is also the index of the next input: the
    // first completion gives done = 1 and starts lines[1]. The last gives done = size, and nothing
    // more starts.
    static void completed_(void* d, std::int32_t, const char16_t* output)
    {
        auto* c = static_cast<Chain*>(d);
        // As the console does: the completed input and the output are copied at once.
        std::u16string in(c->manager->GetInput());
        std::u16string out(output);
        int done;
        {
            std::lock_guard lock(c->mutex);
            c->inputBytes += in.size() + out.size();
            done = ++c->completed;
        }
        // Run is called after the lock is released. If a completion were delivered inside Run,
        // holding the lock here would lock the same non-recursive mutex twice.
        if (c->fromCallback && done < int(c->lines->size()))
            c->manager->Run(0, (*c->lines)[size_t(done)].c_str(), 1);
        c->cv.notify_one();
    }
};

// For example, 500 ms for 100,000 runs prints 200,000 runs/s and 5.00 us/run.
void report(const char* name, std::chrono::steady_clock::duration took)
{
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    std::printf("%-48s %8.1f ms  %10.0f runs/s  %6.2f us/run\n", name, ms, kInputs / (ms / 1000.0),
                ms * 1000.0 / kInputs);
}

// async is passed straight to each Run. In the chained mode only the first input is started here.
void runChain(const char* name, const std::vector<std::u16string>& lines, int async, bool fromCallback)
{
    ISkarnManager* m = nullptr;
    CreateEngineManager(&m);
    if (!m) {
        std::printf("no engine\n");
        return;
    }
    Chain chain;
    chain.manager = m;
    chain.lines = &lines;
    chain.fromCallback = fromCallback;
    m->SetOnRunCompleted({&Chain::completed_, &chain});

    const auto start = std::chrono::steady_clock::now();
    if (fromCallback) {
        m->Run(0, lines[0].c_str(), async);
    } else {
        // The wait for completed > i keeps input i+1 from starting before input i has completed.
        for (int i = 0; i < kInputs; ++i) {
            m->Run(0, lines[size_t(i)].c_str(), async);
            std::unique_lock lock(chain.mutex);
            chain.cv.wait(lock, [&] { return chain.completed > i; });
        }
    }
    {
        // In the loop mode this wait is already satisfied. In the chained mode it is the only
        // wait, and it ends when the callback has counted all kInputs completions.
        std::unique_lock lock(chain.mutex);
        chain.cv.wait(lock, [&] { return chain.completed == kInputs; });
    }
    report(name, std::chrono::steady_clock::now() - start);
    // The callback is cleared before Release, while chain, which the callback points to, is still
    // alive.
    m->SetOnRunCompleted({nullptr, nullptr});
    m->Release();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto lines = workingSet();
    runChain("async, next run from the calling thread", lines, 1, false);
    runChain("async, next run from the completion", lines, 1, true);
    runChain("sync, completion inside Run", lines, 0, false);
    // Called once, after every manager made by the three chains has been released.
    FreeEngineLibrary();
    return 0;
}
