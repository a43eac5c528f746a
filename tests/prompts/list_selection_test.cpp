/*
 * Tests the list-selection prompt: its fixed layout, how init fills a visible option list and a
 * parallel hidden-value list from the request's "req" array, and what OK, Cancel and the close box
 * leave behind. Each test hands whenModal a lambda that acts on the dialog while ShowModal has it
 * open. ShowModal then returns 1 for OK and 2 for Cancel or the close box. Option() and
 * HiddenValue() report the pair chosen at the last OK, and a later init does not change them.
 */
#include "CallbackView.LIST_SELECTION.h"
#include "PromptTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using ModalDriver::whenModal;
using namespace PromptTest;

// Three entries, each pairing an Option text with a HiddenValue; index i of cbOption matches index
// i of cbHidden.
const char* const kRequest = R"({"req":[{"Option":"입출금 110-234-567890","HiddenValue":"ACC01"},)"
                             R"({"Option":"적금 220-876-543210","HiddenValue":"ACC02"},)"
                             R"({"Option":"외화 330-555-000111","HiddenValue":"ACC03"}]})";

TEST(ListSelectionPrompt, Layout)
{
    TfrmLIST_SELECTION dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.LIST_SELECTION");
    EXPECT_EQ(dlg.size(), QSize(611, 179));
    EXPECT_EQ(dlg.placement(), TPromptPlacement::Default);
    expectPlaces({
        {dlg.GroupBox1, &dlg, {16, 16, 569, 105}},
        {dlg.cbOption, dlg.GroupBox1, {80, 47, 473, 21}},
        {dlg.cbHidden, dlg.GroupBox1, {80, 74, 473, 21}},
        {dlg.Button1, &dlg, {424, 140, 75, 25}},
        {dlg.Button2, &dlg, {510, 140, 75, 25}},
    });
    EXPECT_EQ(dlg.Label1->pos(), QPoint(16, 50));
    EXPECT_EQ(dlg.Label1->text(), "Option");
    EXPECT_FALSE(dlg.cbOption->isEditable());
    // cbHidden is left out of the cycle, so Tab runs option list, OK, Cancel and back to the
    // option list.
    EXPECT_EQ(ModalDriver::tabCycle(dlg.cbOption), QList<QWidget*>({dlg.cbOption, dlg.Button1, dlg.Button2}))
        << "the hidden list takes no focus";
}

TEST(ListSelectionPrompt, ChooseAnOption)
{
    TfrmLIST_SELECTION dlg;
    dlg.init(QString::fromUtf8(kRequest));
    // The hidden list is filled in request order by init, before the dialog is ever shown.
    EXPECT_EQ(entries(dlg.cbHidden), QStringList({"ACC01", "ACC02", "ACC03"}));
    whenModal<TfrmLIST_SELECTION>([](TfrmLIST_SELECTION& d) {
        EXPECT_FALSE(d.cbHidden->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.cbOption);
        // Choosing index 2 and then 1 checks that only the last choice counts: OK then reports the
        // second entry and ACC02.
        choose(d.cbOption, 2);
        choose(d.cbOption, 1);
        ModalDriver::click(d, "Button1");
    });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.Option(), QString::fromUtf8("적금 220-876-543210"));
    EXPECT_EQ(dlg.HiddenValue(), "ACC02");
}

TEST(ListSelectionPrompt, ListsFromRequests)
{
    // Per case, the request and the option and hidden texts it must yield. A missing HiddenValue
    // gives an empty row, and keys match in any case. An entry without Option still takes a row
    // with an empty text. A non-array req or an empty string gives empty lists.
    expectListsFromRequests(
        &TfrmLIST_SELECTION::cbOption, kRequest,
        {
            {R"({"req":[{"Option":"A","HiddenValue":"x"},{"Option":"B","HiddenValue":"y"}]})",
             {"A", "B"},
             {"x", "y"}},
            {R"({"req":[{"Option":"A"},{"Option":"B","HiddenValue":"y"}]})", {"A", "B"}, {"", "y"}},
            {R"({"Req":[{"option":"a","HIDDENVALUE":"1"}]})", {"a"}, {"1"}},
            {R"({"req":[{"Question":"not an option","HiddenValue":"h"}]})", {""}, {"h"}},
            {R"({"req":[]})", {}, {}},
            {R"({"req":5})", {}, {}},
            {"", {}, {}},
        });
}

TEST(ListSelectionPrompt, DuplicatesPairByPositionAndEmptyListsAnswerEmpty)
{
    TfrmLIST_SELECTION dlg;
    // Both entries share the text "S", so getting "2" for index 1 shows the pair is found by
    // position, not by looking the text up.
    dlg.init(R"({"req":[{"Option":"S","HiddenValue":"1"},{"Option":"S","HiddenValue":"2"}]})");
    whenModal<TfrmLIST_SELECTION>([](TfrmLIST_SELECTION& d) {
        choose(d.cbOption, 1);
        ModalDriver::click(d, "Button1");
    });
    ASSERT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.Option(), "S");
    EXPECT_EQ(dlg.HiddenValue(), "2");

    // "{}" carries no req, so both lists empty out and OK answers empty strings rather than
    // keeping "S" and "2".
    dlg.init("{}");
    whenModal<TfrmLIST_SELECTION>([](TfrmLIST_SELECTION& d) { ModalDriver::click(d, "Button1"); });
    ASSERT_EQ(dlg.ShowModal(), 1);
    EXPECT_TRUE(dlg.Option().isEmpty());
    EXPECT_TRUE(dlg.HiddenValue().isEmpty());
}

TEST(ListSelectionPrompt, CancelCloseAndKeys)
{
    TfrmLIST_SELECTION dlg;
    dlg.init(QString::fromUtf8(kRequest));
    // OK without choosing takes index 0, ACC01, which the cancel loop below expects to survive.
    whenModal<TfrmLIST_SELECTION>([](TfrmLIST_SELECTION& d) { ModalDriver::click(d, "Button1"); });
    ASSERT_EQ(dlg.ShowModal(), 1);

    dlg.init(R"({"req":[{"Option":"N","HiddenValue":"n"}]})");
    for (bool closeBox : {false, true}) {
        whenModal<TfrmLIST_SELECTION>([closeBox](TfrmLIST_SELECTION& d) {
            // Return, Enter and Escape pressed at every widget must neither accept nor reject the
            // dialog.
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                ModalDriver::pressEverywhere(d, key);
            EXPECT_TRUE(d.isVisible());
            // false cancels with Button2 and true with the title bar's close; both give 2.
            closeBox ? ModalDriver::closeFromTitleBar(d) : ModalDriver::click(d, "Button2");
        });
        EXPECT_EQ(dlg.ShowModal(), 2);
        EXPECT_EQ(dlg.HiddenValue(), "ACC01") << "the last OK's values stay";
        EXPECT_EQ(dlg.Option(), QString::fromUtf8("입출금 110-234-567890"));
    }
}

} // namespace
