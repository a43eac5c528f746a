/*
 * Builds the security-card prompt, whose scroll area holds one raised panel per element of "req",
 * each with a label and an entry box. init deletes the previous panels, lays the new ones out left
 * to right, and chains their entries into the focus order ahead of the buttons. Button1Click walks
 * the panels in order and joins their entries' texts as quoted, comma-separated values.
 */
#include "CallbackView.OTP_CARD.h"

#include "JsonQt.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QScrollArea>

TfrmOTP_CARD* frmOTP_CARD = nullptr;

namespace {

constexpr int kPanelWidth = 100;
constexpr int kEditHeight = 21;

// Example: ab"c becomes "ab""c", and an empty text becomes "".
QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        out += c;
        if (c == QLatin1Char('"'))
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

} // namespace

TfrmOTP_CARD::TfrmOTP_CARD(QWidget* parent)
    : TCallbackViewFrame({"CallbackView.OTP_CARD", QSize(634, 247), QPoint(455, 204), QPoint(541, 204),
                          TPromptPlacement::MainFormCenter},
                         parent)
{
    setObjectName(QStringLiteral("frmOTP_CARD"));

    sbContent = new QScrollArea(this);
    sbContent->setObjectName(QStringLiteral("sbContent"));
    sbContent->setGeometry(16, 96, 600, 89);
    sbContent->setFrameShape(QFrame::NoFrame);
    sbContent->setFocusPolicy(Qt::NoFocus);
    sbContent->setWidgetResizable(false);
    // init sizes this content widget by hand. With widgetResizable off, the scroll area scrolls
    // once the panels are wider than its 600 pixels.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sbContentPanels"));
    content->resize(0, 0);
    sbContent->setWidget(content);

    GroupBox1 = PromptWidgets::groupBox(this, "GroupBox1", QRect(16, 14, 600, 65));
    Label1 =
        PromptWidgets::label(GroupBox1, "Label1", QPoint(16, 24), QStringLiteral("■ 보안카드 입력 화면"));

    setTabOrderList({Button1, Button2});
}

QList<QFrame*> TfrmOTP_CARD::panels() const
{
    return sbContent->widget()->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmOTP_CARD::init(const QString& input)
{
    QList<QFrame*> old = panels();
    // Deleting a child QFrame removes it from content's children, so later panels() calls see only
    // the new request's panels.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        delete *it;

    const std::optional<json::Value> doc = json::parse(input);
    const json::Value* req = doc ? doc->find("req") : nullptr;
    // An unparsable request, a missing "req", or a "req" that is neither array nor object gives
    // zero panels.
    const std::size_t count = req && req->isContainer() ? req->size() : 0;

    QWidget* content = sbContent->widget();
    // With the 89-pixel scroll area, each panel is 87 high and its entry sits at y 49, near the
    // panel's foot.
    const int panelHeight = sbContent->height() - 2;
    const int editTop = sbContent->height() - 40;
    int left = 0;
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        auto* panel = new QFrame(content);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setGeometry(left, 0, kPanelWidth, panelHeight);

        // The labels and entries get empty names; Button1Click finds the entries by type, not by
        // name.
        PromptWidgets::label(panel, "", QPoint(10, 20), PromptData::valueText(&req->at(i)));
        QLineEdit* edit = PromptWidgets::lineEdit(panel, "", QRect(10, editTop, 80, kEditHeight));

        panel->show();
        // The boxes come first in the tab order, ahead of the buttons.
        if (previous)
            setTabOrder(previous, edit);
        else
            edit->setFocus();
        previous = edit;
        // Panels are 100 wide with a one-pixel gap, so panel i starts at x = 101·i. After three
        // panels left is 303, and the content becomes 302 wide.
        left += kPanelWidth + 1;
    }
    // The last entry leads to OK, then Cancel. With no panels, the constructor's button order
    // stays and OK takes the focus.
    if (previous) {
        setTabOrder(previous, Button1);
        setTabOrder(Button1, Button2);
    } else {
        Button1->setFocus();
    }
    content->resize(count ? left - 1 : 0, count ? panelHeight : 0);
}

void TfrmOTP_CARD::Button1Click()
{
    setResData(QString());
    const QList<QFrame*> list = panels();
    QString answer;
    // findChildren returns the panels in creation order, which is element order.
    for (qsizetype i = 0; i < list.size(); ++i) {
        for (QObject* child : list[i]->children()) {
            if (auto* edit = qobject_cast<QLineEdit*>(child)) {
                answer += quoted(edit->text());
                // The comma test uses the panel index, so each panel's single entry is followed by
                // a comma except on the last panel. Two panels holding a and b give "a","b".
                if (i + 1 < list.size())
                    answer += QLatin1Char(',');
            }
        }
    }
    setResData(answer);
    TCallbackViewFrame::Button1Click();
}
