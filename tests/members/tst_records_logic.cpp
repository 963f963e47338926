// The member records' rules on a real Pranaserver: leave (record,
// overlap, touching, end early / on / after the planned end, delete,
// a failing expiry update), the front desk's look-up, the member list
// query and the advanced search with their results, the batch cards' numbers, and the member
// import from .xls and .xlsx files made here.

#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
#include "members/logic/FrontDeskLogic.h"
#include "members/logic/LeaveLogic.h"
#include "members/logic/RecordsLogic.h"
#include "platform/base/xls/SpreadsheetReader.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/SheetFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the leave, look-up, search, card number, import and prospect rules against a test server
// and compares the rows they leave or find. initTestCase connects and signs in the client, then
// loads one fixture that all tests share, so changes made by one test stay visible to the next. Qt
// Test runs the slots in the order they are declared, and several expectations rest on that order.
// The _data slots feed rows to the slot of the same name, and the small helpers above the class
// turn query results into text that can be compared.
Q_DECLARE_METATYPE(frontdesk::LookupSettings)

namespace {

// Cards starting with L serve the leave tests and cards starting with Q the searches, so the leave
// changes do not disturb the search results. M_zt is 0 for a usable member, 1 for an expired one
// (Q02) and 2 for a disabled one (Q03). The literals join into one string of several statements,
// and the doubled apostrophe stores the name O'Neil. Changing a date, count or status here shifts
// the expected values in the tables below.
const char kFixture[] =
    "insert into Chain (Chain_ID, Chain_Name) values ('02', '分店');"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1),"
    "('03', '次卡', 10, 0, 500, 1), ('09', '旧卡', 0, 30, 100, 0);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Skcs, M_Money, M_Bz, Chain_ID) values "
    "('L01', '请假', '02', -1, 30, '2026-12-01', '2027-01-31', 0, 0, 0, '', '01'),"
    "('L02', '重叠', '02', -1, 30, '2024-01-01', '2024-12-31', 0, 0, 0, '', '01'),"
    "('L03', '相接', '02', -1, 30, '2024-01-01', '2024-12-31', 0, 0, 0, '', '01'),"
    "('L04', '之前', '02', -1, 30, '2024-01-01', '2024-12-31', 0, 0, 0, '', '01'),"
    "('L05', '无到期', '03', 10, -1, '', '', 0, 0, 0, '', '01'),"
    "('L06', '提前销假', '02', -1, 30, '2026-11-01', '2027-02-01', 0, 0, 0, '', '01'),"
    "('L07', '按期销假', '02', -1, 30, '2026-11-01', '2027-02-01', 0, 0, 0, '', '01'),"
    "('L08', '延期销假', '02', -1, 30, '2026-11-01', '2027-02-01', 0, 0, 0, '', '01'),"
    "('L09', '删除', '02', -1, 30, '2026-11-01', '2027-02-01', 0, 0, 0, '', '01'),"
    "('Q01', 'O''Neil', '02', 5, 30, '2026-12-01', '2026-12-31', 0, 12, 0, 'vip', '01'),"
    "('Q02', '到期者', '02', 5, 30, '2026-10-01', '2026-10-31', 1, 20, 0, '', '01'),"
    "('Q03', '禁用者', '03', 2, -1, '2026-10-01', '', 2, 11, 50, '', '01'),"
    "('Q04', '别店', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '', '02');"
    "insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values "
    "('L02', '2024-05-01', '2024-05-31', 30), ('L03', '2024-05-01', '2024-05-31', 30), ('L04', '2024-05-01', '2024-05-31', 30),"
    "('L06', '2026-12-01', '2026-12-31', 30), ('L07', '2026-12-01', '2026-12-31', 30), ('L08', '2026-12-01', '2026-12-31', 30),"
    "('L08', '2027-01-10', '2027-01-20', 10), ('L09', '2026-12-01', '2026-12-31', 30);"
    "insert into Sjgl (Sjgl_Hykh) values ('Q01')";

// Joins the first column of all rows with commas, in the order the query returns them, so callers
// that need a fixed order must sort in the statement.
QString column(const QString &sql)
{
    DataSet ds;
    // A failed statement gives a visible marker instead of an empty string. Without it, a query
    // with broken quoting would look the same as one that rightly finds nothing, and the rows that
    // expect "" would pass.
    if (!Select_SQL(sql, ds))
        return QStringLiteral("<failed>");
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(0).toString();
    return out.join(QLatin1Char(','));
}

