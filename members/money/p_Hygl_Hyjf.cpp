/*
 * Builds the five tabs of the member payments page and runs the queries and dialogs behind them.
 * Each query method reads its tab's input boxes, has a money:: function build the SQL and loads
 * the result into the DataSet the tab's grid was made on. An action goes from a permission check
 * through the current row's card number to a modal dialog. When the dialog is accepted, the same
 * list is queried again and the cursor put back on that card. The debts tab chains its steps
 * (load, filter, detail), and the analysis tab copies its rows into m_state for the chart.
 */
#include "members/money/p_Hygl_Hyjf.h"

#include "core/lists/MoneyColumns.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/shell/ShellRegistry.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/members.h"
#include "members/money/MoneyDialogs.h"
#include "members/logic/MoneyLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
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

namespace {

// One key for three uses: the name given to TListPage, the key the screen is registered under and
// the key Open_Hygl_Hyjf looks it up by. The frame button registration spells the same text out
// again, so a change has to reach both.
const QString kFormName = QStringLiteral("F_Hygl_Hyjf");

// Each tab's 导出 打印 退出, by tab.
const lists::EditListBarNames kTabBars[5] = {
    {nullptr, nullptr, nullptr, "ToolButton_Dy1", "ToolButton_Tc1", "ToolButton_Dc1"},
    {nullptr, nullptr, nullptr, "ToolButton_Dy2", "ToolButton_Tc2", "ToolButton_Dc2"},
    {nullptr, nullptr, nullptr, "ToolButton_Dy3", "ToolButton_Tc3", "ToolButton_Dc3"},
    {nullptr, nullptr, nullptr, "ToolButton_Dy4", "ToolButton_Tc4", "ToolButton_Dc4"},
    {nullptr, nullptr, nullptr, "ToolButton_Dy5", "ToolButton_Tc5", "ToolButton_Dc5"},
};

// Runs a query under the busy cursor.
bool busyQuery(const QString &sql, DataSet &ds)
{
    return Select_SQL(sql, ds);
}

} // namespace

TF_Hygl_Hyjf::TF_Hygl_Hyjf(QWidget *parent) : TListPage(kFormName, parent)
{
    // The order of the addTab calls is the tab index, and each page passes that same index (0 to
    // 4) to toolbar() to pick its row of kTabBars. Moving a tab means moving its index and its
    // names with it.
    setWindowTitle(QStringLiteral("会员交费"));
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(membersPage(), QStringLiteral("会员交费"));
    PageControl1->addTab(debtsPage(), QStringLiteral("会员还款"));
    PageControl1->addTab(journalPage(), QStringLiteral("会员交费统计"));
    PageControl1->addTab(rankingPage(), QStringLiteral("会籍续费排行"));
    PageControl1->addTab(analysisPage(), QStringLiteral("会籍续费分析"));
    setLayout(ui::column({PageControl1}));
    // Both calls come after the five pages are built, because the grids do not exist before that.
    SetDBGrid(this);
    restoreLayouts();
}

// The bar is made on its page where the page's controls are made, so that
// it takes its place in the page's tab order though the page's layout is set
// after all of them: 导出 打印 退出, then the tab's own buttons, which the
// grid menu (where the tab has one) holds too; print and export take the
// grid, under the tab's caption.
QHBoxLayout *TF_Hygl_Hyjf::toolbar(QWidget *page, int tab, DataGrid *g, std::vector<lists::OwnButton> own, bool menu)
{
    lists::BarSpec spec{kTabBars[tab], {}, std::move(own)};
    // The count is taken from spec.own, because `own` was moved into the spec on the line before
    // and no longer holds the buttons.
    spec.order = lists::exportPrintExit(int(spec.own.size()));
    // The title is worked out when it is asked for, not when the bar is built: during construction
    // the current tab is not yet the one the operator will print from.
    spec.printTitle = [this] { return PageControl1->tabText(PageControl1->currentIndex()); };
    spec.rowMenu = menu;
    return lists::listBar(page, g, spec).row;
}

