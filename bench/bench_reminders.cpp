// The reminder queries, timed on a studio of 100,000 members, 5,000
// lockers and 50,000 own reminders (with 300,000 visits and 20,000 lesson
// packages for the daily reminders' other lists): the reminders page's
// "所有提醒", the front desk's page 3 for one card, and each list of the
// daily reminders window, on 28 December (the birthday windows run past the
// year's end). Once through an in-process Pranaserver as the client sends
// them (the call path's probe before every call, every result loaded into
// a dataset), and once as the server's own translation of the same
// statements run directly on SQLite in this process, every value of every
// row read. Goal: the server within 3x of direct SQLite.
// Prints the figures; this is a benchmark, not a test.

#include "bench/support/BenchKit.h"
#include "contract/ServerProxy.h"
#include "members/reminders/ReminderUnion.h"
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
constexpr int kLockers = 5000;
constexpr int kReminders = 50000;
constexpr int kVisits = 300000;
constexpr int kPackages = 20000;
constexpr int kRounds = bench::kMinRounds;

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    // Expiries over two years around today, birthdays over the year (one
    // in ten lunar), lockers rented four in five, reminders of the four
    // kinds; sizes are bound as parameters (the printf patterns hold '%').
    const QList<QPair<QString, QVariantList>> steps = {
        {QStringLiteral("INSERT INTO Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) VALUES ('01', '年卡', 365, 1)"), {}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_Lxdh, "
                        "M_Money, M_zt, Chain_ID, M_Srzt, M_Csrq, M_Hjgw) SELECT printf('%08d', i), '会员' || i, 'HY' || i, '01', "
                        "-1, 365, '2025-01-01', '2025-01-01', date('2026-01-01', '+' || (i % 730) || ' days'), "
                        "printf('138%08d', i), 0, i % 20 = 7, '01', i % 10 = 3, "
                        "date('1980-01-01', '+' || (i % 7300) || ' days'), '顾问' || (i % 10) FROM n"),
         {kMembers}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Ygxx_bz, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                        "SELECT printf('Y%05d', i), '柜' || i, 50, CASE WHEN i % 5 = 0 THEN 0 ELSE 1 END, '', '01', "
                        "CASE WHEN i % 5 = 0 THEN '' ELSE printf('%08d', i * 17) END, "
                        "CASE WHEN i % 5 = 0 THEN '' ELSE date('2026-06-01', '+' || (i % 365) || ' days') END FROM n"),
         {kLockers}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Sjtx (Sjtx_Zt, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, Sjtx_Hykh, U_Name, Chain_ID) "
                        "SELECT i % 4 + 1, CASE i % 4 WHEN 0 THEN date('2026-06-01', '+' || (i % 365) || ' days') || ' 09:00' "
                        "WHEN 1 THEN '09:00' WHEN 2 THEN printf('%02d 09:00', i % 28 + 1) "
                        "ELSE strftime('%m-%d', date('2026-01-01', '+' || (i % 365) || ' days')) || ' 09:00' END, "
                        "'提醒' || i, '回访' || i, printf('%08d', (i * 7) % ?2), 'admin', '01' FROM n"),
         {kReminders, kMembers}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, U_Name) "
                        "SELECT printf('%08d', i % ?2), datetime('2026-01-01', '+' || (i % 360) || ' days'), '', 0, 0, "
                        "'总店', '01', 'admin' FROM n"),
         {kVisits, kMembers}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Sjgl (Sjgl_ID, Sjgl_Hykh, Sjgl_Dqrq, Sjgl_Sl, Sjgl_Sysl, Sjgl_Ygmc, Sjgl_Xmmc, Chain_ID) "
                        "SELECT 'L' || i, printf('%08d', i * 5), date('2026-06-01', '+' || (i % 365) || ' days'), 10, i % 4, "
                        "'教练' || (i % 20), '项目' || (i % 10), '01' FROM n"),
         {kPackages}},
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
    QString sql; // as the client sends it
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
    std::printf("database of %d members, %d lockers, %d reminders, %d visits, %d packages filled in %.1f s\n", kMembers,
                kLockers, kReminders, kVisits, kPackages, double(t.elapsed()) / 1000.0);

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);

    sqlite3 *db = bench::openDirect(s.databasePath);
    mssql::registerFunctions(db, {});

    const QDate today(2026, 12, 28);
    const reminders::Leads leads{7, 5, 7};
    // A member with a locker already overdue and a monthly reminder not due.
    const QString card = QStringLiteral("00003434");
    const std::vector<Query> queries = {
        {"page: all (所有提醒)", reminders::unionSql({today, leads})},
        {"desk page 3, one card", reminders::unionSql({today, leads, card, true})},
        {"daily: memberships", reminders::dailyMembershipSql(today, 7)},
        {"daily: lockers", reminders::dailyLockerSql(today, 5)},
        {"daily: birthdays", reminders::dailyBirthdaySql(today, 7)},
        {"daily: long absence", reminders::dailyAbsenceSql(today, 30, QStringLiteral("01"))},
        {"daily: own reminders", reminders::dailyOwnSql(today)},
        {"daily: lessons", reminders::dailyLessonSql(today, 10)},
    };

    std::printf("%-24s %8s %12s %12s %8s\n", "query", "rows", "server ms", "direct ms", "ratio");
    double dailyA = 0, dailyB = 0;
    for (const Query &q : queries) {
        const bench::SideBySide r = bench::timeSideBySide(proxy, db, q.sql, kRounds);
        if (!r.ok) {
            std::fprintf(stderr, "%s failed\n", q.name);
            return 1;
        }
        const double ratio = r.directMs > 0 ? r.serverMs / r.directMs : 0;
        if (QByteArray(q.name).startsWith("daily")) {
            dailyA += r.serverMs;
            dailyB += r.directMs;
        }
        std::printf("%-24s %8d %12.2f %12.2f %7.2fx%s\n", q.name, r.serverRows, r.serverMs, r.directMs, ratio,
                    r.serverRows == r.directRows ? "" : "  (row counts differ!)");
        bench::verdictRatio(QString::fromUtf8(q.name), r.server, r.direct, 3, r.directRows);
        if (r.serverRows != r.directRows)
            bench::verdict(QStringLiteral("%1 rows").arg(QString::fromUtf8(q.name)), false, false,
                           QStringLiteral("%1 through the server, %2 direct").arg(r.serverRows).arg(r.directRows));
    }
    std::printf("%-24s %8s %12.2f %12.2f %7.2fx\n", "daily: the six lists", "", dailyA, dailyB, dailyB > 0 ? dailyA / dailyB : 0);
    std::printf("minimum of %d interleaved rounds each; goal <= 3 x + %.2f ms each\n", kRounds, bench::kAllowanceMs);
    sqlite3_close(db);
    server.stop();
    return 0;
}
