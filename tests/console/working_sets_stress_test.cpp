// Two working sets in one tab: both chains take their next inputs from one pending list, and
// their runs complete on two threads at once. Every pair must stay whole, every line must run
// once, and no engine thread may be left waiting.

#include "StandInSupport.h"

#include <QSet>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

using namespace console_test;

namespace {

constexpr int kRepeats = 25;
// Lines of the two sets: an odd sum leaves the two chains racing for the last line.
constexpr int kLines[] = {24, 25};
constexpr int kAll = kLines[0] + kLines[1];

// Completes the pending runs on two threads released together; false when one of them has not
// come back from the console's handler in time.
bool CompleteTwoAtOnce()
{
    // Shared with the threads, which may outlive this call when one is left waiting.
    struct Shared
    {
        std::latch start{2};
        std::atomic<int> back{0};
    };
    const auto shared = std::make_shared<Shared>();
    const auto complete = [shared] {
        shared->start.arrive_and_wait();
        StandInComplete(nullptr);
        ++shared->back;
    };
    StandInMeetInGetInput(2);
    std::thread a(complete);
    std::thread b(complete);
    const bool returned = WaitFor([&] { return shared->back.load() == 2; }, 5000);
    if (returned) {
        a.join();
        b.join();
    } else {
        a.detach(); // the test fails; the view's end wakes it
        b.detach();
    }
    return returned;
}

} // namespace

TEST(WorkingSetsStress, TwoChainsShareOnePendingList)
{
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString files[] = {folder.Path(QStringLiteral("a.txt")), folder.Path(QStringLiteral("b.txt"))};
    WriteFile(files[0], NumberedSet(0, kLines[0]));
    WriteFile(files[1], NumberedSet(1, kLines[1]));
    StandInEngine engine;
    DebugCapture debug;

    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        SCOPED_TRACE(repeat);
        TfrmInnerView view;
        RunWorkingSet(view, files[0]);
        RunWorkingSet(view, files[1]); // its lines join the pending list; a second chain starts
        ASSERT_EQ(StandInPending(), 2);
        while (StandInPending() > 0) {
            if (StandInPending() == 2)
                ASSERT_TRUE(CompleteTwoAtOnce()) << "an engine thread was left waiting in the console";
            else
                StandInComplete(nullptr);
            // The next inputs start on the user-interface thread.
            WaitFor([&] { return StandInPending() > 0 || view.ResultSet()->size() == kAll; });
        }
        ASSERT_TRUE(WaitFor([&] { return view.ResultSet()->size() == kAll; }));

        QSet<QString> seen;
        for (std::size_t i = 0; i < view.ResultSet()->size(); ++i) {
            const json::Value& item = view.ResultSet()->at(i);
            const QString input = json::toQString(item.find("Input")->write());
            ASSERT_EQ(input, json::toQString(item.find("Output")->write())) << "a pair came apart";
            seen.insert(input);
        }
        EXPECT_EQ(seen.size(), kAll);
        EXPECT_EQ(OutputLines(view).filter(QStringLiteral("Result:[")).size(), kAll);
    }
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}