QWidget *TF_Hygl_Hyjf::membersPage()
{
    auto *page = new QWidget;
    // The grid keeps working on CDS_Hyxx by address, so a query refills that same DataSet and
    // never replaces it. M_Hykh must stay among the columns the query returns, since currentCard()
    // and requery() find the member by it.
    DBGridEh1 = lists::listGrid(page, "DBGridEh1", &CDS_Hyxx,
                        {{"M_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 80, lists::Foot::Count},  {"Hylx_Mc", "会员类型", 80},
                         {"M_Xb", "性别", 40},         {"M_Jrrq", "加入时间", 80},   {"M_Kkrq", "开卡时间", 80},
                         {"M_Dqrq", "到期时间", 80},   {"Cssm", "有效次数", 60},     {"M_Xfje", "累计消费", 70},
                         {"M_Skcs", "健身次数", 60},   {"M_Money", "卡内余额", 70},  {"M_Jf", "会员积分", 60},
                         {"M_Lxdh", "联系电话", 90},   {"ztsm", "会员状态", 60},     {"Csrq", "会员生日", 90},
                         {"M_Jsjl", "健身教练", 70},   {"M_Ygbh", "衣柜编号", 60},   {"M_Jsxq", "健身需求", 80},
                         {"M_Xxly", "信息来源", 80},   {"M_Hjgw", "会籍顾问", 70},   {"M_Bz", "备注", 100},
                         {"M_Zjhm", "证件号码", 120},  {"M_Lxdz", "联系地址", 120},  {"M_JsrMc", "介绍人", 70},
                         {"Chain_Name", "所属分店", 80}});
    // The four actions take no argument: each works on the row of CDS_Hyxx that is current when
    // its button is pressed.
    QHBoxLayout *bar = toolbar(page, 0, DBGridEh1,
                               {{"ToolButton_Hjxf", QStringLiteral("会籍续费"), [this] { RenewClick(); }},
                                {"ToolButton_Hjtf", QStringLiteral("会籍退费"), [this] { RefundClick(); }},
                                {"ToolButton_Czjf", QStringLiteral("储值交费"), [this] { TopUpClick(); }},
                                {"ToolButton_Cztf", QStringLiteral("储值退费"), [this] { StoredRefundClick(); }}});
    AdvEdit1 = ui::lineEdit(page, "AdvEdit1", ui::kNotSaved);
    auto *query = ui::button(page, "Button1", QStringLiteral("查询"));
    CheckBox1 = ui::checkBox(page, "CheckBox1", QStringLiteral("显示所有会员"));
    CheckBox2 = ui::checkBox(page, "CheckBox2", QStringLiteral("只显禁用或到期会员"));
    page->setLayout(ui::column({
        bar,
        ui::row({ui::label(page, QStringLiteral("请输入会员编码或名称：")), AdvEdit1, query, CheckBox1, CheckBox2,
                 ui::stretch()}),
        ui::stretched(DBGridEh1, 1),
    }));
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Hygl_Hyjf::QueryMembers);
    connect(query, &QPushButton::clicked, this, &TF_Hygl_Hyjf::QueryMembers);
    // The boxes are part of the query's conditions, so a click reloads the list from the server.
    // The clicked signal comes from the operator only; setting a box from code would not start a
    // query.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Hygl_Hyjf::QueryMembers);
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_Hygl_Hyjf::QueryMembers);
    return page;
}

