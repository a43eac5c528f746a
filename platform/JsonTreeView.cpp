/*
 * Shows a JSON document as flat rows from JsonTreeModel, painting each name's indentation and
 * expand arrow itself and toggling expansion through the model on arrow clicks, double clicks and
 * keys. Documents are staged rather than shown at once: setJSONText parses and hands over to
 * setJSONDocument, which records a pending Replace or Extend with the document and its item count,
 * and LoadJSON applies that to the model. JSONText writes the pending or shown document into
 * m_text only when that text is stale. Edits reported by the model mark the text stale, or wait
 * until a pending extension is loaded.
 */
#include "JsonTreeView.h"

#include "JsonTreeModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <optional>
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
        // Only the name column carries depth and arrow; every other column paints as a plain item.
        if (index.column() != JsonTreeModel::NameColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyle* style = m_view->style();
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The text is cleared so this pass draws only the background; the name is painted below,
        // shifted past the arrow.
        cell.text.clear();
        // Selection and hover cover the indentation too.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, m_view);

        const int indent = m_view->indentation();
        const int depth = index.data(JsonTreeModel::DepthRole).toInt();
        // One indentation-wide slot per depth level, then the arrow slot: with indentation 20 and
        // depth 2 the arrow covers x offsets 40 to 59 and the name starts at 60.
        const QRect arrow(option.rect.left() + depth * indent, option.rect.top(), indent,
                          option.rect.height());
        // Rows that cannot expand leave the slot blank, so names at one depth still line up.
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

// Writes the first `count` items of an array (all of any other value).
void writeShown(const json::Value& doc, std::size_t count, std::string& out)
{
    // A count covering the whole array, or any value that is not an array, is written in full.
    if (!doc.isArray() || count >= doc.size()) {
        doc.writeTo(out);
        return;
    }
    out += '[';
    // Writes items 0 to count-1 separated by commas: count 2 of [1,2,3] gives [1,2].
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
    // The model's rows are flat, so the view's own branch decoration and expansion stay off; the
    // delegate draws the arrows and the handlers below toggle through the model.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setItemDelegate(new JsonTreeDelegate(this));
    setModel(m_model);
    header()->resizeSection(JsonTreeModel::NameColumn, 280);
    // In-place edits reach onDocumentEdited, which decides whether m_text is stale.
    connect(m_model, &JsonTreeModel::documentEdited, this, &TSynJSONTreeView::onDocumentEdited);
}

TSynJSONTreeView::~TSynJSONTreeView() = default;

void TSynJSONTreeView::setJSONText(const QString& text)
{
    setJSONText(text.toStdString());
}

void TSynJSONTreeView::setJSONText(std::string utf8)
{
    // Cleared before the comparison, so even when the text is unchanged a later document of the
    // previous lineage replaces the tree instead of extending it.
    m_lineage = 0;
    // The same text again is not parsed again; LoadJSON() rebuilds the tree all the same.
    if (!m_edited && utf8 == JSONText())
        return;
    // A parse failure passes nullptr, which setJSONDocument turns into a default-constructed
    // value.
    std::optional<json::Value> doc = json::Value::parse(utf8);
    setJSONDocument(doc ? std::make_shared<const json::Value>(std::move(*doc)) : nullptr, 0);
    // Stored after setJSONDocument, which may set m_text and m_textStale itself, so JSONText
    // returns the text exactly as given.
    m_text = std::move(utf8);
    m_textStale = false;
}

void TSynJSONTreeView::setJSONDocument(std::shared_ptr<const json::Value> doc, std::uint64_t lineage)
{
    if (!doc)
        doc = std::make_shared<const json::Value>();
    const std::size_t count = doc->size();
    const json::Value* shown = m_model->document();
    // Extension needs the same non-zero lineage, no edit, nothing staged, and arrays on both sides
    // with no fewer items: 100 shown and 150 passed stages an Extend to 150, while 100 passed
    // stages nothing. Any other case, including a second extension before LoadJSON, becomes a
    // Replace.
    if (lineage != 0 && lineage == m_lineage && !m_edited && m_pending == Pending::None && shown &&
        shown->isArray() && doc->isArray() && count >= m_model->rootCount()) {
        // Same items as shown, possibly more: extend by the new ones.
        if (count > m_model->rootCount()) {
            m_pendingDoc = std::move(doc);
            m_pendingCount = count;
            m_pending = Pending::Extend;
            m_textStale = true;
        }
        return;
    }
    m_editedBeforeExtension = false;
    m_lineage = lineage;
    m_edited = false;
    m_pending = Pending::Replace;
    // Containers are kept until LoadJSON; a scalar is written out now and leaves m_pendingDoc
    // empty, so LoadJSON clears the tree while JSONText still gives the scalar's text.
    if (doc->isContainer()) {
        m_pendingDoc = std::move(doc);
        m_pendingCount = count;
        m_textStale = true;
    } else {
        m_pendingDoc.reset();
        m_text = doc->write();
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
    // A pending Replace is written from its own document and count; otherwise the model's document
    // up to the rows it holds.
    if (m_pending == Pending::Replace) {
        doc = m_pendingDoc.get();
        count = m_pendingCount;
    }
    m_text.clear();
    if (doc)
        writeShown(*doc, count, m_text);
    // An extension reopens the shown array and appends the pending items: shown [1,2] with
    // m_pendingCount 4 becomes [1,2 then ,3,4 then ]; from an empty shown array the first item
    // gets no comma.
    if (m_pending == Pending::Extend && doc && doc->isArray()) {
        m_text.pop_back();
        for (std::size_t i = count; i < m_pendingCount; ++i) {
            if (i > 0)
                m_text += ',';
            m_pendingDoc->at(i).writeTo(m_text);
        }
        m_text += ']';
    }
    m_textStale = false;
    return m_text;
}

void TSynJSONTreeView::LoadJSON()
{
    // The pending state is cleared before the model is touched.
    switch (std::exchange(m_pending, Pending::None)) {
    case Pending::Extend:
        m_model->extendFrom(std::exchange(m_pendingDoc, nullptr), m_pendingCount);
        // An edit made while the extension waited now marks the text stale.
        if (std::exchange(m_editedBeforeExtension, false))
            m_textStale = m_edited = true;
        // A rebuild expands every node, so nodes the operator folded open again.
        if (!m_model->allExpanded())
            m_model->reload();
        break;
    case Pending::Replace:
        // An empty pending document, as a scalar leaves, clears the model.
        if (m_pendingDoc)
            m_model->setSharedDocument(std::exchange(m_pendingDoc, nullptr), m_pendingCount);
        else
            m_model->clear();
        break;
    case Pending::None:
        // Nothing staged: the shown document is rebuilt, expanding every node again.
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
    // Same geometry as the delegate's arrow slot, so a click hits exactly where the arrow is
    // painted.
    const int left = visualRect(index).left() + m_model->depthAt(index.row()) * indentation();
    return (pos.x() >= left && pos.x() < left + indentation()) ? index.row() : -1;
}

void TSynJSONTreeView::toggle(int row)
{
    m_model->setExpanded(row, !m_model->isExpanded(row));
}

void TSynJSONTreeView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on an arrow is consumed; any other press reaches QTreeView for selection
    // and editing.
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
    // While an editor is open, every key goes to QTreeView.
    if (current.isValid() && state() != EditingState) {
        const int row = current.row();
        const bool expanded = m_model->isExpanded(row);
        switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Right:
            // Keys that change nothing here fall through to QTreeView's own handling.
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
            // On the name column, Left on a collapsed row moves to its parent; a top-level row has
            // none and the key is consumed anyway.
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
    // Only the outermost call turns painting off.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TSynJSONTreeView::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the depth never goes negative.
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
