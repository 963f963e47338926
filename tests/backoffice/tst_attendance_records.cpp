// Leave, the monthly sheet and the rules against a real server: the
// overlap test of the leave entry and the end of leave (5-10 March refused
// beside 2-6 March, 1-2 February accepted beside a later leave, touching
// leaves accepted), the summary sheet of a small fixture as admin and as a
// branch operator (cells, Sjcq, bz, the legend, the day columns), the
// punch query's filters, the rules and leave-type dialogs' saves, and the
// refused statements that keep their dialogs open.

#include "backoffice/attendance/p_Ygkq.h"
#include "backoffice/attendance/p_Ygkq_Kqhz.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ServerDatabase.h"
#include "backoffice/attendance/p_Ygkq_Sbsj.h"
#include "backoffice/attendance/p_Ygkq_Setup.h"
#include "backoffice/attendance/p_Ygqk_Ygqj.h"
#include "backoffice/backoffice.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Permissions.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// A failed QVERIFY2 returns from this helper only. The failure is recorded with the SQL text, but
// the calling slot goes on to its next line.
void exec(const QString &sql)
{
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

// The first row's values, joined by spaces.
QString value(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(sql, ds) || ds.isEmpty())
        return QStringLiteral("<none>");
    QStringList out;
    for (int i = 0; i < ds.fieldCount(); ++i)
        out << ds.value(i).toString();
    return out.join(QLatin1Char(' '));
}

// Seconds are left out of the format and become 0. Text in another form gives an invalid
// QDateTime, not an error.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm"));
}

// "name period: cells | Sjcq | bz" of every row of the sheet.
QStringList sheetRows(DataSet &cds, int days)
{
    // Columns 0 to 3 are name, period, Sjcq and bz; the day cells follow from column 4, so days
    // must match the range that was queried.
    QStringList out;
    for (int i = 0; i < cds.recordCount(); ++i) {
        QStringList cells;
        for (int d = 0; d < days; ++d)
            cells << cds.valueAt(i, 4 + d).toString();
        // There is no space before the last placeholder because a filled bz starts with its own.
        // The call passes all values to one arg(), so a percent sign in a value is not taken for a
        // placeholder.
        out << QStringLiteral("%1 %2: %3 | %4 |%5")
                   .arg(cds.valueAt(i, 0).toString(), cds.valueAt(i, 1).toString(), cells.join(QLatin1Char(' ')),
                        cds.valueAt(i, 2).toString(), cds.valueAt(i, 3).toString());
    }
    return out;
}

} // namespace

// One server serves all slots, and Qt Test runs them in the order they are declared, so rows and
// settings written by one slot are still there in the next. A slot that depends on exact contents,
// such as monthlySheet, deletes the old rows first.
class TstAttendanceRecords : public QObject {
    Q_OBJECT
    TestServer server;
    // Takes the place of message boxes: it keeps the texts shown and gives the answers queued with
    // pushAnswer. With no answer queued, a delete question counts as No.
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

    // Fills in and saves a leave for 甲 without showing the dialog. A QDialog starts with the
    // result Rejected, so true means that Button1Click itself accepted; a refused save leaves the
    // result as it was.
    bool enterLeave(const char *from, const char *to, const QString &type = QStringLiteral("病假"))
    {
        TF_Ygkq_YgqjAdd dlg;
        dlg.choose({QStringLiteral("甲"), QStringLiteral("教练"), QStringLiteral("139")});
        dlg.findChild<QDateTimeEdit *>(QStringLiteral("AdvDateTimePicker1"))->setDateTime(at(from));
        dlg.findChild<QDateTimeEdit *>(QStringLiteral("AdvDateTimePicker2"))->setDateTime(at(to));
        auto *types = dlg.findChild<QComboBox *>(QStringLiteral("AdvComboBox_Qjlx"));
        // findText gives -1 for a type that is not in the list, and that clears the selection.
        types->setCurrentIndex(types->findText(type));
        dlg.Button1Click();
        return dlg.result() == QDialog::Accepted;
    }

