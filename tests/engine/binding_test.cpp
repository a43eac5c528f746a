// The engine binding against the demo engine library, and the promises the console relies
// on from an engine: independent managers, handler clearing, threads, GetInput, release.

#include "DebugCapture.h"
#include "IniFiles.h"
#include "JsonDocument.h"
#include "Velmor30Engine.Testing.h"
#include "fixtures/EngineProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using probe::eventually;
using probe::Probe;
using probe::utf16;

namespace {

// Tests the engine binding (library name, loading, load count, manager creation and the
// diagnostics a failed creation leaves) and the behaviour the console expects from the demo
// engine. The EngineTest fixture starts each test from the bare library name, creates managers
// through CreateEngineManager and attaches a Probe to each, which records completions, statuses
// and critical errors with their threads. Tests drive a manager with Run(0, text, async) on UTF-16
// JSON inputs and then read the probe's records, polling with eventually when the answer may
// arrive on another thread. TearDown detaches and releases every manager still held, waits for the
// live manager count to reach zero and restores the bare name, since the library name and load
// count are shared by all tests.
const QString kBareName = QStringLiteral("Velmor30Engine");

// Returns the text at a dotted path of the output parsed as JSON, or an empty string when the
// output does not parse or the path is absent, so a missing member and an empty value compare
// alike; for example, resultText of {"Module":"Echo"} at "Module" is "Echo", and of "not json" at
// any path is "".
std::string resultText(const std::string& output, const char* path)
{
    const auto doc = json::Value::parse(output);
    const json::Value* v = doc ? doc->path(path) : nullptr;
    return v ? v->text() : std::string();
}

// Holds managers and their probes; releases them (handlers first) at the end.
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { SetEngineLibraryName(kBareName); }
    void TearDown() override
    {
        // Only probes whose manager is still set are released; tests that release a manager
        // themselves set p.manager to null so it is not released a second time here.
        for (auto& p : m_probes)
            if (p->manager) {
                p->detach();
                p->manager->Release();
            }
        m_probes.clear();
        // Polled rather than checked once, so a manager whose end completes shortly after Release
        // still passes; the count is printed on failure.
        EXPECT_TRUE(eventually([] { return probe::liveManagers() == 0; })) << probe::liveManagers();
        SetEngineLibraryName(kBareName);
    }

    // A new manager from the binding with a probe attached.
    Probe& create()
    {
        // When creation fails m stays null; the probe is still stored and returned unattached, and
        // the EXPECT_NE above has already failed the test.
        ISkarnManager* m = nullptr;
        CreateEngineManager(&m);
        EXPECT_NE(m, nullptr);
        m_probes.push_back(std::make_unique<Probe>());
        if (m)
            m_probes.back()->attach(m);
        return *m_probes.back();
    }

    // The UTF-16 copy lives until Run returns, since Run is given only a pointer into it.
    static void run(Probe& p, const std::string& input, int async)
    {
        const std::u16string text = utf16(input);
        p.manager->Run(0, text.c_str(), async);
    }

    // A synchronous run's output; it must have arrived before Run returned.
    static std::string runSync(Probe& p, const std::string& input)
    {
        // Counting before the run lets runSync work on a probe that already has completions; if
        // none arrived by the time Run returned, the count check fails and an empty string is
        // returned.
        const std::size_t before = p.completionCount();
        run(p, input, 0);
        const auto all = p.completions();
        EXPECT_EQ(all.size(), before + 1) << input;
        return all.size() > before ? all.back().output : std::string();
    }

    // Probes are held by unique_ptr so the references create returns stay valid as the vector
    // grows.
    std::vector<std::unique_ptr<Probe>> m_probes;
};

using BindingTest = EngineTest;
using DemoEngineTest = EngineTest;

