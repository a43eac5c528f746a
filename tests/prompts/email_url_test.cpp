#include "CallbackView.EMAIL_URL.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using ModalDriver::whenModal;

// Types `text` (when not null) and ends the dialog the given way.
int answer(TfrmEmailURL& dlg, const char* text, const char* button)
{
    whenModal<TfrmEmailURL>([=](TfrmEmailURL& d) {
        if (text)
            ModalDriver::typeInto(d, "edtResult", QString::fromUtf8(text));
        if (button)
            ModalDriver::click(d, button);
        else
            ModalDriver::closeFromTitleBar(d);
    });
    return dlg.ShowModal();
}

TEST(EmailUrlPrompt, Layout)
{
    TfrmEmailURL dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.EMAIL_URL");
    EXPECT_EQ(dlg.size(), QSize(428, 125));
    EXPECT_EQ(dlg.placement(), TPromptPlacement::Default);
    EXPECT_EQ(dlg.Button1->geometry(), QRect(248, 87, 75, 25));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(334, 87, 75, 25));
    EXPECT_EQ(dlg.GroupBox2->geometry(), QRect(16, 16, 393, 57));
    EXPECT_TRUE(dlg.GroupBox2->title().isEmpty());
    EXPECT_EQ(dlg.Label1->parentWidget(), dlg.GroupBox2);
    EXPECT_EQ(dlg.Label1->pos(), QPoint(14, 21));
    EXPECT_EQ(dlg.Label1->text(), QString::fromUtf8("Email URL을 입력해주세요"));
    EXPECT_EQ(dlg.edtResult->parentWidget(), dlg.GroupBox2);
    EXPECT_EQ(dlg.edtResult->geometry(), QRect(199, 18, 179, 21));
    EXPECT_EQ(ModalDriver::tabCycle(dlg.edtResult),
              QList<QWidget*>({dlg.edtResult, dlg.Button1, dlg.Button2}));
}

TEST(EmailUrlPrompt, OkTakesTheTextExactlyAsTyped)
{
    struct
    {
        const char* typed;
        const char* expected;
    } const cases[] = {
        {"https://mail.example.com/verify?t=abc", "https://mail.example.com/verify?t=abc"},
        {"  https://x.example/a b  ", "  https://x.example/a b  "},
        {"", ""},
    };
    TfrmEmailURL dlg;
    for (const auto& c : cases) {
        dlg.init();
        EXPECT_EQ(answer(dlg, c.typed, "Button1"), 1);
        EXPECT_EQ(dlg.resData(), QString::fromUtf8(c.expected));
    }
}

TEST(EmailUrlPrompt, CancelAndCloseBoxGiveTwoAndKeepTheAnswer)
{
    TfrmEmailURL dlg;
    dlg.init();
    ASSERT_EQ(answer(dlg, "first", "Button1"), 1);
    EXPECT_EQ(answer(dlg, "ignored", "Button2"), 2);
    EXPECT_EQ(dlg.resData(), "first");
    EXPECT_EQ(answer(dlg, "again", nullptr), 2);
    EXPECT_EQ(dlg.resData(), "first");
}

TEST(EmailUrlPrompt, EveryRequestStartsEmpty)
{
    TfrmEmailURL dlg;
    for (const char* ending : {"Button1", "Button2"}) {
        dlg.init();
        answer(dlg, "typed before", ending);
        dlg.init();
        EXPECT_TRUE(dlg.edtResult->text().isEmpty()) << ending;
        EXPECT_TRUE(dlg.resData().isEmpty()) << ending;
    }
}

TEST(EmailUrlPrompt, EnterAndEscCloseNothing)
{
    TfrmEmailURL dlg;
    dlg.init();
    whenModal<TfrmEmailURL>([](TfrmEmailURL& d) {
        EXPECT_EQ(QApplication::focusWidget(), d.edtResult);
        ModalDriver::typeInto(d, "edtResult", "u");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            ModalDriver::pressEverywhere(d, key);
        EXPECT_TRUE(d.isVisible());
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.resData(), "u");
}

} // namespace
