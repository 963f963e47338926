// What the writing methods take, against a real Pranaserver: no text
// longer than its packet's field, amounts within the shared rule, counts
// within the shared maximum, days that leave a date; every refusal leaves
// the database as it was. And the session's guard: a writing handler that
// returns a status other than success commits nothing, refusal or not.

#include "contract/Rules.h"
#include "contract/ServerMethodTable.h"
#include "contract/packets/CardTypePacket.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/PacketLayouts.h"
#include "contract/packets/RedemptionPacket.h"
#include "server/db/Database.h"
#include "server/methods/ServerSession.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <functional>

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf) values "
    "('B01', '充值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0),"
    "('B02', '退储值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 99999999.99, 0),"
    "('B03', '还款', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0),"
    "('B04', '退会籍', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0),"
    "('B05', '积分', '02', -1, 30, '2026-12-01', '9999-12-01', 0, 0, 2000000000);"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) values "
    "('B03', '2026-11-01 10:00:00', '月卡', 99999999.99, 0, 0);"
    "insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Sl, Sjgl_Sysl, Sjgl_Dqrq) values "
    "(301, 'F301', 'B01', '王教练', '瑜伽', 5, 5, '');"
    "update Xtcs set Xtcs_Dhjf = 1, Xtcs_Dhhj = 1";

const double kLargest = 99999999.99;
const double kOneCentMore = 100000000.00;

// Every parameter of the method at its type's empty value, the packets
// given by name.
using Packets = QMap<QString, Packet>;

QVariantMap with(QVariantMap base, const QVariantMap &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        base[it.key()] = it.value();
    return base;
}

// A call and what it gives its packets, for an amount or a count.
struct Case {
    QString method;
    std::function<Packets(const QVariant &)> packets;
};

Packets one(const QString &param, const Packet &p)
{
    return {{param, p}};
}

Case storedValue(const char *method, const char *card, const char *field)
{
    const QString c = QString::fromLatin1(card), f = QString::fromLatin1(field);
    return {QString::fromLatin1(method), [c, f](const QVariant &v) {
                const QVariantMap base{{"M_Hykh", c}, {"Crje", 1.0}, {"Jfje", 1.0}, {"U_Name", "amy"},
                                       {"Chain_ID", "01"}, {"Fkfs", "现金"}, {"bz", ""}, {"fkbz", ""}};
                return one("v0", packetByName(packets::storedValueFields(), with(base, {{f, v}})));
            }};
}

Case lessonPurchase(const char *field)
{
    const QString f = QString::fromLatin1(field);
    return {QStringLiteral("Update_Sjgl"), [f](const QVariant &v) {
                const QVariantMap base{{"Gmrq", "2026-12-14"}, {"Dqrq", ""}, {"Hykh", "B01"}, {"Ygmc", "王教练"},
                                       {"Xmmc", "瑜伽"}, {"Dj", 1.0}, {"Sl", 1}, {"Ssje", 1.0}, {"Fkfs", "现金"},
                                       {"Bz", ""}, {"U_Name", "amy"}, {"Chain_ID", "01"}, {"Sjgl_Zt", "购买"},
                                       {"fkbz", ""}};
                QVariantMap m = with(base, {{f, v}});
                // The price of one lesson is what is paid for it.
                if (f == QLatin1String("Dj"))
                    m[QStringLiteral("Ssje")] = v;
                return one("v0", packetByName(packets::lessonPurchaseFields(), m));
            }};
}

Case cardType(const char *field)
{
    const QString f = QString::fromLatin1(field);
    return {QStringLiteral("Update_Hylx"), [f](const QVariant &v) {
                const QVariantMap base{{"Hylx_ID", "02"}, {"Hylx_Mc", "月卡"}, {"Hylx_Cs", 0}, {"Hylx_Ts", 30},
                                       {"Hylx_Sj", 300.0}, {"Hylx_Dzl", 1.0}, {"Hylx_zt", true}, {"zt", false}};
                return one("v0", packetByName(packets::cardTypeFields(), with(base, {{f, v}})));
            }};
}

