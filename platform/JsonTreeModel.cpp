/*
 * Presents one JSON document as a flat list of visible rows and finds each row's node on demand
 * instead of storing rows. m_before holds, per root item, the rows before it, so locate()
 * binary-searches the item and then walks inside it from m_cursor, which keeps the last position
 * and a mark every kMarkEvery rows. m_exceptions records the nodes whose expanded state differs
 * from their item's default, which m_foldedUpTo sets. Changes to expansion or to the shown items
 * adjust m_before and invalidate the cursor. detach() copies a shared document before the first
 * edit and remaps address keys to the copy.
 */
#include "JsonTreeModel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Long values (images in Base64, whole documents as text) are cut for the row; the editor
// still gets the full text.
constexpr qsizetype kDisplayLimit = 1000;

// Rows between the marks a walk inside one item leaves behind.
constexpr int kMarkEvery = 512;

// Only a non-empty container has rows below its own; an empty object or array is a plain row that
// cannot be expanded.
bool hasRows(const json::Value& v) noexcept
{
    return v.isContainer() && !v.empty();
}

// The editing text of a scalar: literals by name, integers in decimal, other numbers and strings
// by their stored text. Containers give the empty text, since their row shows only a name and a
// count.
QString scalarText(const json::Value& v)
{
    using Kind = json::Value::Kind;
    switch (v.kind()) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::False:
        return QStringLiteral("false");
    case Kind::True:
        return QStringLiteral("true");
    case Kind::Integer:
        return QString::number(v.asInteger());
    case Kind::Fixed:
    case Kind::NumberText:
    case Kind::String:
        return QString::fromUtf8(v.scalarText());
    case Kind::Object:
    case Kind::Array:
        break;
    }
    return {};
}

// One line per row: line breaks and tabs are shown escaped, long texts are cut.
QString displayText(const json::Value& v)
{
    QString s = scalarText(v);
    // The cut comes before the escaping, and U+2026 marks that text was dropped.
    if (s.size() > kDisplayLimit) {
        s.truncate(kDisplayLimit);
        s += QChar(0x2026);
    }
    // The check spares the three replace passes for the usual single-line value.
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\t'))) {
        s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    }
    return s;
}

} // namespace

JsonTreeModel::JsonTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    resetBookkeeping();
}

JsonTreeModel::~JsonTreeModel() = default;

void JsonTreeModel::resetBookkeeping()
{
    m_rootExpanded = true;
    m_foldedUpTo = 0;
    m_exceptions.clear();
    // The swap frees m_before's storage, which clear() would keep.
    std::vector<std::int64_t>().swap(m_before);
    m_cursor = Cursor{};
}

void JsonTreeModel::recount()
{
    // The cursor's rows were counted against the old layout, so any recount invalidates it.
    m_cursor.valid = false;
    m_before.clear();
    if (!m_doc)
        return;
    // Example: items of 1 and 4 rows give m_before {0, 1, 5}; the leading 0 is the rows before
    // item 0 and the last entry is the rows of all items.
    m_before.reserve(m_rootCount + 1);
    m_before.push_back(0);
    countItems(0, m_before);
}

void JsonTreeModel::countItems(std::size_t from, std::vector<std::int64_t>& prefix) const
{
    // Continues the running total from the last entry, so showAppended() can count only new items
    // into a separate vector that starts at the old total.
    std::int64_t total = prefix.empty() ? 0 : prefix.back();
    for (std::size_t i = from; i < m_rootCount; ++i) {
        // The item's own node is passed as nullptr, which isOpen() turns into Key{item, 0}.
        total += visibleRows(i, m_doc->at(i), nullptr);
        prefix.push_back(total);
    }
}

void JsonTreeModel::setDocument(json::Value doc)
{
    // The size is read before the move. setSharedDocument() clears m_owned, so setting it must
    // come after that call.
    const std::size_t count = doc.size();
    setSharedDocument(std::make_shared<json::Value>(std::move(doc)), count);
    m_owned = true; // held nowhere else: an edit needs no copy
}

