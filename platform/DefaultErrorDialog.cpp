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
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), QString(), QMessageBox::Ok,
                    parent);
    // A message can carry outside text (a file's name, an image's reason); read as markup, an
    // <img> in it would load a file.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.exec();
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
