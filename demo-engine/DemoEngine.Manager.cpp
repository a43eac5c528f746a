/*
 * Implements the demo manager. Each Run plans a job from its input and a copy of the
 * configuration, then performs it on the caller's thread, the single worker thread or a new
 * thread. Performing sends statuses at intervals, waits, then reports either a critical error or
 * the completion through the stored handlers. All state lives in a shared ManagerState that the
 * threads also hold. The destructor closes the handlers before stopping the threads and joining or
 * detaching them.
 */
#include "DemoEngine.Manager.h"

#include "DemoEngine.Modules.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace demo {

namespace {

// Counts ManagerState objects still alive. Because threads hold the state, this includes managers
// whose threads have not yet ended.
std::atomic<int> g_liveStates{0};

enum class Handler : std::uint8_t
{
    Completed,
    Status,
    Critical
};

struct Job
{
    std::u16string input;
    RunPlan plan;
};

std::string toUtf8(const char16_t* text)
{
    return text ? QString::fromUtf16(text).toStdString() : std::string();
}

std::u16string toUtf16(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

} // namespace

struct ManagerState
{
    ManagerState() { g_liveStates.fetch_add(1); }
    ~ManagerState() { g_liveStates.fetch_sub(1); }

    ISkarnManager* self = nullptr; // the critical-error event's sender; used only while handlers may run

    // Handlers. A call registers itself in `inflight`; storing or clearing a handler waits
    // until no call of it is under way on another thread, so once SetOn... returns the old
    // handler is never entered again. Calls on the storing thread itself are not waited for.
    std::mutex handlerMutex;
    std::condition_variable handlerIdle;
    TRunCompletedEvent onCompleted{nullptr, nullptr};
    TRunStatusChangedEvent onStatus{nullptr, nullptr};
    TRunCriticalErrorEvent onCritical{nullptr, nullptr};
    // One entry per handler call under way, with its kind and thread; nested calls on one thread
    // add several entries.
    std::vector<std::pair<Handler, std::thread::id>> inflight;
    // Once set by close, invoke returns without calling any handler.
    bool closed = false;

    // Work.
    std::mutex workMutex;
    std::condition_variable workChanged;
    std::deque<Job> queue;
    bool stopping = false;
    std::thread worker;
    struct Extra
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Extra> extras; // answer threads of runs that asked for a new thread
    // Jobs accepted by Run that have not yet passed their delay; IsRunning reads it.
    std::atomic<int> running{0};

    std::mutex configMutex;
    EngineConfig config;

    // Runs whose completion is being delivered, with the thread delivering each; GetInput
    // answers on that thread from the innermost one (a synchronous run started inside a
    // completion nests). No thread_local: its dynamic TLS would tie the library to threads.
    std::mutex completingMutex;
    // Used as a stack per thread: an entry is pushed before the completion handler runs and that
    // thread's last entry is removed afterwards.
    std::vector<std::pair<std::thread::id, const std::u16string*>> completing;

    // Searches from the back so the innermost completion on this thread wins. Outside any
    // completion it returns null, and GetInput then answers an empty string.
    const std::u16string* completingInput()
    {
        const auto me = std::this_thread::get_id();
        std::lock_guard lock(completingMutex);
        for (auto it = completing.rbegin(); it != completing.rend(); ++it)
            if (it->first == me)
                return it->second;
        return nullptr;
    }

    // Returns the field for a matching kind and event type, otherwise null. Every caller here
    // passes a matching pair.
    template <class Event> Event* slot(Handler kind)
    {
        if constexpr (std::is_same_v<Event, TRunCompletedEvent>)
            return kind == Handler::Completed ? &onCompleted : nullptr;
        else if constexpr (std::is_same_v<Event, TRunStatusChangedEvent>)
            return kind == Handler::Status ? &onStatus : nullptr;
        else
            return kind == Handler::Critical ? &onCritical : nullptr;
    }

    // Calls on the asking thread are left out, so a handler that replaces or clears handlers does
    // not wait for itself forever. A nullopt kind matches calls of every kind.
    bool busyElsewhere(std::optional<Handler> kind) const
    {
        const auto me = std::this_thread::get_id();
        return std::any_of(inflight.begin(), inflight.end(),
                           [&](const auto& e) { return (!kind || e.first == *kind) && e.second != me; });
    }

    template <class Event> void store(Handler kind, Event event)
    {
        std::unique_lock lock(handlerMutex);
        *slot<Event>(kind) = event;
        // The new handler is stored first, so any call starting later already uses it. Only calls
        // that had copied the old one are waited for.
        handlerIdle.wait(lock, [&] { return !busyElsewhere(kind); });
    }

    // No handler is called after this returns (calls on this very thread aside).
    void close()
    {
        std::unique_lock lock(handlerMutex);
        closed = true;
        handlerIdle.wait(lock, [&] { return !busyElsewhere(std::nullopt); });
    }