void JsonTreeModel::setSharedDocument(std::shared_ptr<const json::Value> doc, std::size_t count)
{
    // A null pointer means nothing to show and is handled as clear().
    if (!doc) {
        clear();
        return;
    }
    beginResetModel();
    resetBookkeeping();
    // Only an array root can be partly shown; for any other document the count is ignored, and a
    // scalar root gives 0 items.
    m_rootCount = doc->isArray() ? std::min(count, doc->size()) : doc->size();
    m_doc = std::move(doc);
    m_owned = false;
    recount();
    endResetModel();
}

void JsonTreeModel::clear()
{
    beginResetModel();
    resetBookkeeping();
    m_doc.reset();
    m_owned = false;
    m_rootCount = 0;
    endResetModel();
}

void JsonTreeModel::reload()
{
    // Re-expanding resets the layout without touching m_doc, so edits made on an owned copy stay.
    setAllExpanded(true);
}

void JsonTreeModel::setAllExpanded(bool expanded)
{
    beginResetModel();
    m_rootExpanded = expanded;
    m_exceptions.clear();
    // Collapsing makes every item shown now folded by default, while items appended later
    // (positions at or past m_rootCount) arrive expanded; the root row is collapsed too.
    m_foldedUpTo = expanded ? 0 : m_rootCount;
    recount();
    endResetModel();
}

bool JsonTreeModel::allExpanded() const noexcept
{
    // A root without rows counts as expanded whatever m_rootExpanded says, since it has nothing to
    // hide.
    return (m_rootExpanded || !rootHasRows()) && m_foldedUpTo == 0 && m_exceptions.empty();
}

bool JsonTreeModel::isOpen(std::size_t item, const json::Value* key) const
{
    // Items before m_foldedUpTo are closed by default and later ones open; a matching key flips
    // that default. Example: with m_foldedUpTo 10, item 3 is open only when listed, and item 12
    // only when not listed.
    const bool byDefault = item >= m_foldedUpTo;
    if (m_exceptions.empty())
        return byDefault;
    return byDefault != (m_exceptions.count(Key{item, reinterpret_cast<std::uintptr_t>(key)}) != 0);
}

std::int64_t JsonTreeModel::visibleRows(std::size_t item, const json::Value& node,
                                        const json::Value* key) const
{
    // A scalar, an empty container or a closed container is a single row.
    if (!hasRows(node) || !isOpen(item, key))
        return 1;
    // Without exceptions in this item every container below is open, and isOpen need not be asked.
    const auto first = m_exceptions.lower_bound(Key{item, 0});
    // Keys order by item, then by address, so the lower bound is this item's first key when it has
    // any.
    const bool allOpen = (first == m_exceptions.end() || first->first != item) && item >= m_foldedUpTo;
    std::int64_t rows = 1;
    std::vector<const json::Value*>& work = m_walk;
    // Walks depth-first over the open containers and adds each one's child count. m_walk is
    // reused, so this must not be entered again while a count runs. Example: an open item
    // {"a":[1,2],"b":3} gives 1 + 2 + 2 = 5 rows.
    work.assign(1, &node);
    while (!work.empty()) {
        const json::Value* c = work.back();
        work.pop_back();
        const std::size_t n = c->size();
        rows += std::int64_t(n);
        for (std::size_t i = 0; i < n; ++i) {
            const json::Value& child = c->at(i);
            if (hasRows(child) && (allOpen || isOpen(item, &child)))
                work.push_back(&child);
        }
    }
    return rows;
}

bool JsonTreeModel::extendFrom(const std::shared_ptr<const json::Value>& source, std::size_t count)
{
    // Refuses to shrink, to read past the end of the source, or to work on anything but arrays.
    if (!m_doc || !m_doc->isArray() || !source || !source->isArray() || count > source->size() ||
        count < m_rootCount)
        return false;
    const std::size_t shown = m_rootCount;
    // Nothing new: success without any signal.
    if (count == shown)
        return true;
    // When the source is the shared document itself, the items are already there and only
    // m_rootCount grows. Otherwise the shown document is made the model's own first, so the copied
    // items never land in a document the holder sees.
    if (source != m_doc) {
        detach();
        // The const_cast rests on detach(): m_doc was created by the model and is held nowhere
        // else.
        json::Value& own = const_cast<json::Value&>(*m_doc);
        for (std::size_t i = shown; i < count; ++i)
            own.addItem(source->at(i));
    }
    // m_rootCount must grow before showAppended(), which counts the items up to it.
    m_rootCount = count;
    showAppended(shown);
    return true;
}

