/*
 * Shows a checkable list with one row per grid column and keeps the ticks in m_state, from which
 * outcome() answers. State goes to the list through render() and comes back through read(), which
 * runs on each item change once the constructor has connected it. Row i of the list stands for
 * m_state.columns[i] in both directions, so neither may be reordered or resized alone.
 */
#include "core/lists/p_SeTtitle.h"

#include "core/lists/UiBuilder.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TF_SeTtitle::TF_SeTtitle(const Input &columns, QWidget *parent) : QDialog(parent), m_state{columns}
{
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));

    QGroupBox *group = ui::groupBox(this, QStringLiteral("设置下列要显示的列"));
    CheckListBox1 = screen::named(new QListWidget(group), "CheckListBox1");
    group->setLayout(ui::column({CheckListBox1}));
    for (const Column &c : m_state.columns) {
        auto *item = new QListWidgetItem(c.title, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // An item shows no check box until it has a check state; render() then puts in the real
        // tick.
        item->setCheckState(Qt::Unchecked);
    }
    render();
    // A tick is taken into the state as it changes, so the answer never
    // depends on which button closed the list.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { read(); });

    // The hint's line breaks are part of its text.
    QLabel *hint = ui::label(this,
                             QStringLiteral("把要显示的列选\r\n中，系统每次进\r\n入的时候会自动\r\n隐藏掉未选中的\r\n列。")
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                             "Label1");
    SpeedButton1 = ui::button(this, "SpeedButton1", QStringLiteral("保存"), [this] { accept(); });
    SpeedButton2 = ui::button(this, "SpeedButton2", QStringLiteral("退出"), [this] { reject(); });
    // Push buttons in a dialog are auto-default, so Enter in the list could otherwise save or
    // leave.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);

    QHBoxLayout *lay = ui::row({group, ui::column({hint, ui::stretch(), SpeedButton1, SpeedButton2})});
    lay->setStretch(0, 1);
    setLayout(lay);
    resize(360, 380);
    setFixedSize(sizeHint().expandedTo(QSize(360, 380)));
}

void TF_SeTtitle::read()
{
    for (int i = 0; i < m_state.columns.size(); ++i)
        m_state.columns[i].visible = CheckListBox1->item(i)->checkState() == Qt::Checked;
}

void TF_SeTtitle::render()
{
    // Without the block the first changed tick would run read(), which would copy the rows not yet
    // rendered over m_state.
    const QSignalBlocker quiet(CheckListBox1);
    for (int i = 0; i < m_state.columns.size(); ++i) {
        const Qt::CheckState tick = m_state.columns[i].visible ? Qt::Checked : Qt::Unchecked;
        if (CheckListBox1->item(i)->checkState() != tick)
            CheckListBox1->item(i)->setCheckState(tick);
    }
}

// Gives the current ticks after a cancel too, so the caller has to check for Accepted first.
TF_SeTtitle::Result TF_SeTtitle::outcome() const
{
    Result r;
    for (const Column &c : m_state.columns)
        r.visible << c.visible;
    return r;
}
