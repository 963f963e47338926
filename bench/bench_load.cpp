// Many desks at once: 10 and then 200 connections to one in-process
// Pranaserver on 100,000 members, each looking members up by card in a
// loop (GetSearchData, the result loaded into a dataset), against the same
// look-ups run directly on SQLite by the same number of threads, each with
// its own connection. Prints calls/s, p50 and p99 for each, and what a
// call costs the whole process (server and clients): processor time and
// context switches.
// Goals: at 200 connections p99 under 20 ms and no failed call; 10
// connections get at least the throughput of 200 (a few desks pay no more a
// call than many), and 200 keep at least 90% of the throughput of 10 (no
// collapse under many desks).
// `bench_load 200 [calls at once]` runs one count alone (for a profiler),
// without the goals against 10, on a server with that many calls at once
// (default: its own default).
// This is a benchmark, not a test.

#include "bench/support/BenchKit.h"
#include "contract/ServerProxy.h"
#include "platform/base/data/DataSet.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr int kMembers = 100000;
constexpr int kSecondsPerRun = 4;

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    return db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                                  "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Lxdh, M_Money, Chain_ID, "
                                  "M_Jrrq, M_Dqrq) SELECT printf('%08d', i), '会员' || i, 'HY' || i, '01', 10, 365, "
                                  "printf('138%08d', i), 100.5, '01', '2026-01-01', '2027-01-01' FROM n")
                       .arg(kMembers),
                   {}, err);
}

struct Run {
    int threads = 0;
    qint64 calls = 0;
    qint64 failed = 0;
    double seconds = 0;
    double p50 = 0, p99 = 0;
    double cpuUsPerCall = 0;     // the process's processor time (server and clients) per call
    double switchesPerCall = 0;  // the process's context switches per call
    double forcedPerCall = 0;    // of them, threads put off the processor (not waiting of their own)
    double perSecond() const { return seconds > 0 ? double(calls) / seconds : 0; }
};

double percentile(std::vector<double> &v, double q)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(double(v.size()) * q));
    std::nth_element(v.begin(), v.begin() + qptrdiff(k), v.end());
    return v[k];
}

// Runs `one` in `threads` threads for the run's time after all are ready;
// `one(thread, i)` returns false for a failed call.
Run measure(int threads, const std::function<bool(int, qint64)> &one, const std::function<bool(int)> &setUp = {})
{
    std::vector<std::vector<double>> latencies{size_t(threads)};
    std::vector<qint64> failed(size_t(threads), qint64(0));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, stop{false};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const bool usable = !setUp || setUp(t);
            if (!usable)
                ++failed[size_t(t)]; // a connection refused counts as a failed call
            ++ready;
            // Asleep until the start, so that threads still waiting do not
            // take the processors from those still signing in.
            go.wait(false);
            if (!usable)
                return;
            QElapsedTimer clock;
            qint64 i = qint64(t) * 1000003;
            while (!stop.load()) {
                clock.start();
                const bool ok = one(t, i++);
                latencies[size_t(t)].push_back(double(clock.nsecsElapsed()) / 1e6);
                if (!ok)
                    ++failed[size_t(t)];
            }
        });
    }
    while (ready.load() < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QElapsedTimer wall;
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    wall.start();
    go = true;
    go.notify_all();
    std::this_thread::sleep_for(std::chrono::seconds(kSecondsPerRun));
    stop = true;
    for (auto &th : pool)
        th.join();
    ::getrusage(RUSAGE_SELF, &after);
    Run r;
    r.threads = threads;
    r.seconds = double(wall.nsecsElapsed()) / 1e9;
    std::vector<double> all;
    for (int t = 0; t < threads; ++t) {
        all.insert(all.end(), latencies[size_t(t)].begin(), latencies[size_t(t)].end());
        r.failed += failed[size_t(t)];
    }
    r.calls = qint64(all.size());
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    const double cpu = us(after.ru_utime) + us(after.ru_stime) - us(before.ru_utime) - us(before.ru_stime);
    const double switches = double(after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw);
    r.cpuUsPerCall = r.calls > 0 ? cpu / double(r.calls) : 0;
    r.switchesPerCall = r.calls > 0 ? switches / double(r.calls) : 0;
    r.forcedPerCall = r.calls > 0 ? double(after.ru_nivcsw - before.ru_nivcsw) / double(r.calls) : 0;
    r.p50 = percentile(all, 0.50);
    r.p99 = percentile(all, 0.99);
    return r;
}

QString lookupSql(qint64 i)
{
    return QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo(int((i * 7919) % kMembers)));
}

