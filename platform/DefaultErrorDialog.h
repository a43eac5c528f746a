#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

// The application's last line of defence: an exception caught at the edge of an event
// handler is shown to the operator in a critical message box titled with the application's
// name, and the event loop goes on. No exception may cross the Qt event loop. The message is
// shown as plain text.
void ShowDefaultErrorDialog(const QString& message, QWidget* parent = nullptr);

// The text shown for an exception: what() of a std::exception, else a generic text.
QString ExceptionText(const std::exception_ptr& error);

// Runs an event handler's body; an exception it raises ends the body and is shown in the
// default error dialog. Returns false when that happened.
template <class Body> bool RunGuarded(Body&& body, QWidget* parent = nullptr)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ShowDefaultErrorDialog(ExceptionText(std::current_exception()), parent);
        return false;
    }
}
