// A completion step that fails part way (here: an allocation refused while it handles a very
// long output) leaves the output text and the result set in agreement, and the pair it could
// not show is shown by the next step.

#include "StandInSupport.h"

#include "JsonTreeView.h"

#include <atomic>
#include <cstddef>
#include <thread>

// Allocations above a bound fail while one is set, for every allocator of the process: the
// C++ one and Qt's containers both end in malloc or realloc.
namespace {
std::atomic<std::size_t> g_failAbove{0};
}

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size)
{
    const std::size_t bound = g_failAbove.load(std::memory_order_relaxed);
    return bound != 0 && size > bound ? nullptr : __libc_malloc(size);
}

void* realloc(void* block, std::size_t size)
{
    const std::size_t bound = g_failAbove.load(std::memory_order_relaxed);
    return bound != 0 && size > bound ? nullptr : __libc_realloc(block, size);
}
}

using namespace console_test;

namespace {

class AllocationBound
{
public:
    explicit AllocationBound(std::size_t bytes) { g_failAbove.store(bytes); }
    ~AllocationBound() { g_failAbove.store(0); }
};

// Completes the pending run with `output` on a thread of the engine's, as an asynchronous run
// would; the completion step then waits for the user-interface thread.
void CompleteOnAnotherThread(const QString& output)
{
    std::thread([&output] { StandInComplete(reinterpret_cast<const char16_t*>(output.utf16())); }).join();
}

} // namespace

TEST(CompletionFailure, AFailedStepLeavesTextAndResultSetInAgreement)
{
    constexpr qsizetype kLength = 4 * 1024 * 1024; // characters of the long output
    const struct
    {
        const char* name;
        std::size_t bound; // bytes
    } cases[] = {
        // Below the output's UTF-8 size: its result item cannot be made.
        {"working out the result", std::size_t(kLength / 2)},
        // Above that, below its line in UTF-16: the "Result:[...]" line cannot be built.
        {"building the line", std::size_t(kLength + kLength / 2)},
    };
    WorkFolder folder("[ModuleLists]\nM={}\n");
    StandInEngine engine;
    const QString longOutput = QString(kLength, QLatin1Char('x'));
    const QString done = QStringLiteral("완료");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DebugCapture debug;
        TfrmInnerView view;
        view.memInput->setPlainText(QStringLiteral("{}"));
        Click(view.btnAsyncRun);
        CompleteOnAnotherThread(longOutput);
        {
            AllocationBound bound(c.bound);
            ASSERT_TRUE(WaitFor([&] { return !debug.Lines().isEmpty(); }));
        }
        EXPECT_EQ(debug.Lines(), QStringList{QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except")});
        // Nothing half made: no line of the pair, no item, and the tree shows the set.
        for (const QString& line : OutputLines(view))
            EXPECT_FALSE(line.startsWith(QStringLiteral("Result:"))) << line.left(40).toStdString();
        EXPECT_FALSE(OutputLines(view).contains(done));
        EXPECT_EQ(view.ResultSet()->size(), 0u);
        EXPECT_EQ(view.JSONTreeView()->JSONText(), view.ResultSet()->write());

        // The next step shows the pair ahead of its own.
        view.cbResultLists->setChecked(true);
        Click(view.btnAsyncRun);
        CompleteOnAnotherThread(QStringLiteral("short"));
        ASSERT_TRUE(WaitForDone(view));
        const QStringList lines = OutputLines(view);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines.at(0), "Result:[" + longOutput + " ]");
        EXPECT_EQ(lines.at(1), QStringLiteral("Result:[short ]"));
        EXPECT_EQ(lines.at(3), done);
        ASSERT_EQ(view.ResultSet()->size(), 2u);
        EXPECT_EQ(view.ResultSet()->at(0).find("Output")->text(), json::toUtf8(longOutput) + " ");
        EXPECT_EQ(view.ResultSet()->at(1).find("Output")->text(), "short ");
        EXPECT_EQ(view.JSONTreeView()->JSONText(), view.ResultSet()->write());
    }
}

TEST(CompletionFailure, RunsOfAFailedBatchAreShownWholeByTheNextStep)
{
    // A working set's first run is worked out while the second goes on; the step then moves its
    // item into the result set before the second, long one fails. Taken back out, that item must
    // be there again for the next step, not an empty value beside its "Result:[...]" line.
    constexpr qsizetype kLength = 4 * 1024 * 1024;
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString file = folder.Path(QStringLiteral("set.txt"));
    WriteFile(file, NumberedSet(1, 2));
    StandInEngine engine;
    DebugCapture debug;
    TfrmInnerView view;
    RunWorkingSet(view, file);
    CompleteOnAnotherThread(QStringLiteral("first"));
    ASSERT_TRUE(WaitFor([] { return StandInPending() == 1; })); // the second line runs
    const QString longOutput = QString(kLength, QLatin1Char('x'));
    CompleteOnAnotherThread(longOutput);
    {
        AllocationBound bound(std::size_t(kLength / 2));
        ASSERT_TRUE(WaitFor([&] { return !debug.Lines().isEmpty(); }));
    }
    EXPECT_EQ(view.ResultSet()->size(), 0u);

    view.cbResultLists->setChecked(true);
    view.memInput->setPlainText(QStringLiteral("{}"));
    Click(view.btnAsyncRun);
    CompleteOnAnotherThread(QStringLiteral("own"));
    ASSERT_TRUE(WaitForDone(view));
    const char* const outputs[] = {"first ", "", "own "};
    ASSERT_EQ(view.ResultSet()->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const json::Value& item = view.ResultSet()->at(i);
        ASSERT_TRUE(item.isObject()) << json::toQString(item.write()).left(80).toStdString();
        const json::Value* output = item.find("Output");
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->text(), i == 1 ? json::toUtf8(longOutput) + " " : std::string(outputs[i]));
    }
    const QStringList lines = OutputLines(view);
    ASSERT_EQ(lines.size(), 6); // "Input:[...]", three results, the elapsed time, "완료"
    EXPECT_EQ(lines.at(1), QStringLiteral("Result:[first ]"));
    EXPECT_EQ(lines.at(2), "Result:[" + longOutput + " ]");
    EXPECT_EQ(lines.at(3), QStringLiteral("Result:[own ]"));
}