namespace {

// The child positions leading from `from` down to `target`; empty when it is not below.
std::vector<std::size_t> pathTo(const json::Value& from, const json::Value* target)
{
    // One frame per container on the way down; next is the position of the child to visit after
    // the current one.
    struct Level
    {
        const json::Value* c;
        std::size_t next;
    };
    std::vector<Level> stack{{&from, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next >= top.c->size()) {
            stack.pop_back();
            continue;
        }
        const json::Value& child = top.c->at(top.next++);
        // Each frame's next has already passed the child taken, so next - 1 is the position on the
        // path. Example: a target at from.at(1).at(0) gives {1, 0}.
        if (&child == target) {
            std::vector<std::size_t> path;
            for (const Level& l : stack)
                path.push_back(l.next - 1);
            return path;
        }
        // Scalars cannot hold the target, so only containers are entered.
        if (child.isContainer())
            stack.push_back({&child, 0});
    }
    return {};
}

} // namespace

void JsonTreeModel::detach()
{
    // An owned document is already the model's alone, so there is nothing to copy.
    if (m_owned || !m_doc)
        return;
    json::Value copy;
    // A shared array that holds more items than are shown is copied item by item up to
    // m_rootCount, so the copy holds exactly the shown items; any other document is copied whole.
    if (m_doc->isArray() && m_rootCount < m_doc->size()) {
        copy = json::Value::array();
        for (std::size_t i = 0; i < m_rootCount; ++i)
            copy.addItem(m_doc->at(i));
    } else {
        copy = *m_doc;
    }
    // old keeps the former document alive while the keys are translated by walking it.
    const std::shared_ptr<const json::Value> old =
        std::exchange(m_doc, std::make_shared<json::Value>(std::move(copy)));
    m_owned = true;
    // The cursor's frames point into the former document.
    m_cursor.valid = false;
    // The copy has the same shape: nodes below an item are found again by their path.
    std::set<Key> moved;
    for (const Key& k : m_exceptions) {
        // An item's own key holds 0 in place of an address and goes by position, so it carries
        // over unchanged.
        if (k.second == 0) {
            moved.insert(k);
            continue;
        }
        const json::Value* node = &m_doc->at(k.first);
        // The path found in the old item is replayed on the same item of the copy. Example: Key{3,
        // address of old->at(3).at(1).at(0)} becomes Key{3, address of m_doc->at(3).at(1).at(0)}.
        for (std::size_t step : pathTo(old->at(k.first), reinterpret_cast<const json::Value*>(k.second)))
            node = &node->at(step);
        moved.insert(Key{k.first, reinterpret_cast<std::uintptr_t>(node)});
    }
    m_exceptions.swap(moved);
}

void JsonTreeModel::showAppended(std::size_t shown)
{
    m_cursor.valid = false;
    // Drops the entries for items beyond shown, which leaves the total after the shown items as
    // the last entry.
    m_before.resize(shown + 1);
    const std::int64_t rows = m_before.back();
    // Counts only the new items, starting from the old total; m_before stays as it is until the
    // insertion is announced.
    std::vector<std::int64_t> added{rows};
    countItems(shown, added);
    if (m_rootExpanded && added.back() > rows) {
        // The root's descendants are the last rows, so the new items' rows go at the end.
        const int first = rowCount();
        beginInsertRows(QModelIndex(), first, first + int(added.back() - rows) - 1);
        m_before.insert(m_before.end(), added.begin() + 1, added.end());
        endInsertRows();
    } else {
        // With the root collapsed, or no rows added, the rows stay hidden and only the bookkeeping
        // changes.
        m_before.insert(m_before.end(), added.begin() + 1, added.end());
    }
    // The root's label shows m_rootCount, which has grown.
    const QModelIndex root = index(0, NameColumn);
    emit dataChanged(root, root, {Qt::DisplayRole});
}

