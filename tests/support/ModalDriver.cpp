/*
 * Arms a repeating timer that polls for the active modal widget while a modal loop runs. It runs
 * the test's action on that widget once, and fails and closes whatever never appears or stays
 * open. The other helpers find buttons and targets under a root widget and send them mouse clicks
 * or key events through QTest. When a target is missing they fail the test rather than dereference
 * null.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace ModalDriver {

namespace {

constexpr int kPollMs = 10;

// Ends whatever modal widget is open so the test's own exec() returns.
void closeStrayModal()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        return;
    // done(-1) ends the dialog's exec() with a code that is neither Accepted nor Rejected.
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->done(-1);
    else
        w->close();
}

QWidget* target(QWidget& root, const QString& objectName)
{
    if (objectName.isEmpty()) {
        QWidget* focus = QApplication::focusWidget();
        // The focus widget counts only when it lies inside root; otherwise keys go to root itself.
        return focus && (focus == &root || root.isAncestorOf(focus)) ? focus : &root;
    }
    return root.findChild<QWidget*>(objectName);
}

} // namespace

void whenModalWidget(std::function<QWidget*(QWidget*)> match, std::function<void(QWidget&)> action,
                     const char* what, int timeoutMs, bool mustClose)
{
    struct State
    {
        std::function<QWidget*(QWidget*)> match;
        std::function<void(QWidget&)> action;
        std::string what;
        int timeoutMs;
        bool mustClose;
        QElapsedTimer clock;
    };
    // The timer's closure shares this state. The clock starts now, so the timeout counts from
    // arming, not from the dialog's opening.
    auto state =
        std::make_shared<State>(State{std::move(match), std::move(action), what, timeoutMs, mustClose, {}});
    state->clock.start();

    // The timer is parented to the application, so it outlives this call and keeps firing inside
    // the modal loop the test starts next.
    auto* timer = new QTimer(qApp);
    timer->setInterval(kPollMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, state] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal widget that is not yet visible counts as absent.
        QWidget* found = modal && modal->isVisible() ? state->match(modal) : nullptr;
        if (!found) {
            if (state->clock.elapsed() > state->timeoutMs) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no modal " << state->what << " within " << state->timeoutMs << " ms"
                              << (modal ? " (another modal widget was open and is closed now)" : "");
                // Any other open modal widget is closed, so the test's exec() returns instead of
                // hanging.
                closeStrayModal();
            }
            return;
        }
        // The timer stops before the action, which may itself open a modal loop, so the action
        // runs only once.
        timer->stop();
        timer->deleteLater();
        // The action may delete the widget; the guard then turns null.
        QPointer<QWidget> guard(found);
        state->action(*found);
        if (state->mustClose && guard && guard->isVisible()) {
            ADD_FAILURE() << "modal " << state->what << " still open after the test's action; closing it";
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->done(-1);
            else
                guard->close();
        }
    });
    timer->start();
}

QAbstractButton* findButton(QWidget& root, const QString& nameOrText)
{
    if (auto* byName = root.findChild<QAbstractButton*>(nameOrText))
        return byName;
    for (QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
        // A match by name wins. Otherwise the first child in findChildren order whose text, with
        // ampersands removed, equals the string.
        if (b->text().remove(QLatin1Char('&')) == nameOrText)
            return b;
    }
    return nullptr;
}

void click(QWidget& root, const QString& buttonNameOrText)
{
    QAbstractButton* button = findButton(root, buttonNameOrText);
    if (!button) {
        ADD_FAILURE() << "no button " << buttonNameOrText.toStdString();
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeInto(QWidget& root, const QString& objectName, const QString& text)
{
    QWidget* w = target(root, objectName);
    if (!w) {
        ADD_FAILURE() << "no widget " << objectName.toStdString() << " to type into";
        return;
    }
    w->setFocus();
    for (QChar c : text) {
        // QTest maps only ASCII to key codes; other characters arrive as text, as from an IME.
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void pressKey(QWidget& root, const QString& objectName, Qt::Key key)
{
    QWidget* w = target(root, objectName);
    if (!w) {
        ADD_FAILURE() << "no widget " << objectName.toStdString() << " for the key";
        return;
    }
    QTest::keyClick(w, key);
}

void pressEverywhere(QWidget& root, Qt::Key key)
{
    // Targets are collected first and guarded, because a key may close or delete widgets before
    // the later ones get theirs.
    QList<QPointer<QWidget>> targets{&root};
    for (QWidget* w : root.findChildren<QWidget*>()) {
        if (w->isVisible() && w->focusPolicy() != Qt::NoFocus)
            targets.append(w);
    }
    for (const QPointer<QWidget>& w : targets) {
        if (w && w->isVisible())
            QTest::keyClick(w, key);
    }
}

QList<QWidget*> tabCycle(QWidget* first)
{
    QList<QWidget*> cycle{first};
    QWidget* window = first->window();
    // The focus chain is circular, so the loop ends on coming back to first; the window itself is
    // left out.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain()) {
        if (w != window && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled())
            cycle.append(w);
    }
    return cycle;
}

void closeFromTitleBar(QWidget& window)
{
    window.close();
}

} // namespace ModalDriver
