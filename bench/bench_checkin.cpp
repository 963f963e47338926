// The front desk's main road, timed on a studio of 100,000 members and
// 1,000,000 visits: a swipe looks the member up, fills the panel (locker,
// notice, visit list), runs the check chain (leave, time window) and
// checks the member in. Once through an in-process Pranaserver, exactly
// as the client sends it (every call preceded by the call path's probe,
// every result loaded into a dataset), and once as the same statements
// run directly on SQLite in this process. Goals: the server within 3x of
// direct SQLite and the whole round trip's p95 under 20 ms, judged by the
// least disturbed of interleaved rounds. The door terminal's
// chain is timed beside it: the same calls with an empty Sk_Bz, then the
// re-read of the visits left and the visit list reloaded.
// Prints the figures; this is a benchmark, not a test.

#include "contract/ServerProxy.h"
#include "core/logic/sql/MemberSql.h"
#include "contract/packets/CheckinPacket.h"
#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/wire/Codec.h"
#include "bench/support/BenchKit.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kMembers = 100000;
constexpr int kVisits = 1000000;
constexpr int kRounds = 1000;

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

// The member of round i, spread over the whole table.
QString cardOfRound(int i) { return cardNo(int((qint64(i) * 7919) % kMembers)); }

// The base member query as the client builds it (SQL Server dialect).
const QString kMemberSql = BuildMember_SQL();

// The same query written for SQLite, for the direct path.
const char kMemberSqlite[] =
    "select M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Fkfs, M_Lxdh, M_Mm, M_Jf, M_Zjhm, M_Xb, "
    "M_Lxdz, M_Money, M_Jsjl, M_Hjgw, M_Jsxq, M_Ygbh, M_JsrID, M_JsrMc, M_Xxly, M_Bz, M_Kkrq, M_Dqrq, M_Idkh, "
    "M_zt, Hylx_Mc, M_Srzt, M_Csrq, Chain.Chain_Name, M_Xfje, M_Skcs, "
    "case M_zt when 0 then '可用' when 1 then '到期' when 2 then '禁用' else '' end as ztsm, "
    "(case when M_Srzt = 0 then '公历' else '农历' end) || ifnull(M_Csrq, '') as Csrq, "
    "case when M_Cs = -1 then '不限' else cast(M_Cs as text) end as Cssm, "
    "Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_Dzl, Member.Chain_ID, "
    "M_Ssje, OpenID, NickName "
    "from Member inner join Hylx on Hylx.Hylx_ID = Member.M_Hylx "
    "inner join Chain on Member.Chain_ID = Chain.Chain_ID where 1=1 and M_Hykh = ?1";

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    const QString members = QString::number(kMembers);
    const QString visits = QString::number(kVisits);
    const QStringList steps = {
        QStringLiteral("INSERT INTO Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, "
                       "Hylx_Sd_Cs, Hylx_Mtdjhy, Hylx_Mtdjhy_jf, Hylx_zt) "
                       "VALUES ('01', '年卡', 0, 365, 1200, 1, 1, '00:00', '23:59', 0, 10, 5, 1)"),
        // Members: visits to spare, a year's card, every tenth with a phone-like number.
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") + members + QStringLiteral(") "
                       "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_Lxdh, M_Money, "
                       "M_zt, M_Skcs, M_Jf, Chain_ID, M_Csrq, M_Srzt) "
                       "SELECT printf('%08d', i), '会员' || i, 'HY' || i, '01', 1000000, 365, '2025-01-01', '2025-01-01', "
                       "'2099-12-31', printf('138%08d', i), 100.5, 0, 10, 0, '01', '1990-01-01', 0 FROM n"),
        // A million visits over the past year, ten per member, ids rising with time.
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") + visits + QStringLiteral(") "
                       "INSERT INTO Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, U_Name, Sk_Jsjl, Sk_Bz) "
                       "SELECT printf('%08d', (i * 7) % ") + members + QStringLiteral("), strftime('%Y-%m-%d %H:%M:%S', '2025-12-01', '+' || (i * 28) || ' seconds'), "
                       "'', 0, 1, '总店', '01', 'admin', '', '后台' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") + members + QStringLiteral(") "
                       "INSERT INTO Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) "
                       "SELECT printf('%08d', i), '2025-01-01 10:00:00', '年卡', 1200, 1200 - (i % 3) * 100, 0 FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 5000) "
                       "INSERT INTO Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                       "SELECT printf('Y%04d', i), '柜' || i, 50, 1, '01', printf('%08d', i * 20), '2027-06-30' FROM n"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < 20000) "
                       "INSERT INTO Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts) "
                       "SELECT printf('%08d', i * 5), '2026-01-01 10:00', '2026-02-01', '2026-02-15', 14 FROM n"),
    };
    return inTransaction(db, [&] {
        for (const QString &s : steps)
            if (!db.exec(s, {}, err))
                return false;
        return true;
    }, err) && db.exec(QStringLiteral("ANALYZE"), {}, err);
}