bool JsonTreeModel::rootHasRows() const noexcept
{
    // Uses m_rootCount rather than the document's size, since a shared array may hold items that
    // are not shown.
    return m_doc && m_doc->isContainer() && m_rootCount > 0;
}

bool JsonTreeModel::locate(int row, Place& out) const
{
    // The bound comes from rowCount(), so while the root is collapsed every row past 0 is
    // rejected.
    if (row < 0 || row >= rowCount())
        return false;
    if (row == 0) {
        // The root has no parent and a parent row of -1; its item field of 0 carries no meaning.
        out = Place{nullptr, 0, m_doc.get(), 0, nullptr, 0, -1};
        return true;
    }
    // The item holding the row: the last whose rows begin at or before it.
    const std::int64_t offset = row - 1;
    // The search starts at the second entry, which holds the rows of item 0. Example: with
    // m_before {0, 1, 5, 6}, row 3 gives offset 2; the first entry above 2 is 5 at position 2, so
    // the item is 1 and its own row is 2.
    const auto it = std::upper_bound(m_before.begin() + 1, m_before.end(), offset);
    const std::size_t item = std::size_t(it - m_before.begin()) - 1;
    Cursor& c = m_cursor;
    const int itemRow = int(1 + m_before[item]);
    // Another item, or an invalid cursor, restarts the walk at the item's own row with an empty
    // stack.
    if (!c.valid || c.item != item) {
        c.valid = true;
        c.item = item;
        c.row = itemRow;
        c.stack.clear();
        c.marks.clear();
    } else if (c.row > row) {
        const auto mark = std::upper_bound(c.marks.begin(), c.marks.end(), row,
                                           [](int r, const Mark& m) { return r < m.row; });
        if (mark == c.marks.begin()) {
            c.row = itemRow;
            c.stack.clear();
        } else {
            c.row = std::prev(mark)->row;
            c.stack = std::prev(mark)->stack;
        }
    }
    const json::Value& itemNode = m_doc->at(item);
    // A frame with a null container stands for the item itself, looked up by position because the
    // root array may have grown.
    auto containerOf = [&](const Frame& f) -> const json::Value& {
        return f.container ? *f.container : itemNode;
    };
    auto current = [&]() -> const json::Value& {
        // The cursor's node: the item when the stack is empty, otherwise the child the top frame
        // visits.
        return c.stack.empty() ? itemNode : containerOf(c.stack.back()).at(c.stack.back().child);
    };
    while (c.row < row) {
        const json::Value& node = current();
        // An open container is entered: its first child becomes the next row, and its frame
        // records its own row as the parent row of its children.
        if (hasRows(node) && isOpen(item, c.stack.empty() ? nullptr : &node)) {
            c.stack.push_back(Frame{c.stack.empty() ? nullptr : &node, 0, c.row});
        } else {
            // Rows of the item are counted, so a next node exists below row.
            while (++c.stack.back().child >= containerOf(c.stack.back()).size())
                c.stack.pop_back();
        }
        // Each step moves one visible row, since a node's rows are the node itself followed by its
        // visible descendants in order.
        ++c.row;
        // Marks fall at multiples of kMarkEvery rows past the item's start; the check against the
        // last mark keeps a walk over the same rows from recording them twice.
        if ((c.row - itemRow) % kMarkEvery == 0 && (c.marks.empty() || c.marks.back().row < c.row))
            c.marks.push_back(Mark{c.row, c.stack});
    }
    const json::Value& node = current();
    if (c.stack.empty()) {
        // The item itself: a child of the root at its position, with key nullptr, depth 1 and
        // parent row 0.
        out = Place{m_doc.get(), item, &node, item, nullptr, 1, 0};
    } else {
        const Frame& f = c.stack.back();
        // Deeper nodes are keyed by address and lie one level deeper than the frames above them.
        out = Place{&containerOf(f), f.child, &node, item, &node, int(c.stack.size()) + 1, f.row};
    }
    return true;
}

