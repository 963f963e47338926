#pragma once
// The controls the member-record screens build alike: named boxes,
// buttons, value labels, date pickers in the program's date form, the
// "保存" / "退出(Esc)" row and the date-range search bar of the list pages.

#include "core/lists/ListKit.h"
#include "platform/base/Clock.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <tuple>

namespace recordwidgets {

inline QLineEdit *edit(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

inline QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

inline QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

inline QDateEdit *datePicker(QWidget *parent, const char *name, const QDate &d = Clock::today())
{
    auto *e = new QDateEdit(d, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return e;
}

// "保存" (BitBtn1) runs save; "退出(Esc)" (BitBtn2) rejects the dialog.
inline QPushButton *saveExitRow(QDialog *d, QBoxLayout *into, const std::function<void()> &save)
{
    auto *row = new QHBoxLayout;
    QPushButton *ok = button(d, "BitBtn1", QStringLiteral("保存"));
    QPushButton *exit = button(d, "BitBtn2", QStringLiteral("退出(Esc)"));
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    into->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, d, save);
    QObject::connect(exit, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}

// The search bar of a list page: "<dateCaption>" from "至" to, the quick
// range menu, "<textCaption>" and "查询" (BitBtn1); Enter in the box and
// the button run query.
struct DateSearchBar {
    QDateEdit *from, *to;
    QLineEdit *text;
    QPushButton *query;
};
inline DateSearchBar dateSearchBar(QWidget *page, QBoxLayout *into, const QString &dateCaption, const QString &textCaption,
                                   const std::function<void()> &query)
{
    DateSearchBar b{datePicker(page, "DateTimePicker1"), datePicker(page, "DateTimePicker2"), edit(page, "AdvEdit1"),
                    button(page, "BitBtn1", QStringLiteral("查询"))};
    QPushButton *range = button(page, "BitBtn_Date", QStringLiteral("▼"));
    range->setMenu(CreateDateMenu(page, b.from, b.to, b.query));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(dateCaption, page));
    row->addWidget(b.from);
    row->addWidget(new QLabel(QStringLiteral("至"), page));
    row->addWidget(b.to);
    row->addWidget(range);
    row->addWidget(new QLabel(textCaption, page));
    row->addWidget(b.text);
    row->addWidget(b.query);
    row->addStretch();
    into->addLayout(row);
    QObject::connect(b.query, &QPushButton::clicked, page, query);
    QObject::connect(b.text, &QLineEdit::returnPressed, page, query);
    return b;
}

// A list page's button row: name, caption, action and an optional hint.
struct Tool {
    const char *name;
    QString text;
    std::function<void()> run;
    QString hint = QString();
};
inline void toolRow(QWidget *page, QBoxLayout *into, const QList<Tool> &tools)
{
    auto *bar = new QHBoxLayout;
    for (const Tool &t : tools) {
        QPushButton *b = button(page, t.name, t.text);
        b->setToolTip(t.hint);
        QObject::connect(b, &QPushButton::clicked, page, t.run);
        bar->addWidget(b);
    }
    bar->addStretch();
    into->addLayout(bar);
}

// A list grid: its columns (field, title, width), "记录数：" under the
// first and the row count under the second.
inline DataGrid *listGrid(QWidget *page, DataSet *ds, const QList<std::tuple<const char *, const char *, int>> &columns)
{
    auto *grid = new DataGrid(page);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataSet(ds);
    for (const auto &[field, title, width] : columns)
        grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
    grid->setFooterText(0, QStringLiteral("记录数："));
    grid->setFooterCount(1);
    return grid;
}

} // namespace recordwidgets
