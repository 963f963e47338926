/*
 * Builds a tabbed statistics page from a table of tab descriptions and fills it from the database
 * on request. Query reads one tab's controls into a filter, loads the detail and ranking data sets
 * that the grids show, derives the chart's bars from the ranking and lets render hand them to the
 * charts. The commission tab works differently: its query loads a summary, and the summary's
 * current row then decides which detail rows are loaded. Tab indices start at 0 inside and at 1 in
 * Query, and one index selects the tab's controls, data sets, description and SQL builders alike.
 */
#include "backoffice/reports/p_Tjbb_Ygyj.h"

#include "backoffice/reports/ReportsKit.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/shared/U_Public.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace reports;

namespace {

// The texts and columns of one chart tab. labelField and valueField name fields of the ranking
// data set, since the bars are read from there and not from the detail list; a renamed field in
// the ranking SQL has to be renamed here too.
struct TabSpec {
    const char *caption;
    const char *staffCaption;
    const char *detailCaption, *rankingCaption;
    const char *chartTitle, *labelField, *valueField;
    QVector<lists::Column> detail, ranking;
};

const QVector<lists::Column> kPurchaseColumns = {
    {"Sjgl_Gmrq", "购买日期", 90, lists::Foot::Caption}, {"Sjgl_Ygmc", "教练姓名", 80, lists::Foot::Count}, {"Sjgl_Hykh", "会员卡号", 90},
    {"M_Hymc", "会员姓名", 80}, {"Sjgl_Xmmc", "项目名称", 100}, {"Sjgl_Dj", "单价", 70},
    {"Sjgl_Sl", "购买次数", 70, lists::Foot::Sum}, {"zje", "总金额", 80, lists::Foot::Sum}, {"Sjgl_Ssje", "实收金额", 80, lists::Foot::Sum},
    {"Sjgl_Sysl", "剩余次数", 70, lists::Foot::Sum}, {"Sjgl_Dqrq", "有效期至", 90}, {"Sjgl_Zt", "状态", 60},
    {"Chain_Name", "购买分店", 90}, {"Sjgl_Bz", "备注", 120}, {"U_Name", "操作员", 70}};

// Valid for 0 to kCharts - 1 and not range checked. The commission tab, index 5, has no entry, so
// callers compare with kCharts or return before they get here.
const TabSpec &spec(int i)
{
    // The order is the tab order and has to agree with the two SQL tables in Query: entry 2
    // describes the tab that lessonsGivenDetailSql and lessonsGivenRankingSql fill.
    static const TabSpec specs[TF_Tjbb_Ygyj::kCharts] = {
        {"会籍顾问业绩", "会籍顾问：", "会籍顾问业绩明细", "会籍顾问业绩排行", "会籍顾问业绩", "M_Hjgw", "Ssje",
         {{"Hylxjfjl_rq", "交费日期", 130, lists::Foot::Caption}, {"Hylxjfjl_M_Hykh", "会员卡号", 90, lists::Foot::Count},
          {"M_Hymc", "会员姓名", 80}, {"M_Lxdh", "联系电话", 100}, {"Hylxjfjl_Hylx", "会员类型", 80}, {"M_Hjgw", "会籍顾问", 80},
          {"Hylxjfjl_Ysje", "应收金额", 80, lists::Foot::Sum}, {"Hylxjfjl_Ssje", "实收金额", 80, lists::Foot::Sum},
          {"Hylxjfjl_Yhje", "优惠金额", 80, lists::Foot::Sum}, {"qkje", "欠款金额", 80, lists::Foot::Sum}, {"Hylxjfjl_Bz", "备注", 120},
          {"U_Name", "操作员", 70}},
         {{"M_Hjgw", "会籍顾问", 90, lists::Foot::Caption}, {"rs", "人数合计", 70, lists::Foot::Sum}, {"Ysje", "应收金额", 80, lists::Foot::Sum},
          {"Ssje", "实收金额", 80, lists::Foot::Sum}, {"Yhje", "优惠金额", 80, lists::Foot::Sum}, {"Qkje", "欠款金额", 80, lists::Foot::Sum}}},
        {"私教销售情况", "教练姓名：", "私教销售明细", "私教销售排行", "私教销售排行", "Sjgl_Ygmc", "zje", kPurchaseColumns,
         {{"Sjgl_Ygmc", "教练姓名", 90, lists::Foot::Caption}, {"zsl", "次数合计", 70, lists::Foot::Sum}, {"zje", "金额合计", 80, lists::Foot::Sum},
          {"ssje", "实收合计", 80, lists::Foot::Sum}}},
        {"私教上课情况", "教练姓名：", "私教上课明细", "私教上课排行", "私教上课排行", "Sjxf_Jsjl", "zsl",
         {{"Sjxf_rq", "上课日期", 130, lists::Foot::Caption}, {"Sjxf_Xmmc", "项目名称", 100, lists::Foot::Count}, {"Sjxf_Jsjl", "教练姓名", 80},
          {"Sjxf_Hykh", "会员卡号", 90}, {"M_Hymc", "会员姓名", 80}, {"Sjxf_Sl", "上课次数", 70, lists::Foot::Sum},
          {"Chain_Name", "上课分店", 90}, {"Sjxf_Bz", "备注", 120}, {"U_Name", "操作员", 70}},
         {{"Sjxf_Jsjl", "教练姓名", 90, lists::Foot::Caption}, {"Sjxf_Xmmc", "项目名称", 100, lists::Foot::Count},
          {"zsl", "次数合计", 70, lists::Foot::Sum}}},
        {"健身教练上课情况", "教练姓名：", "教练上课明细", "教练上课排行", "教练上课排行", "Sk_Jsjl", "zsl",
         {{"Sk_Rq", "上课日期", 130, lists::Foot::Caption}, {"Sk_Jsjl", "教练姓名", 80, lists::Foot::Count}, {"M_Hykh", "会员卡号", 90},
          {"M_Hymc", "会员姓名", 80}, {"Chain_Name", "上课分店", 90}},
         {{"Sk_Jsjl", "教练姓名", 90, lists::Foot::Caption}, {"zsl", "上课次数", 70, lists::Foot::Sum}}},
        {"员工服务情况", "员工姓名：", "员工服务明细", "员工服务排行", "员工服务排行", "Consumption_yg", "zje",
         {{"Hyjfjl_Rq", "服务日期", 130, lists::Foot::Caption}, {"Goods_Mc", "服务名称", 100, lists::Foot::Count},
          {"Consumption_yg", "服务员工", 80}, {"M_Hymc", "会员姓名", 80}, {"Consumption_dj", "单价", 70},
          {"Consumption_sl", "数量", 60, lists::Foot::Sum}, {"Consumption_dzl", "折扣率", 60}, {"zje", "总金额", 80, lists::Foot::Sum},
          {"Chain_Name", "消费分店", 90}, {"U_Name", "操作员", 70}},
         {{"Consumption_yg", "服务员工", 90, lists::Foot::Caption}, {"sl", "数量", 70, lists::Foot::Sum}, {"zje", "总金额", 80, lists::Foot::Sum}}},
    };
    return specs[i];
}

// Builds numbered object names, such as "DBGridEh3" from "DBGridEh" and 3. The result owns its
// text, so constData() of a temporary may be used within the same call but not stored.
QByteArray nameOf(const char *prefix, int n)
{
    return QByteArray(prefix) + QByteArray::number(n);
}

// Copies the texts and the selection, not any data attached to the items, so a second list needs
// no second query. Entries are appended: the target should be empty, or the copied index points at
// the wrong one.
void copyItems(QComboBox *from, QComboBox *to)
{
    for (int i = 0; i < from->count(); ++i)
        to->addItem(from->itemText(i));
    // Adding to an empty box can select its first entry by itself, so the source's index is set
    // explicitly, -1 included.
    to->setCurrentIndex(from->currentIndex());
}

} // namespace

