#include "JsonTreeView.h"

#include "JsonTreeModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Paints column 0 of a row: the indentation of its depth, the expand arrow of an object or
// array, then the name as usual.
class JsonTreeDelegate : public QStyledItemDelegate
{
public:
    explicit JsonTreeDelegate(QTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != JsonTreeModel::NameColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyle* style = m_view->style();
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        cell.text.clear();
        // Selection and hover cover the indentation too.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, m_view);

        const int indent = m_view->indentation();
        const int depth = index.data(JsonTreeModel::DepthRole).toInt();
        const QRect arrow(option.rect.left() + depth * indent, option.rect.top(), indent,
                          option.rect.height());
        if (index.data(JsonTreeModel::ExpandableRole).toBool()) {
            QStyleOption branch;
            branch.rect = arrow;
            branch.palette = option.palette;
            branch.state =
                QStyle::State_Item | QStyle::State_Children | (option.state & QStyle::State_Enabled);
            if (index.data(JsonTreeModel::ExpandedRole).toBool())
                branch.state |= QStyle::State_Open;
            style->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, m_view);
        }
        QStyleOptionViewItem text = option;
        text.rect.setLeft(arrow.right() + 1);
        QStyledItemDelegate::paint(painter, text, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == JsonTreeModel::NameColumn)
            size.rwidth() += (index.data(JsonTreeModel::DepthRole).toInt() + 1) * m_view->indentation();
        return size;
    }

private:
    QTreeView* m_view;
};

// Offset just past the array that opens the text (after leading blanks), or npos when the
// text opens no array or never closes it.
std::size_t rootArrayEnd(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    if (i == text.size() || text[i] != '[')
        return std::string_view::npos;
    std::size_t depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (--depth == 0)
                return i + 1;
            break;
        default:
            break;
        }
    }
    return std::string_view::npos;
}

// Writes the first `count` items of an array (all of any other value).
void writeShown(const json::Value& doc, std::size_t count, std::string& out)
{
    if (!doc.isArray() || count >= doc.size()) {
        doc.writeTo(out);
        return;
    }
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        doc.at(i).writeTo(out);
    }
    out += ']';
}

} // namespace

TSynJSONTreeView::TSynJSONTreeView(QWidget* parent) : QTreeView(parent), m_model(new JsonTreeModel(this))
{
    // Uniform heights let the view size a million rows without asking each one.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setItemDelegate(new JsonTreeDelegate(this));
    setModel(m_model);
    header()->resizeSection(JsonTreeModel::NameColumn, 280);
    connect(m_model, &JsonTreeModel::documentEdited, this, &TSynJSONTreeView::onDocumentEdited);
}

TSynJSONTreeView::~TSynJSONTreeView() = default;

void TSynJSONTreeView::setJSONText(const QString& text)
{
    setJSONText(text.toStdString());
}

void TSynJSONTreeView::setJSONText(std::string utf8)
{
    if (!m_edited)
        JSONText(); // a document set without its text is compared by its text here
    m_lineage = 0;
    if (!m_edited && utf8 == m_text)
        return;
    m_pendingShared.reset();
    if (!m_edited && m_pending == Pending::None && prepareExtension(utf8)) {
        m_text = std::move(utf8);
        m_pending = Pending::Extend;
        return;
    }
    m_pendingItems = json::Value();
    m_editedBeforeExtension = false;
    m_pendingDoc = json::Value::parse(utf8);
    m_rootClosesAtEnd = m_pendingDoc && m_pendingDoc->isArray() && rootArrayEnd(utf8) == utf8.size();
    m_text = std::move(utf8);
    m_textStale = false;
    m_edited = false;
    m_pending = Pending::Replace;
}

void TSynJSONTreeView::setJSONDocument(const json::Value& doc, std::uint64_t lineage)
{
    setJSONDocument(std::make_shared<const json::Value>(doc), lineage);
}

void TSynJSONTreeView::setJSONDocument(std::shared_ptr<const json::Value> doc, std::uint64_t lineage)
{
    if (!doc)
        doc = std::make_shared<const json::Value>();
    const std::size_t count = doc->size();
    const json::Value* shown = m_model->document();
    const bool pendingDocument = m_pending != Pending::None && m_lineage != 0;
    if (lineage != 0 && lineage == m_lineage && !m_edited && !pendingDocument && shown && shown->isArray() &&
        doc->isArray() && count >= m_model->rootCount()) {
        // Same items as shown, possibly more: extend by the new ones.
        if (count > m_model->rootCount()) {
            m_pendingShared = std::move(doc);
            m_pendingCount = count;
            m_pending = Pending::Extend;
            m_textStale = true;
        }
        return;
    }
    m_pendingItems = json::Value();
    m_pendingDoc.reset();
    m_editedBeforeExtension = false;
    m_lineage = lineage;
    m_edited = false;
    m_pending = Pending::Replace;
    if (doc->isContainer()) {
        m_pendingShared = std::move(doc);
        m_pendingCount = count;
        m_textStale = true;
    } else {
        m_pendingShared.reset();
        m_text = doc->write();
        m_rootClosesAtEnd = false;
        m_textStale = false;
    }
}

