#include "members/lockers/p_Hygl_Yggl.h"

#include "contract/packets/LockerPacket.h"
#include "members/lockers/LockerWidgets.h"
#include "members/lockers/p_Hygl_YgglHyhg.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg2.h"
#include "members/members.h"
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

TF_Hygl_Yggl *F_Hygl_Yggl = nullptr;

namespace {

const QString kFormName = QStringLiteral("F_Hygl_Yggl");

QLineEdit *searchBox(QWidget *parent, const char *name, const std::function<void()> &query)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    onEnter(e, query);
    return e;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TF_Hygl_Yggl::TF_Hygl_Yggl(QWidget *parent) : TListPage(kFormName, parent)
{
    F_Hygl_Yggl = this;
    setWindowTitle(QStringLiteral("衣柜管理"));
    auto *v = new QVBoxLayout(this);

    const QList<std::tuple<const char *, QString, std::function<void()>>> tools = {
        {"ToolButton_Export", QStringLiteral("导出"), [this] { SaveExcel(activeGrid()); }},
        {"ToolButton_Print", QStringLiteral("打印"), [this] { PrintGrid(activeGrid(), windowTitle()); }},
        {"ToolButton_Exit", QStringLiteral("退出"), [this] { close(); }},
        {"ToolButton_Xf", QStringLiteral("衣柜续费"), [this] { act(Action::Renew); }},
        {"ToolButton_Cz", QStringLiteral("衣柜出租"), [this] { act(Action::Rent); }},
        {"ToolButton_Tg", QStringLiteral("会员退柜"), [this] { act(Action::Return); }},
        {"ToolButton_Hg", QStringLiteral("会员换柜"), [this] { act(Action::Change); }}};
    auto *bar = new QHBoxLayout;
    for (const auto &[name, text, run] : tools) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(60);
        connect(b, &QToolButton::clicked, this, run);
        bar->addWidget(b);
    }
    bar->addStretch();
    v->addLayout(bar);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    // Page "衣柜状态".
    auto *states = new QWidget(PageControl1);
    auto *sv = new QVBoxLayout(states);
    auto *sq = new QHBoxLayout;
    AdvEdit3 = searchBox(states, "AdvEdit3", [this] { BitBtn3Click(); });
    BitBtn3 = pushButton(states, "BitBtn3", QStringLiteral("查询"));
    AdvComboBox_Ygzt = new QComboBox(states);
    AdvComboBox_Ygzt->setObjectName(QStringLiteral("AdvComboBox_Ygzt"));
    AdvComboBox_Ygzt->addItem(QStringLiteral("所有衣柜"));
    AdvComboBox_Ygzt->addItems(packets::lockerStateNames());
    sq->addWidget(new QLabel(QStringLiteral("衣柜编号："), states));
    sq->addWidget(AdvEdit3);
    sq->addWidget(new QLabel(QStringLiteral("衣柜状态："), states));
    sq->addWidget(AdvComboBox_Ygzt);
    sq->addWidget(BitBtn3);
    sq->addStretch();
    sv->addLayout(sq);
    DBGridEh1 = new DataGrid(states);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&CDS_Ygxx);
    DBGridEh1->setFooterText(DBGridEh1->addColumn(QStringLiteral("Ygxx_ID"), QStringLiteral("衣柜编号"), 90), QStringLiteral("记录数："));
    DBGridEh1->setFooterCount(DBGridEh1->addColumn(QStringLiteral("Ygxx_Mc"), QStringLiteral("衣柜名称"), 110));
    DBGridEh1->addColumn(QStringLiteral("ztsm"), QStringLiteral("衣柜状态"), 70);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_Hykh"), QStringLiteral("会员编号"), 90);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_Dqrq"), QStringLiteral("到期日期"), 90);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_bz"), QStringLiteral("备注"), 150);
    sv->addWidget(DBGridEh1, 1);
    PageControl1->addTab(states, QStringLiteral("衣柜状态"));

    // Page "衣柜出租记录".
    auto *journal = new QWidget(PageControl1);
    auto *jv = new QVBoxLayout(journal);
    auto *jq = new QHBoxLayout;
    DateTimePicker1 = datePicker(journal, "DateTimePicker1", Clock::today());
    DateTimePicker2 = datePicker(journal, "DateTimePicker2", Clock::today());
    BitBtn_Date = pushButton(journal, "BitBtn_Date", QStringLiteral("▼"));
    AdvEdit1 = searchBox(journal, "AdvEdit1", [this] { BitBtn1Click(); });
    AdvComboBox_Zt = new QComboBox(journal);
    AdvComboBox_Zt->setObjectName(QStringLiteral("AdvComboBox_Zt"));
    AdvComboBox_Zt->addItems({QStringLiteral("所有状态"), QStringLiteral("出租"), QStringLiteral("退租")});
    BitBtn1 = pushButton(journal, "BitBtn1", QStringLiteral("查询"));
    BitBtn_Date->setMenu(CreateDateMenu(this, DateTimePicker1, DateTimePicker2, BitBtn1));
    jq->addWidget(new QLabel(QStringLiteral("登记日期："), journal));
    jq->addWidget(DateTimePicker1);
    jq->addWidget(DateTimePicker2);
    jq->addWidget(BitBtn_Date);
    jq->addWidget(new QLabel(QStringLiteral("衣柜编号："), journal));
    jq->addWidget(AdvEdit1);
    jq->addWidget(new QLabel(QStringLiteral("出租状态："), journal));
    jq->addWidget(AdvComboBox_Zt);
    jq->addWidget(BitBtn1);
    jq->addStretch();
    jv->addLayout(jq);
    DBGridEh2 = new DataGrid(journal);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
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
    jv->addWidget(DBGridEh2, 1);
    PageControl1->addTab(journal, QStringLiteral("衣柜出租记录"));

    // Pop-up menus: the kit's 设置显示列 / 导出 / 打印 with the page's actions.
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

    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(AdvComboBox_Ygzt, &QComboBox::activated, this, [this] { BitBtn3Click(); });
    connect(AdvComboBox_Zt, &QComboBox::activated, this, [this] { BitBtn1Click(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { DBGridEh1DblClick(); });

    SetDBGrid(this);
    PageControl1->setCurrentIndex(0);
    restoreLayouts();
}

TF_Hygl_Yggl::~TF_Hygl_Yggl()
{
    if (F_Hygl_Yggl == this)
        F_Hygl_Yggl = nullptr;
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
    h.deposit = CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj"));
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
    if (!Check_Qx(qx::Hygl, kQxHyglYggl))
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