TEST_F(BindingTest, EachCreationGivesANewIndependentManager)
{
    const int loads = EngineLibraryLoadCount();
    Probe& a = create();
    Probe& b = create();
    ASSERT_TRUE(a.manager && b.manager);
    EXPECT_NE(a.manager, b.manager);
    // Both creations together raise the count by one: the first loads the library, the second
    // reuses the one held.
    EXPECT_EQ(EngineLibraryLoadCount(), loads + 1) << "the second creation calls the factory directly";
    EXPECT_EQ(probe::liveManagers(), 2);

    // Each keeps its own settings and handlers.
    a.manager->SetUpdateServer(u"https://a.example/update", u"QHPSS_IRK", u"W");
    // The Config module reports each manager's settings, so b's zero UpdateServer calls and its
    // own TorvikMode show that nothing set on a reached b.
    a.manager->SetDebugMode(true);
    b.manager->SetTorvikMode(true);
    const std::string config = R"({"Module":"Config","Class":"Demo"})";
    const std::string outA = runSync(a, config);
    const std::string outB = runSync(b, config);
    EXPECT_EQ(resultText(outA, "Output.Result.UpdateServer"), "https://a.example/update");
    EXPECT_EQ(resultText(outA, "Output.Result.AppId"), "QHPSS_IRK");
    EXPECT_EQ(resultText(outA, "Output.Result.Mode"), "W");
    EXPECT_EQ(resultText(outA, "Output.Result.DebugMode"), "true");
    EXPECT_EQ(resultText(outA, "Output.Result.TorvikMode"), "false");
    EXPECT_EQ(resultText(outB, "Output.Result.UpdateServerCalls"), "0");
    EXPECT_EQ(resultText(outB, "Output.Result.TorvikMode"), "true");
    // Each probe saw only its own run, so completion handlers are not shared between managers.
    EXPECT_EQ(a.completionCount(), 1u);
    EXPECT_EQ(b.completionCount(), 1u);
}

