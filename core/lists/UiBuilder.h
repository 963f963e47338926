#pragma once
// The one way screens build their widget trees: named controls, and rows,
// columns and forms written as lists of what they hold.
//
//   auto *save = ui::button(this, "Button1", QStringLiteral("保存"), [this] { Button1Click(); });
//   AdvEdit_Hykh = ui::lineEdit(this, "AdvEdit_Hykh");
//   auto *page = ui::column({
//       ui::form({{QStringLiteral("会员卡号："), AdvEdit_Hykh},
//                 {QStringLiteral("到期日期："), DateTimePicker1 = ui::datePicker(this, "DateTimePicker1")}}),
//       ui::stretch(),
//       ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }),
//   });
//   setLayout(page);
//
// Every control gets its fixed objectName (the name INI keys, layouts and
// tests find it by). A list page's own pieces (the period bar, the grid
// menu, the settings lists' button bar) are in core/lists/ListKit.h and
// core/lists/EditListBar.h; the setters a screen's render() uses are in
// core/lists/ScreenKit.h.

#include "contract/Rules.h"
#include "core/lists/ScreenKit.h"

// What the builder makes and takes is complete here: a caller nests, adds
// to and sets the layouts, writes any control into ui::row({...}) and calls
// the controls' own members with this header alone.
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>

#include <functional>
#include <initializer_list>
#include <utility>
#include <variant>

class QMenu;

namespace ui {

using screen::named;

// ---- named controls --------------------------------------------------------

// A push button; `onClick`, when given, runs on each click.
QPushButton *button(QWidget *parent, const char *name, const QString &text,
                    const std::function<void()> &onClick = {});
// A text-only tool button, at least 60 pixels wide (the settings lists' bars).
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text,
                        const std::function<void()> &onClick = {});
// A small tool button beside a box ("...", "查找"): its text, and `hint`
// as its tooltip when given.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &text, const QString &hint = {},
                         const std::function<void()> &onClick = {});
// A tool button that opens `menu` at once when pressed (the quick-date lists).
QToolButton *menuButton(QWidget *parent, const char *name, const QString &text, QMenu *menu);
// A push button Enter presses while the dialog's focus is in a box: the
// deliberate Enter-to-save of a dialog whose foot is not dialogFoot().
QPushButton *defaultButton(QWidget *parent, const char *name, const QString &text,
                           const std::function<void()> &onClick = {});
// A label; unnamed labels are captions nobody looks up.
QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr);
// Every text box an operator types into says how much it takes: a box
// whose text is saved takes the size of the field it is saved into, from
// the contract's declared sizes (a layout's field, packets::textSize() of
// a method's text parameter, or a shared constant), so that typing stops
// where the server would refuse; a box whose text is not kept in a sized
// column (a search, a filter, a password checked and not stored, a path)
// says so with kNotSaved.
inline constexpr int kNotSaved = 0;
// A text box taking at most maxLength characters (kNotSaved: QLineEdit's
// own limit).
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength);
// A text box for the text field `field` of the packet layout it fills.
QLineEdit *lineEdit(QWidget *parent, const char *name, const QVector<FieldDef> &layout, const char *field);
// A box for a value kept in the local settings file alone (a payment
// account's id, key or title): no column behind it to take a length from,
// and the box's own width, as a settings form lays it out.
QLineEdit *settingEdit(QWidget *parent, const char *name, const QString &text = {});
// A box of several lines taking at most maxLength characters typed or
// pasted (kNotSaved: any).
QPlainTextEdit *plainTextEdit(QWidget *parent, const char *name, int maxLength);
// A money box "0.00", right-aligned, for an amount of at most the shared
// largest (a minus sign only when allowNegative). A value the screen sets
// itself is shown whole.
QLineEdit *amountBox(QWidget *parent, const char *name, bool allowNegative = false);
// The box's amount to the cent (0 while its text is no number).
double amountOf(const QLineEdit *box);
// Makes an existing box an amount box as amountBox() makes one.
void limitAmountBox(QLineEdit *box, bool allowNegative);

