// The library's exports: the engine factory, and two hooks for tests.

#include "DemoEngine.Manager.h"

#include <atomic>

#if defined(_WIN32)
#define DEMO_ENGINE_EXPORT extern "C" __declspec(dllexport)
#else
#define DEMO_ENGINE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
std::atomic<int> g_failCreations{0};
}

DEMO_ENGINE_EXPORT std::int32_t CreateSkarnManager(ISkarnManager** out)
{
    if (!out)
        return 1;
    for (int n = g_failCreations.load(); n > 0;)
        if (g_failCreations.compare_exchange_weak(n, n - 1))
            return 2; // leaves *out empty, as a factory that cannot make a manager does
    *out = new demo::TDemoSkarnManager();
    return 0;
}

// Managers that have not fully ended (their threads included).
DEMO_ENGINE_EXPORT int DemoEngineLiveManagers()
{
    return demo::LiveManagers();
}

// The next `count` factory calls yield nothing.
DEMO_ENGINE_EXPORT void DemoEngineFailNextCreations(int count)
{
    g_failCreations.store(count < 0 ? 0 : count);
}