TEST_F(BindingTest, MissingLibraryIsTriedAgainAtEachCreation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder is empty, so the first two creations find no file at this path.
    const QString path = dir.filePath(QStringLiteral("libVelmor30Engine.so"));
    SetEngineLibraryName(path);
    const int loads = EngineLibraryLoadCount();

    for (int i = 0; i < 2; ++i) {
        ISkarnManager* m = nullptr;
        CreateEngineManager(&m);
        EXPECT_EQ(m, nullptr);
    }
    // Failed loads are not counted, and the failure is not remembered: the copy placed below is
    // picked up by the very next creation.
    EXPECT_EQ(EngineLibraryLoadCount(), loads);

    ASSERT_TRUE(QFile::copy(probe::demoLibraryPath(), path));
    ISkarnManager* m = nullptr;
    CreateEngineManager(&m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(EngineLibraryLoadCount(), loads + 1);
    m->Release();
    SetEngineLibraryName(kBareName); // the copy is freed before its folder goes
}

TEST_F(BindingTest, LibraryWithoutTheExportIsLoadedOnceAndFailsEveryTime)
{
    SetEngineLibraryName(QDir(QCoreApplication::applicationDirPath()).filePath("libNoFactoryEngine.so"));
    const int loads = EngineLibraryLoadCount();
    for (int i = 0; i < 3; ++i) {
        ISkarnManager* m = nullptr;
        CreateEngineManager(&m);
        EXPECT_EQ(m, nullptr);
    }
    // Three failures but one load: the library lacking the export stays held after the first
    // attempt and is not loaded again.
    EXPECT_EQ(EngineLibraryLoadCount(), loads + 1);
}

// Each failed creation leaves one diagnostic line naming its cause; a creation that succeeds
// leaves none.
TEST_F(BindingTest, EachCreationFailureLeavesOneLineNamingItsCause)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The expected error texts are taken from QLibrary's own attempts, so the diagnostic must
    // quote exactly what the loader reported for the bare name and for the same name in the
    // program's folder.
    QLibrary absent(QStringLiteral("NoSuchEngineLibrary"));
    ASSERT_FALSE(absent.load());
    QLibrary absentBeside(QDir(programFolder).filePath(QStringLiteral("NoSuchEngineLibrary")));
    ASSERT_FALSE(absentBeside.load());
    const QString noFactoryFile = QDir(programFolder).filePath(QStringLiteral("libNoFactoryEngine.so"));
    struct Case
    {
        const char* what;
        QString name;
        std::function<void()> arrange;
        QStringList named;
    };
    // Each case sets a library name, optionally arranges the engine, and lists texts that every
    // diagnostic line of that case must contain.
    const Case cases[] = {
        {"library missing",
         QStringLiteral("NoSuchEngineLibrary"),
         {},
         {QStringLiteral("\"NoSuchEngineLibrary\""), QStringLiteral("search order"), absent.errorString(),
          programFolder, QStringLiteral("program's folder"), absentBeside.errorString()}},
        // Found only in the program's folder, after the bare name failed.
        {"export missing",
         QStringLiteral("NoFactoryEngine"),
         {},
         {noFactoryFile, QStringLiteral("no export \"CreateSkarnManager\"")}},
        {"factory gives nothing",
         kBareName,
         [] { probe::demoExport<void (*)(int)>("DemoEngineFailNextCreations")(2); },
         {QStringLiteral("\"libVelmor30Engine.so\""),
          QStringLiteral("\"CreateSkarnManager\" gave no manager")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetEngineLibraryName(c.name);
        if (c.arrange)
            c.arrange();
        // A capture per case, so the line count starts from zero; asserting size i after the i-th
        // failure proves each failed creation adds exactly one line, not only the first.
        DebugCapture debug;
        for (int i = 1; i <= 2; ++i) {
            ISkarnManager* m = nullptr;
            CreateEngineManager(&m);
            EXPECT_EQ(m, nullptr);
            const QStringList lines = debug.Lines();
            // Asserted rather than expected, so a missing or extra line stops the case before
            // lines.back() is read.
            ASSERT_EQ(lines.size(), i) << lines.join('\n').toStdString();
            for (const QString& part : c.named)
                EXPECT_TRUE(lines.back().contains(part))
                    << lines.back().toStdString() << "\nlacks " << part.toStdString();
        }
    }
    SetEngineLibraryName(kBareName);
    // After the name is restored a successful creation must leave the fresh capture empty.
    DebugCapture debug;
    create();
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}

TEST_F(BindingTest, LoadingAgainWhileALibraryIsHeldDoesNothing)
{
    for (const QString& name :
         {kBareName, QDir(QCoreApplication::applicationDirPath()).filePath("libNoFactoryEngine.so")}) {
        SCOPED_TRACE(name.toStdString());
        SetEngineLibraryName(name);
        const int loads = EngineLibraryLoadCount();
        ASSERT_TRUE(LoadEngineLibrary());
        EXPECT_TRUE(LoadEngineLibrary());
        EXPECT_EQ(EngineLibraryLoadCount(), loads + 1);
        FreeEngineLibrary();
        // The count then shows two real loads in all: the load while held added none.
        EXPECT_TRUE(LoadEngineLibrary()) << "a freed library loads again";
        EXPECT_EQ(EngineLibraryLoadCount(), loads + 2);
    }
    // The loop leaves the library lacking the export loaded; creation must still work once the
    // bare name is set again.
    SetEngineLibraryName(kBareName);
    ISkarnManager* m = nullptr;
    CreateEngineManager(&m);
    ASSERT_NE(m, nullptr);
    m->Release();
}

TEST_F(BindingTest, FactoryThatYieldsNothingFailsAndTheLibraryStaysLoaded)
{
    FreeEngineLibrary(); // nothing loaded: does nothing
    // A second free on nothing loaded must also be harmless.
    FreeEngineLibrary();
    const int loads = EngineLibraryLoadCount();
    ISkarnManager* first = nullptr;
    CreateEngineManager(&first); // loads the library
    ASSERT_NE(first, nullptr);

    // Makes only the next creation fail: failed is null, again succeeds, and the load count still
    // shows one load, so a failed factory call neither frees nor reloads the library.
    probe::demoExport<void (*)(int)>("DemoEngineFailNextCreations")(1);
    ISkarnManager* failed = nullptr;
    CreateEngineManager(&failed);
    EXPECT_EQ(failed, nullptr);
    ISkarnManager* again = nullptr;
    CreateEngineManager(&again);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(EngineLibraryLoadCount(), loads + 1);
    first->Release();
    if (again)
        again->Release();
}

TEST_F(DemoEngineTest, SynchronousRunCompletesOnTheCallingThreadWithItsInput)
{
    Probe& p = create();
    const std::string input = R"({"Module":"Echo","Class":"Demo","Input":{"Text":"안녕하세요","Count":3}})";
    const std::string output = runSync(p, input);
    const auto c = p.completions().at(0);
    // A synchronous Echo completes on the test thread itself, with the input returned exactly,
    // Korean text included after the UTF-16 round trip.
    EXPECT_EQ(c.thread, std::this_thread::get_id());
    EXPECT_EQ(c.input, input);
    EXPECT_EQ(resultText(output, "Output.Result.Echo.Text"), "안녕하세요");
    EXPECT_EQ(resultText(output, "Module"), "Echo");
    EXPECT_LT(output.size() + input.size(), 300u) << "an echo pair stays small";
    EXPECT_FALSE(p.manager->IsRunning());
    // GetInput is empty here because no completion is in progress.
    EXPECT_EQ(probe::utf8(p.manager->GetInput()), "") << "outside a completion there is no completed input";
}

TEST_F(DemoEngineTest, AnswerThreadFollowsTheInput)
{
    struct Case
    {
        const char* thread;
        int async;
        bool onCaller;
    } cases[] = {
        {"", 0, true},        {"", 1, false},    {"caller", 1, true},
        {"worker", 0, false}, {"new", 1, false}, {"new", 0, false},
    };
    Probe& p = create();
    std::thread::id workerThread;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thread) + (c.async ? " async" : " sync"));
        const std::size_t before = p.completionCount();
        const std::string input =
            std::string(R"({"Module":"Scripted","Input":{"output":"done","thread":")") + c.thread + R"("}})";
        run(p, input, c.async);
        // Polled rather than read after Run, since some cases complete on another thread after Run
        // has returned.
        ASSERT_TRUE(eventually([&] { return p.completionCount() == before + 1; }));
        const auto got = p.completions().back();
        EXPECT_EQ(got.input, input);
        EXPECT_EQ(got.output, "done");
        EXPECT_EQ(got.thread == std::this_thread::get_id(), c.onCaller);
        // Worker cases are an explicit "worker" or an empty thread field run asynchronously; the
        // first fixes workerThread and the rest must match it.
        if (std::string(c.thread) == "worker" || (!*c.thread && c.async)) {
            if (workerThread == std::thread::id())
                workerThread = got.thread;
            EXPECT_EQ(got.thread, workerThread) << "one worker per manager";
        }
        // The "new" cases come after the worker cases in the table, so workerThread is already set
        // when they compare against it.
        if (std::string(c.thread) == "new") {
            EXPECT_NE(got.thread, workerThread);
        }
    }
}

