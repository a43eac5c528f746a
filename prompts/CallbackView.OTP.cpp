/*
 * Builds the OTP prompt and fills its four item labels from the request's "req". init blanks the
 * labels, then checks the document's shape, throwing json::DocumentError at the first wrong part.
 * The answer entry and stored answer are cleared only after the whole request has been read, so a
 * throwing request leaves the previous answer in place.
 */
#include "CallbackView.OTP.h"

#include "JsonQt.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TfrmOTP* frmOTP = nullptr;

namespace {

void showText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

// Returns item i only when it is an object, so its members can be looked up with find.
const json::Value& itemObject(const json::Value& req, std::size_t i)
{
    const json::Value& item = req.at(i);
    // The message names the index, e.g. "item 1 of \"req\" is not an object".
    if (!item.isObject())
        throw json::DocumentError("OTP request: item " + std::to_string(i) + " of \"req\" is not an object");
    return item;
}

} // namespace

TfrmOTP::TfrmOTP(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.OTP", QSize(428, 151), QPoint(248, 118), QPoint(334, 118),
                          TPromptPlacement::MainFormCenter},
                         parent)
{
    setObjectName(QStringLiteral("frmOTP"));

    GroupBox2 = PromptWidgets::groupBox(this, "GroupBox2", QRect(16, 16, 393, 96));

    Label2 = PromptWidgets::label(GroupBox2, "Label2", QPoint(15, 13));
    Label3 = PromptWidgets::label(GroupBox2, "Label3", QPoint(199, 13));
    Label4 = PromptWidgets::label(GroupBox2, "Label4", QPoint(15, 32));
    Label5 = PromptWidgets::label(GroupBox2, "Label5", QPoint(199, 32));
    Label1 = PromptWidgets::label(GroupBox2, "Label1", QPoint(14, 53),
                                  QStringLiteral("OTP 기기에 표시된 값을 입력하세요."));

    edtResult = PromptWidgets::lineEdit(GroupBox2, "edtResult", QRect(199, 50, 179, 21));

    setTabOrderList({edtResult, Button1, Button2});
}

void TfrmOTP::init(const QString& input)
{
    // Blanking first means a label whose member the request lacks shows nothing, not the previous
    // request's text.
    for (QLabel* label : {Label2, Label3, Label4, Label5})
        showText(label, QString());

    const std::optional<json::Value> doc = json::parse(input);
    if (!doc)
        throw json::DocumentError("OTP request is not a JSON document");
    if (!doc->isObject())
        throw json::DocumentError("OTP request is a JSON array, not an object");

    // A missing "req" is accepted and leaves all four labels blank.
    if (const json::Value* req = doc->find("req")) {
        if (!req->isContainer())
            throw json::DocumentError("OTP request: \"req\" is neither an array nor an object");
        // With zero or one item nothing is shown, since items 0 and 1 are both needed before any
        // cell is read.
        if (req->size() > 1) {
            struct
            {
                std::size_t item;
                const char* member;
                QLabel* label;
            } const cells[] = {
                {0, "Title", Label2}, {0, "Code", Label3}, {1, "Title", Label4}, {1, "Code", Label5}};
            for (const auto& cell : cells) {
                // A missing member leaves its label blank; a present one, null included, is shown
                // through valueText.
                if (const json::Value* value = itemObject(*req, cell.item).find(cell.member))
                    showText(cell.label, PromptData::valueText(value));
            }
        }
    }

    edtResult->clear();
    setResData(QString());
}

void TfrmOTP::Button1Click()
{
    setResData(edtResult->text());
    TCallbackViewFrame::Button1Click();
}
