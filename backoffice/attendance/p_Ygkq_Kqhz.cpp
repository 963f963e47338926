/*
 * Gives the attendance area its two query pages. Both copy the filter controls into m_state, write
 * the staff text back through render, and query from m_state rather than from the controls. The
 * record page sends one SQL text straight into its grid's data set. The summary page loads the
 * reference lists in its constructor, fetches staff, leaves and punches on each query, and
 * rebuilds the data set and the grid columns, because the days decide which fields exist.
 */
#include "backoffice/attendance/p_Ygkq_Kqhz.h"
#include "core/net/BusyCursor.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/lists/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Print, exit and export, nothing to add or change.
const lists::EditListBarNames kPrintBar = {nullptr, nullptr, nullptr, "ToolButton_Print", "ToolButton_Exit",
                                           "ToolButton_Export"};

// The editable staff box: working staff of the operator's branch; Enter runs the query.
QComboBox *staffBox(QWidget *parent, const std::function<void()> &query)
{
    QComboBox *c = ui::comboBox(parent, "AdvComboBox3", true);
    // Wide enough for a name typed in, whatever the list holds.
    c->setMinimumContentsLength(8);
    Load_Ygxx(c, QString(), 1);
    // The page starts with no name, which the queries take as no staff filter.
    c->setEditText(QString());
    pickers::onEnter(c, query);
    return c;
}

} // namespace

// --- the punch query ----------------------------------------------------------------------------

TF_Ygkq_Kqjl::TF_Ygkq_Kqjl(QWidget *parent) : TListPage(QStringLiteral("F_Ygkq_Kqjl"), parent)
{
    setWindowTitle(QStringLiteral("考勤记录"));

    const QDate today = Clock::today();
    AdvDateTimePicker1 = ui::named(new QDateTimeEdit(QDateTime(today, QTime(0, 0, 0)), this), "AdvDateTimePicker1");
    // The query includes its end moment, so 23:59:59 takes in the whole day.
    AdvDateTimePicker2 = ui::named(new QDateTimeEdit(QDateTime(today, QTime(23, 59, 59)), this), "AdvDateTimePicker2");
    for (QDateTimeEdit *d : {AdvDateTimePicker1, AdvDateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        d->setCalendarPopup(true);
    }
    AdvComboBox2 = ui::comboBox(this, "AdvComboBox2");
    // The texts are passed to recordsSql as they stand and compared there, so a word changed only
    // here would silently drop the condition.
    AdvComboBox2->addItems({QStringLiteral("所有状态"), QStringLiteral("正常"), QStringLiteral("非正常"), QStringLiteral("迟到"),
                            QStringLiteral("早退"), QStringLiteral("旷工")});
    BitBtn2 = ui::button(this, "BitBtn2", QStringLiteral("查询"), [this] { Query(); });
    AdvComboBox3 = staffBox(this, [this] { Query(); });
    // The date menu takes both pickers and the query button, so all three are made before it.
    QToolButton *ranges = QuickDateButton(this, "SpeedButton1", CreateDateMenu(this, AdvDateTimePicker1, AdvDateTimePicker2, BitBtn2));
    QHBoxLayout *filter = ui::row({ui::label(this, QStringLiteral("查询日期：")), AdvDateTimePicker1, ui::label(this, QStringLiteral("至")),
                          AdvDateTimePicker2, ranges, ui::label(this, QStringLiteral("考勤状态：")), AdvComboBox2,
                          ui::label(this, QStringLiteral("员工姓名：")), AdvComboBox3, BitBtn2, ui::stretch()});

    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygkq,
                                {{"Personnel_Mc", "员工姓名", 90, lists::Foot::Caption},
                                 {"Ygqkjl_zt", "考勤状态", 70, lists::Foot::Count},
                                 {"Ygqkjl_rq", "考勤时间", 140},
                                 {"Ygqkjl_Sd", "时段名称", 80},
                                 {"Ygqkjl_QdQt", "签到/签退", 70},
                                 {"Ygqkjl_CdZdsj", "迟到/早退时间", 90},
                                 {"Ygqkjl_Sbsj", "上班时间", 70},
                                 {"Ygqkjl_Xbsj", "下班时间", 70}});
    lists::BarSpec bar{kPrintBar};
    bar.order = lists::exportPrintExit();
    const lists::ListBar tools = lists::listBar(this, DBGridEh1, bar);
    setLayout(ui::column({tools.row, filter, ui::stretched(DBGridEh1)}));

    // activated comes only from the user's choice, so render setting the box does not start
    // another query.
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { Query(); });
    SetDBGrid(this);
    restoreLayouts();
}

void TF_Ygkq_Kqjl::read()
{
    // The values follow the member order of the state struct; Query uses them by name as from, to,
    // status and staff.
    m_state = {AdvDateTimePicker1->dateTime(), AdvDateTimePicker2->dateTime(), AdvComboBox2->currentText(),
               AdvComboBox3->currentText()};
}

void TF_Ygkq_Kqjl::render()
{
    screen::setComboText(AdvComboBox2, m_state.status);
    screen::setComboText(AdvComboBox3, m_state.staff);
}

