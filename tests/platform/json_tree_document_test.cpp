// The tree fed with documents instead of texts must look and behave as if it had been
// given the document's text.

#include "JsonTreeModel.h"
#include "JsonTreeTestSupport.h"
#include "JsonTreeView.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

json::Value doc(const char* text)
{
    return *json::Value::parse(text);
}

struct Pair
{
    TSynJSONTreeView byText;
    TSynJSONTreeView byDocument;

    void show(const json::Value& d, std::uint64_t lineage)
    {
        byText.setJSONText(d.write());
        byText.LoadJSON();
        byDocument.setJSONDocument(d, lineage);
        EXPECT_EQ(byDocument.JSONText(), d.write()); // before the load too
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

} // namespace

// Growing, replaced and scalar documents show as their texts would; the source is never touched.
TEST(JsonTreeDocument, ShowsWhatTheTextWouldShow)
{
    Pair p;
    json::Value set = doc(R"([{"Input":{"a":1},"Output":"x"}])");
    p.show(set, 1);
    p.expectSame();

    set.addItem(doc(R"({"Input":null,"Output":{"b":[1,2.5,"t"]}})"));
    set.addItem(doc(R"({"Input":"i ","Output":"o "})"));
    p.show(set, 1); // extension
    p.expectSame();

    p.byDocument.jsonModel()->setExpanded(1, false);
    p.byText.jsonModel()->setExpanded(1, false);
    set.addItem(doc(R"({"c":{}})"));
    p.show(set, 1); // extension with a folded node: every node open again
    p.expectSame();

    p.show(set, 1); // the same document: a reload
    p.expectSame();

    const json::Value other = doc(R"({"k":[true,null]})");
    p.show(other, 2); // a new lineage replaces
    p.expectSame();

    p.show(json::Value::string("plain"), 3);
    p.expectSame();
    EXPECT_EQ(p.byDocument.jsonModel()->rowCount(), 0);
}

// An edit in the tree stays in the tree: the source keeps its value, and the next document of
// the same lineage replaces the edited one, as a new text does.
TEST(JsonTreeDocument, EditStaysInTheTreeUntilTheNextDocument)
{
    Pair p;
    json::Value set = doc(R"([{"Input":"a","Output":"b"}])");
    p.show(set, 7);
    edit(p.byDocument, 2, "edited");
    edit(p.byText, 2, "edited");
    p.expectSame();
    EXPECT_EQ(set.write(), R"([{"Input":"a","Output":"b"}])");
    EXPECT_EQ(p.byDocument.JSONText(), R"([{"Input":"edited","Output":"b"}])");

    set.addItem(doc(R"({"Input":"c","Output":"d"})"));
    p.show(set, 7);
    p.expectSame();
    EXPECT_EQ(p.byDocument.JSONText(), set.write());

    // An edit made between handing over an extension and loading it survives the load.
    set.addItem(doc(R"({"Input":"e","Output":"f"})"));
    p.byDocument.setJSONDocument(set, 7);
    edit(p.byDocument, 2, "late");
    p.byDocument.LoadJSON();
    EXPECT_EQ(p.byDocument.jsonModel()->rowCount(), 10);
    EXPECT_EQ(p.byDocument.jsonModel()->index(2, JsonTreeModel::ValueColumn).data().toString(),
              QStringLiteral("late"));
    EXPECT_NE(p.byDocument.JSONText(), set.write());
    set.addItem(doc(R"({"Input":"g","Output":"h"})"));
    p.show(set, 7);
    p.expectSame();
}

// A text given after documents is compared with the text of the document held.
TEST(JsonTreeDocument, TextAfterDocumentExtends)
{
    TSynJSONTreeView view;
    json::Value set = doc(R"([{"a":1}])");
    view.setJSONDocument(set, 1);
    view.LoadJSON();
    set.addItem(doc(R"({"b":2})"));
    view.setJSONText(set.write());
    view.LoadJSON();
    EXPECT_EQ(view.JSONText(), set.write());
    EXPECT_EQ(view.jsonModel()->rowCount(), 5);
}
