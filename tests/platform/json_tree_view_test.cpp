/*
 * These tests drive a TSynJSONTreeView and its JsonTreeModel through the same steps a caller uses:
 * hand over text or a shared document with a lineage, then BeginUpdate, LoadJSON and EndUpdate.
 * They then compare the model's dumped rows with those of a view built afresh from the same text.
 * The fixture shows a 500 by 400 window, so visual rects, mouse clicks and key presses land on
 * real rows. The tests cover parse reuse, appending to a grown array without a model reset,
 * in-place editing, folding by mouse and keys, and a 10000-deep document.
 */
#include "JsonTreeModel.h"
#include "JsonTreeTestSupport.h"
#include "JsonTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What the console's ShowJSONTree does.
void show(TSynJSONTreeView& view, const std::string& text)
{
    view.setJSONText(text);
    view.BeginUpdate();
    view.LoadJSON();
    view.EndUpdate();
    // Pending events are handled here, before the caller reads rows or geometry.
    QApplication::processEvents();
}

// The view takes a const shared pointer, so a test can keep its own writable handle and grow the
// same array between hand-overs.
void show(TSynJSONTreeView& view, std::shared_ptr<const json::Value> set, std::uint64_t lineage)
{
    view.setJSONDocument(std::move(set), lineage);
    view.BeginUpdate();
    view.LoadJSON();
    view.EndUpdate();
    QApplication::processEvents();
}

// The parse result is dereferenced directly, so every text given here must be valid JSON.
json::Value parsed(const char* text)
{
    return *json::Value::parse(text);
}

class JsonTreeViewTest : public ::testing::Test
{
protected:
    // A shown, sized view is needed for visualRect to give real geometry and for QTest mouse
    // events to reach rows.
    JsonTreeViewTest()
    {
        view.resize(500, 400);
        view.show();
        QApplication::processEvents();
    }
    JsonTreeModel& model() { return *view.jsonModel(); }
    // Centre of the expand arrow of a row.
    QPoint arrowOf(int row)
    {
        // For example, a row at depth 1 with an indentation of 20 gives a point 1*20+20/2 = 30
        // pixels right of the cell's left edge.
        const QRect cell = view.visualRect(model().index(row, JsonTreeModel::NameColumn));
        return {cell.left() + model().depthAt(row) * view.indentation() + view.indentation() / 2,
                cell.center().y()};
    }

    TSynJSONTreeView view;
};

TEST_F(JsonTreeViewTest, ShowsTheResultSetExpandedAndHoldsItsText)
{
    const std::string text = R"([{"Input":{"Module":"Echo"},"Output":{"Result":{"Code":0,"req":""}}}])";
    show(view, text);
    EXPECT_EQ(view.JSONText(), text);
    // Each dumped row is its depth and name, then a child count or "= value", then "+" for an open
    // node. The empty "req" string dumps with no "=" part.
    EXPECT_EQ(dump(model()),
              (std::vector<std::string>{"0 [1] +", "1 [0] {2} +", "2 Input {1} +", "3 Module = Echo",
                                        "2 Output {1} +", "3 Result {2} +", "4 Code = 0", "4 req"}));
    // A non-null grab means the expanded tree paints.
    EXPECT_FALSE(view.grab().isNull());

    // A text that is no JSON document empties the tree but is held all the same.
    show(view, "abc");
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(view.JSONText(), "abc");
}

TEST_F(JsonTreeViewTest, TheSameTextIsNotParsedAgainButTheTreeIsRebuilt)
{
    const std::string text = R"([{"a":"x"},{"b":"y"}])";
    show(view, text);
    // The node's address tells whether the document was parsed again; equal text must keep the
    // same parsed nodes.
    const json::Value* leaf = model().valueAt(2);
    ASSERT_TRUE(leaf && leaf->isString());
    model().setExpanded(1, false);

    show(view, text);
    EXPECT_EQ(model().valueAt(2), leaf) << "the document was parsed again";
    // Showing again reopens the folded row 1, giving all five rows: root, two items and their two
    // leaves.
    EXPECT_TRUE(model().allExpanded());
    EXPECT_EQ(model().rowCount(), 5);

    show(view, R"([{"a":"x"},{"b":"z"}])");
    // A changed text is parsed anew, so the leaf's address changes.
    EXPECT_NE(model().valueAt(2), leaf);
    EXPECT_EQ(model().index(4, JsonTreeModel::ValueColumn).data().toString(), QStringLiteral("z"));
}

