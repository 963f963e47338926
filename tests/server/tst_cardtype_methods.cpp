// Update_Hylx against a real Pranaserver: the card-type packet as the
// dialog fills it, stored and loaded back, the discount bound, duplicate
// and unknown numbers, and the statements the card-type page sends.

#include "contract/ServerProxy.h"
#include "contract/packets/CardTypePacket.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// Saves card types through a running server and reads the table back to see what was stored or
// refused. A test fills a CardType, save() packs it into a one-row packet and sends it with
// Update_Hylx, and the outcome is judged by the status, the message and a select through db. The
// tests share one database that is not emptied between them, so their numbers must not collide and
// their order matters: the next-number test builds on the rows stored just before it. The defaults
// here describe a type in use, with no time window and no discount.
struct CardType {
    QString id, name;
    int cs = 0, ts = 0;
    double sj = 0, dzl = 1;
    bool sd = false;
    int sdzt = 1;
    QString rq1, rq2, rq3;
    int sdCs = 0, mtdjhy = 0, mtdjhyJf = 0, hybkJf = 0;
    double hyxfJe = 0;
    bool inUse = true;
    QString bz;
};

// Sets the six values that nearly all the tests need; the others keep the struct's defaults, so a
// test that wants a time window, points or a disabled type changes the returned copy.
CardType basic(const QString &id, const QString &name, int cs, int ts, double sj, double dzl)
{
    CardType t;
    t.id = id;
    t.name = name;
    t.cs = cs;
    t.ts = ts;
    t.sj = sj;
    t.dzl = dzl;
    return t;
}

Packet packetOf(const CardType &t, bool isNew)
{
    Packet p;
    p.fields = packets::cardTypeFields();
    // The values are matched to the fields by position, so they must stand in the order of
    // cardTypeFields(). The last one, isNew, goes into the field called zt; inUse is a different
    // flag two places earlier, read back as Hylx_zt.
    p.rows << PacketRow{t.id, t.name, t.cs, t.ts, t.sj, t.dzl, t.sd, t.sdzt, t.rq1, t.rq2, t.rq3, t.sdCs,
                        t.mtdjhy, t.mtdjhyJf, t.hybkJf, t.hyxfJe, t.inUse, t.bz, isNew};
    return p;
}

} // namespace

// Needed for CardType to be a column type in addColumn and QFETCH, which look values up by their
// meta type.
Q_DECLARE_METATYPE(CardType)

class TstCardTypeMethods : public QObject {
    Q_OBJECT
    TestServer server;
    // Null until initTestCase connects it. Members are destroyed in reverse order, so the proxy
    // goes before the server it is connected to.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // Returns the server's status, where 0 means stored. isNew asks for an insert; without it the
    // number must exist already and its row is changed. The message is collected locally because
    // the call needs a string even when the caller wants none.
    int save(const CardType &t, bool isNew, QString *msg = nullptr)
    {
        QString m;
        const int status = proxy->Update_Hylx(m, packetOf(t, isNew));
        if (msg)
            *msg = m;
        return status;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server has to run before the proxy can connect. If this fails, Qt Test skips the
        // test functions.
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
    }

    void packetLayoutIsTheDialogs()
    {
        const QVector<FieldDef> f = packets::cardTypeFields();
        // FieldDef is compared as a whole, so a changed type or size fails here just as a renamed
        // field does.
        QCOMPARE(f.size(), 19);
        QCOMPARE(f.first(), (FieldDef{QStringLiteral("Hylx_ID"), FieldType::String, 20}));
        QCOMPARE(f.at(5), (FieldDef{QStringLiteral("Hylx_Dzl"), FieldType::Float, 0}));
        QCOMPARE(f.at(10), (FieldDef{QStringLiteral("Hylx_Sd_Rq3"), FieldType::String, 20}));
        QCOMPARE(f.last(), (FieldDef{QStringLiteral("zt"), FieldType::Boolean, 0}));
    }