TF_Tjbb_Ygyj::TF_Tjbb_Ygyj(QWidget *parent) : TListPage(QStringLiteral("F_Tjbb_Ygyj"), parent)
{
    setWindowTitle(QStringLiteral("员工业绩统计"));
    QHBoxLayout *top = ui::row({});
    // The callbacks look up the current tab when they run, not now. PageControl1 is created
    // further down, so none of them may run before that.
    pageToolbar(
        this, top,
        [this](int zt) {
            // An empty tab widget reports index -1; qMax turns that into the first tab so that
            // m_tabs is never indexed below 0.
            const Tab &t = m_tabs[qMax(0, PageControl1->currentIndex())];
            Set_Select_Date(t.from, t.to, t.query, zt);
        },
        [this] { return activeGrid(); }, [this] { return printTitle(); });
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setLayout(ui::column({top, ui::stretched(PageControl1)}));
    // The lists, filled once: consultants (tabs 1 and 6), coaches (2 to 4),
    // every position (5), the lesson items (2 and 3).
    m_tabs[0].staff = staffList(this, "AdvComboBox1", QStringLiteral("会籍顾问"), QStringLiteral("所有员工"));
    m_tabs[1].staff = staffList(this, "AdvComboBox2", QStringLiteral("教练"), QStringLiteral("所有教练"));
    m_tabs[4].staff = staffList(this, "AdvComboBox5", QString(), QStringLiteral("所有员工"));
    // Indices 2, 3 and 5 are tabs 3, 4 and 6. Index 5 copies the consultants of tab 1, the other
    // two copy the coaches of tab 2, so those two sources must be filled first.
    for (int i : {2, 3, 5}) {
        m_tabs[i].staff = ui::comboBox(this, nameOf("AdvComboBox", i + 1).constData());
        copyItems(m_tabs[i == 5 ? 0 : 1].staff, m_tabs[i].staff);
    }
    // buildTab places the staff boxes made above, and creates the item boxes filled below, so it
    // has to stand between the two steps.
    for (int i = 0; i < kTabs; ++i)
        buildTab(i);
    QStringList prices;
    Load_Sjxm(m_tabs[1].item, prices);
    copyItems(m_tabs[1].item, m_tabs[2].item);
    // Both item boxes start blank, because filling or copying may have selected an entry and the
    // first query would then be limited to that item.
    for (int i : {1, 2}) {
        m_tabs[i].item->setCurrentIndex(-1);
        m_tabs[i].item->setEditText(QString());
    }
    // activated reports a choice by the user, not a change made by code, so filling the boxes
    // starts no query.
    for (int i = 0; i < kTabs; ++i)
        connect(m_tabs[i].staff, &QComboBox::activated, this, [this, i] { Query(i + 1); });

    SetDBGrid(this);
    restoreLayouts();
}

