/*
 * Tests the question-and-answer prompt. init fills cbQuestion with the Question texts and cbHidden
 * with the HiddenValues, paired by position, and the operator answers in edtResult. Choosing a
 * question moves cbHidden to the same index. cbHidden is visible and focusable and can be chosen
 * on its own, which breaks the pairing until the next question choice. okWith runs an action in
 * the open dialog, clicks OK and gathers the result and the three reported values in an Answer.
 * init keeps the typed text, and Cancel or the close box keep the last OK's values.
 */
#include "CallbackView.QNA.h"
#include "PromptTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using ModalDriver::whenModal;
using namespace PromptTest;

const char* const kRequest = R"({"req":[{"Question":"가장 기억에 남는 선생님 성함은?","HiddenValue":"Q01"},)"
                             R"({"Question":"처음 키운 애완동물의 이름은?","HiddenValue":"Q02"},)"
                             R"({"Question":"태어난 도시는 어디입니까?","HiddenValue":"Q03"}]})";

// A snapshot taken after ShowModal returns, holding what OK stored.
struct Answer
{
    int result;
    QString resData, question, hidden;
};

Answer okWith(TfrmQNA& dlg, std::function<void(TfrmQNA&)> act)
{
    whenModal<TfrmQNA>([act](TfrmQNA& d) {
        act(d);
        ModalDriver::click(d, "Button1");
    });
    const int result = dlg.ShowModal();
    return {result, dlg.resData(), dlg.Question(), dlg.HiddenValue()};
}

TEST(QnaPrompt, Layout)
{
    TfrmQNA dlg;
    EXPECT_EQ(dlg.windowTitle(), "CallbackView.QNA");
    EXPECT_EQ(dlg.size(), QSize(603, 250));
    EXPECT_EQ(dlg.placement(), TPromptPlacement::MainFormCenter);
    expectPlaces({
        {dlg.GroupBox1, &dlg, {16, 16, 569, 105}},
        {dlg.cbQuestion, dlg.GroupBox1, {80, 47, 473, 21}},
        {dlg.GroupBox2, &dlg, {16, 127, 569, 58}},
        {dlg.edtResult, dlg.GroupBox2, {14, 18, 537, 21}},
        {dlg.Button1, &dlg, {424, 196, 75, 25}},
        {dlg.Button2, &dlg, {510, 196, 75, 25}},
        {dlg.cbHidden, &dlg, {96, 90, 145, 21}},
    });
    EXPECT_EQ(dlg.Label2->pos(), QPoint(25, 20));
    EXPECT_EQ(dlg.Label2->text(), QString::fromUtf8(" - 선택한 질문에 대한 답을 적으세요."));
    EXPECT_EQ(dlg.Label1->pos(), QPoint(16, 50));
    EXPECT_EQ(dlg.Label1->text(), "Question");
    EXPECT_FALSE(dlg.cbQuestion->isEditable());
    EXPECT_FALSE(dlg.cbHidden->isEditable());
    // Unlike the list-selection prompt, the hidden list is shown, over the lower part of
    // GroupBox1.
    EXPECT_TRUE(dlg.cbHidden->isVisibleTo(&dlg));
    // Being the last child puts it in front of the group box it overlaps.
    EXPECT_EQ(dlg.children().last(), dlg.cbHidden) << "in front of the group box";
    // The cycle ends at cbHidden, so it takes focus after Cancel.
    EXPECT_EQ(ModalDriver::tabCycle(dlg.cbQuestion),
              QList<QWidget*>({dlg.cbQuestion, dlg.edtResult, dlg.Button1, dlg.Button2, dlg.cbHidden}));
}

TEST(QnaPrompt, ChooseAQuestionAndAnswerIt)
{
    TfrmQNA dlg;
    dlg.init(QString::fromUtf8(kRequest));
    EXPECT_EQ(entries(dlg.cbQuestion).size(), 3);
    EXPECT_EQ(entries(dlg.cbHidden), QStringList({"Q01", "Q02", "Q03"}));
    EXPECT_EQ(dlg.cbQuestion->currentIndex(), 0);
    // Both lists start at the first entry.
    EXPECT_EQ(dlg.cbHidden->currentIndex(), 0);

    const Answer a = okWith(dlg, [](TfrmQNA& d) {
        EXPECT_EQ(QApplication::focusWidget(), d.cbQuestion);
        choose(d.cbQuestion, 1);
        EXPECT_EQ(d.cbHidden->currentIndex(), 1) << "the hidden list follows";
        // The spaces around the answer are kept as typed.
        ModalDriver::typeInto(d, "edtResult", QString::fromUtf8(" 초코 "));
    });
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.resData, QString::fromUtf8(" 초코 "));
    EXPECT_EQ(a.question, QString::fromUtf8("처음 키운 애완동물의 이름은?"));
    EXPECT_EQ(a.hidden, "Q02");
}

TEST(QnaPrompt, ChoosingDirectlyInTheVisibleHiddenList)
{
    TfrmQNA dlg;
    dlg.init(R"({"req":[{"Question":"A","HiddenValue":"x"},{"Question":"B","HiddenValue":"y"},)"
             R"({"Question":"C","HiddenValue":"z"}]})");
    // Choosing in the hidden list leaves cbQuestion alone, so OK reports question A with value z.
    Answer a = okWith(dlg, [](TfrmQNA& d) { choose(d.cbHidden, 2); });
    EXPECT_EQ(a.question, "A");
    EXPECT_EQ(a.hidden, "z");

    a = okWith(dlg, [](TfrmQNA& d) {
        choose(d.cbHidden, 0);
        choose(d.cbQuestion, 1); // brings the hidden list back into step
    });
    EXPECT_EQ(a.question, "B");
    EXPECT_EQ(a.hidden, "y");
}