TEST_F(DemoEngineTest, ScriptedRunSendsItsStatusesThenTheExactOutput)
{
    Probe& p = create();
    const std::string text = "not JSON: \"quoted\", 한글, tab\tend";
    json::Value doc = json::Value::object();
    // The module name is given in lower case and must still select the Scripted module.
    doc.addMember("Module", json::Value::string("scripted")); // any letter case
    json::Value& in = doc.objectMember("Input");
    in.addMember("output", json::Value::string(text));
    json::Value& list = in.addMember("status", json::Value::array());
    for (auto [a, b] : {std::pair{-1, 255}, std::pair{2, 0}}) {
        json::Value& pair = list.addItem(json::Value::array());
        pair.addItem(json::Value::integer(a));
        pair.addItem(json::Value::integer(b));
    }
    run(p, doc.write(), 1);
    ASSERT_TRUE(eventually([&] { return p.completionCount() == 1; }));
    // The output is returned as given, even though it is not JSON and holds quotes, tabs and
    // Korean text.
    EXPECT_EQ(p.completions()[0].output, text);
    // Statuses arrive in order with their values unchanged, negative and 255 included, and both
    // before the completion.
    EXPECT_EQ(p.statuses(), (std::vector<std::pair<int, int>>{{-1, 255}, {2, 0}}));
    EXPECT_EQ(p.statusesBeforeCompletion(), 2u);
}

TEST_F(DemoEngineTest, StatusModuleReportsProgressBeforeCompleting)
{
    Probe& p = create();
    run(p, R"({"Module":"Status","Input":{"steps":3,"intervalMs":1}})", 1);
    ASSERT_TRUE(eventually([&] { return p.completionCount() == 1; }));
    // Three steps give three status pairs, all delivered before the single completion.
    EXPECT_EQ(p.statuses(), (std::vector<std::pair<int, int>>{{1, 33}, {2, 66}, {3, 100}}));
    EXPECT_EQ(p.statusesBeforeCompletion(), 3u);
}

