#pragma once

// The console's JSON tree: a tree view over JsonTreeModel that holds a JSON text and the
// document parsed from it.
//
// Use: setJSONText(text), then LoadJSON() between BeginUpdate() and EndUpdate(). Setting a
// text parses it only when it differs from the text held; LoadJSON() then shows the document
// with every node expanded. When the new text is the text shown with further items appended
// to its root array (a result set that grew), only those items are parsed, and LoadJSON()
// inserts and expands their rows instead of rebuilding the whole tree; the operator sees the
// same tree either way.
//
// The rows come flat from JsonTreeModel; this view draws the indentation and the expand
// arrows and handles expanding and collapsing (arrow click, double click on a name, Left,
// Right, + and -), so the tree view's own expansion stays unused.
//
// Values are editable in place (column "Value"); an edit changes the document, and
// JSONText() then gives the edited document written out.

#include "JsonDocument.h"

#include <QTreeView>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class JsonTreeModel;

class TSynJSONTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TSynJSONTreeView(QWidget* parent = nullptr);
    ~TSynJSONTreeView() override;

    void setJSONText(const QString& text);
    void setJSONText(std::string utf8);
    void setJSONText(const char* utf8) { setJSONText(std::string(utf8 ? utf8 : "")); }
    // Takes a copy of `doc` as the document held, as setJSONText(doc.write()) would, without
    // the text round trip (JSONText() writes it when asked). Documents passed with the same
    // non-zero `lineage` must each be the previous one with items appended to its root array:
    // the tree then copies only those items and LoadJSON() extends the rows shown, unless the
    // operator has edited the tree, whose edit then gives way to the document as passed.
    void setJSONDocument(const json::Value& doc, std::uint64_t lineage);
    // As above, sharing `doc` instead of copying it: the tree shows the items `doc` holds now
    // and reads them in place; the holder may append further items to its root array (they
    // show after the next call) but must change nothing else. An edit in the tree works on a
    // copy of its own and never reaches `doc`.
    void setJSONDocument(std::shared_ptr<const json::Value> doc, std::uint64_t lineage);
    // The text held (UTF-8); after an edit in place, the edited document written compactly.
    const std::string& JSONText() const;

    // Shows the document of the text held, every node expanded.
    void LoadJSON();

    // Nested; painting resumes at the outermost EndUpdate().
    void BeginUpdate();
    void EndUpdate();

    JsonTreeModel* jsonModel() const noexcept { return m_model; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Pending
    {
        None,
        Replace,
        Extend
    };

    bool prepareExtension(const std::string& text);
    // The expandable row whose arrow is at `pos`, else -1.
    int arrowRowAt(const QPoint& pos) const;
    void toggle(int row);
    void onDocumentEdited();

    JsonTreeModel* m_model;
    mutable std::string m_text;
    // The edited document differs from m_text until JSONText() writes it out.
    mutable bool m_textStale = false;
    // The document shown holds an edit in place that its source lacks.
    bool m_edited = false;
    // Lineage of the document held when it came from setJSONDocument(), else 0.
    std::uint64_t m_lineage = 0;
    // m_text's root array closes at its last character: the condition for appending items.
    mutable bool m_rootClosesAtEnd = false;
    Pending m_pending = Pending::None;
    std::optional<json::Value> m_pendingDoc; // Replace: none when the text is no JSON document
    json::Value m_pendingItems;              // Extend: the items past the shown ones
    // From setJSONDocument(): Replace shows its first m_pendingCount items, Extend shows its
    // items up to m_pendingCount.
    std::shared_ptr<const json::Value> m_pendingShared;
    std::size_t m_pendingCount = 0;
    bool m_editedBeforeExtension = false;
    int m_updateDepth = 0;
};
