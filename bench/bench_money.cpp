// The member payments window's queries, timed on a studio of 100,000
// members in ten branches and 1,000,000 payment-journal rows, of which the
// 300,000 membership sales also have their membership payment: one branch's
// members, the debts list with one member's detail, a month of journal, the
// year's renewal ranking and the year analysis. Each is sent exactly as the
// window sends it, once through an in-process Pranaserver as the client
// does it (the call path's probe, GetSearchData, the result loaded into a
// dataset) and once directly on SQLite in this process (the statement as
// the server translates it, every value of every row read). Both paths
// run side by side in one run. Goals: the long lists (members, journal,
// ranking) within 1.5x of direct SQLite, the short debts look and the
// analysis's few rows within 3x and 2x.
// Prints the figures; this is a benchmark, not a test.

#include "contract/ServerProxy.h"
#include "core/logic/sql/MemberSql.h"
#include "members/logic/HyjfQueries.h"
#include "platform/base/data/DataSet.h"
#include "bench/support/BenchKit.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "server/sql/MsSqlDialect.h"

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
constexpr int kJournal = 1000000;
constexpr int kRounds = bench::kMinRounds;

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    const QString members = QString::number(kMembers);
    const QString journal = QString::number(kJournal);
    const QStringList steps = {
        QStringLiteral("INSERT INTO Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) VALUES ('01', '年卡', 0, 365, 1200, 1)"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                       "INSERT INTO Chain (Chain_ID, Chain_Name) SELECT printf('%02d', i), '分店' || i FROM n"),
        // Members in ten branches; every twentieth expired.
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") + members + QStringLiteral(") "
                       "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_Lxdh, M_Money, "
                       "M_zt, M_Skcs, M_Jf, Chain_ID, M_Csrq, M_Srzt) "
                       "SELECT printf('%08d', i), '会员' || i, 'HY' || i, '01', -1, 365, '2025-01-01', '2025-01-01', "
                       "'2027-12-31', printf('138%08d', i), 100.5, CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, 10, 0, "
                       "printf('%02d', i % 10 + 1), '1990-01-01', 0 FROM n"),
        // The journal over two years, about one row a minute; three in ten are membership sales.
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ") + journal + QStringLiteral(") "
                       "INSERT INTO Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Fkfs, Hyjfjl_Bz, "
                       "U_Name, Chain_ID) "
                       "SELECT printf('%08d', (i * 7) % ") + members + QStringLiteral("), "
                       "strftime('%Y-%m-%d %H:%M:%S', '2025-01-01', '+' || (i * 63) || ' seconds'), "
                       "CASE WHEN i % 10 < 3 THEN 1 ELSE i % 8 + 2 END, 100 + i % 50, 0, '现金', '', 'admin', "
                       "printf('%02d', ((i * 7) % ") + members + QStringLiteral(") % 10 + 1) FROM n"),
        // Each membership sale's payment, some of it left owed.
        QStringLiteral("INSERT INTO Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje, "
                       "Hylxjfjl_Fkfs, U_Name, Chain_ID) "
                       "SELECT Hyjfjl_M_Hykh, Hyjfjl_Rq, '年卡', 1200, 1200 - (ID % 4) * 100, 0, '现金', 'admin', Chain_ID "
                       "FROM Hyjfjl WHERE Hyjfjl_zt = 1"),
    };
    return inTransaction(db, [&] {
        for (const QString &s : steps)
            if (!db.exec(s, {}, err))
                return false;
        return true;
    }, err) && db.exec(QStringLiteral("ANALYZE"), {}, err);
}

struct Query {
    const char *name;
    double goal;
    QStringList sql; // the statements of one look, in order
};

// The client's way for each statement: probe, query, load the dataset.
int viaServer(TServerMethods1Client &s, const QStringList &sql)
{
    int rows = 0;
    for (const QString &q : sql) {
        const int n = bench::serverRows(s, q);
        if (n < 0)
            return -1;
        rows += n;
    }
    return rows;
}

// The statements in the server's form stepped on SQLite, every value read.
struct Direct {
    QByteArray sql;
    QVariantList params;
};
int direct(sqlite3 *db, const QList<Direct> &translated)
{
    int rows = 0;
    for (const Direct &q : translated) {
        const int n = bench::directRows(db, q.sql, q.params);
        if (n < 0)
            return -1;
        rows += n;
    }
    return rows;
}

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
    std::printf("database of %d members and %d journal rows filled in %.1f s\n", kMembers, kJournal, double(t.elapsed()) / 1000.0);

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);

    sqlite3 *db = bench::openDirect(s.databasePath);
    mssql::registerFunctions(db, {});

    const QDate today(2026, 12, 14);
    const Query queries[] = {
        {"one branch's members", 1.5, {money::membersQuery(BuildMember_SQL(), QStringLiteral("03"), QString(), false, false)}},
        {"debts with one detail", 3.0, {money::debtsQuery(QString()), money::debtDetailQuery(QStringLiteral("00000070"))}},
        {"a month of journal", 1.5, {money::journalQuery(QDate(2026, 11, 1), QDate(2026, 11, 30), QString(), 0, QString())}},
        {"the year's ranking", 1.5, {money::rankingQuery(QDate(2026, 1, 1), today, QString())}},
        {"year analysis", 2.0, {money::analysisQuery(QDate(2016, 1, 1), today, 2)}},
    };
    if (app.arguments().contains(QStringLiteral("--plans")))
        for (const Query &q : queries)
            for (const QString &sql : q.sql)
                bench::printPlan(db, q.name, sql);
    std::printf("%d interleaved rounds each, judged by the minimum\n", kRounds);
    std::printf("  %-24s %8s %10s %10s %8s %6s\n", "query", "rows", "server ms", "sqlite ms", "ratio", "goal");
    for (const Query &q : queries) {
        QList<Direct> translated;
        for (const QString &sql : q.sql) {
            Direct d;
            if (!bench::serverForm(sql, &d.sql, &d.params)) {
                std::fprintf(stderr, "%s cannot be translated\n", q.name);
                return 1;
            }
            translated << d;
        }
        int rowsServer = 0, rows = 0;
        const std::vector<bench::Rounds> r = bench::interleave(kRounds, {
            [&] { return (rowsServer = viaServer(proxy, q.sql)) >= 0; },
            [&] { return (rows = direct(db, translated)) >= 0; },
        });
        if (r.size() != 2)
            return 1;
        const double a = r[0].minMs(), b = r[1].minMs();
        std::printf("  %-24s %8d %10.1f %10.1f %7.2fx %5.1fx\n", q.name, rows, a, b, b > 0 ? a / b : 0, q.goal);
        bench::verdictRatio(QString::fromUtf8(q.name), r[0], r[1], q.goal, rows);
        if (rowsServer != rows)
            bench::verdict(QStringLiteral("%1 rows").arg(QString::fromUtf8(q.name)), false, false,
                           QStringLiteral("%1 through the server, %2 direct").arg(rowsServer).arg(rows));
    }
    sqlite3_close(db);
    server.stop();
    return 0;
}
