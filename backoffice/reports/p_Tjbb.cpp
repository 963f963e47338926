/*
 * Builds four statistics pages on one shared base and registers them, together with further report
 * pages and the reports frame, for the shell to open. The base constructor lays out the period bar
 * and creates the search box; each page's constructor then puts its own filters into that bar,
 * makes its grids and ends with finish(), which adds the buttons and grid menus. A query copies
 * the filter boxes into m_state, has render() write that state back to the boxes, and then fills
 * the datasets bound to the grids.
 */
#include "backoffice/reports/p_Tjbb.h"

#include "backoffice/backoffice.h"
#include "backoffice/reports/ReportsKit.h"
#include "backoffice/reports/p_Tjbb_Hylftj.h"
#include "backoffice/reports/p_Tjbb_Ygyj.h"
#include "backoffice/reports/p_Tjbb_Yybb.h"
#include "contract/JournalKind.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace reports;

namespace {

QLineEdit *searchBox(QWidget *parent)
{
    return ui::lineEdit(parent, "AdvEdit1", ui::kNotSaved);
}

// A combo of "all" first and then the entries of ids shows the one chosen.
void showChosen(QComboBox *combo, const QStringList &ids, const QString &id)
{
    // The position found in ids is used unchanged as the combo position, so both must run in
    // parallel. An id that is not in the list gives -1, which qMax raises to 0, the "all" entry.
    screen::setComboText(combo, combo->itemText(qMax(0, ids.indexOf(id))));
}

} // namespace

// ---- the frame -----------------------------------------------------------------------------

TF_Tjbb::TF_Tjbb(QWidget *parent) : TableFrame(shell::FrameSlot::Tjbb, parent) {}

// ---- the common page -----------------------------------------------------------------------

TReportPage::TReportPage(const QString &name, const QString &caption, const QString &dateCaption, QWidget *parent)
    : TListPage(name, parent)
{
    // On a page without tabs this caption is also the print title, see printTitle().
    setWindowTitle(caption);
    // The bar and the page below it are filled by each report as it builds.
    m_v = ui::column({});
    setLayout(m_v);
    m_bar = ui::row({});
    // Both picker members are first set by this call, so nothing may touch them earlier. The
    // returned button is the one that starts the query.
    QPushButton *query = AddPeriodBar(this, m_bar, DateTimePicker1, DateTimePicker2, dateCaption, "DateTimePicker1", "DateTimePicker2");
    // Query() is pure virtual in this class and must not be called while the page is being
    // constructed. Behind a signal it runs only once the derived page is complete, so the override
    // is found.
    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    // Created here but not yet placed: each page adds it to m_bar after its own label, so that the
    // label stands in front of the box.
    AdvEdit1 = searchBox(this);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Query(); });
    // The bar goes into the column first, which keeps it above the tabs or the single grid added
    // later.
    ui::add(m_v, {m_bar});
}

QTabWidget *TReportPage::addTabs()
{
    // A set PageControl1 marks the page as tabbed, and finish(), activeGrid() and printTitle()
    // branch on it. Call this before finish(), which would otherwise put the first grid straight
    // into the page's column.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ui::add(m_v, {ui::stretched(PageControl1)});
    return PageControl1;
}

// Closes a page's constructor. The grids must come in the order of their tabs, because
// activeGrid() takes the tab index as the position in this list: with {sold, owed}, tab index 1
// means owed.
void TReportPage::finish(const QList<DataGrid *> &grids)
{
    m_grids = grids;
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Print", "Button_Exit", "Button_Export"}};
    spec.order = lists::exportPrintExit();
    spec.pushButtons = true;
    spec.rowMenu = false; // a menu for each grid, below
    // Both the grid and its title are passed as functions, so they are looked up when needed and
    // follow the tab then open. A grid pointer stored here would stay on the first tab.
    spec.printed = [this] { return activeGrid(); };
    spec.printTitle = [this] { return printTitle(); };
    spec.row = m_bar; // after the query bar
    lists::listBar(this, grids.value(0), spec);
    // A grid on a tab already has its place. A lone grid is only a child of the page so far and is
    // put into the column here.
    if (!PageControl1)
        ui::add(m_v, {ui::stretched(grids.value(0))});
    for (DataGrid *g : grids)
        AddGridMenu(g, [this] { return printTitle(); });
    // These two steps work on the page as a whole, so they come after the grids and their menus
    // exist.
    SetDBGrid(this);
    restoreLayouts();
}

