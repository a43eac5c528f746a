#pragma once

// The console's JSON tree: a tree view over JsonTreeModel.
//
// Use: setJSONDocument(doc, lineage), then LoadJSON() between BeginUpdate() and EndUpdate().
// The tree shares the document and shows it with every node expanded. Documents passed with
// the same non-zero lineage are the same array grown by items appended to its root: LoadJSON()
// then only adds the new items' rows, and the operator sees what a rebuild would show.
// setJSONText() parses a text and passes the document with no lineage.
//
// The rows come flat from JsonTreeModel; this view draws the indentation and the expand
// arrows and handles expanding and collapsing (arrow click, double click on a name, Left,
// Right, + and -), so the tree view's own expansion stays unused.
//
// Values are editable in place (column "Value"); an edit works on the tree's own copy, never
// on the document passed, and JSONText() then gives the edited document written out.

#include "JsonDocument.h"

#include <QTreeView>

#include <cstdint>
#include <memory>
#include <string>

class JsonTreeModel;

class TSynJSONTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TSynJSONTreeView(QWidget* parent = nullptr);
    ~TSynJSONTreeView() override;

    // Parses the text and passes its document with no lineage. A text that is no JSON
    // document empties the tree; JSONText() gives the text as it was set until a change.
    void setJSONText(const QString& text);
    void setJSONText(std::string utf8);
    void setJSONText(const char* utf8) { setJSONText(std::string(utf8 ? utf8 : "")); }
    // Shows `doc` at the next LoadJSON(), the items it holds then. Its holder may append
    // further items to its root array (they show after the next call) but must change nothing
    // else. A document of the lineage shown is taken as an extension unless the operator has
    // edited the tree; the edit then gives way to the document passed.
    void setJSONDocument(std::shared_ptr<const json::Value> doc, std::uint64_t lineage);
    // The document shown (UTF-8), or about to be shown, written compactly.
    const std::string& JSONText() const;

    // Shows the document passed last (else the one shown, again), every node expanded.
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

    // The expandable row whose arrow is at `pos`, else -1.
    int arrowRowAt(const QPoint& pos) const;
    void toggle(int row);
    void onDocumentEdited();

    JsonTreeModel* m_model;
    mutable std::string m_text;
    // m_text lags behind the document until JSONText() writes it out.
    mutable bool m_textStale = false;
    // The document shown holds an edit in place that its source lacks.
    bool m_edited = false;
    // Lineage of the document held (0: none).
    std::uint64_t m_lineage = 0;
    Pending m_pending = Pending::None;
    // Replace shows its first m_pendingCount items (none: an empty tree), Extend shows its
    // items up to m_pendingCount.
    std::shared_ptr<const json::Value> m_pendingDoc;
    std::size_t m_pendingCount = 0;
    bool m_editedBeforeExtension = false;
    int m_updateDepth = 0;
};
