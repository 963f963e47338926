/*
 * Builds the member visit page, whose six tabs cover visit details, visit totals, a monthly chart
 * for one member, members long absent, a traffic chart and members now in the studio. The
 * constructor makes the toolbar and the tabs, then connects the filter boxes to Query(), which
 * reads the boxes of one tab and runs its SQL. Four tabs show their rows through grids bound to
 * datasets; the two charts get theirs through m_state and render(). Query() counts tabs from 1,
 * while PageControl1 and m_query count from 0.
 */
#include "backoffice/reports/p_Tjbb_Hylftj.h"

#include "backoffice/reports/ReportsKit.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "core/shared/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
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

// The consultants in service, after "所有员工".
void fillConsultants(QComboBox *c)
{
    // The list is loaded first and the "all" entry inserted in front of it afterwards. Inserting
    // before the current entry moves the current index along with it, so it is set back to 0
    // explicitly.
    Load_Ygxx(c, QStringLiteral("会籍顾问"), 1);
    c->insertItem(0, QStringLiteral("所有员工"));
    c->setCurrentIndex(0);
}

void addLabelled(QHBoxLayout *bar, QWidget *page, const QString &caption, QWidget *w)
{
    ui::add(bar, {ui::label(page, caption), w});
}

// Shared by the details tab and the in-studio tab. The latter removes a column by its position, so
// a column inserted before Tc_Rq also calls for a change in buildInStudio().
const QVector<lists::Column> kVisitColumns = {
    {"M_Hykh", "会员卡号", 90, lists::Foot::Caption},   {"M_Hymc", "会员姓名", 80, lists::Foot::Count}, {"Hylx_Mc", "会员类型", 80},
    {"Sk_Rq", "登记时间", 130},                {"Tc_Rq", "退场时间", 130},                {"sj", "在场时间(分钟)", 90},
    {"Chain_Name_Hy", "会员所属分店", 100},    {"Chain_Name_Sk", "刷卡分店", 100}};

} // namespace

TF_Tjbb_Hylftj::TF_Tjbb_Hylftj(QWidget *parent) : TListPage(QStringLiteral("F_Tjbb_Hylftj"), parent)
{
    setWindowTitle(QStringLiteral("会员来访统计"));
    QHBoxLayout *top = ui::row({});
    // The quick ranges serve the dated tabs 1, 2 and 5 only.
    const auto tabTitle = [this] { return PageControl1->tabText(PageControl1->currentIndex()); };
    // The callbacks handed over here use PageControl1, m_query and the grids, none of which exist
    // yet. They may run only after construction, when the user presses a button.
    pageToolbar(
        this, top,
        [this](int zt) {
            // These are tab indexes from 0, so 0, 1 and 4 are tabs 1, 2 and 5. Each case pairs the
            // tab's own pickers with its own query button; on the other tabs a quick range does
            // nothing.
            switch (PageControl1->currentIndex()) {
            case 0: Set_Select_Date(DateTimePicker1, DateTimePicker2, m_query[0], zt); break;
            case 1: Set_Select_Date(DateTimePicker3, DateTimePicker4, m_query[1], zt); break;
            case 4: Set_Select_Date(DateTimePicker5, DateTimePicker6, m_query[4], zt); break;
            default: break;
            }
        },
        [this] { return activeGrid(); }, tabTitle);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setLayout(ui::column({top, ui::stretched(PageControl1)}));

    // The order of these calls fixes the tab indexes. The toolbar switch above, activeGrid() and
    // the tab numbers given to addQuery() all rely on it, so moving a tab means changing them too.
    buildVisitDetails();
    buildVisitTotals();
    buildMonthChart();
    buildAbsentees();
    buildTraffic();
    buildInStudio();
    // Reads the combo and edit pointers by value, so every builder must have run before it.
    connectQueries();

    // The two chart tabs have no grid and so get no grid menu.
    for (DataGrid *g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4})
        AddGridMenu(g, tabTitle);
    SetDBGrid(this);
    restoreLayouts();
}

QWidget *TF_Tjbb_Hylftj::addPage(const QString &caption, QHBoxLayout *&bar)
{
    auto *page = new QWidget(PageControl1);
    // The page's bar and body are added as each tab builds.
    bar = ui::row({});
    // The column holds just the bar for now; addBody() later appends the tab's content below it.
    // The caller receives the bar through the reference and fills it in between.
    page->setLayout(ui::column({bar}));
    PageControl1->addTab(page, caption);
    return page;
}