Case daysForPoints(const char *card)
{
    const QString c = QString::fromLatin1(card);
    return {QStringLiteral("Update_Dhsp"), [c](const QVariant &v) {
                Packets p;
                p[QStringLiteral("v0")] = packetByName(packets::redemptionHeaderFields(),
                                                       {{"Chain_ID", "01"}, {"U_Name", "amy"}, {"hykh", c}});
                p[QStringLiteral("v1")] = packetByName(packets::redemptionLineFields(),
                                                       {{"spid", ""}, {"sl", v}, {"jf", v}, {"kcsp", 1}});
                return p;
            }};
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TstWriteBounds : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    std::unique_ptr<RpcClient> con;
    std::unique_ptr<Database> direct;

    int call(const QString &method, const Packets &given, QString *message)
    {
        const MethodSpec *spec = methods::find(method);
        if (!spec)
            qFatal("unknown method %s", qPrintable(method));
        QVector<WireValue> params;
        for (const MethodParam &p : spec->params) {
            WireValue v;
            v.type = p.type;
            if (p.type == WireType::Packet)
                v.packet = given.value(QLatin1String(p.name));
            params << v;
        }
        const QVector<WireValue> r = con->call(methods::kClassPrefix + method, params);
        *message = r.first().text;
        return r.last().integer;
    }

    // Every business table's rows, to show that a refusal wrote nothing.
    QMap<QString, Packet> snapshot()
    {
        QMap<QString, Packet> all;
        Packet tables;
        if (!direct->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'Srv_%' "
                                          "AND name NOT LIKE 'sqlite_%'"),
                           {}, &tables))
            qWarning("cannot list the tables");
        for (const PacketRow &t : tables.rows) {
            Packet rows;
            direct->query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.value(0).toString()), {}, &rows);
            all.insert(t.value(0).toString(), rows);
        }
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        con = server.connect();
        direct = openServerDatabase(server);
        QString error;
        for (const QString &s : QString::fromUtf8(kFixture).split(QLatin1Char(';')))
            QVERIFY2(direct->exec(s, {}, &error), qPrintable(error));
    }

    // Each text field of each writing method's packets, one character too
    // long: refused by name, before anything is read or written.
    void overlongTextsAreRefused()
    {
        const auto before = snapshot();
        int fields = 0;
        for (const packets::ParamLayout &p : packets::paramLayouts()) {
            for (const auto layout : p.layouts) {
                const QVector<FieldDef> fieldsOf = layout();
                for (const FieldDef &f : fieldsOf) {
                    if (f.type != FieldType::String)
                        continue;
                    const int size = packets::declaredSize(packets::declaredFields(QLatin1String(p.method), QLatin1String(p.param)), f.name);
                    QString msg;
                    const int status = call(QLatin1String(p.method),
                                            one(QLatin1String(p.param), packetByName(fieldsOf, {{f.name, QString(size + 1, QLatin1Char('x'))}})),
                                            &msg);
                    const QString where = QStringLiteral("%1 %2 %3").arg(QLatin1String(p.method), QLatin1String(p.param), f.name);
                    QVERIFY2(status != 0, qPrintable(where));
                    QVERIFY2(msg.contains(QStringLiteral("“%1”").arg(f.name)) && msg.contains(QString::number(size)),
                             qPrintable(where + QStringLiteral(": ") + msg));
                    ++fields;
                }
            }
        }
        QVERIFY(fields > 200);
        QVERIFY(snapshot() == before);
        // A text of exactly its size is no refusal of the size.
        QString msg;
        call(QStringLiteral("Update_Hylx"), one("v0", packetByName(packets::cardTypeFields(), {{"Hylx_bz", QString(100, QLatin1Char('x'))}})),
             &msg);
        QVERIFY2(!msg.contains(QStringLiteral("Hylx_bz")), qPrintable(msg));
    }

    void amountsAndCounts_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QVariant>("refused");  // refused with `refusal`, writing nothing
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QVariant>("accepted"); // invalid: none to accept
        const QString amount = rules::amountRefusal();
        QTest::newRow("top-up credited") << storedValue("Update_Hyxf_Hycz", "B01", "Crje") << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("top-up paid") << storedValue("Update_Hyxf_Hycz", "B01", "Jfje") << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("stored-value refund") << storedValue("Update_Hyxf_HyczTf", "B02", "Crje") << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("repayment")
            << Case{QStringLiteral("Update_Hyxf_Hyhk"), [](const QVariant &v) {
                        return one("v0", packetByName(packets::repaymentFields(), {{"Hykh", "B03"}, {"hkje", v}, {"yhje", 0.0}, {"U_Name", "amy"},
                                                                                  {"Chain_ID", "01"}, {"Fkfs", "现金"}}));
                    }}
            << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("membership refund")
            << Case{QStringLiteral("Update_Hyxf_HjTf"), [](const QVariant &v) {
                        return one("v0", packetByName(packets::membershipRefundFields(),
                                                      {{"M_Hylx", "02"}, {"M_Kkrq", "2026-12-01"}, {"M_Dqrq", "2026-12-31"}, {"M_Hykh", "B04"},
                                                       {"M_Hylxmc", "月卡"}, {"stje", v}, {"U_Name", "amy"}, {"Chain_ID", "01"},
                                                       {"M_Fkfs", "现金"}, {"bz", ""}, {"tfzt", 0}, {"tfts", 0}, {"tfcs", 0}}));
                    }}
            << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("lesson price") << lessonPurchase("Dj") << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("card type price") << cardType("Hylx_Sj") << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("card type spend") << cardType("Hylx_Hyxf_je") << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        QTest::newRow("goods price")
            << Case{QStringLiteral("Update_Goods"), [](const QVariant &v) {
                        return one("v0", packetByName(packets::goodsFields(), {{"Goods_ID", "G01"}, {"Goods_Mc", "瑜伽垫"}, {"Goods_Kcsp", 1},
                                                                              {"Goods_Xsje", v}, {"zt", true}, {"Chain_ID", "01"}}));
                    }}
            << QVariant(kOneCentMore) << QStringLiteral("商品[瑜伽垫]的单价或库存数量不正确！") << QVariant(kLargest);
        QTest::newRow("locker deposit")
            << Case{QStringLiteral("Update_Ygxx"), [](const QVariant &v) {
                        return one("v0", packetByName(packets::lockerRangeFields(), {{"Ygxx_ID1", 1}, {"Ygxx_ID2", 1}, {"mcgz", 0}, {"mcqz", ""},
                                                                                    {"Ygxx_Yj", v}, {"Ygxx_zt", 0}, {"Chain_ID", "01"}}));
                    }}
            << QVariant(kOneCentMore) << amount << QVariant(kLargest);
        // Counts: the shared maximum passes, 2,000,000,000 does not.
        QTest::newRow("lessons bought") << lessonPurchase("Sl") << QVariant(2000000000)
                                        << rules::countRefusal(QStringLiteral("购买数量")) << QVariant(rules::kMaxCount);
        QTest::newRow("lessons used")
            << Case{QStringLiteral("Update_Sjxf"), [](const QVariant &v) {
                        return one("v0", packetByName(packets::lessonUseFields(), {{"rq", "2026-12-14 10:00"}, {"sl", v}, {"hykh", "B01"},
                                                                                  {"U_Name", "amy"}, {"Chain_ID", "01"}, {"id", 301}}));
                    }}
            << QVariant(2000000000) << rules::countRefusal(QStringLiteral("消费次数")) << QVariant();
        QTest::newRow("card type visits") << cardType("Hylx_Cs") << QVariant(2000000000)
                                          << rules::countRefusal(QStringLiteral("有效次数和有效天数")) << QVariant(rules::kMaxCount);
        QTest::newRow("card type days") << cardType("Hylx_Ts") << QVariant(2000000000)
                                        << rules::countRefusal(QStringLiteral("有效次数和有效天数")) << QVariant(rules::kMaxCount);
        QTest::newRow("days for points") << daysForPoints("B05") << QVariant(2000000000)
                                         << rules::countRefusal(QStringLiteral("兑换的会籍天数")) << QVariant();
        // 9999-12-01 and 100 days is no date.
        QTest::newRow("days beyond the calendar") << daysForPoints("B05") << QVariant(100)
                                                  << QStringLiteral("兑换后的到期日期不是正确的日期，不能兑换！") << QVariant();
    }
    void amountsAndCounts()
    {
        QFETCH(Case, c);
        QFETCH(QVariant, refused);
        QFETCH(QString, refusal);
        QFETCH(QVariant, accepted);
        const auto before = snapshot();
        QString msg;
        QVERIFY(call(c.method, c.packets(refused), &msg) != 0);
        QCOMPARE(msg, refusal);
        QVERIFY(snapshot() == before);
        if (accepted.isValid()) {
            QCOMPARE(call(c.method, c.packets(accepted), &msg), 0);
            QVERIFY(!(snapshot() == before));
        }
    }

    // Stored as it was paid: the largest top-up reads back to the cent.
    void largestAmountReadsBack()
    {
        Packet p;
        QVERIFY(direct->query(QStringLiteral("SELECT M_Money FROM Member WHERE M_Hykh = 'B02'"), {}, &p));
        QCOMPARE(Money::fromDouble(p.rows.value(0).value(0).toDouble()), Money());
        QVERIFY(direct->query(QStringLiteral("SELECT max(Hyjfjl_Jfje) FROM Hyjfjl"), {}, &p));
        QCOMPARE(Money::fromDouble(p.rows.value(0).value(0).toDouble()), rules::maxAmount());
    }
};

