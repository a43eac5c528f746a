#include "JsonTreeModel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// A container whose children are all leaves gets no slots.
constexpr std::uint32_t kNoSlots = std::numeric_limits<std::uint32_t>::max();

// Long values (images in Base64, whole documents as text) are cut for the row; the editor
// still gets the full text.
constexpr qsizetype kDisplayLimit = 1000;

bool hasRows(const json::Value& v) noexcept
{
    return v.isContainer() && !v.empty();
}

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
    if (s.size() > kDisplayLimit) {
        s.truncate(kDisplayLimit);
        s += QChar(0x2026);
    }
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
    m_containers.clear();
    std::vector<Container*>().swap(m_slots);
    std::vector<Container*>().swap(m_rootSlots);
    std::vector<Row>().swap(m_rows);
    m_root = Container{nullptr, nullptr, 0, kNoSlots, true};
    m_collapsed = 0;
    m_nodes = 0;
}

void JsonTreeModel::setDocument(json::Value doc)
{
    beginResetModel();
    resetBookkeeping();
    m_rootCount = doc.size();
    m_doc = std::make_shared<json::Value>(std::move(doc));
    m_owned = true;
    indexChildren(&m_root, 0);
    rebuildRows();
    endResetModel();
}

void JsonTreeModel::setSharedDocument(std::shared_ptr<const json::Value> doc, std::size_t count)
{
    if (!doc) {
        clear();
        return;
    }
    beginResetModel();
    resetBookkeeping();
    m_rootCount = doc->isArray() ? std::min(count, doc->size()) : doc->size();
    m_doc = std::move(doc);
    m_owned = false;
    indexChildren(&m_root, 0);
    rebuildRows();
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
    setAllExpanded(true);
}

void JsonTreeModel::setAllExpanded(bool expanded)
{
    beginResetModel();
    m_root.expanded = expanded;
    for (Container& c : m_containers)
        c.expanded = expanded;
    m_collapsed = expanded ? 0 : m_containers.size() + (rootHasRows() ? 1 : 0);
    rebuildRows();
    endResetModel();
}

void JsonTreeModel::rebuildRows()
{
    std::vector<Row>().swap(m_rows);
    if (!m_doc)
        return;
    // Room to spare for items appended later: untouched capacity costs address space only.
    if (m_collapsed == 0)
        m_rows.reserve(m_nodes + 1 + m_nodes / 4);
    m_rows.push_back(Row{nullptr, 0, 0});
    if (m_root.expanded)
        appendVisible(&m_root, 0, 0, m_rows);
}

bool JsonTreeModel::appendItems(json::Value items)
{
    if (!m_doc || !m_doc->isArray() || !items.isArray())
        return false;
    const std::size_t shown = m_rootCount;
    const std::size_t added = items.size();
    if (added == 0)
        return true;
    detach();
    // Ours alone since detach(); growing it may move the root's items, which are found by place.
    json::Value& own = const_cast<json::Value&>(*m_doc);
    for (std::size_t i = 0; i < added; ++i)
        own.addItem(std::move(items.at(i)));
    m_rootCount = own.size();
    showAppended(shown);
    return true;
}

bool JsonTreeModel::extendFrom(const std::shared_ptr<const json::Value>& source, std::size_t count)
{
    if (!m_doc || !m_doc->isArray() || !source || !source->isArray() || count > source->size() ||
        count < m_rootCount)
        return false;
    const std::size_t shown = m_rootCount;
    if (count == shown)
        return true;
    if (source != m_doc) {
        detach();
        json::Value& own = const_cast<json::Value&>(*m_doc);
        for (std::size_t i = shown; i < count; ++i)
            own.addItem(source->at(i));
    }
    m_rootCount = count;
    showAppended(shown);
    return true;
}

void JsonTreeModel::detach()
{
    if (m_owned || !m_doc)
        return;
    json::Value copy;
    if (m_doc->isArray() && m_rootCount < m_doc->size()) {
        copy = json::Value::array();
        for (std::size_t i = 0; i < m_rootCount; ++i)
            copy.addItem(m_doc->at(i));
    } else {
        copy = *m_doc;
    }
    m_doc = std::make_shared<json::Value>(std::move(copy));
    m_owned = true;
    // The copy has the same shape; records come after their parents' records.
    for (Container& c : m_containers)
        c.value = c.parent == &m_root ? nullptr : &valueOf(c.parent).at(std::size_t(c.row));
}

