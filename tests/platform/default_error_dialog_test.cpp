#include "DefaultErrorDialog.h"
#include "HostileTexts.h"
#include "ModalDriver.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// An exception's message can carry outside text (a file's name, an image's reason): the
// dialog shows it as written, and markup in it opens no file.
TEST(DefaultErrorDialog, ShowsTheMessageAsWritten)
{
    HostileTexts::PipeTrap trap;
    for (const HostileTexts::Case& c : HostileTexts::table(trap)) {
        SCOPED_TRACE(c.name);
        ModalDriver::whenModal<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(box.windowTitle(), QCoreApplication::applicationName());
            const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label == nullptr)
                ADD_FAILURE() << "the message box has no text label";
            else
                EXPECT_EQ(HostileTexts::shownText(*label), c.text);
            ModalDriver::click(box, QStringLiteral("OK"));
        });
        EXPECT_FALSE(RunGuarded([&] { throw std::runtime_error(c.text.toStdString()); }));
        EXPECT_FALSE(trap.wasOpened()) << "the named file was opened";
    }
}

} // namespace