// Reads the expiry back from the server as text, so a member without one compares equal to an
// empty string.
QString expiryOf(const QString &card)
{
    return queryValue(QStringLiteral("select M_Dqrq from Member where M_Hykh='%1'").arg(card)).toString();
}

QDate day(const QString &s)
{
    // QDate::fromString gives an invalid date for text that does not fit the pattern, so a
    // mistyped date in a table row reaches the leave logic as an invalid date, not as an error
    // here.
    return QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
}

leave::NewLeave newLeave(const QString &card, const QString &begin, const QString &end)
{
    leave::NewLeave l;
    l.card = card;
    l.begin = day(begin);
    l.end = day(end);
    l.remark = QStringLiteral("出差");
    l.branch = QStringLiteral("01");
    return l;
}

// Looks up the stored leave by card and start day, because the ID is assigned by the database and
// unknown to the tables. The pair must name an existing row: L08 has two leaves, and only the
// start day tells them apart. The start goes back as the stored text, while the new end is a date.
leave::LeaveEnd leaveEnd(const QString &card, const QString &begin, const QString &end)
{
    DataSet ds;
    Select_SQL(QStringLiteral("select ID, Hyqj_Begin from Hyqj where Hyqj_Hykh='%1' and Hyqj_Begin='%2'").arg(card, begin), ds);
    leave::LeaveEnd e;
    e.id = ds.value(0).toInt();
    e.begin = ds.asString(QStringLiteral("Hyqj_Begin"));
    e.end = day(end);
    return e;
}

} // namespace

