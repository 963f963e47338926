// What the writing methods take, against a real Pranaserver: no text
// longer than its field or its parameter's size, in any letter case of the
// field's name, no count beyond its bound, amounts within the shared rule,
// days that leave a date, points the server works out within their bounds;
// every refusal leaves the database as it was. And the session's guard: a writing handler that
// returns a status other than success commits nothing, refusal or not.

#include "contract/ColumnSizes.h"
#include "contract/Rules.h"
#include "contract/ServerMethodTable.h"
#include "contract/packets/CardTypePacket.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/PacketLayouts.h"
#include "contract/packets/RedemptionPacket.h"
#include "contract/packets/RenewalPacket.h"
#include "server/db/Database.h"
#include "server/methods/ServerSession.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <algorithm>
#include <functional>

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf) values "
    "('B01', '充值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0),"
    "('B02', '退储值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 99999999.99, 0),"
    "('B03', '还款', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0),"
    "('B04', '退会籍', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0),"
    "('B05', '积分', '02', -1, 30, '2026-12-01', '9999-12-01', 0, 0, 2000000000),"
    "('B06', '无到期', '02', 10, -1, '', '', 0, 0, 0);"
    "insert into Users (ID, U_Name, Qx_Name) values ('U9', 'amy', '系统管理员');"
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

    // The method with the given parameters by name, every other one at its
    // type's empty value.
    int callWith(RpcClient &on, const QString &method, const QMap<QString, WireValue> &given, QString *message)
    {
        const MethodSpec *spec = methods::find(method);
        if (!spec)
            qFatal("unknown method %s", qPrintable(method));
        QVector<WireValue> params;
        for (const MethodParam &p : spec->params) {
            WireValue v = given.value(QLatin1String(p.name));
            v.type = p.type;
            params << v;
        }
        const QVector<WireValue> r = on.call(methods::kClassPrefix + method, params);
        *message = r.first().text;
        return r.last().integer;
    }
    int call(const QString &method, const Packets &given, QString *message)
    {
        QMap<QString, WireValue> values;
        for (auto it = given.begin(); it != given.end(); ++it)
            values.insert(it.key(), WireValue::ofPacket(it.value()));
        return callWith(*con, method, values, message);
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
    // long, named as declared and in capitals (the handlers read names in
    // any letter case): refused by the caption of its box, before anything
    // is read or written.
    void overlongTextsAreRefused()
    {
        const auto before = snapshot();
        int fields = 0;
        for (const packets::ParamLayout &p : packets::paramLayouts()) {
            for (const auto layout : p.layouts) {
                const QVector<FieldDef> fieldsOf = layout();
                for (int i = 0; i < fieldsOf.size(); ++i) {
                    const FieldDef &f = fieldsOf[i];
                    if (f.type != FieldType::String)
                        continue;
                    const QString where = QStringLiteral("%1 %2 %3").arg(QLatin1String(p.method), QLatin1String(p.param), f.name);
                    QVERIFY2(packets::hasFieldCaption(f.name), qPrintable(where + QStringLiteral(" has no caption")));
                    const int size = packets::declaredSize(packets::declaredFields(QLatin1String(p.method), QLatin1String(p.param)), f.name);
                    for (const QString &name : {f.name, f.name.toUpper()}) {
                        Packet sent = packetByName(fieldsOf, {{f.name, QString(size + 1, QLatin1Char('x'))}});
                        sent.fields[i].name = name;
                        QString msg;
                        const int status = call(QLatin1String(p.method), one(QLatin1String(p.param), sent), &msg);
                        QVERIFY2(status != 0, qPrintable(where + QStringLiteral(" as ") + name));
                        QVERIFY2(msg.contains(QStringLiteral("“%1”").arg(packets::fieldCaption(f.name))) && msg.contains(QString::number(size)),
                                 qPrintable(where + QStringLiteral(": ") + msg));
                    }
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

    // Each text the screens write with their own statements (Exe_SQL),
    // one character over its column's declared size, whether the statement
    // inserts it or changes it: refused by its box's caption, leaving the
    // row as it was; the desk refuses the same text before it sends it, as
    // a packet's text is refused. Exactly its size is stored; a row that
    // keeps a longer text stored before is no refusal.
    void typedTextsOfStatementsAreBounded()
    {
        QString msg;
        const auto exe = [&](const QString &sql) {
            return callWith(*con, QStringLiteral("Exe_SQL"), {{QStringLiteral("SqlStr"), WireValue::ofText(sql)}}, &msg);
        };
        const auto stored = [&](const QString &table, const QString &column) {
            Packet p;
            direct->query(QStringLiteral("SELECT group_concat(%1, '|') FROM %2").arg(column, table), {}, &p);
            return p.rows.value(0).value(0).toString();
        };
        int columnsWalked = 0;
        for (const columns::ColumnSize &c : columns::kColumnSizes) {
            const QString table = QLatin1String(c.table), column = QLatin1String(c.column);
            const QString where = table + QLatin1Char('.') + column;
            // The direct reads see a table that moved behind a view (the
            // gateway's settings) where its rows are.
            QVariant moved;
            QVERIFY(direct->value(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                  {table + QStringLiteral("_Store")}, &moved));
            const QString held = moved.isValid() ? moved.toString() : table;
            const QString caption = QString::fromUtf8(c.caption);
            const QString refusal = packets::textSizeRefusal(caption, c.size);
            QCOMPARE(columns::typedTextRefusal({{c.table, c.column, QString(c.size + 1, QChar(0x4e2d))}}),
                     packets::textSizeRefusal(caption, c.size + 1, c.size));
            QCOMPARE(columns::typedTextRefusal({{c.table, c.column, QString(c.size, QChar(0x4e2d))}}), QString());
            // A row to change: the one-row tables and the seeded ones have
            // it; the others take one with the column alone.
            Packet count;
            QVERIFY2(direct->query(QStringLiteral("SELECT count(*) FROM %1").arg(held), {}, &count), qPrintable(where));
            if (count.rows.value(0).value(0).toInt() == 0)
                QVERIFY2(exe(QStringLiteral("insert into %1 (%2) values ('x')").arg(table, column)) == 0, qPrintable(where + ": " + msg));
            const QString before = stored(held, column);
            QVariant first;
            QVERIFY(direct->value(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = (SELECT min(rowid) FROM %2)").arg(column, held), {}, &first));
            const Packet rowsBefore = [&] {
                Packet p;
                direct->query(QStringLiteral("SELECT count(*) FROM %1").arg(held), {}, &p);
                return p;
            }();

            const QString tooLong = QStringLiteral("'%1'").arg(QString(c.size + 1, QChar(0x4e2d)));
            QVERIFY2(exe(QStringLiteral("update %1 set %2 = %3").arg(table, column, tooLong)) != 0, qPrintable(where));
            QVERIFY2(msg.endsWith(refusal), qPrintable(where + ": " + msg));
            QCOMPARE(stored(held, column), before);
            if (!QSet<QString>{QStringLiteral("Xtcs"), QStringLiteral("SMS_SYS"), QStringLiteral("Kq_Setup"), QStringLiteral("Users")}.contains(table)) {
                QVERIFY2(exe(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, column, tooLong)) != 0, qPrintable(where));
                QVERIFY2(msg.endsWith(refusal), qPrintable(where + ": " + msg));
                Packet rowsAfter;
                direct->query(QStringLiteral("SELECT count(*) FROM %1").arg(held), {}, &rowsAfter);
                QCOMPARE(rowsAfter.rows, rowsBefore.rows);
            }

            const QString fits(c.size, QChar(0x4e2d));
            const QString firstRow = held == table ? QStringLiteral(" where rowid = (select min(rowid) from %1)").arg(table) : QString();
            QVERIFY2(exe(QStringLiteral("update %1 set %2 = '%3'").arg(table, column, fits) + firstRow) == 0, qPrintable(where + ": " + msg));
            QVariant now;
            QVERIFY(direct->value(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = (SELECT min(rowid) FROM %2)").arg(column, held), {}, &now));
            QVERIFY2(now.toString() == fits, qPrintable(where));
            QVERIFY(direct->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT min(rowid) FROM %1)").arg(held, column), {first}));
            ++columnsWalked;
        }
        QCOMPARE(columnsWalked, int(std::size(columns::kColumnSizes)));

        // A longer value stored before the bound stays through a change of
        // another column of its row.
        QVariant guard;
        QVERIFY(direct->value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'trg_Kq_Setup_sizes_upd'"), {}, &guard));
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER trg_Kq_Setup_sizes_upd")));
        QVERIFY(direct->exec(QStringLiteral("UPDATE Kq_Setup SET Zmbz = '%1'").arg(QString(20, QLatin1Char('z')))));
        QVERIFY(direct->exec(guard.toString()));
        QVERIFY2(exe(QStringLiteral("update Kq_Setup set Sbcd = 5, Zmbz = Zmbz")) == 0, qPrintable(msg));
        QVERIFY(exe(QStringLiteral("update Kq_Setup set Zmbz = Zmbz + 'z'")) != 0);
        QVERIFY(direct->exec(QStringLiteral("UPDATE Kq_Setup SET Zmbz = '', Sbcd = 0")));
    }

    // Each text parameter outside packets one character over its size:
    // refused by its caption. And every text a writing method takes is
    // sized, in a packet's layout or here, but for what is no stored text.
    void textParametersAreSized()
    {
        // A statement, held to the server's own limits; the var texts are
        // the method's answers (Update_Member's only compares its own).
        const QString notStored = QStringLiteral("Exe_SQL/SqlStr");
        const auto before = snapshot();
        for (const packets::TextParamSize &t : packets::kTextParamSizes) {
            const QString method = QLatin1String(t.method), param = QLatin1String(t.param);
            const MethodSpec *spec = methods::find(method);
            QVERIFY2(spec && spec->writes, t.method);
            const auto declared = std::find_if(spec->params.begin(), spec->params.end(),
                                               [&](const MethodParam &m) { return param == QLatin1String(m.name); });
            QVERIFY2(declared != spec->params.end() && declared->type == WireType::Text, qPrintable(method + QLatin1Char('/') + param));
            QString msg;
            QVERIFY(callWith(*con, method, {{param, WireValue::ofText(QString(t.size + 1, QLatin1Char('x')))}}, &msg) != 0);
            QVERIFY2(msg.contains(QStringLiteral("“%1”").arg(QString::fromUtf8(t.caption))) && msg.contains(QString::number(t.size)),
                     qPrintable(method + QStringLiteral(": ") + msg));
        }
        QVERIFY(snapshot() == before);
        for (const MethodSpec &spec : methods::table()) {
            if (!spec.writes)
                continue;
            for (int i = 1; i < spec.params.size(); ++i) {
                const MethodParam &p = spec.params[i];
                const QString key = QLatin1String(spec.name) + QLatin1Char('/') + QLatin1String(p.name);
                if (p.type != WireType::Text || p.isVar || key == notStored)
                    continue;
                QVERIFY2(packets::textParamSize(QLatin1String(spec.name), QLatin1String(p.name)),
                         qPrintable(key + QStringLiteral(" has no size")));
            }
        }
    }

    // Every writing method: one value over its declared bound (a count of
    // a packet, named as declared and in capitals, an Integer parameter, a
    // text) is refused by its caption and writes nothing; and every count
    // a writing method takes has its bound.
    void everyWriteMethodRefusesOneOverItsBound()
    {
        // What a writing method takes as a number and is no count: flags,
        // modes, identities, rates, and what the dialog shows but the
        // server does not read.
        const QSet<QString> noCount = {
            QStringLiteral("czydl/Client_Ver"), QStringLiteral("Settle_Request/Seq"), QStringLiteral("Update_DeleteDhsp/ID"),
            QStringLiteral("Update_Hyxj/ID"),
            QStringLiteral("Update_Hyjf/zt"),
            QStringLiteral("Update_Hylx/v0/Hylx_Dzl"), QStringLiteral("Update_Hylx/v0/Hylx_Sdzt"),
            QStringLiteral("Update_Ygxx/v0/mcgz"), QStringLiteral("Update_Ygxx/v0/Ygxx_zt"), QStringLiteral("Update_Ygxx/v0/Old_zt"),
            QStringLiteral("Update_Personnel/v0/Personnel_Zt"), QStringLiteral("Update_Chain/v0/zt"),
            QStringLiteral("Update_Goods/v0/Goods_Kcsp"),
            QStringLiteral("Update_Goods_Jh/v0/Kcsl"), QStringLiteral("Update_Goods_Th/v0/Kcsl"),
            QStringLiteral("Update_Member/v0/kkzt"), QStringLiteral("Update_Member/v0/M_Srzt"),
            QStringLiteral("Update_Member/v0/M_Xfje"), // an amount, held to the amount rule
            // The stored points an edit sends back and never writes; a new
            // member's are refused below zero by the method itself.
            QStringLiteral("Update_Member/v0/M_Jf"),
            QStringLiteral("Update_Member/v1/zt"), QStringLiteral("Update_Member/v2/zt"), QStringLiteral("Update_Hyxf_Hj/v1/zt"),
            QStringLiteral("Update_Hyxf_Hj/v0/Bcj"),
            QStringLiteral("Update_Hyxf_HjTf/v0/tfzt"),
            QStringLiteral("Update_Ygcz/v0/zt"), QStringLiteral("Update_Hytg/v0/zt"),
            QStringLiteral("Update_Hyxf/v0/dj_zt"), QStringLiteral("Update_Hyxf/v1/dzl"), QStringLiteral("Update_Hyxf/v1/Kcsp"),
            QStringLiteral("Update_Sjxf/v0/id"), QStringLiteral("Update_Sjxf/v0/Sysl"),
            QStringLiteral("Update_Dhsp/v1/kcsp"),
        };
        const auto before = snapshot();
        QSet<QString> walked;
        int refusals = 0;
        for (const MethodSpec &spec : methods::table()) {
            if (!spec.writes)
                continue;
            const QString method = QLatin1String(spec.name);
            for (int i = 1; i < spec.params.size(); ++i) {
                const MethodParam &p = spec.params[i];
                const QString param = QLatin1String(p.name);
                if (p.isVar) // the method's answer
                    continue;
                if (p.type == WireType::Integer) {
                    const packets::CountBound *b = packets::countBound(method, param);
                    QVERIFY2(b || noCount.contains(method + QLatin1Char('/') + param), qPrintable(method + QLatin1Char('/') + param));
                    if (!b)
                        continue;
                    QString msg;
                    QVERIFY(callWith(*con, method, {{param, WireValue::ofInt(int(b->most + 1))}}, &msg) != 0);
                    QCOMPARE(msg, packets::countBoundRefusal(*b, double(b->most + 1)));
                    ++refusals;
                    walked << method;
                } else if (p.type == WireType::Text && packets::textParamSize(method, param)) {
                    walked << method; // refused in textParametersAreSized
                } else if (p.type == WireType::Packet) {
                    for (const packets::ParamLayout &l : packets::paramLayouts()) {
                        if (method != QLatin1String(l.method) || param != QLatin1String(l.param))
                            continue;
                        walked << method; // its texts are refused in overlongTextsAreRefused
                        const QVector<FieldDef> fields = l.layouts.first()();
                        for (int f = 0; f < fields.size(); ++f) {
                            const FieldType t = fields[f].type;
                            if (t != FieldType::Integer && t != FieldType::Float)
                                continue;
                            const QString key = method + QLatin1Char('/') + param + QLatin1Char('/') + fields[f].name;
                            const packets::CountBound *b = packets::countBound(method, param, fields[f].name);
                            QVERIFY2(b || noCount.contains(key), qPrintable(key + QStringLiteral(" has no bound")));
                            if (!b)
                                continue;
                            for (const qint64 over : {b->most + 1, b->least - 1}) {
                                if (t == FieldType::Integer && over != qint64(qint32(over)))
                                    continue; // the field cannot carry it
                                for (const QString &name : {fields[f].name, fields[f].name.toUpper()}) {
                                    Packet sent = packetByName(fields, {{fields[f].name, over}});
                                    sent.fields[f].name = name;
                                    QString msg;
                                    QVERIFY2(call(method, one(param, sent), &msg) != 0, qPrintable(key));
                                    QCOMPARE(msg, packets::countBoundRefusal(*b, double(over)));
                                    ++refusals;
                                }
                            }
                        }
                    }
                }
            }
            // A writing method without parameters has nothing to bound;
            // the client's statements are held to the server's own limits,
            // and a redemption is cancelled by its identity alone.
            if (spec.params.size() > 1 && method != QLatin1String("Exe_SQL") && method != QLatin1String("Update_DeleteDhsp"))
                QVERIFY2(walked.contains(method), qPrintable(method + QStringLiteral(" has no bound")));
        }
        QVERIFY(refusals > 100);
        QVERIFY(snapshot() == before);
        static_assert(packets::countMost("Update_Hyjf", "jf") == packets::kMaxPointsChange);
        // The bounds name what exists: no bound of a field a layout lacks.
        for (const packets::CountBound &b : packets::kCountBounds) {
            if (!b.field)
                continue;
            const QVector<FieldDef> fields = packets::declaredFields(QLatin1String(b.method), QLatin1String(b.param));
            QVERIFY2(std::any_of(fields.begin(), fields.end(), [&](const FieldDef &f) { return f.name == QLatin1String(b.field); }),
                     b.field);
        }
    }

    // The days of a leave are a count too: a leave to the calendar's end on
    // a card without an expiry moves no date and is refused by its days.
    void leaveDaysAreBounded()
    {
        auto desk = server.connect(testIdentity(QStringLiteral("BOUNDS")));
        QString msg;
        QCOMPARE(callWith(*desk, QStringLiteral("czydl"), {{"U_Name", WireValue::ofText(QStringLiteral("amy"))},
                                                          {"AppID", WireValue::ofText(testIdentity(QStringLiteral("BOUNDS")))}}, &msg), 0);
        const QDate from(2026, 12, 14);
        const auto leave = [&](const char *card, const QDate &to) {
            return callWith(*desk, QStringLiteral("Update_Hyqj"),
                            {{"hykh", WireValue::ofText(QLatin1String(card))}, {"ksrq", WireValue::ofText(from.toString(Qt::ISODate))},
                             {"jsrq", WireValue::ofText(to.toString(Qt::ISODate))}, {"Chain_ID", WireValue::ofText(QStringLiteral("01"))}},
                            &msg);
        };
        const auto before = snapshot();
        for (const auto &[card, to] : {std::pair{"B01", from.addDays(rules::kMaxCount + 1)}, std::pair{"B06", QDate(9999, 12, 31)}}) {
            QVERIFY(leave(card, to) != 0);
            QCOMPARE(msg, rules::countRefusal(QStringLiteral("请假天数")));
        }
        QVERIFY(snapshot() == before);
        QCOMPARE(leave("B06", from.addDays(rules::kMaxCount)), 0);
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
        const auto bound = [](const char *method, const char *param, const char *field, double v) {
            return packets::countBoundRefusal(*packets::countBound(QLatin1String(method), QLatin1String(param), QLatin1String(field)), v);
        };
        QTest::newRow("lessons bought") << lessonPurchase("Sl") << QVariant(2000000000)
                                        << bound("Update_Sjgl", "v0", "Sl", 2000000000) << QVariant(rules::kMaxCount);
        QTest::newRow("lessons used")
            << Case{QStringLiteral("Update_Sjxf"), [](const QVariant &v) {
                        return one("v0", packetByName(packets::lessonUseFields(), {{"rq", "2026-12-14 10:00"}, {"sl", v}, {"hykh", "B01"},
                                                                                  {"U_Name", "amy"}, {"Chain_ID", "01"}, {"id", 301}}));
                    }}
            << QVariant(2000000000) << bound("Update_Sjxf", "v0", "sl", 2000000000) << QVariant();
        QTest::newRow("card type visits") << cardType("Hylx_Cs") << QVariant(2000000000)
                                          << bound("Update_Hylx", "v0", "Hylx_Cs", 2000000000) << QVariant(rules::kMaxCount);
        QTest::newRow("card type days") << cardType("Hylx_Ts") << QVariant(2000000000)
                                        << bound("Update_Hylx", "v0", "Hylx_Ts", 2000000000) << QVariant(rules::kMaxCount);
        QTest::newRow("days for points") << daysForPoints("B05") << QVariant(2000000000)
                                         << bound("Update_Dhsp", "v1", "sl", 2000000000) << QVariant();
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

    // Points the server works out itself stay within their bounds too: a
    // renewal at 0.01 yuan a point books no more than one payment may
    // (packets::kMaxBookedPoints) to the member and the introducer, and no
    // run of bookings takes a balance past what a packet Integer holds,
    // upwards (sales) or downwards (returns).
    void computedPointsStayWithinTheirBounds()
    {
        QString error;
        for (const char *sql : {
                 "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt, Hylx_Hyxf_je) values "
                 "('07', '积分卡', 0, 30, 300, 1, 0.01)",
                 "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, M_JsrID) values "
                 "('P01', '大额续费', '07', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, 'P02'),"
                 "('P02', '介绍人', '07', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
                 "('P03', '欠积分', '07', -1, 30, '2026-12-01', '2026-12-31', 0, 0, -2147483000, ''),"
                 "('P04', '早到', '08', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 2147483000, '')",
                 "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt, Hylx_Mtdjhy, Hylx_Mtdjhy_jf) values "
                 "('08', '早到卡', 0, 30, 300, 1, 5, 1000000)",
                 "insert into Goods (Goods_ID, Goods_Mc, Goods_Lx, Goods_Kcsp, Goods_Jhje, Goods_Xsje, Goods_zt) values "
                 "('S09', '课程', '00000001', 1, 0, 1, 1)",
                 "update Xtcs set Xtcs_Jsrjf = 0.01"})
            QVERIFY2(direct->exec(QString::fromUtf8(sql), {}, &error), qPrintable(error));
        const auto points = [&](const char *card) {
            QVariant v;
            direct->value(QStringLiteral("SELECT M_Jf FROM Member WHERE M_Hykh = ?"), {QLatin1String(card)}, &v);
            return v.toLongLong();
        };
        const Packet renewal = packetByName(
            packets::renewalFields(),
            {{"M_Hylx", "07"}, {"M_Cs", -1}, {"M_Ts", 60}, {"M_Kkrq", "2026-12-01"}, {"M_Dqrq", "2027-01-30"}, {"M_Jf", 0},
             {"M_Hykh", "P01"}, {"M_Hylxmc", "积分卡"}, {"Ysje", 30000000.0}, {"Ssje", 30000000.0}, {"Yhje", 0.0},
             {"U_Name", "amy"}, {"Chain_ID", "01"}, {"M_Fkfs", "现金"}, {"bz", ""}, {"fkbz", ""}, {"Old_Hylx", "07"},
             {"Old_Cs", -1}, {"Old_Ts", 30}, {"Old_Kkrq", "2026-12-01"}, {"Old_Dqrq", "2026-12-31"}});
        QString msg;
        for (int n = 1; n <= 2; ++n) {
            QVERIFY2(call(QStringLiteral("Update_Hyxf_Hj"), one("v0", renewal), &msg) == 0, qPrintable(msg));
            QCOMPARE(points("P01"), n * packets::kMaxBookedPoints);
            QCOMPARE(points("P02"), n * packets::kMaxBookedPoints);
        }
        Packet booked;
        QVERIFY(direct->query(QStringLiteral("SELECT DISTINCT Hyjfjl_bcjf FROM Hyjfjl WHERE Hyjfjl_M_Hykh = 'P01'"), {}, &booked));
        QCOMPARE(booked.rows.size(), 1);
        QCOMPARE(booked.rows[0].value(0).toLongLong(), packets::kMaxBookedPoints);

        const auto sale = [&](const char *card, double paid, qint64 jf, int mode) {
            Packets p;
            p[QStringLiteral("v0")] = packetByName(packets::saleHeaderFields(),
                                                   {{"M_Hykh", card}, {"Ssje", paid}, {"Yhje", 0.0}, {"U_Name", "amy"},
                                                    {"Chain_ID", "01"}, {"M_Fkfs", "现金"}, {"czk", 0.0}, {"jf", jf}, {"dj_zt", mode}});
            p[QStringLiteral("v1")] = packetByName(packets::saleLineFields(), {{"spid", "S09"}, {"dj", 1.0}, {"sl", 1.0}, {"dzl", 1.0},
                                                                               {"zje", 1.0}, {"ydj", 1.0}, {"Kcsp", 1}});
            return call(QStringLiteral("Update_Hyxf"), p, &msg);
        };
        // B05 holds 2,000,000,000.
        for (int n = 0; n < 2; ++n)
            QVERIFY2(sale("B05", 1, packets::kMaxBookedPoints, packets::SaleNormal) == 0, qPrintable(msg));
        QCOMPARE(points("B05"), packets::kMaxPoints);
        QVERIFY2(sale("P03", -1, -packets::kMaxBookedPoints, packets::SaleReturn) == 0, qPrintable(msg));
        QCOMPARE(points("P03"), -packets::kMaxPoints);
        // The first check-ins of the day earn their card type's points.
        QVERIFY2(call(QStringLiteral("Update_HySk"), one("v0", checkinPacket(QStringLiteral("P04"))), &msg) == 0, qPrintable(msg));
        QCOMPARE(points("P04"), packets::kMaxPoints);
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