// ---- number boxes ------------------------------------------------------------
//
// Every box an operator types a number into is made by amountBox(),
// countBox() or rateBox(). A box shows what was typed or pasted, key for
// key: it drops no key, since the keys left would make another number
// ("2.5" kept as 25, "-3" as 3, "1e5" as 15). While its text is not a value
// for its field the box's rule shows beside it, and before anything is
// saved or sent checkNumberBoxes() (or checkNumbers()) refuses an empty,
// malformed, too precise or out-of-range value with a message naming the
// box: an empty amount is never read as 0. Boxes are read back with
// amountOf(), countOf() and rateOf(), never with the text's own
// conversions, which would take "1e5" as 100000.

// A whole-number box "0" (a quantity, a count of visits, days) from min to
// max; a negative value only when min < 0.
QLineEdit *countBox(QWidget *parent, const char *name, int min = 0, int max = rules::kMaxCount);
// A count box whose save takes the whole part of a decimal ("2.5" is
// saved as 2 and then shown as 2) instead of refusing it.
void keepWholePart(QLineEdit *box);
// The box's whole number (0 while its text is no number).
int countOf(const QLineEdit *box);
// A discount-rate box "1" (0.85 is 15 % off): at most four decimals,
// more than 0 and at most 1.
QLineEdit *rateBox(QWidget *parent, const char *name);
// The box's rate to four decimals (0 while its text is no number).
double rateOf(const QLineEdit *box);
// Narrows the range a number box accepts on a save (an amount box takes
// 0 .. the largest amount, or from minus it with allowNegative; a count
// box what countBox() was given). For an amount, min and max are yuan.
void setNumberRange(QLineEdit *box, double min, double max);
// Whether the box is one of the shared number boxes (or a spinBox()).
bool isNumberBox(const QWidget *box);
// What a refusal calls the box: the caption given here, else the label
// that names it where it stands (its buddy, its form line's caption, the
// grid cell or the row's label left of it), without "：" and spaces.
void setNumberCaption(QWidget *box, const QString &caption);
QString numberCaption(const QWidget *box);
// What is wrong with the box's text for its field, the box named by
// `caption` ("消费数量"); empty when it holds a number in range. A box
// that is not a number box passes.
QString numberRefusal(const QWidget *box, const QString &caption);
// The boxes in order: the first refusal is shown, that box takes the focus
// with its text selected, and false comes back; true when all hold numbers.
bool checkNumbers(std::initializer_list<std::pair<QLineEdit *, QString>> boxes);
// The number boxes (spinBox()es too) an operator can type into in `window`
// (its own, enabled, not read-only, on the page shown), in the order they
// were made.
QList<QWidget *> numberBoxes(const QWidget *window);
// Whether every one of the boxes the operator can type into holds a value
// its save takes (what numberRefusal() passes). A total or a change a dialog shows as the
// operator types is worked out of its boxes only then, and is shown empty
// otherwise: never from a value the save refuses.
bool holdNumbers(std::initializer_list<const QWidget *> boxes);
// checkNumbers() over numberBoxes(window), each named by numberCaption():
// the first thing a save does.
bool checkNumberBoxes(const QWidget *window);
// Refuses a total a dialog composes of its boxes (rent plus deposit, a
// price times a count) beyond the largest amount, with the message of
// rules::totalRefusal() naming the total and the limit; `focus` then takes
// the focus. True when the total fits.
bool checkTotal(QWidget *focus, const QString &what, std::optional<Money> total);
// The largest amount, as a box and a refusal write it ("99999999.99").
QString maxAmountText();
// A date box "yyyy-MM-dd" with its calendar, on `date` (today when not valid).
QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &date = QDate());
// A drop-down list, or an editable combo.
QComboBox *comboBox(QWidget *parent, const char *name, bool editable = false);
// A drop-down list as wide as its items, with no floor: a choice in a grid
// cell, a filter bar's, a settings form's.
QComboBox *compactComboBox(QWidget *parent, const char *name, bool editable = false);
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, bool checked = false);
QRadioButton *radioButton(QWidget *parent, const char *name, const QString &text, bool checked = false);
// A whole-number box from min to max showing `value` (QSpinBox's own 0 to 99
// when no range is given). Like the number boxes above it keeps every key
// typed, and checkNumberBoxes() refuses it while its text is no number in
// its range.
QSpinBox *spinBox(QWidget *parent, const char *name, int min = 0, int max = 99, int value = 0);
// The same for a number with `decimals` places from min to max, stepping by
// `step` (a work day's length, 0.5 at a time).
QDoubleSpinBox *decimalSpinBox(QWidget *parent, const char *name, int decimals, double min, double max, double step);
// A time box in `format`, on `time` (midnight when not given).
QTimeEdit *timeBox(QWidget *parent, const char *name, const QString &format = QStringLiteral("HH:mm:ss"),
                   const QTime &time = QTime(0, 0));