void TF_Tjbb_Hylftj::addQuery(QWidget *page, QHBoxLayout *bar, int tab)
{
    // tab counts from 0, while the button name and Query() count from 1: tab 3 gives BitBtn4 and
    // Query(4). The name lives in a temporary that lasts only until the end of this statement.
    m_query[tab] = ui::button(page, QByteArray("BitBtn").append(QByteArray::number(tab + 1)).constData(),
                              QStringLiteral("查询"), [this, tab] { Query(tab + 1); });
    // The stretch after the button takes up the spare width, so the query button has to be the
    // last control a builder puts into the bar.
    ui::add(bar, {m_query[tab], ui::stretch()});
}

void TF_Tjbb_Hylftj::addBody(QWidget *page, QWidget *body)
{
    // The cast relies on the layout set by addPage(), so only pages made there may be passed in.
    ui::add(static_cast<QVBoxLayout *>(page->layout()), {ui::stretched(body)});
}

void TF_Tjbb_Hylftj::addDates(QWidget *page, QHBoxLayout *bar, int first, QDateEdit *&ds1, QDateEdit *&ds2)
{
    // The pickers are created and assigned inside the list, which is evaluated from left to right.
    // With first = 3 the caller gets DateTimePicker3 as the start and DateTimePicker4 as the end.
    ui::add(bar, {ui::label(page, QStringLiteral("查询日期：")),
                  ds1 = ui::datePicker(page, QByteArray("DateTimePicker").append(QByteArray::number(first)).constData()),
                  ui::label(page, QStringLiteral("至")),
                  ds2 = ui::datePicker(page, QByteArray("DateTimePicker").append(QByteArray::number(first + 1)).constData())});
}

void TF_Tjbb_Hylftj::addVisitLists(QWidget *page, QHBoxLayout *bar, const VisitListNames &names, QComboBox *&consultant,
                                   QComboBox *&branch, QComboBox *&type, QLineEdit *&search)
{
    QStringList swipeIds, typeIds; // the lists filter by the chosen text
    // Each combo is assigned to the caller's pointer within the call that places it, so it can be
    // filled right after.
    addLabelled(bar, page, QStringLiteral("会籍顾问："), consultant = ui::comboBox(page, names.consultant));
    fillConsultants(consultant);
    addLabelled(bar, page, QStringLiteral("刷卡分店："), branch = chainList(page, names.branch, swipeIds));
    addLabelled(bar, page, QStringLiteral("会员类型："), type = cardTypeList(page, names.type, typeIds));
    addLabelled(bar, page, QStringLiteral("会员编码或名称："), search = ui::lineEdit(page, names.search, ui::kNotSaved));
}

// Tabs 1 and 2: the period and the visit lists over the tab's grid.
void TF_Tjbb_Hylftj::buildVisitPage(int tab, const QString &caption, const VisitListNames &names, const VisitControls &c,
                                    DataSet *ds, const QVector<lists::Column> &columns)
{
    QHBoxLayout *bar = nullptr;
    QWidget *page = addPage(caption, bar);
    // Two pickers a tab: tab 0 gets numbers 1 and 2, tab 1 gets 3 and 4.
    addDates(page, bar, 2 * tab + 1, c.from, c.to);
    addVisitLists(page, bar, names, c.consultant, c.branch, c.type, c.search);
    addQuery(page, bar, tab);
    // The fields of c refer to the page's own pointer members, so this assignment, like those in
    // the calls above, sets DBGridEh1 or DBGridEh2 of the page itself.
    addBody(page, c.grid = lists::listGrid(page, names.grid, ds, columns));
}

// 1 会员来访明细
void TF_Tjbb_Hylftj::buildVisitDetails()
{
    // The names and the members are listed in the same order, consultant, branch, type, search and
    // grid, with the two pickers in front of the members. A swap in one list only would give a
    // control another one's name.
    buildVisitPage(0, QStringLiteral("会员来访明细"), {"AdvComboBox1", "AdvComboBox2", "AdvComboBox3", "AdvEdit1", "DBGridEh1"},
                   {DateTimePicker1, DateTimePicker2, AdvComboBox1, AdvComboBox2, AdvComboBox3, AdvEdit1, DBGridEh1},
                   &CDS_Lfmx, kVisitColumns);
}

