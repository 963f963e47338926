#include "core/lists/UiBuilder.h"

#include "core/lists/ListKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>
#include <QKeyEvent>
#include <QFocusEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace ui {

namespace {

// Runs `onClick`, when given, on each click of `b`, for as long as `parent` lives.
template <class Button>
Button *whenClicked(Button *b, QWidget *parent, const std::function<void()> &onClick)
{
    if (onClick)
        QObject::connect(b, &Button::clicked, parent, [onClick] { onClick(); });
    return b;
}

// No dialog's default, yet pressed by Enter or Return while it has the
// focus (Tab to "保存", Enter), once per key press: a held key's repeats
// press nothing more. An Enter typed in a box never reaches it.
class FocusEnterButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!enter || autoDefault() || isDefault()) {
            QPushButton::keyPressEvent(e);
            return;
        }
        e->accept();
        if (!e->isAutoRepeat())
            click();
    }
};

QPushButton *plainButton(QWidget *parent, const char *name, const QString &text)
{
    // In a dialog Qt makes a push button auto-default and the first one the
    // dialog's default: an Enter typed in a box would run the box's own
    // action and press that button as well (a scanned code searched twice).
    auto *b = named(static_cast<QPushButton *>(new FocusEnterButton(text, parent)), name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

QPushButton *button(QWidget *parent, const char *name, const QString &text, const std::function<void()> &onClick)
{
    return whenClicked(plainButton(parent, name, text), parent, onClick);
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const std::function<void()> &onClick)
{
    QToolButton *b = speedButton(parent, name, text, QString(), onClick);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    return b;
}

QToolButton *speedButton(QWidget *parent, const char *name, const QString &text, const QString &hint,
                         const std::function<void()> &onClick)
{
    auto *b = whenClicked(named(new QToolButton(parent), name), parent, onClick);
    b->setText(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QToolButton *menuButton(QWidget *parent, const char *name, const QString &text, QMenu *menu)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMenu(menu);
    return b;
}

QPushButton *defaultButton(QWidget *parent, const char *name, const QString &text, const std::function<void()> &onClick)
{
    QPushButton *b = button(parent, name, text, onClick);
    b->setAutoDefault(true);
    return b;
}

QLabel *label(QWidget *parent, const QString &text, const char *name)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

namespace {

// Room for a name, a phone number or a date and time as typed: a box no
// narrower than this many wide (CJK) characters.
constexpr int kBoxChars = 11;

void keepSaneWidth(QWidget *box)
{
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QChar(0x6C49)) * kBoxChars);
}

} // namespace

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = named(new QLineEdit(parent), name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    keepSaneWidth(e);
    return e;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QVector<FieldDef> &layout, const char *field)
{
    auto *e = named(new QLineEdit(parent), name);
    screen::limitTo(e, layout, field);
    return e;
}

QLineEdit *settingEdit(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLineEdit(text, parent), name);
}

QPlainTextEdit *plainTextEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = named(new QPlainTextEdit(parent), name);
    e->setTabChangesFocus(true); // Tab goes on to the next box (and to "保存"), no tab character
    if (maxLength > 0)
        screen::limitTo(e, maxLength);
    return e;
}

namespace {

// What a number box is, carried on the box itself so that a check and a
// look over a dialog can tell one.
const char kKind[] = "numberKind";
const char kMin[] = "numberMin";
const char kMax[] = "numberMax";
const char kCaption[] = "numberCaption";
const char kWholePart[] = "numberWholePart";
const char kAmount[] = "amount";
const char kCount[] = "count";
const char kRate[] = "rate";
const char kSpin[] = "spin"; // a spinBox(): a count with its own range

QByteArray kindOf(const QWidget *box)
{
    return box->property(kKind).toByteArray();
}

const QAbstractSpinBox *spinOf(const QWidget *box)
{
    return kindOf(box) == kSpin ? qobject_cast<const QAbstractSpinBox *>(box) : nullptr;
}

// The box's text as the operator sees it.
QString textOf(const QWidget *box)
{
    if (const QAbstractSpinBox *spin = spinOf(box))
        return spin->text();
    auto *e = qobject_cast<const QLineEdit *>(box);
    return e ? e->text() : QString();
}

double minOf(const QWidget *box)
{
    if (auto *spin = qobject_cast<const QSpinBox *>(spinOf(box)))
        return spin->minimum();
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(spinOf(box)))
        return spin->minimum();
    return box->property(kMin).toDouble();
}

