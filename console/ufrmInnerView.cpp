// The engine view's layout, creation and destruction, module choice, input check and the
// keyboard handling of its two text boxes.

#include "ufrmInnerView.h"

#include "DefaultErrorDialog.h"
#include "JsonQt.h"
#include "JsonTreeView.h"
#include "MemoText.h"
#include "ThreadQueue.h"
#include "Tovik.StopWatch.h"
#include "uSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace {

// These are the designed sizes of the view and its parts. LayoutActions and CreateControls derive
// positions and splitter sizes from them.
constexpr int kViewWidth = 754;
constexpr int kViewHeight = 629;
constexpr int kModulesHeight = 49;
constexpr int kActionsHeight = 69;
constexpr int kPagesHeight = 389;
constexpr int kSplitterWidth = 3;
constexpr int kMemoMargin = 3;

// NamePart and ValuePart split a "name=value" settings line at the first '='. For example, "A=b=c"
// gives "A" and "b=c"; a line without '=' gives empty text for both.
QString NamePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString ValuePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// A new layout is set on the parent, so each parent passed here must not have a layout yet; the
// memo then fills it inside 3-pixel margins.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QLatin1String(name));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(kMemoMargin, kMemoMargin, kMemoMargin, kMemoMargin);
    layout->addWidget(memo);
    return memo;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->move(x, y);
    box->adjustSize();
    return box;
}

// With auto-default off, Enter in a memo does not click a button. The position is left to
// LayoutActions.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->resize(91, 25);
    return button;
}

} // namespace

// Codes 1 to 7 map in order onto the names; any other code gives empty text.
QString CallBackKindName(std::int32_t code)
{
    static const char* const names[] = {"QNA",     "OTP",       "OTP_CARD",      "OTP_IMG",
                                        "CAPTCHA", "EMAIL_URL", "LIST_SELECTION"};
    if (code < 1 || code > 7)
        return QString();
    return QLatin1String(names[code - 1]);
}

// This is the inverse of CallBackKindName. For example, "OTP_CARD" gives 3, and an unknown or
// empty name gives 0, which KeepRequest takes as no prompt.
std::int32_t CallBackKindOf(const QString& name)
{
    for (std::int32_t code = 1; code <= 7; ++code) {
        if (name == CallBackKindName(code))
            return code;
    }
    return 0;
}

template <class Body> void TfrmInnerView::Guarded(Body&& body)
{
    RunGuarded(std::forward<Body>(body), this);
}

// The thread queue is built in the initializer list, before the controls and before any
// TEngineCall can take hold of it.
TfrmInnerView::TfrmInnerView(QWidget* AOwner)
    : QWidget(AOwner),
      FThreadQueue(new TThreadQueue(this, QStringLiteral("TfrmInnerView.SkarnRunCompletedEvent Except")))
{
    CreateControls();
    // A failure in the creation is shown, and the view is created all the same.
    Guarded([this] { FormCreate(this); });
}

// Order matters here. StopWork closes the gate, Wait lets the counted callbacks finish, and only
// then does FormDestroy release the manager and free the run state.
TfrmInnerView::~TfrmInnerView()
{
    // Going now (the window closes first, say), not once idle.
    FDeleteWhenIdle = nullptr;
    // Let every callback inside the view leave; afterwards none enters, and nothing pending
    // runs while the manager is released.
    StopWork();
    FGate.Wait();
    FormDestroy(this);
}

// With FStopped set, RunEngine starts nothing and CreateManager skips its remaining steps.
void TfrmInnerView::StopWork()
{
    FStopped = true;
    // Wakes an engine thread waiting on the queue, too.
    if (FQueueInputList != nullptr)
        FQueueInputList->Close();
    FGate.Close();
    FThreadQueue->Close();
}

// With no engine call on the stack, the owner is deleted at once. Otherwise work stops now, and
// the end of the last TEngineCall schedules the deletion.
void TfrmInnerView::DeleteWithOwner(QObject* owner)
{
    if (FEngineCalls == 0) {
        delete owner;
        return;
    }
    StopWork();
    FDeleteWhenIdle = owner;
}