// Members are built in declaration order and destroyed in reverse, so the server exists before the
// client state and outlives it. The server is given a fixed moment on 2026-12-14, the same day
// that the import and prospect tests pass in as theirs.
class TstRecordsLogic : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Serves as the application's base directory and holds the sheets written by the import tests;
    // QTemporaryDir removes it when the test object goes.
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in this slot makes Qt Test skip all the tests, so none of them runs
        // without a connection, a sign-in or the fixture.
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().buildMemberSql();
        QVERIFY(signInOnServer());
        // The fixture goes in through the client's own connection, so it has to follow the
        // connection and both sign-ins. It is loaded once and not reset between tests.
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
    }

    void dayCount()
    {
        // The length is the difference of the two dates, not the number of calendar days touched:
        // 1 to 31 March gives 30, not 31.
        QCOMPARE(leave::leaveDays(day("2024-03-01"), day("2024-03-31")), 30);
        // The proposed end is one month on, less a day: 15 March becomes 15 April, then 14 April.
        QCOMPARE(leave::defaultEnd(day("2024-03-15")), day("2024-04-14"));
        // A month after 31 January is cut to the last day of February, 29 in the leap year 2024,
        // and the day is taken off after that, which gives the 28th.
        QCOMPARE(leave::defaultEnd(day("2024-01-31")), day("2024-02-28"));
        QCOMPARE(leave::dayLabel(30), QStringLiteral("30天"));
    }

    // Rows for the same card build on each other, so their order matters. L04 gains a leave in one
    // row, and the refused row after it expects the new expiry and two leaves; the L08 rows work
    // the same way. The refusal column holds the exact message, empty when the operation must
    // succeed.
    void leaveTable_data()
    {
        QTest::addColumn<QString>("op"); // record, end, delete
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<int>("leaves");
        // The message for an overlap names the end of the leave already stored, here 31 May, and
        // not a date from the refused request.
        const QString overlap05 = leave::overlapMessage(QStringLiteral("2024-05-31"));
        // The leave lasts 10 days, so the expiry moves from 2027-01-31 to 2027-02-10.
        QTest::newRow("record: ten days on the expiry")
            << "record" << "L01" << "2026-12-15" << "2026-12-25" << "" << "2027-02-10" << 1;
        QTest::newRow("record: overlapping is refused")
            << "record" << "L02" << "2024-05-20" << "2024-06-20" << overlap05 << "2024-12-31" << 1;
        // Neither end of the new leave lies within the stored one, 1 to 31 May, so a test of the
        // two end points alone would miss this overlap.
        QTest::newRow("record: covering another is refused")
            << "record" << "L02" << "2024-04-20" << "2024-06-20" << overlap05 << "2024-12-31" << 1;
        // A leave may start on the day another one ends. From 31 May to 20 June is 20 days, which
        // moves 2024-12-31 to 2025-01-20.
        QTest::newRow("record: touching on the end day passes")
            << "record" << "L03" << "2024-05-31" << "2024-06-20" << "" << "2025-01-20" << 2;
        QTest::newRow("record: before a later leave passes")
            << "record" << "L04" << "2024-04-01" << "2024-04-11" << "" << "2025-01-10" << 2;
        QTest::newRow("record: start after end")
            << "record" << "L04" << "2024-07-02" << "2024-07-01" << "开始时间不能大于结束时间，请重新输入！" << "2025-01-10" << 2;
        // L05 has an empty expiry. The leave is recorded all the same, and no date is made up by
        // adding its 10 days.
        QTest::newRow("record: no expiry stays none") << "record" << "L05" << "2026-12-15" << "2026-12-25" << "" << "" << 1;
        // The planned leave was 30 days and ending it on 20 December leaves 19, so 11 days are
        // taken back: 2027-02-01 becomes 2027-01-21.
        QTest::newRow("end: early gives the days back")
            << "end" << "L06" << "2026-12-01" << "2026-12-20" << "" << "2027-01-21" << 1;
        QTest::newRow("end: on the planned end changes nothing")
            << "end" << "L07" << "2026-12-01" << "2026-12-31" << "" << "2027-02-01" << 1;
        // Ending five days after the planned 31 December adds five days to the expiry, 2027-02-01
        // to 2027-02-06. The second leave of L08 starts on 10 January, so 5 January is still free.
        QTest::newRow("end: later lengthens the leave")
            << "end" << "L08" << "2026-12-01" << "2027-01-05" << "" << "2027-02-06" << 2;
        // 15 January falls inside the second leave, 10 to 20 January. The expiry stays at the
        // value the row before this one left, which shows that a refusal changes nothing.
        QTest::newRow("end: into the next leave is refused")
            << "end" << "L08" << "2026-12-01" << "2027-01-15" << leave::overlapMessage(QStringLiteral("2027-01-20"))
            << "2027-02-06" << 2;
        QTest::newRow("end: before the start")
            << "end" << "L08" << "2026-12-01" << "2026-11-30" << "销假时间不能小于开始时间，请重新输入！" << "2027-02-06" << 2;
        // Deleting removes only the record: the 30 days are not taken off the expiry, unlike an
        // early end.
        QTest::newRow("delete keeps the expiry") << "delete" << "L09" << "2026-12-01" << "" << "" << "2027-02-01" << 0;
    }
    void leaveTable()
    {
        QFETCH(QString, op);
        QFETCH(QString, card);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, refusal);
        QFETCH(QString, expiry);
        QFETCH(int, leaves);
        QString why;
        // An empty refusal text stands for the outcome Done, any other text for Refused. Failed is
        // not expected in this table; failedExpiryLeavesNoLeave covers it.
        if (op == QLatin1String("record")) {
            const leave::Outcome o = leave::recordLeave(newLeave(card, begin, end), &why);
            QCOMPARE(o, refusal.isEmpty() ? leave::Outcome::Done : leave::Outcome::Refused);
        } else if (op == QLatin1String("end")) {
            const leave::Outcome o = leave::endLeave(leaveEnd(card, begin, end), &why);
            QCOMPARE(o, refusal.isEmpty() ? leave::Outcome::Done : leave::Outcome::Refused);
            // After a successful end the stored leave must carry the actual end day, not the
            // planned one. The row is found by its start, which ending a leave does not change.
            if (refusal.isEmpty())
                QCOMPARE(queryValue(QStringLiteral("select Hyqj_End from Hyqj where Hyqj_Hykh='%1' and Hyqj_Begin='%2'")
                                        .arg(card, begin))
                             .toString(),
                         end);
        } else {
            // Only the ID is used here, so the start day is passed as the end merely to fill the
            // argument.
            QVERIFY(leave::deleteLeave(leaveEnd(card, begin, begin).id));
        }
        // Checked for successes too: the reason must stay empty when nothing was refused.
        QCOMPARE(why, refusal);
        QCOMPARE(expiryOf(card), expiry);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh='%1'").arg(card)).toInt(), leaves);
    }

    void leaveEndable()
    {
        // A leave that ended yesterday can no longer be ended, but on its last day it still can,
        // so the comparison is strict.
        QCOMPARE(leave::checkEndable(QStringLiteral("2026-12-13"), day("2026-12-14")), QStringLiteral("该会员假期已经结束，不能销假！"));
        QVERIFY(leave::checkEndable(QStringLiteral("2026-12-14"), day("2026-12-14")).isEmpty());
    }

    // Recording a leave writes both the leave and the member's expiry. This test makes the second
    // write fail and checks that the first does not stay behind. It relies on leaveTable having
    // left L01 with one leave and the expiry 2027-02-10.
    void failedExpiryLeavesNoLeave()
    {
        std::unique_ptr<Database> direct = openServerDatabase(server);
        // The trigger aborts updates that set M_Dqrq while inserts into Hyqj still work. It is
        // made through a connection of its own to the server's database, not through the client.
        QVERIFY(direct->exec(QStringLiteral("CREATE TRIGGER records_test_block BEFORE UPDATE OF M_Dqrq ON Member "
                                            "BEGIN SELECT RAISE(ABORT, 'blocked'); END")));
        QString why;
        // The March dates are clear of L01's December leave, so the overlap rule does not refuse
        // first and the outcome is Failed, not Refused.
        QCOMPARE(leave::recordLeave(newLeave(QStringLiteral("L01"), QStringLiteral("2027-03-01"), QStringLiteral("2027-03-05")), &why),
                 leave::Outcome::Failed);
        // The trigger belongs to the database and would go on aborting expiry updates for every
        // connection, so it has to be dropped.
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER records_test_block")));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh='L01'")).toInt(), 1);
        QCOMPARE(expiryOf(QStringLiteral("L01")), QStringLiteral("2027-02-10"));
    }

    // The front desk's look-up on the member query, as the server answers
    // it: the cards each setting finds for what was typed.
    void deskLookup_data()
    {
        // A type of our own can be a test column only because it is declared as a metatype at the
        // top.
        QTest::addColumn<frontdesk::LookupSettings>("s");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("mhcx");
        QTest::addColumn<QString>("cards");

        frontdesk::LookupSettings none;
        // The identifiers are set before the copies below are taken, so each variant inherits them
        // and differs only in the flags it switches on. Operator 01 counts as the administrator in
        // the scope rows, and 05 as a clerk.
        none.operatorId = QStringLiteral("01");
        none.chainId = QStringLiteral("01");
        frontdesk::LookupSettings idExact = none, idLike = none, like = none, likePhone = none, phone = none;
        idExact.useId = true;
        idLike.useId = idLike.useIdCx = true;
        like.hyskMhcx = true;
        likePhone.hyskMhcx = likePhone.cxLxdh = true;
        phone.cxLxdh = true;
        frontdesk::LookupSettings allOn = idLike;
        allOn.hyskMhcx = allOn.cxLxdh = true;
        frontdesk::LookupSettings scoped = none;
        // showHyxx switches the branch scope on. With chain 02, the clerk no longer finds Q01 of
        // branch 01, while the administrator still does.
        scoped.showHyxx = true;
        scoped.chainId = QStringLiteral("02");
        frontdesk::LookupSettings scopedClerk = scoped;
        scopedClerk.operatorId = QStringLiteral("05");
        frontdesk::LookupSettings clerk = none;
        clerk.operatorId = QStringLiteral("05");

        // With the exact flag the text is trimmed and compared with the card number alone, so the
        // next row finds nothing for Q01's phone number even with all settings on.
        QTest::newRow("exact flag beats every setting") << allOn << " Q01 " << true << "Q01";
        QTest::newRow("exact flag, a phone is no card") << allOn << "13900001111" << true << "";
        QTest::newRow("physical card number, trimmed") << idExact << " 9988 " << false << "Q01";
        QTest::newRow("physical card number, not the card") << idExact << "Q01" << false << "";
        QTest::newRow("id card with like, phone on") << allOn << "0000111" << false << "Q01";
        // 998 is a part of the physical number 9988, which the exact variant would not find.
        QTest::newRow("id card with like: part of the id card") << idLike << "998" << false << "Q01";
        QTest::newRow("id card with like, phone off") << idLike << "0000111" << false << "";
        QTest::newRow("like over name") << like << "Neil" << false << "Q01";
        QTest::newRow("like over remark") << like << "vip" << false << "Q01";
        // The partial search does not trim: " Neil" with its blank is not contained in O'Neil. The
        // equality searches do trim, as the rows with surrounding blanks or a tab show.
        QTest::newRow("like keeps blanks") << like << " Neil" << false << "";
        QTest::newRow("like, phone off") << like << "0000111" << false << "";
        QTest::newRow("like with phone") << likePhone << "0000111" << false << "Q01";
        QTest::newRow("card or phone: the phone, trimmed") << phone << " 13900001111 " << false << "Q01";
        QTest::newRow("card or phone: the card") << phone << "Q04" << false << "Q04";
        QTest::newRow("plain card, trimmed") << none << "  L01\t" << false << "L01";
        QTest::newRow("plain card, no part") << none << "L0" << false << "";
        // No card has this number, so the result is empty, but the statement must still be valid:
        // a quoting error would give the failure marker from column().
        QTest::newRow("apostrophe, equality") << none << "O'Neil" << false << "";
        QTest::newRow("apostrophe, like") << like << "O'N" << false << "Q01";
        QTest::newRow("branch scope: the administrator sees all") << scoped << "Q01" << false << "Q01";
        QTest::newRow("branch scope: a clerk sees the own branch") << scopedClerk << "Q01" << false << "";
        QTest::newRow("branch scope: a clerk's own member") << scopedClerk << "Q04" << false << "Q04";
        QTest::newRow("branch scope off") << clerk << "Q01" << false << "Q01";
    }
    void deskLookup()
    {
        QFETCH(frontdesk::LookupSettings, s);
        QFETCH(QString, typed);
        QFETCH(bool, mhcx);
        QFETCH(QString, cards);
        // Gives Q01 the physical card and phone number the rows look for. It runs again for each
        // row and writes the same values, so each row also works when run alone.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Idkh='9988', M_Lxdh='13900001111' where M_Hykh='Q01'"), Saving::background()));
        // The built query is wrapped as a subquery, so it has to be a complete select, and the
        // outer sort makes the order of the cards fixed.
        QCOMPARE(column(QStringLiteral("select M_Hykh from (%1) x order by M_Hykh").arg(frontdesk::BuildHyxxSql(Member_SQL, typed, mhcx, s))),
                 cards);
    }

    void memberList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("unusable");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("cards");
        QTest::newRow("usable only by default") << "Q" << "" << false << false << "" << "Q01,Q04";
        QTest::newRow("all statuses") << "Q" << "" << true << false << "" << "Q01,Q02,Q03,Q04";
        QTest::newRow("disabled or expired") << "Q" << "" << false << true << "" << "Q02,Q03";
        // The scope is a piece of SQL added to the conditions, so it brings its own leading "and"
        // and the blanks around it.
        QTest::newRow("own branch") << "Q" << "" << true << false << " and Member.Chain_ID='01' " << "Q01,Q02,Q03";
        QTest::newRow("card type") << "Q" << "03" << true << false << "" << "Q03";
        QTest::newRow("an apostrophe is searched as typed") << "O'N" << "" << false << false << "" << "Q01";
        QTest::newRow("remark") << "vip" << "" << false << false << "" << "Q01";
    }
    void memberList()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(bool, all);
        QFETCH(bool, unusable);
        QFETCH(QString, scope);
        QFETCH(QString, cards);
        // The values follow the field order of ListFilter. The two flags are neighbours of the
        // same type, so swapping them would compile and silently change the result.
        records::ListFilter f{text, type, all, unusable, scope};
        QCOMPARE(column(QStringLiteral("select M_Hykh from (%1) x order by M_Hykh").arg(records::listQuery(Member_SQL, f))), cards);
    }

    void advancedSearch_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("cards");
        // Lists all 13 fixture members. It holds only while this test runs before importFiles,
        // which adds members.
        QTest::newRow("nothing ticked: everyone") << "none" << "L01,L02,L03,L04,L05,L06,L07,L08,L09,Q01,Q02,Q03,Q04";
        QTest::newRow("status 到期") << "expired" << "Q02";
        // More than 10 visits made leaves Q01 (12), Q02 (20) and Q03 (11); fewer than 3 left keeps
        // only Q03, with 2, since the others have 5. The L cards have -1 left but no visits made,
        // so the first condition drops them.
        QTest::newRow("two comparisons") << "compare" << "Q03";
        QTest::newRow("balance = 0 and name with an apostrophe") << "name" << "Q01";
        QTest::newRow("never bought private lessons, branch 02") << "nolessons" << "Q04";
    }
    void advancedSearch()
    {
        QFETCH(QString, which);
        QFETCH(QString, cards);
        records::SearchForm f;
        if (which == QLatin1String("expired")) {
            f.statusOn = true;
            f.status = 1;
        } else if (which == QLatin1String("compare")) {
            f.visitsMade = {true, QStringLiteral(">"), 10};
            f.visitsLeft = {true, QStringLiteral("<"), 3};
        } else if (which == QLatin1String("name")) {
            f.name = {true, QStringLiteral("O'Neil")};
            f.balance = {true, QStringLiteral("="), 0};
        } else if (which == QLatin1String("nolessons")) {
            f.branch = {true, QStringLiteral("02")};
            f.noLessons = true;
        }
        QString focus;
        QVERIFY(records::checkSearch(f, &focus).isEmpty());
        QCOMPARE(column(QStringLiteral("select M_Hykh from (%1) x order by M_Hykh").arg(records::searchQuery(Member_SQL, f))), cards);
    }

    void searchChecks()
    {
        records::SearchForm f;
        // The condition is ticked but no coach is chosen, which must be refused; focus then names
        // the control the user should be sent to.
        f.coach.on = true;
        QString focus;
        QCOMPARE(records::checkSearch(f, &focus), QStringLiteral("健身教练不能为空，请选择！"));
        QCOMPARE(focus, QStringLiteral("AdvComboBox_Jsjl"));
        // An operator that is not a comparison cannot reach the statement:
        // the server reads "more than" in its place and deletes nothing.
        f = records::SearchForm();
        f.visitsMade = {true, QStringLiteral("; delete from Member"), 11};
        f.points = {true, QStringLiteral("< 0 or 1=1 --"), -1};
        const QString everyone = column(QStringLiteral("select M_Hykh from Member order by M_Hykh"));
        // Read as "more than 11", the first condition keeps Q01 with 12 and Q02 with 20, while Q03
        // with exactly 11 drops out. The full list is compared before and after to show that no
        // member was deleted.
        QCOMPARE(column(QStringLiteral("select M_Hykh from (%1) x order by M_Hykh").arg(records::searchQuery(Member_SQL, f))),
                 QStringLiteral("Q01,Q02"));
        QCOMPARE(column(QStringLiteral("select M_Hykh from Member order by M_Hykh")), everyone);
    }

    void numberRun_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("skip4");
        QTest::addColumn<bool>("skip7");
        QTest::addColumn<QString>("numbers");
        // The blanks around the prefix are dropped. After 39, the numbers 40 to 49 all contain a
        // 4, so the run goes on at 50: skipped numbers do not count towards the four asked for.
        // The width of 5 covers the digits only, not the prefix.
        QTest::newRow("both skips") << " VIP " << "38" << 4 << 5 << true << true << "VIP00038,VIP00039,VIP00050,VIP00051";
        QTest::newRow("skip 4 only") << "" << "38" << 4 << 2 << true << false << "38,39,50,51";
        // No number from 38 to 41 contains a 7, so nothing is left out, and 40 and 41 stay because
        // skip4 is off.
        QTest::newRow("skip 7 only") << "" << "38" << 4 << 2 << false << true << "38,39,40,41";
        // The width is a minimum to pad to: a number with more digits is kept whole.
        QTest::newRow("no truncation") << "" << "1234" << 1 << 3 << false << false << "1234";
        // A width of 25 passes the check, but the number is padded to 24 digits only.
        QTest::newRow("width over 24") << "" << "1" << 1 << 25 << false << false << "000000000000000000000001";
    }
    void numberRun()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, start);
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(bool, skip4);
        QFETCH(bool, skip7);
        QFETCH(QString, numbers);
        records::NumberRun r{prefix, start, count, width, skip4, skip7};
        QString focus;
        QVERIFY(records::checkNumberRun(r, &focus).isEmpty());
        QCOMPARE(records::generateNumbers(r).join(QLatin1Char(',')), numbers);
    }

    void numberRunChecks()
    {
        QString focus;
        QCOMPARE(records::checkNumberRun({QString(), QString(), 1, 5}, &focus), QStringLiteral("起始编号不能为空，请输入！"));
        // The start is held as text, so it can contain letters and must be checked for being a
        // number before a run is built from it.
        QCOMPARE(records::checkNumberRun({QString(), QStringLiteral("12a"), 1, 5}, &focus), QStringLiteral("起始编号必须是数字，请输入！"));
        QCOMPARE(focus, QStringLiteral("AdvEdit_Begin"));
        QCOMPARE(records::checkNumberRun({QString(), QStringLiteral("1"), 0, 5}, &focus), QStringLiteral("制卡数量不能为0！"));
        QCOMPARE(records::checkNumberRun({QString(), QStringLiteral("1"), 1, 0}, &focus), QStringLiteral("编号位数不能为0！"));
        QCOMPARE(focus, QStringLiteral("AdvEdit_Ws"));
    }

    // Both formats import into the same database. The prefix, and the different numeric card
    // further down, keep the second run from meeting cards that the first one added.
    void importFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("xls") << ".xls" << "X";
        QTest::newRow("xlsx") << ".xlsx" << "Y";
    }
    void importFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, prefix);
        const QString path = tmp.filePath(QStringLiteral("import") + suffix);
        // The sheet's header row is written from the importer's own captions, so the automatic
        // mapping has an exact match for each column.
        const QStringList headers = records::importCaptions();
        SheetRows rows;
        rows << QVector<QVariant>();
        for (const QString &h : headers)
            rows.last() << h;
        // card, name, type, points, balance, spent, joined, sex, birthday, consultant, phone, id, address,
        // remark, opened, expires, visits
        const auto row = [&](const QVariant &card, const QString &name, const QString &type, const QVariant &visits,
                             const QVariant &opened, const QVariant &expires) {
            rows << QVector<QVariant>{card, name, type, 5.0, 100.0, 30.0, QStringLiteral("2025-03-01"), QStringLiteral("男"),
                                      QStringLiteral("1990-02-03"), QString(), QStringLiteral("138"), QString(), QString(),
                                      QString(), opened, expires, visits};
        };
        row(prefix + QStringLiteral("01"), QStringLiteral("甲"), QStringLiteral("月卡"), 0.0, QStringLiteral("2025-03-01"),
            QStringLiteral("2025-04-01"));
        // This card type does not exist, so the row must fail with that reason while the rows
        // after it are still read.
        row(prefix + QStringLiteral("02"), QStringLiteral("乙"), QStringLiteral("不存在的卡"), 3.0, QString(), QString());
        row(QStringLiteral("1001"), QStringLiteral("丙") + prefix, QStringLiteral("次卡"), 7.0, QString(), QString());
        row(prefix + QStringLiteral("04"), QStringLiteral("丁"), QStringLiteral("月卡"), QStringLiteral("x"), QString(), QString());
        row(prefix + QStringLiteral("05"), QStringLiteral("负积分"), QStringLiteral("月卡"), 1.0, QString(), QString());
        // Index 3 is the points column. The row is otherwise valid, so only the negative value can
        // make it fail.
        rows.last()[3] = -5.0;
        // An empty card number ends the import. It counts neither as success nor as failure, and
        // the valid row after it must not be stored.
        row(QString(), QStringLiteral("空卡号"), QStringLiteral("月卡"), 1.0, QString(), QString());
        row(prefix + QStringLiteral("06"), QStringLiteral("停止后"), QStringLiteral("月卡"), 1.0, QString(), QString());
        if (suffix == QLatin1String(".xlsx")) {
            // A number cell arrives as a floating-point value and must become the card "1002",
            // without decimals.
            rows[3][0] = 1002.0;  // a number cell as the card
            rows[1][6] = 45717.0; // a join date left as its serial number: 2025-03-01
        } else
            rows[3][0] = 1001.0;
        QString error;
        QVERIFY2(suffix == QLatin1String(".xls") ? writeXls(path, rows, &error) : writeXlsx(path, rows, &error), qPrintable(error));

        xls::Sheet sheet;
        QVERIFY2(xls::readFirstSheet(path, &sheet, &error), qPrintable(error));
        const QVector<int> mapping = records::autoMap(records::sheetHeaders(sheet));
        QCOMPARE(mapping.size(), 17);
        // Each of the 17 captions must get a column; an entry of 0 is not accepted here.
        QVERIFY(!mapping.contains(0));
        records::ImportContext ctx{records::activeCardTypes(), QDate(2026, 12, 14), QStringLiteral("admin"), QStringLiteral("01")};
        QStringList log;
        // Counted beforehand because earlier work may have left rows; the comparison at the end
        // shows that the import adds no payment records, although the rows carry amounts.
        const int payments = queryValue(QStringLiteral("select count(*) from Hylxjfjl")).toInt();
        const records::ImportTotals t = records::importSheet(sheet, mapping, ctx, [&](const QString &line) { log << line; });
        // The rows for 甲 and 丙 succeed; 乙 fails for its type, 丁 for the text "x" as its visits,
        // and the fifth for its points. The log has one line per row handled, so log index 1 is
        // the second row.
        QCOMPARE(t.ok, 2);
        QCOMPARE(t.failed, 3);
        QCOMPARE(log.value(1), QStringLiteral("导入会员：乙失败，失败原因：会员类型在系统中不存在！"));
        QVERIFY(log.value(3).startsWith(QStringLiteral("导入会员：丁失败，失败原因：")));
        // A negative point count is the row's reason, not a silent 0.
        QCOMPARE(log.value(4), QStringLiteral("导入会员：负积分失败，失败原因：“会员积分”为-5，超出了允许的范围（0至2147483647），不能保存！"));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Member where M_Hykh='%1'").arg(prefix + QStringLiteral("05"))).toInt(), 0);
        const QString numberCard = suffix == QLatin1String(".xlsx") ? QStringLiteral("1002") : QStringLiteral("1001");
        // The visits of 甲 were given as 0 but are stored as -1 for this card type, while the 7
        // visits of 丙 on a type with visits are kept as given.
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc, M_Jrrq, M_Csrq, M_Kkrq, M_Dqrq, M_Cs, M_Jf, M_Money, M_Xb from Member "
                                         "where M_Hykh='%1'").arg(prefix + QStringLiteral("01"))),
                 QStringLiteral("甲|2025-03-01|1990-02-03|2025-03-01|2025-04-01|-1|5|100|男"));
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc, M_Cs from Member where M_Hykh='%1'").arg(numberCard)),
                 QStringLiteral("丙") + prefix + QStringLiteral("|7"));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Member where M_Hykh='%1'").arg(prefix + QStringLiteral("06"))).toInt(), 0);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Hylxjfjl")).toInt(), payments);
    }

    void prospects()
    {
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 30));
        // The name is given with blanks around it, and the list below must return it without them.
        QVERIFY(Exec_SQL(records::prospectInsert({QStringLiteral(" 王小明 "), QStringLiteral("139"), QString(), QString(), QString()},
                                                 QStringLiteral("admin"), QStringLiteral("01"), now), Saving::background()));
        QVERIFY(Exec_SQL(records::prospectInsert({QStringLiteral("O'Hara"), QStringLiteral("137"), QString(), QString(), QString()},
                                                 QStringLiteral("张三"), QStringLiteral("02"), now), Saving::background()));
        const QDate today(2026, 12, 14);
        const auto names = [&](const QString &text, const QString &op, const QString &branch) {
            return column(QStringLiteral("select Temp_Mc from (%1) x").arg(records::prospectListQuery(today, today, text, op, branch)));
        };
        // The administrator sees the prospects of both branches, although branch 01 is passed in;
        // the second operator sees only the one added under that name in branch 02.
        QCOMPARE(names(QString(), QStringLiteral("admin"), QStringLiteral("01")), QStringLiteral("O'Hara,王小明"));
        QCOMPARE(names(QString(), QStringLiteral("张三"), QStringLiteral("02")), QStringLiteral("O'Hara"));
        // The search text wxm finds 王小明 by the initials of its pinyin, which are stored beside the
        // name when the prospect is saved.
        QCOMPARE(names(QStringLiteral("wxm"), QStringLiteral("admin"), QStringLiteral("01")), QStringLiteral("王小明"));
        // A range that starts tomorrow must leave out both prospects, which were added on the
        // 14th.
        QCOMPARE(column(QStringLiteral("select Temp_Mc from (%1) x")
                            .arg(records::prospectListQuery(today.addDays(1), today.addDays(1), QString(), QStringLiteral("admin"),
                                                            QStringLiteral("01")))),
                 QString());
        // Editing keeps who added it, where and when.
        const int id = queryValue(QStringLiteral("select id from Temp_Hyxx where Temp_Mc='O''Hara'")).toInt();
        QVERIFY(Exec_SQL(records::prospectUpdate(id, {QStringLiteral("李四"), QStringLiteral("136"), QString(), QString(), QString()}), Saving::background()));
        // The initials follow the new name, ls for 李四, while operator, branch and time keep the
        // values from the insert.
        QCOMPARE(queryRow(QStringLiteral("select Temp_Mc, Temp_Mcjm, U_Name, Chain_ID, Date_Time from Temp_Hyxx where id=%1").arg(id)),
                 QStringLiteral("李四|ls|张三|02|2026-12-14 09:30"));
        QString focus;
        // A phone number of blanks only counts as empty.
        QCOMPARE(records::checkProspect({QStringLiteral("甲"), QStringLiteral(" ")}, &focus), QStringLiteral("联系电话不能为空，请重新输入！"));
        QCOMPARE(focus, QStringLiteral("AdvEdit_Lxdh"));
    }

    void unreadableFile()
    {
        const QString path = tmp.filePath(QStringLiteral("broken.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bytes open like a ZIP archive, the container of an .xlsx file, but no archive
        // follows, so the reader must fail on the content and not just on the first bytes. The
        // blank after \x04 also ends the hex escape, which would otherwise take in any hex digits
        // that follow.
        f.write("PK\x03\x04 not really a workbook");
        // Closing writes out the buffered bytes; the reader opens the file by its path and could
        // otherwise find it empty.
        f.close();
        xls::Sheet sheet;
        QString error;
        QVERIFY(!xls::readFirstSheet(path, &sheet, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Supplies main(), which runs the slots. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TstRecordsLogic)
#include "tst_records_logic.moc"