Run viaServer(int threads, const ServerApp &server, const ServerSettings &s)
{
    std::vector<std::unique_ptr<RpcClient>> cons{size_t(threads)};
    std::vector<std::unique_ptr<TServerMethods1Client>> proxies{size_t(threads)};
    std::mutex opening;
    auto setUp = [&](int t) {
        // Desks sign in one after another, as they do over a morning; the
        // server rightly bounds connections still waiting to log on.
        std::lock_guard<std::mutex> g(opening);
        auto con = std::make_unique<RpcClient>();
        con->setHost(QStringLiteral("127.0.0.1"));
        con->setPort(QString::number(server.port()));
        con->setUser(QStringLiteral("vemrix-LOAD%1").arg(t, 4, 10, QLatin1Char('0')));
        con->setPassword(s.password);
        try {
            con->open();
        } catch (const RpcError &e) {
            std::fprintf(stderr, "connection %d: %s\n", t, qPrintable(e.text()));
            return false;
        }
        proxies[size_t(t)] = std::make_unique<TServerMethods1Client>(con.get());
        QString msg;
        proxies[size_t(t)]->czydl(msg, QStringLiteral("admin"), con->user(), 0);
        cons[size_t(t)] = std::move(con);
        return true;
    };
    Run r = measure(threads, [&](int t, qint64 i) {
        if (!proxies[size_t(t)])
            return false;
        try {
            QString msg;
            Packet p;
            if (proxies[size_t(t)]->GetSearchData(msg, lookupSql(i), p) != 0)
                return false;
            DataSet ds;
            ds.loadPacket(std::move(p));
            return ds.recordCount() == 1;
        } catch (const RpcError &) {
            return false;
        }
    }, setUp);
    return r;
}

Run direct(int threads, const QString &path)
{
    std::vector<sqlite3 *> dbs(size_t(threads), nullptr);
    Run r = measure(threads, [&](int t, qint64 i) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = lookupSql(i).toUtf8();
        if (sqlite3_prepare_v2(dbs[size_t(t)], sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_value(st, c);
            ++rows;
        }
        sqlite3_finalize(st);
        return rows == 1;
    }, [&](int t) {
        dbs[size_t(t)] = bench::openDirect(path);
        return dbs[size_t(t)] != nullptr;
    });
    for (sqlite3 *db : dbs)
        sqlite3_close(db);
    return r;
}

void print(const char *label, const Run &r)
{
    std::printf("  %-20s %4d threads: %9.0f calls/s  p50 %7.3f ms  p99 %7.3f ms  failed %lld  (%.0f us of processor, "
                "%.1f context switches a call, %.1f of them forced)\n", label, r.threads, r.perSecond(), r.p50, r.p99,
                static_cast<long long>(r.failed), r.cpuUsPerCall, r.switchesPerCall, r.forcedPerCall);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ServerSettings s = bench::loopbackSettings(dir.path());
    s.maxSessions = 400; // the 200 desks, the benchmark's own sign-in and the 10 of the first run closing
    if (argc > 2)
        s.maxRunningCalls = QString::fromLocal8Bit(argv[2]).toInt();
    if (!bench::prepareDatabase(s, fill))
        return 1;
    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;

    std::printf("member look-up by card on %d members, %d s per run\n", kMembers, kSecondsPerRun);
    if (argc > 1) {
        const int n = qBound(1, QString::fromLocal8Bit(argv[1]).toInt(), 300);
        print("SQLite directly", direct(n, s.databasePath));
        print("through the server", viaServer(n, server, s));
        server.stop();
        return 0;
    }
    const Run d10 = direct(10, s.databasePath);
    const Run s10 = viaServer(10, server, s);
    const Run d200 = direct(200, s.databasePath);
    const Run s200 = viaServer(200, server, s);
    print("SQLite directly", d10);
    print("through the server", s10);
    print("SQLite directly", d200);
    print("through the server", s200);
    std::printf("  goal at 200: p99 < 20 ms (%.3f ms): %s\n", s200.p99, s200.p99 < 20.0 ? "met" : "MISSED");
    std::printf("  goal at 200: no failed call (%lld): %s\n", static_cast<long long>(s200.failed), s200.failed == 0 ? "met" : "MISSED");
    std::printf("  goal: calls/s at 10 >= at 200 (%.0f vs %.0f): %s\n", s10.perSecond(), s200.perSecond(),
                s10.perSecond() >= s200.perSecond() ? "met" : "MISSED");
    std::printf("  goal: calls/s at 200 >= 90%% of at 10 (%.0f vs %.0f): %s\n", s200.perSecond(), s10.perSecond(),
                s200.perSecond() >= 0.9 * s10.perSecond() ? "met" : "MISSED");
    server.stop();
    return 0;
}
