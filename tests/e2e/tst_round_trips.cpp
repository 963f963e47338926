// How often each of the desk's and the door's roads waits for the server,
// counted by a relay between the client and a real Pranaserver: a branch
// far from its server waits a round trip for each, so a road that comes to
// wait once more fails here, whatever the machine's speed.

#include "core/net/KeptSaves.h"
#include "tests/e2e/FarRoads.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/Relay.h"

#include <QtTest>

class TstRoundTrips : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-03-10 10:00:00")}};
    std::unique_ptr<Relay> relay;
    farroads::Roads roads;
    int next = 0; // the next member not used yet

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QVERIFY(server.start());
        relay = std::make_unique<Relay>(server.port());
        GetGUID();
        QVERIFY(Load_Server(QStringLiteral("127.0.0.1"), relay->portText()));
        QVERIFY(signInOnServer());
        QVERIFY(Exec_SQL(farroads::fixtureSql(20), Saving::background()));
        QVERIFY(roads.open());
        QVERIFY(signInOnServer(U_Name));
    }
    void cleanupTestCase() { Clock::reset(); }

    // Each road's waits, over a connection that is up (no probe goes
    // first, however long it was idle), each on a member not used before.
    void roadWaits_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("waits");
        QTest::newRow("door swipe") << "door" << 2;
        QTest::newRow("desk look-up") << "lookup" << 1;
        QTest::newRow("desk 健身登记") << "checkin" << 2;
        QTest::newRow("sale, a scanned line") << "scan" << 1;
        QTest::newRow("desk top-up and its refresh") << "topup" << 1;
        QTest::newRow("member list") << "list" << 1;
    }
    void roadWaits()
    {
        QFETCH(QString, road);
        QFETCH(int, waits);
        const QString card = farroads::card(next++);
        if (road == QLatin1String("checkin") || road == QLatin1String("scan") || road == QLatin1String("topup"))
            QVERIFY(roads.deskLookup(card));
        if (road == QLatin1String("scan"))
            QVERIFY(roads.openSale());
        // The top-up is counted from its 保存, each scan on its own.
        roads.saveClicked = [this] { relay->resetCounts(); };
        const int runs = road == QLatin1String("scan") ? int(farroads::goodsCodes().size()) : 1;
        for (int i = 0; i < runs; ++i) {
            relay->resetCounts();
            const bool done = road == QLatin1String("door")     ? roads.doorSwipe(card)
                              : road == QLatin1String("lookup") ? roads.deskLookup(card)
                              : road == QLatin1String("scan")   ? roads.saleScan(farroads::goodsCodes().at(i))
                              : road == QLatin1String("topup")  ? roads.deskTopUp()
                              : road == QLatin1String("list")   ? roads.memberList()
                                                                : roads.deskCheckin();
            QVERIFY2(done, qPrintable(roads.sink.texts().join(';') + relay->callLog()));
            const QString log = relay->callLog();
            QCOMPARE(relay->connections(), 0);
            QVERIFY2(relay->roundTrips() == waits,
                     qPrintable(QStringLiteral("%1 round trips: %2").arg(relay->roundTrips()).arg(log)));
        }
        roads.saveClicked = {};
    }

    // A top-up the server refuses (the member gone meanwhile): the
    // refresh planned behind it is never waited for, the panel stays as it
    // was, and its replies, let go, do not answer the next look-up.
    void refusedTopUp()
    {
        const QString card = farroads::card(next++);
        QVERIFY(roads.deskLookup(card));
        const QString shown = roads.desk->state().panel.member.money;
        const QString moved = card + QStringLiteral("X");
        roads.saveClicked = [&] {
            QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh=%1 where M_Hykh=%2").arg(QuotedStr(moved), QuotedStr(card)),
                             Saving::background()));
            relay->resetCounts();
        };
        QVERIFY(!roads.deskTopUp());
        roads.saveClicked = {};
        QCOMPARE(relay->roundTrips(), 1);
        QCOMPARE(roads.sink.count(), 1);
        QCOMPARE(roads.desk->state().panel.member.money, shown);
        QCOMPARE(roads.desk->shownCard(), card);
        roads.sink.clear();
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh=%1 where M_Hykh=%2").arg(QuotedStr(card), QuotedStr(moved)),
                         Saving::background()));
        relay->resetCounts();
        QVERIFY(roads.deskLookup(card));
        QCOMPARE(relay->roundTrips(), 1);
    }

    // A link lost in the middle of calls sent together is a link lost in
    // the middle of one: the reads go again over a new connection, the
    // save is sent again under its id and booked once, and the operator
    // is told nothing.
    void linkLostInAGroup_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("lost");
        QTest::newRow("desk look-up, the notice") << "lookup" << "Get_Tsxx";
        QTest::newRow("door swipe, a check") << "door" << "Select_Hyqj";
        QTest::newRow("door swipe, the visit") << "door" << "Update_HySk";
    }
    void linkLostInAGroup()
    {
        QFETCH(QString, road);
        QFETCH(QString, lost);
        const QString card = farroads::card(next++);
        relay->resetCounts();
        const int droppedBefore = relay->dropped();
        relay->dropReplyTo(lost, 1);
        const bool done = road == QLatin1String("door") ? roads.doorSwipe(card) : roads.deskLookup(card);
        QVERIFY2(done, qPrintable(roads.sink.texts().join(';') + relay->callLog()));
        QCOMPARE(relay->dropped(), droppedBefore + 1);
        QCOMPARE(relay->connections(), 1);
        if (road == QLatin1String("door"))
            QCOMPARE(queryValue("select count(*) from Member_Sk where M_Hykh=" + QuotedStr(card)).toInt(), 1);
    }
};

QTEST_MAIN(TstRoundTrips)
#include "tst_round_trips.moc"
