#pragma once

// The frame shared by every operator prompt: a fixed-size dialog captioned with its unit
// name, "OK" (Button1) and "Cancel" (Button2) at the prompt's places, modal result 1 for OK
// and 2 for Cancel or the title-bar close box. Neither button reacts to Enter or Esc: an
// operator typing a long code must not send a half answer by reflex.

#include <QDialog>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSize>

#include <initializer_list>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace json {
class Value;
}

enum class TPromptPlacement
{
    MainFormCenter, // centred over the application's main window on every show
    Default         // left where the window system puts a new window
};

struct TPromptLayout
{
    const char* caption; // the prompt's unit name, e.g. "CallbackView.OTP"
    QSize clientSize;
    QPoint button1Pos;
    QPoint button2Pos;
    TPromptPlacement placement;
};

class TCallbackViewFrame : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TCallbackViewFrame(const TPromptLayout& layout, QWidget* parent = nullptr);

    // Shows the dialog modally and returns its modal result. Refuses a dialog that is
    // already showing, as a re-entered request would otherwise nest a second loop on it.
    int ShowModal();

    // The window prompts centre over. Without one set, the visible top-level window that is
    // not a dialog serves.
    static void setMainForm(QWidget* mainForm);
    static QWidget* mainForm();

    TPromptPlacement placement() const { return m_placement; }

    QPushButton* Button1; // "OK"
    QPushButton* Button2; // "Cancel"

public slots:
    virtual void Button1Click(); // base: modal result 1
    virtual void Button2Click(); // base: modal result 2

    void reject() override; // title-bar close box and any other rejection: 2

protected:
    // Puts the given controls first in the focus chain, in this order, and gives the first
    // one the focus the dialog opens with.
    void setTabOrderList(std::initializer_list<QWidget*> order);

    void keyPressEvent(QKeyEvent* event) override;

public:
    void setVisible(bool visible) override;

private:
    void place();

    TPromptPlacement m_placement;
};

// The prompts' controls, named and placed at fixed positions.
namespace PromptWidgets {

QGroupBox* groupBox(QWidget* parent, const char* name, const QRect& geometry);

// A label sized to its text, its top-left corner at `pos`. It shows its text as plain text,
// whatever it holds.
QLabel* label(QWidget* parent, const char* name, QPoint pos, const QString& text = QString());

// An image area showing its picture at its own size from the top-left corner. It lies
// beneath every other control of the parent, whenever they were made, so a large picture
// never takes a click meant for a button or an entry.
QLabel* image(QWidget* parent, const char* name, const QRect& geometry);

// An answer entry without a length limit.
QLineEdit* lineEdit(QWidget* parent, const char* name, const QRect& geometry);

QComboBox* comboBox(QWidget* parent, const char* name, const QRect& geometry);

} // namespace PromptWidgets

// Reading request texts, shared by the prompts.
namespace PromptData {

// A shown text: a string unchanged, a number in decimal, an object or array as compact JSON
// (empty ones included); a missing value or JSON null gives the empty text.
QString valueText(const json::Value* value);

// Fills two parallel lists from "req" (an array, or an object read by its member values):
// entry i of `visible` is member `visibleMember` of element i, entry i of `hidden` its
// "HiddenValue". Missing members and non-object elements give empty entries so the lists stay
// in step. Both lists are emptied first and entry 0 is selected. Never fails.
void fillParallelLists(const QString& input, const char* visibleMember, QComboBox* visible,
                       QComboBox* hidden);

} // namespace PromptData
