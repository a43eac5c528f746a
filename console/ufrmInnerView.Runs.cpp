// Runs of the input box and of working sets, the engine's run-completed callback, and the
// result set that collects every finished run.

#include "ufrmInnerView.h"

#include "DebugOutput.h"
#include "JsonQt.h"
#include "JsonTreeView.h"
#include "MemoText.h"
#include "StringListFile.h"
#include "ThreadQueue.h"
#include "Tovik.StopWatch.h"
#include "Velmor30Engine.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <algorithm>
#include <string>
#include <thread>

namespace {

// Each line is trimmed of the codes 0..32 at both ends; other characters stay.
QString TrimControls(const QString& line)
{
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && line.at(first).unicode() <= 32)
        ++first;
    while (last > first && line.at(last - 1).unicode() <= 32)
        --last;
    return line.mid(first, last - first);
}

// A text of the engine's (nil counts as empty) with one space appended, allocated once.
QString CopyWithSpace(const char16_t* text)
{
    const std::size_t length = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
    QString copy(qsizetype(length) + 1, Qt::Uninitialized);
    std::copy_n(text, length, reinterpret_cast<char16_t*>(copy.data()));
    copy[qsizetype(length)] = QLatin1Char(' ');
    return copy;
}

// Takes the next pending input, or tells that none is left. The queue's monitor is held
// across the test and the take, so that another chain of runs cannot empty the queue in
// between and leave this thread waiting on it.
bool TakeNextInput(TSimpleThreadedQueue<QString>& queue, QString& input)
{
    queue.Enter(INFINITE);
    struct Held
    {
        TSimpleThreadedQueue<QString>& queue;
        ~Held() { queue.Exit(); }
    } held{queue};
    return queue.Count() > 0 && queue.Dequeue(input, INFINITE) == wrSignaled;
}

// Room for `more` further elements, growing geometrically: reserve alone takes the exact size,
// so reserving before every append would copy the whole container each time.
template <class Container> void ReserveMore(Container& container, qsizetype more)
{
    const auto needed = qsizetype(container.size()) + more;
    if (needed > qsizetype(container.capacity()))
        container.reserve(std::max(needed, 2 * qsizetype(container.capacity())));
}

} // namespace

void TfrmInnerView::btnSyncRunClick(QObject* /*Sender*/)
{
    RunInputBox(0);
}

void TfrmInnerView::btnAsyncRunClick(QObject* /*Sender*/)
{
    RunInputBox(1);
}

void TfrmInnerView::ResetResults()
{
    FResultSet = std::make_shared<std::optional<json::Value>>(json::Value::array());
    ++FResultSetLineage;
    memOutput->clear();
}

