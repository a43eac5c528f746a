// The tree sharing its holder's document: the holder appends to it while it is shown, and an
// edit in the tree must never reach it.

#include "JsonTreeModel.h"
#include "JsonTreeTestSupport.h"
#include "JsonTreeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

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

struct Fixture : ::testing::Test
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

// Items the holder appends (moving the root's items) stay out of the tree until it is told;
// what it shows meanwhile reads the moved items correctly.
TEST_F(Fixture, AppendsByTheHolderShowOnlyWhenHandedOver)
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
TEST_F(Fixture, EditNeverReachesTheHolder)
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
TEST_F(Fixture, KeepsADroppedSet)
{
    grow(0, 2);
    show(view, set, 1);
    const std::vector<std::string> before = dump(*view.jsonModel());
    set = std::make_shared<json::Value>(json::Value::array());
    EXPECT_EQ(dump(*view.jsonModel()), before);
}