    // The quick date-range button reads as the reports' does and drops its menu.
    static void quickDatesShown(QWidget &page)
    {
        const auto *quick = page.findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
        QVERIFY(quick);
        QCOMPARE(quick->text(), QStringLiteral("快速日期▼"));
        QCOMPARE(quick->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(quick->menu()->actions().first()->text(), QStringLiteral("今天"));
        // The hint must exceed the bare text width, or the label with its arrow would be cut off.
        QVERIFY(quick->sizeHint().width() > quick->fontMetrics().horizontalAdvance(quick->text()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the sink is in place before anything can show a message, and the
        // connection and sign-in come before exec, which sends its SQL through the client.
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        // Three staff tell the filters apart: 甲 works in 总店, 乙 works in 分店, and 丙 belongs to 总店
        // but has status 1, departed. Their initials j, y and b and their phone numbers differ, so
        // a search can match one of them alone.
        exec(QStringLiteral("delete from Personnel; "
                            "insert into Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, Personnel_Zt, Chain_Name) "
                            "values ('甲', 'j', '教练', '139', 0, '总店'); "
                            "insert into Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, Personnel_Zt, Chain_Name) "
                            "values ('乙', 'y', '教练', '138', 0, '分店'); "
                            "insert into Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, Personnel_Zt, Chain_Name) "
                            "values ('丙', 'b', '教练', '137', 1, '总店')"));
    }
    // Runs before each slot, so sink.last() cannot return a message from an earlier one.
    void init() { sink.clear(); }
    void cleanup()
    {
        // Qt Test calls cleanup even after a failed check has left the slot early, so neither a
        // fixed time nor a dialog runner that refers to a slot's locals reaches the next slot.
        Clock::clearFixed();
        lists::setDialogRunner({});
    }
    void cleanupTestCase()
    {
        // The base directory and the sink point at members of this object, so both are let go
        // before it is destroyed.
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    // Each step builds on the rows the one before it stored, so the order of the entries matters.
    void leaveOverlapAndEnd()
    {
        exec(QStringLiteral("delete from Kq_Ygqj"));
        Clock::setFixed(at("2026-03-01 09:00"));
        // Four times 24 hours reach 6 March 08:00, and the nine hours left count as a whole day,
        // hence 5.
        QVERIFY(enterLeave("2026-03-02 08:00", "2026-03-06 17:00"));
        QCOMPARE(value(QStringLiteral("select Ygqj_Ts from Kq_Ygqj")), QStringLiteral("5"));
        // The phone comes from the chosen staff member, and the entry time is the fixed clock's
        // 09:00, not the machine's.
        QCOMPARE(value(QStringLiteral("select Ygqj_Lxdh, Ygqj_rq, Chain_ID from Kq_Ygqj")),
                 QStringLiteral("139 2026-03-01 09:00:00 01"));

        // Inside the span's end: refused with its end, nothing written.
        QVERIFY(!enterLeave("2026-03-05 08:00", "2026-03-10 17:00"));
        QCOMPARE(sink.last().text, QStringLiteral("该员工的假期还没有完成，在假期内不能重复请假。\r该员工请假到期时间为：2026-03-06 17:00:00"));
        QCOMPARE(value(QStringLiteral("select count(*) from Kq_Ygqj")), QStringLiteral("1"));
        // Before a later leave, and touching its end: both accepted.
        QVERIFY(enterLeave("2026-02-01 08:00", "2026-02-02 17:00", QStringLiteral("事假")));
        // It starts at the very moment the first leave ends. Sharing only an end point is no
        // overlap, so the comparison has to be strict.
        QVERIFY(enterLeave("2026-03-06 17:00", "2026-03-07 12:00"));
        QCOMPARE(value(QStringLiteral("select count(*) from Kq_Ygqj")), QStringLiteral("3"));
        // The end before the start is refused first.
        sink.clear();
        // No stored leave reaches April, so this refusal can come only from the check of start
        // against end.
        QVERIFY(!enterLeave("2026-04-02 08:00", "2026-04-01 08:00"));
        QCOMPARE(sink.last().text, QStringLiteral("开始时间不能大于结束时间！"));

        // The list finds them by start day and search text.
        TF_Ygqk_Ygqj page;
        // The two leaves that start in March match; the one of 1 February lies outside the range.
        // The search text j is the initials of 甲.
        page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 3, 1));
        page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2026, 3, 31));
        page.findChild<QLineEdit *>(QStringLiteral("AdvEdit3"))->setText(QStringLiteral("j"));
        page.Query();
        QCOMPARE(page.CDS_Ygqj.recordCount(), 2);
        quickDatesShown(page);

        // Ending 2-6 March at 3 March 12:00 stores the end and 1.5 days.
        QVERIFY(page.CDS_Ygqj.locate(QStringLiteral("Ygqj_ksrq"), QStringLiteral("2026-03-02 08:00:00")));
        const int id = page.CDS_Ygqj.asInteger(QStringLiteral("ID"));
        // The stored end is read again on each call because an accepted call changes it, and the
        // dialog is to be given the row as it is now.
        auto endAt = [&](const char *moment) {
            TF_Ygkq_Ygxj dlg({id, QStringLiteral("甲"), QStringLiteral("139"), QStringLiteral("2026-03-02 08:00:00"),
                              value(QStringLiteral("select Ygqj_jsrq from Kq_Ygqj where ID=%1").arg(id)), QStringLiteral("01")});
            dlg.findChild<QDateTimeEdit *>(QStringLiteral("AdvDateTimePicker1"))->setDateTime(at(moment));
            dlg.Button1Click();
            return dlg.result() == QDialog::Accepted;
        };
        // The new end lies inside the row's own old span, so the row must not count as overlapping
        // itself. From 2 March 08:00 it is 24 hours and 240 minutes: one day and a half.
        QVERIFY(endAt("2026-03-03 12:00"));
        QCOMPARE(value(QStringLiteral("select Ygqj_jsrq, Ygqj_Ts from Kq_Ygqj where ID=%1").arg(id)),
                 QStringLiteral("2026-03-03 12:00:00 1.5"));
        // A new end past the old one is checked alike: into the touching
        // leave is refused, the row stays.
        sink.clear();
        // The row now ends on 3 March at 12:00. Moving its end to 7 March 08:00 would run into the
        // leave from 6 March 17:00 to 7 March 12:00, and the message gives that leave's end.
        QVERIFY(!endAt("2026-03-07 08:00"));
        QCOMPARE(sink.last().text, QStringLiteral("该员工的假期还没有完成，在假期内不能重复请假。\r该员工请假到期时间为：2026-03-07 12:00:00"));
        QCOMPARE(value(QStringLiteral("select Ygqj_jsrq from Kq_Ygqj where ID=%1").arg(id)), QStringLiteral("2026-03-03 12:00:00"));
        QVERIFY(!endAt("2026-03-01 12:00"));
        QCOMPARE(sink.last().text, QStringLiteral("销假时间不能小于开始时间，请重新输入！"));

        // A leave already over cannot be ended.
        Clock::setFixed(at("2026-03-20 09:00"));
        page.Query();
        page.EndClick();
        QCOMPARE(sink.last().text, QStringLiteral("该员工假期已经结束，不能销假！"));
    }

