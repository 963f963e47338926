/*
 * Runs two query pages over private-lesson data: the purchases of a date range, and members by
 * their purchase history. A query copies the widgets into m_state with read(), builds its SQL from
 * that state, loads the data sets and writes the state back with render(). On the purchases page
 * the summary's current row drives the list below it, while a separate detail list offers the
 * actions on one purchase. After a change the page either queries again or adjusts the current
 * record in place. Both pages must be built before the constructor fills combo boxes and connects
 * signals.
 */
#include "members/lessons/p_Hygl_Sjgl.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/lessons/LessonSql.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "members/lessons/LessonDialogs.h"
#include "members/logic/LessonLogic.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Columns for the list under the summary. Card number and member name are left out because that
// list is loaded for one card at a time; the detail list has its own set with both.
const QVector<lists::Column> kPurchaseColumns = {
    {"Sjgl_Gmrq", "购买日期", 90}, {"Sjgl_Ygmc", "教练姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100},
    {"Sjgl_Dj", "单价", 60},       {"Sjgl_Sl", "购买次数", 60},   {"zje", "总金额", 70},
    {"Sjgl_Ssje", "实收金额", 70}, {"Sjgl_Sysl", "剩余次数", 60}, {"Sjgl_Dqrq", "有效期至", 90},
    {"Sjgl_Zt", "状态", 50},       {"Sjgl_Bz", "备注", 120},      {"U_Name", "操作员", 70}};

} // namespace

TF_Hygl_Sjgl::TF_Hygl_Sjgl(QWidget *parent) : TListPage(QStringLiteral("F_Hygl_Sjgl"), parent)
{
    setWindowTitle(QStringLiteral("私教管理"));
    // The two builders create the widgets and grids that the rest of the constructor uses, so they
    // have to run first.
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildPurchasePage(), QStringLiteral("购买私教"));
    PageControl1->addTab(buildMemberPage(), QStringLiteral("私教综合查询"));
    setLayout(ui::column({PageControl1}));

    // The "all" entry goes in at index 0 after the names are loaded. read() relies on that
    // position: index 0 means no filter, a higher index means the text is a filter.
    Load_Ygxx(AdvComboBox_Sj, QStringLiteral("教练"), 0);
    AdvComboBox_Sj->insertItem(0, QStringLiteral("所有教练"));
    QStringList prices;
    Load_Sjxm(AdvComboBox1, prices);
    AdvComboBox1->insertItem(0, QStringLiteral("所有项目"));
    AdvComboBox_Sj->setCurrentIndex(0);
    AdvComboBox1->setCurrentIndex(0);

    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_Hygl_Sjgl::Query);
    // activated is sent for a choice by the operator, not for setCurrentIndex, so selecting entry
    // 0 above or restoring a choice in render() starts no query.
    connect(AdvComboBox_Sj, qOverload<int>(&QComboBox::activated), this, &TF_Hygl_Sjgl::Query);
    connect(AdvComboBox1, qOverload<int>(&QComboBox::activated), this, &TF_Hygl_Sjgl::Query);
    // Moving through the summary reloads the lower list without a new run of the whole query.
    connect(&CDS_Hz, &DataSet::currentChanged, this, &TF_Hygl_Sjgl::SummaryRowChange);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Hygl_Sjgl::MemberQuery);
    connect(AdvComboBox3, qOverload<int>(&QComboBox::activated), this, &TF_Hygl_Sjgl::MemberQuery);
    SetDBGrid(this);
    restoreLayouts();
}