    // The dialog's cases, stored through the server and read back with the
    // page's own list query.
    void storedTypeLoadsBack_data()
    {
        QTest::addColumn<CardType>("t");
        CardType unlimitedVisits = basic(QStringLiteral("11"), QStringLiteral("月卡"), 0, 30, 300, 0.9);
        unlimitedVisits.mtdjhy = 5;
        unlimitedVisits.mtdjhyJf = 2;
        unlimitedVisits.hybkJf = 100;
        unlimitedVisits.hyxfJe = 10;
        // The single quote would end an SQL text literal early if it were put into a statement
        // unescaped; it has to come back unchanged.
        unlimitedVisits.bz = QStringLiteral("含'引号");
        QTest::newRow("unlimited visits, 30 days") << unlimitedVisits;

        CardType daily = basic(QStringLiteral("12"), QStringLiteral("白天卡"), 20, 0, 99.99, 1);
        daily.sd = true;
        // Kind 1 goes with the two times in rq1 and rq2; kind 2, used by the weekend card below,
        // goes with rq3.
        daily.sdzt = 1;
        daily.rq1 = QStringLiteral("09:00");
        daily.rq2 = QStringLiteral("21:30");
        daily.sdCs = 1;
        QTest::newRow("daily window 09:00-21:30, once a day") << daily;

        CardType weekend = basic(QStringLiteral("13"), QStringLiteral("周末卡"), 10, 90, 500, 0.8);
        weekend.sd = true;
        weekend.sdzt = 2;
        // Seven flags, Monday first, so 0000011 means Saturday and Sunday.
        weekend.rq3 = QStringLiteral("0000011");
        weekend.inUse = false;
        QTest::newRow("weekdays Saturday and Sunday, disabled") << weekend;
    }
    void storedTypeLoadsBack()
    {
        QFETCH(CardType, t);
        QString msg;
        QCOMPARE(save(t, true, &msg), 0);
        const Packet p = db.select(QStringLiteral("select * from hylx where Hylx_ID = '%1'").arg(t.id));
        QCOMPARE(p.rows.size(), 1);
        QCOMPARE(db.cell(p, "Hylx_Mc").toString(), t.name);
        QCOMPARE(db.cell(p, "Hylx_Cs").toInt(), t.cs);
        QCOMPARE(db.cell(p, "Hylx_Ts").toInt(), t.ts);
        // QCOMPARE allows doubles a small relative difference, so 99.99 need not return bit for
        // bit. A stored 0 must return as exactly 0.
        QCOMPARE(db.cell(p, "Hylx_Sj").toDouble(), t.sj);
        QCOMPARE(db.cell(p, "Hylx_Dzl").toDouble(), t.dzl);
        QCOMPARE(db.cell(p, "Hylx_Sd").toBool(), t.sd);
        QCOMPARE(db.cell(p, "Hylx_Sdzt").toInt(), t.sdzt);
        QCOMPARE(db.cell(p, "Hylx_Sd_Rq1").toString(), t.rq1);
        QCOMPARE(db.cell(p, "Hylx_Sd_Rq2").toString(), t.rq2);
        QCOMPARE(db.cell(p, "Hylx_Sd_Rq3").toString(), t.rq3);
        QCOMPARE(db.cell(p, "Hylx_Sd_Cs").toInt(), t.sdCs);
        QCOMPARE(db.cell(p, "Hylx_Mtdjhy").toInt(), t.mtdjhy);
        QCOMPARE(db.cell(p, "Hylx_Mtdjhy_jf").toInt(), t.mtdjhyJf);
        QCOMPARE(db.cell(p, "Hylx_Hybk_jf").toInt(), t.hybkJf);
        QCOMPARE(db.cell(p, "Hylx_Hyxf_je").toDouble(), t.hyxfJe);
        QCOMPARE(db.cell(p, "Hylx_zt").toBool(), t.inUse);
        QCOMPARE(db.cell(p, "Hylx_bz").toString(), t.bz);
        // The page lists only types in use unless disabled ones are asked for.
        const bool listed = !db.select(QStringLiteral("select * from hylx where hylx_zt=1 and Hylx_ID = '%1'").arg(t.id)).rows.isEmpty();
        // Types 11 and 12 must be listed, while the disabled 13 must not.
        QCOMPARE(listed, t.inUse);
    }

    // With 11, 12 and 13 stored by the test above, 14 comes next. Moving this below the tests that
    // store 21 or 31 would take that footing away.
    void nextNumberFollowsStoredTypes()
    {
        QString msg, id;
        QCOMPARE(proxy->Auto_id(msg, id, 0), 0);
        QCOMPARE(id, QStringLiteral("14"));
    }

    // The upper bound includes 1 itself: 1.000 is stored and 1.001 is refused.
    void discountBound_data()
    {
        QTest::addColumn<double>("dzl");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1.000 is no discount") << 1.000 << true;
        QTest::newRow("0.8") << 0.8 << true;
        QTest::newRow("1.001 raises prices") << 1.001 << false;
        QTest::newRow("negative") << -0.1 << false;
    }
    void discountBound()
    {
        QFETCH(double, dzl);
        QFETCH(bool, accepted);
        // Static because the function runs once for each data row: the rows get D1 to D4, and none
        // can trip over the number of another.
        static int n = 0;
        const CardType t = basic(QStringLiteral("D%1").arg(++n), QStringLiteral("折扣卡"), 10, 10, 0, dzl);
        QString msg;
        const int status = save(t, true, &msg);
        QCOMPARE(status == 0, accepted);
        // The table must agree with the status: one row when accepted, none when refused.
        QCOMPARE(db.select(QStringLiteral("select * from Hylx where Hylx_ID = '%1'").arg(t.id)).rows.size(), accepted ? 1 : 0);
        if (!accepted)
            QCOMPARE(msg, QStringLiteral("请输入正确的折扣率，请重新输入！"));
    }