void JsonTreeModel::showAppended(std::size_t shown)
{
    indexChildren(&m_root, shown);
    if (m_root.expanded) {
        // The root's descendants are the last rows, so the new items go at the end.
        std::vector<Row> rows;
        appendVisible(&m_root, 0, shown, rows);
        const int first = int(m_rows.size());
        beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
        m_rows.insert(m_rows.end(), rows.begin(), rows.end());
        endInsertRows();
    }
    const QModelIndex root = index(0, NameColumn);
    emit dataChanged(root, root, {Qt::DisplayRole});
}

void JsonTreeModel::indexChildren(Container* start, std::size_t from)
{
    struct Job
    {
        Container* c;
        std::size_t first;
    };
    std::vector<Job> work{{start, from}};
    while (!work.empty()) {
        const Job job = work.back();
        work.pop_back();
        Container* c = job.c;
        const json::Value& v = valueOf(c);
        if (!v.isContainer())
            continue;
        const std::size_t n = childCount(c);
        m_nodes += n - job.first;
        Container** childSlots = nullptr;
        if (c == &m_root) {
            m_rootSlots.resize(n, nullptr);
            childSlots = m_rootSlots.data();
        } else {
            bool anyBranch = false;
            for (std::size_t i = job.first; i < n && !anyBranch; ++i)
                anyBranch = hasRows(v.at(i));
            if (!anyBranch)
                continue;
            c->firstSlot = std::uint32_t(m_slots.size());
            m_slots.resize(m_slots.size() + n, nullptr);
            childSlots = m_slots.data() + c->firstSlot;
        }
        for (std::size_t i = job.first; i < n; ++i) {
            const json::Value& child = v.at(i);
            if (!hasRows(child))
                continue;
            Container& rec = m_containers.emplace_back(
                Container{c == &m_root ? nullptr : &child, c, int(i), kNoSlots, true});
            childSlots[i] = &rec;
            work.push_back({&rec, 0});
        }
    }
}

void JsonTreeModel::appendVisible(const Container* c, int depth, std::size_t from,
                                  std::vector<Row>& out) const
{
    struct Level
    {
        const Container* c;
        std::size_t next;
        int depth;
    };
    std::vector<Level> stack{{c, from, depth + 1}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next >= childCount(top.c)) {
            stack.pop_back();
            continue;
        }
        const std::size_t child = top.next++;
        const Container* parent = top.c;
        const int childDepth = top.depth;
        out.push_back(Row{parent, int(child), childDepth});
        const Container* rec = childContainer(parent, child);
        if (rec && rec->expanded)
            stack.push_back({rec, 0, childDepth + 1});
    }
}

const json::Value& JsonTreeModel::valueOf(const Container* c) const
{
    if (c == &m_root)
        return *m_doc;
    if (c->parent == &m_root)
        return m_doc->at(std::size_t(c->row));
    return *c->value;
}

std::size_t JsonTreeModel::childCount(const Container* c) const
{
    return c == &m_root ? m_rootCount : valueOf(c).size();
}

bool JsonTreeModel::rootHasRows() const noexcept
{
    return m_doc && m_doc->isContainer() && m_rootCount > 0;
}

JsonTreeModel::Container* JsonTreeModel::childContainer(const Container* c, std::size_t child) const
{
    if (c == &m_root)
        return m_rootSlots[child];
    if (c->firstSlot == kNoSlots)
        return nullptr;
    return m_slots[c->firstSlot + child];
}

JsonTreeModel::Container* JsonTreeModel::recordOf(const Row& r) const
{
    if (!r.parent)
        return rootHasRows() ? const_cast<Container*>(&m_root) : nullptr;
    return childContainer(r.parent, std::size_t(r.child));
}

const json::Value& JsonTreeModel::nodeOf(const Row& r) const
{
    if (!r.parent)
        return *m_doc;
    return valueOf(r.parent).at(std::size_t(r.child));
}

