/*
 * Edits one permission group as a name and seven pages of check boxes. The constructor turns the
 * stored rights strings into tick vectors, builds a list for each module and lets render() show
 * the state. After that a changed tick or page runs read() and then render(), so m_state and the
 * lists agree and the select-all box follows the active page. Saving reads the widgets once more,
 * turns each tick vector back into a rights string and sends one insert or update statement.
 */
#include "backoffice/settings/p_Xtcs_QxAdd.h"

#include "contract/ColumnSizes.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Permissions.h"
#include "core/net/KeptSaves.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Entry 0 names the list of module 1, and so on in the order in which qx counts the modules.
// Reordering this table alone would give the lists each other's names.
const char *const kListNames[7] = {"CheckListBox_Hyxf", "CheckListBox_Hygl", "CheckListBox_Spgl", "CheckListBox_Ygkq",
                                   "CheckListBox_Tjbb", "CheckListBox_Xtcs", "CheckListBox_Mobile"};
} // namespace

TF_Xtcs_QxAdd::TF_Xtcs_QxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtcs_QxAdd"));
    setWindowTitle(in.mode == Mode::Edit ? QStringLiteral("权限组修改") : QStringLiteral("权限组添加"));
    m_state.mode = in.mode;
    // An edit alone takes over the id and the old name; the update statement needs both, the old
    // name beside the new one.
    m_state.id = in.mode == Mode::Edit ? in.id : 0;
    m_state.oldName = in.mode == Mode::Edit ? in.name : QString();
    m_state.name = in.name;
    // The qx modules count from 1 and the arrays here from 0, so ticks[0] belongs to module 1.
    // Each vector first gets its full length, all false; a rights list with fewer than seven
    // entries, such as the empty one of an add, leaves the remaining modules unticked.
    for (int m = 0; m < 7; ++m) {
        m_state.ticks[m] = QVector<bool>(qx::items(m + 1).size(), false);
        if (m < in.rights.size())
            operators::applyRights(in.rights.at(m), m_state.ticks[m]);
    }

    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", columns::size("U_Qx", "Qx_Name"));
    QHBoxLayout *top = ui::row({ui::label(this, QStringLiteral("权限组名称(职务)：")), ui::stretched(AdvEdit1)});

    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    for (int m = 0; m < 7; ++m) {
        auto *list = new QListWidget(PageControl1);
        list->setObjectName(QString::fromLatin1(kListNames[m]));
        const int n = qx::items(m + 1).size();
        for (int i = 0; i < n; ++i) {
            auto *item = new QListWidgetItem(qx::itemCaption(m + 1, i + 1), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Qt draws no check box for an item until a check state has been set, so the checkable
            // flag alone would not be enough.
            item->setCheckState(Qt::Unchecked);
        }
        m_lists[m] = list;
        PageControl1->addTab(list, qx::moduleTitle(m + 1));
    }
    PageControl1->setCurrentIndex(0);
    // All seven module tabs in view at once: the dialog is as wide as they are.
    PageControl1->tabBar()->setUsesScrollButtons(false);
    PageControl1->tabBar()->setElideMode(Qt::ElideNone);

    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("全选"));
    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(
        this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    buttons->insertWidget(0, CheckBox1);
    setLayout(ui::column({top, ui::stretched(PageControl1), buttons}));

    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    // "全选" shows the active page: ticked only while all its items are.
    auto follow = [this] {
        // The order matters: render() writes m_state back into the lists, so without read() first
        // it would undo the tick that was just made.
        read();
        render();
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, follow);
    for (QListWidget *list : m_lists)
        connect(list, &QListWidget::itemChanged, this, follow);
    // Up to here the lists are unticked while m_state already holds the group's rights. A read()
    // before this call would wipe them.
    render();
}

void TF_Xtcs_QxAdd::read()
{
    m_state.name = AdvEdit1->text();
    for (int m = 0; m < 7; ++m)
        for (int i = 0; i < m_lists[m]->count() && i < m_state.ticks[m].size(); ++i)
            m_state.ticks[m][i] = m_lists[m]->item(i)->checkState() == Qt::Checked;
}

void TF_Xtcs_QxAdd::render()
{
    screen::setText(AdvEdit1, m_state.name);
    for (int m = 0; m < 7; ++m) {
        // Rendering is no operator's tick: the lists do not report it.
        const QSignalBlocker block(m_lists[m]);
        for (int i = 0; i < m_lists[m]->count() && i < m_state.ticks[m].size(); ++i) {
            const Qt::CheckState want = m_state.ticks[m][i] ? Qt::Checked : Qt::Unchecked;
            if (m_lists[m]->item(i)->checkState() != want)
                m_lists[m]->item(i)->setCheckState(want);
        }
    }
    const int page = PageControl1->currentIndex();
    // An empty page has no false in it either, so it is excluded by its own test. With ticks
    // {true, true, false} the box is clear; it turns on with the third tick.
    const bool all = page >= 0 && page < 7 && !m_state.ticks[page].isEmpty() && !m_state.ticks[page].contains(false);
    screen::setChecked(CheckBox1, all);
}

void TF_Xtcs_QxAdd::CheckBox1Click()
{
    // Picks up the typed name and the ticks of the other pages, which render() would otherwise
    // overwrite with older values.
    read();
    const int page = PageControl1->currentIndex();
    // The box has already changed when clicked arrives, so isChecked() is the new state for the
    // whole page.
    if (page >= 0 && page < 7)
        m_state.ticks[page].fill(CheckBox1->isChecked());
    render();
}

void TF_Xtcs_QxAdd::Button1Click()
{
    read();
    if (m_state.name.trimmed().isEmpty()) {
        msg::info(operators::groupNameMissing());
        AdvEdit1->setFocus();
        return;
    }
    operators::GroupForm g;
    g.name = m_state.name.trimmed();
    for (int m = 0; m < 7; ++m)
        g.rights << operators::rightsString(m_state.ticks[m]);
    const QString sql = m_state.mode == Mode::Add ? operators::insertGroupSql(g)
                                                  : operators::updateGroupSql(m_state.id, g, m_state.oldName);
    const Saving saving(QStringLiteral("权限组保存"), QStringLiteral("group:") + (m_state.mode == Mode::Add ? QString() : QString::number(m_state.id)));
    if (!Exec_SQL(sql, saving, {{"U_Qx", "Qx_Name", g.name}}))
        return; // the call path has told why (a name in use among them); the dialog stays open
    // Set after the statement succeeded, so outcome() has an empty name when the dialog was
    // cancelled.
    m_result.name = g.name;
    accept();
}