    // Copies the handler and registers the call under the lock, then calls it unlocked, so a
    // handler can store handlers or start runs without deadlocking. A null Code or a closed state
    // skips the call.
    template <class Event, class... Args> void invoke(Handler kind, Args... args)
    {
        Event event;
        {
            std::lock_guard lock(handlerMutex);
            event = *slot<Event>(kind);
            if (closed || !event.Code)
                return;
            inflight.emplace_back(kind, std::this_thread::get_id());
        }
        // Removes this thread's entry and wakes waiters on scope exit, so an exception thrown by
        // the handler still leaves the call.
        struct Leave
        {
            ManagerState& s;
            Handler kind;
            ~Leave()
            {
                {
                    std::lock_guard lock(s.handlerMutex);
                    const auto me = std::this_thread::get_id();
                    const auto it = std::find_if(s.inflight.begin(), s.inflight.end(), [&](const auto& e) {
                        return e.first == kind && e.second == me;
                    });
                    if (it != s.inflight.end())
                        s.inflight.erase(it);
                }
                s.handlerIdle.notify_all();
            }
        } leave{*this, kind};
        event.Code(event.Data, args...);
    }

    // False once the manager is stopping.
    bool pause(int ms)
    {
        std::unique_lock lock(workMutex);
        if (ms <= 0)
            return !stopping;
        return !workChanged.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }

    void perform(Job& job)
    {
        bool alive = true;
        // Each status first waits statusIntervalMs. A stop during any wait ends the job with no
        // further event.
        for (const auto& [v1, v2] : job.plan.statuses) {
            if (!(alive = pause(job.plan.statusIntervalMs)))
                break;
            invoke<TRunStatusChangedEvent>(Handler::Status, std::int32_t(0), v1, v2);
        }
        alive = alive && pause(job.plan.delayMs);
        // Not running any more by the time the console hears of the end, so a run it starts
        // from the completion is not refused.
        running.fetch_sub(1);
        if (!alive)
            return;
        // A critical job reports the error with self as sender and never delivers a completion.
        if (job.plan.critical) {
            invoke<TRunCriticalErrorEvent>(Handler::Critical, self, job.plan.criticalCode);
            return;
        }
        const std::u16string output = toUtf16(job.plan.output);
        const auto me = std::this_thread::get_id();
        {
            // Registering the input lets GetInput, called inside the completion handler, return
            // this job's input. Done removes the entry afterwards, even if the handler throws.
            std::lock_guard lock(completingMutex);
            completing.emplace_back(me, &job.input);
        }
        struct Done
        {
            ManagerState& s;
            std::thread::id me;
            ~Done()
            {
                std::lock_guard lock(s.completingMutex);
                // Removes this thread's last entry, matching the push order of nested completions.
                for (auto it = s.completing.end(); it != s.completing.begin();)
                    if ((--it)->first == me) {
                        s.completing.erase(it);
                        break;
                    }
            }
        } done{*this, me};
        invoke<TRunCompletedEvent>(Handler::Completed, std::int32_t(0), output.c_str());
    }
};

namespace {

// Takes one job at a time in queue order. Stopping ends the loop even with jobs left; the
// destructor clears them.
void workerLoop(const std::shared_ptr<ManagerState>& s)
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(s->workMutex);
            s->workChanged.wait(lock, [&] { return s->stopping || !s->queue.empty(); });
            if (s->stopping)
                return;
            job = std::move(s->queue.front());
            s->queue.pop_front();
        }
        s->perform(job);
    }
}

// A thread cannot join itself, so a manager released from inside one of its own handlers detaches
// that thread. The thread holds the shared state and ends on its own.
void joinOrLeave(std::thread& t)
{
    if (!t.joinable())
        return;
    if (t.get_id() == std::this_thread::get_id())
        t.detach(); // released from inside its own callback: it ends on its own
    else
        t.join();
}

} // namespace

TDemoSkarnManager::TDemoSkarnManager() : m_state(std::make_shared<ManagerState>())
{
    m_state->self = this;
    // The lambda holds its own shared pointer, so the state outlives the manager until the worker
    // returns.
    m_state->worker = std::thread([s = m_state] { workerLoop(s); });
}

TDemoSkarnManager::~TDemoSkarnManager()
{
    ManagerState& s = *m_state;
    // Handlers are closed first, so no callback reaches the console once destruction begins; only
    // then are the queue dropped and the threads stopped.
    s.close();
    std::list<ManagerState::Extra> extras;
    {
        std::lock_guard lock(s.workMutex);
        s.stopping = true;
        s.queue.clear();
        // Extras are taken out under the lock and joined outside it, because a finishing thread's
        // pause needs workMutex.
        extras.swap(s.extras);
    }
    s.workChanged.notify_all();
    joinOrLeave(s.worker);
    for (auto& e : extras)
        joinOrLeave(e.thread);
}