// Needs m_tabs[i].staff to exist. Control names are computed from the index: i = 2 gives
// DateTimePicker5 and DateTimePicker6, and PageControl4, since PageControl1 is the outer tab
// widget.
void TF_Tjbb_Ygyj::buildTab(int i)
{
    Tab &t = m_tabs[i];
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QString::fromLatin1(nameOf("TabSheet", i + 1)));
    QLabel *fromCaption = ui::label(page, QStringLiteral("查询日期："));
    t.from = ui::datePicker(page, nameOf("DateTimePicker", 2 * i + 1).constData());
    QLabel *toCaption = ui::label(page, QStringLiteral("至"));
    t.to = ui::datePicker(page, nameOf("DateTimePicker", 2 * i + 2).constData());
    QLabel *staffCaption =
        ui::label(page, i < kCharts ? QString::fromUtf8(spec(i).staffCaption) : QStringLiteral("会籍顾问："));
    // The box was created as a child of the whole page; it moves to the tab it is shown on.
    t.staff->setParent(page);
    // Tabs 2 and 3 choose a lesson item too.
    QLabel *itemCaption = nullptr;
    // Stays null on the other tabs, where Query then leaves the item filter empty.
    QComboBox *item = nullptr;
    if (i == 1 || i == 2) {
        itemCaption = ui::label(page, QStringLiteral("项目名称："));
        item = t.item = ui::compactComboBox(page, nameOf("AdvComboBox_Xm", i + 1).constData(), true);
        connect(t.item->lineEdit(), &QLineEdit::returnPressed, this, [this, i] { Query(i + 1); });
    }
    t.query = ui::button(page, nameOf("BitBtn", i + 1).constData(), QStringLiteral("查询"));
    connect(t.query, &QPushButton::clicked, this, [this, i] { Query(i + 1); });
    t.inner = new QTabWidget(page);
    t.inner->setObjectName(QString::fromLatin1(nameOf("PageControl", i + 2)));
    page->setLayout(ui::column({ui::row({fromCaption, t.from, toCaption, t.to, staffCaption, t.staff, itemCaption, item,
                                         t.query, ui::stretch()}),
                                ui::stretched(t.inner)}));
    if (i < kCharts) {
        const TabSpec &s = spec(i);
        // Two grids per tab: i = 0 takes DBGridEh1 and 2, i = 4 takes 9 and 10, and the commission
        // tab continues with 11 and 12.
        t.detail = lists::listGrid(t.inner, nameOf("DBGridEh", 2 * i + 1).constData(), &CDS_Mx[i], s.detail);
        t.ranking = lists::listGrid(t.inner, nameOf("DBGridEh", 2 * i + 2).constData(), &CDS_Ph[i], s.ranking);
        t.chart = new BarChart(t.inner);
        t.chart->setObjectName(QString::fromLatin1(nameOf("Chart", i + 1)));
        t.chart->setTitle(QString::fromUtf8(s.chartTitle));
        // activeGrid relies on this order: detail 0, ranking 1, chart 2.
        t.inner->addTab(t.detail, QString::fromUtf8(s.detailCaption));
        t.inner->addTab(t.ranking, QString::fromUtf8(s.rankingCaption));
        t.inner->addTab(t.chart, QString::fromUtf8(s.chartTitle));
        PageControl1->addTab(page, QString::fromUtf8(s.caption));
    } else {
        // The commission summary and the current consultant's rows.
        t.ranking = lists::listGrid(t.inner, "DBGridEh11", &CDS_Ph[i],
                             {{"Personnel_Mc", "会籍顾问提成汇总|会籍顾问", 100, lists::Foot::Count},
                              {"tcje", "会籍顾问提成汇总|提成金额", 90, lists::Foot::Sum}});
        t.detail = lists::listGrid(t.inner, "DBGridEh12", &CDS_Mx[i],
                            {{"Tc_Rq", "该会籍顾问提成明细|提成时间", 130, lists::Foot::Caption},
                             {"Tc_Je", "该会籍顾问提成明细|提成金额", 80, lists::Foot::Sum},
                             {"Hylx_Mc", "该会籍顾问提成明细|会员类型", 80}, {"Tc_Bz", "该会籍顾问提成明细|备注", 150},
                             {"U_Name", "该会籍顾问提成明细|操作员", 70}});
        auto *both = new QWidget(t.inner);
        // Both grids share one inner page, so they move into a common container, with a third of
        // the spare width for the summary and two thirds for the rows.
        t.ranking->setParent(both);
        t.detail->setParent(both);
        both->setLayout(ui::row({ui::stretched(t.ranking, 1), ui::stretched(t.detail, 2)}));
        t.inner->addTab(both, QStringLiteral("会籍顾问提成统计"));
        // Follows the current row, however it was changed.
        connect(t.ranking, &DataGrid::currentRowChanged, this, [this] { CommissionRowClick(); });
        PageControl1->addTab(page, QStringLiteral("会籍顾问提成统计"));
    }
    for (DataGrid *g : {t.detail, t.ranking})
        AddGridMenu(g, [this] { return printTitle(); });
}

