/*
 * Holds two modal dialogs that load their tables when made and write back only on 保存. In the rules
 * dialog m_state.form is the master copy: read() takes the boxes into it, applyGroups() derives
 * which missing-punch boxes are usable, and render() writes everything back. Its save sends the
 * item symbols first and the rules second. The leave-type dialog has no such state: it edits its
 * data set directly and sends the whole list. Both probe the server before they send anything.
 */
#include "backoffice/attendance/p_Ygkq_Setup.h"
#include "core/net/BusyCursor.h"

#include "contract/ColumnSizes.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/lists/PickerKit.h"
#include "core/net/KeptSaves.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The probe before a save; false after its message.
bool serverReachable()
{
    if (Test_Net())
        return true;
    msg::info(QStringLiteral("本地提示：") + QLatin1Char('\r') + QStringLiteral("连接服务器失败！"));
    return false;
}


} // namespace

TF_Ygkq_Setup::TF_Ygkq_Setup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ygkq_Setup"));
    setWindowTitle(QStringLiteral("考勤规则"));
    setModal(true);
    ui::Foot foot;
    // The three builders create the member boxes, so they have to run before the connections
    // below, which use those pointers.
    setLayout(ui::column({buildBasicGroup(), buildItemsGroup(), buildWeekGroup(),
                          ui::enterFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    pickers::onEnter(AdvEdit_Bz, [this] { Button1->setFocus(); });
    // Qt emits clicked for the user's click but not for setChecked(), so render() can tick these
    // boxes without calling groupsChanged() again. With toggled it would re-enter.
    for (QCheckBox *c : {CheckBox_Sb, CheckBox_Xb, CheckBox_Net})
        connect(c, &QCheckBox::clicked, this, [this] { groupsChanged(); });
    // The same holds for activated: setCurrentIndex() in render() does not emit it, whereas
    // currentIndexChanged would.
    for (QComboBox *c : {AdvComboBox_Sb, AdvComboBox_Xb})
        connect(c, &QComboBox::activated, this, [this] { groupsChanged(); });

    SetDBGrid(this);
    Select_SQL(QStringLiteral("select * from Kq_Xm"), CDS_Xm);
    Select_SQL(QStringLiteral("select * from Kq_Setup"), CDS);
    // The order matters: the form comes from the loaded row, applyGroups() works from the form,
    // and render() needs both the form and the flags.
    m_state.form = attendance::rulesFormFromRow(CDS);
    applyGroups();
    render();
}

// "基本设置": the limits, what a missing punch counts as, network time and
// the working day, on a grid of caption, box and unit.
QGroupBox *TF_Ygkq_Setup::buildBasicGroup()
{
    QGroupBox *basic = ui::groupBox(this, QStringLiteral("基本设置"));
    QGridLayout *g = ui::grid({});
    basic->setLayout(g);
    AdvEdit_Sb1 = ui::spinBox(basic, "AdvEdit_Sb1");
    AdvEdit_Xb1 = ui::spinBox(basic, "AdvEdit_Xb1");
    AdvEdit_Sb2 = ui::spinBox(basic, "AdvEdit_Sb2");
    AdvEdit_Xb2 = ui::spinBox(basic, "AdvEdit_Xb2");
    const struct {
        const char *before;
        QSpinBox *box;
        const char *after;
    } lines[] = {{"上班后超过 ", AdvEdit_Sb1, "分钟签到为迟到"},
                 {"下班前提前 ", AdvEdit_Xb1, "分钟签退为早退"},
                 {"上班后迟到 ", AdvEdit_Sb2, "分钟为本时段旷工"},
                 {"下班前早退 ", AdvEdit_Xb2, "分钟为本时段旷工"}};
    int r = 0;
    for (const auto &l : lines) {
        g->addWidget(ui::label(basic, QString::fromUtf8(l.before)), r, 0);
        g->addWidget(l.box, r, 1);
        g->addWidget(ui::label(basic, QString::fromUtf8(l.after)), r, 2, 1, 2);
        ++r;
    }
    CheckBox_Sb = ui::checkBox(basic, "CheckBox_Sb", QStringLiteral("上班无签到记为"));
    AdvComboBox_Sb = ui::comboBox(basic, "AdvComboBox_Sb");
    // The position in this list is what gets stored: 0 is 迟到 and 1 is 旷工. applyGroups() shows the
    // minutes box for 0 only, so reordering the entries would change the meaning of saved rules.
    // The sign-out list below works the same way.
    AdvComboBox_Sb->addItems({QStringLiteral("迟到"), QStringLiteral("旷工")});
    AdvEdit_Sb3 = ui::spinBox(basic, "AdvEdit_Sb3");
    CheckBox_Xb = ui::checkBox(basic, "CheckBox_Xb", QStringLiteral("下班无签退记为"));
    AdvComboBox_Xb = ui::comboBox(basic, "AdvComboBox_Xb");
    AdvComboBox_Xb->addItems({QStringLiteral("早退"), QStringLiteral("旷工")});
    AdvEdit_Xb3 = ui::spinBox(basic, "AdvEdit_Xb3");
    ui::setNumberCaption(AdvEdit_Sb3, QStringLiteral("上班无签到的分钟数"));
    ui::setNumberCaption(AdvEdit_Xb3, QStringLiteral("下班无签退的分钟数"));
    g->addWidget(CheckBox_Sb, r, 0);
    g->addWidget(AdvComboBox_Sb, r, 1);
    g->addWidget(AdvEdit_Sb3, r, 2);
    g->addWidget(ui::label(basic, QStringLiteral(" 分钟")), r++, 3);
    g->addWidget(CheckBox_Xb, r, 0);
    g->addWidget(AdvComboBox_Xb, r, 1);
    g->addWidget(AdvEdit_Xb3, r, 2);
    g->addWidget(ui::label(basic, QStringLiteral(" 分钟")), r++, 3);
    CheckBox_Net = ui::checkBox(basic, "CheckBox_Net", QStringLiteral("签到时取互联网时间"));
    g->addWidget(CheckBox_Net, r++, 0, 1, 4);
    g->addWidget(ui::label(basic, QStringLiteral("使用该功能时签到电脑必须上网，由于网络原因可能会影响签到速度。")), r++, 0, 1, 4);
    AdvEdit_Gzr = ui::spinBox(basic, "AdvEdit_Gzr");
    g->addWidget(ui::label(basic, QStringLiteral("一个工作日为")), r, 0);
    g->addWidget(AdvEdit_Gzr, r, 1);
    g->addWidget(ui::label(basic, QStringLiteral("分钟")), r, 2);
    // QSpinBox clamps values to its range, so the range has to be set before render() fills the
    // boxes. A stored 480 is shown as it is, while 120000 would become 100000 and be saved as
    // that.
    for (QSpinBox *b : {AdvEdit_Sb1, AdvEdit_Xb1, AdvEdit_Sb2, AdvEdit_Xb2, AdvEdit_Sb3, AdvEdit_Xb3, AdvEdit_Gzr})
        b->setRange(0, 100000);
    return basic;
}

// "考勤项目": the fixed items, whose symbols are edited in the grid.
QGroupBox *TF_Ygkq_Setup::buildItemsGroup()
{
    QGroupBox *items = ui::groupBox(this, QStringLiteral("考勤项目"));
    DBGridEh1 = lists::listGrid(items, "DBGridEh1", &CDS_Xm,
                                {{"Xm_Mc", "项目名称", 100, lists::Foot::Caption},
                                 {"Xm_Bz", "报表中显示的符号", 120, lists::Foot::Count}});
    DBGridEh1->setTag(1);
    // The items are fixed; only their symbols are edited.
    DBGridEh1->setColumnReadOnly(0, true);
    items->setLayout(ui::column({DBGridEh1, ui::label(items, QStringLiteral("以上项目是系统默认的，用户可以根据情况\n修改报表中显示的符号。"))}));
    return items;
}

// "周末休息设置": the seven rest-day boxes and the weekend's symbol.
QGroupBox *TF_Ygkq_Setup::buildWeekGroup()
{
    QGroupBox *week = ui::groupBox(this, QStringLiteral("周末休息设置"));
    QGridLayout *gw = ui::grid({});
    week->setLayout(gw);
    const char *days[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    // Index 0 is Monday and 6 is Sunday, and read() and render() use the same index for f.rest.
    // Four boxes fit in a row, so Friday (4) lands in row 1, column 0 and Sunday in row 1, column
    // 2. That is why the symbol starts at row 2.
    for (int d = 0; d < 7; ++d) {
        const QByteArray name = "CheckBox_" + QByteArray::number(d + 1);
        CheckBox_Day[d] = ui::checkBox(week, name.constData(), QString::fromUtf8(days[d]));
        gw->addWidget(CheckBox_Day[d], d / 4, d % 4);
    }
    // The size comes from the same column, Zmbz, that Button1Click() names when it saves this
    // text.
    AdvEdit_Bz = ui::lineEdit(week, "AdvEdit_Bz", columns::size("Kq_Setup", "Zmbz"));
    gw->addWidget(ui::label(week, QStringLiteral("报表中周末显示的符号")), 2, 0, 1, 2);
    gw->addWidget(AdvEdit_Bz, 2, 2, 1, 2);
    return week;
}

// Takes every box, including minutes that are disabled or hidden at the moment, so switching a
// list to 旷工 and back does not lose the number typed.
void TF_Ygkq_Setup::read()
{
    attendance::RulesForm &f = m_state.form;
    f.lateFrom = AdvEdit_Sb1->value();
    f.earlyFrom = AdvEdit_Xb1->value();
    f.absentIn = AdvEdit_Sb2->value();
    f.absentOut = AdvEdit_Xb2->value();
    f.missingInCounts = CheckBox_Sb->isChecked();
    // currentIndex() is -1 when nothing is selected; qMax turns that into the first entry.
    f.missingInAs = qMax(0, AdvComboBox_Sb->currentIndex());
    f.missingInMinutes = AdvEdit_Sb3->value();
    f.missingOutCounts = CheckBox_Xb->isChecked();
    f.missingOutAs = qMax(0, AdvComboBox_Xb->currentIndex());
    f.missingOutMinutes = AdvEdit_Xb3->value();
    for (int d = 0; d < 7; ++d)
        f.rest[d] = CheckBox_Day[d]->isChecked();
    f.restSymbol = AdvEdit_Bz->text();
    f.networkTime = CheckBox_Net->isChecked();
    f.dayMinutes = AdvEdit_Gzr->value();
}

// read() must come first. render() rewrites all the boxes from m_state, so without it a click here
// would throw away whatever was typed since the last read.
void TF_Ygkq_Setup::groupsChanged()
{
    read();
    applyGroups();
    render();
}

// Derives the four flags from the form and touches no widget. For example, a ticked sign-in box
// with 旷工 (1) gives inEnabled true and inMinutesShown false; an unticked one with 迟到 (0) leaves
// the minutes visible but disabled.
void TF_Ygkq_Setup::applyGroups()
{
    const attendance::RulesForm &f = m_state.form;
    m_state.inEnabled = f.missingInCounts;
    m_state.inMinutesShown = f.missingInAs == 0;
    m_state.outEnabled = f.missingOutCounts;
    m_state.outMinutesShown = f.missingOutAs == 0;
}

void TF_Ygkq_Setup::render()
{
    const attendance::RulesForm &f = m_state.form;
    screen::setValue(AdvEdit_Sb1, f.lateFrom);
    screen::setValue(AdvEdit_Xb1, f.earlyFrom);
    screen::setValue(AdvEdit_Sb2, f.absentIn);
    screen::setValue(AdvEdit_Xb2, f.absentOut);
    screen::setChecked(CheckBox_Sb, f.missingInCounts);
    // Any stored value other than 1 selects the first entry, so the list is never left without a
    // selection.
    AdvComboBox_Sb->setCurrentIndex(f.missingInAs == 1 ? 1 : 0);
    screen::setValue(AdvEdit_Sb3, f.missingInMinutes);
    screen::setChecked(CheckBox_Xb, f.missingOutCounts);
    AdvComboBox_Xb->setCurrentIndex(f.missingOutAs == 1 ? 1 : 0);
    screen::setValue(AdvEdit_Xb3, f.missingOutMinutes);
    for (int d = 0; d < 7; ++d)
        screen::setChecked(CheckBox_Day[d], f.rest[d]);
    screen::setText(AdvEdit_Bz, f.restSymbol);
    screen::setChecked(CheckBox_Net, f.networkTime);
    screen::setValue(AdvEdit_Gzr, f.dayMinutes);
    AdvComboBox_Sb->setEnabled(m_state.inEnabled);
    AdvEdit_Sb3->setEnabled(m_state.inEnabled);
    AdvEdit_Sb3->setVisible(m_state.inMinutesShown);
    AdvComboBox_Xb->setEnabled(m_state.outEnabled);
    AdvEdit_Xb3->setEnabled(m_state.outEnabled);
    AdvEdit_Xb3->setVisible(m_state.outMinutesShown);
}

// Checks the number boxes, reads the form, probes the server, then makes the two calls. Each
// failure returns before accept(), so the dialog stays open with its entries.
void TF_Ygkq_Setup::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    BusyCursor busy;
    if (!serverReachable())
        return;
    const Packet items = CDS_Xm.toPacket();
    // The items and the rules are one save: made again, both calls carry
    // the ids they carried the first time.
    const Saving saving(QStringLiteral("考勤设置保存"));
    // After a failed items call the rules are not sent at all.
    if (!CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Kq_Xm(res, items); }))
        return;
    // The items are stored; a failed rules statement keeps the dialog open
    // with its message so that the rules can be saved again.
    if (!Exec_SQL(attendance::rulesSaveSql(m_state.form), saving, {{"Kq_Setup", "Zmbz", m_state.form.restSymbol}}))
        return;
    accept();
}

