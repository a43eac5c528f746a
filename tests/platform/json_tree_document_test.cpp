// The tree sharing its holder's document: it must look and behave as if it had been given
// the document's text, while the holder appends to the document shown, and an edit in the
// tree must never reach the holder.

#include "JsonTreeModel.h"
#include "JsonTreeTestSupport.h"
#include "JsonTreeView.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

json::Value doc(const char* text)
{
    return *json::Value::parse(text);
}

std::shared_ptr<json::Value> shared(json::Value v)
{
    return std::make_shared<json::Value>(std::move(v));
}

struct Pair
{
    TSynJSONTreeView byText;
    TSynJSONTreeView byDocument;

    void show(std::shared_ptr<const json::Value> d, std::uint64_t lineage)
    {
        byText.setJSONText(d->write());
        byText.LoadJSON();
        const std::string text = d->write();
        byDocument.setJSONDocument(std::move(d), lineage);
        EXPECT_EQ(byDocument.JSONText(), text); // before the load too
        byDocument.BeginUpdate();
        byDocument.LoadJSON();
        byDocument.EndUpdate();
    }
    void expectSame()
    {
        EXPECT_EQ(dump(*byDocument.jsonModel()), dump(*byText.jsonModel()));
        EXPECT_EQ(byDocument.JSONText(), byText.JSONText());
    }
};

void edit(TSynJSONTreeView& view, int row, const char* text)
{
    JsonTreeModel& m = *view.jsonModel();
    ASSERT_TRUE(m.setData(m.index(row, JsonTreeModel::ValueColumn), QString::fromUtf8(text)));
}

json::Value item(int i)
{
    return *json::Value::parse(R"({"Input":{"Line":)" + std::to_string(i) + R"(},"Output":{"r":["t",)" +
                               std::to_string(i) + "]}}");
}

// What a tree given the text shows.
std::vector<std::string> shownByText(const std::string& text)
{
    TSynJSONTreeView view;
    view.setJSONText(text);
    view.LoadJSON();
    return dump(*view.jsonModel());
}

void show(TSynJSONTreeView& view, const std::shared_ptr<json::Value>& set, std::uint64_t lineage)
{
    view.setJSONDocument(std::shared_ptr<const json::Value>(set), lineage);
    view.LoadJSON();
}

struct JsonTreeShared : ::testing::Test
{
    std::shared_ptr<json::Value> set = std::make_shared<json::Value>(json::Value::array());
    TSynJSONTreeView view;

    void grow(int from, int to)
    {
        for (int i = from; i < to; ++i)
            set->addItem(item(i));
    }
};

} // namespace

// Growing, replaced and scalar documents show as their texts would; the source is never touched.
TEST(JsonTreeDocument, ShowsWhatTheTextWouldShow)
{
    Pair p;
    const auto set = shared(doc(R"([{"Input":{"a":1},"Output":"x"}])"));
    p.show(set, 1);
    p.expectSame();

    set->addItem(doc(R"({"Input":null,"Output":{"b":[1,2.5,"t"]}})"));
    set->addItem(doc(R"({"Input":"i ","Output":"o "})"));
    p.show(set, 1); // extension
    p.expectSame();

    p.byDocument.jsonModel()->setExpanded(1, false);
    p.byText.jsonModel()->setExpanded(1, false);
    set->addItem(doc(R"({"c":{}})"));
    p.show(set, 1); // extension with a folded node: every node open again
    p.expectSame();

    p.show(set, 1); // the same document: a reload
    p.expectSame();

    p.show(shared(doc(R"({"k":[true,null]})")), 2); // a new lineage replaces
    p.expectSame();

    p.show(shared(json::Value::string("plain")), 3);
    p.expectSame();
    EXPECT_EQ(p.byDocument.jsonModel()->rowCount(), 0);
}

// An edit in the tree stays in the tree: the source keeps its value, and the next document of
// the same lineage replaces the edited one, as a new text does.
TEST(JsonTreeDocument, EditStaysInTheTreeUntilTheNextDocument)
{
    Pair p;
    const auto set = shared(doc(R"([{"Input":"a","Output":"b"}])"));
    p.show(set, 7);
    edit(p.byDocument, 2, "edited");
    edit(p.byText, 2, "edited");
    p.expectSame();
    EXPECT_EQ(set->write(), R"([{"Input":"a","Output":"b"}])");
    EXPECT_EQ(p.byDocument.JSONText(), R"([{"Input":"edited","Output":"b"}])");

    set->addItem(doc(R"({"Input":"c","Output":"d"})"));
    p.show(set, 7);
    p.expectSame();
    EXPECT_EQ(p.byDocument.JSONText(), set->write());

    // An edit made between handing over an extension and loading it survives the load.
    set->addItem(doc(R"({"Input":"e","Output":"f"})"));
    p.byDocument.setJSONDocument(set, 7);
    edit(p.byDocument, 2, "late");
    p.byDocument.LoadJSON();
    EXPECT_EQ(p.byDocument.jsonModel()->rowCount(), 10);
    EXPECT_EQ(p.byDocument.jsonModel()->index(2, JsonTreeModel::ValueColumn).data().toString(),
              QStringLiteral("late"));
    EXPECT_NE(p.byDocument.JSONText(), set->write());
    set->addItem(doc(R"({"Input":"g","Output":"h"})"));
    p.show(set, 7);
    p.expectSame();
}