// "购买私教": the query bar, the page's buttons and the summary / detail tabs.
QWidget *TF_Hygl_Sjgl::buildPurchasePage()
{
    auto *page = new QWidget;
    DateTimePicker1 = ui::datePicker(page, "DateTimePicker1");
    DateTimePicker2 = ui::datePicker(page, "DateTimePicker2");
    AdvEdit3 = ui::lineEdit(page, "AdvEdit3", ui::kNotSaved);
    AdvComboBox_Sj = ui::comboBox(page, "AdvComboBox_Sj");
    AdvComboBox1 = ui::comboBox(page, "AdvComboBox1");
    // Created ahead of Button_Rq, whose date menu is handed this button and both date pickers by
    // pointer.
    Button_Cx = ui::button(page, "Button_Cx", QStringLiteral("查询"), [this] { Query(); });
    Button_Rq = ui::button(page, "Button_Rq", QStringLiteral("..."));
    Button_Rq->setMenu(CreateDateMenu(this, DateTimePicker1, DateTimePicker2, Button_Cx));
    QHBoxLayout *query = ui::row({
        ui::label(page, QStringLiteral("查询日期：")), DateTimePicker1, ui::label(page, QStringLiteral("至")), DateTimePicker2,
        Button_Rq, ui::label(page, QStringLiteral("查询条件：")), AdvEdit3, ui::label(page, QStringLiteral("教练名称：")),
        AdvComboBox_Sj, ui::label(page, QStringLiteral("项目名称：")), AdvComboBox1, Button_Cx, ui::stretch(),
    });
    // The tab widget must exist before buildPurchaseGrids() adds its pages to it, and that call
    // must come before listBar(), which is given DBGridEh1.
    PageControl2 = ui::named(new QTabWidget(page), "PageControl2");
    buildPurchaseGrids();
    // The summary or the detail, whichever is shown, under its own title.
    lists::BarSpec spec{{nullptr, nullptr, "Button_Sc", "Button_Dy", "Button_Tc", "Button_Dc"},
                        {{}, {}, [this] { DeleteClick(); }},
                        {{"Button_Gm", QStringLiteral("购买私教"), [this] { BuyClick(); }},
                         {"Button_Xm", QStringLiteral("私教项目"), [this] { ItemsClick(); }}}};
    // Index 2 is the same slot that holds Button_Sc in the names and DeleteClick in the handlers.
    spec.captions[2] = QStringLiteral("删除记录");
    spec.order = lists::exportPrintExit();
    // ownButton(0) and ownButton(1) count through the page's own buttons in the spec above:
    // Button_Gm, then Button_Xm.
    spec.order.insert(spec.order.end(), {lists::Place::Remove, lists::Place::ownButton(0), lists::Place::ownButton(1)});
    spec.pushButtons = true;
    spec.rowMenu = false; // the two grids' menus are the page's own (buildPurchaseGrids)
    spec.doubleClickEdits = false;
    // The bar is created with the summary grid, but this function looks up the grid when it is
    // called, so a change of tab is followed. The title below tests the same tab index and has to
    // stay in step with it.
    spec.printed = [this] { return currentPurchaseGrid(); };
    spec.printTitle = [this] { return PageControl2->currentIndex() == 0 ? QStringLiteral("汇总") : QStringLiteral("明细"); };
    QHBoxLayout *tools = lists::listBar(page, DBGridEh1, spec).row;
    auto *lay = ui::column({query, tools});
    lay->addWidget(PageControl2, 1);
    page->setLayout(lay);
    return page;
}

