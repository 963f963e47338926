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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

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

} // namespace

QPushButton *button(QWidget *parent, const char *name, const QString &text, const std::function<void()> &onClick)
{
    // In a dialog Qt makes a push button auto-default and the first one the
    // dialog's default: an Enter typed in a box would run the box's own
    // action and press that button as well (a scanned code searched twice).
    auto *b = whenClicked(named(new QPushButton(text, parent), name), parent, onClick);
    b->setAutoDefault(false);
    return b;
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
const char kAmount[] = "amount";
const char kCount[] = "count";
const char kRate[] = "rate";

QByteArray kindOf(const QLineEdit *box)
{
    return box->property(kKind).toByteArray();
}

// The box's rule, shown when a key is refused and on hovering.
QString ruleOf(const QLineEdit *box)
{
    const QByteArray kind = kindOf(box);
    const double min = box->property(kMin).toDouble();
    if (kind == kAmount)
        return min < 0 ? QStringLiteral("只能输入金额（可为负数），最多两位小数") : QStringLiteral("只能输入金额，最多两位小数");
    if (kind == kRate)
        return QStringLiteral("只能输入0到1之间的折扣率，最多四位小数（0.85即8.5折）");
    return min < 0 ? QStringLiteral("只能输入整数（可为负数）") : QStringLiteral("只能输入整数");
}

void makeNumberBox(QLineEdit *box, const char *kind, const QString &pattern, double min, double max)
{
    const bool first = box->property(kKind).isNull();
    box->setProperty(kKind, QByteArray(kind));
    box->setProperty(kMin, min);
    box->setProperty(kMax, max);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (box->toolTip().isEmpty() || !first)
        box->setToolTip(ruleOf(box));
    if (first)
        QObject::connect(box, &QLineEdit::inputRejected, box, [box] {
            QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), ruleOf(box), box);
        });
}

int digitsOf(qint64 n)
{
    return int(QString::number(n < 0 ? -n : n).size());
}

QString countPattern(int min, int max)
{
    return (min < 0 ? QStringLiteral("-?") : QString())
        + QStringLiteral("\\d{0,%1}").arg(std::max(digitsOf(min), digitsOf(max)));
}

// "12.5" for 12.5, "100000" for a count: the bound as a refusal names it.
QString boundText(double v)
{
    return QString::number(v, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

void limitAmountBox(QLineEdit *box, bool allowNegative)
{
    // Eight digits before the point: rules::maxAmount().
    const QString pattern = (allowNegative ? QStringLiteral("-?") : QString()) + QStringLiteral("\\d{0,8}(\\.\\d{0,2})?");
    const double max = rules::maxAmount().toDouble();
    makeNumberBox(box, kAmount, pattern, allowNegative ? -max : 0, max);
    box->setMaxLength(allowNegative ? 12 : 11);
}

QLineEdit *amountBox(QWidget *parent, const char *name, bool allowNegative)
{
    auto *e = named(new QLineEdit(QStringLiteral("0.00"), parent), name);
    // What the operator types stops at the shared largest amount. An amount
    // the screen fills in itself (a stored deposit, a total) may be longer
    // and is shown whole: the validator alone holds the typing, so no
    // length cuts it.
    limitAmountBox(e, allowNegative);
    e->setMaxLength(32767); // QLineEdit's own default
    return e;
}

double amountOf(const QLineEdit *box)
{
    return qRound64(box->text().toDouble() * 100) / 100.0;
}

QLineEdit *countBox(QWidget *parent, const char *name, int min, int max)
{
    auto *e = named(new QLineEdit(QString::number(std::max(min, 0)), parent), name);
    makeNumberBox(e, kCount, countPattern(min, max), min, max);
    return e;
}

int countOf(const QLineEdit *box)
{
    const qint64 n = box->text().trimmed().toLongLong();
    return int(std::clamp<qint64>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QLineEdit *rateBox(QWidget *parent, const char *name)
{
    auto *e = named(new QLineEdit(QStringLiteral("1"), parent), name);
    makeNumberBox(e, kRate, QStringLiteral("\\d?(\\.\\d{0,4})?"), 0, 1);
    return e;
}

double rateOf(const QLineEdit *box)
{
    return std::round(box->text().trimmed().toDouble() * 10000.0) / 10000.0;
}

void setNumberRange(QLineEdit *box, double min, double max)
{
    const QByteArray kind = kindOf(box);
    box->setProperty(kMin, min);
    box->setProperty(kMax, max);
    if (kind == kCount)
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(countPattern(int(min), int(max))), box));
    box->setToolTip(ruleOf(box));
}

bool isNumberBox(const QLineEdit *box)
{
    return box && !kindOf(box).isEmpty() && box->validator();
}

QString maxAmountText()
{
    return rules::maxAmount().toText();
}

QString numberRefusal(const QLineEdit *box, const QString &caption)
{
    const QByteArray kind = kindOf(box);
    if (kind.isEmpty())
        return QString();
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return QStringLiteral("请输入%1！").arg(caption);
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QStringLiteral("%1“%2”不是有效的数字，请重新输入！").arg(caption, text);
    const double min = box->property(kMin).toDouble();
    const double max = box->property(kMax).toDouble();
    if (kind == kRate) {
        if (!(v > 0) || v > 1)
            return QStringLiteral("%1“%2”不正确：折扣率应大于0且不大于1（0.85即8.5折，1为无折扣）！").arg(caption, text);
        return QString();
    }
    if (kind == kAmount) {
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

bool checkNumbers(std::initializer_list<std::pair<QLineEdit *, QString>> boxes)
{
    for (const auto &[box, caption] : boxes) {
        const QString refusal = numberRefusal(box, caption);
        if (refusal.isEmpty())
            continue;
        msg::info(refusal);
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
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

QSpinBox *spinBox(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *s = named(new QSpinBox(parent), name);
    s->setRange(min, max);
    s->setValue(value);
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
    out.ok = named(new QPushButton(okText, owner), "Button1");
    if (!okAutoDefault)
        out.ok->setAutoDefault(false);
    out.exit = named(new QPushButton(QStringLiteral("退出(Esc)"), owner), "Button2");
    out.exit->setAutoDefault(false);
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
