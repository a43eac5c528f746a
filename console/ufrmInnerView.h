#pragma once

// The engine view: the console of one tab. It owns one engine manager, runs the input box
// or a working set through it, brings the engine's callbacks to the user-interface thread
// and keeps and shows the result set.

#include "CompletedRuns.h"
#include "JsonDocument.h"
#include "ThreadQueue.h"
#include "Tovik.SimpleThreadQueue.h"
#include "Velmor30Engine.IInterface.h"

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class TStopWatch;
class TSynJSONTreeView;
class TVelmor30Settings;

// Messages a view posts to itself (they carry the two values of a window message).
inline constexpr QEvent::Type WM_ENGINE_STATUS_CHANGED = static_cast<QEvent::Type>(1124);
inline constexpr QEvent::Type WM_ENGINE_CALLBACK = static_cast<QEvent::Type>(1224);
inline constexpr QEvent::Type WM_ENGINE_CRITICAL_ERROR = static_cast<QEvent::Type>(1225);

class TEngineMessage : public QEvent
{
public:
    TEngineMessage(QEvent::Type type, std::int32_t wParam, std::int32_t lParam)
        : QEvent(type), WParam(wParam), LParam(lParam)
    {}
    std::int32_t WParam;
    std::int32_t LParam;
};

// What an output asks of the operator; the code travels as lParam of WM_ENGINE_CALLBACK.
enum class TCallBackKind : std::int32_t
{
    QNA = 1,
    OTP = 2,
    OTP_CARD = 3,
    OTP_IMG = 4,
    CAPTCHA = 5,
    EMAIL_URL = 6,
    LIST_SELECTION = 7
};

// One request as the output that named it asked it: its kind, its request text and the
// output's module and class, which the answer goes back to.
struct TCallBackRequest
{
    std::int32_t Code = 0;
    QString Req;
    QString Module;
    QString Class;
};

// WM_ENGINE_CALLBACK as a completion step posts it: the request travels with its kind, so
// that each request of a working set is answered with its own data.
class TCallBackMessage : public TEngineMessage
{
public:
    explicit TCallBackMessage(TCallBackRequest request)
        : TEngineMessage(WM_ENGINE_CALLBACK, 0, request.Code), Request(std::move(request))
    {}
    TCallBackRequest Request;
};

// The request name of a kind ("QNA", ... "LIST_SELECTION"); empty for other values.
QString CallBackKindName(std::int32_t code);
// The kind named exactly (with case) by a request name, or 0 when none is.
std::int32_t CallBackKindOf(const QString& name);

// A fresh GUID as 36 upper-case characters without braces.
QString NewGuidText();

class TfrmInnerView;

// What the run-completed handler hands to the user-interface thread: the run that has just
// completed and, for a working set, the input to run next.
struct TRunCapture
{
    TfrmInnerView* View = nullptr;
    std::shared_ptr<TCompletedRun> Completed;
    QString NextInput;

    // Starts NextInput, then works out what the completion step will show of Completed.
    void RunNextInput();
    // Shows the queued runs and Completed, last.
    void CompleteRun();
};