void TF_Tjbb_Ygyj::Query(int tab)
{
    // A tab number outside 1 to 6 is ignored.
    if (tab < 1 || tab > kTabs)
        return;
    const int i = tab - 1;
    Tab &t = m_tabs[i];
    StaffFilter f;
    f.period = periodOf(t.from, t.to);
    f.chosen = chosenText(t.staff);
    f.listIn = Get_SelectYgxx(t.staff);
    f.item = t.item ? t.item->currentText().trimmed() : QString();
    if (i == kTabs - 1) {
        // The period is kept with the summary it produced. Later row changes use it, so the detail
        // matches the summary even when the date pickers have been altered since.
        m_commissionFrom = f.period.from;
        m_commissionTo = f.period.to;
        Select_SQL(commissionSummarySql(f.period, f.chosen), CDS_Ph[i]);
        // Called directly so that the detail also follows a summary that came back empty or with
        // the same current row.
        CommissionRowClick();
        return;
    }
    using Sql = QString (*)(const StaffFilter &);
    static const Sql detail[kCharts] = {consultantDetailSql, coachSalesDetailSql, lessonsGivenDetailSql, fitnessDetailSql,
                                        serviceDetailSql};
    static const Sql ranking[kCharts] = {consultantRankingSql, coachSalesRankingSql, lessonsGivenRankingSql,
                                         fitnessRankingSql, serviceRankingSql};
    Select_SQL(detail[i](f), CDS_Mx[i]);
    // The ranking has to be loaded before the bars are taken from it.
    Select_SQL(ranking[i](f), CDS_Ph[i]);
    // The chart follows whatever the ranking then holds.
    m_state.bars[i] = chartBars(barsOf(CDS_Ph[i], QString::fromLatin1(spec(i).labelField), QString::fromLatin1(spec(i).valueField)));
    render();
}