QString JsonTreeModel::nameOf(const Place& p) const
{
    QString label;
    // The root has no label of its own, only its count.
    if (p.parent) {
        if (p.parent->isArray())
            label = QLatin1Char('[') + QString::number(p.child) + QLatin1Char(']');
        else
            label = QString::fromUtf8(p.parent->nameAt(p.child));
    }
    const json::Value& node = *p.node;
    if (node.isContainer()) {
        // The root's count is the items shown, since a shared array may hold more. Example labels:
        // "Input {3}", "[2] [5]", and "[2]" for a root array showing two items.
        const QString count = QString::number(p.parent ? node.size() : m_rootCount);
        if (!label.isEmpty())
            label += QLatin1Char(' ');
        label += node.isObject() ? QLatin1Char('{') + count + QLatin1Char('}')
                                 : QLatin1Char('[') + count + QLatin1Char(']');
    }
    return label;
}

const json::Value* JsonTreeModel::valueAt(int row) const
{
    Place p;
    return locate(row, p) ? p.node : nullptr;
}

const json::Value* JsonTreeModel::valueAt(const QModelIndex& index) const
{
    return index.isValid() ? valueAt(index.row()) : nullptr;
}

int JsonTreeModel::depthAt(int row) const
{
    Place p;
    return locate(row, p) ? p.depth : -1;
}

bool JsonTreeModel::isExpandable(int row) const
{
    Place p;
    if (!locate(row, p))
        return false;
    // The root's expandability follows the items shown, not the document's size.
    return p.parent ? hasRows(*p.node) : rootHasRows();
}

bool JsonTreeModel::isExpanded(int row) const
{
    Place p;
    if (!locate(row, p))
        return false;
    if (!p.parent)
        return rootHasRows() && m_rootExpanded;
    return hasRows(*p.node) && isOpen(p.item, p.key);
}

void JsonTreeModel::setExpanded(int row, bool expanded)
{
    Place p;
    // Also drops rows that cannot expand and requests that would change nothing, so no empty
    // insert or remove is announced.
    if (!locate(row, p) || !isExpandable(row) || isExpanded(row) == expanded)
        return;
    m_cursor.valid = false;
    if (!p.parent) {
        // Toggling the root shows or hides rows 1 through the total of all items; the items' own
        // states are left as they are.
        const int rows = int(m_before.back());
        if (expanded) {
            beginInsertRows(QModelIndex(), 1, rows);
            m_rootExpanded = true;
            m_cursor.valid = false;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), 1, rows);
            m_rootExpanded = false;
            m_cursor.valid = false;
            endRemoveRows();
        }
    } else {
        const Key key{p.item, reinterpret_cast<std::uintptr_t>(p.key)};
        // An exception is stored only while the state differs from the item's default, so
        // returning to the default erases it.
        const bool byDefault = p.item >= m_foldedUpTo;
        auto apply = [&](bool open) {
            if (open == byDefault)
                m_exceptions.erase(key);
            else
                m_exceptions.insert(key);
        };
        if (expanded) {
            // Counted open, but the rows appear only once the insertion is announced.
            apply(true);
            // Minus one because the row itself stays; only its descendants are inserted.
            const std::int64_t added = visibleRows(p.item, *p.node, p.key) - 1;
            apply(false);
            beginInsertRows(QModelIndex(), row + 1, row + int(added));
            apply(true);
            // The rows before every later item shift by the same amount, and so does the final
            // total.
            for (std::size_t i = p.item + 1; i < m_before.size(); ++i)
                m_before[i] += added;
            m_cursor.valid = false;
            endInsertRows();
        } else {
            // Counted while the node is still open, before its state changes, so the count covers
            // exactly the rows that disappear.
            const std::int64_t removed = visibleRows(p.item, *p.node, p.key) - 1;
            beginRemoveRows(QModelIndex(), row + 1, row + int(removed));
            apply(false);
            for (std::size_t i = p.item + 1; i < m_before.size(); ++i)
                m_before[i] -= removed;
            m_cursor.valid = false;
            endRemoveRows();
        }
    }
    m_cursor.valid = false;
    const QModelIndex changed = index(row, NameColumn);
    // Lets the view redraw the row's arrow.
    emit dataChanged(changed, changed, {ExpandedRole});
}