// --- leave types --------------------------------------------------------------------------------

TF_Ygqk_Qjlx::TF_Ygqk_Qjlx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ygqk_Qjlx"));
    setWindowTitle(QStringLiteral("请假类型"));
    setModal(true);
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Qjlx,
        {{"Qjlx", "类型名称", 120, lists::Foot::Caption}, {"Qjlx_Bz", "报表中显示的符号", 120, lists::Foot::Count}});
    DBGridEh1->setTag(1);
    setLayout(ui::column({ui::stretched(DBGridEh1),
                          ui::row({ui::button(this, "Button1", QStringLiteral("添加"), [this] { AddClick(); }),
                                   ui::button(this, "Button2", QStringLiteral("删除"), [this] { DeleteClick(); }),
                                   ui::button(this, "Button3", QStringLiteral("保存"), [this] { SaveClick(); }),
                                   ui::button(this, "Button4", QStringLiteral("退出(Esc)"), [this] { reject(); })})}));
    SetDBGrid(this);
    Select_SQL(QStringLiteral("select * from Kq_Qjlx"), CDS_Qjlx);
}

// Adds a blank row to be filled in within the grid. It is posted at once, so it already belongs to
// the list even if nothing is typed. The server hears of it only through SaveClick().
void TF_Ygqk_Qjlx::AddClick()
{
    if (!CDS_Qjlx.active())
        return;
    CDS_Qjlx.append();
    CDS_Qjlx.post();
}

// Removes the row from the local list only. Leaving with 退出 drops the change, since the data set
// goes away with the dialog.
void TF_Ygqk_Qjlx::DeleteClick()
{
    if (!CDS_Qjlx.active() || CDS_Qjlx.currentRow() < 0)
        return;
    if (msg::ask(QStringLiteral("是否要删除该类型信息?")))
        CDS_Qjlx.deleteRecord();
}

// Sends all the rows as one packet, so additions, deletions and changed symbols go together. If
// the call fails the dialog stays open and the edited list is kept for another try.
void TF_Ygqk_Qjlx::SaveClick()
{
    BusyCursor busy;
    if (!serverReachable())
        return;
    const Packet types = CDS_Qjlx.toPacket();
    const Saving saving(QStringLiteral("请假类型保存"));
    if (CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Kq_Qjlx(res, types); }))
        accept();
}