TEST(QnaPrompt, ListsFromRequests)
{
    // Non-object entries still take empty rows, so positions stay paired. A number becomes "7" and
    // an array becomes compact JSON, and an object req is read by its values. Shapes without a
    // usable req give empty lists without throwing.
    expectListsFromRequests(
        &TfrmQNA::cbQuestion, kRequest,
        {
            {R"({"req":[{"Question":"A","HiddenValue":"x"},{"Question":"B","HiddenValue":"y"}]})",
             {"A", "B"},
             {"x", "y"}},
            {R"({"req":[{"Question":"A"},{"Question":"B","HiddenValue":"y"}]})", {"A", "B"}, {"", "y"}},
            {R"({"REQ":[{"question":"a","hiddenvalue":"1"},{"QUESTION":"b","HIDDENVALUE":"2"}]})",
             {"a", "b"},
             {"1", "2"}},
            {R"({"req":[{"Question":"S","HiddenValue":"1"},{"Question":"S","HiddenValue":"2"}]})",
             {"S", "S"},
             {"1", "2"}},
            {R"({"req":[{"Question":7,"HiddenValue":[1]},"plain",null,{"Question":null}]})",
             {"7", "", "", ""},
             {"[1]", "", "", ""}},
            {R"({"req":{"k1":{"Question":"A","HiddenValue":"x"}}})", {"A"}, {"x"}},
            {R"({"req":[]})", {}, {}},
            {R"({"other":1})", {}, {}},
            {R"({"req":"text"})", {}, {}},
            {R"([{"Question":"A"}])", {}, {}},
            {"not json", {}, {}},
        });
}

TEST(QnaPrompt, DuplicateQuestionsPairByPosition)
{
    TfrmQNA dlg;
    dlg.init(R"({"req":[{"Question":"S","HiddenValue":"1"},{"Question":"S","HiddenValue":"2"}]})");
    // Both questions read "S", so "2" shows the value comes by position.
    const Answer a = okWith(dlg, [](TfrmQNA& d) { choose(d.cbQuestion, 1); });
    EXPECT_EQ(a.question, "S");
    EXPECT_EQ(a.hidden, "2");
}

TEST(QnaPrompt, EmptyListStillAnswers)
{
    TfrmQNA dlg;
    // Text that is not JSON leaves both lists empty, yet OK still answers with the typed text and
    // empty Question and HiddenValue.
    dlg.init("not json");
    const Answer a = okWith(dlg, [](TfrmQNA& d) { ModalDriver::typeInto(d, "edtResult", "ans"); });
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.resData, "ans");
    EXPECT_TRUE(a.question.isEmpty());
    EXPECT_TRUE(a.hidden.isEmpty());
}

TEST(QnaPrompt, TheTypedAnswerOutlivesTheRequest)
{
    TfrmQNA dlg;
    dlg.init(QString::fromUtf8(kRequest));
    Answer a = okWith(dlg, [](TfrmQNA& d) { ModalDriver::typeInto(d, "edtResult", "seoul"); });
    ASSERT_EQ(a.resData, "seoul");

    // Cancel and the close box keep the properties of the last OK.
    QString typed = "seoul";
    for (bool closeBox : {false, true}) {
        dlg.init(R"({"req":[{"Question":"N","HiddenValue":"n"}]})");
        // init does not clear edtResult, so each new request starts with the text left from
        // before.
        EXPECT_EQ(dlg.edtResult->text(), typed);
        // Each round appends one "!", so the expected text becomes "seoul!" and then "seoul!!".
        typed += "!";
        whenModal<TfrmQNA>([closeBox](TfrmQNA& d) {
            ModalDriver::typeInto(d, "edtResult", "!");
            closeBox ? ModalDriver::closeFromTitleBar(d) : ModalDriver::click(d, "Button2");
        });
        EXPECT_EQ(dlg.ShowModal(), 2);
        EXPECT_EQ(dlg.resData(), "seoul");
        // Q01 comes from the first OK at the default index, not from the newer request's "n".
        EXPECT_EQ(dlg.HiddenValue(), "Q01");
    }
    // "seoul" plus one "!" per cancelled round.
    EXPECT_EQ(dlg.edtResult->text(), "seoul!!");

    // OK sends the kept text again unless the operator changes it.
    dlg.init(R"({"req":[{"Question":"M","HiddenValue":"m"}]})");
    // An OK with no action sends the kept text together with the new request's first pair.
    a = okWith(dlg, [](TfrmQNA&) {});
    EXPECT_EQ(a.resData, "seoul!!");
    EXPECT_EQ(a.question, "M");
    EXPECT_EQ(a.hidden, "m");
}

TEST(QnaPrompt, EnterAndEscCloseNothing)
{
    TfrmQNA dlg;
    dlg.init(QString::fromUtf8(kRequest));
    const Answer a = okWith(dlg, [](TfrmQNA& d) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            ModalDriver::pressEverywhere(d, key);
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(a.result, 1);
    // The keys closed nothing, and the first question stayed chosen.
    EXPECT_EQ(a.hidden, "Q01");
}

} // namespace