// The summary by member, coach and item over the chosen row's purchases,
// the detail list, and their menus.
void TF_Hygl_Sjgl::buildPurchaseGrids()
{
    // The splitter holds the summary above and its row's purchases below as one tab. It is added
    // first and so gets index 0; the detail list gets index 1. currentPurchaseGrid(),
    // showDetail(), the print title and DeleteClick() depend on that order.
    auto *summaryPage = new QSplitter(Qt::Vertical);
    DBGridEh1 = lists::listGrid(summaryPage, "DBGridEh1", &CDS_Hz,
                                {{"Sjgl_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Sjgl_Ygmc", "教练姓名", 80},
                                 {"Sjgl_Xmmc", "项目名称", 100}, {"gmsl", "购买次数", 60}, {"sysl", "剩余次数", 60}},
                                QStringLiteral("会员购买私教汇总"));
    DBGridEh2 = lists::listGrid(summaryPage, "DBGridEh2", &CDS_Hzmx, kPurchaseColumns, QStringLiteral("该会员购买私教明细"));
    summaryPage->addWidget(DBGridEh1);
    summaryPage->addWidget(DBGridEh2);
    PageControl2->addTab(summaryPage, QStringLiteral("汇总记录"));
    DBGridEh3 = lists::listGrid(PageControl2, "DBGridEh3", &CDS_Mx,
                         {{"Sjgl_Gmrq", "购买日期", 90}, {"Sjgl_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80},
                          {"Sjgl_Ygmc", "教练姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100}, {"Sjgl_Dj", "单价", 60},
                          {"Sjgl_Sl", "购买次数", 60}, {"zje", "总金额", 70}, {"Sjgl_Ssje", "实收金额", 70},
                          {"Sjgl_Sysl", "剩余次数", 60}, {"Sjgl_Dqrq", "有效期至", 90}, {"Sjgl_Zt", "状态", 50},
                          {"Sjgl_Bz", "备注", 120}, {"U_Name", "操作员", 70}});
    PageControl2->addTab(DBGridEh3, QStringLiteral("明细记录"));

    QMenu *summaryMenu = AddGridMenu(DBGridEh1, [] { return QStringLiteral("汇总"); });
    summaryMenu->addAction(QStringLiteral("购买私教"), this, [this] { BuyClick(); });
    // The flag tells ChangeCoach() which data set holds the row to work on: false for the summary
    // here, true for the detail menu below.
    summaryMenu->addAction(QStringLiteral("变更私教"), this, [this] { ChangeCoach(false); });
    QMenu *detailMenu = AddGridMenu(DBGridEh3, [] { return QStringLiteral("明细"); });
    detailMenu->addAction(QStringLiteral("购买私教"), this, [this] { BuyClick(); });
    detailMenu->addAction(QStringLiteral("变更私教"), this, [this] { ChangeCoach(true); });
    // Expiry, deletion and reprint are offered on the detail menu alone, since they need one
    // purchase record and a summary row can stand for several.
    detailMenu->addAction(QStringLiteral("延长到期日期"), this, [this] { ExtendExpiry(); });
    detailMenu->addAction(QStringLiteral("删除记录"), this, [this] { DeleteClick(); });
    detailMenu->addAction(QStringLiteral("补打小票"), this, [this] { Reprint(); });
    for (DataGrid *g : {DBGridEh1, DBGridEh2, DBGridEh3})
        connect(g, &DataGrid::doubleClicked, this, [this] { ItemsClick(); });
}

// "私教综合查询": members who bought, never bought, or bought and never used.
QWidget *TF_Hygl_Sjgl::buildMemberPage()
{
    auto *page = new QWidget;
    AdvEdit1 = ui::lineEdit(page, "AdvEdit1", ui::kNotSaved);
    Button_Hycx = ui::button(page, "Button_Hycx", QStringLiteral("查询"), [this] { MemberQuery(); });
    AdvComboBox3 = ui::comboBox(page, "AdvComboBox3");
    // The order of these entries is tied to lessons::MemberList: read() casts the index to that
    // type and render() casts it back. Adding or moving an entry means changing both together.
    AdvComboBox3->addItems({QStringLiteral("所有购买过私教的会员"), QStringLiteral("所有未购买过私教的会员"),
                            QStringLiteral("购买过私教未消费的会员")});
    DBGridEh4 = lists::listGrid(page, "DBGridEh4", &CDS_Hyxx,
                         {{"M_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Hylx_Mc", "会员类型", 80},
                          {"M_Xb", "性别", 40}, {"M_Jrrq", "加入时间", 90}, {"M_Kkrq", "开卡时间", 90},
                          {"M_Dqrq", "到期时间", 90}, {"Cssm", "有效次数", 60}, {"M_Xfje", "累计消费", 70},
                          {"M_Skcs", "健身次数", 60}, {"M_Money", "卡内余额", 70}, {"M_Jf", "会员积分", 60},
                          {"M_Lxdh", "联系电话", 100}, {"ztsm", "会员状态", 60}, {"Csrq", "会员生日", 100},
                          {"M_Jsjl", "健身教练", 70}, {"M_Ygbh", "衣柜编号", 70}, {"M_Jsxq", "健身需求", 80},
                          {"M_Xxly", "信息来源", 80}, {"M_Hjgw", "会籍顾问", 70}, {"M_Bz", "备注", 120},
                          {"M_Zjhm", "证件号码", 120}, {"M_Lxdz", "联系地址", 120}, {"M_JsrMc", "介绍人", 70},
                          {"Chain_Name", "所属分店", 80}});
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Hydy", "Button_Hytc", "Button_Hydc"}};
    spec.order = lists::exportPrintExit();
    spec.pushButtons = true;
    // The query widgets are handed to the bar as its row, so the column below needs just bar.row
    // and the grid.
    spec.row = ui::row({ui::label(page, QStringLiteral("请输入会员编码或名称：")), AdvEdit1, Button_Hycx,
                        ui::label(page, QStringLiteral("交费类型：")), AdvComboBox3});
    const lists::ListBar bar = lists::listBar(page, DBGridEh4, spec);
    auto *lay = ui::column({bar.row});
    lay->addWidget(DBGridEh4, 1);
    page->setLayout(lay);
    return page;
}

// Index 0 is the summary tab, anything else the detail. The list under the summary is not
// returned, so it is not what the bar prints.
DataGrid *TF_Hygl_Sjgl::currentPurchaseGrid() const
{
    return PageControl2->currentIndex() == 0 ? DBGridEh1 : DBGridEh3;
}

void TF_Hygl_Sjgl::showDetail(bool detail)
{
    PageControl2->setCurrentIndex(detail ? 1 : 0);
}

// Takes over what both pages show, whichever page is being queried. The SQL builders then work
// from m_state instead of the widgets.
void TF_Hygl_Sjgl::read()
{
    lessons::PageFilter &f = m_state.purchases;
    f.from = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.to = DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    f.text = AdvEdit3->text();
    // Index 0 is the "all" entry and -1 is no choice; both give an empty string. At index 2 the
    // filter is the text of the second loaded coach.
    f.coach = AdvComboBox_Sj->currentIndex() > 0 ? AdvComboBox_Sj->currentText() : QString();
    f.item = AdvComboBox1->currentIndex() > 0 ? AdvComboBox1->currentText() : QString();
    m_state.memberText = AdvEdit1->text();
    // An empty selection has index -1, which qMax turns into 0, the first entry, before the cast.
    m_state.memberList = lessons::MemberList(qMax(0, AdvComboBox3->currentIndex()));
}

// The reverse of read(): an empty coach or item is shown as the "all" entry, taken from the box
// itself so the caption is not repeated here.
void TF_Hygl_Sjgl::render()
{
    const lessons::PageFilter &f = m_state.purchases;
    screen::setDateText(DateTimePicker1, f.from);
    screen::setDateText(DateTimePicker2, f.to);
    screen::setText(AdvEdit3, f.text);
    screen::setComboText(AdvComboBox_Sj, f.coach.isEmpty() ? AdvComboBox_Sj->itemText(0) : f.coach);
    screen::setComboText(AdvComboBox1, f.item.isEmpty() ? AdvComboBox1->itemText(0) : f.item);
    screen::setText(AdvEdit1, m_state.memberText);
    screen::setComboText(AdvComboBox3, AdvComboBox3->itemText(int(m_state.memberList)));
}

// Reads the filters once, so that the summary, its lower list and the detail list cover the same
// dates. The lower list is reloaded by a direct call and does not depend on the summary reporting
// a new current row.
void TF_Hygl_Sjgl::Query()
{
    read();
    const lessons::PageFilter &f = m_state.purchases;
    Select_SQL(lessons::summarySql(f), CDS_Hz);
    SummaryRowChange();
    Select_SQL(lessons::detailSql(f), CDS_Mx);
    render();
}

void TF_Hygl_Sjgl::SummaryRowChange()
{
    // Without a summary row the lower list is closed; otherwise it would go on showing the
    // purchases of the previous member.
    if (!CDS_Hz.active() || CDS_Hz.isEmpty()) {
        CDS_Hzmx.close();
        return;
    }
    // Uses the dates of the last query, not the pickers, which may have been edited since. Only
    // the card and the dates are passed, so two summary rows of one card with different coaches
    // load the same purchases.
    Select_SQL(lessons::cardPurchasesSql(CDS_Hz.asString(QStringLiteral("Sjgl_Hykh")), m_state.purchases.from,
                                         m_state.purchases.to),
               CDS_Hzmx);
}

void TF_Hygl_Sjgl::MemberQuery()
{
    read();
    // A member query already held in Member_SQL is reused; it is built here only when that string
    // is empty. The page's own conditions are added by memberPageSql.
    const QString base = Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL;
    Select_SQL(lessons::memberPageSql(base, Chain_ID, m_state.memberText, m_state.memberList), CDS_Hyxx);
    render();
}

void TF_Hygl_Sjgl::DeleteClick()
{
    // A summary row does not identify one purchase. The page moves to the detail tab and stops
    // there, so the operator has to pick the record and press delete again.
    if (PageControl2->currentIndex() == 0) {
        msg::info(QStringLiteral("请切换到明细记录中再选择删除！"));
        showDetail(true);
        return;
    }
    if (!CDS_Mx.active() || CDS_Mx.isEmpty())
        return;
    // Fewer lessons left than bought means some were used: 8 left of 10 is refused, 10 left of 10
    // goes on. This tests the loaded row, which may be out of date, so the result is checked again
    // after the delete.
    if (CDS_Mx.asInteger(QStringLiteral("Sjgl_Sysl")) < CDS_Mx.asInteger(QStringLiteral("Sjgl_Sl"))) {
        msg::warn(lessons::usedPurchaseRefusal());
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该购买私教记录?")))
        return;
    // Copied now because the log entry is written after deleteRecord(), when the current record is
    // no longer this purchase.
    const QString card = CDS_Mx.asString(QStringLiteral("Sjgl_Hykh"));
    const QString coach = CDS_Mx.asString(QStringLiteral("Sjgl_Ygmc"));
    const int id = CDS_Mx.asInteger(QStringLiteral("ID"));
    // The key carries the purchase's ID, so deletions of different purchases have different keys:
    // ID 42 gives "lessondelete:42".
    const Saving saving(QStringLiteral("会员%1私教购买记录删除").arg(card), QStringLiteral("lessondelete:") + QString::number(id));
    if (!Exec_SQL(lessons::deletePurchaseStatements({id}).join(QLatin1Char(';')), saving))
        return;
    // The statements held to an unused purchase: one used since the list
    // was read is still there.
    DataSet left;
    if (!Select_SQL(lessons::purchaseLeftSql(id), left))
        return;
    // A count other than 0 means the delete did not take the purchase. The new query replaces the
    // outdated row, and no log entry is written.
    if (left.asInteger(QStringLiteral("n")) != 0) {
        msg::warn(lessons::usedPurchaseRefusal());
        Query();
        return;
    }
    // Reached only once the purchase is known to be gone. The row is then dropped from the loaded
    // list without another query.
    CDS_Mx.deleteRecord();
    InsertLog(lessons::deletePurchaseLog(card, coach));
}

void TF_Hygl_Sjgl::BuyClick()
{
    // An empty Input means no member and fromDesk false, so the dialog shows its own card search.
    TF_Hygl_SjglAdd dlg(TF_Hygl_SjglAdd::Input(), this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        Query();
}

void TF_Hygl_Sjgl::ItemsClick()
{
    TF_Hygl_Sjxm dlg(this);
    lists::execDialog(&dlg);
}

void TF_Hygl_Sjgl::ChangeCoach(bool fromDetail)
{
    // A reference, so that the edit at the end changes the list the operator started from and not
    // a copy.
    DataSet &ds = fromDetail ? CDS_Mx : CDS_Hz;
    if (!ds.active() || ds.isEmpty())
        return;
    TF_Hygl_Bgsj dlg({ds.asString(QStringLiteral("Sjgl_Hykh")), ds.asString(QStringLiteral("M_Hymc")),
                      ds.asString(QStringLiteral("Sjgl_Ygmc")), fromDetail},
                     this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // With "all" chosen, more than the current row may have changed and the lists are loaded
    // again. Otherwise the new name is written into the current record below.
    if (dlg.outcome().all) {
        Query();
        return;
    }
    ds.edit();
    ds.setValue(QStringLiteral("Sjgl_Ygmc"), dlg.outcome().newCoach);
    ds.post();
}

void TF_Hygl_Sjgl::ExtendExpiry()
{
    if (!CDS_Mx.active() || CDS_Mx.isEmpty())
        return;
    // The ID ties the dialog to this one purchase, as a card may have several with different
    // expiry dates.
    TF_Hygl_Ycdqrq dlg({CDS_Mx.asString(QStringLiteral("Sjgl_Hykh")), CDS_Mx.asString(QStringLiteral("M_Hymc")),
                        CDS_Mx.asString(QStringLiteral("Sjgl_Dqrq")).trimmed(), CDS_Mx.asInteger(QStringLiteral("ID"))},
                       this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Shows the date the dialog accepted in the current row, which saves loading the lists again.
    CDS_Mx.edit();
    CDS_Mx.setValue(QStringLiteral("Sjgl_Dqrq"), dlg.outcome().expiry);
    CDS_Mx.post();
}

void TF_Hygl_Sjgl::Reprint()
{
    if (!CDS_Mx.active() || CDS_Mx.isEmpty())
        return;
    // The receipt is rebuilt from the current detail record. The flag is true here, while the
    // purchase dialog passes false for a first receipt.
    PrintGmsj(lessons::purchaseReprint(CDS_Mx), true);
}