QWidget *TF_Hygl_Hyjf::debtsPage()
{
    auto *page = new QWidget;
    // The column qkje serves beyond display: the debtors-only filter tests it, and RepayClick
    // takes the debt to be repaid from it.
    DBGridEh2 = lists::listGrid(page, "DBGridEh2", &CDS_Hyqk,
                        {{"M_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
                         {"Hylx_Mc", "会员类型", 80}, {"M_Kkrq", "开卡时间", 80}, {"M_Dqrq", "到期时间", 80},
                         {"M_Lxdh", "联系电话", 90}, {"M_Money", "卡内余额", 70}, {"Ysje", "应收金额", 70, lists::Foot::Sum},
                         {"Ssje", "实收金额", 70, lists::Foot::Sum}, {"Yhje", "优惠金额", 70, lists::Foot::Sum},
                         {"qkje", "欠款金额", 70, lists::Foot::Sum}});
    ShowAsMoney(DBGridEh2, {QStringLiteral("Ysje"), QStringLiteral("Ssje"), QStringLiteral("Yhje"), QStringLiteral("qkje")});
    QHBoxLayout *bar = toolbar(page, 1, DBGridEh2, {{"ToolButton_Hyhk", QStringLiteral("会员还款"), [this] { RepayClick(); }}});
    QLabel *note = ui::label(page, QStringLiteral("会员只有在购买会籍或会籍续费时才会有欠款情况，其它交费不会产生欠款。"));
    AdvEdit2 = ui::lineEdit(page, "AdvEdit2", ui::kNotSaved);
    auto *query = ui::button(page, "Button2", QStringLiteral("查询"));
    CheckBox3 = ui::checkBox(page, "CheckBox3", QStringLiteral("只显示欠款会员"));
    QHBoxLayout *search = ui::row(
        {ui::label(page, QStringLiteral("请输入会员编码或名称：")), AdvEdit2, query, CheckBox3, ui::stretch()});
    QLabel *detailCaption = ui::label(page, QStringLiteral("该会员所有交费明细"));
    DBGridEh3 = lists::listGrid(page, "DBGridEh3", &CDS_HyqkMx,
                        {{"Hylxjfjl_rq", "交费日期", 130},  {"Hylxjfjl_Hylx", "会员类型", 80}, {"Hylxjfjl_Ysje", "应收金额", 70},
                         {"Hylxjfjl_Ssje", "实收金额", 70}, {"Hylxjfjl_Yhje", "优惠金额", 70}, {"qkje", "欠款金额", 70},
                         {"Hylxjfjl_Fkfs", "付款方式", 70}, {"U_Name", "操作员", 70},          {"Hylxjfjl_Bz", "备注", 160}});
    ShowAsMoney(DBGridEh3, {QStringLiteral("qkje")});
    page->setLayout(ui::column(
        {bar, note, search, ui::stretched(DBGridEh2, 2), detailCaption, ui::stretched(DBGridEh3, 1)}));
    connect(AdvEdit2, &QLineEdit::returnPressed, this, &TF_Hygl_Hyjf::QueryDebts);
    connect(query, &QPushButton::clicked, this, &TF_Hygl_Hyjf::QueryDebts);
    // Unlike the two boxes of the first tab, this one only filters the rows already loaded and
    // does not run the debts query again.
    connect(CheckBox3, &QCheckBox::clicked, this, &TF_Hygl_Hyjf::OnlyDebtorsClick);
    // The lower grid follows the upper one: a change of the current debtor runs one detail query
    // for the new row.
    connect(DBGridEh2, &DataGrid::currentRowChanged, this, [this] { QueryDetail(); });
    // A double click takes the same way as the button, so the permission and zero-debt checks
    // apply to it too.
    connect(DBGridEh2, &DataGrid::doubleClicked, this, [this] { RepayClick(); });
    return page;
}

QWidget *TF_Hygl_Hyjf::journalPage()
{
    auto *page = new QWidget;
    DBGridEh5 = lists::listGrid(page, "DBGridEh5", &CDS_Hyjftj,
                        {{"Hyjfjl_Rq", "交费日期", 130, lists::Foot::Caption}, {"Hyjfjl_M_Hykh", "会员卡号", 90, lists::Foot::Count},
                         {"M_Hymc", "会员姓名", 80}, {"M_Lxdh", "联系电话", 90}, {"jfsm", "交费类型", 80},
                         {"Hyjfjl_Jfje", "交费金额", 70, lists::Foot::Sum}, {"Hyjfjl_Yhje", "优惠金额", 70, lists::Foot::Sum},
                         {"Hyjfjl_Fkfs", "付款方式", 70}, {"Chain_Name", "交费分店", 80}, {"U_Name", "操作员", 70},
                         {"Hyjfjl_Bz", "备注", 160}});
    QHBoxLayout *bar = toolbar(page, 2, DBGridEh5, {});
    DateTimePicker1 = NewDatePicker(page, "DateTimePicker1");
    DateTimePicker2 = NewDatePicker(page, "DateTimePicker2");
    auto *range = ui::button(page, "SpeedButton3", QStringLiteral("…"));
    auto *query = ui::button(page, "Button3", QStringLiteral("查询"));
    AdvEdit3 = ui::lineEdit(page, "AdvEdit3", ui::kNotSaved);
    AdvComboBox3 = ui::comboBox(page, "AdvComboBox3");
    // The position in this box is what journalQuery gets as the kind: 0 for this first entry, then
    // 1 and up for money::journalKindTexts() in their order. An entry put in between would shift
    // the kinds after it.
    AdvComboBox3->addItem(QStringLiteral("所有交费"));
    AdvComboBox3->addItems(money::journalKindTexts());
    AdvComboBox2 = ui::comboBox(page, "AdvComboBox2");
    AdvComboBox2->addItem(QStringLiteral("所有分店"));
    {
        // Load_Chain fills a throwaway combo box, from which only the names are copied. That keeps
        // the entry for all branches, added just before, in first place whatever Load_Chain does
        // to the box it is given.
        QStringList ids;
        QComboBox branches;
        Load_Chain(&branches, ids);
        for (int i = 0; i < branches.count(); ++i)
            AdvComboBox2->addItem(branches.itemText(i));
        m_chainIds = ids;
    }
    // The ids get a matching first entry, so one index serves both lists. With two branches the
    // box holds all, A, B and m_chainIds holds an empty id, A's id, B's id; index 2 is B in both.
    // This needs Load_Chain to give the ids in the order of the names.
    m_chainIds.prepend(QString());
    AdvComboBox2->setCurrentIndex(0);
    page->setLayout(ui::column({
        bar,
        ui::row({ui::label(page, QStringLiteral("交费日期：")), DateTimePicker1, DateTimePicker2, range,
                 ui::label(page, QStringLiteral("会员编码或名称：")), AdvEdit3,
                 ui::label(page, QStringLiteral("交费类型：")), AdvComboBox3,
                 ui::label(page, QStringLiteral("所属分店：")), AdvComboBox2, query, ui::stretch()}),
        ui::stretched(DBGridEh5, 1),
    }));
    range->setMenu(CreateDateMenu(range, DateTimePicker1, DateTimePicker2, query));
    connect(AdvEdit3, &QLineEdit::returnPressed, this, &TF_Hygl_Hyjf::QueryJournal);
    connect(query, &QPushButton::clicked, this, &TF_Hygl_Hyjf::QueryJournal);
    // The activated signal comes only from a choice by the operator, so filling the boxes and
    // setting their index above starts no query. qOverload names the int version, as QComboBox may
    // also have one that takes a text.
    connect(AdvComboBox3, qOverload<int>(&QComboBox::activated), this, [this] { QueryJournal(); });
    connect(AdvComboBox2, qOverload<int>(&QComboBox::activated), this, [this] { QueryJournal(); });
    return page;
}

QWidget *TF_Hygl_Hyjf::rankingPage()
{
    auto *page = new QWidget;
    DBGridEh4 = lists::listGrid(page, "DBGridEh4", &CDS_Xfph,
                                {{"Hylxjfjl_M_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80},
                                 {"cs", "续费次数", 70, lists::Foot::Sum, 0}, {"je", "续费金额", 80, lists::Foot::Sum}});
    // This tab has no buttons of its own, and the last argument turns the grid menu off as well.
    QHBoxLayout *bar = toolbar(page, 3, DBGridEh4, {}, false);
    DateTimePicker3 = NewDatePicker(page, "DateTimePicker3");
    DateTimePicker4 = NewDatePicker(page, "DateTimePicker4");
    auto *range = ui::button(page, "SpeedButton4", QStringLiteral("…"));
    AdvEdit4 = ui::lineEdit(page, "AdvEdit4", ui::kNotSaved);
    auto *query = ui::button(page, "Button4", QStringLiteral("查询"));
    page->setLayout(ui::column({
        bar,
        ui::row({ui::label(page, QStringLiteral("续费日期：")), DateTimePicker3, DateTimePicker4, range, AdvEdit4, query,
                 ui::stretch()}),
        ui::stretched(DBGridEh4, 1),
    }));
    range->setMenu(CreateDateMenu(range, DateTimePicker3, DateTimePicker4, query));
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_Hygl_Hyjf::QueryRanking);
    connect(query, &QPushButton::clicked, this, &TF_Hygl_Hyjf::QueryRanking);
    return page;
}

QWidget *TF_Hygl_Hyjf::analysisPage()
{
    auto *page = new QWidget;
    DBGridEh6 = lists::listGrid(page, "DBGridEh6", &CDS_Xffx, {{"rq", "日期", 100}, {"je", "续费金额", 90, lists::Foot::Sum}});
    QHBoxLayout *bar = toolbar(page, 4, DBGridEh6, {}, false);
    DateTimePicker5 = NewDatePicker(page, "DateTimePicker5");
    DateTimePicker6 = NewDatePicker(page, "DateTimePicker6");
    auto *range = ui::button(page, "SpeedButton5", QStringLiteral("…"));
    AdvComboBox1 = ui::comboBox(page, "AdvComboBox1");
    // The order is the mode number: 0 by day, 1 by month, 2 by year. It is stored in
    // m_state.analysisMode and handed to analysisQuery and analysisStart as it is.
    AdvComboBox1->addItems({QStringLiteral("按日分析"), QStringLiteral("按月分析"), QStringLiteral("按年分析")});
    AdvComboBox1->setCurrentIndex(0);
    auto *query = ui::button(page, "Button5", QStringLiteral("查询"));
    QHBoxLayout *search = ui::row({ui::label(page, QStringLiteral("查询日期：")), DateTimePicker5, DateTimePicker6, range,
                                   ui::label(page, QStringLiteral("统计内容：")), AdvComboBox1, query, ui::stretch()});
    auto *inner = ui::named(new QTabWidget(page), "PageControl2");
    inner->addTab(DBGridEh6, QStringLiteral("列表显示"));
    Chart1 = ui::named(new BarChart(page), "Chart1");
    Chart1->setTitle(QStringLiteral("续费分析"));
    inner->addTab(Chart1, QStringLiteral("图表显示"));
    page->setLayout(ui::column({bar, search, ui::stretched(inner, 1)}));
    range->setMenu(CreateDateMenu(range, DateTimePicker5, DateTimePicker6, query));
    connect(query, &QPushButton::clicked, this, &TF_Hygl_Hyjf::QueryAnalysis);
    // Choosing a mode also resets the two dates before it queries, while the query button keeps
    // the dates the operator has set.
    connect(AdvComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { AnalysisModeChange(); });
    return page;
}

// Gives the card number of the current row, or an empty text when the DataSet is closed or has no
// current row. The actions and QueryDetail take the empty text to mean that there is no member to
// work on.
QString TF_Hygl_Hyjf::currentCard(const DataSet &ds) const
{
    return ds.active() && ds.currentRow() >= 0 ? ds.asString(QStringLiteral("M_Hykh")) : QString();
}

// Runs `query`, which has to refill `ds` itself, and then moves back to the member. The caller
// must read `card` before the dialog opens, because the query replaces the rows. The member may be
// gone from the new result, for instance when it no longer meets the search conditions; the
// outcome of locate is not looked at.
void TF_Hygl_Hyjf::requery(DataSet &ds, const std::function<void()> &query, const QString &card)
{
    query();
    if (!card.isEmpty())
        ds.locate(QStringLiteral("M_Hykh"), card);
}

void TF_Hygl_Hyjf::QueryMembers()
{
    // The conditions are read from the controls at the moment of the call, so the requery after a
    // dialog repeats the search as it stands on the tab.
    Select_SQL(money::membersQuery(Member_SQL, Chain_ID, AdvEdit1->text(), CheckBox1->isChecked(), CheckBox2->isChecked()),
               CDS_Hyxx);
}

// Loads the debts and then goes through OnlyDebtorsClick, which sets the filter for the new rows
// and ends in QueryDetail. The order matters: the detail has to belong to the row that is current
// after filtering.
void TF_Hygl_Hyjf::QueryDebts()
{
    busyQuery(money::debtsQuery(AdvEdit2->text()), CDS_Hyqk);
    OnlyDebtorsClick();
}

void TF_Hygl_Hyjf::OnlyDebtorsClick()
{
    // Before the first query there are no rows to filter. A tick made then is not lost, since
    // QueryDebts comes through here after loading and reads the box again.
    if (CDS_Hyqk.active()) {
        CDS_Hyqk.setFilter(QStringLiteral("qkje<>0"));
        CDS_Hyqk.setFiltered(CheckBox3->isChecked());
    }
    // Filtering can leave another row current, or none, so the detail is read anew.
    QueryDetail();
}

void TF_Hygl_Hyjf::QueryDetail()
{
    const QString card = currentCard(CDS_Hyqk);
    if (card.isEmpty()) {
        // Without a current debtor the lower grid is emptied; otherwise the payments of the member
        // shown before would stay on display.
        CDS_HyqkMx.close();
        return;
    }
    Select_SQL(money::debtDetailQuery(card), CDS_HyqkMx);
}

void TF_Hygl_Hyjf::QueryJournal()
{
    const int branch = AdvComboBox2->currentIndex();
    // An index of -1, which a combo box gives when nothing is selected, falls back to the first
    // entry in both cases: qMax turns it into kind 0, and QStringList::value returns an empty text
    // for an index out of range, the same as m_chainIds holds at 0.
    busyQuery(money::journalQuery(DateTimePicker1->date(), DateTimePicker2->date(), AdvEdit3->text(),
                                  qMax(0, AdvComboBox3->currentIndex()), m_chainIds.value(branch)),
              CDS_Hyjftj);
}

void TF_Hygl_Hyjf::QueryRanking()
{
    // The ranking has its own date pickers and search box, so the range set on the journal tab has
    // no effect here.
    busyQuery(money::rankingQuery(DateTimePicker3->date(), DateTimePicker4->date(), AdvEdit4->text()), CDS_Xfph);
}

void TF_Hygl_Hyjf::QueryAnalysis()
{
    m_state.analysisMode = qMax(0, AdvComboBox1->currentIndex());
    // The bars are cleared before the query, so that after a failed one the chart is empty and
    // does not show the previous range.
    m_state.bars.clear();
    if (busyQuery(money::analysisQuery(DateTimePicker5->date(), DateTimePicker6->date(), m_state.analysisMode), CDS_Xffx)) {
        int i = 0;
        // The loop moves the DataSet's own cursor, the one behind the grid. The colour goes by
        // position: the first row takes chartColor(0), the second chartColor(1), and so on.
        for (CDS_Xffx.first(); !CDS_Xffx.eof(); CDS_Xffx.next(), ++i)
            m_state.bars.append({CDS_Xffx.asString(QStringLiteral("rq")), CDS_Xffx.asCurrency(QStringLiteral("je")), chartColor(i)});
        // Back to the first row, since the loop has left the cursor behind the last one.
        CDS_Xffx.first();
    }
    // Drawn outside the condition, so that the cleared bars reach the chart after a failed query
    // too.
    render();
}

// Sets a fresh range for the chosen mode, from the start analysisStart gives up to today, and
// queries at once. Dates the operator had set are overwritten. Both pickers must be set before
// QueryAnalysis, which reads them.
void TF_Hygl_Hyjf::AnalysisModeChange()
{
    m_state.analysisMode = qMax(0, AdvComboBox1->currentIndex());
    DateTimePicker5->setDate(money::analysisStart(m_state.analysisMode, Clock::today()));
    DateTimePicker6->setDate(Clock::today());
    QueryAnalysis();
}

void TF_Hygl_Hyjf::render()
{
    // Only the chart needs this step; the list shows CDS_Xffx directly.
    Chart1->setBars(m_state.bars);
}

// ---- actions ------------------------------------------------------------------------------

void TF_Hygl_Hyjf::RenewClick()
{
    // The permission is checked before the row, so an operator without it gets no further whatever
    // is selected. The other actions below keep this order, each with its own permission item.
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Hjxf))
        return;
    // Kept from before the dialog: after an accepted renewal the list is loaded again, and this is
    // what finds the member in it.
    const QString card = currentCard(CDS_Hyxx);
    if (card.isEmpty())
        return;
    TF_Hygl_Hjxf dlg(renewal::renewalMember(CDS_Hyxx, CDS_Hyxx.asCurrency(QStringLiteral("M_Money"))), this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        requery(CDS_Hyxx, [this] { QueryMembers(); }, card);
}