QString JsonTreeModel::nameOf(const Row& r) const
{
    QString label;
    if (r.parent) {
        const json::Value& parent = valueOf(r.parent);
        if (parent.isArray())
            label = QLatin1Char('[') + QString::number(r.child) + QLatin1Char(']');
        else
            label = QString::fromUtf8(parent.nameAt(std::size_t(r.child)));
    }
    const json::Value& node = nodeOf(r);
    if (node.isContainer()) {
        const QString count = QString::number(r.parent ? node.size() : m_rootCount);
        if (!label.isEmpty())
            label += QLatin1Char(' ');
        label += node.isObject() ? QLatin1Char('{') + count + QLatin1Char('}')
                                 : QLatin1Char('[') + count + QLatin1Char(']');
    }
    return label;
}

const json::Value* JsonTreeModel::valueAt(int row) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return nullptr;
    return &nodeOf(m_rows[std::size_t(row)]);
}

const json::Value* JsonTreeModel::valueAt(const QModelIndex& index) const
{
    return index.isValid() ? valueAt(index.row()) : nullptr;
}

int JsonTreeModel::depthAt(int row) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return -1;
    return m_rows[std::size_t(row)].depth;
}

bool JsonTreeModel::isExpandable(int row) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return false;
    return recordOf(m_rows[std::size_t(row)]) != nullptr;
}

bool JsonTreeModel::isExpanded(int row) const
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return false;
    const Container* c = recordOf(m_rows[std::size_t(row)]);
    return c && c->expanded;
}

void JsonTreeModel::setExpanded(int row, bool expanded)
{
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return;
    Container* c = recordOf(m_rows[std::size_t(row)]);
    if (!c || c->expanded == expanded)
        return;
    const int depth = m_rows[std::size_t(row)].depth;
    c->expanded = expanded;
    if (expanded) {
        --m_collapsed;
        std::vector<Row> rows;
        appendVisible(c, depth, 0, rows);
        beginInsertRows(QModelIndex(), row + 1, row + int(rows.size()));
        m_rows.insert(m_rows.begin() + row + 1, rows.begin(), rows.end());
        endInsertRows();
    } else {
        ++m_collapsed;
        std::size_t end = std::size_t(row) + 1;
        while (end < m_rows.size() && m_rows[end].depth > depth)
            ++end;
        beginRemoveRows(QModelIndex(), row + 1, int(end) - 1);
        m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + std::ptrdiff_t(end));
        endRemoveRows();
    }
    const QModelIndex changed = index(row, NameColumn);
    emit dataChanged(changed, changed, {ExpandedRole});
}

int JsonTreeModel::parentRow(int row) const
{
    const int depth = depthAt(row);
    if (depth <= 0)
        return -1;
    int r = row - 1;
    while (r >= 0 && m_rows[std::size_t(r)].depth >= depth)
        --r;
    return r;
}

QModelIndex JsonTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= ColumnCount ||
        std::size_t(row) >= m_rows.size())
        return {};
    return createIndex(row, column);
}

QModelIndex JsonTreeModel::parent(const QModelIndex&) const
{
    return {};
}

int JsonTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JsonTreeModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

bool JsonTreeModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_rows.empty();
}

QVariant JsonTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case DepthRole:
        return r.depth;
    case ExpandableRole:
        return recordOf(r) != nullptr;
    case ExpandedRole: {
        const Container* c = recordOf(r);
        return c && c->expanded;
    }
    default:
        break;
    }
    if (index.column() == NameColumn)
        return role == Qt::DisplayRole ? nameOf(r) : QVariant();
    const json::Value& node = nodeOf(r);
    if (node.isContainer())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(node);
    case Qt::EditRole:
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
    if (kind == json::Value::Kind::String)
        return json::Value::string(text.toStdString());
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
    if (!index.isValid() || role != Qt::EditRole || index.column() != ValueColumn ||
        std::size_t(index.row()) >= m_rows.size())
        return false;
    if (nodeOf(m_rows[std::size_t(index.row())]).isContainer())
        return false;
    detach();
    // Ours alone since detach().
    json::Value& node = const_cast<json::Value&>(nodeOf(m_rows[std::size_t(index.row())]));
    // Replacing a leaf moves no node, so every record stays valid.
    node = editedValue(node.kind(), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::ForegroundRole});
    emit documentEdited();
    return true;
}

Qt::ItemFlags JsonTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The view lays out rows through column 0, so only column 1 looks at the node.
    if (index.column() == ValueColumn && std::size_t(index.row()) < m_rows.size() &&
        !nodeOf(m_rows[std::size_t(index.row())]).isContainer())
        f |= Qt::ItemIsEditable;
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
