// The output text of a working set's completion step: 100,000 "Result:[...]" lines added to a
// shown plain-text memo in one batch, by appendPlainText() and by a cursor inserting at the
// end, and the lines one call each for comparison. Plain timing harness, offscreen.

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLines = 100000;

// Builds 100,000 newline-ended result lines, then an elapsed-time line and "완료" with no trailing
// newline. Splitting the batch on newlines therefore gives kLines + 2 pieces.
QString Batch()
{
    QString lines;
    for (int i = 0; i < kLines; ++i) {
        lines +=
            QStringLiteral("Result:[{\"Module\":\"Echo\",\"Class\":\"Demo\",\"Output\":{\"Result\":{\"Code\":"
                           "\"0000\",\"Echo\":{\"Line\":%1,\"Text\":\"안녕\"}}}} ]\n")
                .arg(i);
    }
    lines += QStringLiteral("00:00:05.123\n완료");
    return lines;
}

// A fresh memo that is shown, unwrapped and already holds one input line. Its events are processed
// before timing starts, so the addition lands on a laid-out widget.
struct Memo
{
    QPlainTextEdit edit;
    Memo()
    {
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(800, 600);
        edit.show();
        edit.appendPlainText(QStringLiteral("Input:[{\"Module\":\"Echo\"}]"));
        QApplication::processEvents();
    }
};

// Median of three fresh memos, in ms, and what the last one shows.
double Time(const std::function<void(QPlainTextEdit&)>& add, QString* text, int* blocks, int* scroll)
{
    // Only the add call is timed. The event processing after it, and the reads of text, block
    // count and scroll position, happen outside the clock, and the last round's values overwrite
    // the earlier ones.
    std::vector<double> ms;
    for (int round = 0; round < 3; ++round) {
        Memo memo;
        QElapsedTimer clock;
        clock.start();
        add(memo.edit);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        QApplication::processEvents();
        *text = memo.edit.toPlainText();
        *blocks = memo.edit.document()->blockCount();
        *scroll = memo.edit.verticalScrollBar()->value();
    }
    // After sorting the three times, the middle one is the median.
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString batch = Batch();

    QString byAppendText, byCursorText, perLineText;
    int byAppendBlocks = 0, byCursorBlocks = 0, perLineBlocks = 0;
    int byAppendScroll = 0, byCursorScroll = 0, perLineScroll = 0;
    const double byAppend = Time([&](QPlainTextEdit& e) { e.appendPlainText(batch); }, &byAppendText,
                                 &byAppendBlocks, &byAppendScroll);
    const double byCursor = Time(
        [&](QPlainTextEdit& e) {
            // insertBlock starts the batch on a new line, as appendPlainText does. The edit block
            // makes the insertion one undo step.
            QTextCursor cursor(e.document());
            cursor.movePosition(QTextCursor::End);
            cursor.beginEditBlock();
            cursor.insertBlock();
            cursor.insertText(batch);
            cursor.endEditBlock();
        },
        &byCursorText, &byCursorBlocks, &byCursorScroll);
    // Each piece becomes one appendPlainText call, including the final time and "완료" lines.
    const QStringList lines = batch.split(QLatin1Char('\n'));
    const double perLine = Time(
        [&](QPlainTextEdit& e) {
            for (const QString& line : lines)
                e.appendPlainText(line);
        },
        &perLineText, &perLineBlocks, &perLineScroll);

    // The reported length is that of the first line, index 0.
    std::printf("output text: %d lines of %lld characters added to a shown memo (median of 3)\n", kLines,
                static_cast<long long>(lines.front().size()));
    std::printf("  appendPlainText, one batch:    %.0f ms (%d blocks, scrolled to %d)\n", byAppend,
                byAppendBlocks, byAppendScroll);
    // Each alternative's text is compared with the one-batch appendPlainText result, and any
    // mismatch is flagged on its line.
    std::printf("  cursor insert at the end:      %.0f ms (%d blocks, scrolled to %d)%s\n", byCursor,
                byCursorBlocks, byCursorScroll, byCursorText == byAppendText ? "" : " TEXT DIFFERS");
    std::printf("  appendPlainText, line by line: %.0f ms (%d blocks, scrolled to %d)%s\n", perLine,
                perLineBlocks, perLineScroll, perLineText == byAppendText ? "" : " TEXT DIFFERS");
    return 0;
}
