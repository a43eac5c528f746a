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
// No item object per node: the model keeps a small record per non-empty container (its
// place, its expanded state) and a 16-byte entry per visible row.

#include "JsonDocument.h"

#include <QAbstractItemModel>

#include <cstdint>
#include <deque>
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
    // Shows nothing.
    void clear();
    // Shows the document held again, every node expanded (a model reset; edits are kept).
    void reload();

    bool hasDocument() const noexcept { return m_hasDocument; }
    const json::Value* document() const noexcept { return m_hasDocument ? &m_doc : nullptr; }

    // Moves the items of the array `items` to the end of the root array and shows them
    // expanded; rows already shown stay as they are. False (and nothing changes) when no array
    // document is shown or `items` is no array.
    bool appendItems(json::Value items);
    // True when no node is collapsed.
    bool allExpanded() const noexcept { return m_collapsed == 0; }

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
    // One per non-empty container; a deque keeps their addresses fixed.
    struct Container
    {
        json::Value* value;      // the node; refreshed for the root's items when the root grows
        Container* parent;       // nullptr for the root
        int row;                 // place within the parent
        std::uint32_t firstSlot; // children's records in m_slots (the root uses m_rootSlots)
        bool expanded;
    };
    // A visible node: child `child` of `parent`, or the document itself when parent is null.
    struct Row
    {
        const Container* parent;
        int child;
        int depth;
    };

    Container* childContainer(const Container* c, std::size_t child) const;
    Container* recordOf(const Row& r) const;
    json::Value& nodeOf(const Row& r) const;
    QString nameOf(const Row& r) const;
    // Records the non-empty containers below `start` from child `from` on, without recursion.
    void indexChildren(Container* start, std::size_t from);
    // Appends the visible descendants of `c` (children from `from` on) in display order.
    void appendVisible(const Container* c, int depth, std::size_t from, std::vector<Row>& out) const;
    void rebuildRows();
    void resetBookkeeping();

    json::Value m_doc;
    bool m_hasDocument = false;
    Container m_root{};
    std::vector<Container*> m_rootSlots;
    std::deque<Container> m_containers;
    std::vector<Container*> m_slots; // one per child of a non-root container with branches
    std::vector<Row> m_rows;
    std::size_t m_collapsed = 0;
};
