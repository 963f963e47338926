// Measures what sessions that have read a large database file keep of it
// while they stay open and idle: each connection reads the file through a
// map of its own, and every page it has read through that map keeps an
// entry in the process's page tables (and counts in its resident file
// pages) for as long as the map stays. By default 200 sessions on a
// 512 MB file (--sessions N, --mb M); each session scans the whole file
// once, a few at a time, then all stay signed in while the process's
// page tables are read. Goal: the idle sessions' page tables within 32 MB
// (a map kept whole would take 2 KB a session for every megabyte read:
// 200 sessions on 2 GB, 800 MB). Beside it, one session's scan against
// SQLite used directly with the same map, so that the price of making the
// map again shows.
// Prints the figures; this is a benchmark, not a test.

#include "bench/support/BenchKit.h"
#include "contract/ServerProxy.h"
#include "platform/base/config/ProcStatus.h"
#include "server/ServerApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace {

constexpr int kRowBytes = 3000;
const QString kScan = QStringLiteral("select count(*) as n from BigFile where b is not null");


double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

bool fillFile(const QString &path, int megabytes, QString *error)
{
    sqlite3 *db = bench::openDirect(path);
    const qint64 rows = qint64(megabytes) * 1024 * 1024 / (kRowBytes + 100);
    const QByteArray sql = QStringLiteral("create table BigFile (id integer primary key, b blob);"
                                          "insert into BigFile (b) with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                          "select randomblob(%2) from n;")
                               .arg(rows)
                               .arg(kRowBytes)
                               .toUtf8();
    char *msg = nullptr;
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) == SQLITE_OK;
    if (!ok)
        *error = QString::fromUtf8(msg);
    sqlite3_free(msg);
    sqlite3_close(db);
    return ok;
}

bool scan(TServerMethods1Client &proxy)
{
    QString msg;
    Packet p;
    return proxy.GetSearchData(msg, kScan, p) == 0 && p.rows.size() == 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int sessions = 200;
    int megabytes = 512;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sessions"))
            sessions = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--mb"))
            megabytes = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    ServerSettings s = bench::loopbackSettings(dir.path());
    s.maxSessions = sessions + 8;
    if (!bench::prepareDatabase(s, [&](const QString &path, QString *error) { return fillFile(path, megabytes, error); }))
        return 1;
    const qint64 fileBytes = QFile(s.databasePath).size();
    ServerApp server(s);
    RpcClient first;
    if (!bench::startAndSignIn(server, s, first))
        return 1;
    std::vector<std::unique_ptr<RpcClient>> clients;
    for (int i = 0; i < sessions; ++i) {
        auto c = std::make_unique<RpcClient>();
        c->setHost(QStringLiteral("127.0.0.1"));
        c->setPort(QString::number(server.port()));
        c->setUser(bench::benchIdentity(0x1000 + i));
        c->setPassword(s.password);
        c->setTimeout(600000);
        c->open();
        clients.push_back(std::move(c));
    }
    const qint64 tablesBefore = procstatus::bytes("VmPTE");
    const qint64 filePagesBefore = procstatus::bytes("RssFile");
    // Every session scans the file once, a few at a time.
    bench::Stopwatch all;
    std::atomic<int> next{0}, failed{0};
    std::vector<std::thread> scanners;
    for (int t = 0; t < 8; ++t)
        scanners.emplace_back([&] {
            for (int i = next++; i < sessions; i = next++) {
                try {
                    TServerMethods1Client proxy(clients[size_t(i)].get());
                    failed += scan(proxy) ? 0 : 1;
                } catch (const RpcError &) {
                    ++failed;
                }
            }
        });
    for (auto &t : scanners)
        t.join();
    const double scansMs = all.elapsed().wallMs;
    const qint64 tablesAfter = procstatus::bytes("VmPTE");
    const qint64 filePagesAfter = procstatus::bytes("RssFile");

    // One session's scan, against SQLite alone with the same map.
    TServerMethods1Client proxy(&first);
    sqlite3 *direct = bench::openDirect(s.databasePath);
    QByteArray directSql;
    QVariantList directParams;
    bench::serverForm(kScan, &directSql, &directParams);
    const std::vector<bench::Rounds> rounds = bench::interleave(
        5, {[&] { return scan(proxy); }, [&] { return bench::directRows(direct, directSql, directParams) == 1; }});
    sqlite3_close(direct);
    if (rounds.size() != 2) {
        std::fprintf(stderr, "the scan failed\n");
        return 1;
    }

    std::printf("%d sessions, each scanned a file of %.0f MB once (%.0f ms in all, %d failed)\n", sessions, mb(fileBytes),
                scansMs, failed.load());
    std::printf("  page tables: %.1f MB before the scans, %.1f MB with every session idle after its scan\n", mb(tablesBefore),
                mb(tablesAfter));
    std::printf("  resident file pages: %.1f MB before, %.1f MB after\n", mb(filePagesBefore), mb(filePagesAfter));
    std::printf("  a map kept whole would take %.1f MB of page tables (%.1f KB a session)\n",
                double(sessions) * double(fileBytes) / 512.0 / (1024.0 * 1024.0), double(fileBytes) / 512.0 / 1024.0);
    std::printf("  one session's scan: through the server %s; SQLite directly %s\n", qPrintable(bench::describe(rounds[0])),
                qPrintable(bench::describe(rounds[1])));
    constexpr double kTablesMb = 32;
    const bool met = failed == 0 && mb(tablesAfter - tablesBefore) <= kTablesMb;
    bench::verdict(QStringLiteral("page tables of idle sessions"), met, false,
                   QStringLiteral("%1 MB more for %2 sessions after reading %3 MB each (goal <= %4 MB)")
                       .arg(mb(tablesAfter - tablesBefore), 0, 'f', 1)
                       .arg(sessions)
                       .arg(mb(fileBytes), 0, 'f', 0)
                       .arg(kTablesMb));
    bench::verdictRatio(QStringLiteral("a scan of the whole file"), rounds[0], rounds[1], 1.5, 0);
    server.stop();
    return 0;
}
