/*
 * Implements the dialog every prompt shares, plus the helpers that build its controls and read
 * request JSON. The constructor fixes the size, font and two buttons, and wires their clicks to
 * the virtual Button1Click and Button2Click. A prompt's override can therefore record its answer
 * before the base closes the dialog with done. Each hidden-to-shown change runs place first, which
 * centres MainFormCenter prompts over mainForm.
 */
#include "CallbackView.Frame.h"

#include "JsonQt.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <limits>
#include <stdexcept>

namespace {

QPointer<QWidget>& mainFormSlot()
{
    // A QPointer reads as null once the widget it watches is deleted, so a destroyed main form
    // falls back to the search in mainForm instead of leaving a dangling pointer.
    static QPointer<QWidget> slot;
    return slot;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption, QPoint pos)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Every button is 75×25 pixels, with its top-left corner at pos.
    button->setGeometry(pos.x(), pos.y(), 75, 25);
    // A button that became default on focus would take Enter.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TCallbackViewFrame::TCallbackViewFrame(const TPromptLayout& layout, QWidget* parent)
    : QDialog(parent), m_placement(layout.placement)
{
    setWindowTitle(QString::fromLatin1(layout.caption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(layout.clientSize);
    setSizeGripEnabled(false);

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    Button1 = makeButton(this, "Button1", "OK", layout.button1Pos);
    Button2 = makeButton(this, "Button2", "Cancel", layout.button2Pos);
    // The lambdas call through the virtual functions, so a prompt's override runs in place of the
    // base's plain done call.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

int TCallbackViewFrame::ShowModal()
{
    if (isVisible())
        throw std::runtime_error("Cannot make a visible window modal");
    // exec returns the value given to done: mrOk from OK, mrCancel from Cancel or reject.
    return exec();
}

void TCallbackViewFrame::setMainForm(QWidget* form)
{
    mainFormSlot() = form;
}

QWidget* TCallbackViewFrame::mainForm()
{
    if (QWidget* form = mainFormSlot())
        return form;
    // The console has one plain top-level window besides its dialogs: that is the main window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The prompts have window type Qt::Dialog, so they never match here. The first visible
        // plain window in Qt's list is returned.
        if (w->windowType() == Qt::Window && w->isVisible())
            return w;
    }
    return nullptr;
}

void TCallbackViewFrame::Button1Click()
{
    done(mrOk);
}

void TCallbackViewFrame::Button2Click()
{
    done(mrCancel);
}

void TCallbackViewFrame::reject()
{
    // QDialog's own reject would finish with 0; routing it through done(mrCancel) gives the close
    // box the same result as Cancel.
    done(mrCancel);
}

void TCallbackViewFrame::setTabOrderList(std::initializer_list<QWidget*> order)
{
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        // Each control is chained after the one before it, so a single-control list makes no
        // setTabOrder call.
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
    // An empty list leaves the focus untouched.
    if (order.size() > 0)
        (*order.begin())->setFocus();
}

void TCallbackViewFrame::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting these keys without passing them on stops QDialog from pressing a default
        // button on Enter or rejecting on Esc.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TCallbackViewFrame::setVisible(bool visible)
{
    // Placing only on the hidden-to-shown change leaves an already showing window where the
    // operator moved it.
    if (visible && !isVisible())
        place();
    QDialog::setVisible(visible);
}

void TCallbackViewFrame::place()
{
    if (m_placement != TPromptPlacement::MainFormCenter)
        return;
    QWidget* form = mainForm();
    // Without a visible main window, the prompt keeps the position the window system gives it.
    if (!form || !form->isVisible())
        return;
    // The window must exist for its frame to be known.
    if (!testAttribute(Qt::WA_WState_Created))
        create();
    // Example: a main frame at (100, 50) sized 800×600 and a dialog frame of 409×300 give
    // (100+195, 50+150) = (295, 200). Integer division drops the odd half pixel.
    const QRect outer = form->frameGeometry();
    const QSize own = frameGeometry().size();
    move(outer.left() + (outer.width() - own.width()) / 2, outer.top() + (outer.height() - own.height()) / 2);
}

namespace PromptWidgets {

QGroupBox* groupBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

QLabel* label(QWidget* parent, const char* name, QPoint pos, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Request texts are shown as written: read as markup, an <img> in one would load a file or
    // decode an image inside the console.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->move(pos);
    // adjustSize fits the label to this text only. A later setText keeps the old size unless
    // adjustSize runs again, as OTP's showText does.
    label->adjustSize();
    return label;
}

QLabel* image(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(geometry);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->lower();
    return image;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    // Answers are never trimmed, so no length limit either.
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

} // namespace PromptWidgets

namespace PromptData {

QString valueText(const json::Value* value)
{
    // A missing member and a JSON null both give the empty text, so callers cannot tell them
    // apart.
    if (!value || value->isNull())
        return {};
    if (value->isContainer())
        return json::toQString(value->write());
    return json::toQString(value->text());
}

void fillParallelLists(const QString& input, const char* visibleMember, QComboBox* visible, QComboBox* hidden)
{
    // If parsing fails, doc is empty, yet both lists are still cleared, so a bad request never
    // shows the previous request's entries.
    const std::optional<json::Value> doc = json::parse(input);
    visible->clear();
    hidden->clear();
    const json::Value* req = doc ? doc->find("req") : nullptr;
    if (req && req->isContainer()) {
        // Each pass adds exactly one entry to each list, so their counts always match row for row.
        for (std::size_t i = 0; i < req->size(); ++i) {
            const json::Value& element = req->at(i);
            visible->addItem(valueText(element.find(visibleMember)));
            hidden->addItem(valueText(element.find("HiddenValue")));
        }
    }
    // Both lists are set to the same row explicitly; -1 (no selection) happens only when "req"
    // gave no entries.
    visible->setCurrentIndex(visible->count() > 0 ? 0 : -1);
    hidden->setCurrentIndex(hidden->count() > 0 ? 0 : -1);
}

} // namespace PromptData