    void monthlySheet()
    {
        exec(QStringLiteral("delete from Kq_Ygqj; delete from Kq_Ygqkjl; delete from Kq_Sbsd"));
        // Sbsd_Gzr is what one day of the period counts in the totals: 1 for the full day and 0.5
        // for the morning.
        exec(QStringLiteral(
            "insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr) values "
            "('全天班', '08:00:00', '17:00:00', '07:00:00', '09:00:00', '16:00:00', '18:00:00', 1); "
            "insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr) values "
            "('上午班', '08:00:00', '12:00:00', '07:00:00', '09:00:00', '11:00:00', '13:00:00', 0.5)"));
        // Saturday and Sunday are rest days shown as 休. A missing sign-in counts as late and a
        // missing sign-out as leaving early while the two _Zt values are 0.
        exec(QStringLiteral("update Kq_Setup set Zmsj='0000011', Zmbz='休', Sbwqd=1, Sbwqd_Zt=0, Xbwqt=1, Xbwqt_Zt=0"));
        const QString leave = QStringLiteral(
            "insert into Kq_Ygqj (Ygqj_Ygmc, Ygqj_ksrq, Ygqj_jsrq, Ygqj_Ts, Ygqj_lx, Chain_ID) values ('%1', '%2', '%3', 1, '%4', '%5')");
        // 甲: sick from February into March (a Saturday too); 乙: personal
        // leave from an afternoon to a midday.
        exec(leave.arg(QStringLiteral("甲"), QStringLiteral("2026-02-25 08:00:00"), QStringLiteral("2026-03-04 17:00:00"),
                       QStringLiteral("病假"), QStringLiteral("01")));
        // On 3 March the leave begins at 14:00, after the morning period is over, so only the
        // full-day row shows 事 that day. On 4 March it ends at 12:00 and covers the morning, and
        // the full-day period is marked as well, though only partly covered.
        exec(leave.arg(QStringLiteral("乙"), QStringLiteral("2026-03-03 14:00:00"), QStringLiteral("2026-03-04 12:00:00"),
                       QStringLiteral("事假"), QStringLiteral("02")));
        const QString punch = QStringLiteral(
            "insert into Kq_Ygqkjl (Personnel_Mc, Ygqkjl_zt, Ygqkjl_rq, Ygqkjl_Sd, Ygqkjl_QdQt, Chain_ID) values ('%1', '%2', '%3', '%4', '%5', '%6')");
        const struct {
            const char *name, *status, *moment, *period, *kind, *chain;
        } punches[] = {
            {"甲", "迟到", "2026-03-05 08:12:00", "全天班", "签到", "01"}, // late, signed out
            {"甲", "正常", "2026-03-05 17:02:00", "全天班", "签退", "01"},
            {"甲", "正常", "2026-03-05 07:58:00", "上午班", "签到", "01"}, // no sign-out
            {"甲", "正常", "2026-03-09 07:58:00", "上午班", "签到", "01"},
            {"甲", "正常", "2026-03-09 12:01:00", "上午班", "签退", "01"},
            {"甲", "正常", "2026-03-07 07:58:00", "全天班", "签到", "01"}, // a rest day stays rest
            {"乙", "正常", "2026-03-02 12:03:00", "上午班", "签退", "02"}, // no sign-in
        };
        // The names, states and kinds are UTF-8 literals and need fromUtf8; the moments and branch
        // numbers are plain ASCII.
        for (const auto &p : punches)
            exec(punch.arg(QString::fromUtf8(p.name), QString::fromUtf8(p.status), QString::fromLatin1(p.moment),
                           QString::fromUtf8(p.period), QString::fromUtf8(p.kind), QString::fromLatin1(p.chain)));

        // Monday 2 March to Monday 9 March, both included, gives eight day columns with a weekend
        // at the sixth and seventh.
        auto query = [](TF_Ygkq_Kqhz &page) {
            page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker3"))->setDate(QDate(2026, 3, 2));
            page.findChild<QDateEdit *>(QStringLiteral("DateTimePicker4"))->setDate(QDate(2026, 3, 9));
            page.Query();
        };
        {
            // The inner scope destroys this page before the rule and the signed-in user change
            // below.
            TF_Ygkq_Kqhz page;
            query(page);
            const summary::Sheet &sheet = page.sheet();
            QCOMPARE(sheet.fields.size(), 8);
            // Day columns are named by date as yyMMdd. In the titles the bars separate the
            // header's levels: the range, the day and the weekday.
            QCOMPARE(sheet.fields.first(), QStringLiteral("260302"));
            QCOMPARE(sheet.titles.first(), QStringLiteral("2026-03-02至2026-03-09考勤表|2|一"));
            QCOMPARE(sheet.titles.at(6), QStringLiteral("2026-03-02至2026-03-09考勤表|8|日"));
            QCOMPARE(page.CDS_Kqhz.fieldNames().mid(0, 5),
                     (QStringList{"Personnel_Mc", "Sbsd", "Sjcq", "bz", "260302"}));
            QCOMPARE(page.findChild<QLabel *>(QStringLiteral("Label3"))->text(),
                     QStringLiteral(" 正常:√ 迟到:迟 早退:早 旷工:旷 事假:事 病假:病 周末:休"));
            // Only a √ adds to Sjcq, with the weight of its period; a late day does not. In the
            // second row 9 March gives 0.5, the absence on 6 March 0.5, the missing sign-out on 5
            // March 0.5, and three sick days 1.5. In the last row four absences at 0.5 make 2.
            // Rest days are not counted.
            QCOMPARE(sheetRows(page.CDS_Kqhz, 8),
                     (QStringList{
                         QStringLiteral("甲 全天班: 病 病 病 迟 旷 休 休 旷 | 0 | 旷工:2 迟到:1 病假:3"),
                         QStringLiteral("甲 上午班: 病 病 病 早 旷 休 休 √ | 0.5 | 旷工:0.5 早退:0.5 病假:1.5"),
                         QStringLiteral("乙 全天班: 旷 事 事 旷 旷 休 休 旷 | 0 | 旷工:4 事假:2"),
                         QStringLiteral("乙 上午班: 迟 旷 事 旷 旷 休 休 旷 | 0 | 旷工:2 迟到:0.5 事假:0.5"),
                     }));
            // Each name shows once, above its periods.
            const auto *grid = page.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
            // The dataset repeats the name in each row, as the comparison above shows; the grid
            // alone leaves the repeats blank.
            QStringList names;
            for (int r = 0; r < 4; ++r)
                names << grid->shownText(r, grid->columnOfField(QStringLiteral("Personnel_Mc")));
            QCOMPARE(names.join(QLatin1Char(',')), QStringLiteral("甲,,乙,"));
            // The title in three rows: the range over the days, each day
            // over its weekday; the search box has room for a name.
            QCOMPARE(grid->header()->levels(), 3);
            QVERIFY(grid->header()->sizeHint().height() >= 3 * grid->header()->fontMetrics().height());
            quickDatesShown(page);
            const auto *name = page.findChild<QComboBox *>(QStringLiteral("AdvComboBox3"));
            QVERIFY(name->sizeHint().width() >= 8 * name->fontMetrics().horizontalAdvance(QLatin1Char('x')));
        }

        // A missing sign-out counted as absent, seen by an operator of the
        // first branch: only its staff, leaves and punches.
        exec(QStringLiteral("update Kq_Setup set Xbwqt_Zt=1"));
        ClientStateFixture keep;
        // The third argument is the branch number that the leaves and punches carry in Chain_ID,
        // so 乙, stored under 02, drops out.
        keep.signIn(QStringLiteral("前台"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("总店"));
        TF_Ygkq_Kqhz page;
        query(page);
        // Only 5 March of the morning row changes, from 早 to 旷. Its absences become two at 0.5, so
        // 1, and 早退 leaves the remarks because nothing counts towards it.
        QCOMPARE(sheetRows(page.CDS_Kqhz, 8),
                 (QStringList{
                     QStringLiteral("甲 全天班: 病 病 病 迟 旷 休 休 旷 | 0 | 旷工:2 迟到:1 病假:3"),
                     QStringLiteral("甲 上午班: 病 病 病 旷 旷 休 休 √ | 0.5 | 旷工:1 病假:1.5"),
                 }));
        // The search box limits the staff.
        page.findChild<QComboBox *>(QStringLiteral("AdvComboBox3"))->setEditText(QStringLiteral("nobody"));
        page.Query();
        QCOMPARE(page.CDS_Kqhz.recordCount(), 0);
    }

    // The punch query: the day range with its ends, each status choice
    // (a change runs the query), the search by initials or phone (Enter
    // runs it), and only the operator's branch.
    void punchQueryPage()
    {
        exec(QStringLiteral("delete from Kq_Ygqkjl"));
        const QString punch = QStringLiteral(
            "insert into Kq_Ygqkjl (Personnel_Mc, Ygqkjl_zt, Ygqkjl_rq, Ygqkjl_Sd, Ygqkjl_QdQt, Chain_ID) values ('%1', '%2', '%3', '上午班', '%4', '%5')");
        // The first and third punches sit on the first and last second of 5 March and must be
        // found; the one at midnight of 6 March must not.
        const struct {
            const char *name, *status, *moment, *kind, *chain;
        } punches[] = {
            {"甲", "正常", "2026-03-05 00:00:00", "签到", "01"},
            {"甲", "迟到", "2026-03-05 08:12:00", "签到", "01"},
            {"甲", "早退", "2026-03-05 23:59:59", "签退", "01"},
            {"丙", "旷工", "2026-03-05 08:40:00", "签到", "01"},
            {"甲", "正常", "2026-03-06 00:00:00", "签到", "01"}, // the next day
            {"乙", "正常", "2026-03-05 08:00:00", "签到", "02"}, // the other branch
            {"乙", "迟到", "2026-03-05 08:20:00", "签到", "02"},
        };
        for (const auto &p : punches)
            exec(punch.arg(QString::fromUtf8(p.name), QString::fromUtf8(p.status), QString::fromLatin1(p.moment),
                           QString::fromUtf8(p.kind), QString::fromLatin1(p.chain)));
        // Fixed before a page is built, because the page takes its starting range from the current
        // day.
        Clock::setFixed(at("2026-03-05 10:00"));

        // "name status" of the rows shown, sorted.
        const auto shown = [](TF_Ygkq_Kqjl &page) {
            QStringList out;
            for (int i = 0; i < page.CDS_Ygkq.recordCount(); ++i)
                out << page.CDS_Ygkq.valueAt(i, page.CDS_Ygkq.fieldIndex(QStringLiteral("Personnel_Mc"))).toString() + QLatin1Char(' ')
                           + page.CDS_Ygkq.valueAt(i, page.CDS_Ygkq.fieldIndex(QStringLiteral("Ygqkjl_zt"))).toString();
            // Sorting makes the comparison independent of the order in which the rows arrive.
            out.sort();
            return out.join(QLatin1Char(','));
        };
        // Sets the search text first, then triggers the query the way a user would, and returns
        // the rows then shown.
        const auto run = [&](TF_Ygkq_Kqjl &page, const char *status, const char *search) {
            auto *name = page.findChild<QComboBox *>(QStringLiteral("AdvComboBox3"));
            auto *states = page.findChild<QComboBox *>(QStringLiteral("AdvComboBox2"));
            name->setEditText(QString::fromUtf8(search));
            // This index hides the function at() for the rest of the lambda.
            const int at = states->findText(QString::fromUtf8(status));
            // Choosing the current status again is no change, so the query is started with Enter
            // in the search box. Otherwise activated is emitted by hand, since setCurrentIndex
            // does not emit it.
            if (at == states->currentIndex()) {
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                states->setCurrentIndex(at);
                emit states->activated(at);
            }
            return shown(page);
        };
        // 非正常 stands for late, early and absent together. With j it drops the row of 丙, whose
        // initials are b.
        const struct {
            const char *status, *search, *rows;
        } cases[] = {
            {"所有状态", "", "丙 旷工,甲 早退,甲 正常,甲 迟到"},
            {"正常", "", "甲 正常"},
            {"非正常", "", "丙 旷工,甲 早退,甲 迟到"},
            {"迟到", "", "甲 迟到"},
            {"早退", "", "甲 早退"},
            {"旷工", "", "丙 旷工"},
            {"旷工", "j", ""},
            {"非正常", "j", "甲 早退,甲 迟到"},
            {"所有状态", "137", "丙 旷工"}, // the phone of a departed staff member
            {"所有状态", "甲", "甲 早退,甲 正常,甲 迟到"},
            {"所有状态", "nobody", ""},
        };
        {
            TF_Ygkq_Kqjl page;
            QCOMPARE(page.findChild<QDateTimeEdit *>(QStringLiteral("AdvDateTimePicker1"))->dateTime(), at("2026-03-05 00:00"));
            QVERIFY(!page.CDS_Ygkq.active()); // no query until asked
            auto *name = page.findChild<QComboBox *>(QStringLiteral("AdvComboBox3"));
            // 丙 has departed and 乙 belongs to the other branch, so only 甲 is offered. The punches
            // of 丙 can still be found, as the search for 137 shows.
            QCOMPARE(name->count(), 1); // the working staff of the branch
            QCOMPARE(name->itemText(0), QStringLiteral("甲"));
            // Neighbouring cases differ, so a query that did not run shows.
            for (const auto &c : cases) {
                const QString got = run(page, c.status, c.search);
                QVERIFY2(got == QString::fromUtf8(c.rows), qPrintable(QStringLiteral("%1 \"%2\": %3")
                                                                          .arg(QString::fromUtf8(c.status), QString::fromUtf8(c.search), got)));
            }
        }

        // An operator of the other branch sees its punches only.
        ClientStateFixture keep;
        keep.signIn(QStringLiteral("前台"), QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("分店"));
        TF_Ygkq_Kqjl page;
        QCOMPARE(page.findChild<QComboBox *>(QStringLiteral("AdvComboBox3"))->itemText(0), QStringLiteral("乙"));
        QCOMPARE(run(page, "所有状态", ""), QStringLiteral("乙 正常,乙 迟到"));
        QCOMPARE(run(page, "非正常", ""), QStringLiteral("乙 迟到"));
        // j matches only 甲, and this branch has no punches of 甲, so the search must not reach
        // beyond the branch.
        QCOMPARE(run(page, "非正常", "j"), QString());
    }

    void rulesAndLeaveTypesSave()
    {
        TF_Ygkq_Setup dlg;
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_6"))->setChecked(true);
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_7"))->setChecked(true);
        // Clearing the five weekdays makes the flags exactly 0000011, whatever was saved before.
        for (int d = 1; d <= 5; ++d)
            dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_%1").arg(d))->setChecked(false);
        // The apostrophe has to come back unchanged below, which needs correct quoting in the
        // saved SQL.
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Bz"))->setText(QStringLiteral("休'"));
        dlg.findChild<QSpinBox *>(QStringLiteral("AdvEdit_Xb2"))->setValue(7);
        // Unticking the missing sign-in disables its list and minutes;
        // "旷工" hides the sign-out minutes.
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_Sb"))->click();
        auto *out = dlg.findChild<QComboBox *>(QStringLiteral("AdvComboBox_Xb"));
        out->setCurrentIndex(1);
        // Changing the index in code does not emit activated, so the dialog's dependent fields are
        // brought up to date by a direct call.
        dlg.groupsChanged();
        QVERIFY(!dlg.state().inEnabled);
        QVERIFY(!dlg.state().outMinutesShown);
        QVERIFY(!dlg.findChild<QComboBox *>(QStringLiteral("AdvComboBox_Sb"))->isEnabled());
        dlg.CDS_Xm.locate(QStringLiteral("Xm_Mc"), QStringLiteral("迟到"));
        dlg.CDS_Xm.edit();
        dlg.CDS_Xm.setValue(QStringLiteral("Xm_Bz"), QStringLiteral("L"));
        dlg.CDS_Xm.post();
        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The values match the steps above: the two rest days, the symbol with its apostrophe, the
        // 7 minutes, the unticked sign-in rule and index 1 of the sign-out list.
        QCOMPARE(value(QStringLiteral("select Zmsj, Zmbz, XbztSj, Sbwqd, Xbwqt_Zt from Kq_Setup")),
                 QStringLiteral("0000011 休' 7 false 1"));
        QCOMPARE(value(QStringLiteral("select Xm_Bz from Kq_Xm where Xm_Mc='迟到'")), QStringLiteral("L"));
        // A second dialog shows that the saved minutes are also read back, not only written.
        TF_Ygkq_Setup again;
        QCOMPARE(again.findChild<QSpinBox *>(QStringLiteral("AdvEdit_Xb2"))->value(), 7);
        // The item names are shown, only their symbols open an editor.
        const auto *items = again.findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QTableView *view = items->view();
        // An open editor is a child of the viewport, so its presence tells whether the column can
        // be edited. The read-only column is tried first; an editor left open by the other one
        // would be found here too.
        view->edit(view->model()->index(0, items->columnOfField(QStringLiteral("Xm_Mc"))));
        QVERIFY(!view->viewport()->findChild<QLineEdit *>());
        view->edit(view->model()->index(0, items->columnOfField(QStringLiteral("Xm_Bz"))));
        QVERIFY(view->viewport()->findChild<QLineEdit *>());

        // Leave types: a deletion without "保存" changes nothing; a name
        // twice is refused and the dialog stays open.
        {
            // The scope ends without SaveClick, so the confirmed deletion is dropped together with
            // the dialog.
            TF_Ygqk_Qjlx types;
            sink.pushAnswer(MsgYes);
            types.DeleteClick();
        }
        QCOMPARE(value(QStringLiteral("select count(*) from Kq_Qjlx")), QStringLiteral("2"));
        TF_Ygqk_Qjlx types;
        types.AddClick();
        types.CDS_Qjlx.edit();
        // 病假 is already one of the two stored types, so the save must fail on the repeated name
        // and leave the count at 2.
        types.CDS_Qjlx.setValue(QStringLiteral("Qjlx"), QStringLiteral("病假"));
        types.CDS_Qjlx.post();
        types.SaveClick();
        QVERIFY(types.result() != QDialog::Accepted);
        QVERIFY(sink.last().text.contains(QStringLiteral("重复")));
        QCOMPARE(value(QStringLiteral("select count(*) from Kq_Qjlx")), QStringLiteral("2"));
    }

    void workPeriodsPage()
    {
        exec(QStringLiteral("delete from Kq_Sbsd"));
        TF_Ygkq_Sbsj page;
        // A new period with the dialog's starting values; the name is
        // stored trimmed, an apostrophe in it as typed.
        lists::setDialogRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TF_Ygkq_SbsjAdd *>(d);
            dlg->findChild<QComboBox *>(QStringLiteral("AdvComboBox_Mc"))->setEditText(QStringLiteral("O'早班 "));
            dlg->Button1Click();
            return dlg->result();
        });
        page.AddClick();
        // Apart from the name, these are the dialog's starting values, stored without any further
        // input.
        QCOMPARE(value(QStringLiteral("select Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr "
                                      "from Kq_Sbsd")),
                 QStringLiteral("O'早班 08:00:00 12:00:00 07:00:00 10:00:00 11:00:00 14:00:00 0.5"));
        QCOMPARE(page.CDS_Sbsd.recordCount(), 1);

