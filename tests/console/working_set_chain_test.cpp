// Working sets on an engine that completes every run inside Run, on the calling thread.

#include "StandInSupport.h"

using namespace console_test;

TEST(WorkingSetChain, AnEngineAnsweringInsideRunNeverNestsTheNextRun)
{
    // Each next input used to start inside the previous Run: about 1 KiB of stack a line, so a
    // set this long overflowed an 8 MiB stack. It must end with every line, in file order.
    constexpr int kLines = 40000;
    WorkFolder folder("[ModuleLists]\nM={}\n");
    const QString file = folder.Path(QStringLiteral("set.txt"));
    WriteFile(file, NumberedSet(1, kLines));
    StandInEngine engine(true);
    DebugCapture debug;
    TfrmInnerView view;
    RunWorkingSet(view, file);
    ASSERT_TRUE(WaitForDone(view, 1, 60000));

    ASSERT_EQ(view.ResultSet()->size(), std::size_t(kLines));
    for (int i = 0; i < kLines; ++i) {
        const json::Value& item = view.ResultSet()->at(std::size_t(i));
        ASSERT_EQ(item.path("Input.n")->asInteger(), i);
        ASSERT_EQ(item.path("Output.n")->asInteger(), i);
    }
    const QStringList lines = OutputLines(view);
    ASSERT_EQ(lines.size(), 1 + kLines + 2);
    EXPECT_EQ(lines.front(), QStringLiteral(R"(Input:[{"set":1,"n":0}])"));
    for (int i = 0; i < kLines; ++i)
        ASSERT_EQ(lines.at(1 + i), QStringLiteral(R"(Result:[{"set":1,"n":%1} ])").arg(i));
    EXPECT_EQ(lines.back(), QStringLiteral("완료"));
    EXPECT_FALSE(view.cbResultLists->isChecked());
    EXPECT_TRUE(debug.Lines().isEmpty()) << debug.Lines().join('\n').toStdString();
}