// The session's guard, on a database of its own: a handler that writes and
// returns a status other than success without fail() leaves nothing.
class TstWriteGuard : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    Database db;
    QString operatorName;

    int run(const char *name, MethodCall handler, QVector<WireValue> params = {WireValue::ofText(QString())})
    {
        const MethodSpec spec{999, name, {{"Result_Str", WireType::Text, true}}, true, true, true};
        MethodContext ctx{db, QStringLiteral("app"), QStringLiteral("peer"), operatorName,
                          [] { return QDateTime::currentDateTime(); }, [](const QString &) {}, QString(), QString()};
        return methods::runCall(spec, handler, ctx, params);
    }
    int rows()
    {
        QVariant n;
        db.value(QStringLiteral("SELECT count(*) FROM t"), {}, &n);
        return n.toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(db.open(dir.filePath(QStringLiteral("guard.db")), [] { return QDateTime::currentDateTime(); }, &error),
                 qPrintable(error));
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (n int)")));
    }

    void statusWithoutRefusalCommitsNothing()
    {
        const MethodCall writesThenSays3 = [](MethodContext &c, QVector<WireValue> &, bool *refused) {
            c.db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
            *refused = false;
            return 3;
        };
        QCOMPARE(run("Test_Write", writesThenSays3), 3);
        QCOMPARE(rows(), 0);
        QVERIFY(!db.inTransaction());
    }

    void successCommits()
    {
        const MethodCall writes = [](MethodContext &c, QVector<WireValue> &, bool *refused) {
            c.db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
            *refused = false;
            return 0;
        };
        const int before = rows();
        QCOMPARE(run("Test_Write", writes), 0);
        QCOMPARE(rows(), before + 1);
        // The sign-in's declared success with a text commits too.
        const MethodCall signsIn = [](MethodContext &c, QVector<WireValue> &, bool *refused) {
            c.db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
            *refused = false;
            return methods::kSignedInElsewhere;
        };
        QCOMPARE(run("czydl", signsIn), methods::kSignedInElsewhere);
        QCOMPARE(rows(), before + 2);
        // The same code from any other method is no success.
        QCOMPARE(run("Test_Write", signsIn), methods::kSignedInElsewhere);
        QCOMPARE(rows(), before + 2);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TstWriteBounds t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TstWriteGuard t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_write_bounds.moc"