        // Editing shows the row; a refused check keeps the dialog open.
        lists::setDialogRunner([this](QDialog *d) {
            auto *dlg = qobject_cast<TF_Ygkq_SbsjAdd *>(d);
            // QCOMPARE leaves its function with a plain return, which a lambda that returns a
            // value cannot contain, so each check sits in a small lambda of its own. A failure is
            // recorded and the runner goes on.
            [&] { QCOMPARE(dlg->windowTitle(), QStringLiteral("修改上班时间段")); }();
            // One second before the on time of 08:00:00, the smallest step that must be refused.
            dlg->findChild<QTimeEdit *>(QStringLiteral("DateTimePicker_Xbsj"))->setTime(QTime(7, 59, 59));
            dlg->Button1Click();
            [&] { QCOMPARE(sink.last().text, QStringLiteral("上班时间不能大于下班时间，请重新输入！")); }();
            // Leaves at once if the bad time was accepted, so the valid values below cannot hide
            // it. The cast keeps the lambda's return types the same.
            if (dlg->result() == QDialog::Accepted)
                return int(QDialog::Accepted);
            // Equal on and off times are allowed, so the second attempt in the same dialog
            // succeeds.
            dlg->findChild<QTimeEdit *>(QStringLiteral("DateTimePicker_Xbsj"))->setTime(QTime(8, 0));
            dlg->findChild<QDoubleSpinBox *>(QStringLiteral("AdvEdit_Gzr"))->setValue(1);
            dlg->Button1Click();
            return dlg->result();
        });
        page.EditClick();
        QCOMPARE(value(QStringLiteral("select Sbsd_Xbsj, Sbsd_Gzr from Kq_Sbsd")), QStringLiteral("08:00:00 1"));

