/*
 * Tests the OTP prompt, which shows the first two "req" entries as Title and Code pairs in Label2
 * to Label5 and takes the device value in edtResult. A successful init clears the typed text and
 * resData. A request of the wrong shape makes init throw json::DocumentError. The labels are
 * cleared before that and the typed text and resData are kept. Fewer than two entries fill no
 * label, and entries past the second are ignored. OK stores the text as typed, and Cancel or the
 * close box leave resData as it was.
 */
#include "CallbackView.OTP.h"
#include "JsonDocument.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using ModalDriver::whenModal;

// Two Title and Code pairs, enough to fill all four labels.
const char* const kRequest =
    R"({"req":[{"Title":"OTP 일련번호","Code":"VM-2231-0457"},{"Title":"이체 금액","Code":"1,250,000원"}]})";

// Order is first Title, first Code, second Title, second Code.
QStringList labels(const TfrmOTP& d)
{
    return {d.Label2->text(), d.Label3->text(), d.Label4->text(), d.Label5->text()};
}

// Expected texts with Hangul are built from UTF-8 literals explicitly.
QStringList utf8List(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

TEST(OtpPrompt, Layout)
{
    TfrmOTP dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.OTP");
    EXPECT_EQ(dlg.size(), QSize(428, 151));
    EXPECT_EQ(dlg.placement(), TPromptPlacement::MainFormCenter);
    EXPECT_EQ(dlg.Button1->geometry(), QRect(248, 118, 75, 25));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(334, 118, 75, 25));
    EXPECT_EQ(dlg.GroupBox2->geometry(), QRect(16, 16, 393, 96));
    struct
    {
        QWidget* w;
        QPoint pos;
    } const places[] = {{dlg.Label2, {15, 13}},  {dlg.Label3, {199, 13}}, {dlg.Label4, {15, 32}},
                        {dlg.Label5, {199, 32}}, {dlg.Label1, {14, 53}},  {dlg.edtResult, {199, 50}}};
    for (const auto& p : places) {
        EXPECT_EQ(p.w->parentWidget(), dlg.GroupBox2) << p.w->objectName().toStdString();
        EXPECT_EQ(p.w->pos(), p.pos) << p.w->objectName().toStdString();
    }
    EXPECT_EQ(dlg.edtResult->size(), QSize(179, 21));
    EXPECT_EQ(dlg.Label1->text(), QString::fromUtf8("OTP 기기에 표시된 값을 입력하세요."));
    EXPECT_EQ(labels(dlg), QStringList({"", "", "", ""}));
    // Tab runs entry, OK, Cancel and back to the entry.
    EXPECT_EQ(ModalDriver::tabCycle(dlg.edtResult),
              QList<QWidget*>({dlg.edtResult, dlg.Button1, dlg.Button2}));
}