void TF_Hygl_Hyjf::RefundClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Hjtf))
        return;
    const QString card = currentCard(CDS_Hyxx);
    if (card.isEmpty())
        return;
    const MoneyMemberSection section = moneyMemberSection(CDS_Hyxx);
    TF_Hygl_Hjxf_Tf::Input in;
    in.member = section;
    // renewalMember is used here only for its Hyxx_Hylx part, the terms the refund deducts from.
    // The balance is the one already read into the section.
    in.Hyxx_Hylx = renewal::renewalMember(CDS_Hyxx, section.knje).Hyxx_Hylx;
    // The section's expiry and visits texts are handed over a second time, as the texts the dialog
    // starts its Label_Xf_Dqrq and Label_Xf_Cs with.
    in.expiryText = section.dqrq;
    in.visitsText = section.cs;
    TF_Hygl_Hjxf_Tf dlg(in, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        requery(CDS_Hyxx, [this] { QueryMembers(); }, card);
}

void TF_Hygl_Hyjf::TopUpClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Czjf))
        return;
    const QString card = currentCard(CDS_Hyxx);
    if (card.isEmpty())
        return;
    // The braces fill TF_Hygl_Hycz::Input by position, the section first and the phone second, so
    // a field added to that struct has to go at its end or be added here too.
    TF_Hygl_Hycz dlg({moneyMemberSection(CDS_Hyxx), CDS_Hyxx.asString(QStringLiteral("M_Lxdh"))}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        requery(CDS_Hyxx, [this] { QueryMembers(); }, card);
}