void TfrmInnerView::RunInputBox(std::int32_t aAsync)
{
    if (!EnsureManager())
        return;
    if (!cbResultLists->isChecked())
        ResetResults();
    const bool running = Engine()->IsRunning();
    // Removed, or released by a critical error, while the engine answered.
    if (WorkingManager() == nullptr)
        return;
    if (running) {
        QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("이미 실행 중입니다."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    FStopWatch->Start();
    RunEngine(MemoText(*memInput), aAsync);
}

void TfrmInnerView::RunEngine(const QString& aInput, std::int32_t aAsync)
{
    // Every path to Run comes here: the input box, a working set's lines, follow-ups.
    if (FStopped)
        return;
    // Whatever an engine completing inside Run hands over waits until Run has returned: no
    // next run starts inside it (a working set would nest one call a line) and no status
    // line lands after the result it preceded.
    Engine()->Run(0, EngineText(aInput), aAsync);
}

void TfrmInnerView::btnWorkingSetClick(QObject* /*Sender*/)
{
    if (!cbResultLists->isChecked())
        ResetResults();

    QString fileName;
    {
        QFileDialog dialog(window());
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        fileName = dialog.selectedFiles().constFirst();
    }

    if (!EnsureManager())
        return;
    cbResultLists->setChecked(true);

    // The lines live only until they are queued, also when reading fails.
    struct InputListScope
    {
        std::unique_ptr<QStringList>& list;
        ~InputListScope() { list.reset(); }
    } scope{FInputList};
    FInputList = std::make_unique<QStringList>(LoadStringListFromFile(fileName));
    for (const QString& line : *FInputList)
        FQueueInputList->Enqueue(TrimControls(line), INFINITE);
    FInputList.reset();

    // A chain of runs still going may take the inputs first.
    QString input;
    if (!TakeNextInput(*FQueueInputList, input))
        return;
    FStopWatch->Start();
    AppendOutputLine(QStringLiteral("Input:[%1]").arg(input));
    RunEngine(input, 1);
}

void TfrmInnerView::SkarnRunCompletedEvent(std::int32_t /*aFirst*/, const char16_t* aOutput)
{
    TGateEntry entry(FGate);
    if (!entry.Entered())
        return;
    try {
        ISkarnManager* manager = FSkarnManager.load();
        const char16_t* input = manager != nullptr ? manager->GetInput() : nullptr;
        auto record = std::make_shared<TRunCapture>();
        record->View = this;
        record->Completed = std::make_shared<TCompletedRun>(CopyWithSpace(input), CopyWithSpace(aOutput));
        if (!TakeNextInput(*FQueueInputList, record->NextInput)) {
            FThreadQueue->Queue([record] { record->CompleteRun(); });
            return;
        }
        FCompletedRuns.Push(record->Completed);
        FThreadQueue->Queue([record] { record->RunNextInput(); });
    } catch (...) {
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except 1"));
    }
}

void TRunCapture::RunNextInput()
{
    try {
        std::this_thread::yield();
        View->RunEngine(NextInput, 1);
    } catch (...) {
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except"));
    }
    // While the engine runs the next input, the run just completed is made ready for the
    // completion step, unless a step of another chain has shown it already.
    if (Completed->Shown)
        return;
    try {
        Completed->Prepared();
    } catch (...) {
        // The completion step tries again.
    }
}

void TRunCapture::CompleteRun()
{
    View->CompleteRuns(std::move(Completed));
}

void TfrmInnerView::CompleteRuns(std::shared_ptr<TCompletedRun> aOwn)
{
    // The "Result:[...]" lines go to the output text in batches of about this many characters:
    // few calls, and no text the size of all the outputs held beside them. A batch is
    // committed whole, or not at all when something in it fails: its items leave the result
    // set again and its runs stay queued for the next step.
    constexpr qsizetype kBatch = 1 << 18;
    std::vector<std::shared_ptr<TCompletedRun>> batch;
    QString lines;
    std::size_t committed = 0; // items of the result set that the text shows
    try {
        FStopWatch->Stop();
        FCompletedRuns.Push(std::move(aOwn));
        if (!IsJSONDocument(*FResultSet)) {
            FResultSet = std::make_shared<std::optional<json::Value>>(json::Value::array());
            ++FResultSetLineage;
        }
        committed = (*FResultSet)->size();
        while (std::shared_ptr<TCompletedRun> run = FCompletedRuns.At(batch.size())) {
            std::this_thread::yield();
            ReserveMore(batch, 1);
            batch.push_back(std::move(run));
            AppendResult(*batch.back(), lines);
            if (lines.size() >= kBatch) {
                CommitRuns(batch, lines);
                committed = (*FResultSet)->size();
            }
        }
        ShowJSONTree();
        lines += FStopWatch->Elapsed();
        lines += QLatin1Char('\n');
        lines += QStringLiteral("완료");
        lines += QLatin1Char('\n');
        CommitRuns(batch, lines);
        cbResultLists->setChecked(false);
    } catch (...) {
        // The batch's items leave the set again, and its runs, whose items have moved there,
        // are worked out anew when their turn comes.
        for (const std::shared_ptr<TCompletedRun>& run : batch)
            run->Result.reset();
        if (FResultSet->has_value() && !batch.empty())
            (*FResultSet)->truncate(committed);
        try {
            ShowJSONTree();
        } catch (...) {
        }
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except"));
    }
}

void TfrmInnerView::AppendResult(TCompletedRun& aRun, QString& aLines)
{
    TRunResult& result = aRun.Prepared();
    // Room for the line first, so that it cannot fail once the item is in.
    ReserveMore(aLines, aRun.Output.size() + 10);
    (*FResultSet)->addItem(std::move(result.Item));
    aLines += QLatin1String("Result:[");
    aLines += aRun.Output;
    aLines += QLatin1String("]\n");
}

void TfrmInnerView::CommitRuns(std::vector<std::shared_ptr<TCompletedRun>>& aRuns, QString& aLines)
{
    if (!aLines.isEmpty()) {
        // Each line ends in a line feed; the output text adds the break before it.
        aLines.chop(1);
        AppendOutputLine(aLines);
        aLines.resize(0);
    }
    FCompletedRuns.PopFront(aRuns.size());
    for (const std::shared_ptr<TCompletedRun>& run : aRuns)
        run->Shown = true;
    // Emptied before the requests go out: these runs are committed even if posting one fails.
    const std::vector<std::shared_ptr<TCompletedRun>> runs = std::move(aRuns);
    aRuns.clear();
    for (const std::shared_ptr<TCompletedRun>& run : runs) {
        const std::unique_ptr<TRunResult::TRequest> request = std::move(run->Result->Request);
        run->Result.reset();
        KeepRequest(request.get());
    }
}

void TfrmInnerView::KeepRequest(const TRunResult::TRequest* aRequest)
{
    if (aRequest == nullptr) {
        FCallBackAPI = QString();
        FCallBackReq = QString();
        return;
    }
    FCallBackAPI = aRequest->CallBackAPI;
    FCallBackReq = aRequest->CallBackReq;
    if (FCallBackAPI.isEmpty())
        return;
    FCallBackModule = aRequest->CallBackModule;
    FCallBackClass = aRequest->CallBackClass;
    // Through the hand-over, like the engine's messages: the prompt opens once the step has
    // ended, never inside an engine call, and not at all once the tab is removed.
    if (const std::int32_t code = CallBackKindOf(FCallBackAPI))
        FThreadQueue->Post(
            new TCallBackMessage(TCallBackRequest{code, FCallBackReq, FCallBackModule, FCallBackClass}));
}

void TfrmInnerView::ShowJSONTree()
{
    if (!FResultSet->has_value())
        return;
    // Points into the holder and keeps it alive.
    FJSONTreeView->setJSONDocument(std::shared_ptr<const json::Value>(FResultSet, &**FResultSet),
                                   FResultSetLineage);
    FJSONTreeView->BeginUpdate();
    FJSONTreeView->LoadJSON();
    FJSONTreeView->EndUpdate();
}