void TF_Tjbb_Ygyj::CommissionRowClick()
{
    DataSet &summary = CDS_Ph[kTabs - 1];
    DataSet &rows = CDS_Mx[kTabs - 1];
    // Without a current summary row the old detail is emptied, or it would go on showing the
    // previous consultant's commissions.
    if (!summary.active() || summary.isEmpty() || summary.currentRow() < 0) {
        if (rows.active())
            rows.emptyDataSet();
        return;
    }
    // Personnel_ID is not a visible column, but the summary query has to return it.
    Select_SQL(commissionDetailSql({m_commissionFrom, m_commissionTo}, summary.asString(QStringLiteral("Personnel_ID"))), rows);
}

// The grid that the toolbar's actions work on. The commission tab shows two grids at once and
// answers with the summary; a chart page has no grid and gives null.
DataGrid *TF_Tjbb_Ygyj::activeGrid() const
{
    const int i = qMax(0, PageControl1->currentIndex());
    const Tab &t = m_tabs[i];
    if (i == kTabs - 1)
        return t.ranking;
    switch (t.inner->currentIndex()) {
    case 0: return t.detail;
    case 1: return t.ranking;
    default: return nullptr; // the chart
    }
}

// The inner tab's caption serves as the title: the ranking page of the second tab prints as
// "私教销售排行".
QString TF_Tjbb_Ygyj::printTitle() const
{
    const int i = qMax(0, PageControl1->currentIndex());
    return m_tabs[i].inner->tabText(m_tabs[i].inner->currentIndex());
}

void TF_Tjbb_Ygyj::render()
{
    // Charts whose bars are unchanged are left alone, so a query on one tab does not reset the
    // others.
    for (int i = 0; i < kCharts; ++i)
        if (m_tabs[i].chart->bars() != m_state.bars[i])
            m_tabs[i].chart->setBars(m_state.bars[i]);
}