// ---- layouts -----------------------------------------------------------------

struct Stretch {
    int factor = 1;
};
struct Spacing {
    int size = 0;
};
inline Stretch stretch(int factor = 1) { return {factor}; }
inline Spacing spacing(int size) { return {size}; }

// A widget a row or a column gives a share of the spare room (its stretch
// factor) or places by `align` in its cell.
struct Stretched {
    QWidget *widget = nullptr;
    int factor = 0;
    Qt::Alignment align = {};
};
inline Stretched stretched(QWidget *widget, int factor = 1, Qt::Alignment align = {})
{
    return {widget, factor, align};
}

// What a row or a column holds: a widget, a layout (which it then owns), a
// stretch or a fixed space. A null widget or layout is skipped.
using Item = std::variant<QWidget *, QLayout *, Stretch, Spacing, Stretched>;

QHBoxLayout *row(std::initializer_list<Item> items);
QVBoxLayout *column(std::initializer_list<Item> items);
// Adds the items to an existing box (a layout set on a widget already).
void add(QBoxLayout *box, std::initializer_list<Item> items);
// Caption and field per line; an empty caption spans the field over both.
QFormLayout *form(std::initializer_list<std::pair<QString, Item>> lines);
// Caption and field pairs, perLine of them to a line: each caption a label
// in an even column (aligned by captionAlign), its field beside it, from
// row 0 of `into` (a new grid when none is given).
QGridLayout *captionGrid(QWidget *owner, std::initializer_list<std::pair<QString, QWidget *>> pairs, int perLine = 1,
                         Qt::Alignment captionAlign = {}, QGridLayout *into = nullptr);
// A titled group holding `content`.
QGroupBox *group(QWidget *parent, const QString &title, QLayout *content, const char *name = nullptr);
// A titled group whose content the caller lays in later (its controls are
// made with the group as their parent).
QGroupBox *groupBox(QWidget *parent, const QString &title = {}, const char *name = nullptr);
// One widget or layout of a grid, at row and column, over rowSpan lines and
// columnSpan columns, placed by `align` in its cell.
struct Cell {
    std::variant<QWidget *, QLayout *> item;
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment align = {};
};
// A grid written as its cells; a null widget or layout is skipped.
QGridLayout *grid(std::initializer_list<Cell> cells);
// The widgets in reading order, perLine to a line (a panel of buttons, a
// block of check boxes).
QGridLayout *tiles(const QList<QWidget *> &widgets, int perLine);
// Sets `layout` on `widget` (a panel, a page, a group) and hands it back, so
// that a widget's layout is written where the widget is made.
template <class L>
L *on(QWidget *widget, L *layout)
{
    widget->setLayout(layout);
    return layout;
}

// ---- the foot of a dialog --------------------------------------------------------

struct Foot {
    QPushButton *ok = nullptr;
    QPushButton *exit = nullptr;
};
// Right-aligned "Button1" with okText, running onOk, and "Button2"
// "退出(Esc)", which rejects the dialog. Only with okAutoDefault does Enter
// press Button1. `out`, when given, receives the two buttons.
QHBoxLayout *dialogFoot(QDialog *dialog, const QString &okText, const std::function<void()> &onOk,
                        Foot *out = nullptr, bool okAutoDefault = false);
// The same two buttons for an owner that wires them itself (no clicks connected).
QHBoxLayout *footButtons(QWidget *owner, const QString &okText, Foot &out, bool okAutoDefault = false);
// As dialogFoot with okAutoDefault, and Enter on a focused "Button2" leaves
// too: the foot of the dialogs where Enter presses the focused button.
QHBoxLayout *enterFoot(QDialog *dialog, const QString &okText, const std::function<void()> &onOk, Foot &out);

} // namespace ui
