// Server side of the shared wrappers: the late fee of a locker and the
// start-up release of locker rentals, against a real Pranaserver whose
// clock stands at 2024-05-15.

#include "platform/base/rpc/RpcClient.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {
// Must match the date in the TestServer options below, because the rows that use Today test the
// boundary between a rental still running and one that has expired.
const QString Today = QStringLiteral("2024-05-15");
}

// One server and one connection serve the whole class, so rows written by one test stay for the
// next. Each test therefore writes its own settings and rentals through exec(), calls the server
// method under test, and checks the reply or reads the tables back with scalar(). In a reply the
// status is the last value, 0 for success.
class TstSharedMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2024-05-15 09:30:00")}};
    // Declared after the server, so it is destroyed first.
    std::unique_ptr<RpcClient> con;

    // A failing QCOMPARE leaves this helper but not its caller, so the test runs on with the
    // failure recorded.
    void exec(const QString &sql)
    {
        const auto r = con->call(QStringLiteral("TServerMethods1.Exe_SQL"), {WireValue::ofText(QString()), WireValue::ofText(sql)});
        QCOMPARE(r.last().integer, 0);
    }
    QString scalar(const QString &sql)
    {
        const auto r = con->call(QStringLiteral("TServerMethods1.GetSearchData"),
                                 {WireValue::ofText(QString()), WireValue::ofText(sql), WireValue::ofPacket(Packet())});
        if (r.last().integer != 0 || r[2].packet.rows.isEmpty())
            return QStringLiteral("<none>");
        return r[2].packet.rows.first().first().toString();
    }
    void settings(int manual, double perDay)
    {
        exec(QStringLiteral("update Xtcs set Xtcs_Ygdqzt = %1, Xtcs_Ygdqje = %2").arg(manual).arg(perDay, 0, 'f', 2));
    }
    // A rented locker with its tenant; kind 0 long-term, 1 temporary (journal).
    void rent(const QString &locker, const QString &card, const QString &end, int kind = 0, const QString &day = QString())
    {
        // A rented locker cannot be deleted: it is freed first.
        exec(QStringLiteral("update Ygxx set Ygxx_Hykh = '' where Ygxx_ID = '%1'; delete from Ygxx where Ygxx_ID = '%1'; "
                            "delete from Member where M_Hykh = '%2'; "
                            "delete from Yhjfjl where Yhjfjl_Ygbh = '%1'").arg(locker, card));
        // The deletes above let every lateFee row reuse locker A01 and card 900001. State 1 and
        // the card number are what released() expects to find undone.
        exec(QStringLiteral("insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                            "values ('%1', '%1', 100, 1, '01', '%2', '%3')").arg(locker, card, end));
        exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Ygbh) values ('%2', 'm', '%1')").arg(locker, card));
        // When the end is a text and not a date, the caller passes the journal day separately, as
        // T1 and T2 do below.
        const QString rq = day.isEmpty() ? end : day;
        // A temporary rental starts and ends on the journal day: T1 gets 2024-05-14 for both,
        // while its locker keeps the text.
        exec(QStringLiteral("insert into Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zt) "
                            "values ('%1', '%2', '%3 10:00:00', '%3', '%4', %5)").arg(locker, card, rq, kind == 1 ? rq : end).arg(kind));
    }
    struct Fee { int status; double znj; QString message; };
    // The reply lines up with the arguments: the message comes back in place 0 and the fee in
    // place 3, where a zero was sent.
    Fee lateFee(const QString &locker, const QString &card)
    {
        const auto r = con->call(QStringLiteral("TServerMethods1.Get_Ygznj"),
                                 {WireValue::ofText(QString()), WireValue::ofText(locker), WireValue::ofText(card),
                                  WireValue::ofCurrency(0)});
        return {r.last().integer, r[3].currencyValue(), r[0].text};
    }
    // Locker state, locker card and member must all be cleared; a half-done release counts as not
    // released.
    bool released(const QString &locker, const QString &card)
    {
        return scalar(QStringLiteral("select Ygxx_zt from Ygxx where Ygxx_ID = '%1'").arg(locker)) == QLatin1String("0")
            && scalar(QStringLiteral("select Ygxx_Hykh from Ygxx where Ygxx_ID = '%1'").arg(locker)).isEmpty()
            && scalar(QStringLiteral("select M_Ygbh from Member where M_Hykh = '%1'").arg(card)).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        con = server.connect();
        QVERIFY(con);
    }

    void lateFee_data()
    {
        QTest::addColumn<int>("manual");
        QTest::addColumn<double>("perDay");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("expected");

        // From the 10th to the 15th is 5 days, and 5 x 2.50 = 12.50.
        QTest::newRow("five days late at 2.50") << 1 << 2.5 << u"2024-05-10"_qs << 12.5;
        QTest::newRow("one day late") << 1 << 3.0 << u"2024-05-14"_qs << 3.0;
        QTest::newRow("ends today: nothing yet") << 1 << 2.5 << Today << 0.0;
        QTest::newRow("ends later") << 1 << 2.5 << u"2024-06-01"_qs << 0.0;
        // Same dates and rate as the first row, so the zero can come only from the manual setting.
        QTest::newRow("freed automatically: no fee") << 0 << 2.5 << u"2024-05-10"_qs << 0.0;
        QTest::newRow("no daily fee") << 1 << 0.0 << u"2024-05-10"_qs << 0.0;
        // The end is no date here, and the call must still succeed with a zero fee.
        QTest::newRow("temporary rental") << 1 << 2.5 << u"临时租用"_qs << 0.0;
    }
    void lateFee()
    {
        QFETCH(int, manual);
        QFETCH(double, perDay);
        QFETCH(QString, end);
        QFETCH(double, expected);
        settings(manual, perDay);
        rent(QStringLiteral("A01"), QStringLiteral("900001"), end);
        const Fee f = lateFee(QStringLiteral("A01"), QStringLiteral("900001"));
        // Checked first, so that a failed call with a zero amount cannot pass for a rental without
        // a fee.
        QCOMPARE(f.status, 0);
        QCOMPARE(f.znj, expected);
    }

    void lateFeeOfALockerNotRentedByTheCardIsRefused()
    {
        settings(1, 2.5);
        rent(QStringLiteral("A02"), QStringLiteral("900002"), QStringLiteral("2024-05-01"));
        // The real tenant would owe 14 x 2.50 = 35.00, so the zero below shows that the card was
        // compared.
        const Fee f = lateFee(QStringLiteral("A02"), QStringLiteral("999999"));
        QVERIFY(f.status != 0);
        QCOMPARE(f.znj, 0.0);
        QVERIFY(f.message.contains(QStringLiteral("A02")));
    }

    void expiredRentalsAreReleased_data()
    {
        QTest::addColumn<int>("manual");
        QTest::addColumn<bool>("longTermReleased");
        QTest::newRow("freed automatically") << 0 << true;
        QTest::newRow("freed by hand") << 1 << false;
    }
    void expiredRentalsAreReleased()
    {
        QFETCH(int, manual);
        QFETCH(bool, longTermReleased);
        settings(manual, 1);
        rent(QStringLiteral("L1"), QStringLiteral("800001"), QStringLiteral("2024-05-14"));          // ended yesterday
        rent(QStringLiteral("L2"), QStringLiteral("800002"), Today);                                 // ends today
        rent(QStringLiteral("T1"), QStringLiteral("800003"), QStringLiteral("临时租用"), 1, QStringLiteral("2024-05-14"));
        rent(QStringLiteral("T2"), QStringLiteral("800004"), QStringLiteral("临时租用"), 1, Today);
        // Its locker holds a plain date like L1's. With manual release L1 stays and T3 goes, so
        // the journal's kind has to decide.
        rent(QStringLiteral("T3"), QStringLiteral("800005"), QStringLiteral("2024-05-13"), 1);        // temporary kept as its date

        const auto r = con->call(QStringLiteral("TServerMethods1.Update_Ygdq"), {WireValue::ofText(QString())});
        QCOMPARE(r.last().integer, 0);

        QCOMPARE(released(QStringLiteral("L1"), QStringLiteral("800001")), longTermReleased);
        // The last day still belongs to the tenant, whatever the setting.
        QVERIFY(!released(QStringLiteral("L2"), QStringLiteral("800002")));
        QVERIFY(released(QStringLiteral("T1"), QStringLiteral("800003")));
        QVERIFY(!released(QStringLiteral("T2"), QStringLiteral("800004")));
        QVERIFY(released(QStringLiteral("T3"), QStringLiteral("800005")));
    }
};

QTEST_GUILESS_MAIN(TstSharedMethods)
#include "tst_shared_methods.moc"