// 2 会员来访汇总
void TF_Tjbb_Hylftj::buildVisitTotals()
{
    buildVisitPage(1, QStringLiteral("会员来访汇总"), {"AdvComboBox4", "AdvComboBox5", "AdvComboBox6", "AdvEdit2", "DBGridEh2"},
                   {DateTimePicker3, DateTimePicker4, AdvComboBox4, AdvComboBox5, AdvComboBox6, AdvEdit2, DBGridEh2},
                   &CDS_Lfhz,
                   {{"M_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
                    {"Hylx_Mc", "会员类型", 80}, {"cs", "登记次数", 80, lists::Foot::Sum, 0}});
}

// 3 会员来访月报
void TF_Tjbb_Hylftj::buildMonthChart()
{
    QHBoxLayout *bar = nullptr;
    QWidget *page = addPage(QStringLiteral("会员来访月报"), bar);
    addLabelled(bar, page, QStringLiteral("会员卡号或姓名："), AdvEdit3 = ui::lineEdit(page, "AdvEdit3", ui::kNotSaved));
    addQuery(page, bar, 2);
    // A chart in place of a grid: queryMonths() finds the member and render() passes the bars on.
    addBody(page, Chart1 = screen::named(new BarChart(page), "Chart1"));
}

// 4 会员最近来访
void TF_Tjbb_Hylftj::buildAbsentees()
{
    QHBoxLayout *bar = nullptr;
    QWidget *page = addPage(QStringLiteral("会员最近来访"), bar);
    ui::add(bar, {ui::label(page, QStringLiteral("最后一次来访超过"))});
    // Limits the days to 0 to 36500; Query(4) checks the entry again before using it.
    AdvEdit_Ts = ui::countBox(page, "AdvEdit_Ts", 0, 36500);
    // The preset is taken from Xtcs_Lftx once, while the page is built. A later change of that
    // value does not reach a page already open.
    AdvEdit_Ts->setText(QString::number(Xtcs_Lftx));
    AdvEdit_Ts->setMaximumWidth(60);
    ui::add(bar, {AdvEdit_Ts, ui::label(page, QStringLiteral("天的会员"))});
    QStringList typeIds;
    addLabelled(bar, page, QStringLiteral("会籍顾问："), AdvComboBox7 = ui::comboBox(page, "AdvComboBox7"));
    fillConsultants(AdvComboBox7);
    // The one branch list on this page whose ids are kept, because the absence query filters by
    // chain id and not by the chosen text.
    addLabelled(bar, page, QStringLiteral("所属分店："), AdvComboBox8 = chainList(page, "AdvComboBox8", m_chainIds));
    addLabelled(bar, page, QStringLiteral("会员类型："), AdvComboBox9 = cardTypeList(page, "AdvComboBox9", typeIds));
    addLabelled(bar, page, QStringLiteral("会员编码或名称："), AdvEdit4 = ui::lineEdit(page, "AdvEdit4", ui::kNotSaved));
    addQuery(page, bar, 3);
    addBody(page, DBGridEh3 = lists::listGrid(page, "DBGridEh3", &CDS_Zjlf,
                                    {{"M_Hykh", "会员卡号", 90, lists::Foot::Caption}, {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
                                     {"Hylx_Mc", "会员类型", 80}, {"Sk_Rq", "最后一次来访", 130}, {"M_Lxdh", "联系电话", 100},
                                     {"M_Hjgw", "会籍顾问", 80}, {"Chain_Name", "所属分店", 100}}));
    // Connected here because connectQueries() covers only the search boxes.
    connect(AdvEdit_Ts, &QLineEdit::returnPressed, this, [this] { Query(4); });
}

// 5 客流量分析
void TF_Tjbb_Hylftj::buildTraffic()
{
    QHBoxLayout *bar = nullptr;
    QWidget *page = addPage(QStringLiteral("客流量分析"), bar);
    addDates(page, bar, 5, DateTimePicker5, DateTimePicker6);
    AdvComboBox10 = ui::comboBox(page, "AdvComboBox10");
    // The position in this list is cast to Traffic in Query(), so the entries must stay in the
    // order of that enumeration, and a fifth one also needs a higher bound there.
    AdvComboBox10->addItems({QStringLiteral("按日分析"), QStringLiteral("按月分析"), QStringLiteral("按类型分析"),
                             QStringLiteral("按性别分析")});
    addLabelled(bar, page, QStringLiteral("统计内容："), AdvComboBox10);
    addQuery(page, bar, 4);
    addBody(page, Chart2 = screen::named(new BarChart(page), "Chart2"));
}

// 6 会员在店情况
void TF_Tjbb_Hylftj::buildInStudio()
{
    QHBoxLayout *bar = nullptr;
    QWidget *page = addPage(QStringLiteral("会员在店情况"), bar);
    QStringList swipeIds, typeIds;
    addLabelled(bar, page, QStringLiteral("刷卡分店："), AdvComboBox11 = chainList(page, "AdvComboBox11", swipeIds));
    addLabelled(bar, page, QStringLiteral("会员类型："), AdvComboBox12 = cardTypeList(page, "AdvComboBox12", typeIds));
    addLabelled(bar, page, QStringLiteral("会员编码或名称："), AdvEdit5 = ui::lineEdit(page, "AdvEdit5", ui::kNotSaved));
    ui::add(bar, {ui::label(page, QStringLiteral("提示：此功能必须启用会员刷卡离场功能"))});
    QVector<lists::Column> inStudio = kVisitColumns;
    // Index 4 is Tc_Rq, counting M_Hykh as 0. It is taken out of a copy, so the details tab keeps
    // the column.
    inStudio.remove(4); // no check-out yet
    addQuery(page, bar, 5);
    addBody(page, DBGridEh4 = lists::listGrid(page, "DBGridEh4", &CDS_Zdqk, inStudio));
}

// A list change runs its tab's query; Enter in a search box likewise.
void TF_Tjbb_Hylftj::connectQueries()
{
    // Pairs each combo with its tab number, counted from 1. Tab 3 is absent because it has no
    // list.
    const std::pair<QComboBox *, int> lists[] = {{AdvComboBox1, 1}, {AdvComboBox2, 1},  {AdvComboBox3, 1},
                                                 {AdvComboBox4, 2}, {AdvComboBox5, 2},  {AdvComboBox6, 2},
                                                 {AdvComboBox7, 4}, {AdvComboBox8, 4},  {AdvComboBox9, 4},
                                                 {AdvComboBox10, 5}, {AdvComboBox11, 6}, {AdvComboBox12, 6}};
    // The capture tab = tab makes a plain copy, since C++17 does not allow a structured binding to
    // be captured by name. The copy also outlives the loop and the local array.
    for (const auto &[combo, tab] : lists)
        connect(combo, &QComboBox::activated, this, [this, tab = tab] { Query(tab); });
    // Tab 5 has no search box, so AdvEdit5 belongs to tab 6.
    const std::pair<QLineEdit *, int> boxes[] = {{AdvEdit1, 1}, {AdvEdit2, 2}, {AdvEdit3, 3}, {AdvEdit4, 4}, {AdvEdit5, 6}};
    for (const auto &[box, tab] : boxes)
        connect(box, &QLineEdit::returnPressed, this, [this, tab = tab] { Query(tab); });
}

void TF_Tjbb_Hylftj::Query(int tab)
{
    switch (tab) {
    case 1:
    case 2: {
        // Tabs 1 and 2 have the same filters on separate controls. This flag picks the controls,
        // the SQL and the dataset, and all of them must follow it together.
        const bool detail = tab == 1;
        VisitFilter f;
        f.period = detail ? periodOf(DateTimePicker1, DateTimePicker2) : periodOf(DateTimePicker3, DateTimePicker4);
        f.consultant = chosenText(detail ? AdvComboBox1 : AdvComboBox4);
        f.chainName = chosenText(detail ? AdvComboBox2 : AdvComboBox5);
        f.cardType = chosenText(detail ? AdvComboBox3 : AdvComboBox6);
        f.search = (detail ? AdvEdit1 : AdvEdit2)->text();
        // Both datasets are lvalues of one type, so the conditional yields the chosen one itself
        // and not a copy.
        Select_SQL(detail ? visitDetailSql(f) : visitSummarySql(f), detail ? CDS_Lfmx : CDS_Lfhz);
        break;
    }
    case 3: queryMonths(); break;
    case 4: {
        // If the days are not a valid number, the method leaves before any SQL runs and the rows
        // of the last query stay.
        if (!ui::checkNumbers({{AdvEdit_Ts, QStringLiteral("最后一次来访超过的天数")}}))
            return;
        VisitFilter f;
        f.consultant = chosenText(AdvComboBox7);
        f.chainId = chosenId(AdvComboBox8, m_chainIds);
        f.cardType = chosenText(AdvComboBox9);
        f.search = AdvEdit4->text();
        // The number of days is turned into a limit counted from today, so the same entry gives a
        // different limit on another day.
        Select_SQL(absenceSql(f, absenceLimit(Clock::today(), ui::countOf(AdvEdit_Ts))), CDS_Zjlf);
        break;
    }
    case 5: {
        // Keeps the cast within the four entries: with nothing selected, -1 becomes 0, analysis by
        // day.
        const auto by = Traffic(qBound(0, AdvComboBox10->currentIndex(), 3));
        // On failure the method returns before m_state is touched, so the old chart keeps both its
        // title and its bars.
        if (!Select_SQL(trafficSql(periodOf(DateTimePicker5, DateTimePicker6), by), CDS_Kll))
            return;
        m_state.trafficTitle = trafficTitle(by);
        // Only the grouping by month passes its labels through monthLabel; the other groupings use
        // the fz value as it is.
        m_state.trafficBars = chartBars(by == Traffic::Month ? barsOf(CDS_Kll, QStringLiteral("fz"), QStringLiteral("cs"), monthLabel)
                                                             : barsOf(CDS_Kll, QStringLiteral("fz"), QStringLiteral("cs")));
        render();
        break;
    }
    case 6: {
        VisitFilter f;
        f.chainName = chosenText(AdvComboBox11);
        f.cardType = chosenText(AdvComboBox12);
        f.search = AdvEdit5->text();
        // The day is passed as zero-padded text, so 5 March ends in -03-05.
        Select_SQL(inStudioSql(f, Clock::today().toString(QStringLiteral("yyyy-MM-dd"))), CDS_Zdqk);
        break;
    }
    default: break;
    }
}

void TF_Tjbb_Hylftj::queryMonths()
{
    // A card number or a name: one match draws at once, several go through
    // the member picker.
    const QString text = AdvEdit3->text();
    // This dataset belongs to CM and not to the page, so the search replaces whatever rows it
    // held. The reference is read again after the picker closes.
    DataSet &found = CM->CDS_SelectHy;
    // Uses the prepared member SQL if there is one and builds it otherwise. The search condition
    // is appended as text, so the base must end where a further condition can follow.
    const QString base = Member_SQL.isEmpty() ? BuildMember_SQL() : Member_SQL;
    if (!Select_SQL(base + memberSearch(text, QStringLiteral("M_Hykh")), found))
        return;
    // No match leaves the chart as it was and returns the focus to the box for another try.
    if (found.isEmpty()) {
        msg::info(QStringLiteral("要查询的会员不存在，请重新输入！"), QStringLiteral("系统信息"));
        AdvEdit3->setFocus();
        return;
    }
    if (found.recordCount() > 1) {
        TF_SelectHy dlg({text}, this);
        // Cancelling the picker keeps the chart of the member drawn before.
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return;
    }
    // Reads the current row: the only one after a single match, otherwise the row current once the
    // picker has been accepted.
    drawMonths(found.asString(QStringLiteral("M_Hykh")), found.asString(QStringLiteral("M_Hymc")));
}

void TF_Tjbb_Hylftj::drawMonths(const QString &card, const QString &name)
{
    if (!Select_SQL(visitMonthsSql(card), CDS_Yb))
        return;
    // Title and bars are replaced only after the query has succeeded, so the chart never shows one
    // member's name over another's months.
    m_state.monthTitle = QStringLiteral("[") + name + QStringLiteral("]来访月报");
    m_state.monthBars = chartBars(barsOf(CDS_Yb, QStringLiteral("yf"), QStringLiteral("cs"), monthLabel));
    render();
}

DataGrid *TF_Tjbb_Hylftj::activeGrid() const
{
    // Indexes count from 0, and the grid numbers skip the chart tabs: index 3 holds DBGridEh3 and
    // index 5 holds DBGridEh4.
    switch (PageControl1->currentIndex()) {
    case 0: return DBGridEh1;
    case 1: return DBGridEh2;
    case 3: return DBGridEh3;
    case 5: return DBGridEh4;
    default: return nullptr; // the chart tabs
    }
}

void TF_Tjbb_Hylftj::render()
{
    // Shows both charts from m_state, whichever query called it. The bars are compared first, so a
    // query for one chart does not set the unchanged bars of the other again.
    Chart1->setTitle(m_state.monthTitle);
    Chart2->setTitle(m_state.trafficTitle);
    if (Chart1->bars() != m_state.monthBars)
        Chart1->setBars(m_state.monthBars);
    if (Chart2->bars() != m_state.trafficBars)
        Chart2->setBars(m_state.trafficBars);
}
