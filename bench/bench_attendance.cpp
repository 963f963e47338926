// The attendance summary for a year, timed on a chain of 100 working staff
// over five branches with two work periods, a sign-in and a sign-out per
// period and working day (about 104,000 punches) and some leave, in the
// admin scope (every branch). Once as the summary page runs it: its three
// queries (staff, leaves, punches) through an in-process Pranaserver with
// the call path's probe before each and every result loaded into a
// dataset, then the sheet built from them; and once as the server's own
// translation of the same three queries run directly on SQLite in this
// process, every value read. Goals: the three queries within 1.5x of the
// same SQL run directly; the page (queries plus the client's sheet build,
// the same on both sides) within 3x. Prints the figures; this is a
// benchmark, not a test.

#include "backoffice/attendance/SummarySheet.h"
#include "bench/support/BenchKit.h"
#include "contract/ServerProxy.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/wire/Codec.h"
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

constexpr int kStaff = 100;
// Twice the least: a round of the server's side runs on two threads (the
// client's and a worker), and takes more rounds than one thread to meet a
// round that neither was disturbed in.
constexpr int kRounds = 2 * bench::kMinRounds;

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    const QString days = QStringLiteral("d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i + 1 < 365)");
    const QString staff = QStringLiteral("s(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM s WHERE j + 1 < ?1)");
    auto punches = [&](const char *period, const char *on, const char *off, const char *kind, const char *time) {
        return QStringLiteral(
                   "WITH RECURSIVE %1, %2 INSERT INTO Kq_Ygqkjl (Personnel_Mc, Ygqkjl_zt, Ygqkjl_rq, Ygqkjl_Sd, "
                   "Ygqkjl_Sbsj, Ygqkjl_Xbsj, Ygqkjl_CdZdsj, U_Name, Chain_ID, Ygqkjl_QdQt) "
                   "SELECT '员工' || j, CASE WHEN (i + j) % 17 = 0 THEN '迟到' ELSE '正常' END, "
                   "date('2025-01-01', '+' || i || ' days') || ' %3', '%4', '%5', '%6', 0, 'admin', "
                   "printf('%02d', j % 5 + 1), '%7' FROM d, s "
                   "WHERE strftime('%w', date('2025-01-01', '+' || i || ' days')) NOT IN ('0', '6') "
                   "AND (i * 7 + j) % 23 <> 0")
            .arg(days, staff, QString::fromLatin1(time), QString::fromUtf8(period), QString::fromLatin1(on),
                 QString::fromLatin1(off), QString::fromUtf8(kind));
    };
    const QList<QPair<QString, QVariantList>> steps = {
        {QStringLiteral("DELETE FROM Kq_Sbsd"), {}},
        {QStringLiteral("INSERT INTO Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, "
                        "Sbsd_Gzr) VALUES ('上午班', '08:00:00', '12:00:00', '07:00:00', '10:00:00', '11:00:00', '13:00:00', 0.5), "
                        "('下午班', '13:00:00', '17:00:00', '12:30:00', '14:00:00', '16:00:00', '18:00:00', 0.5)"),
         {}},
        {QStringLiteral("UPDATE Kq_Setup SET Zmsj = '0000011'"), {}},
        {QStringLiteral("WITH RECURSIVE %1 INSERT INTO Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, "
                        "Personnel_Zt, Chain_Name) SELECT '员工' || j, 'yg' || j, '教练', printf('139%08d', j), 0, "
                        "'分店' || (j % 5 + 1) FROM s")
             .arg(staff),
         {kStaff}},
        {punches("上午班", "08:00:00", "12:00:00", "签到", "07:58:00"), {kStaff}},
        {punches("上午班", "08:00:00", "12:00:00", "签退", "12:01:00"), {kStaff}},
        {punches("下午班", "13:00:00", "17:00:00", "签到", "12:58:00"), {kStaff}},
        {punches("下午班", "13:00:00", "17:00:00", "签退", "17:01:00"), {kStaff}},
        // Four leaves a person over the year, two or three days each.
        {QStringLiteral("WITH RECURSIVE q(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM q WHERE k + 1 < 4), %1 "
                        "INSERT INTO Kq_Ygqj (Ygqj_Ygmc, Ygqj_ksrq, Ygqj_jsrq, Ygqj_Ts, Ygqj_lx, Chain_ID) "
                        "SELECT '员工' || j, date('2025-01-06', '+' || (k * 90 + j % 60) || ' days') || ' 08:00:00', "
                        "date('2025-01-06', '+' || (k * 90 + j % 60 + 2) || ' days') || ' 12:00:00', 2.5, "
                        "CASE WHEN k % 2 = 0 THEN '病假' ELSE '事假' END, printf('%02d', j % 5 + 1) FROM q, s")
             .arg(staff),
         {kStaff}},
    };
    return inTransaction(db, [&] {
        for (const auto &s : steps)
            if (!db.exec(s.first, s.second, err))
                return false;
        return true;
    }, err) && db.exec(QStringLiteral("ANALYZE"), {}, err);
}