    void duplicateNewNumberIsRefusedReadably()
    {
        CardType t = basic(QStringLiteral("21"), QStringLiteral("年卡"), 0, 365, 1200, 1);
        QCOMPARE(save(t, true), 0);
        // The changed name lets the last select tell whether the refused save overwrote the first
        // row.
        t.name = QStringLiteral("另一张年卡");
        QString msg;
        QVERIFY(save(t, true, &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("21")) && msg.contains(QStringLiteral("已经存在")), qPrintable(msg));
        QCOMPARE(db.cell(db.select(QStringLiteral("select Hylx_Mc from Hylx where Hylx_ID = '21'")), "Hylx_Mc").toString(), QStringLiteral("年卡"));
    }

    void changeUpdatesByNumberAndNeedsAnExistingOne()
    {
        CardType t = basic(QStringLiteral("31"), QStringLiteral("次卡"), 10, 0, 100, 1);
        QCOMPARE(save(t, true), 0);
        t.name = QStringLiteral("二十次卡");
        t.cs = 20;
        t.sd = true;
        t.sdzt = 2;
        t.rq3 = QStringLiteral("1111100");
        QCOMPARE(save(t, false), 0);
        const Packet p = db.select(QStringLiteral("select * from Hylx where Hylx_ID = '31'"));
        QCOMPARE(db.cell(p, "Hylx_Mc").toString(), QStringLiteral("二十次卡"));
        QCOMPARE(db.cell(p, "Hylx_Cs").toInt(), 20);
        QCOMPARE(db.cell(p, "Hylx_Sd_Rq3").toString(), QStringLiteral("1111100"));

        // Number 99 is not stored. A change that finds no row must be reported as a failure and
        // must not turn into an insert.
        CardType ghost = basic(QStringLiteral("99"), QStringLiteral("无此类型"), 1, 1, 0, 1);
        QString msg;
        QVERIFY(save(ghost, false, &msg) != 0);
        QVERIFY(!msg.isEmpty());
        QVERIFY(db.select(QStringLiteral("select * from Hylx where Hylx_ID = '99'")).rows.isEmpty());
    }

    void malformedPacketsAreRefused_data()
    {
        QTest::addColumn<CardType>("t");
        // The number is two spaces and the name below is one, so a test for an empty string alone
        // would let both through.
        QTest::newRow("blank number") << basic(QStringLiteral("  "), QStringLiteral("卡"), 1, 1, 0, 1);
        QTest::newRow("blank name") << basic(QStringLiteral("41"), QStringLiteral(" "), 1, 1, 0, 1);
        CardType badTime = basic(QStringLiteral("42"), QStringLiteral("卡"), 1, 1, 0, 1);
        badTime.sd = true;
        // Only the start time is malformed; one bad end of the window is enough for a refusal.
        badTime.rq1 = QStringLiteral("9点");
        badTime.rq2 = QStringLiteral("21:30");
        QTest::newRow("window time not hh:mm") << badTime;
        CardType badDays = basic(QStringLiteral("43"), QStringLiteral("卡"), 1, 1, 0, 1);
        badDays.sd = true;
        badDays.sdzt = 2;
        badDays.rq3 = QStringLiteral("11");
        QTest::newRow("weekday flags not seven") << badDays;
    }
    void malformedPacketsAreRefused()
    {
        QFETCH(CardType, t);
        QString msg;
        QVERIFY(save(t, true, &msg) != 0);
        QVERIFY(!msg.isEmpty());
        // For the blank number trimmed() leaves an empty string, so that row looks for a type
        // stored without a number.
        QVERIFY(db.select(QStringLiteral("select * from Hylx where Hylx_ID = '%1'").arg(t.id.trimmed())).rows.isEmpty());
    }

    // Deleting is the page's own statements: it counts the holders first
    // and deletes only when there are none.
    void deleteCheckCountsTheHolders()
    {
        QString msg;
        QCOMPARE(save(basic(QStringLiteral("51"), QStringLiteral("团购卡"), 5, 5, 0, 1), true), 0);
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, Chain_ID) values ('H51', '持卡人', '51', '01')")), 0);
        const QString count = QStringLiteral("select count(*) as sl from Member where M_Hylx='51'");
        // The member is tied to the type by M_Hylx alone, and the count finds it there. Deleting
        // the member brings the count to 0, which is the page's condition for deleting the type.
        QCOMPARE(db.cell(db.select(count), "sl").toInt(), 1);
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("delete from Member where M_Hykh = 'H51'")), 0);
        QCOMPARE(db.cell(db.select(count), "sl").toInt(), 0);
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("delete from Hylx where Hylx_ID='51'")), 0);
        QVERIFY(db.select(QStringLiteral("select * from Hylx where Hylx_ID = '51'")).rows.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstCardTypeMethods)
#include "tst_cardtype_methods.moc"
