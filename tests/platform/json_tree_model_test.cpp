#include "JsonTreeModel.h"
#include "JsonTreeTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

json::Value parsed(std::string_view text)
{
    auto doc = json::Value::parse(text);
    EXPECT_TRUE(doc.has_value()) << text;
    return doc ? std::move(*doc) : json::Value();
}

int rowNamed(const JsonTreeModel& m, const QString& name)
{
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.index(r, JsonTreeModel::NameColumn).data().toString() == name)
            return r;
    return -1;
}

TEST(JsonTreeModel, ShowsNamesValuesAndCountsWithEveryNodeExpanded)
{
    JsonTreeModel m;
    m.setDocument(parsed(R"([{"Input":{"a":1,"b":"x\ny"},"Output":{"r":[true,null],"f":2.50,"big":1e400,)"
                         R"("e":{},"ea":[]}}])"));
    const std::vector<std::string> expected = {
        "0 [1] +",        "1 [0] {2} +", "2 Input {2} +", "3 a = 1",      "3 b = x\\ny",
        "2 Output {5} +", "3 r [2] +",   "4 [0] = true",  "4 [1] = null", "3 f = 2.5",
        "3 big = 1e400",  "3 e {0}",     "3 ea [0]",
    };
    EXPECT_EQ(dump(m), expected);
    EXPECT_TRUE(m.allExpanded());
    EXPECT_EQ(m.parentRow(rowNamed(m, "a")), rowNamed(m, "Input {2}"));
    EXPECT_EQ(m.parentRow(0), -1);
    // Numbers, literals and null are told from strings by colour; strings keep the default.
    EXPECT_TRUE(m.index(rowNamed(m, "a"), 1).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(m.index(rowNamed(m, "b"), 1).data(Qt::ForegroundRole).isValid());
    // The editor gets the text itself, not its one-line form.
    EXPECT_EQ(m.index(rowNamed(m, "b"), 1).data(Qt::EditRole).toString(), QStringLiteral("x\ny"));
}

TEST(JsonTreeModel, CollapsingHidesDescendantsAndExpandingRestoresThem)
{
    JsonTreeModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setDocument(parsed(R"({"A":{"B":{"c":1},"d":2},"e":3})"));
    const std::vector<std::string> full = dump(m);
    ASSERT_EQ(full.size(), 6u);

    const int b = rowNamed(m, "B {1}");
    m.setExpanded(b, false);
    EXPECT_EQ(m.rowCount(), 5);
    m.setExpanded(rowNamed(m, "A {2}"), false);
    EXPECT_EQ(dump(m), (std::vector<std::string>{"0 {2} +", "1 A {2} -", "1 e = 3"}));
    EXPECT_FALSE(m.allExpanded());

    // Expanding A shows B as it was left: collapsed.
    m.setExpanded(rowNamed(m, "A {2}"), true);
    EXPECT_EQ(dump(m), (std::vector<std::string>{"0 {2} +", "1 A {2} +", "2 B {1} -", "2 d = 2", "1 e = 3"}));
    m.setAllExpanded(true);
    EXPECT_EQ(dump(m), full);
    m.setAllExpanded(false);
    EXPECT_EQ(dump(m), (std::vector<std::string>{"0 {2} -"}));
}

// Extending must show exactly what a model built from the whole document shows, also after
// the root array's storage has moved and with items below the ones already shown.
TEST(JsonTreeModel, AppendedItemsShowAsAWholeDocumentWould)
{
    std::string whole = "[";
    auto set = std::make_shared<json::Value>(json::Value::array());
    JsonTreeModel grown;
    QAbstractItemModelTester tester(&grown, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grown.setSharedDocument(set, 0);
    for (int i = 0; i < 40; ++i) {
        const std::string item =
            R"({"Input":{"i":)" + std::to_string(i) + R"(},"Output":[[)" + std::to_string(i) + R"(],{}]})";
        whole += (i ? "," : "") + item;
        QSignalSpy inserted(&grown, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&grown, &QAbstractItemModel::modelReset);
        set->addItem(parsed(item));
        ASSERT_TRUE(grown.extendFrom(set, set->size()));
        EXPECT_EQ(inserted.count(), 1);
        EXPECT_EQ(reset.count(), 0);
    }
    whole += "]";
    JsonTreeModel fresh;
    fresh.setDocument(parsed(whole));
    EXPECT_EQ(dump(grown), dump(fresh));
    EXPECT_EQ(grown.document()->write(), fresh.document()->write());

    // Collapsed items keep their state below the appended ones.
    grown.setExpanded(1, false);
    set->addItem(parsed(R"({"x":1})"));
    ASSERT_TRUE(grown.extendFrom(set, set->size()));
    EXPECT_FALSE(grown.isExpanded(1));
    EXPECT_EQ(dump(grown).back(), "2 x = 1");

    JsonTreeModel object;
    object.setDocument(parsed(R"({"a":1})"));
    EXPECT_FALSE(object.extendFrom(std::make_shared<const json::Value>(parsed("[1]")), 1));
    EXPECT_EQ(object.rowCount(), 2);
}

// Folds are kept by node, so they must survive the copy an edit of a shared document makes,
// a fold of everything must leave later items open, and rows asked for in any order must
// give what rows asked for in order give.
TEST(JsonTreeModel, FoldsSurviveCopiesAppendsAndLookupOrder)
{
    const std::string text = R"([{"a":{"b":[1,2]},"c":3},{"a":{"b":[4]},"c":5}])";
    auto shared = std::make_shared<const json::Value>(parsed(text));
    JsonTreeModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setSharedDocument(shared, shared->size());
    const std::vector<std::string> open = dump(m);
    std::vector<std::string> backwards;
    for (int r = m.rowCount() - 1; r >= 0; --r)
        backwards.insert(backwards.begin(),
                         std::to_string(m.depthAt(r)) + " " +
                             m.index(r, JsonTreeModel::NameColumn).data().toString().toStdString());
    for (std::size_t r = 0; r < open.size(); ++r)
        EXPECT_EQ(open[r].rfind(backwards[r], 0), 0u) << open[r];

    // Fold "b" of the second item, then edit "c" of the first: the fold stays on the copy.
    const int b = rowNamed(m, "a {1}") + 1;
    m.setExpanded(b, false);
    const std::vector<std::string> folded = dump(m);
    ASSERT_TRUE(m.setData(m.index(rowNamed(m, "c"), JsonTreeModel::ValueColumn), "9"));
    EXPECT_EQ(shared->write(), parsed(text).write());
    std::vector<std::string> edited = folded;
    edited[rowNamed(m, "c")] = "2 c = 9";
    EXPECT_EQ(dump(m), edited);
    m.setExpanded(b, true);
    EXPECT_EQ(m.rowCount(), int(open.size()));

    m.setAllExpanded(false);
    m.setExpanded(0, true);
    // The holder's set grown after the edit: its new item is copied in.
    auto grown = std::make_shared<json::Value>(parsed(text));
    grown->addItem(parsed(R"({"x":[7]})"));
    ASSERT_TRUE(m.extendFrom(grown, grown->size()));
    EXPECT_EQ(dump(m), (std::vector<std::string>{"0 [3] +", "1 [0] {2} -", "1 [1] {2} -", "1 [2] {1} +",
                                                 "2 x [1] +", "3 [0] = 7"}));
    EXPECT_FALSE(m.allExpanded());
}

// The holder of a shared array appends between two lookups, moving the root's items: a lookup
// that continues from the last one (forward, back to a place passed, up to the item) must read
// the items where they are now.
TEST(JsonTreeModel, LookupsAfterTheHolderAppendsReadTheMovedItems)
{
    auto set = std::make_shared<json::Value>(parsed(R"([{"a":{"b":[1,2]},"c":3}])"));
    json::Value& many = set->addItem(json::Value::array());
    for (int i = 0; i < 1500; ++i)
        many.addItem(json::Value::integer(i));
    JsonTreeModel m;
    m.setSharedDocument(set, set->size());
    const std::vector<std::string> expected = dump(m);
    ASSERT_EQ(expected[6], "2 c = 3");
    struct Case
    {
        int before, after;
    } cases[] = {{4, 6}, {2, 3}, {1400, 1450}, {1400, 700}, {1450, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " then " + std::to_string(c.after));
        EXPECT_EQ(dumpRow(m, c.before), expected[c.before]);
        const json::Value* first = &set->at(0);
        while (&set->at(0) == first)
            set->addItem(json::Value::integer(0));
        EXPECT_EQ(dumpRow(m, c.after), expected[c.after]);
    }
    EXPECT_EQ(dump(m), expected);
}

TEST(JsonTreeModel, EditsKeepASensibleType)
{
    struct Case
    {
        const char* before; // the value of member "v"
        const char* typed;
        const char* after; // the document written out
    };
    const Case cases[] = {
        {R"("text")", "42", R"({"v":"42"})"},       // a string stays a string
        {R"("text")", " a b ", R"({"v":" a b "})"}, // and keeps its blanks
        {"1", "42", R"({"v":42})"},
        {"1", " 2.50 ", R"({"v":2.5})"},
        {"1", "abc", R"({"v":"abc"})"}, // no number any more: the text
        {"true", "false", R"({"v":false})"},
        {"null", "null", R"({"v":null})"},
        {"false", "1e999", R"({"v":"1e999"})"}, // a number kept as text is written as a string
    };
    for (const Case& c : cases) {
        JsonTreeModel m;
        m.setDocument(parsed(std::string(R"({"v":)") + c.before + "}"));
        QSignalSpy edited(&m, &JsonTreeModel::documentEdited);
        const QModelIndex value = m.index(1, JsonTreeModel::ValueColumn);
        ASSERT_TRUE(m.flags(value) & Qt::ItemIsEditable);
        EXPECT_TRUE(m.setData(value, QString::fromUtf8(c.typed)));
        EXPECT_EQ(m.document()->write(), c.after) << c.before << " <- " << c.typed;
        EXPECT_EQ(edited.count(), 1);
    }

    JsonTreeModel m;
    m.setDocument(parsed(R"({"o":{"a":1}})"));
    EXPECT_FALSE(m.flags(m.index(1, JsonTreeModel::ValueColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(2, JsonTreeModel::NameColumn)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(m.index(1, JsonTreeModel::ValueColumn), "1"));
    EXPECT_EQ(m.document()->write(), R"({"o":{"a":1}})");
}

TEST(JsonTreeModel, DeepDocumentNeedsNoRecursion)
{
    constexpr int kDepth = 10000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += R"({"d":)";
    text += "1";
    text += std::string(kDepth, '}');
    JsonTreeModel m;
    m.setDocument(parsed(text));
    ASSERT_EQ(m.rowCount(), kDepth + 1);
    EXPECT_EQ(m.depthAt(kDepth), kDepth);
    EXPECT_EQ(m.index(kDepth, JsonTreeModel::ValueColumn).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(m.parentRow(kDepth), kDepth - 1);
    // Stepping back through one large item resumes from the places passed on the way down.
    for (int r = kDepth; r > 0; r -= 97) {
        ASSERT_EQ(m.depthAt(r), r);
        ASSERT_EQ(m.parentRow(r), r - 1);
    }
    m.setExpanded(1, false);
    EXPECT_EQ(m.rowCount(), 2);
    m.setExpanded(1, true);
    EXPECT_EQ(m.rowCount(), kDepth + 1);
    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
}

} // namespace
