// The view's engine manager: creation on first need, the modes, the status and critical
// error events, and the release.

#include "ufrmInnerView.h"

#include "DebugOutput.h"
#include "ThreadQueue.h"
#include "Velmor30Engine.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <functional>

namespace {

// Prints the code as its unsigned 32-bit pattern in eight upper-case hex digits, padded with
// zeros: -1 gives "FFFFFFFF" and 255 gives "000000FF".
QString Hex8(std::int32_t value)
{
    return QStringLiteral("%1").arg(static_cast<std::uint32_t>(value), 8, 16, QLatin1Char('0')).toUpper();
}

// The engine calls plain functions with the data pointer it was handed; CreateManager registers
// the view as that pointer, so each of these three casts it back and forwards to the view's
// handler.
void OnRunCompleted(void* Data, std::int32_t first, const char16_t* output)
{
    static_cast<TfrmInnerView*>(Data)->SkarnRunCompletedEvent(first, output);
}

void OnStatusChanged(void* Data, std::int32_t first, std::int32_t value1, std::int32_t value2)
{
    static_cast<TfrmInnerView*>(Data)->SkarnRunStatusChangedEvent(first, value1, value2);
}

void OnCriticalError(void* Data, ISkarnManager* sender, std::int32_t code)
{
    static_cast<TfrmInnerView*>(Data)->SkarnRunCriticalErrorEvent(sender, code);
}

} // namespace

// LineCommon is added to the input box on every call, even when a manager already exists. A
// manager is created only if none is held and the view is not stopped. Only a failed creation
// shows the box; a stopped view without a manager just returns false.
bool TfrmInnerView::EnsureManager()
{
    AddLineCommon();
    if (FSkarnManager.load() == nullptr && !FStopped && !CreateManager()) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("SkarnServer"),
                        QStringLiteral("SkarnManager 생성 실패"), QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    // A critical error reported while the manager was configured has released it by now, and
    // a tab removed meanwhile runs nothing.
    return WorkingManager() != nullptr;
}

// The engine call is held for the whole creation, so a removal of the tab meanwhile defers the
// deletion instead of freeing the view under these calls.
bool TfrmInnerView::CreateManager()
{
    const TEngineCall call(*this);
    ISkarnManager* manager = nullptr;
    CreateEngineManager(&manager);
    if (manager == nullptr)
        return false;
    // Stored before any configuration call, so the critical error handler can compare its sender
    // with it and ReleaseManager can find it.
    FSkarnManager.store(manager);

    // The view's own server comes first and the settings' server is only a fallback; if both are
    // empty, SetUpdateServer is never called.
    QString server = FUpdateServer;
    if (server.isEmpty() && FSettings != nullptr)
        server = FSettings->UpdateServer();
    // The handlers are set first, so events raised by the later configuration calls already reach
    // the view.
    const std::function<void()> steps[] = {
        [&] {
            manager->SetOnRunCompleted(TRunCompletedEvent{&OnRunCompleted, this});
        },
        [&] {
            manager->SetOnStatusChanged(TRunStatusChangedEvent{&OnStatusChanged, this});
        },
        [&] {
            manager->SetOnCriticalError(TRunCriticalErrorEvent{&OnCriticalError, this});
        },
        [&] {
            if (!server.isEmpty()) {
                const QString appId = QStringLiteral("QHPSS_IRK");
                const QString mode = QStringLiteral("W");
                manager->SetUpdateServer(EngineText(server), EngineText(appId), EngineText(mode));
            }
        },
        [&] { manager->SetDebugMode(cbDebugMode->isChecked()); },
        [&] { manager->SetDevMode(cbDevMode->isChecked()); },
        [&] { manager->SetTorvikMode(cbTorvik->isChecked()); },
    };
    // The tab may be removed inside any of these calls; its manager is then only released.
    for (const std::function<void()>& step : steps) {
        if (FStopped)
            break;
        step();
    }
    // A stopped creation still counts as success: the manager is stored, and the caller's
    // WorkingManager check decides whether it is used.
    return true;
}

// The handlers are cleared before the pointer is nulled and released, so Release runs with no view
// handler attached. With no manager, only the null is stored.
void TfrmInnerView::ReleaseManager()
{
    const TEngineCall call(*this);
    ISkarnManager* manager = FSkarnManager.load();
    if (manager != nullptr) {
        // The engine calls no cleared handler once the clearing call has returned.
        manager->SetOnRunCompleted(TRunCompletedEvent{nullptr, nullptr});
        manager->SetOnStatusChanged(TRunStatusChangedEvent{nullptr, nullptr});
        manager->SetOnCriticalError(TRunCriticalErrorEvent{nullptr, nullptr});
    }
    FSkarnManager.store(nullptr);
    if (manager != nullptr)
        manager->Release();
}

// Without a working manager nothing is sent; CreateManager reads the checkbox state when it
// configures the next manager.
void TfrmInnerView::cbDebugModeClick(QObject* /*Sender*/)
{
    if (WorkingManager() != nullptr)
        Engine()->SetDebugMode(cbDebugMode->isChecked());
}

void TfrmInnerView::cbDevModeClick(QObject* /*Sender*/)
{
    if (WorkingManager() != nullptr)
        Engine()->SetDevMode(cbDevMode->isChecked());
}

void TfrmInnerView::cbTorvikClick(QObject* /*Sender*/)
{
    if (WorkingManager() != nullptr)
        Engine()->SetTorvikMode(cbTorvik->isChecked());
}

// This may arrive on any thread. The gate refuses it once StopWork has closed, and the values go
// to the main thread through the queue instead of touching widgets here.
void TfrmInnerView::SkarnRunStatusChangedEvent(std::int32_t /*aFirst*/, std::int32_t aValue1,
                                               std::int32_t aValue2)
{
    TGateEntry entry(FGate);
    if (!entry.Entered())
        return;
    FThreadQueue->Post(new TEngineMessage(WM_ENGINE_STATUS_CHANGED, aValue1, aValue2));
}

// Only the log line depends on the sender; the release itself happens later on the main thread, in
// SkarnRunCriticalError.
void TfrmInnerView::SkarnRunCriticalErrorEvent(ISkarnManager* aSender, std::int32_t aCode)
{
    TGateEntry entry(FGate);
    if (!entry.Entered())
        return;
    const QString code = Hex8(aCode);
    if (aSender == FSkarnManager.load())
        OutputDebugLine(QStringLiteral("SkarnRunCriticalError!! Same Interface Pointer:[%1]").arg(code));
    else
        OutputDebugLine(QStringLiteral("SkarnRunCriticalError!! not Same Interface Pointer!:[%1]").arg(code));
    FThreadQueue->Post(new TEngineMessage(WM_ENGINE_CRITICAL_ERROR, 0, 0));
}

void TfrmInnerView::SkarnRunStatusChanged(const TEngineMessage& Msg)
{
    try {
        AppendOutputLine(QStringLiteral("StatusChanged:[%1][%2]").arg(Hex8(Msg.LParam)).arg(Msg.WParam));
    } catch (...) {
        OutputDebugLine(QStringLiteral("TfrmInnerView.SkarnRunStatusChanged Except"));
    }
}

// This is reached from the event handler through Guarded, so the release and the output line
// happen on the main thread, outside any engine callback.
void TfrmInnerView::SkarnRunCriticalError(const TEngineMessage& /*Msg*/)
{
    ReleaseManager();
    AppendOutputLine(QStringLiteral("OnCriticalError!!! SkarnManager Free!!"));
}