TEST_F(DemoEngineTest, CriticalErrorNamesItsManagerFromAnotherThreadAndCompletesNothing)
{
    Probe& p = create();
    // Both a synchronous and an asynchronous run must raise a critical error, the count growing to
    // 1 and then 2.
    for (int async : {0, 1}) {
        run(p, R"({"Module":"Critical","Input":{"code":6699}})", async);
        ASSERT_TRUE(eventually([&] { return p.criticals().size() == size_t(async + 1); }));
    }
    // Without an input code the error carries 255, as checked on the third record below.
    run(p, R"({"Module":"Critical"})", 1);
    ASSERT_TRUE(eventually([&] { return p.criticals().size() == 3; }));
    const auto all = p.criticals();
    for (const auto& c : all) {
        EXPECT_EQ(c.sender, p.manager);
        // Even the synchronous run reports its critical error from another thread.
        EXPECT_NE(c.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(all[0].code, 6699);
    EXPECT_EQ(all[2].code, 255);
    // A critical error ends the run with no completion and leaves the manager not running.
    EXPECT_EQ(p.completionCount(), 0u);
    EXPECT_FALSE(p.manager->IsRunning());
}

TEST_F(DemoEngineTest, IsRunningWhileARunIsInProgress)
{
    Probe& p = create();
    Probe& other = create();
    EXPECT_FALSE(p.manager->IsRunning());
    run(p, R"({"Module":"Slow","Input":{"delayMs":300}})", 1);
    // Checked right after Run returns, so the running state is set before Run returns; the other
    // manager is unaffected.
    EXPECT_TRUE(p.manager->IsRunning());
    EXPECT_FALSE(other.manager->IsRunning());
    ASSERT_TRUE(eventually([&] { return p.completionCount() == 1; }));
    EXPECT_FALSE(p.manager->IsRunning());
    // The Slow module reports the delay it waited.
    EXPECT_EQ(resultText(p.completions()[0].output, "Output.Result.DelayMs"), "300");
}

// Handlers that note a call arriving after their clearing (or replacement) call returned.
struct GuardedHandler
{
    std::atomic<bool> retired{false};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
    static void completed(void* d, std::int32_t, const char16_t*)
    {
        static_cast<GuardedHandler*>(d)->enter();
    }
    static void status(void* d, std::int32_t, std::int32_t, std::int32_t)
    {
        static_cast<GuardedHandler*>(d)->enter();
    }
    // Checking retired both on entry and after the sleep catches a call still inside the handler
    // when the clearing call returns; such a call counts as late, so clearing must wait for calls
    // in progress to finish before returning.
    void enter()
    {
        if (retired.load())
            lateCalls.fetch_add(1);
        calls.fetch_add(1);
        std::this_thread::sleep_for(200us); // widen the window in which a clearing call lands
        if (retired.load())
            lateCalls.fetch_add(1);
    }
};

TEST_F(DemoEngineTest, ClearedOrReplacedHandlerIsNeverCalledAfterTheCallReturns)
{
    Probe& p = create();
    ISkarnManager* m = p.manager;
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "cleared");
        // Ten rounds per mode, each starting 40 runs that alternate between fresh threads and the
        // worker, each run with two statuses and a completion.
        for (int round = 0; round < 10; ++round) {
            GuardedHandler h, next;
            m->SetOnRunCompleted({&GuardedHandler::completed, &h});
            m->SetOnStatusChanged({&GuardedHandler::status, &h});
            for (int i = 0; i < 40; ++i) {
                const char* where = i % 3 == 0 ? "new" : "worker";
                run(p,
                    std::string(
                        R"({"Module":"Scripted","Input":{"output":"x","status":[[1,2],[3,4]],"thread":")") +
                        where + R"("}})",
                    1);
            }
            // h is new each round, so calls above round only means the handlers are being reached
            // before the clearing happens.
            ASSERT_TRUE(eventually([&] { return h.calls.load() > round; }));
            if (replace) {
                m->SetOnRunCompleted({&GuardedHandler::completed, &next});
                m->SetOnStatusChanged({&GuardedHandler::status, &next});
            } else {
                m->SetOnRunCompleted({nullptr, nullptr});
                m->SetOnStatusChanged({nullptr, nullptr});
            }
            // Set only after the clearing or replacing calls have returned, so any call counted
            // later came after them.
            h.retired = true;
            // Waiting for every queued run to finish gives late calls every chance to occur before
            // the counts are read.
            ASSERT_TRUE(eventually([&] { return !m->IsRunning(); }));
            // Clears the replacement handler too, because h and next go out of scope at the end of
            // this round while the manager lives on.
            m->SetOnRunCompleted({nullptr, nullptr});
            m->SetOnStatusChanged({nullptr, nullptr});
            EXPECT_EQ(h.lateCalls.load(), 0);
            EXPECT_EQ(next.lateCalls.load(), 0);
        }
    }
}

