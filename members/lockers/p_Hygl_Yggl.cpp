/*
 * Shows the branch's lockers and the rental journal on two tabs and starts renting, renewing,
 * returning and changing a locker. A search runs in one direction: read() takes the controls into
 * m_state, the SQL is built from that, and render() writes the state back. The buttons and a
 * double-click on a locker meet in act(), which checks the row, opens the matching dialog and,
 * once it is accepted, searches the lockers again. The journal has its own data set, which act()
 * does not renew.
 */
#include "members/lockers/p_Hygl_Yggl.h"

#include "contract/packets/LockerPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "members/lockers/LockerWidgets.h"
#include "members/lockers/p_Hygl_YgglHyhg.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg2.h"
#include "members/members.h"
#include "core/lists/PickerKit.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
// The screen is registered and opened under this name, so both have to use the same one.
const QString kFormName = QStringLiteral("F_Hygl_Yggl");
} // namespace

TF_Hygl_Yggl::TF_Hygl_Yggl(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("衣柜管理"));
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    // The two build functions create the grids; they have to run before the bar and the menus
    // below, which take the grid pointers.
    PageControl1->addTab(buildStatesPage(), QStringLiteral("衣柜状态"));
    PageControl1->addTab(buildJournalPage(), QStringLiteral("衣柜出租记录"));
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "ToolButton_Print", "ToolButton_Exit", "ToolButton_Export"},
                        {},
                        {{"ToolButton_Xf", QStringLiteral("衣柜续费"), [this] { act(Action::Renew); }},
                         {"ToolButton_Cz", QStringLiteral("衣柜出租"), [this] { act(Action::Rent); }},
                         {"ToolButton_Tg", QStringLiteral("会员退柜"), [this] { act(Action::Return); }},
                         {"ToolButton_Hg", QStringLiteral("会员换柜"), [this] { act(Action::Change); }}}};
    spec.order = lists::exportPrintExit(4);
    // Asked at the time of printing, so it follows the tab then open instead of the one open at
    // construction.
    spec.printed = [this] { return activeGrid(); };
    // The lockers' menu: 衣柜出租 衣柜续费 会员退柜 会员换柜; the rentals'
    // grid has its own (buildGridMenus).
    using P = lists::Place;
    // The numbers are positions in the button list above, counted from 0: ownButton(1) is
    // ToolButton_Cz. Moving a button in that list changes what these entries stand for.
    spec.menu = {P::ownButton(1), P::ownButton(0), P::ownButton(2), P::ownButton(3)};
    const lists::ListBar bar = lists::listBar(this, DBGridEh1, spec);
    setLayout(ui::column({bar.row, ui::stretched(PageControl1)}));
    buildGridMenus();

    SetDBGrid(this);
    PageControl1->setCurrentIndex(0);
    // Gives m_state the controls' starting values. The constructor itself runs no search; the
    // grids are filled by the search buttons and what leads to them.
    read();
    restoreLayouts();
}

void TF_Hygl_Yggl::read()
{
    // A combo box without a selection has index -1; qMax makes it 0, the entry for all lockers.
    m_state.lockers = {AdvEdit3->text().trimmed(), qMax(0, AdvComboBox_Ygzt->currentIndex())};
    m_state.journal = {DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit1->text().trimmed(),
                       qMax(0, AdvComboBox_Zt->currentIndex())};
}

void TF_Hygl_Yggl::render()
{
    // Puts the trimmed number back, so the box shows exactly what was searched for.
    screen::setText(AdvEdit3, m_state.lockers.id);
    screen::setComboText(AdvComboBox_Ygzt, AdvComboBox_Ygzt->itemText(m_state.lockers.state));
    screen::setDateText(DateTimePicker1, m_state.journal.from.toString(QStringLiteral("yyyy-MM-dd")));
    screen::setDateText(DateTimePicker2, m_state.journal.to.toString(QStringLiteral("yyyy-MM-dd")));
    screen::setText(AdvEdit1, m_state.journal.id);
    screen::setComboText(AdvComboBox_Zt, AdvComboBox_Zt->itemText(m_state.journal.state));
}

