// The check-in methods against a real Pranaserver whose clock stands at
// Friday 2024-03-15 10:00:00: the notice text, the leave and time-window
// answers, Update_HySk's own re-checks (the client's checks bypassed), the
// recorded row and counters, first-visit opening, daily points, the
// minimum interval, exits with a temporary locker, and concurrent desks.

#include "contract/ServerProxy.h"
#include "contract/packets/CheckinPacket.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Sends check-ins to a server whose clock stands at this moment, so that the edges of dates,
// windows and intervals can be tested to the day and the second. addMember() gives a test its own
// card and type, swipe() sends the check-in, and the answer is held against rows and counters read
// back through db. Several tests first ask the questions a client asks and then check in,
// expecting both to agree. The settings in Xtcs are shared: swipe() leaves exit recording off,
// init() clears the minimum interval, and a test that sets them otherwise must mind the later
// ones.
const char kNow[] = "2024-03-15 10:00:00";

// Builds the one-row packet in the order of checkinFields(). The fixed values for coach, user and
// branch are the ones goodCheckInRecordsCountsOpensAndRewards expects to find in Member_Sk.
Packet checkin(const QString &card, bool exitRecording = false, const QString &source = packets::checkinSourceFrontDesk())
{
    Packet p;
    p.fields = packets::checkinFields();
    p.rows << PacketRow{card, QStringLiteral("王教练"), QStringLiteral("admin"), QStringLiteral("总店"), QStringLiteral("01"),
                        exitRecording, source};
    return p;
}

} // namespace

class TstCheckinMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QString::fromLatin1(kNow)}};
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;
    // Not reset between tests, so a card or type number is not handed out twice and the rows of
    // earlier tests do no harm.
    int serial = 0;

    // Counts rows, and an exit is a row of its own: a member who came in and swiped out counts 2
    // here.
    int visits(const QString &card) { return db.value(QStringLiteral("select count(*) from Member_Sk where M_Hykh = '%1'").arg(card)).toInt(); }
    // The value comes back as text, so counters are compared with strings such as 4, or converted
    // by the caller. The column name is pasted into the statement and must be a plain constant.
    QString member(const QString &card, const char *column)
    {
        return db.value(QStringLiteral("select %1 from Member where M_Hykh = '%2'").arg(QLatin1String(column), card)).toString();
    }

    // A card type of its own and a member holding it; `typeSql` are extra
    // "column = value" settings of the type, `memberSql` of the member.
    QString addMember(const QString &typeSet = QString(), const QString &memberSet = QString())
    {
        // The first call makes card C001 and type T1: the card number is padded to three digits,
        // the type number is not.
        const QString card = QStringLiteral("C%1").arg(++serial, 3, 10, QLatin1Char('0'));
        const QString type = QStringLiteral("T%1").arg(serial);
        // The defaults pass the server's checks: status 0, 5 visits left, opened on 2024-01-01 and
        // valid to the end of the year. The member's own 5 is what check-ins use up, not the 10 of
        // the type.
        bool ok = db.exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_zt) values ('%1', '测试卡', 10, 365, 1)").arg(type))
            && db.exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Skcs, Chain_ID) "
                                   "values ('%1', '会员', '%2', 5, 365, '2024-01-01', '2024-12-31', 0, 0, '01')").arg(card, type));
        if (ok && !typeSet.isEmpty())
            ok = db.exec(QStringLiteral("update Hylx set %1 where Hylx_ID = '%2'").arg(typeSet, type));
        // Each step runs only if those before it worked. After a failure the result is an empty
        // string, which several callers check before they go on.
        if (ok && !memberSet.isEmpty())
            ok = db.exec(QStringLiteral("update Member set %1 where M_Hykh = '%2'").arg(memberSet, card));
        return ok ? card : QString();
    }
    // A swipe with exit recording set as asked, in the stored settings
    // (which decide) and in the packet (as the clients send it).
    int swipe(const QString &card, bool exitRecording = false, QString *msg = nullptr)
    {
        // The result -1 means the setting could not be written and no check-in was sent.
        if (!db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = %1").arg(exitRecording ? 1 : 0)))
            return -1;
        QString m;
        const int status = proxy->Update_HySk(m, checkin(card, exitRecording));
        // Switched off again whether the swipe was accepted or refused. A test that turned
        // recording on for itself has to turn it on again after calling swipe().
        db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0"));
        if (msg)
            *msg = m;
        return status;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        // Lead times in days for the notices, 7 for the card and 3 for the locker. The rows of
        // notice_data are chosen around them.
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hydqtx = 7, Xtcs_Ygdqtx = 3")));
    }
    // Qt Test runs this before each test function and each data row. As the clock stands still,
    // two swipes of one card are zero minutes apart, and an interval left over from another test
    // would refuse the second.
    void init() { QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Sksj = 0"))); }

    void packetLayoutIsTheDataModules()
    {
        const QVector<FieldDef> f = packets::checkinFields();
        QCOMPARE(f.size(), 7);
        QCOMPARE(f.at(0), (FieldDef{QStringLiteral("M_Hykh"), FieldType::String, 20}));
        QCOMPARE(f.at(3), (FieldDef{QStringLiteral("Chain_Name"), FieldType::String, 100}));
        // This flag carries what the client believes about exit recording;
        // theStoredSettingDecidesExitRecording shows that the server goes by its own setting
        // instead.
        QCOMPARE(f.at(5), (FieldDef{QStringLiteral("Xtcs_Hytcsk"), FieldType::Boolean, 0}));
        QCOMPARE(f.at(6), (FieldDef{QStringLiteral("Sk_Bz"), FieldType::String, 50}));
    }

    // Each row changes something about a member who has nothing to be told: 5 visits left and a
    // card that ends in December. An empty expected text means no notice at all.
    void notice_data()
    {
        QTest::addColumn<QString>("memberSet");
        QTest::addColumn<QString>("locker");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing to say") << QString() << QString() << QString();
        QTest::newRow("expires within the lead") << QStringLiteral("M_Dqrq = '2024-03-20'") << QString()
                                                 << QStringLiteral("会员卡将于2024-03-20到期，还有5天！");
        // 23 March is eight days away, one more than the lead of seven.
        QTest::newRow("beyond the lead") << QStringLiteral("M_Dqrq = '2024-03-23'") << QString() << QString();
        QTest::newRow("expires today") << QStringLiteral("M_Dqrq = '2024-03-15'") << QString() << QStringLiteral("会员卡今天到期！");
        QTest::newRow("expired") << QStringLiteral("M_Dqrq = '2024-03-01'") << QString() << QStringLiteral("会员卡已于2024-03-01到期！");
        QTest::newRow("no expiry") << QStringLiteral("M_Dqrq = ''") << QString() << QString();
        // Three visits are announced and four are not, so the limit lies between this row and the
        // next.
        QTest::newRow("three visits left") << QStringLiteral("M_Cs = 3") << QString() << QStringLiteral("会员卡只剩3次！");
        QTest::newRow("four visits left") << QStringLiteral("M_Cs = 4") << QString() << QString();
        // The value -1 stands for unlimited visits and must not be taken for a number below three.
        QTest::newRow("unlimited visits") << QStringLiteral("M_Cs = -1") << QString() << QString();
        QTest::newRow("no visits left") << QStringLiteral("M_Cs = 0") << QString() << QStringLiteral("会员卡的剩余次数已经用完！");
        QTest::newRow("locker within its lead") << QString() << QStringLiteral("2024-03-17") << QStringLiteral("衣柜将于2024-03-17到期，还有2天！");
        QTest::newRow("locker expired") << QString() << QStringLiteral("2024-03-10") << QStringLiteral("衣柜已于2024-03-10到期！");
        QTest::newRow("locker far off") << QString() << QStringLiteral("2024-06-30") << QString();
        // This text stands where a date would be for a locker rented for the visit only. It must
        // give no notice instead of being read as an expired date.
        QTest::newRow("temporary locker") << QString() << QStringLiteral("临时租用") << QString();
        // The parts follow one another without a separator, in the order card expiry, visits,
        // locker.
        QTest::newRow("several at once") << QStringLiteral("M_Dqrq = '2024-03-15', M_Cs = 1") << QStringLiteral("2024-03-15")
                                         << QStringLiteral("会员卡今天到期！会员卡只剩1次！衣柜今天到期！");
    }
    void notice()
    {
        QFETCH(QString, memberSet);
        QFETCH(QString, locker);
        QFETCH(QString, expected);
        const QString card = addMember(QString(), memberSet);
        QVERIFY(!card.isEmpty());
        // Filled beforehand so that the rows expecting an empty text prove the call really cleared
        // it.
        QString msg, text = QStringLiteral("stale");
        // The locker's end is handed over by the caller; the member created here has no locker in
        // the database.
        QCOMPARE(proxy->Get_Tsxx(msg, text, card, locker), 0);
        QCOMPARE(text, expected);
    }

    void noticeTellsOfDebtOnMembershipPayments()
    {
        const QString card = addMember();
        // The first row leaves 1000 - 700 - 100 = 200 owing and the second pays 50 of it, which
        // gives 150.00. The debt is thus a sum over the card's payments, as the last row alone
        // would show none. Both inserts go in one call, and arg() fills %1 in each.
        QVERIFY(db.exec(QStringLiteral("insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) "
                                    "values ('%1', '2024-01-01 09:00:00', 1000, 700, 100);"
                                    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) "
                                    "values ('%1', '2024-02-01 09:00:00', 0, 50, 0)").arg(card)));
        QString msg, text;
        QCOMPARE(proxy->Get_Tsxx(msg, text, card, QString()), 0);
        QCOMPARE(text, QStringLiteral("会员交费还欠款150.00元！"));
        // An unknown card must give an error, since an empty notice would look like a member in
        // good order.
        QVERIFY(proxy->Get_Tsxx(msg, text, QStringLiteral("NOBODY"), QString()) != 0);
        QVERIFY(!msg.isEmpty());
    }

    // A leave covers its first day but not its end day: with today at 15 March, a leave ending on
    // the 16th still blocks and one ending on the 15th does not.
    void leave_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("mayCheckIn");
        QTest::newRow("no leave") << QString() << QString() << true;
        QTest::newRow("inside a leave") << QStringLiteral("2024-03-10") << QStringLiteral("2024-03-20") << false;
        QTest::newRow("first day of the leave") << QStringLiteral("2024-03-15") << QStringLiteral("2024-03-20") << false;
        QTest::newRow("last day before its end") << QStringLiteral("2024-03-01") << QStringLiteral("2024-03-16") << false;
        QTest::newRow("end day is usable") << QStringLiteral("2024-03-01") << QStringLiteral("2024-03-15") << true;
        QTest::newRow("leave in the future") << QStringLiteral("2024-03-16") << QStringLiteral("2024-03-30") << true;
        QTest::newRow("leave over") << QStringLiteral("2024-02-01") << QStringLiteral("2024-02-10") << true;
    }
    void leave()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(bool, mayCheckIn);
        const QString card = addMember();
        // Empty dates mean that no leave row is written at all.
        if (!begin.isEmpty())
            QVERIFY(db.exec(QStringLiteral("insert into Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('%1', '2024-01-01 08:00', '%2', '%3', 1)")
                             .arg(card, begin, end)));
        QString msg;
        // True means the member may check in. It starts as the opposite of the expected answer, so
        // a call that leaves it untouched fails the comparison.
        bool qjzt = !mayCheckIn;
        QCOMPARE(proxy->Select_Hyqj(msg, card, qjzt), 0);
        QCOMPARE(qjzt, mayCheckIn);
        // The check-in itself applies the same rule, whatever the client asked.
        QCOMPARE(swipe(card, false, &msg) == 0, mayCheckIn);
        if (!mayCheckIn)
            QCOMPARE(msg, packets::checkinOnLeaveText());
        QCOMPARE(visits(card), mayCheckIn ? 1 : 0);
    }

    // Hylx_Sd turns the limit on. Hylx_Sdzt then selects the daily times in Rq1 and Rq2 (1) or the
    // weekday flags in Rq3 (2), and Hylx_Sd_Cs caps the entries of one day under either kind.
    void window_data()
    {
        QTest::addColumn<QString>("typeSet");
        QTest::addColumn<QString>("visitsToday"); // earlier rows: "in" entries today, "old" entries yesterday, "out" exits today
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("refusal");
        // These times would shut out 10:00, but with Hylx_Sd at 0 they must be ignored.
        QTest::newRow("no limit") << QStringLiteral("Hylx_Sd = 0, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '11:00', Hylx_Sd_Rq2 = '12:00'") << QString() << true << QString();
        QTest::newRow("inside the day window") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '09:00', Hylx_Sd_Rq2 = '21:30'") << QString() << true << QString();
        // The start belongs to the window: at 10:00:00 a window from 10:00 is open.
        QTest::newRow("window starts now") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '10:00', Hylx_Sd_Rq2 = '11:00'") << QString() << true << QString();
        QTest::newRow("outside the day window") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '11:00', Hylx_Sd_Rq2 = '21:30'") << QString() << false
                                                << QStringLiteral("该会员卡的使用时段为每天11:00至21:30，现在不能登记！");
        // The end is earlier than the start, so the window runs past midnight and 10:00 falls
        // before its end at 10:30. A simple test for start <= now <= end would refuse this card.
        QTest::newRow("night window over midnight") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '22:00', Hylx_Sd_Rq2 = '10:30'") << QString() << true << QString();
        // The flags begin with Monday, so the fifth one answers for today, a Friday.
        QTest::newRow("Friday allowed") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 2, Hylx_Sd_Rq3 = '1111100'") << QString() << true << QString();
        QTest::newRow("weekend only") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 2, Hylx_Sd_Rq3 = '0000011'") << QString() << false
                                      << QStringLiteral("该会员卡只能在星期六、日使用，今天不能登记！");
        // Empty flags mean no weekday limit; they do not mean that every day is closed.
        QTest::newRow("no weekday set") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 2, Hylx_Sd_Rq3 = ''") << QString() << true << QString();
        QTest::newRow("once a day, used today") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '09:00', Hylx_Sd_Rq2 = '21:30', Hylx_Sd_Cs = 1")
                                                << QStringLiteral("in") << false
                                                << QStringLiteral("该会员卡每天最多可使用1次，今天已经登记1次，不能再登记！");
        // The exit does not count towards the cap: one of two entries is used, so another is
        // allowed.
        QTest::newRow("twice a day, used once") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 2, Hylx_Sd_Rq3 = '1111111', Hylx_Sd_Cs = 2")
                                                << QStringLiteral("in,out") << true << QString();
        QTest::newRow("once a day, used yesterday") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '09:00', Hylx_Sd_Rq2 = '21:30', Hylx_Sd_Cs = 1")
                                                    << QStringLiteral("old") << true << QString();
    }
    void window()
    {
        QFETCH(QString, typeSet);
        QFETCH(QString, visitsToday);
        QFETCH(bool, usable);
        QFETCH(QString, refusal);
        const QString card = addMember(typeSet);
        QVERIFY(!card.isEmpty());
        const QStringList earlier = visitsToday.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &v : earlier) {
            const QString rq = v == QLatin1String("old") ? QStringLiteral("2024-03-14 09:00:00") : QStringLiteral("2024-03-15 08:00:00");
            // Tc_Zt is 1 in these rows, so none of them is an entry still waiting for its exit.
            // Only the kind of row and its day matter to the cap.
            QVERIFY(db.exec(QStringLiteral("insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt, Tc_Zt) values ('%1', '%2', %3, 1)")
                             .arg(card, rq, v == QLatin1String("out") ? QStringLiteral("1") : QStringLiteral("0"))));
        }
        QString msg, text = QStringLiteral("stale");
        // Preset to the wrong answer, as the text is to a stale one, so that both must be written
        // by the call.
        bool yxsd = !usable;
        QCOMPARE(proxy->Select_Yxsd(msg, card, yxsd, text), 0);
        QCOMPARE(yxsd, usable);
        QCOMPARE(text, refusal);
        QCOMPARE(swipe(card, false, &msg) == 0, usable);
        // The check-in must refuse in the same sentence that the question gave, so the operator
        // reads one wording.
        if (!usable)
            QCOMPARE(msg, refusal);
        // The rows inserted above are counted too, so an accepted swipe makes their number plus
        // one.
        QCOMPARE(visits(card), int(earlier.size()) + (usable ? 1 : 0));
    }

    // Update_HySk called directly, as if the client had skipped its checks.
    void refusedEntriesRecordNothing_data()
    {
        QTest::addColumn<QString>("memberSet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("disabled") << QStringLiteral("M_zt = 2") << QStringLiteral("该会员卡已经禁用，不能登记！");
        QTest::newRow("marked expired") << QStringLiteral("M_zt = 1") << QStringLiteral("该会员卡已经到期，不能登记！");
        // The status still says usable here; the server has to notice the passed date for itself.
        // Status 1 in the row above is refused even though the date has not passed.
        QTest::newRow("expiry passed, not yet marked") << QStringLiteral("M_Dqrq = '2024-03-14'") << QStringLiteral("该会员卡已于2024-03-14到期，不能登记！");
        QTest::newRow("no visits left") << QStringLiteral("M_Cs = 0") << QStringLiteral("该会员卡的剩余次数已经用完，不能登记！");
    }
    void refusedEntriesRecordNothing()
    {
        QFETCH(QString, memberSet);
        QFETCH(QString, expected);
        const QString card = addMember(QString(), memberSet);
        // Read before the swipe because the rows start from different counts, 5 or 0.
        const QString before = member(card, "M_Cs");
        QString msg;
        QVERIFY(swipe(card, false, &msg) != 0);
        QCOMPARE(msg, expected);
        QCOMPARE(visits(card), 0);
        QCOMPARE(member(card, "M_Cs"), before);
        // A refusal must not move the counter of visits made either.
        QCOMPARE(member(card, "M_Skcs"), QStringLiteral("0"));
    }

    // The check-in refuses what the clients' checks refuse in their words:
    // a desk that let it through (the leave entered meanwhile) tells the
    // operator the same sentence.
    void refusalsAreWordedAsTheClientsChecks_data()
    {
        QTest::addColumn<QString>("memberSet");
        QTest::addColumn<bool>("onLeave");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on leave") << QString() << true << packets::checkinOnLeaveText();
        // Status 3 is none of the kinds the other tests use. It must lead to a refusal, not pass
        // because no rule names it.
        QTest::newRow("status of no known kind") << QStringLiteral("M_zt = 3") << false << packets::checkinNotUsableText();
    }
    void refusalsAreWordedAsTheClientsChecks()
    {
        QFETCH(QString, memberSet);
        QFETCH(bool, onLeave);
        QFETCH(QString, expected);
        const QString card = addMember(QString(), memberSet);
        if (onLeave)
            QVERIFY(db.exec(QStringLiteral("insert into Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('%1', '2024-03-15 09:30', '2024-03-15', '2024-03-20', 5)").arg(card)));
        // The leave begins today, and its first day already blocks.
        QString msg;
        QVERIFY(swipe(card, false, &msg) != 0);
        QCOMPARE(msg, expected);
        QCOMPARE(visits(card), 0);
    }

    // Entry or exit goes by the stored setting, the one the pre-checks
    // read, whatever the packet says the client had loaded.
    void theStoredSettingDecidesExitRecording()
    {
        const QString card = addMember();
        QString msg;
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1")));
        // Called directly, because swipe() would write the same value to the setting and the
        // packet. Here the packet says false while the setting says true, and still the second
        // swipe becomes an exit.
        const int entry = proxy->Update_HySk(msg, checkin(card, false));
        const QString entryText = msg;
        const int exit = proxy->Update_HySk(msg, checkin(card, false));
        const QString exitText = msg;
        // The results are kept and compared only after this reset: a failed QCOMPARE leaves the
        // function at once and would otherwise leave recording on for the tests that follow.
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0")));
        const int next = proxy->Update_HySk(msg, checkin(card, true));
        QCOMPARE(entry, 0);
        QCOMPARE(entryText, packets::checkinEntryText());
        QCOMPARE(exit, 0);
        QCOMPARE(exitText, packets::checkinExitText());
        // Recording off: an entry, though the packet asks for recording.
        QCOMPARE(next, 0);
        QCOMPARE(msg, packets::checkinEntryText());
        // From 5 visits the two entries took one each and the exit took none, which leaves 3.
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("3"));
    }

    void unknownCardAndEmptyPacketAreRefused()
    {
        QString msg;
        QVERIFY(swipe(QStringLiteral("NOBODY"), false, &msg) != 0);
        QVERIFY(msg.contains(QStringLiteral("NOBODY")));
        Packet empty;
        // The fields are right but there is no row, so the server must refuse before it reads a
        // first row.
        empty.fields = packets::checkinFields();
        QVERIFY(proxy->Update_HySk(msg, empty) != 0);
        QVERIFY(!msg.isEmpty());
        bool flag = true;
        QString text;
        // Both questions must fail for an unknown card instead of answering yes or no.
        QVERIFY(proxy->Select_Hyqj(msg, QStringLiteral("NOBODY"), flag) != 0);
        QVERIFY(proxy->Select_Yxsd(msg, QStringLiteral("NOBODY"), flag, text) != 0);
    }

    void goodCheckInRecordsCountsOpensAndRewards()
    {
        // A card that opens at its first check-in, 30 days, and a type that
        // rewards its first two members of the day with 10 points.
        const QString type = QStringLiteral("Hylx_Mtdjhy = 2, Hylx_Mtdjhy_jf = 10");
        // Empty dates mark a card not opened yet. Each starting value differs from zero, so the
        // checks below show additions and not overwriting: visits 5 to 4, visits made 2 to 3,
        // points 7 to 17.
        const QString card = addMember(type, QStringLiteral("M_Kkrq = '', M_Dqrq = '', M_Ts = 30, M_Cs = 5, M_Skcs = 2, M_Jf = 7"));
        QString msg;
        QCOMPARE(swipe(card, false, &msg), 0);
        QCOMPARE(msg, packets::checkinEntryText());

        const Packet row = db.select(QStringLiteral("select M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, U_Name, Sk_Jsjl, Sk_Bz "
                                                 "from Member_Sk where M_Hykh = '%1'").arg(card));
        QCOMPARE(row.rows.size(), 1);
        // The two zeros say that this is an entry and that it is still open, which is why the exit
        // time is empty.
        QCOMPARE(row.rows.first(), (PacketRow{card, QString::fromLatin1(kNow), QString(), 0, 0, QStringLiteral("总店"), QStringLiteral("01"),
                                              QStringLiteral("admin"), QStringLiteral("王教练"), QStringLiteral("后台")}));
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("4"));
        QCOMPARE(member(card, "M_Skcs"), QStringLiteral("3"));
        QCOMPARE(member(card, "M_Kkrq"), QStringLiteral("2024-03-15"));
        // Thirty days after 15 March: 16 days reach the end of the month and 14 more lead to 14
        // April.
        QCOMPARE(member(card, "M_Dqrq"), QStringLiteral("2024-04-14"));
        QCOMPARE(member(card, "M_Jf"), QStringLiteral("17"));
        // The reward is also logged in a row of its own, holding the 10 points added and not the
        // new total.
        QCOMPARE(db.value(QStringLiteral("select Member_jfjl_Add from Member_jfjl where Member_jfjl_Hykh = '%1'").arg(card)).toInt(), 10);

        // The same member's second entry of the day earns nothing; an opened
        // card keeps its dates.
        QCOMPARE(swipe(card), 0);
        QCOMPARE(member(card, "M_Jf"), QStringLiteral("17"));
        // The visit is still used up, even though no points are earned for it.
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("3"));
        QCOMPARE(member(card, "M_Dqrq"), QStringLiteral("2024-04-14"));

        // A second member of the type is rewarded, a third is not.
        const QString typeId = member(card, "M_Hylx");
        QStringList others;
        for (int i = 0; i < 2; ++i) {
            // addMember() makes a new type as well; setting M_Hylx moves the member to the shared
            // type, whose limit of two rewards a day is under test.
            const QString other = addMember(QString(), QStringLiteral("M_Hylx = '%1', M_Jf = 0").arg(typeId));
            QCOMPARE(swipe(other), 0);
            others << other;
        }
        // The first card took one of the two rewards, so the first of these members gets the
        // second and the other gets none.
        QCOMPARE(member(others[0], "M_Jf"), QStringLiteral("10"));
        QCOMPARE(member(others[1], "M_Jf"), QStringLiteral("0"));
    }

    void unlimitedCardsStayUnlimited()
    {
        // A count of -1 must not be lowered to -2, and a validity of -1 days must not be added to
        // the opening date. The card is still opened today, but its end stays empty.
        const QString card = addMember(QString(), QStringLiteral("M_Cs = -1, M_Kkrq = '', M_Dqrq = '', M_Ts = -1"));
        QCOMPARE(swipe(card), 0);
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("-1"));
        QCOMPARE(member(card, "M_Skcs"), QStringLiteral("1"));
        QCOMPARE(member(card, "M_Kkrq"), QStringLiteral("2024-03-15"));
        QCOMPARE(member(card, "M_Dqrq"), QString());
    }

    void secondSwipeInsideTheMinimumIntervalIsRefused()
    {
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Sksj = 10")));
        const QString card = addMember();
        const QString recent = addMember();
        const QString earlier = addMember();
        // A swipe exactly ten minutes ago is not yet "more than" ten.
        QVERIFY(db.exec(QStringLiteral("insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt, Tc_Zt) values ('%1', '2024-03-15 09:50:00', 0, 0);"
                                    "insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt, Tc_Zt) values ('%2', '2024-03-15 09:49:59', 0, 0)")
                         .arg(recent, earlier)));
        QString msg;
        QCOMPARE(swipe(card), 0);
        // The first swipe happened at the same standing moment, so zero of the ten minutes have
        // passed.
        QVERIFY(swipe(card, false, &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("10分钟")), qPrintable(msg));
        QVERIFY(swipe(card, true) != 0); // an exit is a swipe too
        QVERIFY(swipe(recent) != 0);
        // This card's last swipe was at 09:49:59, one second more than ten minutes ago, and that
        // is enough.
        QCOMPARE(swipe(earlier), 0);
        QCOMPARE(visits(card), 1);
        // Only the accepted swipe took a visit; the refused ones changed neither the rows nor the
        // count.
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("4"));
    }

    void exitClosesTheEntryAndReturnsATemporaryLocker()
    {
        // The member's last visit: the entry uses it, the exit is still
        // recorded, and only the next entry is refused.
        const QString card = addMember(QString(), QStringLiteral("M_Cs = 1, M_Ygbh = 'Y01'"));
        // The rental is recorded in three places: the locker names its holder, the member names
        // the locker, and Yhjfjl holds the payment with the deposit of 50. The text in Ygxx_Dqrq
        // marks it as temporary, and the exit has to settle all three.
        QVERIFY(db.exec(QStringLiteral("insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                                    "values ('Y01', '一号柜', 50, 1, '01', '%1', '临时租用');"
                                    "insert into Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_yj, Yhjfjl_zt) "
                                    "values ('Y01', '%1', '2024-03-15 09:59:00', '2024-03-15', '2024-03-15', 50, 1)").arg(card)));
        QString msg;
        QCOMPARE(swipe(card, true, &msg), 0);
        QCOMPARE(msg, packets::checkinEntryText());
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("0"));

        // The same call as before now means an exit, because the member has an open entry of
        // today. It passes although no visit is left.
        QCOMPARE(swipe(card, true, &msg), 0);
        QCOMPARE(msg, packets::checkinExitText());
        const Packet rows = db.select(QStringLiteral("select Sk_Zt, Tc_Zt, Tc_Rq from Member_Sk where M_Hykh = '%1' order by ID").arg(card));
        QCOMPARE(rows.rows.size(), 2);
        // The exit writes its own row and also closes the entry's row, setting Tc_Zt to 1 and
        // Tc_Rq to the present time.
        QCOMPARE(rows.rows[0], (PacketRow{0, 1, QString::fromLatin1(kNow)}));
        QCOMPARE(rows.rows[1].first().toInt(), 1);
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("0"));
        // An exit neither takes a visit nor counts as one.
        QCOMPARE(member(card, "M_Skcs"), QStringLiteral("1"));

        // The locker is free again, and the links are cleared on both sides, here and in the
        // member's M_Ygbh.
        QCOMPARE(db.value(QStringLiteral("select Ygxx_zt from Ygxx where Ygxx_ID = 'Y01'")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("select Ygxx_Hykh from Ygxx where Ygxx_ID = 'Y01'")).toString(), QString());
        QCOMPARE(member(card, "M_Ygbh"), QString());
        const Packet ret = db.select(QStringLiteral("select Yhjfjl_jsrq, Yhjfjl_yj, Yhjfjl_bz, Yhjfjl_Fkfs, Yhjfjl_zt from Yhjfjl "
                                                 "where Yhjfjl_Hykh = '%1' order by ID desc").arg(card));
        // One row is the rental inserted above and the other is the return; sorting by falling ID
        // puts the return first.
        QCOMPARE(ret.rows.size(), 2);
        // The deposit goes back, negative as in every return.
        QCOMPARE(ret.rows.first(), (PacketRow{QString(), -50.0, QStringLiteral("临时衣柜退柜"), QStringLiteral("现金"), 1}));
        // The return must be booked once in Hyjfjl as well, not just in the locker's own records.
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh = '%1' and Hyjfjl_zt = 8").arg(card)).toInt(), 1);

        // Outside again: this swipe is an entry, and the card has no visit left.
        QVERIFY(swipe(card, true, &msg) != 0);
        QCOMPARE(msg, QStringLiteral("该会员卡的剩余次数已经用完，不能登记！"));
        // Still the one entry and the one exit; the refused swipe adds no row.
        QCOMPARE(visits(card), 2);
    }

    void exitKeepsALongTermLocker()
    {
        // Unlike the temporary locker of the test above, this one has an end date, 2024-06-30.
        // Leaving the building must not give it back.
        const QString card = addMember(QString(), QStringLiteral("M_Ygbh = 'Y02'"));
        QVERIFY(db.exec(QStringLiteral("insert into Ygxx (Ygxx_ID, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                                    "values ('Y02', 80, 1, '01', '%1', '2024-06-30');"
                                    "insert into Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zt) "
                                    "values ('Y02', '%1', '2024-03-01 09:00:00', '2024-03-01', '2024-06-30', 0)").arg(card)));
        // The first of the two swipes is the entry and the second the exit.
        QCOMPARE(swipe(card, true), 0);
        QCOMPARE(swipe(card, true), 0);
        QCOMPARE(db.value(QStringLiteral("select Ygxx_zt from Ygxx where Ygxx_ID = 'Y02'")).toInt(), 1);
        QCOMPARE(member(card, "M_Ygbh"), QStringLiteral("Y02"));
    }

    // With exits recorded, a member inside swipes out whatever the card's
    // window, daily count or leave say; the checks the clients ask first
    // answer "usable" for that swipe. Once out, an entry is refused again.
    void exitOfAMemberInsidePassesTheChecks_data()
    {
        QTest::addColumn<QString>("typeSet");
        QTest::addColumn<bool>("onLeave");
        QTest::addColumn<QString>("entryRefusal");
        // The open entry that the test inserts for 09:00 already uses up the one visit allowed
        // today.
        QTest::newRow("once a day") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 2, Hylx_Sd_Rq3 = '1111111', Hylx_Sd_Cs = 1") << false
                                    << QStringLiteral("该会员卡每天最多可使用1次，今天已经登记1次，不能再登记！");
        // The member came in at 09:00 while the window was open; it closed at 09:45, before the
        // swipe out at 10:00.
        QTest::newRow("window closed") << QStringLiteral("Hylx_Sd = 1, Hylx_Sdzt = 1, Hylx_Sd_Rq1 = '06:00', Hylx_Sd_Rq2 = '09:45'") << false
                                       << QStringLiteral("该会员卡的使用时段为每天06:00至09:45，现在不能登记！");
        // No text is given here because Select_Hyqj answers only yes or no and has no wording to
        // compare.
        QTest::newRow("leave begun while inside") << QString() << true << QString();
    }
    void exitOfAMemberInsidePassesTheChecks()
    {
        QFETCH(QString, typeSet);
        QFETCH(bool, onLeave);
        QFETCH(QString, entryRefusal);
        const QString card = addMember(typeSet);
        QVERIFY(!card.isEmpty());
        QVERIFY(db.exec(QStringLiteral("insert into Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt) values ('%1', '2024-03-15 09:00:00', '', 0, 0)").arg(card)));
        if (onLeave)
            QVERIFY(db.exec(QStringLiteral("insert into Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('%1', '2024-03-15 09:30', '2024-03-15', '2024-03-20', 5)").arg(card)));
        // Asks the two questions a client puts before a swipe. The return value says whether both
        // calls were answered; whether the card may be used is in free and usable.
        auto answers = [&](bool *free, bool *usable, QString *text) {
            QString msg;
            return proxy->Select_Hyqj(msg, card, *free) == 0 && proxy->Select_Yxsd(msg, card, *usable, *text) == 0;
        };
        bool free = false, usable = false;
        QString text;

        // Recording off in the settings: the swipe would be an entry, refused.
        QVERIFY(answers(&free, &usable, &text));
        // One no is enough, as the rows differ in which question refuses.
        QVERIFY(!(free && usable));

        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1")));
        const bool answered = answers(&free, &usable, &text);
        QString msg;
        const int status = swipe(card, true, &msg);
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0")));
        // Checked only now, after the setting is back to 0, so that a failure here cannot carry
        // recording into another test.
        QVERIFY(answered);
        QVERIFY(free);
        QVERIFY(usable);
        QCOMPARE(text, QString());
        QCOMPARE(status, 0);
        QCOMPARE(msg, packets::checkinExitText());
        QCOMPARE(visits(card), 2);
        // The exit was free of charge: all 5 visits are still there.
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("5"));

        // Out again: the next swipe is an entry and the checks refuse it.
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1")));
        // Recording had to be turned on again for this, because swipe() switches it off when it is
        // done. The entry now has its exit, so the questions are about an entry once more.
        const bool answeredAfter = answers(&free, &usable, &text);
        const int entry = swipe(card, true, &msg);
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0")));
        QVERIFY(answeredAfter);
        QVERIFY(!(free && usable));
        if (!entryRefusal.isEmpty())
            QCOMPARE(text, entryRefusal);
        QVERIFY(entry != 0);
        // Only the inserted entry and its exit are there; the refused entry left nothing behind.
        QCOMPARE(visits(card), 2);
    }

    void yesterdaysOpenEntryDoesNotMakeAnExit()
    {
        const QString card = addMember();
        // An open entry, but dated yesterday: only one from today turns a swipe into an exit.
        // Otherwise a member who forgot to swipe out would be sent out on arrival, and the count
        // would stay at 5.
        QVERIFY(db.exec(QStringLiteral("insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt, Tc_Zt) values ('%1', '2024-03-14 19:00:00', 0, 0)").arg(card)));
        QString msg;
        QCOMPARE(swipe(card, true, &msg), 0);
        QCOMPARE(msg, packets::checkinEntryText());
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("4"));
        // An exit with recording off is never made: every swipe is an entry.
        QCOMPARE(swipe(card, false, &msg), 0);
        QCOMPARE(msg, packets::checkinEntryText());
        // Today's entry was open at this second swipe, yet with recording off it cost a visit like
        // the first: 5, 4, 3.
        QCOMPARE(member(card, "M_Cs"), QStringLiteral("3"));
    }

    // Three desks swipe one member 50 times each at once: every success is
    // one row and one counted visit, and a card with 10 visits gives
    // exactly 10.
    void concurrentDesksNeverShareAVisit_data()
    {
        QTest::addColumn<int>("visitsLeft");
        QTest::addColumn<int>("expected");
        // Three desks with 50 swipes each make 150, and an unlimited card accepts them all. With
        // ten visits left, 10 pass and 140 are refused.
        QTest::newRow("unlimited") << -1 << 150;
        QTest::newRow("ten visits left") << 10 << 10;
    }
    void concurrentDesksNeverShareAVisit()
    {
        QFETCH(int, visitsLeft);
        QFETCH(int, expected);
        // The swipes all fall on the same standing second, so this test needs the interval of 0
        // that init() sets.
        const QString card = addMember(QString(), QStringLiteral("M_Cs = %1").arg(visitsLeft));
        // Each desk gets a connection and an identity of its own, as separate computers would, so
        // the requests can overlap on the server.
        std::vector<std::unique_ptr<RpcClient>> desks;
        for (int i = 0; i < 3; ++i)
            desks.push_back(server.connect(testIdentity(QStringLiteral("DESK%1").arg(i))));
        // Atomic because the three threads add to them without a lock. Refusals by the server and
        // failed calls are counted apart, since only the former are expected.
        std::atomic<int> ok{0}, refused{0}, broken{0};
        std::vector<std::thread> threads;
        for (auto &desk : desks) {
            // The thread gets a plain pointer to its connection, while desks keeps the ownership.
            // The rest is captured by reference, so the threads must end before this function
            // does.
            threads.emplace_back([&, c = desk.get()] {
                TServerMethods1Client s(c);
                for (int n = 0; n < 50; ++n) {
                    // A failed call is counted here because an exception that leaves a thread's
                    // function would end the whole test program.
                    try {
                        QString msg;
                        (s.Update_HySk(msg, checkin(card)) == 0 ? ok : refused)++;
                    } catch (const RpcError &) {
                        broken++;
                    }
                }
            });
        }
        // All threads must be joined before the first QCOMPARE: a failed one returns from the
        // function, and destroying a thread that is still joinable terminates the program.
        for (auto &t : threads)
            t.join();
        QCOMPARE(broken.load(), 0);
        QCOMPARE(ok.load(), expected);
        QCOMPARE(refused.load(), 150 - expected);
        // Rows, visits made and accepted answers must be the same number. If two desks read the
        // same count and both wrote it back, the counters would fall behind the rows.
        QCOMPARE(visits(card), expected);
        QCOMPARE(member(card, "M_Skcs").toInt(), expected);
        // The limited card ends at 10 - 10 = 0 and not below, and the unlimited one keeps its -1.
        QCOMPARE(member(card, "M_Cs").toInt(), visitsLeft == -1 ? -1 : visitsLeft - expected);
    }
};

// The include after this line brings in the code moc generates for the class, which is needed
// because Q_OBJECT stands in a source file and not in a header.
QTEST_GUILESS_MAIN(TstCheckinMethods)
#include "tst_checkin_methods.moc"
