// The private-lesson page's queries, timed on a studio of 100,000 members
// with 200,000 lesson packages and 1,000,000 lesson uses: the purchases
// summary and detail for a year, one summary row's purchases, and the
// member page's three lists. Once through an in-process Pranaserver as the
// client sends them (the call path's probe before every call, every result
// loaded into a dataset as Select_SQL loads it), and once as the server's own translation of the
// same statements run directly on SQLite in this process, every value of
// every row read. Goal: each of the page's lists within 1.5x of direct
// SQLite.
// Prints the figures; this is a benchmark, not a test.

#include "contract/ServerProxy.h"
#include "core/logic/lessons/LessonSql.h"
#include "core/logic/sql/MemberSql.h"
#include "bench/support/BenchKit.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "server/sql/MsSqlDialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kMembers = 100000;
constexpr int kPackages = 200000;
constexpr int kUses = 1000000;
constexpr int kRounds = bench::kMinRounds;

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    // Sizes are bound as parameters: the printf patterns hold '%' signs.
    const QList<QPair<QString, QVariantList>> steps = {
        {QStringLiteral("INSERT INTO Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) VALUES ('01', '年卡', 365, 1)"), {}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_Lxdh, "
                        "M_Money, M_zt, Chain_ID, M_Csrq) SELECT printf('%08d', i), '会员' || i, 'HY' || i, '01', -1, 365, "
                        "'2025-01-01', '2025-01-01', '2099-12-31', printf('138%08d', i), 0, 0, '01', '1990-01-01' FROM n"),
         {kMembers}},
        // Two packages for most members (every tenth none, so that the
        // lists of members without one are not empty), over two years,
        // twenty coaches and ten items.
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Sjgl (Sjgl_ID, Sjgl_jrrq, Sjgl_Gmrq, Sjgl_Dqrq, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Dj, "
                        "Sjgl_Sl, Sjgl_Sysl, Sjgl_Fkfs, Sjgl_Ssje, Sjgl_Bz, U_Name, Chain_ID, Sjgl_Zt) "
                        "SELECT 'L' || i, '2025-01-01 10:00:00', date('2025-01-01', '+' || (i % 730) || ' days'), '', "
                        "printf('%08d', ((i / 2) % 90000) / 9 * 10 + ((i / 2) % 90000) % 9), '教练' || (i % 20), "
                        "'项目' || (i % 10), 100, 10, 10 - i % 6, '现金', 1000, '', 'admin', '01', '购买' FROM n"),
         {kPackages}},
        // Uses of the first packages' members only, so that some bought
        // and never used.
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Sjxf (Sjxf_rq, Sjxf_Hykh, Sjxf_Xmmc, Sjxf_Sl, Sjxf_Jsjl, Sjxf_Sysl, Sjxf_Bz, U_Name, Chain_ID) "
                        "SELECT '2026-01-01 10:00', printf('%08d', (i % 45000) / 9 * 10 + (i % 45000) % 9), '项目1', 1, "
                        "'教练1', 5, '', 'admin', '01' FROM n"),
         {kUses}},
    };
    return inTransaction(db, [&] {
        for (const auto &s : steps)
            if (!db.exec(s.first, s.second, err))
                return false;
        return true;
    }, err) && db.exec(QStringLiteral("ANALYZE"), {}, err);
}

struct Query {
    const char *name;
    QString sql;      // as the client sends it
    bool goal = true; // under the lists' goal; a one-row look-up is all round-trip cost and only shown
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
    std::printf("database of %d members, %d packages and %d uses filled in %.1f s\n", kMembers, kPackages, kUses,
                double(t.elapsed()) / 1000.0);

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);

    sqlite3 *db = bench::openDirect(s.databasePath);
    mssql::registerFunctions(db, {});

    const lessons::PageFilter year{QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")};
    const QString memberSql = BuildMember_SQL();
    const QString chain = QStringLiteral("01");
    const std::vector<Query> queries = {
        {"summary, a year", lessons::summarySql(year)},
        {"detail, a year", lessons::detailSql(year)},
        {"one member's purchases", lessons::cardPurchasesSql(QStringLiteral("00004711"), year.from, year.to), false},
        {"members who bought", lessons::memberPageSql(memberSql, chain, QString(), lessons::MemberList::Bought)},
        {"members who never bought", lessons::memberPageSql(memberSql, chain, QString(), lessons::MemberList::NeverBought)},
        {"bought, never used", lessons::memberPageSql(memberSql, chain, QString(), lessons::MemberList::BoughtNeverUsed)},
    };

    if (app.arguments().contains(QStringLiteral("--plans")))
        for (const Query &q : queries)
            bench::printPlan(db, q.name, q.sql);
    std::printf("%-26s %8s %12s %12s %8s\n", "query", "rows", "server ms", "direct ms", "ratio");
    for (const Query &q : queries) {
        const bench::SideBySide r = bench::timeSideBySide(proxy, db, q.sql, kRounds);
        if (!r.ok) {
            std::fprintf(stderr, "%s failed\n", q.name);
            return 1;
        }
        const double ratio = r.directMs > 0 ? r.serverMs / r.directMs : 0;
        std::printf("%-26s %8d %12.2f %12.2f %7.2fx%s%s\n", q.name, r.serverRows, r.serverMs, r.directMs, ratio,
                    q.goal ? "" : "  (not under the goal)", r.serverRows == r.directRows ? "" : "  (row counts differ!)");
        if (q.goal)
            bench::verdictRatio(QString::fromUtf8(q.name), r.server, r.direct, 1.5, r.directRows);
        if (r.serverRows != r.directRows)
            bench::verdict(QStringLiteral("%1 rows").arg(QString::fromUtf8(q.name)), false, false,
                           QStringLiteral("%1 through the server, %2 direct").arg(r.serverRows).arg(r.directRows));
    }
    std::printf("minimum of %d interleaved rounds each; goal for the page's lists <= 1.5 x direct\n", kRounds);
    sqlite3_close(db);
    server.stop();
    return 0;
}