class TfrmInnerView : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmInnerView(QWidget* AOwner = nullptr);
    ~TfrmInnerView() override;

    // Write-only: the update server the main window chose; read when a manager is created.
    void SetUpdateServer(const QString& Value) { FUpdateServer = Value; }

    // Deletes `owner`, which owns the view (its tab page). The view stops its work at once: it
    // starts no run, prompt or follow-up any more. While an engine call of the view is on the
    // stack (an engine may run the event loop inside one), `owner` goes, with the view and its
    // manager, once no such call is left.
    void DeleteWithOwner(QObject* owner);

    // The input check of a new view: "Input is empty." for an empty text, then the
    // document error (json::DocumentError) unless the text is a JSON object or array.
    void ShowBasicVariantType(const QString& aStr);
    static bool IsJSONDocument(const std::optional<json::Value>& V);

    bool EnsureManager();
    void ReleaseManager();
    void AddLineCommon();

    // The engine's handlers; the engine may call them on any thread.
    void SkarnRunCompletedEvent(std::int32_t aFirst, const char16_t* aOutput);
    void SkarnRunStatusChangedEvent(std::int32_t aFirst, std::int32_t aValue1, std::int32_t aValue2);
    void SkarnRunCriticalErrorEvent(ISkarnManager* aSender, std::int32_t aCode);

    // State, for the main window and for tests.
    ISkarnManager* SkarnManager() const { return FSkarnManager.load(); }
    const std::optional<json::Value>& ResultSet() const { return *FResultSet; }
    TSynJSONTreeView* JSONTreeView() const { return FJSONTreeView; }
    const QString& CallBackAPI() const { return FCallBackAPI; }
    const QString& CallBackReq() const { return FCallBackReq; }
    const QString& CallBackModule() const { return FCallBackModule; }
    const QString& CallBackClass() const { return FCallBackClass; }

    // Controls.
    QWidget* pnlModuls = nullptr;
    QComboBox* cbModules = nullptr;
    QSplitter* spModules = nullptr;
    QWidget* pnlActions = nullptr;
    QCheckBox* cbResultLists = nullptr;
    QCheckBox* cbLineCommon = nullptr;
    QCheckBox* cbDevMode = nullptr;
    QCheckBox* cbDebugMode = nullptr;
    QCheckBox* cbTorvik = nullptr;
    QPushButton* btnWorkingSet = nullptr;
    QPushButton* btnAsyncRun = nullptr;
    QPushButton* btnSyncRun = nullptr;
    QWidget* pnlInput = nullptr;
    QPlainTextEdit* memInput = nullptr;
    QSplitter* spInOut = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    QWidget* TabSheet2 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* EditClear1 = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    // WM_ENGINE_CALLBACK: opens the prompt of the request and sends the answer back as a
    // follow-up run. Virtual so that tests can record the messages instead.
    virtual void CallBackProc(const TEngineMessage& Msg);
    void SkarnRunStatusChanged(const TEngineMessage& Msg);
    void SkarnRunCriticalError(const TEngineMessage& Msg);

    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void cbModulesChange(QObject* Sender);
    void memInputKeyPress(QObject* Sender, QChar& Key);
    void memOutputKeyPress(QObject* Sender, QChar& Key);
    void cbDebugModeClick(QObject* Sender);
    void cbDevModeClick(QObject* Sender);
    void cbTorvikClick(QObject* Sender);
    void btnSyncRunClick(QObject* Sender);
    void btnAsyncRunClick(QObject* Sender);
    void btnWorkingSetClick(QObject* Sender);