QWidget *TF_Hygl_Yggl::buildStatesPage()
{
    auto *page = new QWidget(PageControl1);
    AdvEdit3 = ui::lineEdit(page, "AdvEdit3", ui::kNotSaved);
    // Enter, the button and the choice of a state all go through BitBtn3Click(), so none can
    // search with an outdated m_state.
    pickers::onEnter(AdvEdit3, [this] { BitBtn3Click(); });
    BitBtn3 = ui::button(page, "BitBtn3", QStringLiteral("查询"), [this] { BitBtn3Click(); });
    AdvComboBox_Ygzt = ui::comboBox(page, "AdvComboBox_Ygzt");
    // Has to stay in front of the state names: the index goes to lockerListSql() as it is, with 0
    // for all lockers and 1 for the first name.
    AdvComboBox_Ygzt->addItem(QStringLiteral("所有衣柜"));
    AdvComboBox_Ygzt->addItems(packets::lockerStateNames());
    // activated comes only from the user's choice, not from a change by code, so render() can set
    // the box without starting another search.
    connect(AdvComboBox_Ygzt, &QComboBox::activated, this, [this] { BitBtn3Click(); });
    DBGridEh1 = lists::listGrid(page, "DBGridEh1", &CDS_Ygxx,
                                {{"Ygxx_ID", "衣柜编号", 90, lists::Foot::Caption},
                                 {"Ygxx_Mc", "衣柜名称", 110, lists::Foot::Count},
                                 {"ztsm", "衣柜状态", 70},
                                 {"Ygxx_Hykh", "会员编号", 90},
                                 {"Ygxx_Dqrq", "到期日期", 90},
                                 {"Ygxx_bz", "备注", 150}});
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { DBGridEh1DblClick(); });
    QVBoxLayout *v = ui::column({ui::row({ui::label(page, QStringLiteral("衣柜编号：")), AdvEdit3,
                                          ui::label(page, QStringLiteral("衣柜状态：")), AdvComboBox_Ygzt, BitBtn3,
                                          ui::stretch()}),
                                 DBGridEh1});
    v->setStretchFactor(DBGridEh1, 1);
    page->setLayout(v);
    return page;
}

QWidget *TF_Hygl_Yggl::buildJournalPage()
{
    auto *page = new QWidget(PageControl1);
    // Both dates start at today, so the first journal search covers this one day unless the
    // operator changes them.
    DateTimePicker1 = ui::datePicker(page, "DateTimePicker1", Clock::today());
    DateTimePicker2 = ui::datePicker(page, "DateTimePicker2", Clock::today());
    BitBtn_Date = ui::button(page, "BitBtn_Date", QStringLiteral("▼"));
    AdvEdit1 = ui::lineEdit(page, "AdvEdit1", ui::kNotSaved);
    pickers::onEnter(AdvEdit1, [this] { BitBtn1Click(); });
    AdvComboBox_Zt = ui::comboBox(page, "AdvComboBox_Zt");
    // The position is handed to journalSql() as the state: 0 all, 1 rented, 2 given back. A new
    // entry in between would shift the meaning.
    AdvComboBox_Zt->addItems({QStringLiteral("所有状态"), QStringLiteral("出租"), QStringLiteral("退租")});
    connect(AdvComboBox_Zt, &QComboBox::activated, this, [this] { BitBtn1Click(); });
    BitBtn1 = ui::button(page, "BitBtn1", QStringLiteral("查询"), [this] { BitBtn1Click(); });
    // Takes BitBtn1 and both date boxes, so it can only be made after them.
    BitBtn_Date->setMenu(CreateDateMenu(this, DateTimePicker1, DateTimePicker2, BitBtn1));
    DBGridEh2 = lists::listGrid(page, "DBGridEh2", &CDS_Ygczjl,
                                {{"Yhjfjl_Ygbh", "衣柜编号", 80},
                                 {"Yhjfjl_Hykh", "会员卡号", 90, lists::Foot::Count},
                                 {"M_Hymc", "会员姓名", 80},
                                 {"zt", "出租状态", 60},
                                 {"Yhjfjl_rq", "登记日期", 130},
                                 {"Yhjfjl_ksrq", "开始日期", 85},
                                 {"Yhjfjl_jsrq", "结束日期", 85},
                                 {"Yhjfjl_zj", "租金", 70, lists::Foot::Sum},
                                 {"Yhjfjl_yj", "押金", 70, lists::Foot::Sum},
                                 {"Yhjfjl_Znj", "滞纳金", 70, lists::Foot::Sum},
                                 {"Yhjfjl_bz", "备注", 140}});
    QVBoxLayout *v = ui::column({ui::row({ui::label(page, QStringLiteral("登记日期：")), DateTimePicker1, DateTimePicker2,
                                          BitBtn_Date, ui::label(page, QStringLiteral("衣柜编号：")), AdvEdit1,
                                          ui::label(page, QStringLiteral("出租状态：")), AdvComboBox_Zt, BitBtn1,
                                          ui::stretch()}),
                                 DBGridEh2});
    v->setStretchFactor(DBGridEh2, 1);
    page->setLayout(v);
    return page;
}