DataGrid *TReportPage::activeGrid() const
{
    if (!PageControl1)
        return m_grids.value(0);
    // value() returns null instead of failing when no tab is current (index -1) or the index lies
    // past the list.
    return m_grids.value(PageControl1->currentIndex());
}

QString TReportPage::printTitle() const
{
    // The caption of the open tab wins over the window title, so the two lists of a tabbed page
    // print under different headings.
    return PageControl1 ? PageControl1->tabText(PageControl1->currentIndex()) : windowTitle();
}

reports::Period TReportPage::period() const
{
    return periodOf(DateTimePicker1, DateTimePicker2);
}

void TReportPage::showBar(const reports::Period &p, const QString &search)
{
    // Writes to the same three widgets that period() and the pages' Query() read, so a query
    // leaves the bar showing the filter it used.
    screen::setDateText(DateTimePicker1, p.from);
    screen::setDateText(DateTimePicker2, p.to);
    screen::setText(AdvEdit1, search);
}

// Changes the pickers only. m_state keeps the filter of the last query until Query() runs again.
void TReportPage::setPeriod(const QDate &from, const QDate &to)
{
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
}

void TReportPage::setSearch(const QString &text)
{
    // setText() does not emit returnPressed, so filling the box from code starts no query; the
    // caller follows up with Query().
    AdvEdit1->setText(text);
}

// ---- member consumption --------------------------------------------------------------------

namespace {

// Gives the column set for one of the two consumption tabs. The sets are built once and returned
// by reference, so the result stays valid for the life of the program.
const QVector<lists::Column> &consumptionColumns(bool onAccount)
{
    static const QVector<lists::Column> sold = {
        {"Hyjfjl_Rq", "消费日期", 130, lists::Foot::Caption}, {"Consumption_Hykh", "会员卡号", 90, lists::Foot::Count},
        {"M_Hymc", "会员姓名", 80}, {"Consumption_Spid", "商品编号", 80}, {"Goods_Mc", "商品名称", 120},
        {"Goods_dw", "单位", 50}, {"Consumption_dj", "单价", 70}, {"Consumption_sl", "数量", 60, lists::Foot::Sum},
        {"Consumption_dzl", "折扣率", 60}, {"zje", "总金额", 80, lists::Foot::Sum}, {"U_Name", "操作员", 70},
        {"Hyjfjl_Fkfs", "付款方式", 70}, {"Chain_Name", "消费分店", 90}};
    // Differs from the sold set in two places: the date is captioned 挂账日期, and there is no
    // Hyjfjl_Fkfs column. A change to a shared column has to be made in both sets.
    static const QVector<lists::Column> owed = {
        {"Hyjfjl_Rq", "挂账日期", 130, lists::Foot::Caption}, {"Consumption_Hykh", "会员卡号", 90, lists::Foot::Count},
        {"M_Hymc", "会员姓名", 80}, {"Consumption_Spid", "商品编号", 80}, {"Goods_Mc", "商品名称", 120},
        {"Goods_dw", "单位", 50}, {"Consumption_dj", "单价", 70}, {"Consumption_sl", "数量", 60, lists::Foot::Sum},
        {"Consumption_dzl", "折扣率", 60}, {"zje", "总金额", 80, lists::Foot::Sum}, {"U_Name", "操作员", 70},
        {"Chain_Name", "消费分店", 90}};
    return onAccount ? owed : sold;
}

} // namespace

TF_Tjbb_Hyxftj::TF_Tjbb_Hyxftj(QWidget *parent)
    : TReportPage(QStringLiteral("F_Tjbb_Hyxftj"), QStringLiteral("会员消费统计"), QStringLiteral("查询日期："), parent)
{
    m_bar->addWidget(ui::label(this, QStringLiteral("会员编码或名称：")));
    m_bar->addWidget(AdvEdit1);
    m_bar->addWidget(ui::label(this, QStringLiteral("所属分店：")));
    // Fills m_chainIds along with the combo; chosenId() and showChosen() later need the two in
    // step.
    AdvComboBox1 = chainList(this, "AdvComboBox1", m_chainIds);
    m_bar->addWidget(AdvComboBox1);
    // activated fires only on a choice by the user, not on a change from code, so render() can set
    // the combo inside Query() without starting another query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { Query(); });
    QTabWidget *tabs = addTabs();
    // The grid names do not follow the tab order: DBGridEh2 is on the first tab and DBGridEh1 on
    // the second. What counts is that the addTab() calls and the list given to finish() agree.
    DataGrid *sold = lists::listGrid(tabs, "DBGridEh2", &CDS_Xf, consumptionColumns(false));
    DataGrid *owed = lists::listGrid(tabs, "DBGridEh1", &CDS_Gz, consumptionColumns(true));
    tabs->addTab(sold, QStringLiteral("会员消费统计"));
    tabs->addTab(owed, QStringLiteral("会员挂账统计"));
    finish({sold, owed});
}

