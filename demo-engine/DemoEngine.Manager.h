#pragma once

#include "Velmor30Engine.IInterface.h"

#include <atomic>
#include <memory>

namespace demo {

struct ManagerState;

// One engine manager: its own handlers, modes and worker thread. Asynchronous runs queue
// on the worker; synchronous runs complete on the calling thread before Run returns.
class TDemoSkarnManager final : public ISkarnManager
{
public:
    TDemoSkarnManager();
    ~TDemoSkarnManager();

    std::int32_t QueryInterface(const SkarnGuid& iid, void** obj) override;
    std::int32_t AddRef() override;
    std::int32_t Release() override;

    void Reserved01() override {}
    const char16_t* Run(std::int32_t unused, const char16_t* input, std::int32_t async) override;
    void SetUpdateServer(const char16_t* server, const char16_t* appId, const char16_t* mode) override;
    void SetDebugMode(bool on) override;
    void Reserved05() override {}
    void Reserved06() override {}
    void Reserved07() override {}
    const char16_t* GetInput() override;
    bool IsRunning() override;
    void SetOnStatusChanged(TRunStatusChangedEvent event) override;
    void SetOnRunCompleted(TRunCompletedEvent event) override;
    void Reserved12() override {}
    void Reserved13() override {}
    void SetDevMode(bool on) override;
    void Reserved15() override {}
    void SetTorvikMode(bool on) override;
    void Reserved17() override {}
    void SetOnCriticalError(TRunCriticalErrorEvent event) override;
    void Reserved19() override {}
    void Reserved20() override {}
    void Reserved21() override {}
    void Reserved22() override {}
    void Reserved23() override {}
    void Reserved24() override {}

private:
    std::atomic<std::int32_t> m_refs{1};
    // Shared with the manager's threads, so a thread left running after a release from
    // inside one of its own callbacks never touches freed state.
    std::shared_ptr<ManagerState> m_state;
};

// Managers whose state (threads included) has not ended yet.
int LiveManagers();

} // namespace demo