double maxOf(const QWidget *box)
{
    if (auto *spin = qobject_cast<const QSpinBox *>(spinOf(box)))
        return spin->maximum();
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(spinOf(box)))
        return spin->maximum();
    return box->property(kMax).toDouble();
}

// The places after the point a kind keeps: an amount's cents, a rate's
// four, none for a count.
int placesOf(const QByteArray &kind)
{
    if (kind == kAmount)
        return 2;
    return kind == kRate ? 4 : 0;
}

// The places after the point `box` keeps: its kind's, a decimal spin box's own.
int placesOf(const QWidget *box)
{
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(spinOf(box)))
        return spin->decimals();
    return placesOf(kindOf(box));
}

// "两位小数" as a refusal says it.
QString placesWord(int places)
{
    switch (places) {
    case 1: return QStringLiteral("一");
    case 2: return QStringLiteral("两");
    case 4: return QStringLiteral("四");
    }
    return QString::number(places);
}

// The box's rule, shown while its text is not a value for it and on hovering.
QString ruleOf(const QWidget *box)
{
    const QByteArray kind = kindOf(box);
    const double min = minOf(box);
    if (kind == kAmount)
        return min < 0 ? QStringLiteral("只能输入金额（可为负数），最多两位小数") : QStringLiteral("只能输入金额，最多两位小数");
    if (kind == kRate)
        return QStringLiteral("只能输入0到1之间的折扣率，最多四位小数（0.85即8.5折）");
    return min < 0 ? QStringLiteral("只能输入整数（可为负数）") : QStringLiteral("只能输入整数");
}

// A number as an operator writes one: digits with at most one point and a
// leading minus; no exponent, no grouping, no other sign.
const QRegularExpression &decimalForm()
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    return re;
}

int placesIn(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// What the box's text is as its field's value: why not, or the value.
struct Reading {
    QString refusal; // empty: `value` is the box's value
    double value = 0;
};

Reading readBox(const QWidget *box, const QString &caption)
{
    Reading r;
    const QByteArray kind = kindOf(box) == kSpin ? QByteArray(kCount) : kindOf(box);
    const QString text = textOf(box).trimmed();
    if (text.isEmpty()) {
        r.refusal = QStringLiteral("请输入%1！").arg(caption);
        return r;
    }
    if (!decimalForm().match(text).hasMatch()) {
        r.refusal = QStringLiteral("%1“%2”不是有效的数字，请重新输入！").arg(caption, text);
        return r;
    }
    const bool wholePart = box->property(kWholePart).toBool();
    const int places = placesOf(box);
    if (placesIn(text) > places && !(kind == kCount && wholePart)) {
        r.refusal = places == 0 ? QStringLiteral("%1“%2”不是整数，请输入整数！").arg(caption, text)
                                : QStringLiteral("%1“%2”最多只能有%3位小数，请重新输入！").arg(caption, text, placesWord(places));
        return r;
    }
    bool ok = false;
    r.value = text.toDouble(&ok);
    if (!ok || !std::isfinite(r.value))
        r.refusal = QStringLiteral("%1“%2”不是有效的数字，请重新输入！").arg(caption, text);
    else if (kind == kCount && wholePart)
        r.value = std::trunc(r.value);
    return r;
}

// The box's value as its text writes it, or 0 while the text is no number
// (a total worked out as the operator types). A save reads a box only
// after numberRefusal() passed it.
double valueOf(const QLineEdit *box)
{
    const QString text = box->text().trimmed();
    if (!decimalForm().match(text).hasMatch())
        return 0;
    const double v = text.toDouble();
    if (!std::isfinite(v))
        return 0;
    return kindOf(box) == kCount ? std::trunc(v) : v;
}

void makeNumberBox(QLineEdit *box, const char *kind, double min, double max)
{
    const bool first = box->property(kKind).isNull();
    box->setProperty(kKind, QByteArray(kind));
    box->setProperty(kMin, min);
    box->setProperty(kMax, max);
    // No validator and no length: a key it refused would leave the others
    // to make another number ("2.5" typed as 25, "-3" as 3). What is typed
    // stays as typed, and a save refuses what is not a value for the box.
    box->setValidator(nullptr);
    box->setMaxLength(32767); // QLineEdit's own default
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (box->toolTip().isEmpty() || !first)
        box->setToolTip(ruleOf(box));
    if (first)
        QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
            if (!text.trimmed().isEmpty() && !readBox(box, QString()).refusal.isEmpty())
                QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), ruleOf(box), box);
        });
}