// If the owner is already gone, the guarded pointer yields null and the delete does nothing.
void TfrmInnerView::DeleteOwnerWhenIdle()
{
    // Whichever event loop delivers this, a call that started meanwhile posts it again when it
    // returns.
    if (FEngineCalls == 0)
        delete FDeleteWhenIdle.data();
}

// Counts engine calls that are in progress, including nested ones; DeleteWithOwner and
// DeleteOwnerWhenIdle read this count.
TfrmInnerView::TEngineCall::TEngineCall(TfrmInnerView& view) : FView(view), FHold(*view.FThreadQueue)
{
    ++FView.FEngineCalls;
}

// Only the end of the outermost call, with a deletion pending, queues DeleteOwnerWhenIdle.
TfrmInnerView::TEngineCall::~TEngineCall()
{
    if (--FView.FEngineCalls > 0 || FView.FDeleteWhenIdle.isNull())
        return;
    // Later, from the event loop: the frames that made the call have yet to return.
    QMetaObject::invokeMethod(
        &FView, [view = &FView] { view->DeleteOwnerWhenIdle(); }, Qt::QueuedConnection);
}

// After a release, a call through here raises a runtime_error instead of reaching a null manager.
ISkarnManager* TfrmInnerView::TEngineCall::operator->() const
{
    ISkarnManager* manager = FView.FSkarnManager.load();
    if (manager == nullptr)
        throw std::runtime_error("The view holds no engine manager.");
    return manager;
}