void TF_Hygl_Hyjf::StoredRefundClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Cztf))
        return;
    const QString card = currentCard(CDS_Hyxx);
    if (card.isEmpty())
        return;
    const MoneyMemberSection section = moneyMemberSection(CDS_Hyxx);
    // The balance is passed twice: inside the section for display, and as the limit of the refund.
    // Both are the value of the loaded row, as of the last query.
    TF_Hygl_Hycz_Tf dlg({section, section.knje}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        requery(CDS_Hyxx, [this] { QueryMembers(); }, card);
}

// Works on the debts list, not the member list: the card, the amounts and the requery all belong
// to CDS_Hyqk.
void TF_Hygl_Hyjf::RepayClick()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Hyhk))
        return;
    const QString card = currentCard(CDS_Hyqk);
    if (card.isEmpty())
        return;
    const double debt = CDS_Hyqk.asCurrency(QStringLiteral("qkje"));
    // Members without a debt are in the list as long as the debtors-only box is not ticked, so the
    // action can be started on one of them.
    if (debt == 0) {
        msg::info(QStringLiteral("该会员没有欠款！"));
        return;
    }
    // The section is filled by hand, because moneyMemberSection expects a row of Member_SQL and
    // these rows come from debtsQuery. The field cs, elsewhere the visits text, carries the debt
    // as text here.
    MoneyMemberSection section;
    section.hykh = card;
    section.hymc = CDS_Hyqk.asString(QStringLiteral("M_Hymc"));
    section.hylx = CDS_Hyqk.asString(QStringLiteral("Hylx_Mc"));
    section.knje = CDS_Hyqk.asCurrency(QStringLiteral("M_Money"));
    section.cs = money::money2(debt) + QStringLiteral("元");
    section.dqrq = CDS_Hyqk.asString(QStringLiteral("M_Dqrq"));
    // The debt goes along as a number as well, so the dialog need not read it back from the text.
    TF_Hygl_Hyqk dlg({section, debt}, this);
    // QueryDebts sets the filter again. With the debtors-only box ticked, a member who has repaid
    // the whole debt drops out of the view, and there is no such row to return to.
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        requery(CDS_Hyqk, [this] { QueryDebts(); }, card);
}

// Opening the page needs the permission item Hygl_Jfcx; the actions inside check their own items
// on top of it.
void Open_Hygl_Hyjf()
{
    if (!Check_Qx(qx::Hygl, qx::item::Hygl_Jfcx))
        return;
    // The factory is looked up by name, so registerMemberMoneyScreens must have run before this.
    Load_TabSheet(shell::screenFactory(kFormName), kFormName);
}

void registerMemberMoneyScreens()
{
    // Only the factory is stored here; the page and its widgets are built when the factory is
    // called.
    shell::registerScreen(kFormName, [] { return new TF_Hygl_Hyjf; });
    // "会员管理 → 会员交费" until the member frame takes its button over.
    shell::registerFrameButton(QStringLiteral("F_Hygl_Hyjf"), [] { Open_Hygl_Hyjf(); });
}