// A document of the lineage shown that its holder grew appends rows (no model reset); any
// other is shown whole. Either way the tree equals one built afresh.
TEST_F(JsonTreeViewTest, ExtensionShowsWhatARebuildShows)
{
    struct Case
    {
        const char* shown;
        const char* next;
        std::uint64_t lineage; // 1: the holder appends to the set shown
        bool appends;
    };
    const Case cases[] = {
        {R"([1,2])", R"([1,2,3,{"a":[4,{}]}])", 1, true},
        {R"([{"s":"]"}])", R"([{"s":"]"},5])", 1, true},
        {R"([])", R"([1])", 1, true},
        {R"([1,2])", R"([1,23])", 2, false},          // another set
        {R"({"a":1})", R"({"a":1,"b":2})", 1, false}, // an object grows by no items
        {R"([1,2])", R"([1,2,3])", 2, false},         // another lineage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " -> " + c.next);
        TSynJSONTreeView grown;
        auto set = std::make_shared<json::Value>(parsed(c.shown));
        show(grown, set, 1);
        // The spy is made after the first show, so it counts only resets caused by the second
        // hand-over.
        QSignalSpy rebuilt(grown.jsonModel(), &QAbstractItemModel::modelReset);
        const json::Value next = parsed(c.next);
        // Only an array of lineage 1 is grown in place. Every other case hands over a new
        // document, which the view must show whole.
        if (c.lineage == 1 && set->isArray()) {
            for (std::size_t i = set->size(); i < next.size(); ++i)
                set->addItem(next.at(i));
        } else {
            set = std::make_shared<json::Value>(next);
        }
        show(grown, set, c.lineage);
        TSynJSONTreeView fresh;
        show(fresh, c.next);
        EXPECT_EQ(dump(*grown.jsonModel()), dump(*fresh.jsonModel()));
        EXPECT_EQ(grown.JSONText(), c.next);
        // A model reset happens exactly in the cases that do not append.
        EXPECT_EQ(rebuilt.isEmpty(), c.appends);
    }

    // A node the operator folded opens again, as it would in a rebuild.
    auto set = std::make_shared<json::Value>(parsed(R"([{"a":1},{"b":2}])"));
    show(view, set, 1);
    model().setExpanded(1, false);
    set->addItem(parsed(R"({"c":3})"));
    show(view, set, 1);
    TSynJSONTreeView fresh;
    show(fresh, R"([{"a":1},{"b":2},{"c":3}])");
    // A fresh view opens every node, so equality shows the fold on row 1 did not survive the
    // extension.
    EXPECT_EQ(dump(model()), dump(*fresh.jsonModel()));
}

TEST_F(JsonTreeViewTest, EditInPlaceChangesTheValue)
{
    const std::string text = R"([{"Output":{"Message":"OK","Code":1}}])";
    show(view, text);
    // Row 3 is Message: root, item [0], Output, then its first member.
    const QModelIndex message = model().index(3, JsonTreeModel::ValueColumn);
    ASSERT_EQ(message.data().toString(), QStringLiteral("OK"));

    // An operator's double click: the test's double click alone lacks the first press.
    const QPoint cell = view.visualRect(message).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
    // The delegate's editor is a QLineEdit inside the viewport; null means the double click opened
    // no editor.
    auto* editor = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("OK"));
    // Selecting all first makes the typed "12" replace "OK". Return then commits it through
    // setData.
    editor->selectAll();
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(message.data().toString(), QStringLiteral("12"));
    EXPECT_EQ(view.JSONText(), R"([{"Output":{"Message":"12","Code":1}}])");

    // The result set shown again replaces the edited document.
    show(view, text);
    EXPECT_EQ(model().index(3, JsonTreeModel::ValueColumn).data().toString(), QStringLiteral("OK"));

    // An edit between handing over a grown set and its load survives the appended items.
    auto set = std::make_shared<json::Value>(parsed(text.c_str()));
    show(view, set, 1);
    set->addItem(json::Value::integer(2));
    view.setJSONDocument(set, 1);
    model().setData(message, "x");
    view.LoadJSON();
    EXPECT_EQ(view.JSONText(), R"([{"Output":{"Message":"x","Code":1}},2])");
}

TEST_F(JsonTreeViewTest, ArrowsDoubleClicksAndKeysFoldNodes)
{
    show(view, R"([{"a":{"b":1}},2])");
    // The five rows are: root, item [0], a, b = 1, and item [1] = 2.
    ASSERT_EQ(model().rowCount(), 5);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, arrowOf(1));
    EXPECT_FALSE(model().isExpanded(1));
    // Folding row 1 hides a and b, leaving three rows.
    EXPECT_EQ(model().rowCount(), 3);

    const QModelIndex name = model().index(1, JsonTreeModel::NameColumn);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(name).center());
    EXPECT_TRUE(model().isExpanded(1));
    EXPECT_EQ(model().rowCount(), 5);

    view.setCurrentIndex(model().index(2, JsonTreeModel::NameColumn)); // "a {1}"
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_FALSE(model().isExpanded(2));
    // Left on a folded node moves the current row up to its parent instead of folding again.
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.currentIndex().row(), 1);
    view.setCurrentIndex(model().index(2, JsonTreeModel::NameColumn));
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(model().isExpanded(2));
    EXPECT_TRUE(model().allExpanded());
}

TEST_F(JsonTreeViewTest, DeepDocumentLoadsScrollsAndPaints)
{
    constexpr int kDepth = 10000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "[";
    text += R"("leaf")";
    text += std::string(kDepth, ']');
    show(view, text);
    ASSERT_EQ(model().rowCount(), kDepth + 1);
    view.header()->resizeSection(JsonTreeModel::NameColumn, 400);
    view.setCurrentIndex(model().index(0, JsonTreeModel::NameColumn));
    // End jumps to the last row, the leaf 10000 levels deep. The next checks show the view
    // scrolled to it and still paints.
    QTest::keyClick(&view, Qt::Key_End);
    QApplication::processEvents();
    EXPECT_EQ(view.currentIndex().row(), kDepth);
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
    EXPECT_FALSE(view.grab().isNull());
    // Left on the leaf moves to its parent one row up.
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.currentIndex().row(), kDepth - 1);
}

} // namespace
