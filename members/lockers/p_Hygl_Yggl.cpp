#include "members/lockers/p_Hygl_Yggl.h"

#include "contract/packets/LockerPacket.h"
#include "core/lists/UiBuilder.h"
#include "members/lockers/LockerWidgets.h"
#include "members/lockers/p_Hygl_YgglHyhg.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg2.h"
#include "members/members.h"
#include "members/pickers/PickerKit.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"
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
const QString kFormName = QStringLiteral("F_Hygl_Yggl");
} // namespace

TF_Hygl_Yggl::TF_Hygl_Yggl(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("衣柜管理"));
    QHBoxLayout *bar = buildToolBar();
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildStatesPage(), QStringLiteral("衣柜状态"));
    PageControl1->addTab(buildJournalPage(), QStringLiteral("衣柜出租记录"));
    QVBoxLayout *v = ui::column({bar, PageControl1});
    v->setStretchFactor(PageControl1, 1);
    setLayout(v);
    buildGridMenus();

    SetDBGrid(this);
    PageControl1->setCurrentIndex(0);
    restoreLayouts();
}

QHBoxLayout *TF_Hygl_Yggl::buildToolBar()
{
    return ui::row({
        ui::toolButton(this, "ToolButton_Export", QStringLiteral("导出"), [this] { SaveExcel(activeGrid()); }),
        ui::toolButton(this, "ToolButton_Print", QStringLiteral("打印"), [this] { PrintGrid(activeGrid(), windowTitle()); }),
        ui::toolButton(this, "ToolButton_Exit", QStringLiteral("退出"), [this] { close(); }),
        ui::toolButton(this, "ToolButton_Xf", QStringLiteral("衣柜续费"), [this] { act(Action::Renew); }),
        ui::toolButton(this, "ToolButton_Cz", QStringLiteral("衣柜出租"), [this] { act(Action::Rent); }),
        ui::toolButton(this, "ToolButton_Tg", QStringLiteral("会员退柜"), [this] { act(Action::Return); }),
        ui::toolButton(this, "ToolButton_Hg", QStringLiteral("会员换柜"), [this] { act(Action::Change); }),
        ui::stretch(),
    });
}

QWidget *TF_Hygl_Yggl::buildStatesPage()
{
    auto *page = new QWidget(PageControl1);
    AdvEdit3 = ui::lineEdit(page, "AdvEdit3", ui::kNotSaved);
    pickers::onEnter(AdvEdit3, [this] { BitBtn3Click(); });
    BitBtn3 = ui::button(page, "BitBtn3", QStringLiteral("查询"), [this] { BitBtn3Click(); });
    AdvComboBox_Ygzt = ui::comboBox(page, "AdvComboBox_Ygzt");
    AdvComboBox_Ygzt->addItem(QStringLiteral("所有衣柜"));
    AdvComboBox_Ygzt->addItems(packets::lockerStateNames());
    connect(AdvComboBox_Ygzt, &QComboBox::activated, this, [this] { BitBtn3Click(); });
    DBGridEh1 = ui::named(new DataGrid(page), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Ygxx);
    DBGridEh1->setFooterText(DBGridEh1->addColumn(QStringLiteral("Ygxx_ID"), QStringLiteral("衣柜编号"), 90), QStringLiteral("记录数："));
    DBGridEh1->setFooterCount(DBGridEh1->addColumn(QStringLiteral("Ygxx_Mc"), QStringLiteral("衣柜名称"), 110));
    DBGridEh1->addColumn(QStringLiteral("ztsm"), QStringLiteral("衣柜状态"), 70);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_Hykh"), QStringLiteral("会员编号"), 90);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_Dqrq"), QStringLiteral("到期日期"), 90);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_bz"), QStringLiteral("备注"), 150);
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
    DateTimePicker1 = ui::datePicker(page, "DateTimePicker1", Clock::today());
    DateTimePicker2 = ui::datePicker(page, "DateTimePicker2", Clock::today());
    BitBtn_Date = ui::button(page, "BitBtn_Date", QStringLiteral("▼"));
    AdvEdit1 = ui::lineEdit(page, "AdvEdit1", ui::kNotSaved);
    pickers::onEnter(AdvEdit1, [this] { BitBtn1Click(); });
    AdvComboBox_Zt = ui::comboBox(page, "AdvComboBox_Zt");
    AdvComboBox_Zt->addItems({QStringLiteral("所有状态"), QStringLiteral("出租"), QStringLiteral("退租")});
    connect(AdvComboBox_Zt, &QComboBox::activated, this, [this] { BitBtn1Click(); });
    BitBtn1 = ui::button(page, "BitBtn1", QStringLiteral("查询"), [this] { BitBtn1Click(); });
    BitBtn_Date->setMenu(CreateDateMenu(this, DateTimePicker1, DateTimePicker2, BitBtn1));
    DBGridEh2 = ui::named(new DataGrid(page), "DBGridEh2");
    DBGridEh2->setDataSet(&CDS_Ygczjl);
    DBGridEh2->addColumn(QStringLiteral("Yhjfjl_Ygbh"), QStringLiteral("衣柜编号"), 80);
    DBGridEh2->setFooterCount(DBGridEh2->addColumn(QStringLiteral("Yhjfjl_Hykh"), QStringLiteral("会员卡号"), 90));
    DBGridEh2->addColumn(QStringLiteral("M_Hymc"), QStringLiteral("会员姓名"), 80);
    DBGridEh2->addColumn(QStringLiteral("zt"), QStringLiteral("出租状态"), 60);
    DBGridEh2->addColumn(QStringLiteral("Yhjfjl_rq"), QStringLiteral("登记日期"), 130);
    DBGridEh2->addColumn(QStringLiteral("Yhjfjl_ksrq"), QStringLiteral("开始日期"), 85);
    DBGridEh2->addColumn(QStringLiteral("Yhjfjl_jsrq"), QStringLiteral("结束日期"), 85);
    for (const auto &[field, title] : {std::pair{"Yhjfjl_zj", "租金"}, std::pair{"Yhjfjl_yj", "押金"}, std::pair{"Yhjfjl_Znj", "滞纳金"}})
        DBGridEh2->setFooterSum(DBGridEh2->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), 70));
    DBGridEh2->addColumn(QStringLiteral("Yhjfjl_bz"), QStringLiteral("备注"), 140);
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
    QMenu *menu1 = AddGridMenu(DBGridEh1, [this] { return windowTitle(); });
    QAction *first = menu1->actions().value(1);
    for (const auto &[text, a] : {std::pair{"衣柜出租", Action::Rent}, std::pair{"衣柜续费", Action::Renew},
                                  std::pair{"会员退柜", Action::Return}, std::pair{"会员换柜", Action::Change}}) {
        auto *act = new QAction(QString::fromUtf8(text), menu1);
        menu1->insertAction(first, act);
        connect(act, &QAction::triggered, this, [this, a = a] { this->act(a); });
    }
    QMenu *menu2 = AddGridMenu(DBGridEh2, [this] { return windowTitle(); });
    auto *reprint = menu2->addAction(QStringLiteral("补打小票"));
    connect(reprint, &QAction::triggered, this, [this] { ReprintClick(); });
}