std::int32_t TDemoSkarnManager::QueryInterface(const SkarnGuid& iid, void** obj)
{
    static constexpr SkarnGuid kUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    if (!obj)
        return std::int32_t(0x80004003); // invalid pointer
    if (std::memcmp(&iid, &IID_ISkarnManager, sizeof iid) == 0 ||
        std::memcmp(&iid, &kUnknown, sizeof iid) == 0) {
        AddRef();
        *obj = static_cast<ISkarnManager*>(this);
        return 0;
    }
    *obj = nullptr;
    return std::int32_t(0x80004002); // no such interface
}

std::int32_t TDemoSkarnManager::AddRef()
{
    return m_refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::int32_t TDemoSkarnManager::Release()
{
    // acq_rel makes every earlier use by other threads visible before the object deletes itself at
    // zero.
    const std::int32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

const char16_t* TDemoSkarnManager::Run(std::int32_t, const char16_t* input, std::int32_t async)
{
    // A completion delivered inside this call may drop the caller's last reference.
    AddRef();
    struct Hold
    {
        TDemoSkarnManager* m;
        ~Hold() { m->Release(); }
    } hold{this};

    const std::shared_ptr<ManagerState> s = m_state;
    Job job;
    // A null input runs as an empty text.
    job.input = input ? std::u16string(input) : std::u16string();
    {
        EngineConfig config;
        {
            std::lock_guard lock(s->configMutex);
            config = s->config;
        }
        job.plan = PlanRun(toUtf8(input), config);
    }
    // A plan may name its own thread. Otherwise asynchronous and critical runs go to the worker,
    // and synchronous ones are performed on the caller's thread before Run returns.
    AnswerThread where = job.plan.thread;
    if (where == AnswerThread::Default)
        where = async || job.plan.critical ? AnswerThread::Worker : AnswerThread::Caller;

    // Counted before dispatch, so IsRunning is true from the moment Run accepts the job; perform
    // lowers it again.
    s->running.fetch_add(1);
    switch (where) {
    case AnswerThread::Caller:
        s->perform(job);
        break;
    case AnswerThread::New: {
        std::lock_guard lock(s->workMutex);
        // Joins and drops finished answer threads, so the list does not grow with every run.
        s->extras.remove_if([](ManagerState::Extra& e) {
            if (!e.done->load())
                return false;
            e.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        s->extras.push_back({std::thread([s, done, job = std::move(job)]() mutable {
                                 s->perform(job);
                                 done->store(true);
                             }),
                             done});
        break;
    }
    default: {
        {
            std::lock_guard lock(s->workMutex);
            s->queue.push_back(std::move(job));
        }
        s->workChanged.notify_all();
        break;
    }
    }
    // The reply depends only on the async flag, not on which thread answers the job.
    return async ? u"{\"Status\":\"Accepted\"}" : u"{\"Status\":\"Done\"}";
}

void TDemoSkarnManager::SetUpdateServer(const char16_t* server, const char16_t* appId, const char16_t* mode)
{
    std::lock_guard lock(m_state->configMutex);
    // Stored as UTF-8; Run copies the whole configuration under this lock before planning a job.
    m_state->config.updateServer = toUtf8(server);
    m_state->config.appId = toUtf8(appId);
    m_state->config.mode = toUtf8(mode);
    ++m_state->config.updateServerCalls;
}

void TDemoSkarnManager::SetDebugMode(bool on)
{
    std::lock_guard lock(m_state->configMutex);
    m_state->config.debugMode = on;
}

void TDemoSkarnManager::SetDevMode(bool on)
{
    std::lock_guard lock(m_state->configMutex);
    m_state->config.devMode = on;
}

void TDemoSkarnManager::SetTorvikMode(bool on)
{
    std::lock_guard lock(m_state->configMutex);
    m_state->config.torvikMode = on;
}

const char16_t* TDemoSkarnManager::GetInput()
{
    const std::u16string* input = m_state->completingInput();
    return input ? input->c_str() : u"";
}

bool TDemoSkarnManager::IsRunning()
{
    return m_state->running.load() > 0;
}

void TDemoSkarnManager::SetOnStatusChanged(TRunStatusChangedEvent event)
{
    m_state->store(Handler::Status, event);
}

void TDemoSkarnManager::SetOnRunCompleted(TRunCompletedEvent event)
{
    m_state->store(Handler::Completed, event);
}

void TDemoSkarnManager::SetOnCriticalError(TRunCriticalErrorEvent event)
{
    m_state->store(Handler::Critical, event);
}

int LiveManagers()
{
    return g_liveStates.load();
}

} // namespace demo