TEST(OtpPrompt, RealisticRequestAnsweredWithOk)
{
    TfrmOTP dlg;
    dlg.init(QString::fromUtf8(kRequest));
    EXPECT_EQ(labels(dlg), utf8List({"OTP 일련번호", "VM-2231-0457", "이체 금액", "1,250,000원"}));
    // Labels grow to fit their text, so a long Code is not cut off.
    EXPECT_GE(dlg.Label5->width(), dlg.Label5->fontMetrics().horizontalAdvance(dlg.Label5->text()))
        << "labels size themselves to their text";
    whenModal<TfrmOTP>([](TfrmOTP& d) {
        EXPECT_EQ(QApplication::focusWidget(), d.edtResult);
        // Leading and trailing spaces are kept: resData is the raw text, not trimmed.
        ModalDriver::typeInto(d, "", " 482913 ");
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.resData(), " 482913 ");
}

TEST(OtpPrompt, RequestShapesThatFillTheLabels)
{
    // A single entry fills nothing, and from three entries only the first two are used. A missing
    // Title or Code leaves that label empty, and null does too. Numbers become text, while objects
    // and arrays become compact JSON. Keys match in any case, and an object req is read by its
    // values in order.
    struct
    {
        const char* request;
        QStringList expected; // Label2..Label5
    } const cases[] = {
        {R"({"req":[{"Title":"only","Code":"one"}]})", {"", "", "", ""}},
        {R"({"req":[]})", {"", "", "", ""}},
        {R"({"other":1})", {"", "", "", ""}},
        {R"({"req":[{"Title":"a","Code":"b"},{"Title":"c","Code":"d"},{"Title":"e","Code":"f"}]})",
         {"a", "b", "c", "d"}},
        {R"({"req":[{"Code":123456},{"Title":"t"}]})", {"", "123456", "t", ""}},
        {R"({"REQ":[{"title":"lower","CODE":"upper"},{"tItLe":"mixed","code":7}]})",
         {"lower", "upper", "mixed", "7"}},
        {R"({"req":{"first":{"Title":"o1","Code":"c1"},"second":{"Title":"o2","Code":"c2"}}})",
         {"o1", "c1", "o2", "c2"}},
        {R"({"req":[{"Title":"x","Code":null},{"Title":{"a":1},"Code":[1,2]}]})",
         {"x", "", "{\"a\":1}", "[1,2]"}},
        {R"(  null)", {"", "", "", ""}},
        {R"({"req":[5]})", {"", "", "", ""}},
    };
    TfrmOTP dlg;
    for (const auto& c : cases) {
        // Starting from a full request, typed text and an old resData proves that a successful
        // init clears all three.
        dlg.init(QString::fromUtf8(kRequest)); // the previous request leaves nothing behind
        dlg.edtResult->setText("typed");
        dlg.setResData("old");
        ASSERT_NO_THROW(dlg.init(QString::fromUtf8(c.request))) << c.request;
        EXPECT_EQ(labels(dlg), c.expected) << c.request;
        EXPECT_TRUE(dlg.edtResult->text().isEmpty()) << c.request;
        EXPECT_TRUE(dlg.resData().isEmpty()) << c.request;
    }
}

TEST(OtpPrompt, WrongShapesRaiseAndKeepWhatWasThere)
{
    struct
    {
        // Text that is not JSON, a top-level array, a scalar or null req, and a non-object among
        // the first two entries all raise. An object before the failing entry is still shown, as
        // with t0 and c0.
        const char* request;
        QStringList labelsAfter;
    } const cases[] = {
        {"not json", {"", "", "", ""}},
        {"", {"", "", "", ""}},
        {R"([{"Title":"a"},{"Title":"b"}])", {"", "", "", ""}},
        {R"({"req":"text"})", {"", "", "", ""}},
        {R"({"req":42})", {"", "", "", ""}},
        {R"({"req":true})", {"", "", "", ""}},
        {R"({"req":null})", {"", "", "", ""}},
        {R"({"req":["a",{"Title":"b"}]})", {"", "", "", ""}},
        {R"({"req":[{"Title":"t0","Code":"c0"},[1]]})", {"t0", "c0", "", ""}},
    };
    TfrmOTP dlg;
    for (const auto& c : cases) {
        dlg.init(QString::fromUtf8(kRequest));
        dlg.edtResult->setText("typed");
        dlg.setResData("old");
        EXPECT_THROW(dlg.init(QString::fromUtf8(c.request)), json::DocumentError) << c.request;
        EXPECT_EQ(labels(dlg), c.labelsAfter) << c.request;
        // A failing init leaves the typed text and resData alone, unlike a successful one.
        EXPECT_EQ(dlg.edtResult->text(), "typed") << c.request;
        EXPECT_EQ(dlg.resData(), "old") << c.request;
    }
}

TEST(OtpPrompt, ReuseAfterAnEarlierRequest)
{
    TfrmOTP dlg;
    dlg.init(QString::fromUtf8(kRequest));
    whenModal<TfrmOTP>([](TfrmOTP& d) {
        ModalDriver::typeInto(d, "edtResult", "111111");
        ModalDriver::click(d, "Button1");
    });
    ASSERT_EQ(dlg.ShowModal(), 1);

    // The second entry has no Title, so Label4 stays empty.
    dlg.init(R"({"req":[{"Title":"A","Code":"1"},{"Code":"2"}]})");
    EXPECT_EQ(labels(dlg), QStringList({"A", "1", "", "2"}));
    EXPECT_TRUE(dlg.edtResult->text().isEmpty());
    EXPECT_TRUE(dlg.resData().isEmpty());

    // Cancel and the close box keep what init left.
    for (bool closeBox : {false, true}) {
        whenModal<TfrmOTP>([closeBox](TfrmOTP& d) {
            ModalDriver::typeInto(d, "edtResult", "222222");
            if (closeBox)
                ModalDriver::closeFromTitleBar(d);
            else
                ModalDriver::click(d, "Button2");
        });
        // "222222" was typed but not accepted, so resData stays empty as init left it.
        EXPECT_EQ(dlg.ShowModal(), 2);
        EXPECT_TRUE(dlg.resData().isEmpty());
    }
}

TEST(OtpPrompt, EnterAndEscCloseNothing)
{
    TfrmOTP dlg;
    dlg.init(QString::fromUtf8(kRequest));
    whenModal<TfrmOTP>([](TfrmOTP& d) {
        ModalDriver::typeInto(d, "edtResult", "9");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            ModalDriver::pressEverywhere(d, key);
        EXPECT_TRUE(d.isVisible());
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    // OK after the keys answers the "9" typed before them.
    EXPECT_EQ(dlg.resData(), "9");
}

} // namespace