void TfrmInnerView::CreateControls()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    resize(kViewWidth, kViewHeight);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    spModules = new QSplitter(Qt::Vertical, this);
    spModules->setObjectName(QStringLiteral("spModules"));
    spModules->setHandleWidth(kSplitterWidth);
    spModules->setChildrenCollapsible(false);
    root->addWidget(spModules);

    // The splitter cannot shrink the module panel below half its designed height, which is 24
    // pixels after integer division.
    pnlModuls = new QWidget(spModules);
    pnlModuls->setObjectName(QStringLiteral("pnlModuls"));
    pnlModuls->setMinimumHeight(kModulesHeight / 2);
    cbModules = new QComboBox(pnlModuls);
    cbModules->setObjectName(QStringLiteral("cbModules"));
    cbModules->setEditable(false);
    cbModules->move(8, 16);
    cbModules->resize(731, cbModules->sizeHint().height());
    // The children of both panels are placed by position, so resizes of either panel are caught to
    // run LayoutActions.
    pnlModuls->installEventFilter(this);

    auto* lower = new QWidget(spModules);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);

    pnlActions = new QWidget(lower);
    pnlActions->setObjectName(QStringLiteral("pnlActions"));
    pnlActions->setFixedHeight(kActionsHeight);
    lowerLayout->addWidget(pnlActions);
    cbResultLists = NewCheckBox(pnlActions, "cbResultLists", QStringLiteral("결과 목록으로 보기"), 16, 14);
    cbLineCommon = NewCheckBox(pnlActions, "cbLineCommon", QStringLiteral("LineCommon 추가"), 143, 14);
    cbLineCommon->setToolTip(QStringLiteral("입력JSON 에 LineCommon을 추가합니다."));
    cbDevMode = NewCheckBox(pnlActions, "cbDevMode", QStringLiteral("개발자모드"), 16, 37);
    cbDebugMode = NewCheckBox(pnlActions, "cbDebugMode", QStringLiteral("DebugMode"), 143, 37);
    cbTorvik = NewCheckBox(pnlActions, "cbTorvik", QStringLiteral("Torvik Mode"), 275, 37);
    btnWorkingSet = NewButton(pnlActions, "btnWorkingSet", QStringLiteral("워킹셋 실행"));
    btnAsyncRun = NewButton(pnlActions, "btnAsyncRun", QStringLiteral("Async RunTest"));
    btnSyncRun = NewButton(pnlActions, "btnSyncRun", QStringLiteral("RunTest"));
    pnlActions->installEventFilter(this);

    spInOut = new QSplitter(Qt::Vertical, lower);
    spInOut->setObjectName(QStringLiteral("spInOut"));
    spInOut->setHandleWidth(kSplitterWidth);
    spInOut->setChildrenCollapsible(false);
    lowerLayout->addWidget(spInOut, 1);

    pnlInput = new QWidget(spInOut);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    memInput = NewMemo(pnlInput, "memInput");

    PageControl1 = new QTabWidget(spInOut);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    memOutput = NewMemo(TabSheet1, "memOutput");
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* treeLayout = new QVBoxLayout(TabSheet2);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1->addTab(TabSheet1, QStringLiteral("Text View"));
    PageControl1->addTab(TabSheet2, QStringLiteral("JSON View"));
    PageControl1->setCurrentWidget(TabSheet1);

    spModules->setStretchFactor(0, 0);
    spModules->setStretchFactor(1, 1);
    spModules->setSizes({kModulesHeight, kViewHeight - kModulesHeight - kSplitterWidth});
    spInOut->setStretchFactor(0, 1);
    spInOut->setStretchFactor(1, 0);
    // With the designed sizes this gives 629 - 49 - 3 - 69 - 3 - 389 = 116 pixels of input.
    const int inputHeight =
        kViewHeight - kModulesHeight - kSplitterWidth - kActionsHeight - kSplitterWidth - kPagesHeight;
    spInOut->setSizes({inputHeight, kPagesHeight});

    memInput->installEventFilter(this);
    memOutput->installEventFilter(this);

    EditPaste1 = new QAction(QStringLiteral("&Paste"), this);
    EditPaste1->setObjectName(QStringLiteral("EditPaste1"));
    EditPaste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    EditPaste1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    EditClear1 = new QAction(QStringLiteral("&Clear"), this);
    EditClear1->setObjectName(QStringLiteral("EditClear1"));
    EditClear1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    EditClear1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(EditPaste1);
    addAction(EditClear1);
    // Every handler runs through Guarded, so an exception raised in one is passed to RunGuarded
    // and does not leave the slot.
    connect(EditPaste1, &QAction::triggered, this, [this] { Guarded([this] { EditPasteExecute(); }); });
    connect(EditClear1, &QAction::triggered, this, [this] { Guarded([this] { EditClearExecute(); }); });

    // activated fires only on a choice by the user; FormCreate calls cbModulesChange directly for
    // the first item.
    connect(cbModules, &QComboBox::activated, this,
            [this] { Guarded([this] { cbModulesChange(cbModules); }); });
    // toggled also fires on setChecked, as in FormCreate; with no manager yet, those clicks send
    // nothing.
    connect(cbDebugMode, &QCheckBox::toggled, this,
            [this] { Guarded([this] { cbDebugModeClick(cbDebugMode); }); });
    connect(cbDevMode, &QCheckBox::toggled, this, [this] { Guarded([this] { cbDevModeClick(cbDevMode); }); });
    connect(cbTorvik, &QCheckBox::toggled, this, [this] { Guarded([this] { cbTorvikClick(cbTorvik); }); });
    connect(btnSyncRun, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnSyncRunClick(btnSyncRun); }); });
    connect(btnAsyncRun, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnAsyncRunClick(btnAsyncRun); }); });
    connect(btnWorkingSet, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnWorkingSetClick(btnWorkingSet); }); });

    LayoutActions();
}

// The buttons keep their designed distance from the right edge. At 754 pixels, btnWorkingSet sits
// at x = 551; at 900 pixels, it moves to 697. The combo box is 23 pixels narrower than its panel,
// but never narrower than 40.
void TfrmInnerView::LayoutActions()
{
    // The combo box stretches with the view; the buttons keep to its right edge.
    const int width = pnlActions->width() > 0 ? pnlActions->width() : kViewWidth;
    btnWorkingSet->move(width - (kViewWidth - 551), 10);
    btnAsyncRun->move(width - (kViewWidth - 648), 10);
    btnSyncRun->move(width - (kViewWidth - 648), 38);
    const int modulesWidth = pnlModuls->width() > 0 ? pnlModuls->width() : kViewWidth;
    cbModules->resize(std::max(40, modulesWidth - (kViewWidth - 731)), cbModules->height());
}

void TfrmInnerView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutActions();
}

