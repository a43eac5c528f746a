#include "DefaultErrorDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

void ShowDefaultErrorDialog(const QString& message, QWidget* parent)
{
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    if (parent != nullptr)
        parent = parent->window();
    QMessageBox::critical(parent, QCoreApplication::applicationName(), message, QMessageBox::Ok);
}

QString ExceptionText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unexpected error occurred.");
}