private:
    friend struct TRunCapture;

    void CreateControls();
    void CreateJSONTreeView();
    void LayoutActions();
    void RunInputBox(std::int32_t aAsync);
    // Creates and configures the manager; false when the factory gives none.
    bool CreateManager();
    // Calls the engine's Run, unless the view has stopped its work.
    void RunEngine(const QString& aInput, std::int32_t aAsync);
    void ResetResults();
    // The completion step: every queued run, then aOwn, goes into the result set and the
    // output text, followed by the tree, the elapsed time and "완료".
    void CompleteRuns(std::shared_ptr<TCompletedRun> aOwn);
    // Moves the run's item into the result set and adds its "Result:[...]" line to aLines; the
    // line cannot fail once the item is in.
    void AppendResult(TCompletedRun& aRun, QString& aLines);
    // Writes aLines and takes aRuns, whose items and lines are made, off the queue; then
    // keeps and posts the requests they name.
    void CommitRuns(std::vector<std::shared_ptr<TCompletedRun>>& aRuns, QString& aLines);
    // Keeps the request an output names (none: null) in the four fields and posts it.
    void KeepRequest(const TRunResult::TRequest* aRequest);
    // Shows the result set without writing it out or copying it: the tree shares it.
    void ShowJSONTree();
    void AppendOutputLine(const QString& aLine);
    // Opens the request's prompt and sends a confirmed answer as a follow-up run.
    void AnswerRequest(const TCallBackRequest& aRequest);
    // Answers the requests held back while their prompt was open, in arrival order.
    static void AnswerHeldRequests();
    void EditPasteExecute();
    void EditClearExecute();
    // Runs a handler's body; an exception ends it in the default error dialog.
    template <class Body> void Guarded(Body&& body);

    // Engine threads enter while calling into the view; the view's destruction closes the
    // gate and waits for those inside. Calls on the user-interface thread are not counted:
    // they cannot overlap the destruction, which runs there too.
    class TCallbackGate
    {
    public:
        // Counts the caller as inside unless `count` is false; false once closed.
        bool Enter(bool count);
        void Leave();
        void Close();
        // Returns once no caller is inside.
        void Wait();

    private:
        std::mutex FLock;
        std::condition_variable FIdle;
        int FInside = 0;
        bool FClosed = false;
    };
    // Held by an engine handler while it touches the view; Entered() is false once the
    // view is being destroyed, and the handler must then return at once.
    class TGateEntry
    {
    public:
        explicit TGateEntry(TCallbackGate& gate);
        ~TGateEntry();
        TGateEntry(const TGateEntry&) = delete;
        TGateEntry& operator=(const TGateEntry&) = delete;
        bool Entered() const { return FEntered; }

    private:
        TCallbackGate* FCounted = nullptr;
        bool FEntered = false;
    };

    // Calls into the engine on the user-interface thread, for as long as they are on the stack.
    // An engine may run the event loop inside any of them: the view is not deleted under them,
    // and what the engine hands over meanwhile (a completion, a status, a critical error that
    // releases the manager) waits until they have returned, so that none of it runs inside
    // them.
    class TEngineCall
    {
    public:
        explicit TEngineCall(TfrmInnerView& view);
        ~TEngineCall();
        TEngineCall(const TEngineCall&) = delete;
        TEngineCall& operator=(const TEngineCall&) = delete;
        // The view's manager; raises when it holds none.
        ISkarnManager* operator->() const;

    private:
        TfrmInnerView& FView;
        TThreadQueue::THold FHold;
    };
    TEngineCall Engine() { return TEngineCall(*this); }
    // The manager, while the view holds one and has not stopped its work; else null.
    ISkarnManager* WorkingManager() const { return FStopped ? nullptr : FSkarnManager.load(); }
    // Takes no further work: no run or prompt starts, no pending input starts, no callback
    // enters, nothing handed over runs and no request waits to open.
    void StopWork();
    // Deletes the view's owner once no engine call of the view is on the stack.
    void DeleteOwnerWhenIdle();

    QString FUpdateServer;
    std::unique_ptr<TSimpleThreadedQueue<QString>> FQueueInputList;
    // Runs of a working set that wait for the completion step, in the order they completed.
    TCompletedRuns FCompletedRuns;
    std::unique_ptr<TStopWatch> FStopWatch;
    std::unique_ptr<TVelmor30Settings> FSettings;
    // Read by the engine's threads (GetInput, the identity test), so atomic.
    std::atomic<ISkarnManager*> FSkarnManager{nullptr};
    TSynJSONTreeView* FJSONTreeView = nullptr;
    std::unique_ptr<QStringList> FInputList;
    // Shared with the tree, which shows it in place; a new set gets a new holder, so the tree
    // keeps the set it shows until it is handed the new one.
    std::shared_ptr<std::optional<json::Value>> FResultSet = std::make_shared<std::optional<json::Value>>();
    // Changes whenever FResultSet is replaced rather than appended to.
    std::uint64_t FResultSetLineage = 1;
    QString FCallBackAPI;
    QString FCallBackReq;
    QString FCallBackModule;
    QString FCallBackClass;

    TCallbackGate FGate;
    // Steps and messages from the engine's threads to the user-interface thread.
    TThreadQueue* FThreadQueue = nullptr;
    // Engine calls of the view's on the user-interface thread's stack.
    int FEngineCalls = 0;
    // Set once the tab is removed; the view then only waits to be deleted.
    bool FStopped = false;
    // Deleted once FEngineCalls is back to 0.
    QPointer<QObject> FDeleteWhenIdle;
};