// The rethrown settings error and the input check below both raise into the constructor's Guarded,
// so the view is created all the same.
void TfrmInnerView::FormCreate(QObject* /*Sender*/)
{
    // A settings file that cannot be read leaves the view without settings, and so without
    // modules and a fallback update server; its error is raised once the run state exists,
    // so that every run works all the same.
    std::exception_ptr settingsError;
    try {
        FSettings = std::make_unique<TVelmor30Settings>();
    } catch (...) {
        settingsError = std::current_exception();
    }
    FStopWatch = std::make_unique<TStopWatch>(false);
    // The settings' DebugMode does not matter here: a new view debugs and develops.
    cbDebugMode->setChecked(true);
    cbDevMode->setChecked(true);
    FQueueInputList = std::make_unique<TSimpleThreadedQueue<QString>>();
    CreateJSONTreeView();
    // Rethrown only after the stopwatch, the input queue and the tree view exist; the module list
    // and the input check are skipped.
    if (settingsError)
        std::rethrow_exception(settingsError);

    cbModules->clear();
    for (const QString& line : FSettings->ModuleLists())
        cbModules->addItem(NamePart(line));
    if (cbModules->count() > 0) {
        cbModules->setCurrentIndex(0);
        cbModulesChange(cbModules);
    }
    ShowBasicVariantType(MemoText(*memInput));
}

void TfrmInnerView::CreateJSONTreeView()
{
    FJSONTreeView = new TSynJSONTreeView(TabSheet2);
    FJSONTreeView->setObjectName(QStringLiteral("FJSONTreeView"));
    TabSheet2->layout()->addWidget(FJSONTreeView);
}

void TfrmInnerView::FormDestroy(QObject* /*Sender*/)
{
    ReleaseManager();
    delete std::exchange(FJSONTreeView, nullptr);
    FSettings.reset();
    FStopWatch.reset();
    FQueueInputList.reset();
}

// FSettings must exist here. An index outside the module list empties the input box.
void TfrmInnerView::cbModulesChange(QObject* /*Sender*/)
{
    const int index = cbModules->currentIndex();
    const QStringList& modules = FSettings->ModuleLists();
    memInput->setPlainText(index >= 0 && index < modules.size() ? ValuePart(modules.at(index)) : QString());
}

// Empty input only brings up a notice; the text is still parsed. Any text that is not an object or
// an array raises DocumentError.
void TfrmInnerView::ShowBasicVariantType(const QString& aStr)
{
    if (aStr.isEmpty()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Input is empty."),
                        QMessageBox::Ok, this);
        box.exec();
    }
    if (!IsJSONDocument(json::parse(aStr)))
        throw json::DocumentError("The input is not a JSON document (an object or an array is expected).");
}

// Only a parsed object or array counts; a scalar value or a failed parse does not.
bool TfrmInnerView::IsJSONDocument(const std::optional<json::Value>& V)
{
    return V.has_value() && V->isContainer();
}

// eventFilter passes Ctrl+A as code 1. Setting the key to 0 tells eventFilter to consume the
// event.
void TfrmInnerView::memInputKeyPress(QObject* Sender, QChar& Key)
{
    if (Key == QChar(1)) {
        static_cast<QPlainTextEdit*>(Sender)->selectAll();
        Key = QChar(0);
    }
}

// Both memos share one handler, so Ctrl+A selects all in either.
void TfrmInnerView::memOutputKeyPress(QObject* Sender, QChar& Key)
{
    memInputKeyPress(Sender, Key);
}

// Pastes only into a focused memo that is editable; otherwise nothing happens.
void TfrmInnerView::EditPasteExecute()
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(focusWidget()); memo && !memo->isReadOnly())
        memo->paste();
}

// Removes only selected text; without a selection the memo is left as it is.
void TfrmInnerView::EditClearExecute()
{
    auto* memo = qobject_cast<QPlainTextEdit*>(focusWidget());
    if (memo == nullptr || memo->isReadOnly())
        return;
    QTextCursor cursor = memo->textCursor();
    if (cursor.hasSelection())
        cursor.removeSelectedText();
}