// "12.5" for 12.5, "100000" for a count: the bound as a refusal names it.
QString boundText(double v)
{
    return QString::number(v, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// The text of the label that names `box` where it stands: its buddy, the
// caption of its form line, the cell left of it in a grid, or the label
// just before it in a row; without "：" and spaces.
QString labelText(const QLabel *l)
{
    QString t = l->text();
    t.remove(QRegularExpression(QStringLiteral("[：:\\s\\x{3000}]")));
    return t;
}

QString layoutCaption(const QLayout *layout, const QWidget *box)
{
    if (!layout)
        return QString();
    if (auto *f = qobject_cast<const QFormLayout *>(layout)) {
        if (auto *l = qobject_cast<QLabel *>(f->labelForField(const_cast<QWidget *>(box))))
            return labelText(l);
    }
    const int at = layout->indexOf(box);
    if (at >= 0) {
        if (auto *g = qobject_cast<const QGridLayout *>(layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            g->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
            if (column > 0)
                if (QLayoutItem *left = g->itemAtPosition(row, column - 1))
                    if (auto *l = qobject_cast<QLabel *>(left->widget()))
                        return labelText(l);
        } else if (at > 0) {
            if (auto *l = qobject_cast<QLabel *>(layout->itemAt(at - 1)->widget()))
                return labelText(l);
        }
        return QString();
    }
    for (int i = 0; i < layout->count(); ++i) {
        const QString c = layoutCaption(layout->itemAt(i)->layout(), box);
        if (!c.isEmpty())
            return c;
    }
    return QString();
}

} // namespace

void limitAmountBox(QLineEdit *box, bool allowNegative)
{
    const double max = rules::maxAmount().toDouble();
    makeNumberBox(box, kAmount, allowNegative ? -max : 0, max);
}

QLineEdit *amountBox(QWidget *parent, const char *name, bool allowNegative)
{
    auto *e = named(new QLineEdit(QStringLiteral("0.00"), parent), name);
    limitAmountBox(e, allowNegative);
    return e;
}

double amountOf(const QLineEdit *box)
{
    return qRound64(valueOf(box) * 100) / 100.0;
}

QLineEdit *countBox(QWidget *parent, const char *name, int min, int max)
{
    auto *e = named(new QLineEdit(QString::number(std::max(min, 0)), parent), name);
    makeNumberBox(e, kCount, min, max);
    return e;
}

void keepWholePart(QLineEdit *box)
{
    box->setProperty(kWholePart, true);
}

int countOf(const QLineEdit *box)
{
    const double n = valueOf(box);
    return int(std::clamp<double>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QLineEdit *rateBox(QWidget *parent, const char *name)
{
    auto *e = named(new QLineEdit(QStringLiteral("1"), parent), name);
    makeNumberBox(e, kRate, 0, 1);
    return e;
}

double rateOf(const QLineEdit *box)
{
    return std::round(valueOf(box) * 10000.0) / 10000.0;
}

void setNumberRange(QLineEdit *box, double min, double max)
{
    box->setProperty(kMin, min);
    box->setProperty(kMax, max);
    box->setToolTip(ruleOf(box));
}

bool isNumberBox(const QWidget *box)
{
    return box && !kindOf(box).isEmpty();
}

void setNumberCaption(QWidget *box, const QString &caption)
{
    box->setProperty(kCaption, caption);
}

QString numberCaption(const QWidget *box)
{
    const QString own = box->property(kCaption).toString();
    if (!own.isEmpty())
        return own;
    for (const QLabel *l : box->window()->findChildren<QLabel *>())
        if (l->buddy() == box)
            return labelText(l);
    return box->parentWidget() ? layoutCaption(box->parentWidget()->layout(), box) : QString();
}

QString maxAmountText()
{
    return rules::maxAmount().toText();
}

QString numberRefusal(const QWidget *box, const QString &caption)
{
    const QByteArray kind = kindOf(box);
    if (kind.isEmpty())
        return QString();
    const Reading r = readBox(box, caption);
    if (!r.refusal.isEmpty())
        return r.refusal;
    const QString text = textOf(box).trimmed();
    const double v = r.value;
    const double min = minOf(box);
    const double max = maxOf(box);
    if (kind == kRate) {
        if (!(v > 0) || v > 1)
            return QStringLiteral("%1“%2”不正确：折扣率应大于0且不大于1（0.85即8.5折，1为无折扣）！").arg(caption, text);
        return QString();
    }
    if (kind == kAmount) {
        // Far beyond any amount: named as typed, never converted.
        if (!(std::fabs(v) < 1e12))
            return v > 0      ? QStringLiteral("%1“%2”超过了允许的最大金额%3元！").arg(caption, text, Money::fromDouble(max).toText())
                   : min == 0 ? QStringLiteral("%1不能为负数！").arg(caption)
                              : QStringLiteral("%1“%2”小于允许的最小金额%3元！").arg(caption, text, Money::fromDouble(min).toText());
        const Money m = Money::fromDouble(v);
        if (m > Money::fromDouble(max))
            return QStringLiteral("%1%2元超过了允许的最大金额%3元！").arg(caption, m.toText(), Money::fromDouble(max).toText());
        if (m < Money::fromDouble(min))
            return min == 0 ? QStringLiteral("%1不能为负数！").arg(caption)
                            : QStringLiteral("%1%2元小于允许的最小金额%3元！").arg(caption, m.toText(), Money::fromDouble(min).toText());
        return QString();
    }
    if (v > max)
        return QStringLiteral("%1“%2”超出范围：不能大于%3！").arg(caption, text, boundText(max));
    if (v < min)
        return min == 0 ? QStringLiteral("%1不能为负数！").arg(caption)
                        : QStringLiteral("%1“%2”超出范围：不能小于%3！").arg(caption, text, boundText(min));
    return QString();
}

namespace {

// Shows the refusal and hands the box back for retyping; a whole-part box
// that passes shows the whole number it will be saved as.
bool passes(QWidget *box, const QString &caption)
{
    const QString refusal = numberRefusal(box, caption);
    auto *edit = qobject_cast<QLineEdit *>(box);
    if (refusal.isEmpty()) {
        if (edit && box->property(kWholePart).toBool()) {
            const QString whole = QString::number(countOf(edit));
            if (edit->text() != whole)
                edit->setText(whole);
        }
        return true;
    }
    msg::info(refusal);
    box->setFocus();
    if (edit)
        edit->selectAll();
    else if (auto *spin = qobject_cast<QSpinBox *>(box))
        spin->selectAll();
    return false;
}

} // namespace

bool checkNumbers(std::initializer_list<std::pair<QLineEdit *, QString>> boxes)
{
    for (const auto &[box, caption] : boxes)
        if (!passes(box, caption))
            return false;
    return true;
}

bool holdNumbers(std::initializer_list<const QWidget *> boxes)
{
    return std::all_of(boxes.begin(), boxes.end(), [](const QWidget *box) {
        // A box the operator cannot type into holds what the screen put
        // there, which no save refuses.
        const auto *edit = qobject_cast<const QLineEdit *>(box);
        const auto *spin = qobject_cast<const QAbstractSpinBox *>(box);
        const bool typed = box->isEnabled() && !(edit && edit->isReadOnly()) && !(spin && spin->isReadOnly());
        return !typed || numberRefusal(box, QString()).isEmpty();
    });
}

QList<QWidget *> numberBoxes(const QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *box : window->findChildren<QWidget *>()) {
        if (box->window() != window || !isNumberBox(box) || !box->isEnabled() || !box->isVisibleTo(window))
            continue;
        auto *edit = qobject_cast<QLineEdit *>(box);
        auto *spin = qobject_cast<QAbstractSpinBox *>(box);
        if ((edit && !edit->isReadOnly()) || (spin && !spin->isReadOnly()))
            out << box;
    }
    return out;
}

bool checkNumberBoxes(const QWidget *window)
{
    for (QWidget *box : numberBoxes(window))
        if (!passes(box, numberCaption(box)))
            return false;
    return true;
}

bool checkTotal(QWidget *focus, const QString &what, std::optional<Money> total)
{
    const QString refusal = rules::totalRefusal(what, total);
    if (refusal.isEmpty())
        return true;
    msg::info(refusal);
    if (focus)
        focus->setFocus();
    return false;
}

QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &date)
{
    auto *d = named(new QDateEdit(date.isValid() ? date : Clock::today(), parent), name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QComboBox *comboBox(QWidget *parent, const char *name, bool editable)
{
    QComboBox *c = compactComboBox(parent, name, editable);
    keepSaneWidth(c);
    return c;
}

QComboBox *compactComboBox(QWidget *parent, const char *name, bool editable)
{
    auto *c = named(new QComboBox(parent), name);
    c->setEditable(editable);
    return c;
}

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *c = named(new QCheckBox(text, parent), name);
    c->setChecked(checked);
    return c;
}

QRadioButton *radioButton(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *r = named(new QRadioButton(text, parent), name);
    r->setChecked(checked);
    return r;
}

namespace {

// A spin box that keeps every key typed: a key QSpinBox would refuse ("."
// in "2.5", "-" where no negative fits) stays, and so does the text when
// the focus leaves or Enter is pressed, where QSpinBox would put back the
// last value it held. value() stays the last value in range while the text
// is none, and a save refuses the box then (checkNumberBoxes()), so that
// what is saved is always what the box shows.
template <class Base>
class TypedSpinBox final : public Base {
public:
    using Base::Base;

    bool holdsValue() const
    {
        QString t = this->text();
        int pos = 0;
        return validate(t, pos) == QValidator::Acceptable;
    }

protected:
    // Only a plain number is a value: QSpinBox would also read "1,5" as 15,
    // taking the comma for a thousands separator.
    QValidator::State validate(QString &input, int &pos) const override
    {
        if (!plainForm(input.trimmed()))
            return QValidator::Intermediate;
        const QValidator::State state = Base::validate(input, pos);
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }
    void fixup(QString &) const override {}
    void focusOutEvent(QFocusEvent *event) override
    {
        if (holdsValue()) {
            Base::focusOutEvent(event);
            return;
        }
        this->lineEdit()->event(event);
        QWidget::focusOutEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !holdsValue()) {
            QToolTip::showText(this->mapToGlobal(QPoint(0, this->height())), ruleOf(this), this);
            event->accept();
            return;
        }
        Base::keyPressEvent(event);
    }

private:
    bool plainForm(const QString &text) const
    {
        if constexpr (std::is_same_v<Base, QDoubleSpinBox>) {
            return decimalForm().match(text).hasMatch() && placesIn(text) <= this->decimals();
        } else {
            static const QRegularExpression whole(QStringLiteral("^-?\\d+$"));
            return whole.match(text).hasMatch();
        }
    }
};

} // namespace

QSpinBox *spinBox(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *s = named(new TypedSpinBox<QSpinBox>(parent), name);
    s->setProperty(kKind, QByteArray(kSpin));
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QDoubleSpinBox *decimalSpinBox(QWidget *parent, const char *name, int decimals, double min, double max, double step)
{
    auto *s = named(new TypedSpinBox<QDoubleSpinBox>(parent), name);
    s->setProperty(kKind, QByteArray(kSpin));
    s->setLocale(QLocale::c()); // a point for the decimals, as every other box
    s->setDecimals(decimals);
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

QTimeEdit *timeBox(QWidget *parent, const char *name, const QString &format, const QTime &time)
{
    auto *t = named(new QTimeEdit(time, parent), name);
    t->setDisplayFormat(format);
    return t;
}

void add(QBoxLayout *box, std::initializer_list<Item> items)
{
    for (const Item &item : items) {
        if (auto *w = std::get_if<QWidget *>(&item)) {
            if (*w)
                box->addWidget(*w);
        } else if (auto *l = std::get_if<QLayout *>(&item)) {
            if (*l)
                box->addLayout(*l);
        } else if (auto *s = std::get_if<Stretch>(&item)) {
            box->addStretch(s->factor);
        } else if (auto *sp = std::get_if<Spacing>(&item)) {
            box->addSpacing(sp->size);
        } else if (auto *st = std::get_if<Stretched>(&item)) {
            if (st->widget)
                box->addWidget(st->widget, st->factor, st->align);
        }
    }
}

QHBoxLayout *row(std::initializer_list<Item> items)
{
    auto *h = new QHBoxLayout;
    add(h, items);
    return h;
}

QVBoxLayout *column(std::initializer_list<Item> items)
{
    auto *v = new QVBoxLayout;
    add(v, items);
    return v;
}

QFormLayout *form(std::initializer_list<std::pair<QString, Item>> lines)
{
    auto *f = new QFormLayout;
    for (const auto &[caption, item] : lines) {
        if (auto *w = std::get_if<QWidget *>(&item)) {
            if (!*w)
                continue;
            if (caption.isEmpty())
                f->addRow(*w);
            else
                f->addRow(caption, *w);
        } else if (auto *l = std::get_if<QLayout *>(&item)) {
            if (!*l)
                continue;
            if (caption.isEmpty())
                f->addRow(*l);
            else
                f->addRow(caption, *l);
        } else if (auto *sp = std::get_if<Spacing>(&item)) {
            f->addItem(new QSpacerItem(0, sp->size));
        }
    }
    return f;
}

QGridLayout *captionGrid(QWidget *owner, std::initializer_list<std::pair<QString, QWidget *>> pairs, int perLine,
                         Qt::Alignment captionAlign, QGridLayout *into)
{
    QGridLayout *g = into ? into : new QGridLayout;
    int i = 0;
    for (const auto &[caption, w] : pairs) {
        g->addWidget(label(owner, caption), i / perLine, (i % perLine) * 2, captionAlign);
        g->addWidget(w, i / perLine, (i % perLine) * 2 + 1);
        ++i;
    }
    return g;
}

QGridLayout *tiles(const QList<QWidget *> &widgets, int perLine)
{
    auto *g = new QGridLayout;
    for (int i = 0; i < widgets.size(); ++i)
        g->addWidget(widgets[i], i / perLine, i % perLine);
    return g;
}

QGroupBox *groupBox(QWidget *parent, const QString &title, const char *name)
{
    auto *g = new QGroupBox(title, parent);
    if (name)
        g->setObjectName(QString::fromLatin1(name));
    return g;
}

QGridLayout *grid(std::initializer_list<Cell> cells)
{
    auto *g = new QGridLayout;
    for (const Cell &c : cells) {
        if (auto *w = std::get_if<QWidget *>(&c.item)) {
            if (*w)
                g->addWidget(*w, c.row, c.column, c.rowSpan, c.columnSpan, c.align);
        } else if (auto *l = std::get_if<QLayout *>(&c.item)) {
            if (*l)
                g->addLayout(*l, c.row, c.column, c.rowSpan, c.columnSpan, c.align);
        }
    }
    return g;
}

QGroupBox *group(QWidget *parent, const QString &title, QLayout *content, const char *name)
{
    QGroupBox *g = groupBox(parent, title, name);
    g->setLayout(content);
    return g;
}

QHBoxLayout *footButtons(QWidget *owner, const QString &okText, Foot &out, bool okAutoDefault)
{
    out.ok = plainButton(owner, "Button1", okText);
    out.ok->setAutoDefault(okAutoDefault);
    out.exit = plainButton(owner, "Button2", QStringLiteral("退出(Esc)"));
    return row({stretch(), out.ok, out.exit});
}

QHBoxLayout *dialogFoot(QDialog *dialog, const QString &okText, const std::function<void()> &onOk, Foot *out,
                        bool okAutoDefault)
{
    Foot f;
    QHBoxLayout *h = footButtons(dialog, okText, f, okAutoDefault);
    if (onOk)
        QObject::connect(f.ok, &QPushButton::clicked, dialog, [onOk] { onOk(); });
    QObject::connect(f.exit, &QPushButton::clicked, dialog, &QDialog::reject);
    if (out)
        *out = f;
    return h;
}

QHBoxLayout *enterFoot(QDialog *dialog, const QString &okText, const std::function<void()> &onOk, Foot &out)
{
    QHBoxLayout *h = dialogFoot(dialog, okText, onOk, &out, true);
    out.exit->setAutoDefault(true);
    return h;
}

} // namespace ui
