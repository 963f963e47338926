// The reminder conditions without a window: the birthday windows (across
// the year's end, the lunar new year and into a leap month), the stored
// form of an own reminder's time, and the union of the eight parts run on
// a real Pranaserver for the reminders page and for one card at the desk.

#include "core/logic/LunarCalendar.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "members/reminders/ReminderUnion.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"

#include <QtTest>

using namespace reminders;

namespace {

using Ranges = QList<TextRange>;

// Today is Monday 2026-12-28; leads 7 (membership), 5 (locker), 7 (birthdays).
// Lunar: 2026-12-28 is 11-20, so the lunar window is 11-20 to 11-27.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('01', '年卡', 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Lxdh, M_Hjgw, M_Dqrq, M_zt, M_Srzt, M_Csrq, Chain_ID) values "
    "('E0', '今天到期', '01', '1', '顾问甲', '2026-12-28', 0, 0, '', '01'),"
    "('E7', '七天到期', '01', '2', '顾问甲', '2027-01-04', 0, 0, '', '01'),"
    "('E8', '八天到期', '01', '3', '', '2027-01-05', 0, 0, '', '01'),"
    "('B1', '生日1230', '01', '4', '', '', 0, 0, '1990-12-30', '01'),"
    "('B2', '生日0102', '01', '5', '', '', 0, 0, '1985-01-02', '01'),"
    "('B3', '生日0105', '01', '6', '', '', 0, 0, '1985-01-05', '01'),"
    "('B4', '农历1125', '01', '7', '', '', 0, 1, '1980-11-25', '01'),"
    "('B5', '农历1230', '01', '8', '', '', 0, 1, '1980-12-30', '01'),"
    "('B6', '公历1125', '01', '9', '', '', 0, 0, '1980-11-25', '01'),"
    "('L1', '租柜', '01', '10', '', '', 0, 0, '', '01'),"
    "('O1', '自定义', '01', '11', '', '', 0, 0, '', '01');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
    "('Y1', '1号', 1, '01', 'L1', '2026-12-20'), ('Y2', '2号', 1, '01', 'L1', '2027-01-02'),"
    "('Y3', '3号', 1, '01', 'L1', '2027-01-03'), ('Y4', '4号', 0, '01', '', '2026-12-30');"
    "insert into Sjtx (Sjtx_Zt, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, Sjtx_Hykh, U_Name, Chain_ID) values "
    "(1, '2026-12-28 10:00', '2026-12-28 10:00', '今天一次', 'O1', 'admin', '01'),"
    "(1, '2026-12-29 10:00', '2026-12-29 10:00', '明天一次', 'O1', 'admin', '01'),"
    "(2, '09:00', '09:00', '每天', 'O1', 'admin', '01'),"
    "(3, '28 09:00', '每月28号09:00', '每月28', 'O1', 'admin', '01'),"
    "(3, '05 09:00', '每月05号09:00', '每月05', 'O1', 'admin', '01'),"
    "(4, '12-28 08:00', '每年12月28号08:00', '每年1228', 'O1', 'admin', '01'),"
    "(4, '03-05 08:30', '每年03月05号08:30', '每年0305', 'O1', 'admin', '01');";

// The union's rows as "card:txlx:txrq" (txbz for own reminders), sorted.
QStringList rowsOf(const QString &sql)
{
    // Each row becomes one text, so a test can compare a whole union at once. An own reminder
    // (txzt 1) ends in its note, which tells two of the same kind apart; a built-in row ends in
    // its date text.
    DataSet ds;
    // A failed query gives a marker row, so it does not pass for an empty result where the whole
    // list is compared.
    if (!Select_SQL(sql, ds))
        return {QStringLiteral("<failed>")};
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        const bool own = ds.asInteger(QStringLiteral("txzt")) == 1;
        out << ds.asString(QStringLiteral("M_Hykh")) + QLatin1Char(':') + ds.asString(QStringLiteral("txlx")) + QLatin1Char(':')
                + ds.asString(own ? QStringLiteral("txbz") : QStringLiteral("txrq"));
    }
    // Sorting makes the union's row order irrelevant; the expected lists must stand in the same
    // QString order.
    out.sort();
    return out;
}

// The same date as the TestServer option below. The expected rows are worked out from it, so
// moving it means moving the server's date and the fixture's dates too.
const QDate kToday(2026, 12, 28);

} // namespace