void TF_Ygkq_Kqjl::Query()
{
    // read comes first, so the SQL and the texts that render shows come from the same snapshot.
    read();
    Select_SQL(summary::recordsSql(Chain_ID, m_state.from, m_state.to, m_state.status, m_state.staff), CDS_Ygkq);
    render();
}

// --- the summary --------------------------------------------------------------------------------

TF_Ygkq_Kqhz::TF_Ygkq_Kqhz(QWidget *parent) : TListPage(QStringLiteral("F_Ygkq_Kqhz"), parent)
{
    keepNoLayouts(); // the sheet's columns are the days of each query
    setWindowTitle(QStringLiteral("考勤汇总"));

    const QDate today = Clock::today();
    DateTimePicker3 = NewDatePicker(this, "DateTimePicker3");
    DateTimePicker3->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker4 = NewDatePicker(this, "DateTimePicker4");
    BitBtn2 = ui::button(this, "BitBtn2", QStringLiteral("查询"), [this] { Query(); });
    AdvComboBox3 = staffBox(this, [this] { Query(); });
    QToolButton *ranges = QuickDateButton(this, "SpeedButton1", CreateDateMenu(this, DateTimePicker3, DateTimePicker4, BitBtn2));
    QHBoxLayout *filter = ui::row({ui::label(this, QStringLiteral("查询日期：")), DateTimePicker3, ui::label(this, QStringLiteral("至")),
                          DateTimePicker4, ranges, ui::label(this, QStringLiteral("员工姓名：")), AdvComboBox3, BitBtn2,
                          ui::stretch()});

    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Kqhz, {}); // its columns follow the sheet (Query)
    lists::BarSpec bar{kPrintBar};
    bar.order = lists::exportPrintExit();
    bar.rowMenu = false;
    const lists::ListBar tools = lists::listBar(this, DBGridEh1, bar);
    Label3 = ui::label(this, QString(), "Label3");
    setLayout(ui::column({tools.row, filter, ui::stretched(DBGridEh1), Label3}));

    SetDBGrid(this);

    // Loaded here and reused by each Query, which does not reload them, so a later change of
    // periods, symbols or rules is not picked up by querying again. They must come before the
    // first Query, as referenceFrom reads whatever they hold.
    Select_SQL(summary::periodsSql(), CDS_Sbsj);
    Select_SQL(summary::leaveTypesSql(), CDS_Qjlx);
    Select_SQL(summary::itemsSql(), CDS_Xm);
    Select_SQL(summary::rulesSql(), CDS_Zm);
}

void TF_Ygkq_Kqhz::render()
{
    screen::setComboText(AdvComboBox3, m_state.staff);
}

void TF_Ygkq_Kqhz::Query()
{
    m_state = {DateTimePicker3->date(), DateTimePicker4->date(), AdvComboBox3->currentText()};
    render();
    BusyCursor busy;
    const QDate from = m_state.from, to = m_state.to;
    // Only the user name admin sees all branches. The order is that of Scope, id before name;
    // staffSql filters by the name, the other two queries by the id.
    const summary::Scope scope{U_Name == QLatin1String("admin"), Chain_ID, Chain_Name, m_state.staff};
    // A failed query leaves its list as it was; the sheet is built from
    // what is there.
    DataSet staff, leaves, punches;
    Select_SQL(summary::staffSql(scope), staff);
    Select_SQL(summary::leavesSql(scope, from, to), leaves);
    Select_SQL(summary::punchesSql(scope, from, to), punches);
    // The reference is a temporary that lives to the end of this statement, which is long enough,
    // as the Sheet holds its own names and symbols.
    m_sheet = summary::buildSheet(summary::referenceFrom(CDS_Sbsj, CDS_Qjlx, CDS_Xm, CDS_Zm), staff, leaves, punches,
                                  from, to);
    // The grid is detached while the fields change: its columns still name the days of the
    // previous sheet, which fillSummary replaces. It is attached again once the new columns stand.
    DBGridEh1->setDataSet(nullptr);
    summary::fillSummary(m_sheet, CDS_Kqhz);
    // The name, the period, a column a day of the sheet, the totals.
    QVector<lists::Column> columns{{"Personnel_Mc", "员工姓名", 80, lists::Foot::Caption},
                                   {"Sbsd", "上班时间", 70, lists::Foot::Count}};
    // Each column is bound by the yyMMdd name that fillSummary gave the field. A 31-day range
    // makes 35 columns: two before the days and two after.
    for (int i = 0; i < m_sheet.fields.size(); ++i)
        columns.append({m_sheet.fields[i], m_sheet.titles[i], 30});
    columns.append(QVector<lists::Column>{{"Sjcq", "实际出勤", 60}, {"bz", "备注", 200}});
    DBGridEh1->clearColumns();
    lists::addColumns(DBGridEh1, columns);
    // A name's periods stand one under the other: the name shows once.
    DBGridEh1->setHideRepeats(0, true);
    // The offset of 2 skips the name and period columns.
    for (int i = 0; i < m_sheet.fields.size(); ++i)
        DBGridEh1->setColumnAlignment(2 + i, Qt::AlignCenter);
    DBGridEh1->setDataSet(&CDS_Kqhz);
    Label3->setText(m_sheet.legend);
}