// Through the server as the page's call path sends it: probe, query, dataset.
bool viaServer(TServerMethods1Client &s, const QString &sql, DataSet &ds)
{
    s.EchoString(QString());
    QString msg;
    Packet p;
    int status;
    {
        // As Select_SQL reads a query: the rows stay in their wire form
        // and the dataset decodes each on its first use.
        codec::KeepPacketsInWireForm wireForm;
        status = s.GetSearchData(msg, sql, p);
    }
    if (status != 0) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(msg));
        return false;
    }
    ds.loadPacket(std::move(p));
    return true;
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
    std::printf("database filled in %.1f s\n", double(t.elapsed()) / 1000.0);

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);
    sqlite3 *db = bench::openDirect(s.databasePath);
    mssql::registerFunctions(db, {});

    // The reference lists the page loads once when it is made.
    DataSet periods, types, items, rules;
    if (!viaServer(proxy, summary::periodsSql(), periods) || !viaServer(proxy, summary::leaveTypesSql(), types)
        || !viaServer(proxy, summary::itemsSql(), items) || !viaServer(proxy, summary::rulesSql(), rules))
        return 1;
    const summary::SheetReference ref = summary::referenceFrom(periods, types, items, rules);

    const QDate from(2025, 1, 1), to(2025, 12, 31);
    const summary::Scope scope{true, QStringLiteral("01"), QStringLiteral("总店"), QString()};
    const QString sqls[3] = {summary::staffSql(scope), summary::leavesSql(scope, from, to),
                             summary::punchesSql(scope, from, to)};
    QByteArray direct[3];
    QVariantList params[3];
    for (int i = 0; i < 3; ++i)
        if (!bench::serverForm(sqls[i], &direct[i], &params[i]))
            return 1;
    int rows[3] = {}, directRows[3] = {};
    int sheetRows = 0, cells = 0;
    DataSet lists[3];
    // Each round: the three queries through the server, the sheet built
    // from what they loaded, the three directly.
    const std::vector<bench::Rounds> r = bench::interleave(kRounds, {
        [&] {
            for (int i = 0; i < 3; ++i)
                if (!viaServer(proxy, sqls[i], lists[i]))
                    return false;
            return true;
        },
        [&] {
            const summary::Sheet sheet = summary::buildSheet(ref, lists[0], lists[1], lists[2], from, to);
            DataSet cds;
            summary::fillSummary(sheet, cds);
            for (int i = 0; i < 3; ++i)
                rows[i] = lists[i].recordCount();
            sheetRows = cds.recordCount();
            cells = sheetRows * int(sheet.days.size());
            return true;
        },
        [&] {
            for (int i = 0; i < 3; ++i)
                if ((directRows[i] = bench::directRows(db, direct[i], params[i])) < 0)
                    return false;
            return true;
        },
    });
    if (r.size() != 3)
        return 1;
    const bench::Rounds &server3 = r[0], &build = r[1], &direct3 = r[2];
    const int allRows = directRows[0] + directRows[1] + directRows[2];
    // The page on either side: the queries plus the same build, round by round.
    bench::Rounds pageServer, pageDirect;
    for (size_t i = 0; i < build.samples.size(); ++i) {
        const bench::Sample &b = build.samples[i];
        pageServer.add({server3.samples[i].wallMs + b.wallMs, server3.samples[i].cpuMs + b.cpuMs});
        pageDirect.add({direct3.samples[i].wallMs + b.wallMs, direct3.samples[i].cpuMs + b.cpuMs});
    }
    const double ma = server3.minMs(), mb = build.minMs();
    std::printf("rows: %d staff, %d leaves, %d punches (direct: %d, %d, %d); sheet %d rows x %d days = %d cells\n",
                rows[0], rows[1], rows[2], directRows[0], directRows[1], directRows[2], sheetRows, cells / std::max(1, sheetRows),
                cells);
    std::printf("%-40s %s\n", "step (interleaved rounds)", "");
    std::printf("%-40s %s\n", "three queries through the server", qPrintable(bench::describe(server3, allRows)));
    std::printf("%-40s %s\n", "sheet build (buildSheet + fillSummary)", qPrintable(bench::describe(build)));
    std::printf("%-40s %s\n", "three queries directly on SQLite", qPrintable(bench::describe(direct3, allRows)));
    std::printf("the build's share of the page: %.0f %%\n", 100.0 * mb / (ma + mb));
    bench::verdictRatio(QStringLiteral("three queries"), server3, direct3, 1.5, allRows);
    bench::verdictRatio(QStringLiteral("page (queries + build)"), pageServer, pageDirect, 3);
    bool same = true;
    for (int i = 0; i < 3; ++i)
        same = same && rows[i] == directRows[i];
    bench::verdict(QStringLiteral("row counts"), same, false, QStringLiteral("%1/%2/%3 through the server, %4/%5/%6 direct")
                   .arg(rows[0]).arg(rows[1]).arg(rows[2]).arg(directRows[0]).arg(directRows[1]).arg(directRows[2]));
    sqlite3_close(db);
    server.stop();
    return 0;
}
