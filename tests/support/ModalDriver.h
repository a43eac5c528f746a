#pragma once

// Drives modal dialogs from tests: the test arms the driver, then opens the dialog (exec(),
// ShowModal(), or a click whose handler does). While the modal loop runs, the driver finds the
// dialog and acts on it. A dialog that never shows up, or stays open after the action, fails the
// test and is closed, so a broken case fails instead of hanging the suite.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace ModalDriver {

// Core of whenModal(): `match` returns the widget to act on, or nullptr while it is not there.
void whenModalWidget(std::function<QWidget*(QWidget*)> match, std::function<void(QWidget&)> action,
                     const char* what, int timeoutMs, bool mustClose);

// Once QApplication::activeModalWidget() is a T, runs `action` on it once. With mustClose the
// action is expected to close it (a click on OK, Cancel, the close box, ...).
template <class T> void whenModal(std::function<void(T&)> action, int timeoutMs = 5000, bool mustClose = true)
{
    whenModalWidget([](QWidget* w) -> QWidget* { return dynamic_cast<T*>(w); },
                    [action = std::move(action)](QWidget& w) { action(static_cast<T&>(w)); },
                    typeid(T).name(), timeoutMs, mustClose);
}

// A button below `root` by object name, else by its text without '&' markers; nullptr when none.
QAbstractButton* findButton(QWidget& root, const QString& nameOrText);

// Clicks that button with the mouse; fails the test when there is none.
void click(QWidget& root, const QString& buttonNameOrText);

// Focuses the child of that object name and types `text` key by key; with an empty name, types
// into whatever has the focus in `root` (`root` itself when nothing has). Fails the test when
// there is no such child.
void typeInto(QWidget& root, const QString& objectName, const QString& text);

// Sends one key press and release to the child of that name (an empty name as for typeInto).
void pressKey(QWidget& root, const QString& objectName, Qt::Key key);

// Sends one key press and release to `root` and to every visible child that takes focus, as
// an operator pressing it anywhere in the window would.
void pressEverywhere(QWidget& root, Qt::Key key);

// The widgets Tab visits, starting at `first` and going round once; hidden widgets and those
// that take no Tab focus are skipped, as Tab skips them.
QList<QWidget*> tabCycle(QWidget* first);

// Closes the window as its title-bar close box does (a close event to the window).
void closeFromTitleBar(QWidget& window);

// A child of that object name and class, failing the test when missing.
template <class T> T* child(QWidget& root, const QString& objectName)
{
    T* found = root.findChild<T*>(objectName);
    if (!found)
        ADD_FAILURE_AT(__FILE__, __LINE__) << "no child named " << objectName.toStdString();
    return found;
}

} // namespace ModalDriver
