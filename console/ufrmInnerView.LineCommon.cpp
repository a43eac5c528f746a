// The optional "LineCommon" block that a view adds to its JSON input before a run.

#include "ufrmInnerView.h"

#include "GuidText.h"
#include "JsonQt.h"
#include "MemoText.h"

#include <QCheckBox>
#include <QPlainTextEdit>

QString NewGuidText()
{
    return NewGuidTextUpper();
}

void TfrmInnerView::AddLineCommon()
{
    if (!cbLineCommon->isChecked())
        return;
    std::optional<json::Value> document = json::parse(MemoText(*memInput));
    if (!IsJSONDocument(document))
        return;
    const json::Value* existing = document->find("LineCommon");
    if (existing != nullptr && !existing->isNull())
        return;

    // An array raises the document error here, before any manager is created or used.
    json::Value& block = document->objectMember("LineCommon");
    if (!block.isObject())
        block = json::Value::object();
    block.addMember("Company", json::Value::string("Line"));
    block.addMember("Tr_seq", json::Value::string(json::toUtf8(NewGuidText())));
    memInput->setPlainText(json::toQString(document->write()));
}