// The kit's 设置显示列 / 导出 / 打印 with the page's actions.
void TF_Hygl_Yggl::buildGridMenus()
{
    QMenu *menu2 = AddGridMenu(DBGridEh2, [this] { return windowTitle(); });
    auto *reprint = menu2->addAction(QStringLiteral("补打小票"));
    connect(reprint, &QAction::triggered, this, [this] { ReprintClick(); });
}

DataGrid *TF_Hygl_Yggl::activeGrid() const
{
    // Index 0 is the lockers' tab because the constructor adds it first; the test in act() depends
    // on the same order.
    return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
}

void TF_Hygl_Yggl::BitBtn3Click()
{
    // read() refreshes both filters, but this search uses only the lockers' half.
    read();
    Select_SQL(lockerListSql(Chain_ID, m_state.lockers.state, m_state.lockers.id), CDS_Ygxx);
    render();
}

void TF_Hygl_Yggl::BitBtn1Click()
{
    read();
    const JournalFilter &j = m_state.journal;
    Select_SQL(journalSql(Chain_ID, j.from, j.to, j.state, j.id), CDS_Ygczjl);
    render();
}

bool TF_Hygl_Yggl::act(Action a)
{
    // The buttons stay visible on the journal tab, where no locker is being chosen, so a press
    // there ends without a message. The same goes for a list not yet searched or without a current
    // row.
    if (PageControl1->currentIndex() != 0 || !CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return false;
    // An empty text means the locker's state allows the action; otherwise the text is the reason
    // shown to the operator.
    const QString refusal = actionRefusal(a, CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")));
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return false;
    }
    // A copy of the row, since the search after the dialog replaces the rows and h.lockerId is
    // still needed then.
    HeldLocker h;
    h.lockerId = CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
    h.lockerName = CDS_Ygxx.asString(QStringLiteral("Ygxx_Mc"));
    h.card = CDS_Ygxx.asString(QStringLiteral("Ygxx_Hykh"));
    h.deposit = heldDeposit(h.card, CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj")));
    h.end = CDS_Ygxx.asString(QStringLiteral("Ygxx_Dqrq"));
    // Renewed searching depends on Accepted, so starting from Rejected means that nothing happens
    // unless a dialog says otherwise.
    int result = QDialog::Rejected;
    switch (a) {
    // The braces give each dialog its own scope: it is destroyed at the break, before the list is
    // searched again.
    case Action::Rent: {
        TF_Xzyg2 dlg({h.lockerId, h.lockerName, h.deposit}, this);
        result = lists::execDialog(&dlg);
        break;
    }
    case Action::Renew: {
        TF_Hygl_YgglHyxf dlg(h, this);
        result = lists::execDialog(&dlg);
        break;
    }
    case Action::Return: {
        TF_Hygl_YgglHytg dlg(h, this);
        result = lists::execDialog(&dlg);
        break;
    }
    case Action::Change: {
        TF_Hygl_YgglHyhg dlg(h, this);
        result = lists::execDialog(&dlg);
        break;
    }
    }
    if (result != QDialog::Accepted)
        return false;
    // Searches with the filter still set, so the locker may have dropped out: one just rented no
    // longer matches a search for free lockers. locate() then has no row to find, and the result
    // is true all the same.
    BitBtn3Click();
    CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), h.lockerId);
    return true;
}

void TF_Hygl_Yggl::DBGridEh1DblClick()
{
    if (!CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return;
    Action a;
    // a has no value until doubleClickAction() sets it, so it may be used only when that returns
    // true.
    if (doubleClickAction(CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")), &a))
        act(a);
}

void TF_Hygl_Yggl::ReprintClick()
{
    if (!CDS_Ygczjl.active() || CDS_Ygczjl.currentRow() < 0)
        return;
    // Also reports through m_reprintReturn whether the record is a return, which decides between
    // the return slip and the rental slip.
    m_reprint = reprintRecord(CDS_Ygczjl, U_Name, &m_reprintReturn);
    if (m_reprintReturn)
        PrintYgtg(m_reprint, true);
    else
        PrintYgcz(m_reprint, true);
}

void Open_Hygl_Yggl()
{
    // Checked on each opening, before the page is built; a refusal leaves no empty tab behind.
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Yggl))
        return;
    Load_TabSheet(shell::screenFactory(kFormName), kFormName);
}

void registerLockerScreens()
{
    // Only stores the function: a page is built when the factory is called, not at registration.
    shell::registerScreen(kFormName, [] { return new TF_Hygl_Yggl; });
    // "会员管理 → 衣柜管理" (the menu's sixth item) until the member frame
    // takes its button over; the permission item is checked on opening.
    shell::registerFrameButton(QStringLiteral("F_Hygl_Yggl"), [] { Open_Hygl_Yggl(); });
}