        // Delete asks, No first.
        page.DeleteClick();
        QCOMPARE(page.CDS_Sbsd.recordCount(), 1);
        sink.pushAnswer(MsgYes);
        page.DeleteClick();
        // The row has to disappear from the page as well as from the table, so both are checked.
        QCOMPARE(page.CDS_Sbsd.recordCount(), 0);
        QCOMPARE(value(QStringLiteral("select count(*) from Kq_Sbsd")), QStringLiteral("0"));
    }

    // A statement the server refuses keeps its dialog open with the
    // server's message, a refused delete keeps its grid row, and what the
    // statement would change stays as it was: the rules (also when the
    // items before them are refused), a period added or deleted, a leave
    // entered or ended.
    void refusedSavesKeepTheirDialogs()
    {
        exec(QStringLiteral("delete from Kq_Sbsd; "
                            "insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr) "
                            "values ('上午班', '08:00:00', '12:00:00', '07:00:00', '09:00:00', '11:00:00', '13:00:00', 0.5); "
                            "insert into Kq_Ygqj (Ygqj_Ygmc, Ygqj_ksrq, Ygqj_jsrq, Ygqj_Ts, Ygqj_lx, Chain_ID) "
                            "values ('甲', '2026-06-01 08:00:00', '2026-06-05 17:00:00', 5, '病假', '01')"));
        // Leaves from earlier slots may still be stored; the row just inserted has the highest ID.
        const int leaveId = value(QStringLiteral("select max(ID) from Kq_Ygqj")).toInt();
        const QString rules = QStringLiteral("select Zmsj, Zmbz, XbztSj, Sbwqd, Xbwqt_Zt from Kq_Setup");
        // Joins all names and symbols into one text, so a change to any single item shows.
        const QString items = QStringLiteral("select group_concat(Xm_Mc || '=' || Xm_Bz) from Kq_Xm");
        // The count shows an added leave, while the latest end and the sum show a changed one: the
        // June leave has the latest end, so shortening it alters the maximum.
        const QString leaves = QStringLiteral("select count(*), max(Ygqj_jsrq), sum(Ygqj_Ts) from Kq_Ygqj");
        const QString periods = QStringLiteral("select count(*) from Kq_Sbsd");
        const auto answers = [](const QStringList &queries) {
            QStringList out;
            for (const QString &q : queries)
                out << value(q);
            return out;
        };

        // The rules dialog with other minutes and another symbol; true when
        // it stayed open.
        const auto saveRules = [] {
            TF_Ygkq_Setup dlg;
            auto *minutes = dlg.findChild<QSpinBox *>(QStringLiteral("AdvEdit_Xb2"));
            // A step from the present value, like the extra letter on the symbol below, makes sure
            // that a save that went through would change the stored answer.
            minutes->setValue(minutes->value() + 3);
            dlg.CDS_Xm.locate(QStringLiteral("Xm_Mc"), QStringLiteral("早退"));
            dlg.CDS_Xm.edit();
            dlg.CDS_Xm.setValue(QStringLiteral("Xm_Bz"), dlg.CDS_Xm.asString(QStringLiteral("Xm_Bz")) + QLatin1Char('x'));
            dlg.CDS_Xm.post();
            dlg.Button1Click();
            return dlg.result() != QDialog::Accepted;
        };
        // Each case names the statement to block, the queries whose answers must stay the same,
        // and the action to try. The items case also compares the rules, so a refused item must
        // not leave the rules half saved.
        const struct {
            const char *what, *trigger; // the statement refused: "BEFORE <event> ON <table>"
            QStringList state;          // queries whose answers must not change
            std::function<bool()> refused; // true when the dialog stayed open or the row stayed
        } cases[] = {
            {"rules statement", "BEFORE UPDATE ON Kq_Setup", {rules}, saveRules},
            {"items", "BEFORE UPDATE ON Kq_Xm", {rules, items}, saveRules},
            {"new period", "BEFORE INSERT ON Kq_Sbsd", {periods},
             [] {
                 TF_Ygkq_Sbsj page;
                 bool stayedOpen = false;
                 // The runner writes to a local by reference, so it is removed again below before
                 // that local goes out of scope. It returns Rejected so that AddClick can finish
                 // although the dialog did not accept.
                 lists::setDialogRunner([&](QDialog *d) {
                     auto *dlg = qobject_cast<TF_Ygkq_SbsjAdd *>(d);
                     dlg->findChild<QComboBox *>(QStringLiteral("AdvComboBox_Mc"))->setEditText(QStringLiteral("晚班"));
                     dlg->Button1Click();
                     stayedOpen = dlg->result() != QDialog::Accepted;
                     return int(QDialog::Rejected);
                 });
                 page.AddClick();
                 lists::setDialogRunner({});
                 return stayedOpen;
             }},
            {"deleted period", "BEFORE DELETE ON Kq_Sbsd", {periods},
             [this] {
                 TF_Ygkq_Sbsj page;
                 // The confirmation has to be answered with Yes, or no delete would be sent and
                 // the row would stay for the wrong reason.
                 sink.pushAnswer(MsgYes);
                 page.DeleteClick();
                 return page.CDS_Sbsd.recordCount() == 1;
             }},
            {"leave entry", "BEFORE INSERT ON Kq_Ygqj", {leaves},
             [this] { return !enterLeave("2026-07-01 08:00", "2026-07-01 17:00"); }},
            {"end of leave", "BEFORE UPDATE ON Kq_Ygqj", {leaves},
             [&] {
                 TF_Ygkq_Ygxj dlg({leaveId, QStringLiteral("甲"), QStringLiteral("139"), QStringLiteral("2026-06-01 08:00:00"),
                                   QStringLiteral("2026-06-05 17:00:00"), QStringLiteral("01")});
                 // This end lies between the leave's start and its old end, so it passes the
                 // dialog's own checks and reaches the blocked UPDATE.
                 dlg.findChild<QDateTimeEdit *>(QStringLiteral("AdvDateTimePicker1"))->setDateTime(at("2026-06-03 12:00"));
                 dlg.Button1Click();
                 return dlg.result() != QDialog::Accepted;
             }},
        };
        // A connection of its own to the server's database, used to set up and remove the triggers
        // without going through the client.
        std::unique_ptr<Database> direct = openServerDatabase(server);
        for (const auto &c : cases) {
            const QStringList before = answers(c.state);
            // RAISE(ABORT) undoes what the statement has changed and reports the text blocked,
            // which the dialog's message must contain.
            QVERIFY(direct->exec(QStringLiteral("CREATE TRIGGER kq_test_block %1 BEGIN SELECT RAISE(ABORT, 'blocked'); END")
                                     .arg(QString::fromLatin1(c.trigger))));
            sink.clear();
            const bool refused = c.refused();
            const QString message = sink.last().text;
            // The trigger is dropped before the checks, because a failed check returns from the
            // slot at once and would leave it in the database. The result and the message are kept
            // in locals for that reason.
            QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER kq_test_block")));
            QVERIFY2(refused, c.what);
            QVERIFY2(message.contains(QStringLiteral("blocked")), qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + message));
            QVERIFY2(answers(c.state) == before, c.what);
        }
    }

    void frameOpensByPermission()
    {
        ClientStateFixture keep;
        TF_Ygkq frame;
        // The seventh character is 0 and the six before it are 1, so only the seventh item is
        // refused. The button index counts from 0, so index 6 is that item.
        Qx[qx::Ygkq] = QStringLiteral("1111110");
        frame.clickFrameButton(6); // 考勤汇总 is item 7
        QVERIFY(sink.containsText(QStringLiteral("您没有权限操作该功能！")));
    }
};

// The pages and dialogs are widgets, so this test needs a full application object.
QTEST_MAIN(TstAttendanceRecords)
#include "tst_attendance_records.moc"
