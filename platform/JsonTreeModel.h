#pragma once

// An item model over one JSON document, read in place, for TSynJSONTreeView.
//
// The rows are the visible nodes of the tree in display order (a node is visible when every
// container above it is expanded), each with its depth; the view draws the indentation and
// the expand arrows itself. A flat list is what keeps large trees fast: a tree view re-lays
// out every visible row whenever rows appear under an expanded parent, which for a result
// set of a hundred thousand pairs took hundreds of milliseconds per appended pair, while a
// flat list costs a few tens of milliseconds at that size and needs no persistent index per
// expanded node.
//
// Row 0 is the document's root; an array item is named "[i]", a member by its name; objects
// and arrays show their child count ("Input {3}", "[2]"). Column 1 holds a scalar's value,
// editable in place.
//
// No item object per node and no record per row: rows are found on demand. The model keeps
// per root item the rows before it (a binary search finds a row's item; a walk inside the item
// finds the node, continuing from the last lookup so that painting rows in order costs O(1)
// each) and the nodes whose expanded state differs from their default.
//
// The document may be shared with its owner, who may go on appending items to its root array:
// the model shows only the items it was told of, and copies the document (the items shown) the
// first time a value is edited, so an edit never reaches the owner's document.

#include "JsonDocument.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class JsonTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn = 0,
        ValueColumn = 1,
        ColumnCount = 2
    };
    enum Role
    {
        DepthRole = Qt::UserRole + 1, // int: 0 for the root
        ExpandableRole,               // bool: a non-empty object or array
        ExpandedRole                  // bool
    };

    explicit JsonTreeModel(QObject* parent = nullptr);
    ~JsonTreeModel() override;

    // Shows `doc` instead of what was shown, every node expanded (a model reset).
    void setDocument(json::Value doc);
    // Shows the first `count` items of a shared array document (all of any other document),
    // every node expanded (a model reset). The holder may append to the root array meanwhile;
    // nothing else of the document may change while it is shown.
    void setSharedDocument(std::shared_ptr<const json::Value> doc, std::size_t count);
    // Shows nothing.
    void clear();
    // Shows the document held again, every node expanded (a model reset; edits are kept).
    void reload();

    bool hasDocument() const noexcept { return m_doc != nullptr; }
    // The document shown; a shared array may hold more items than rootCount().
    const json::Value* document() const noexcept { return m_doc.get(); }
    // Whether `doc` is the very document shown (not a copy of it).
    bool shows(const json::Value* doc) const noexcept { return doc != nullptr && doc == m_doc.get(); }
    // The children of the root that are shown.
    std::size_t rootCount() const noexcept { return m_rootCount; }

    // Shows the root items of array `source` from rootCount() up to `count`, expanded; rows
    // already shown stay. When `source` is the shared document shown, nothing is copied;
    // otherwise the items are copied in (after the document shown is made the model's own).
    // False (and nothing changes) when no array is shown or `source` has fewer items.
    bool extendFrom(const std::shared_ptr<const json::Value>& source, std::size_t count);
    // True when no node is collapsed.
    bool allExpanded() const noexcept;

    // The node of a row; nullptr when out of range.
    const json::Value* valueAt(int row) const;
    const json::Value* valueAt(const QModelIndex& index) const;
    int depthAt(int row) const;
    bool isExpandable(int row) const;
    bool isExpanded(int row) const;
    // Shows or hides the descendants of an expandable row (rows inserted or removed).
    void setExpanded(int row, bool expanded);
    // Expands or collapses every node (a model reset).
    void setAllExpanded(bool expanded);
    // The row of the node's parent; -1 for the root or a row out of range.
    int parentRow(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The value that an edit with `text` gives a scalar of kind `kind`: a string stays a
    // string; any other scalar takes a JSON literal or number when the text is one, else the
    // text as a string.
    static json::Value editedValue(json::Value::Kind kind, const QString& text);

signals:
    // A value was changed by setData().
    void documentEdited();

private:
    // Where a row's node lies. The root has no item; an item's own node is keyed by its place
    // (the root's items move when the root array grows), any deeper node by its address.
    struct Place
    {
        const json::Value* parent; // nullptr for the root
        std::size_t child;         // within parent
        const json::Value* node;
        std::size_t item;
        const json::Value* key; // nullptr for an item itself
        int depth;
        int parentRow;
    };
    // The last row found, to continue from: the containers above its node within its item.
    // The item itself is no address but the cursor's item position: a shared array's holder
    // may append, moving the root's items, between two lookups. Nodes below an item never move.
    struct Frame
    {
        const json::Value* container; // nullptr for the item itself
        std::size_t child;            // the child being visited
        int row;                      // the container's row
    };
    struct Mark
    {
        int row;
        std::vector<Frame> stack;
    };
    struct Cursor
    {
        bool valid = false;
        std::size_t item = 0;
        int row = 0;
        std::vector<Frame> stack;
        // Places passed every so many rows of a large item, so a step back (the next paint,
        // a scroll up) need not walk the item from its start.
        std::vector<Mark> marks;
    };
    using Key = std::pair<std::size_t, std::uintptr_t>;

    bool rootHasRows() const noexcept;
    bool locate(int row, Place& out) const;
    bool isOpen(std::size_t item, const json::Value* key) const;
    // Rows of `node` (itself included) within item `item`, as its descendants stand now.
    std::int64_t visibleRows(std::size_t item, const json::Value& node, const json::Value* key) const;
    QString nameOf(const Place& p) const;
    void detach();
    // Appends to `prefix` the running row total after each root item from `from` on.
    void countItems(std::size_t from, std::vector<std::int64_t>& prefix) const;
    void showAppended(std::size_t shown);
    void resetBookkeeping();
    void recount();

    std::shared_ptr<const json::Value> m_doc; // null when nothing is shown
    bool m_owned = false;                     // m_doc was made here and is held nowhere else
    std::size_t m_rootCount = 0;
    bool m_rootExpanded = true;
    // Items before this one are folded unless listed otherwise; later ones are expanded.
    std::size_t m_foldedUpTo = 0;
    std::set<Key> m_exceptions; // nodes whose state differs from their item's default
    // m_before[i]: rows of the items before item i; one more entry than items.
    std::vector<std::int64_t> m_before;
    mutable Cursor m_cursor;
    // The walk of visibleRows, kept so that counting a million items allocates nothing.
    mutable std::vector<const json::Value*> m_walk;
};