int JsonTreeModel::parentRow(int row) const
{
    Place p;
    return locate(row, p) ? p.parentRow : -1;
}

QModelIndex JsonTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // The list is flat, so every valid index has the invisible root as its parent.
    if (parent.isValid() || row < 0 || column < 0 || column >= ColumnCount || row >= rowCount())
        return {};
    return createIndex(row, column);
}

QModelIndex JsonTreeModel::parent(const QModelIndex&) const
{
    return {};
}

int JsonTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_doc)
        return 0;
    // A collapsed root shows only itself.
    return m_rootExpanded && !m_before.empty() ? int(1 + m_before.back()) : 1;
}

int JsonTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool JsonTreeModel::hasChildren(const QModelIndex& parent) const
{
    // Only the invisible root has children; no row has any.
    return !parent.isValid() && m_doc != nullptr;
}

QVariant JsonTreeModel::data(const QModelIndex& index, int role) const
{
    Place p;
    // Every column answers the three tree roles, so the view can draw the indentation and arrows
    // from any index.
    if (!index.isValid() || !locate(index.row(), p))
        return {};
    switch (role) {
    case DepthRole:
        return p.depth;
    case ExpandableRole:
        return isExpandable(index.row());
    case ExpandedRole:
        return isExpanded(index.row());
    default:
        break;
    }
    if (index.column() == NameColumn)
        return role == Qt::DisplayRole ? nameOf(p) : QVariant();
    const json::Value& node = *p.node;
    // Containers show nothing in the value column; their count is in the name.
    if (node.isContainer())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(node);
    case Qt::EditRole:
        // The editor gets the full text, neither cut nor escaped.
        return scalarText(node);
    case Qt::ForegroundRole:
        // Tells 1 from "1" at a glance.
        if (!node.isString())
            return QBrush(QColor(0x1f, 0x4e, 0xa8));
        return {};
    default:
        return {};
    }
}

json::Value JsonTreeModel::editedValue(json::Value::Kind kind, const QString& text)
{
    // A string keeps the text exactly, blanks included.
    if (kind == json::Value::Kind::String)
        return json::Value::string(text.toStdString());
    // Other kinds read the trimmed text, and the literals match only in lower case. Example: an
    // Integer edited to " 2.50 " becomes Fixed 2.5, while one edited to "abc" becomes the string
    // "abc", which keeps the untrimmed text.
    const QString t = text.trimmed();
    if (t == QLatin1String("null"))
        return json::Value::null();
    if (t == QLatin1String("true") || t == QLatin1String("false"))
        return json::Value::boolean(t == QLatin1String("true"));
    if (auto number = json::Value::number(t.toStdString()))
        return std::move(*number);
    return json::Value::string(text.toStdString());
}

bool JsonTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Place p;
    // Only a scalar in the value column, under EditRole, can be changed.
    if (!index.isValid() || role != Qt::EditRole || index.column() != ValueColumn ||
        !locate(index.row(), p) || p.node->isContainer())
        return false;
    detach();
    // detach() may replace m_doc and invalidate the cursor, so the place is found again in the
    // copy before the write.
    locate(index.row(), p);
    // Ours alone since detach(); replacing a leaf moves no node.
    json::Value& node = const_cast<json::Value&>(*p.node);
    // The new kind depends on the old one: a string stays a string.
    node = editedValue(node.kind(), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole});
    emit documentEdited();
    return true;
}

Qt::ItemFlags JsonTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemNeverHasChildren because the list is flat; the nesting is carried by DepthRole.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The view lays out rows through column 0, so only column 1 looks at the node.
    if (index.column() == ValueColumn) {
        Place p;
        if (locate(index.row(), p) && !p.node->isContainer())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant JsonTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case ValueColumn:
        return QStringLiteral("Value");
    default:
        return {};
    }
}