// Resizes of the two panels re-lay the controls and still pass on. For the memos, only key presses
// are examined, and everything else passes through.
bool TfrmInnerView::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == pnlModuls || watched == pnlActions) && e->type() == QEvent::Resize) {
        LayoutActions();
        return false;
    }
    if (watched != memInput && watched != memOutput)
        return QWidget::eventFilter(watched, e);
    if (e->type() != QEvent::KeyPress)
        return false;

    auto* key = static_cast<QKeyEvent*>(e);
    // The action list's shortcuts come before the memo's own keys.
    if (key->matches(QKeySequence::Paste) || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_V)) {
        EditPaste1->trigger();
        return true;
    }
    if (key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Delete)) {
        EditClear1->trigger();
        return true;
    }

    // Shift+Enter would put a line separator (U+2028) into the text, which is no JSON white
    // space; an operator means the line break that Enter makes.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        key->modifiers().testFlag(Qt::ShiftModifier)) {
        // The copy drops only Shift and keeps the key, text, repeat flag and count, so the memo
        // inserts a normal line break.
        QKeyEvent plain(key->type(), key->key(), key->modifiers() & ~Qt::ShiftModifier, key->text(),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }

    // The first typed character, or code 1 for Ctrl+A, goes to the handler. The event is consumed
    // only when the handler cleared it.
    QChar typed = key->text().isEmpty() ? QChar() : key->text().front();
    if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier)
        typed = QChar(1);
    if (typed.isNull())
        return false;
    if (watched == memInput)
        memInputKeyPress(watched, typed);
    else
        memOutputKeyPress(watched, typed);
    return typed.isNull();
}

// Only the three engine message types are handled here, and only if the event really is a
// TEngineMessage; any other event with the same type number goes to QWidget.
bool TfrmInnerView::event(QEvent* e)
{
    switch (static_cast<int>(e->type())) {
    case WM_ENGINE_STATUS_CHANGED:
    case WM_ENGINE_CALLBACK:
    case WM_ENGINE_CRITICAL_ERROR:
        break;
    default:
        return QWidget::event(e);
    }
    auto* msg = dynamic_cast<TEngineMessage*>(e);
    if (msg == nullptr)
        return QWidget::event(e);
    // The status handler catches its own failures, so only the callback and critical error
    // handlers go through Guarded.
    if (e->type() == WM_ENGINE_STATUS_CHANGED)
        SkarnRunStatusChanged(*msg);
    else if (e->type() == WM_ENGINE_CALLBACK)
        Guarded([this, msg] { CallBackProc(*msg); });
    else
        Guarded([this, msg] { SkarnRunCriticalError(*msg); });
    return true;
}

void TfrmInnerView::AppendOutputLine(const QString& aLine)
{
    // The view's own lines cannot be undone, as a memo's added lines cannot; on the undo stack
    // they would cost time and memory for every line.
    QTextDocument* document = memOutput->document();
    document->setUndoRedoEnabled(false);
    memOutput->appendPlainText(aLine);
    document->setUndoRedoEnabled(true);
}

// Every entry is refused once the gate is closed. Only entries made with count are tracked, and
// only they must call Leave.
bool TfrmInnerView::TCallbackGate::Enter(bool count)
{
    std::lock_guard<std::mutex> guard(FLock);
    if (FClosed)
        return false;
    if (count)
        ++FInside;
    return true;
}

// The last counted entry to leave wakes Wait.
void TfrmInnerView::TCallbackGate::Leave()
{
    std::lock_guard<std::mutex> guard(FLock);
    if (--FInside == 0)
        FIdle.notify_all();
}

void TfrmInnerView::TCallbackGate::Close()
{
    std::lock_guard<std::mutex> guard(FLock);
    FClosed = true;
}

// Blocks until no counted entry is inside. Main-thread entries are not counted, so the destructor,
// which runs on the main thread, never waits on a callback of its own thread.
void TfrmInnerView::TCallbackGate::Wait()
{
    std::unique_lock<std::mutex> guard(FLock);
    FIdle.wait(guard, [this] { return FInside == 0; });
}

// Counts the entry only off the main thread, and remembers the gate so that the destructor calls
// Leave only for a counted entry.
TfrmInnerView::TGateEntry::TGateEntry(TCallbackGate& gate)
{
    const bool count = !IsMainThread();
    FEntered = gate.Enter(count);
    if (FEntered && count)
        FCounted = &gate;
}

TfrmInnerView::TGateEntry::~TGateEntry()
{
    if (FCounted != nullptr)
        FCounted->Leave();
}
