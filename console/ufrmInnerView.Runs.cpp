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

ISkarnManager& Manager(const std::atomic<ISkarnManager*>& holder)
{
    ISkarnManager* manager = holder.load();
    if (manager == nullptr)
        throw std::runtime_error("The view holds no engine manager.");
    return *manager;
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
    ISkarnManager& manager = Manager(FSkarnManager);
    if (manager.IsRunning()) {
        QMessageBox box(QMessageBox::NoIcon, QString(), QStringLiteral("이미 실행 중입니다."),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    FStopWatch->Start();
    const QString input = MemoText(*memInput);
    manager.Run(0, EngineText(input), aAsync);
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

    if (FQueueInputList->Count() > 0) {
        FStopWatch->Start();
        QString input;
        FQueueInputList->Dequeue(input, INFINITE);
        AppendOutputLine(QStringLiteral("Input:[%1]").arg(input));
        Manager(FSkarnManager).Run(0, EngineText(input), 1);
    }
}

void TfrmInnerView::SkarnRunCompletedEvent(std::int32_t /*aFirst*/, const char16_t* aOutput)
{
    TGateEntry entry(FGate);
    if (!entry.Entered())
        return;
    auto record = std::make_shared<TRunCapture>();
    record->View = this;
    try {
        ISkarnManager* manager = FSkarnManager.load();
        const char16_t* input = manager != nullptr ? manager->GetInput() : nullptr;
        record->aInput = CopyWithSpace(input);
        record->aOutputCopy = CopyWithSpace(aOutput);
        if (FQueueInputList->Count() == 0) {
            FThreadQueue->Queue([record] { record->CompleteRun(); });
        } else {
            FQueueInput->Enqueue(record->aInput, INFINITE);
            FQueueOutput->Enqueue(record->aOutputCopy, INFINITE);
            record->aDoneInput = record->aInput;
            record->aDoneOutput = record->aOutputCopy;
            // Only a closed queue (the view is going) gives no next input.
            if (FQueueInputList->Dequeue(record->aInput, INFINITE) != wrSignaled)
                return;
            FThreadQueue->Queue([record] { record->RunNextInput(); });
        }
    } catch (...) {
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except 1"));
    }
}

void TRunCapture::RunNextInput()
{
    const std::uint64_t completions = View->FCompletions;
    try {
        std::this_thread::yield();
        Manager(View->FSkarnManager).Run(0, EngineText(aInput), 1);
    } catch (...) {
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except"));
    }
    // While the engine runs the next input, the pair just queued is made ready for the
    // completion step; nothing of it is shown before that step. An engine that completed
    // inside Run has had its completion step take the pair already.
    if (View->FCompletions != completions)
        return;
    try {
        View->FPrepared.push_back(TRunResult::Prepare(aDoneInput, aDoneOutput));
    } catch (...) {
        // The completion step prepares what it does not find.
    }
}

void TRunCapture::CompleteRun()
{
    TfrmInnerView& view = *View;
    ++view.FCompletions;
    // The "Result:[...]" lines of this step go to the output text in batches of about this
    // many characters: few calls, and no text the size of all the outputs held beside them.
    constexpr qsizetype kBatch = 1 << 18;
    QString lines;
    // Each "Result:[...]" line ends in a line feed; the output text adds the break before it.
    const auto flushLines = [&view, &lines] {
        if (lines.isEmpty())
            return;
        lines.chop(1);
        view.AppendOutputLine(lines);
        lines.resize(0);
    };
    try {
        view.FStopWatch->Stop();
        view.FQueueInput->Enqueue(aInput, INFINITE);
        view.FQueueOutput->Enqueue(aOutputCopy, INFINITE);
        while (view.FQueueInput->Count() > 0) {
            std::this_thread::yield();
            QString output;
            view.FQueueOutput->Dequeue(output, INFINITE);
            view.FQueueInput->Dequeue(aInput, INFINITE);
            TRunResult result = view.TakePrepared(aInput, output);
            view.AppendResult(result);
            view.ParseRunResult(result, lines);
            if (lines.size() >= kBatch)
                flushLines();
        }
        // Whatever is left was prepared out of order and its pair has been taken above.
        view.FPrepared.clear();
        view.ShowJSONTree();
        lines += view.FStopWatch->Elapsed();
        lines += QLatin1Char('\n');
        lines += QStringLiteral("완료");
        view.AppendOutputLine(lines);
        lines.clear();
        view.cbResultLists->setChecked(false);
    } catch (...) {
        flushLines();
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except"));
    }
}

TRunResult TfrmInnerView::TakePrepared(const QString& aInput, const QString& aOutput)
{
    // Pairs are prepared in queue order unless two working sets run at once. Each output text
    // is a copy of its own, shared with the prepared pair, so a match is the same pair.
    if (FPrepared.empty() || FPrepared.front().Output.constData() != aOutput.constData())
        return TRunResult::Prepare(aInput, aOutput);
    TRunResult result = std::move(FPrepared.front());
    FPrepared.pop_front();
    return result;
}

void TfrmInnerView::AppendResult(TRunResult& aResult)
{
    if (!IsJSONDocument(*FResultSet)) {
        FResultSet = std::make_shared<std::optional<json::Value>>(json::Value::array());
        ++FResultSetLineage;
    }
    (*FResultSet)->addItem(std::move(aResult.Item));
}

void TfrmInnerView::ParseRunResult(TRunResult& aResult, QString& aLines)
{
    aLines += QLatin1String("Result:[");
    aLines += aResult.Output;
    aLines += QLatin1String("]\n");
    if (!aResult.Request) {
        FCallBackAPI = QString();
        FCallBackReq = QString();
        return;
    }
    TRunResult::TRequest& r = *aResult.Request;
    FCallBackAPI = r.CallBackAPI;
    FCallBackReq = r.CallBackReq;
    if (FCallBackAPI.isEmpty())
        return;
    FCallBackModule = r.CallBackModule;
    FCallBackClass = r.CallBackClass;
    if (const std::int32_t code = CallBackKindOf(FCallBackAPI))
        FThreadQueue->Post(new TCallBackMessage(TCallBackRequest{
            code, std::move(r.CallBackReq), std::move(r.CallBackModule), std::move(r.CallBackClass)}));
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