// ---- the server path --------------------------------------------------------

struct Desk {
    Desk(TServerMethods1Client &proxy, RpcClient &connection) : s(proxy), con(connection) {}
    TServerMethods1Client &s;
    RpcClient &con;
    DataSet lookup, visits, locker;
    // Where the time goes: the probes, the look-ups and lists, and the
    // business calls (notice, checks, check-in), summed over the rounds.
    double probeMs = 0, selectMs = 0, methodMs = 0;
    int probes = 0;

    // The call path's probe: skipped while the connection answered a
    // moment ago and shows no hang-up (Test_Net).
    void probe()
    {
        if (con.answeredWithin(RpcClient::kKnownAliveMs))
            return;
        QElapsedTimer t;
        t.start();
        s.EchoString(QString());
        probeMs += double(t.nsecsElapsed()) / 1e6;
        ++probes;
    }

    template <typename F>
    int timed(double &into, F call)
    {
        QElapsedTimer t;
        t.start();
        const int status = call();
        into += double(t.nsecsElapsed()) / 1e6;
        return status;
    }

    bool select(const QString &sql, DataSet &into)
    {
        probe();
        QString msg;
        Packet p;
        const int status = timed(selectMs, [&] {
            codec::KeepPacketsInWireForm wireForm; // as Select_SQL reads it
            const int st = s.GetSearchData(msg, sql, p);
            if (st == 0)
                into.loadPacket(std::move(p));
            return st;
        });
        if (status != 0) {
            std::fprintf(stderr, "query failed: %s\n", qPrintable(msg));
            return false;
        }
        return true;
    }

    bool roundTrip(const QString &card, bool door = false)
    {
        const QString q = QuotedStr(card);
        // Swipe: exact card number.
        if (!select(kMemberSql + QStringLiteral(" and M_Hykh=%1").arg(q), lookup) || lookup.recordCount() != 1)
            return false;
        // Panel: locker, notice, visit list.
        if (!select(QStringLiteral("select top 1 Ygxx_ID, Ygxx_Dqrq from Ygxx where Ygxx_Hykh=%1").arg(q), locker))
            return false;
        QString msg, notice;
        probe();
        if (timed(methodMs, [&] {
                return s.Get_Tsxx(msg, notice, card, locker.recordCount() ? locker.asString(QStringLiteral("Ygxx_Dqrq")) : QString());
            }) != 0)
            return false;
        if (!select(QStringLiteral("select Sk_Rq, Chain_Name, Sk_Zt, case when Sk_Zt=0 then '进场' else '退场' end as ztsm "
                                   "from Member_Sk where M_Hykh=%1 order by ID desc").arg(q), visits))
            return false;
        // Check chain and check-in.
        bool free = false, usable = false;
        QString refusal;
        probe();
        if (timed(methodMs, [&] { return s.Select_Hyqj(msg, card, free); }) != 0 || !free)
            return false;
        probe();
        if (timed(methodMs, [&] { return s.Select_Yxsd(msg, card, usable, refusal); }) != 0 || !usable)
            return false;
        Packet jsdj;
        jsdj.fields = packets::checkinFields();
        jsdj.rows << PacketRow{card, lookup.asString(QStringLiteral("M_Jsjl")), QStringLiteral("admin"), QStringLiteral("总店"),
                               QStringLiteral("01"), false, door ? QString() : packets::checkinSourceFrontDesk()};
        probe();
        if (timed(methodMs, [&] { return s.Update_HySk(msg, jsdj); }) != 0) {
            std::fprintf(stderr, "check-in refused: %s\n", qPrintable(msg));
            return false;
        }
        if (!door)
            return true;
        // The door reads the visits left back and reloads the visit list.
        return select(QStringLiteral("select M_Cs from Member where M_Hykh=%1").arg(q), locker)
            && select(QStringLiteral("select Sk_Rq, Chain_Name, Sk_Zt, case when Sk_Zt=0 then '进场' else '退场' end as ztsm "
                                     "from Member_Sk where M_Hykh=%1 order by ID desc").arg(q), visits);
    }
};