TEST_F(DemoEngineTest, ReleaseWhileARunIsInProgressEndsTheManager)
{
    // A long run still waiting: release returns at once and nothing is called afterwards.
    {
        Probe& p = create();
        run(p, R"({"Module":"Slow","Input":{"delayMs":60000}})", 1);
        // p.manager is nulled after Release so TearDown does not release it again; zero
        // completions shows the queued Echo never ran.
        run(p, R"({"Module":"Echo"})", 1); // queued behind it, dropped
        const auto start = std::chrono::steady_clock::now();
        p.manager->Release(); // handlers still set: the release itself stops every call
        p.manager = nullptr;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_TRUE(eventually([] { return probe::liveManagers() == 0; }));
        EXPECT_EQ(p.completionCount(), 0u);
    }
    // The worker is inside a handler that takes a while: release waits for it, no deadlock.
    {
        struct Slowly
        {
            std::atomic<bool> inside{false};
            static void completed(void* d, std::int32_t, const char16_t*)
            {
                static_cast<Slowly*>(d)->inside = true;
                std::this_thread::sleep_for(100ms);
            }
        } slow;
        Probe& p = create();
        p.manager->SetOnRunCompleted({&Slowly::completed, &slow});
        run(p, R"({"Module":"Echo"})", 1);
        // Release is called while the worker is inside the slow handler and must wait for it to
        // return.
        ASSERT_TRUE(eventually([&] { return slow.inside.load(); }));
        p.detach();
        p.manager->Release();
        p.manager = nullptr;
        // Checked directly, not polled: the manager is gone by the time Release returns.
        EXPECT_EQ(probe::liveManagers(), 0);
    }
    // The last reference dropped from inside a completion on the engine's own thread.
    {
        struct SelfRelease
        {
            // Created without a probe, so TearDown never touches these managers.
            ISkarnManager* m;
            std::atomic<bool> done{false};
            static void completed(void* d, std::int32_t, const char16_t*)
            {
                auto* self = static_cast<SelfRelease*>(d);
                // The handler drops the last reference from inside its own completion; done is set
                // after Release returns, so Release must not wait for the handler that called it.
                self->m->Release();
                self->done = true;
            }
        };
        for (const char* where : {"worker", "new", "caller"}) {
            SCOPED_TRACE(where);
            ISkarnManager* m = nullptr;
            CreateEngineManager(&m);
            ASSERT_NE(m, nullptr);
            SelfRelease h{m};
            m->SetOnRunCompleted({&SelfRelease::completed, &h});
            const std::u16string in =
                utf16(std::string(R"({"Module":"Scripted","Input":{"thread":")") + where + "\"}}");
            // For "caller" the asynchronous run completes on the test thread, so the release
            // happens inside Run itself.
            m->Run(0, in.c_str(), 1);
            ASSERT_TRUE(eventually([&] { return h.done.load(); }));
            EXPECT_TRUE(eventually([] { return probe::liveManagers() == 0; }));
        }
    }
}

