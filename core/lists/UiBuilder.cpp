#include "core/lists/UiBuilder.h"

#include "core/lists/ListKit.h"
#include "platform/base/Clock.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

namespace ui {

QPushButton *button(QWidget *parent, const char *name, const QString &text, const std::function<void()> &onClick)
{
    // In a dialog Qt makes a push button auto-default and the first one the
    // dialog's default: an Enter typed in a box would run the box's own
    // action and press that button as well (a scanned code searched twice).
    auto *b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    if (onClick)
        QObject::connect(b, &QPushButton::clicked, parent, [onClick] { onClick(); });
    return b;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const std::function<void()> &onClick)
{
    auto *b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    if (onClick)
        QObject::connect(b, &QToolButton::clicked, parent, [onClick] { onClick(); });
    return b;
}

QLabel *label(QWidget *parent, const QString &text, const char *name)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = named(new QLineEdit(parent), name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void limitAmountBox(QLineEdit *box, bool allowNegative)
{
    // Eight digits before the point: rules::maxAmount().
    const QString pattern = (allowNegative ? QStringLiteral("-?") : QString()) + QStringLiteral("\\d{0,8}(\\.\\d{0,2})?");
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), box));
    box->setMaxLength(allowNegative ? 12 : 11);
}

QLineEdit *amountBox(QWidget *parent, const char *name, bool allowNegative)
{
    auto *e = named(new QLineEdit(QStringLiteral("0.00"), parent), name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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

QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &date)
{
    auto *d = named(new QDateEdit(date.isValid() ? date : Clock::today(), parent), name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QComboBox *comboBox(QWidget *parent, const char *name, bool editable)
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

QGroupBox *group(QWidget *parent, const QString &title, QLayout *content, const char *name)
{
    auto *g = new QGroupBox(title, parent);
    if (name)
        g->setObjectName(QString::fromLatin1(name));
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