DataGrid *TF_Hygl_Yggl::activeGrid() const
{
    return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
}

void TF_Hygl_Yggl::BitBtn3Click()
{
    Select_SQL(lockerListSql(Chain_ID, qMax(0, AdvComboBox_Ygzt->currentIndex()), AdvEdit3->text().trimmed()), CDS_Ygxx);
}

void TF_Hygl_Yggl::BitBtn1Click()
{
    Select_SQL(journalSql(Chain_ID, DateTimePicker1->date(), DateTimePicker2->date(), qMax(0, AdvComboBox_Zt->currentIndex()),
                          AdvEdit1->text().trimmed()),
               CDS_Ygczjl);
}

bool TF_Hygl_Yggl::act(Action a)
{
    if (PageControl1->currentIndex() != 0 || !CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return false;
    const QString refusal = actionRefusal(a, CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")));
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return false;
    }
    HeldLocker h;
    h.lockerId = CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
    h.lockerName = CDS_Ygxx.asString(QStringLiteral("Ygxx_Mc"));
    h.card = CDS_Ygxx.asString(QStringLiteral("Ygxx_Hykh"));
    h.deposit = heldDeposit(h.card, CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj")));
    h.end = CDS_Ygxx.asString(QStringLiteral("Ygxx_Dqrq"));
    int result = QDialog::Rejected;
    switch (a) {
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
    BitBtn3Click();
    CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), h.lockerId);
    return true;
}

void TF_Hygl_Yggl::DBGridEh1DblClick()
{
    if (!CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return;
    Action a;
    if (doubleClickAction(CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")), &a))
        act(a);
}

void TF_Hygl_Yggl::ReprintClick()
{
    if (!CDS_Ygczjl.active() || CDS_Ygczjl.currentRow() < 0)
        return;
    m_reprint = reprintRecord(CDS_Ygczjl, U_Name, &m_reprintReturn);
    if (m_reprintReturn)
        PrintYgtg(m_reprint, true);
    else
        PrintYgcz(m_reprint, true);
}

void Open_Hygl_Yggl()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Yggl))
        return;
    Load_TabSheet(shell::screenFactory(kFormName), kFormName);
}

void registerLockerScreens()
{
    shell::registerScreen(kFormName, [] { return new TF_Hygl_Yggl; });
    // "会员管理 → 衣柜管理" (the menu's sixth item) until the member frame
    // takes its button over; the permission item is checked on opening.
    shell::registerFrameButton(shell::FrameSlot::Hygl, 6, [] { Open_Hygl_Yggl(); });
}