TEST_F(DemoEngineTest, RequestModulesAskWithTheShapesThePromptsRead)
{
    struct Case
    {
        const char* module;
        const char* kind;
        const char* input;
        std::function<void(const json::Value& req)> check;
    };
    // Checks that the request is an array of n items, each with non-empty text in both named
    // members.
    auto arrayOf = [](const char* a, const char* b, std::size_t n) {
        return [=](const json::Value& req) {
            ASSERT_TRUE(req.isArray());
            ASSERT_EQ(req.size(), n);
            for (std::size_t i = 0; i < n; ++i) {
                EXPECT_FALSE(req.at(i).find(a)->text().empty());
                EXPECT_FALSE(req.at(i).find(b)->text().empty());
            }
        };
    };
    // Checks that the request is a base64 string whose bytes start with the given signature and
    // decode to an image of the given size; on mismatch the first 8 bytes are printed in hex.
    auto image = [](const char* signature, int w, int h) {
        return [=](const json::Value& req) {
            ASSERT_TRUE(req.isString());
            const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(req.text()));
            EXPECT_TRUE(bytes.startsWith(QByteArray(signature))) << bytes.left(8).toHex().toStdString();
            const QImage img = QImage::fromData(bytes);
            EXPECT_EQ(img.size(), QSize(w, h));
        };
    };
    const Case cases[] = {
        {"QNA", "QNA", "{}", arrayOf("Question", "HiddenValue", 3)},
        {"OTP", "OTP", "{}", arrayOf("Title", "Code", 2)},
        {"OTP_CARD", "OTP_CARD", "{}",
         [](const json::Value& req) {
             ASSERT_TRUE(req.isArray());
             ASSERT_EQ(req.size(), 2u);
             EXPECT_TRUE(req.at(0).isString());
         }},
        {"OTP_IMG", "OTP_IMG", "{}", image("\x89PNG\r\n\x1a\n", 165, 165)},
        {"CAPTCHA", "CAPTCHA", "{}", image("\x89PNG\r\n\x1a\n", 200, 70)},
        {"CAPTCHA", "CAPTCHA", R"({"format":"jpeg"})", image("\xff\xd8", 200, 70)},
        {"CAPTCHA_SVG", "CAPTCHA", "{}",
         [](const json::Value& req) {
             const QByteArray svg = QByteArray::fromBase64(QByteArray::fromStdString(req.text()));
             EXPECT_TRUE(svg.startsWith("<svg")) << svg.left(40).toStdString();
             EXPECT_TRUE(svg.endsWith("</svg>"));
         }},
        {"CAPTCHA_SVG_RAW", "CAPTCHA", "{}",
         [](const json::Value& req) {
             // rfind from position 0 matches only at the start, so the raw text must begin with
             // the SVG tag.
             EXPECT_EQ(req.text().rfind("<svg", 0), 0u) << req.text().substr(0, 40);
         }},
        {"EMAIL_URL", "EMAIL_URL", "{}",
         [](const json::Value& req) {
             EXPECT_TRUE(req.isObject());
         }},
        {"LIST_SELECTION", "LIST_SELECTION", "{}", arrayOf("Option", "HiddenValue", 3)},
    };
    Probe& p = create();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + c.input);
        const std::string output = runSync(p, std::string(R"({"Module":")") + c.module +
                                                  R"(","Class":"Auth","Input":)" + c.input + "}");
        const auto doc = json::Value::parse(output);
        ASSERT_TRUE(doc && doc->isObject()) << output;
        EXPECT_EQ(doc->find("Class")->text(), "Auth");
        // Both SVG variants report the CAPTCHA kind, so the prompt is chosen by kind while the
        // shape of req differs.
        EXPECT_EQ(doc->path("Output.Result.CallBackfunc")->text(), c.kind);
        const json::Value* requestDoc = doc->path("Output.Result.req");
        ASSERT_TRUE(requestDoc && requestDoc->isObject());
        // The request sits one level deeper, at Output.Result.req.req.
        const json::Value* req = requestDoc->find("req");
        ASSERT_NE(req, nullptr);
        c.check(*req);
    }
}

TEST_F(DemoEngineTest, FollowUpRunsEchoTheExactTextTheyReceived)
{
    Probe& p = create();
    const std::string followUps[] = {
        R"({"Module":"OTP","Class":"Auth","Job":"OTP","Input":{"res":"123456"}})",
        R"({"Module":"qna","Class":"","Job":"QNA","Input":{"res":{"Question":"출생 도시?","HiddenValue":"Q03","Answer":" 서울 "}}})",
        R"({"Module":"OTP_CARD","Class":"Auth","Job":"OTP_CARD","Input":{"res":["1,2","","a\"b"]}})",
    };
    for (const std::string& text : followUps) {
        const std::string output = runSync(p, text);
        EXPECT_EQ(resultText(output, "Output.Result.Received"), text);
        EXPECT_EQ(resultText(output, "Output.Result.Code"), "0000");
        // An empty CallBackfunc means the follow-up asks for nothing more.
        EXPECT_EQ(resultText(output, "Output.Result.CallBackfunc"), "");
        EXPECT_EQ(resultText(output, "Output.Result.Job"), resultText(text, "Job"));
    }
}