const std::string& TSynJSONTreeView::JSONText() const
{
    if (!m_textStale)
        return m_text;
    // The text of what LoadJSON() shows next, or of what is shown.
    const json::Value* doc = m_model->document();
    std::size_t count = m_model->rootCount();
    if (m_pending == Pending::Replace) {
        doc = m_pendingShared ? m_pendingShared.get() : m_pendingDoc ? &*m_pendingDoc : nullptr;
        count = m_pendingShared ? m_pendingCount : doc ? doc->size() : 0;
    }
    m_text.clear();
    if (doc)
        writeShown(*doc, count, m_text);
    if (m_pending == Pending::Extend && doc && doc->isArray()) {
        const json::Value* items = m_pendingShared ? m_pendingShared.get() : &m_pendingItems;
        const std::size_t from = m_pendingShared ? count : 0;
        const std::size_t to = m_pendingShared ? m_pendingCount : m_pendingItems.size();
        if (items->isArray()) {
            m_text.pop_back();
            for (std::size_t i = from; i < to; ++i) {
                if (i > 0 || count > 0)
                    m_text += ',';
                items->at(i).writeTo(m_text);
            }
            m_text += ']';
        }
    }
    m_rootClosesAtEnd = doc && doc->isArray();
    m_textStale = false;
    return m_text;
}

// The text shown is "[a,b]" and the new one "[a,b,c,d]": the new items are those of "[c,d]".
// The check is on the text, so items parse exactly as they would in the whole document.
bool TSynJSONTreeView::prepareExtension(const std::string& text)
{
    const json::Value* shown = m_model->document();
    if (!m_rootClosesAtEnd || !shown || !shown->isArray() || m_model->rootCount() == 0)
        return false;
    const std::string& old = m_text;
    if (old.empty() || old.back() != ']' || text.size() <= old.size())
        return false;
    const std::size_t keep = old.size() - 1; // all but the closing bracket
    if (text[keep] != ',')
        return false;
    if (std::memcmp(text.data(), old.data(), keep) != 0)
        return false;
    std::string tail;
    tail.reserve(text.size() - keep);
    tail += '[';
    tail.append(text, keep + 1, std::string::npos);
    if (rootArrayEnd(tail) != tail.size())
        return false;
    std::optional<json::Value> items = json::Value::parse(tail);
    if (!items || !items->isArray())
        return false;
    m_pendingItems = std::move(*items);
    return true;
}

void TSynJSONTreeView::LoadJSON()
{
    switch (std::exchange(m_pending, Pending::None)) {
    case Pending::Extend:
        if (m_pendingShared)
            m_model->extendFrom(std::exchange(m_pendingShared, nullptr), m_pendingCount);
        else
            m_model->appendItems(std::exchange(m_pendingItems, json::Value()));
        if (std::exchange(m_editedBeforeExtension, false))
            m_textStale = m_edited = true;
        // A rebuild expands every node, so nodes the operator folded open again.
        if (!m_model->allExpanded())
            m_model->reload();
        break;
    case Pending::Replace:
        if (m_pendingShared)
            m_model->setSharedDocument(std::exchange(m_pendingShared, nullptr), m_pendingCount);
        else if (m_pendingDoc)
            m_model->setDocument(std::move(*m_pendingDoc));
        else
            m_model->clear();
        m_pendingDoc.reset();
        break;
    case Pending::None:
        m_model->reload();
        break;
    }
}

int TSynJSONTreeView::arrowRowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || index.column() != JsonTreeModel::NameColumn ||
        !m_model->isExpandable(index.row()))
        return -1;
    const int left = visualRect(index).left() + m_model->depthAt(index.row()) * indentation();
    return (pos.x() >= left && pos.x() < left + indentation()) ? index.row() : -1;
}

void TSynJSONTreeView::toggle(int row)
{
    m_model->setExpanded(row, !m_model->isExpanded(row));
}

void TSynJSONTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int row = arrowRowAt(event->position().toPoint());
        if (row >= 0) {
            toggle(row);
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void TSynJSONTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == JsonTreeModel::NameColumn &&
        m_model->isExpandable(index.row())) {
        toggle(index.row());
        event->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TSynJSONTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && state() != EditingState) {
        const int row = current.row();
        const bool expanded = m_model->isExpanded(row);
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Right:
            if (m_model->isExpandable(row) && !expanded) {
                m_model->setExpanded(row, true);
                return;
            }
            break;
        case Qt::Key_Minus:
            if (expanded) {
                m_model->setExpanded(row, false);
                return;
            }
            break;
        case Qt::Key_Left:
            if (expanded) {
                m_model->setExpanded(row, false);
                return;
            }
            if (current.column() == JsonTreeModel::NameColumn) {
                const int parent = m_model->parentRow(row);
                if (parent >= 0)
                    setCurrentIndex(m_model->index(parent, JsonTreeModel::NameColumn));
                return;
            }
            break;
        default:
            break;
        }
    }
    QTreeView::keyPressEvent(event);
}

void TSynJSONTreeView::BeginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TSynJSONTreeView::EndUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0)
        setUpdatesEnabled(true);
}

void TSynJSONTreeView::onDocumentEdited()
{
    // An edit of a document about to be replaced is dropped with it; one about to be extended
    // makes the text stale once the items are in.
    if (m_pending == Pending::None)
        m_textStale = m_edited = true;
    else if (m_pending == Pending::Extend)
        m_editedBeforeExtension = true;
}
