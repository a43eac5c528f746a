// Several demo engine managers run asynchronous work while their handlers are replaced or
// cleared and the managers are released at random moments, some from inside their own
// callbacks. Checks that no retired handler is ever entered, that GetInput always names the
// completing run, and that every manager ends.

#include "fixtures/EngineProbe.h"

#include <gtest/gtest.h>

#include <random>

using namespace std::chrono_literals;

namespace {

struct Totals
{
    std::atomic<int> completions{0};
    std::atomic<int> statuses{0};
    std::atomic<int> criticals{0};
    std::atomic<int> lateCalls{0};
    std::atomic<int> wrongInputs{0};
    std::atomic<int> selfReleases{0};
};

// One set of handlers. Once retired (after its clearing call returned) it must not be
// entered again. It may hold the manager's last reference, to drop it from a completion.
struct Handlers
{
    Totals* totals = nullptr;
    ISkarnManager* manager = nullptr;
    std::atomic<bool> retired{false};
    std::atomic<bool> releaseOnCompletion{false};
    std::atomic<bool> released{false};

    void enter()
    {
        if (retired.load())
            totals->lateCalls.fetch_add(1);
    }
    static void completed(void* d, std::int32_t, const char16_t* output)
    {
        auto* h = static_cast<Handlers*>(d);
        h->enter();
        h->totals->completions.fetch_add(1);
        // Every run's input names its output, so the completed input can be checked.
        const std::string out = probe::utf8(output);
        const std::string in = probe::utf8(h->manager->GetInput());
        if (out.rfind("tag-", 0) == 0 && in.find("\"" + out + "\"") == std::string::npos)
            h->totals->wrongInputs.fetch_add(1);
        if (h->releaseOnCompletion.exchange(false)) {
            h->totals->selfReleases.fetch_add(1);
            h->manager->Release();
            h->released = true;
        }
    }
    static void status(void* d, std::int32_t, std::int32_t, std::int32_t)
    {
        auto* h = static_cast<Handlers*>(d);
        h->enter();
        h->totals->statuses.fetch_add(1);
    }
    static void critical(void* d, ISkarnManager* sender, std::int32_t)
    {
        auto* h = static_cast<Handlers*>(d);
        h->enter();
        if (sender != h->manager)
            h->totals->wrongInputs.fetch_add(1);
        h->totals->criticals.fetch_add(1);
    }
    void attachTo(ISkarnManager* m)
    {
        manager = m;
        m->SetOnRunCompleted({&completed, this});
        m->SetOnStatusChanged({&status, this});
        m->SetOnCriticalError({&critical, this});
    }
};

void clear(ISkarnManager* m)
{
    m->SetOnRunCompleted({nullptr, nullptr});
    m->SetOnStatusChanged({nullptr, nullptr});
    m->SetOnCriticalError({nullptr, nullptr});
}

std::string randomInput(std::mt19937& rng, int serial)
{
    const std::string tag = "tag-" + std::to_string(serial);
    static const char* const threads[] = {"worker", "worker", "new", "caller"};
    switch (rng() % 6) {
    case 0:
        return R"({"Module":"Echo","Input":{"n":)" + std::to_string(serial) + "}}";
    case 1:
        return R"({"Module":"Status","Input":{"steps":3,"intervalMs":)" + std::to_string(rng() % 2) + "}}";
    case 2:
        return R"({"Module":"Slow","Input":{"delayMs":)" + std::to_string(rng() % 4) + "}}";
    case 3:
        if (rng() % 4 == 0)
            return R"({"Module":"Critical","Input":{"code":)" + std::to_string(serial) + "}}";
        [[fallthrough]];
    default:
        return R"({"Module":"Scripted","Input":{"output":")" + tag + R"(","thread":")" + threads[rng() % 4] +
               R"(","delayMs":)" + std::to_string(rng() % 3) + R"(,"status":[[1,2]]}})";
    }
}

TEST(DemoEngineStress, HandlersClearedAndManagersReleasedAtRandomMoments)
{
    using Factory = std::int32_t (*)(ISkarnManager**);
    const auto factory = probe::demoExport<Factory>("CreateSkarnManager");
    ASSERT_NE(factory, nullptr);
    const int liveBefore = probe::liveManagers();

    Totals totals;
    std::atomic<int> managers{0};
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    std::vector<std::thread> drivers;
    for (int d = 0; d < 4; ++d) {
        drivers.emplace_back([&, d] {
            std::mt19937 rng(1234u + unsigned(d));
            std::vector<std::unique_ptr<Handlers>> kept; // handlers outlive their manager
            int serial = d * 1000000;
            while (std::chrono::steady_clock::now() < deadline) {
                ISkarnManager* m = nullptr;
                factory(&m);
                if (!m)
                    break;
                managers.fetch_add(1);
                kept.push_back(std::make_unique<Handlers>());
                kept.back()->totals = &totals;
                kept.back()->attachTo(m);

                const int runs = 1 + int(rng() % 25);
                for (int i = 0; i < runs; ++i) {
                    const std::u16string in = probe::utf16(randomInput(rng, ++serial));
                    m->Run(0, in.c_str(), 1);
                    if (rng() % 8 == 0) { // swap in fresh handlers mid-stream
                        Handlers& old = *kept.back();
                        kept.push_back(std::make_unique<Handlers>());
                        kept.back()->totals = &totals;
                        kept.back()->attachTo(m);
                        old.retired = true;
                    }
                }
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));

                Handlers& current = *kept.back();
                switch (rng() % 3) {
                case 0: // the console's way: clear, then drop the reference
                    clear(m);
                    current.retired = true;
                    m->Release();
                    break;
                case 1: // drop it with handlers still set; the release itself stops every call
                    m->Release();
                    current.retired = true;
                    break;
                default: { // the next completion drops a reference on an engine thread, mostly the last
                    m->AddRef();
                    current.releaseOnCompletion = true;
                    const std::u16string in = probe::utf16(
                        R"({"Module":"Scripted","Input":{"output":"tag-last","thread":"worker"}})");
                    m->Run(0, in.c_str(), 1);
                    m->Release();
                    ASSERT_TRUE(probe::eventually([&] { return current.released.load(); }));
                    current.retired = true; // both references are gone
                    break;
                }
                }
            }
        });
    }
    for (auto& t : drivers)
        t.join();

    EXPECT_TRUE(probe::eventually([&] { return probe::liveManagers() == liveBefore; }));
    EXPECT_EQ(totals.lateCalls.load(), 0);
    EXPECT_EQ(totals.wrongInputs.load(), 0);
    EXPECT_GT(managers.load(), 8);
    EXPECT_GT(totals.completions.load(), 0);
    EXPECT_GT(totals.statuses.load(), 0);
    EXPECT_GT(totals.selfReleases.load(), 0);
    std::printf("managers %d, completions %d, statuses %d, criticals %d, self-releases %d\n", managers.load(),
                totals.completions.load(), totals.statuses.load(), totals.criticals.load(),
                totals.selfReleases.load());
}

} // namespace
