#pragma once

// What one run of the demo engine does, decided from its input document: the status
// events it sends, how long it takes, on which thread it answers, and the answer itself
// (an output text or a critical error).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demo {

// What the console has pushed into a manager; the "Config" module reports it back.
struct EngineConfig
{
    std::string updateServer;
    std::string appId;
    std::string mode;
    int updateServerCalls = 0;
    bool debugMode = false;
    bool devMode = false;
    bool torvikMode = false;
};

enum class AnswerThread : std::uint8_t
{
    Default, // the caller for a synchronous run, the manager's worker for an asynchronous one
    Caller,
    Worker,
    New
};

struct RunPlan
{
    std::vector<std::pair<std::int32_t, std::int32_t>> statuses;
    int statusIntervalMs = 0; // before each status event
    int delayMs = 0;          // after the status events, before the answer
    AnswerThread thread = AnswerThread::Default;
    bool critical = false; // raise the critical-error event instead of completing
    std::int32_t criticalCode = 0;
    std::string output; // UTF-8
};

RunPlan PlanRun(std::string_view inputUtf8, const EngineConfig& config);

} // namespace demo
