/*
 * Tests the security-card prompt, which builds one panel per element of the request's "req" value,
 * each a frame holding a label and a line edit, laid side by side in the sbContent scroll area.
 * labelOf, editOf and shownLabels read those panels through their direct children. answerWith
 * fills every box in turn and presses OK. It then returns resData, the typed texts each quoted and
 * joined with commas. The tests also show that a new init drops the old panels, that Cancel keeps
 * the last answer, and that scroll bars appear from the sixth panel.
 */
#include "CallbackView.OTP_CARD.h"
#include "DelimitedText.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

using ModalDriver::whenModal;

// Looks only at direct children; each panel holds exactly one label and one edit, as
// OnePanelPerElementSideBySide checks.
QLabel* labelOf(QFrame* panel)
{
    return panel->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

QLineEdit* editOf(QFrame* panel)
{
    return panel->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// Labels come back in panel order, which is request order.
QStringList shownLabels(const TfrmOTP_CARD& d)
{
    QStringList out;
    for (QFrame* p : d.panels())
        out << labelOf(p)->text();
    return out;
}

// Types one value per box, Tab moving from box to box as the operator would, and presses OK.
QString answerWith(TfrmOTP_CARD& dlg, const QStringList& values)
{
    // Values go in wherever focus is and Tab moves on, so focus must start in the first box and
    // pass through the boxes in order.
    whenModal<TfrmOTP_CARD>([values](TfrmOTP_CARD& d) {
        const QList<QFrame*> panels = d.panels();
        EXPECT_EQ(panels.size(), values.size());
        if (!panels.isEmpty()) {
            EXPECT_EQ(QApplication::focusWidget(), editOf(panels.first()));
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            ModalDriver::typeInto(d, "", values[i]);
            ModalDriver::pressKey(d, "", Qt::Key_Tab);
        }
        if (!values.isEmpty()) {
            // After one Tab per box, starting in the first, focus reaches OK.
            EXPECT_EQ(QApplication::focusWidget(), d.Button1) << "Tab leaves the last box for OK";
        }
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    return dlg.resData();
}

TEST(OtpCardPrompt, Layout)
{
    TfrmOTP_CARD dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.OTP_CARD");
    EXPECT_EQ(dlg.size(), QSize(634, 247));
    EXPECT_EQ(dlg.placement(), TPromptPlacement::MainFormCenter);
    EXPECT_EQ(dlg.Button1->geometry(), QRect(455, 204, 75, 25));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(541, 204, 75, 25));
    EXPECT_EQ(dlg.sbContent->geometry(), QRect(16, 96, 600, 89));
    EXPECT_EQ(dlg.sbContent->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(dlg.GroupBox1->geometry(), QRect(16, 14, 600, 65));
    EXPECT_EQ(dlg.Label1->parentWidget(), dlg.GroupBox1);
    EXPECT_EQ(dlg.Label1->pos(), QPoint(16, 24));
    EXPECT_EQ(dlg.Label1->text(), QString::fromUtf8("■ 보안카드 입력 화면"));
    EXPECT_TRUE(dlg.panels().isEmpty());
}

TEST(OtpCardPrompt, OnePanelPerElementSideBySide)
{
    TfrmOTP_CARD dlg;
    // Shrinking from 3 panels to 1 checks that the earlier panels are removed, not kept beside the
    // new ones.
    for (int n : {2, 3, 1}) {
        QString req = "{\"req\":[";
        for (int i = 0; i < n; ++i)
            req += QString("%1\"%2번 앞 2자리\"").arg(i ? "," : "").arg(i + 1, 2, 10, QLatin1Char('0'));
        dlg.init(req + "]}");
        const QList<QFrame*> panels = dlg.panels();
        ASSERT_EQ(panels.size(), n) << "a new request frees the previous panels";
        for (int i = 0; i < n; ++i) {
            QFrame* p = panels[i];
            // Panels are 100 wide with a 1-pixel gap, so panel i starts at i * 101; the third
            // starts at 202.
            EXPECT_EQ(p->geometry(), QRect(i * 101, 0, 100, 87)) << i;
            EXPECT_EQ(labelOf(p)->pos(), QPoint(10, 20));
            EXPECT_EQ(labelOf(p)->text(), QString("%1번 앞 2자리").arg(i + 1, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(editOf(p)->geometry(), QRect(10, 49, 80, 21));
            EXPECT_TRUE(editOf(p)->text().isEmpty());
            EXPECT_EQ(p->children().size(), 2);
        }
    }
}

TEST(OtpCardPrompt, ElementsAsLabels)
{
    // Strings are used as they are, and numbers in their shortest form (2.50 gives "2.5"). Arrays
    // and objects become compact JSON. An object req gives its values in key order, and null gives
    // an empty label. A missing, scalar or null req, a non-object document or text that is not
    // JSON gives no panels.
    struct
    {
        const char* request;
        QStringList labels;
    } const cases[] = {
        {R"({"REQ":["a","b"]})", {"a", "b"}},
        {R"({"Req":[7,2.50,-3]})", {"7", "2.5", "-3"}},
        {R"({"req":[[1,"x"],{"k":"v"},[],{}]})", {"[1,\"x\"]", "{\"k\":\"v\"}", "[]", "{}"}},
        {R"({"req":{"p":"first","q":"second"}})", {"first", "second"}},
        // A null element gets an empty label; the request is not lost.
        {R"({"req":["a",null,"c"]})", {"a", "", "c"}},
        {R"({"req":[]})", {}},
        {R"({"other":["a"]})", {}},
        {R"({"req":"12"})", {}},
        {R"({"req":null})", {}},
        {R"(["a","b"])", {}},
        {"not json", {}},
        {"", {}},
    };
    TfrmOTP_CARD dlg;
    for (const auto& c : cases) {
        // Each case starts from three panels, so an empty result proves init removed them.
        dlg.init(R"({"req":["old","panels","here"]})");
        ASSERT_NO_THROW(dlg.init(QString::fromUtf8(c.request))) << c.request;
        EXPECT_EQ(shownLabels(dlg), c.labels) << c.request;
    }
}

TEST(OtpCardPrompt, AnswerIsQuotedAndCommaJoined)
{
    // Each text is wrapped in quotes with inner quotes doubled (a"b becomes "a""b"). Commas and
    // spaces stay inside the quotes, and fields are joined by commas. No panels gives an empty
    // answer.
    struct
    {
        QStringList typed;
        const char* resData;
    } const cases[] = {
        {{"12", "34"}, R"("12","34")"},
        {{"12", "", "56"}, R"("12","","56")"},
        {{"a\"b", "\"\""}, R"("a""b","""""")"},
        {{"1,2", " 3 4 "}, R"("1,2"," 3 4 ")"},
        {{"한글"}, "\"한글\""},
        {{}, ""},
    };
    TfrmOTP_CARD dlg;
    for (const auto& c : cases) {
        QString req = "{\"req\":[";
        for (qsizetype i = 0; i < c.typed.size(); ++i)
            req += QString(i ? ",\"%1\"" : "\"%1\"").arg(i);
        dlg.init(req + "]}");
        EXPECT_EQ(answerWith(dlg, c.typed), QString::fromUtf8(c.resData));
        // The engine view splits the answer back into exactly the typed texts.
        EXPECT_EQ(ReadDelimitedText(dlg.resData()), c.typed) << c.resData;
    }
}

TEST(OtpCardPrompt, CancelKeepsTheLastAnswerAndTypedText)
{
    TfrmOTP_CARD dlg;
    dlg.init(R"({"req":["x","y"]})");
    ASSERT_EQ(answerWith(dlg, {"1", "2"}), R"("1","2")");
    for (bool closeBox : {false, true}) {
        whenModal<TfrmOTP_CARD>([closeBox](TfrmOTP_CARD& d) {
            // Types into the first box directly, whatever has focus.
            ModalDriver::typeInto(*editOf(d.panels()[0]), "", "9");
            closeBox ? ModalDriver::closeFromTitleBar(d) : ModalDriver::click(d, "Button2");
        });
        EXPECT_EQ(dlg.ShowModal(), 2);
        // Cancel and the close box both leave resData as the last OK set it.
        EXPECT_EQ(dlg.resData(), R"("1","2")");
    }
    // "1" from the OK plus one "9" per cancelled round gives "199": closing neither clears nor
    // restores the boxes.
    EXPECT_EQ(editOf(dlg.panels()[0])->text(), "199");

    // The next request brings new, empty boxes; resData stays until the next OK.
    dlg.init(R"({"req":["z"]})");
    EXPECT_TRUE(editOf(dlg.panels()[0])->text().isEmpty());
    EXPECT_EQ(dlg.resData(), R"("1","2")");
}

TEST(OtpCardPrompt, ScrollBarsFromTheSixthPanel)
{
    TfrmOTP_CARD dlg;
    // Five panels end at 4 * 101 + 100 = 504, inside the 600-wide scroll area. The sixth runs from
    // 505 to 605 and needs a horizontal scroll bar.
    for (int n : {5, 6}) {
        QString req = "{\"req\":[";
        for (int i = 0; i < n; ++i)
            req += QString(i ? ",%1" : "%1").arg(i);
        dlg.init(req + "]}");
        whenModal<TfrmOTP_CARD>([n](TfrmOTP_CARD& d) {
            EXPECT_EQ(d.sbContent->horizontalScrollBar()->isVisible(), n > 5) << n << " panels";
            ModalDriver::click(d, "Button2");
        });
        // The result is not checked; only the scroll bar matters.
        dlg.ShowModal();
    }
}

TEST(OtpCardPrompt, EnterAndEscCloseNothing)
{
    TfrmOTP_CARD dlg;
    dlg.init(R"({"req":["07번 앞 2자리","23번 뒤 2자리"]})");
    whenModal<TfrmOTP_CARD>([](TfrmOTP_CARD& d) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            ModalDriver::pressEverywhere(d, key);
        EXPECT_TRUE(d.isVisible());
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    // Two untouched boxes answer as two empty quoted fields.
    EXPECT_EQ(dlg.resData(), R"("","")");
}

} // namespace