// A text given after a document is shown as that text, replacing the document.
TEST(JsonTreeDocument, TextAfterDocumentShowsTheText)
{
    TSynJSONTreeView view;
    const auto set = shared(doc(R"([{"a":1}])"));
    view.setJSONDocument(set, 1);
    view.LoadJSON();
    set->addItem(doc(R"({"b":2})"));
    view.setJSONText(set->write());
    view.LoadJSON();
    EXPECT_EQ(view.JSONText(), set->write());
    EXPECT_EQ(view.jsonModel()->rowCount(), 5);
}

// Items the holder appends (moving the root's items) stay out of the tree until it is told;
// what it shows meanwhile reads the moved items correctly.
TEST_F(JsonTreeShared, AppendsByTheHolderShowOnlyWhenHandedOver)
{
    grow(0, 3);
    const std::string three = set->write();
    show(view, set, 1);
    const std::vector<std::string> before = dump(*view.jsonModel());
    EXPECT_EQ(before, shownByText(three));

    const json::Value* first = &set->at(0);
    grow(3, 500);
    ASSERT_NE(first, &set->at(0)) << "the root's items did not move; the case is not shown";
    EXPECT_EQ(dump(*view.jsonModel()), before);
    EXPECT_EQ(view.JSONText(), three);

    show(view, set, 1);
    EXPECT_EQ(dump(*view.jsonModel()), shownByText(set->write()));
    EXPECT_EQ(view.JSONText(), set->write());
}

// An edit works on the tree's own copy: the holder keeps its values and may keep appending;
// the next hand-over shows the holder's set again.
TEST_F(JsonTreeShared, EditNeverReachesTheHolder)
{
    grow(0, 2);
    show(view, set, 4);
    grow(2, 40); // not shown yet: the tree's copy must leave these out
    const std::string original = set->write();
    JsonTreeModel& m = *view.jsonModel();
    ASSERT_EQ(m.index(3, JsonTreeModel::ValueColumn).data().toString(), QStringLiteral("0"));
    ASSERT_TRUE(m.setData(m.index(3, JsonTreeModel::ValueColumn), QStringLiteral("7")));
    EXPECT_EQ(set->write(), original);
    EXPECT_EQ(m.index(3, JsonTreeModel::ValueColumn).data().toString(), QStringLiteral("7"));

    json::Value expected = *json::Value::parse(original);
    json::Value edited = json::Value::array();
    for (std::size_t i = 0; i < 2; ++i)
        edited.addItem(expected.at(i));
    edited.at(0).path("Input.Line")->operator=(json::Value::integer(7));
    EXPECT_EQ(view.JSONText(), edited.write());
    EXPECT_EQ(dump(m), shownByText(edited.write()));

    show(view, set, 4);
    EXPECT_EQ(dump(m), shownByText(original));
    EXPECT_EQ(view.JSONText(), original);

    // An edit between handing over an extension and loading it: the extension is copied in.
    grow(40, 45);
    view.setJSONDocument(std::shared_ptr<const json::Value>(set), 4);
    ASSERT_TRUE(m.setData(m.index(3, JsonTreeModel::ValueColumn), QStringLiteral("8")));
    view.LoadJSON();
    EXPECT_EQ(set->at(0).path("Input.Line")->asInteger(), 0);
    EXPECT_EQ(m.index(3, JsonTreeModel::ValueColumn).data().toString(), QStringLiteral("8"));
    EXPECT_EQ(m.rootCount(), 45u);
    EXPECT_EQ(m.rowCount(), int(shownByText(set->write()).size()));
}

// The tree keeps a set alive that its holder has dropped.
TEST_F(JsonTreeShared, KeepsADroppedSet)
{
    grow(0, 2);
    show(view, set, 1);
    const std::vector<std::string> before = dump(*view.jsonModel());
    set = std::make_shared<json::Value>(json::Value::array());
    EXPECT_EQ(dump(*view.jsonModel()), before);
}