// One server and one signed-in client serve all the tests, and the fixture is loaded once. Qt Test
// runs the slots in the order they are declared, and rows a test inserts stay for those after it,
// so the order of the slots matters.
class TstReminders : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-28 10:00:00")}};
    TCM *cm = nullptr;
    ClientStateFixture state;
    RecordingSink sink;

private Q_SLOTS:
    void initTestCase()
    {
        // The sink goes in before the connection is tried, so the messages of a failed connect are
        // caught and printed beside the server's log.
        setMessageSink(&sink);
        QVERIFY2(connectClient(server), qPrintable(sink.texts().join(QLatin1Char('/')) + server.log()));
        cm = new TCM;
        state.signInAdmin().useDataModule(cm);
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
    }
    void cleanupTestCase()
    {
        setMessageSink(nullptr);
        // The state lets go of the data module before the delete, so it is not left with a
        // dangling pointer.
        state.useDataModule(nullptr);
        delete cm;
    }

    // n counts the days after the start, and both ends belong to the window: 12-28 with 7 ends on
    // 01-04. The ranges are month-day texts, and a text range cannot run backwards, so a window
    // that crosses the year's end is split at 12-31.
    void windows_data()
    {
        QTest::addColumn<bool>("lunar");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("n");
        QTest::addColumn<Ranges>("expected");
        QTest::newRow("solar across 31 December") << false << kToday << 7
                                                  << Ranges{{"12-28", "12-31"}, {"01-01", "01-04"}};
        QTest::newRow("solar inside a month") << false << QDate(2026, 3, 1) << 3 << Ranges{{"03-01", "03-04"}};
        // As text, 02-29 sorts between 02-25 and 03-02, so a birthday on that day is still found
        // in a year that does not have it.
        QTest::newRow("solar 02-29 as text in 2027") << false << QDate(2027, 2, 25) << 5 << Ranges{{"02-25", "03-02"}};
        QTest::newRow("solar one day") << false << kToday << 0 << Ranges{{"12-28", "12-28"}};
        QTest::newRow("negative lead") << false << kToday << -1 << Ranges{};
        QTest::newRow("lunar inside a month") << true << kToday << 7 << Ranges{{"11-20", "11-27"}};
        // 2027-02-03 is lunar 12-27 and that month has 29 days, so the first range stops at 12-29
        // and not at a fixed 12-30. The four days left, up to 2027-02-09, are 01-01 to 01-04.
        QTest::newRow("lunar across the new year") << true << QDate(2027, 2, 3) << 6
                                                   << Ranges{{"12-27", "12-29"}, {"01-01", "01-04"}};
        // The leap month repeats the number 06, so the text jumps back from 06-30 to 06-01 on
        // 2025-07-25. Five days fall in the ordinary month and six in the leap one, eleven in all
        // for a lead of 10.
        QTest::newRow("lunar into a leap month") << true << QDate(2025, 7, 20) << 10
                                                 << Ranges{{"06-26", "06-30"}, {"06-01", "06-06"}};
        QTest::newRow("lunar outside the table") << true << QDate(2060, 1, 1) << 3 << Ranges{};
    }
    void windows()
    {
        QFETCH(bool, lunar);
        QFETCH(QDate, from);
        QFETCH(int, n);
        QFETCH(Ranges, expected);
        const Ranges got = lunar ? lunarWindows(from, n) : solarWindows(from, n);
        QCOMPARE(got, expected);
    }

    // The day ranges as the server reads them over the birthdays' month
    // and day: no range finds nobody; a span and a single day find the
    // days inside them only.
    void rangeConditionQuotes()
    {
        // The condition looks at the text alone and not at M_Srzt: B5 (lunar 12-30) is found
        // beside B1 (solar 12-30). The query has no card filter, so this test must run before
        // birthdaysOnOtherDays adds its members; W2, born on 12-28, would otherwise turn up in the
        // second result.
        const QString birthdays = QStringLiteral("select M_Hykh from Member where %1 order by M_Hykh");
        const QString day = QStringLiteral("right(M_Csrq,5)");
        QCOMPARE(queryRows(birthdays.arg(rangeCondition(day, {}))), QString());
        QCOMPARE(queryRows(birthdays.arg(rangeCondition(day, {{"12-28", "12-31"}, {"01-02", "01-02"}}))),
                 QStringLiteral("B1|B2|B5"));
        QCOMPARE(queryRows(birthdays.arg(rangeCondition(day, {{"01-01", "01-01"}, {"11-25", "11-25"}}))), QStringLiteral("B4|B6"));
    }

    void stamps_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rq");
        QTest::addColumn<QString>("rqsm");
        QTest::newRow("one-off") << int(OneOff) << "2026-12-31 18:05" << "2026-12-31 18:05";
        QTest::newRow("daily") << int(Daily) << "07:45" << "07:45";
        QTest::newRow("monthly") << int(Monthly) << "05 08:30" << "每月05号08:30";
        QTest::newRow("yearly") << int(Yearly) << "03-05 08:30" << "每年03月05号08:30";
    }
    // Built from the pickers, then read back into empty pickers and built again.
    void stamps()
    {
        QFETCH(int, kind);
        QFETCH(QString, rq);
        QFETCH(QString, rqsm);
        // All the pickers are filled whatever the kind, so a stamp built from the wrong ones would
        // show. The typed 5 has to be stored as 05, because as text a bare 5 would sort after 28.
        When w;
        w.kind = kind;
        w.oneOff = QDateTime(QDate(2026, 12, 31), QTime(18, 5));
        w.daily = QTime(7, 45);
        w.monthDay = QStringLiteral("5"); // typed without the zero
        w.monthTime = w.yearTime = QTime(8, 30);
        w.yearMonth = QStringLiteral("03");
        w.yearDay = QStringLiteral("05");
        Stamp s;
        QVERIFY(buildStamp(w, s));
        QCOMPARE(s, (Stamp{rq, rqsm}));
        When back;
        // Only the kind is set here, so the second stamp can draw its values from rq alone. Its
        // being equal to the first shows that rqsm can be rebuilt from the stored text.
        back.kind = kind;
        QVERIFY(parseStamp(kind, rq, back));
        Stamp again;
        if (kind == Monthly)
            QCOMPARE(back.monthDay, QStringLiteral("05"));
        QVERIFY(buildStamp(back, again));
        QCOMPARE(again, s);
    }

    void badStamps()
    {
        When w;
        w.kind = Monthly;
        w.monthDay = QStringLiteral("32");
        w.monthTime = QTime(8, 0);
        Stamp s;
        QVERIFY(!buildStamp(w, s));
        w.kind = Yearly;
        w.yearMonth = QStringLiteral("13");
        w.yearDay = QStringLiteral("01");
        w.yearTime = QTime(8, 0);
        QVERIFY(!buildStamp(w, s));
        w.kind = 5;
        QVERIFY(!buildStamp(w, s));

        // A value that does not read leaves the pickers as they were.
        When kept;
        // The kept values differ from those in the bad texts, so a picker written before the
        // refusal would show: yearMonth is 02 while the yearly text offers 13.
        kept.oneOff = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
        kept.monthDay = QStringLiteral("07");
        kept.monthTime = QTime(9, 9);
        kept.yearMonth = QStringLiteral("02");
        When p = kept;
        QVERIFY(!parseStamp(OneOff, QStringLiteral("2026-13-40 xx"), p));
        QVERIFY(!parseStamp(Daily, QStringLiteral("25:99"), p));
        QVERIFY(!parseStamp(Monthly, QStringLiteral("xx yy"), p));
        QVERIFY(!parseStamp(Yearly, QStringLiteral("13-45"), p));
        QCOMPARE(p.oneOff, kept.oneOff);
        QCOMPARE(p.daily, kept.daily);
        QCOMPARE(p.monthDay, kept.monthDay);
        QCOMPARE(p.monthTime, kept.monthTime);
        QCOMPARE(p.yearMonth, kept.yearMonth);
        // The part that reads is taken, the other kept.
        QVERIFY(parseStamp(Monthly, QStringLiteral("xx 10:15"), p));
        // The call returned true because one half was readable: 10:15 is taken and the day stays
        // 07. With xx yy neither half reads, and the result was false.
        QCOMPARE(p.monthDay, QStringLiteral("07"));
        QCOMPARE(p.monthTime, QTime(10, 15));
    }

    // The eight parts on the server, for the page (everyone's) and for one
    // card at the desk (lockers already expired too).
    void unionParts_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("desk");
        const auto l = [](std::initializer_list<const char *> rows) {
            QStringList s;
            for (const char *r : rows)
                s << QString::fromUtf8(r);
            s.sort();
            return s;
        };
        // E0, E7 and E8 mark the edges of the membership window with lead 7: the day itself is
        // out, 2027-01-04 is the last day in, and 2027-01-05 is out.
        QTest::newRow("expiring today: no") << "E0" << QStringList() << QStringList();
        QTest::newRow("expiring in 7 days") << "E7" << l({"E7:会员到期提醒:2027-01-04"}) << l({"E7:会员到期提醒:2027-01-04"});
        QTest::newRow("expiring in 8 days: no") << "E8" << QStringList() << QStringList();
        QTest::newRow("solar 12-30") << "B1" << l({"B1:会员生日提醒:公历1990-12-30"}) << l({"B1:会员生日提醒:公历1990-12-30"});
        QTest::newRow("solar 01-02 past the year's end")
            << "B2" << l({"B2:会员生日提醒:公历1985-01-02"}) << l({"B2:会员生日提醒:公历1985-01-02"});
        QTest::newRow("solar 01-05: no") << "B3" << QStringList() << QStringList();
        // The next three rows check that M_Srzt picks the calendar. B5 is lunar, so its 12-30 is
        // held against 11-20 to 11-27 and fails, although the solar window contains 12-30. B6 is
        // the reverse: a solar 11-25 that would fit just the lunar window.
        QTest::newRow("lunar 11-25") << "B4" << l({"B4:会员生日提醒:农历1980-11-25"}) << l({"B4:会员生日提醒:农历1980-11-25"});
        QTest::newRow("lunar 12-30 (solar in the window): no") << "B5" << QStringList() << QStringList();
        QTest::newRow("solar 11-25 (lunar in the window): no") << "B6" << QStringList() << QStringList();
        // Lead 5 reaches 2027-01-02, so Y2 is in and Y3, one day later, is out. Y1 ended on
        // 2026-12-20 and appears when the scope's last field is true, as it is for the desk.
        QTest::newRow("lockers: the expired one at the desk only")
            << "L1" << l({"L1:衣柜到期提醒:2027-01-02"})
            << l({"L1:衣柜到期提醒:2026-12-20", "L1:衣柜到期提醒:2027-01-02"});
        // Own reminders are matched by day, not by hour: the daily one for 09:00 is listed
        // although the server's clock was set to 10:00. Tomorrow's one-off, the monthly 05 and the
        // yearly 03-05 stay out.
        QTest::newRow("own reminders on their day")
            << "O1" << l({"O1:一次性提醒:今天一次", "O1:每天提醒:每天", "O1:每月提醒:每月28", "O1:每年提醒:每年1228"})
            << l({"O1:一次性提醒:今天一次", "O1:每天提醒:每天", "O1:每月提醒:每月28", "O1:每年提醒:每年1228"});
    }
    void unionParts()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, page);
        QFETCH(QStringList, desk);
        // The leads stand in the order membership, locker, birthday. Without a card the union
        // covers all members, so the loop keeps the rows of the tested one; the colon in the
        // prefix stops a card from matching a longer one that begins with it.
        const Scope everyone{kToday, {7, 5, 7}};
        QStringList pageRows;
        for (const QString &r : rowsOf(unionSql(everyone)))
            if (r.startsWith(card + QLatin1Char(':')))
                pageRows << r;
        QCOMPARE(pageRows, page);
        const Scope one{kToday, {7, 5, 7}, card, true};
        QCOMPARE(rowsOf(unionSql(one)), desk);
    }

    // Windows that split or run over 02-29, as the server compares them.
    void birthdaysOnOtherDays()
    {
        // W6, lunar 06-10, is there to be left out: it lies in neither 06-26 to 06-30 nor 06-01 to
        // 06-06, and would turn up if the leap-month window were joined into one range from 06-01
        // to 06-30.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Dqrq, M_zt, M_Srzt, M_Csrq, Chain_ID) values "
            "('W1', 'a', '01', '', 0, 0, '1992-02-29', '01'), ('W2', 'b', '01', '', 0, 1, '1970-12-28', '01'),"
            "('W3', 'c', '01', '', 0, 1, '1970-01-03', '01'), ('W4', 'd', '01', '', 0, 1, '1970-06-28', '01'),"
            "('W5', 'e', '01', '', 0, 1, '1970-06-04', '01'), ('W6', 'f', '01', '', 0, 1, '1970-06-10', '01')"), Saving::background()));
        const auto cards = [](const QDate &day, int n) {
            QStringList out;
            for (const QString &r : rowsOf(unionSql({day, {0, 0, n}}, Birthdays)))
                if (r.startsWith(QLatin1Char('W')))
                    out << r.left(2);
            return out;
        };
        QCOMPARE(cards(QDate(2027, 2, 25), 5), QStringList{QStringLiteral("W1")});     // 02-29 in a year without it
        QCOMPARE(cards(QDate(2027, 2, 3), 6), (QStringList{"W2", "W3"}));            // lunar 12-27 … 01-04
        QCOMPARE(cards(QDate(2025, 7, 20), 10), (QStringList{"W4", "W5"}));          // lunar 06-26 … leap 06-06
    }

    // Texts and columns of the rows: the lead times, the locker number,
    // the edit columns of an own reminder and empty ones on built-in rows.
    void unionColumns()
    {
        DataSet ds;
        // The last field is false, so the expired Y1 is left out and one row remains. Its note
        // takes the 5 from the locker lead and Y2 from Ygxx_ID, not from the name in Ygxx_Mc.
        QVERIFY(Select_SQL(unionSql({kToday, {7, 5, 7}, QStringLiteral("L1"), false}), ds));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString(QStringLiteral("txbz")), QStringLiteral("衣柜到期提前5天提醒;衣柜编号Y2"));
        QCOMPARE(ds.asString(QStringLiteral("Hylx_Mc")), QStringLiteral("年卡"));
        QCOMPARE(ds.asInteger(QStringLiteral("txzt")), 0);
        QCOMPARE(builtInRefusal(ds), QStringLiteral("[衣柜到期提醒]为系统默认的提醒，不能修改！"));
        QVERIFY(Select_SQL(unionSql({kToday, {7, 5, 7}, QStringLiteral("E7")}), ds));
        QCOMPARE(ds.asString(QStringLiteral("txbz")), QStringLiteral("会员到期提前7天提醒"));
        QCOMPARE(ds.asString(QStringLiteral("M_Hjgw")), QStringLiteral("顾问甲"));
        // O1 has four reminders today; asking for the OwnMonthly part alone leaves one. Sjtx_rq
        // carries the text that parseStamp reads, and txrq the wording meant for people.
        QVERIFY(Select_SQL(unionSql({kToday, {7, 5, 7}, QStringLiteral("O1")}, OwnMonthly), ds));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asInteger(QStringLiteral("txzt")), 1);
        QCOMPARE(ds.asInteger(QStringLiteral("Sjtx_Zt")), 3);
        QCOMPARE(ds.asString(QStringLiteral("Sjtx_rq")), QStringLiteral("28 09:00"));
        QCOMPARE(ds.asString(QStringLiteral("txrq")), QStringLiteral("每月28号09:00"));
        QVERIFY(ds.asInteger(QStringLiteral("ID")) > 0);
        QVERIFY(builtInRefusal(ds).isEmpty());
    }

    // The advanced query: lockers without the lower bound, own reminders by range.
    void advanced_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("lockers, 0 days: today or earlier") << 2 << 0 << "" << "" << QStringList{"L1:衣柜到期提醒:2026-12-20"};
        // Y4 is dated 2026-12-30, inside these six days, but has Ygxx_zt 0 and no card, and is not
        // listed.
        QTest::newRow("lockers, 6 days") << 2 << 6 << "" << ""
                                         << QStringList{"L1:衣柜到期提醒:2026-12-20", "L1:衣柜到期提醒:2027-01-02",
                                                        "L1:衣柜到期提醒:2027-01-03"};
        QTest::newRow("memberships, 8 days") << 1 << 8 << "" << ""
                                             << QStringList{"E7:会员到期提醒:2027-01-04", "E8:会员到期提醒:2027-01-05"};
        QTest::newRow("one-off by dates") << 4 << 0 << "2026-12-29" << "2026-12-31" << QStringList{"O1:一次性提醒:明天一次"};
        // The upper end belongs to the range: 09:00 is found when the range ends at 09:00, and is
        // lost when it starts at 09:01.
        QTest::newRow("daily by times") << 5 << 0 << "08:00" << "09:00" << QStringList{"O1:每天提醒:每天"};
        QTest::newRow("daily outside the times") << 5 << 0 << "09:01" << "10:00" << QStringList{};
        QTest::newRow("monthly by days") << 6 << 0 << "01" << "10" << QStringList{"O1:每月提醒:每月05"};
        QTest::newRow("yearly by month-days") << 7 << 0 << "01-01" << "12-30"
                                              << QStringList{"O1:每年提醒:每年0305", "O1:每年提醒:每年1228"};
    }
    void advanced()
    {
        QFETCH(int, kind);
        QFETCH(int, days);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        // The scope still carries the leads 7, 5 and 7, but the query's own days decide: 6 days
        // bring in Y3 and 8 days bring in E8, both beyond those leads.
        QCOMPARE(rowsOf(advancedSql({kToday, {7, 5, 7}}, {kind, days, from, to})), rows);
    }
};

QTEST_MAIN(TstReminders)
#include "tst_reminders.moc"