// ---- the direct path --------------------------------------------------------

class Direct {
public:
    explicit Direct(sqlite3 *db) : m_db(db) {}

    // Runs one statement with text parameters, touching every value of
    // every row as a dataset load would; returns the row count.
    int run(const char *sql, std::initializer_list<QByteArray> params = {})
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "direct: %s\n", sqlite3_errmsg(m_db));
            return -1;
        }
        int i = 1;
        for (const QByteArray &p : params)
            sqlite3_bind_text(st, i++, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        int rows = 0;
        m_last.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char *t = sqlite3_column_text(st, c);
                if (rows == 0)
                    m_last << (t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString());
            }
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }
    QString first(int col) const { return col < m_last.size() ? m_last[col] : QString(); }

    bool roundTrip(const QString &card, const QString &now, bool door = false)
    {
        const QByteArray c = card.toUtf8();
        const QByteArray today = now.left(10).toUtf8();
        const QByteArray tomorrow = QDate::fromString(now.left(10), QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray ts = now.toUtf8();
        if (run(kMemberSqlite, {c}) != 1)
            return false;
        run("select Ygxx_ID, Ygxx_Dqrq from Ygxx where Ygxx_Hykh = ?1 limit 1", {c});
        // Notice.
        run("SELECT M_Dqrq, M_Cs, (SELECT coalesce(sum(Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje), 0) FROM Hylxjfjl "
            "WHERE Hylxjfjl_M_Hykh = Member.M_Hykh) FROM Member WHERE M_Hykh = ?1", {c});
        run("SELECT Xtcs_Hydqtx, Xtcs_Ygdqtx FROM Xtcs LIMIT 1");
        run("select Sk_Rq, Chain_Name, Sk_Zt, case when Sk_Zt=0 then '进场' else '退场' end as ztsm "
            "from Member_Sk where M_Hykh = ?1 order by ID desc", {c});
        // Leave and window checks.
        run("SELECT 1 FROM Member WHERE M_Hykh = ?1", {c});
        run("SELECT Hyqj_End FROM Hyqj WHERE Hyqj_Hykh = ?1 AND Hyqj_Begin <> '' AND Hyqj_Begin <= ?2 AND Hyqj_End > ?2 "
            "ORDER BY Hyqj_End DESC LIMIT 1", {c, today});
        const char *memberState = "SELECT M_zt, M_Cs, M_Kkrq, M_Dqrq, M_Hylx, M_Ygbh, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, "
                                  "Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_Mtdjhy, Hylx_Mtdjhy_jf "
                                  "FROM Member LEFT JOIN Hylx ON Hylx.Hylx_ID = Member.M_Hylx WHERE M_Hykh = ?1";
        run(memberState, {c});
        // The check-in, statement for statement as the server runs it.
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        run(memberState, {c});
        run("SELECT Xtcs_Sksj FROM Xtcs LIMIT 1");
        run("SELECT Hyqj_End FROM Hyqj WHERE Hyqj_Hykh = ?1 AND Hyqj_Begin <> '' AND Hyqj_Begin <= ?2 AND Hyqj_End > ?2 "
            "ORDER BY Hyqj_End DESC LIMIT 1", {c, today});
        run("SELECT count(*) FROM Member_Sk WHERE M_Hykh = ?1 AND Sk_Zt = 0 AND Sk_Rq >= ?2 AND Sk_Rq < ?3", {c, today, tomorrow});
        run("SELECT count(*) FROM (SELECT DISTINCT s.M_Hykh FROM Member_Sk s JOIN Member b ON b.M_Hykh = s.M_Hykh "
            "WHERE s.Sk_Rq >= ?2 AND s.Sk_Rq < ?3 AND s.Sk_Zt = 0 AND b.M_Hylx = '01' AND s.M_Hykh <> ?1 LIMIT 10)",
            {c, today, tomorrow});
        run("INSERT INTO Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, U_Name, Sk_Jsjl, Sk_Bz) "
            "VALUES (?1, ?2, '', 0, 0, '总店', '01', 'admin', '', ?3)", {c, ts, door ? QByteArray("") : QByteArray("后台")});
        run("UPDATE Member SET M_Skcs = M_Skcs + 1, M_Cs = CASE WHEN M_Cs = -1 THEN -1 ELSE M_Cs - 1 END "
            "WHERE M_Hykh = ?1 AND (M_Cs = -1 OR M_Cs > 0)", {c});
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        if (door) {
            run("select M_Cs from Member where M_Hykh = ?1", {c});
            run("select Sk_Rq, Chain_Name, Sk_Zt, case when Sk_Zt=0 then '进场' else '退场' end as ztsm "
                "from Member_Sk where M_Hykh = ?1 order by ID desc", {c});
        }
        return true;
    }

private:
    sqlite3 *m_db;
    QStringList m_last;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const ServerSettings s = bench::loopbackSettings(dir.path());
    QElapsedTimer t;
    t.start();
    if (!bench::prepareDatabase(s, fill))
        return 1;
    std::printf("database of %d members and %d visits filled in %.1f s\n", kMembers, kVisits, double(t.elapsed()) / 1000.0);

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);
    QString msg;
    Desk desk(proxy, con);

    sqlite3 *direct = bench::openDirect(s.databasePath);
    sqlite3_exec(direct, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    Direct local(direct);

    // Warm both paths on members the timed rounds do not use.
    for (int i = 0; i < 50; ++i) {
        desk.roundTrip(cardNo(kMembers - 1 - i));
        local.roundTrip(cardNo(kMembers - 101 - i), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    // Interleaved, so that both paths see the same database growth and
    // the same machine load, in rounds of kPerRound: a round's figure is
    // its mean round trip, its p95 beside it.
    constexpr int kCallRounds = 10, kPerRound = kRounds / kCallRounds;
    int failures = 0;
    auto now = [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); };
    auto timedRound = [&](bench::CallRounds &into, int first, const std::function<bool(int)> &call) {
        std::vector<double> calls;
        bench::Stopwatch round;
        for (int i = first; i < first + kPerRound; ++i) {
            bench::Stopwatch w;
            failures += !call(i);
            calls.push_back(w.elapsed().wallMs);
        }
        into.add(calls, round.elapsed());
    };
    bench::CallRounds viaServer, viaSqlite;
    desk.probeMs = desk.selectMs = desk.methodMs = 0;
    desk.probes = 0;
    for (int r = 0; r < kCallRounds; ++r) {
        timedRound(viaServer, r * kPerRound, [&](int i) { return desk.roundTrip(cardOfRound(i)); });
        timedRound(viaSqlite, r * kPerRound, [&](int i) { return local.roundTrip(cardOfRound(i + kRounds), now()); });
    }
    const double splitProbe = desk.probeMs / kRounds, splitSelect = desk.selectMs / kRounds,
                 splitMethod = desk.methodMs / kRounds;
    const int probesSent = desk.probes;
    // The door's chain on other members, interleaved the same way.
    bench::CallRounds doorServer, doorSqlite;
    for (int r = 0; r < kCallRounds; ++r) {
        timedRound(doorServer, r * kPerRound, [&](int i) { return desk.roundTrip(cardOfRound(i + 2 * kRounds), true); });
        timedRound(doorSqlite, r * kPerRound, [&](int i) { return local.roundTrip(cardOfRound(i + 3 * kRounds), now(), true); });
    }
    sqlite3_close(direct);
    server.stop();

    std::printf("swipe -> look-up -> panel (locker, notice, visit list) -> leave and window checks -> check-in\n");
    std::printf("%d round trips each in %d interleaved rounds, %d failed\n", kRounds, kCallRounds, failures);
    bench::verdict(QStringLiteral("no failed round trip"), failures == 0, false, QString::number(failures));
    bench::verdictRatio(QStringLiteral("desk round trip"), viaServer.perCall, viaSqlite.perCall, 3, 1, "round trip");
    bench::verdictLimit(QStringLiteral("desk round trip p95"), viaServer.p95, 20);
    std::printf("  parts of a round: look-up and lists (4 GetSearchData, into datasets) %.3f ms, notice, checks and "
                "check-in (4 methods) %.3f ms, probes %.3f ms (%d sent in %d rounds), the rest %.3f ms\n",
                splitSelect, splitMethod, splitProbe, probesSent, kRounds,
                qMax(0.0, viaServer.perCall.medianMs() - splitSelect - splitMethod - splitProbe));
    std::printf("door: swipe -> look-up -> panel -> leave and window checks -> check-in -> visits left -> visit list\n");
    bench::verdictRatio(QStringLiteral("door round trip"), doorServer.perCall, doorSqlite.perCall, 3, 1, "round trip");
    bench::verdictLimit(QStringLiteral("door round trip p95"), doorServer.p95, 20);
    return failures == 0 ? 0 : 1;
}