void TF_Tjbb_Hyxftj::render()
{
    showBar(m_state.period, m_state.search);
    // An empty or unknown chain id falls back as described at showChosen().
    showChosen(AdvComboBox1, m_chainIds, m_state.chainId);
}

void TF_Tjbb_Hyxftj::Query()
{
    // The values are matched to the fields of State by position: period, search, chainId. A new
    // field in the struct needs its value at the same place here.
    m_state = {period(), AdvEdit1->text(), chosenId(AdvComboBox1, m_chainIds)};
    render();
    // One filter serves both tabs, and the last argument selects the kind of rows: false for the
    // sold grid, true for the on-account grid. Both are fetched whichever tab is open, so
    // switching tabs needs no query.
    Select_SQL(consumptionSql(m_state.period, m_state.search, m_state.chainId, false), CDS_Xf);
    Select_SQL(consumptionSql(m_state.period, m_state.search, m_state.chainId, true), CDS_Gz);
}

// ---- points exchanges ----------------------------------------------------------------------

TF_Tjbb_Dhsptj::TF_Tjbb_Dhsptj(QWidget *parent)
    : TReportPage(QStringLiteral("F_Tjbb_Dhsptj"), QStringLiteral("兑换商品统计"), QStringLiteral("查询日期："), parent)
{
    m_bar->addWidget(ui::label(this, QStringLiteral("会员编码或名称：")));
    m_bar->addWidget(AdvEdit1);
    // No addTabs() on this page, so finish() places the grid itself and the window title serves
    // for printing.
    DataGrid *grid = lists::listGrid(this, "DBGridEh7", &CDS_Dh,
                              {{"Exchange_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
                               {"Exchange_Spid", "商品编号", 80}, {"Exchange_Spmc", "商品名称", 120},
                               {"Exchange_Rq", "兑换日期", 130}, {"Exchange_Sl", "数量", 60, lists::Foot::Sum},
                               {"Exchange_Jf", "兑换积分", 70, lists::Foot::Sum}, {"U_Name", "操作员", 70},
                               {"Exchange_Bz", "备注", 150}});
    finish({grid});
}

void TF_Tjbb_Dhsptj::render()
{
    showBar(m_state.period, m_state.search);
}

void TF_Tjbb_Dhsptj::Query()
{
    // State holds only the period and the search text. The branch comes from Chain_ID at the time
    // of the query and is not visible through state().
    m_state = {period(), AdvEdit1->text()};
    render();
    // Only the operator's own branch, the head office included.
    Select_SQL(exchangeSql(m_state.period, m_state.search, Chain_ID), CDS_Dh);
}

// ---- member payments -----------------------------------------------------------------------

TF_Tjbb_Hyjftj::TF_Tjbb_Hyjftj(QWidget *parent)
    : TReportPage(QStringLiteral("F_Tjbb_Hyjftj"), QStringLiteral("会员交费统计"), QStringLiteral("交费日期："), parent)
{
    m_bar->addWidget(ui::label(this, QStringLiteral("会员编码或名称：")));
    m_bar->addWidget(AdvEdit1);
    m_bar->addWidget(ui::label(this, QStringLiteral("交费类型：")));
    AdvComboBox1 = ui::compactComboBox(this, "AdvComboBox1");
    // Takes position 0, which moves the journal kinds to 1 and up. The first text of
    // journalKindTexts() is thus kind 1, and the combo position can serve as the kind number
    // without a lookup.
    AdvComboBox1->addItem(QStringLiteral("所有交费"));
    AdvComboBox1->addItems(journalKindTexts());
    m_bar->addWidget(AdvComboBox1);
    m_bar->addWidget(ui::label(this, QStringLiteral("所属分店：")));
    AdvComboBox2 = chainList(this, "AdvComboBox2", m_chainIds);
    m_bar->addWidget(AdvComboBox2);
    m_bar->addWidget(ui::label(this, QStringLiteral("会员类型：")));
    AdvComboBox3 = cardTypeList(this, "AdvComboBox3", m_typeIds);
    m_bar->addWidget(AdvComboBox3);
    // A choice in one of these lists queries at once with all the filters; the search box and the
    // query button are already connected by the base constructor.
    for (QComboBox *c : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        connect(c, &QComboBox::activated, this, [this] { Query(); });
    DataGrid *grid = lists::listGrid(this, "DBGridEh5", &CDS_Jf,
                              {{"Hyjfjl_Rq", "交费日期", 130, lists::Foot::Caption}, {"Hyjfjl_M_Hykh", "会员卡号", 90, lists::Foot::Count},
                               {"M_Hymc", "会员姓名", 80}, {"Hylx_Mc", "会员类型", 80}, {"M_Lxdh", "联系电话", 100},
                               {"jfsm", "交费类型", 80}, {"Hyjfjl_Jfje", "交费金额", 80, lists::Foot::Sum},
                               {"Hyjfjl_Yhje", "优惠金额", 80, lists::Foot::Sum}, {"Hyjfjl_Fkfs", "付款方式", 70},
                               {"Chain_Name", "交费分店", 90}, {"U_Name", "操作员", 70}, {"Hyjfjl_Bz", "备注", 150}});
    finish({grid});
}

void TF_Tjbb_Hyjftj::render()
{
    showBar(m_state.period, m_state.search);
    // Turns the kind number back into its text by position, the reverse of what Query() does. The
    // default kind 0 shows 所有交费.
    screen::setComboText(AdvComboBox1, AdvComboBox1->itemText(m_state.kind));
    showChosen(AdvComboBox2, m_chainIds, m_state.chainId);
    showChosen(AdvComboBox3, m_typeIds, m_state.typeId);
}

// With nothing selected currentIndex() is -1, which qMax turns into 0, so the query covers all
// payments. The two id lists are indexed through chosenId().
void TF_Tjbb_Hyjftj::Query()
{
    // The list position is the kind number; the card type is the member's current one.
    m_state = {period(), AdvEdit1->text(), qMax(0, AdvComboBox1->currentIndex()), chosenId(AdvComboBox2, m_chainIds),
               chosenId(AdvComboBox3, m_typeIds)};
    render();
    Select_SQL(paymentSql(m_state.period, m_state.search, m_state.kind, m_state.chainId, m_state.typeId), CDS_Jf);
}

// ---- private lessons -----------------------------------------------------------------------

TF_Tjbb_Sjtj::TF_Tjbb_Sjtj(QWidget *parent)
    : TReportPage(QStringLiteral("F_Tjbb_Sjtj"), QStringLiteral("私教购买及消费统计"), QStringLiteral("查询日期："), parent)
{
    m_bar->addWidget(ui::label(this, QStringLiteral("会员名称：")));
    m_bar->addWidget(AdvEdit1);
    m_bar->addWidget(ui::label(this, QStringLiteral("教练姓名：")));
    AdvComboBox1 = staffList(this, "AdvComboBox1", QStringLiteral("教练"), QStringLiteral("所有教练"));
    m_bar->addWidget(AdvComboBox1);
    m_bar->addWidget(ui::label(this, QStringLiteral("分店名称：")));
    AdvComboBox2 = chainList(this, "AdvComboBox2", m_chainIds);
    m_bar->addWidget(AdvComboBox2);
    m_bar->addWidget(ui::label(this, QStringLiteral("项目名称：")));
    // The last argument makes the combo editable, which the lineEdit() connection below depends
    // on: lineEdit() is null for a combo that is not editable.
    AdvComboBox3 = ui::compactComboBox(this, "AdvComboBox3", true);
    Load_Sjxm(AdvComboBox3, m_prices);
    // Drops whatever entry loading has selected, and the next line blanks the text, so the page
    // opens without an item in the filter.
    AdvComboBox3->setCurrentIndex(-1);
    AdvComboBox3->setEditText(QString());
    m_bar->addWidget(AdvComboBox3);
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { Query(); });
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { Query(); });
    // Unlike the coach and branch lists, this box is connected to Enter only. Picking an item
    // leaves the rows as they are until Enter or the query button is pressed.
    connect(AdvComboBox3->lineEdit(), &QLineEdit::returnPressed, this, [this] { Query(); });
    QTabWidget *tabs = addTabs();
    DataGrid *bought = lists::listGrid(tabs, "DBGridEh2", &CDS_Gm,
                                {{"Sjgl_Gmrq", "购买日期", 90, lists::Foot::Caption}, {"Sjgl_Ygmc", "教练姓名", 80, lists::Foot::Count},
                                 {"Sjgl_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100},
                                 {"Sjgl_Dj", "单价", 70}, {"Sjgl_Sl", "购买次数", 70, lists::Foot::Sum},
                                 {"zje", "总金额", 80, lists::Foot::Sum}, {"Sjgl_Ssje", "实收金额", 80, lists::Foot::Sum},
                                 {"Sjgl_Sysl", "剩余次数", 70, lists::Foot::Sum}, {"Sjgl_Dqrq", "有效期至", 90}, {"Sjgl_Zt", "状态", 60},
                                 {"Chain_Name", "购买分店", 90}, {"Sjgl_Bz", "备注", 120}, {"U_Name", "操作员", 70}});
    DataGrid *used = lists::listGrid(tabs, "DBGridEh4", &CDS_Xf,
                              {{"Sjxf_rq", "消费日期", 130, lists::Foot::Caption}, {"Sjxf_Xmmc", "项目名称", 100, lists::Foot::Count},
                               {"Sjxf_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Sjxf_Sl", "消费次数", 70, lists::Foot::Sum},
                               {"Sjxf_Jsjl", "教练姓名", 80}, {"Chain_Name", "消费分店", 90}, {"Sjxf_Bz", "备注", 120},
                               {"U_Name", "操作员", 70}});
    tabs->addTab(bought, QStringLiteral("私教购买统计"));
    tabs->addTab(used, QStringLiteral("私教消费统计"));
    // Has to come before finish(), which ends with restoreLayouts().
    keepLayoutsOf({QStringLiteral("DBGridEh2")}); // the purchases only
    finish({bought, used});
}

void TF_Tjbb_Sjtj::render()
{
    const LessonFilter &f = m_state.filter;
    showBar(f.period, f.search);
    // Only the branch goes back to its combo. The coach and item boxes are left as the user has
    // them, so an item typed with blanks around it keeps them on screen.
    showChosen(AdvComboBox2, m_chainIds, f.chainId);
}

void TF_Tjbb_Sjtj::Query()
{
    // A reference, so the assignments below write straight into m_state and render() already sees
    // the new filter.
    LessonFilter &f = m_state.filter;
    f.period = period();
    f.search = AdvEdit1->text();
    f.coach = chosenText(AdvComboBox1);
    // Free text is allowed here, so the item is matched by what is typed, trimmed, and not by a
    // list position: " abc " becomes "abc".
    f.item = AdvComboBox3->currentText().trimmed();
    f.chainId = chosenId(AdvComboBox2, m_chainIds);
    render();
    // Purchases and uses are fetched with the same filter, one dataset for each tab.
    Select_SQL(lessonPurchaseSql(f), CDS_Gm);
    Select_SQL(lessonUseSql(f), CDS_Xf);
}

// ---- registration --------------------------------------------------------------------------

void registerReportScreens()
{
    // Each entry stores a function that makes the page, so nothing is built at registration. The
    // key repeats the name the page passes to its own base constructor; keep the two equal when
    // renaming.
    shell::registerScreen(QStringLiteral("F_Tjbb_Hyxftj"), [] { return new TF_Tjbb_Hyxftj; });
    shell::registerScreen(QStringLiteral("F_Tjbb_Dhsptj"), [] { return new TF_Tjbb_Dhsptj; });
    shell::registerScreen(QStringLiteral("F_Tjbb_Hyjftj"), [] { return new TF_Tjbb_Hyjftj; });
    shell::registerScreen(QStringLiteral("F_Tjbb_Sjtj"), [] { return new TF_Tjbb_Sjtj; });
    shell::registerScreen(QStringLiteral("F_Tjbb_Ygyj"), [] { return new TF_Tjbb_Ygyj; });
    shell::registerScreen(QStringLiteral("F_Tjbb_Hylftj"), [] { return new TF_Tjbb_Hylftj; });
    shell::registerScreen(QStringLiteral("F_Tjbb_Yybb"), [] { return new TF_Tjbb_Yybb; });
    shell::registerScreen(QStringLiteral("F_Jbtj"), [] { return new TF_Jbtj; });
    shell::registerFrameRights(shell::FrameSlot::Tjbb);
    // The frame's factory takes a parent from its caller, whereas the pages above are created
    // without one.
    shell::registerFrame(shell::FrameSlot::Tjbb, [](QWidget *p) { return new TF_Tjbb(p); });
}