TEST_F(DemoEngineTest, ChainAsksForTwoAnswersInTurn)
{
    Probe& p = create();
    // The same manager serves all three steps; each answer is a separate synchronous run carrying
    // the Job of the previous request.
    std::string output = runSync(p, R"({"Module":"Chain","Class":"Transfer","Input":{"Amount":"1250000"}})");
    EXPECT_EQ(resultText(output, "Output.Result.CallBackfunc"), "OTP");

    const std::string otp = R"({"Module":"Chain","Class":"Transfer","Job":"OTP","Input":{"res":"000111"}})";
    output = runSync(p, otp);
    EXPECT_EQ(resultText(output, "Output.Result.CallBackfunc"), "CAPTCHA");
    EXPECT_EQ(resultText(output, "Output.Result.Received"), otp);
    EXPECT_FALSE(resultText(output, "Output.Result.req.req").empty());

    const std::string captcha =
        R"({"Module":"Chain","Class":"Transfer","Job":"CAPTCHA","Input":{"res":"7KX3PA"}})";
    output = runSync(p, captcha);
    EXPECT_EQ(resultText(output, "Output.Result.CallBackfunc"), "");
    EXPECT_EQ(resultText(output, "Output.Result.Received"), captcha);
    EXPECT_EQ(resultText(output, "Module"), "Chain");
    EXPECT_EQ(resultText(output, "Class"), "Transfer");
}

TEST_F(DemoEngineTest, InputsWithoutAKnownModuleGiveErrorDocuments)
{
    struct Case
    {
        const char* input;
        const char* code;
    } cases[] = {
        {"", "9001"},
        {"not json", "9001"},
        {"[1,2]", "9001"},
        {"null", "9002"},
        {R"({"Module":"Nowhere"})", "9002"},
        {R"(  {"module":"ECHO"} trailing)", "0000"},
    };
    Probe& p = create();
    for (const Case& c : cases)
        EXPECT_EQ(resultText(runSync(p, c.input), "Output.Result.Code"), c.code) << c.input;
}

// Every module the sample settings list answers without an input error, so a new user can
// try each one; likewise every line of the sample working sets, which hold no blank line (it
// would run as an empty input and print the engine's input error among the results).
TEST_F(DemoEngineTest, SampleSettingsAndWorkingSetRunCleanly)
{
    // Read by relative name, so the sample settings must be in the working directory.
    TMemIniFile ini(QStringLiteral("SkarnEnginePrototype.ini"));
    const QStringList modules = ini.ReadSectionValues(QStringLiteral("ModuleLists"));
    ASSERT_GE(modules.size(), 15);
    EXPECT_EQ(ini.ReadString("Debugger", "DebugMode", ""), "1");
    EXPECT_FALSE(ini.ReadString("Settings", "UpdateServer", "").isEmpty());
    EXPECT_GE(ini.ReadSectionValues("ServerList").size(), 2);

    std::vector<std::pair<std::string, Probe*>> runs;
    for (const QString& line : modules) {
        // Takes the text after the first equals sign; a line without one gives indexOf -1, and
        // mid(0) keeps the whole line.
        const QString input = line.mid(line.indexOf('=') + 1);
        Probe& p = create();
        // Each input gets its own manager and all run asynchronously at once; results are checked
        // only after every run is started.
        run(p, input.toStdString(), 1);
        runs.emplace_back(line.toStdString(), &p);
    }
    for (const char* name : {"working-set-echo.txt", "working-set-requests.txt"}) {
        QFile file(QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast(); // the final line break adds no line
        for (const QByteArray& raw : lines) {
            // Trimmed before the check, so a line of only spaces also counts as blank.
            const QByteArray line = raw.trimmed();
            EXPECT_FALSE(line.isEmpty()) << name << ": a blank line";
            Probe& p = create();
            run(p, line.toStdString(), 1);
            runs.emplace_back(line.toStdString(), &p);
        }
    }
    for (auto& [input, p] : runs) {
        SCOPED_TRACE(input);
        // Each run must end with exactly one completion or one critical error, never both and
        // never neither.
        ASSERT_TRUE(eventually([&] { return p->completionCount() + p->criticals().size() == 1; }));
        // Working-set lines carry no name prefix; with no equals sign find gives npos, and npos +
        // 1 wraps to 0, keeping the whole line.
        const std::string given = input.substr(input.find('=') + 1);
        if (resultText(given, "Module") == "Scripted") {
            // A Scripted run must return its Input.output text exactly.
            EXPECT_EQ(p->completions().at(0).output, resultText(given, "Input.output"));
        } else if (p->completionCount() == 1) {
            const std::string code = resultText(p->completions()[0].output, "Output.Result.Code");
            EXPECT_TRUE(code == "0000" || code == "1000") << p->completions()[0].output;
        } else {
            // A run that ended only with a critical error must be the Critical module.
            EXPECT_EQ(resultText(given, "Module"), "Critical");
        }
    }
}

} // namespace
