// Many desks at once: 10 and then 200 connections to one in-process
// Pranaserver on 100,000 members, each looking members up by card in a
// loop (GetSearchData, the result loaded into a dataset), against the same
// look-ups run directly on SQLite by the same number of threads, each with
// its own connection. Prints calls/s, p50 and p99 for each, and what a
// call costs the whole process (server and clients): processor time and
// context switches.
// Every pool is signed in once and timed in interleaved rounds, judged by
// its best round.
// Goals: at 200 connections p99 under 20 ms and no failed call; a call at
// 10 connections waits no longer than at 200 (a few desks pay no more a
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
constexpr int kSecondsPerRun = 4; // the single count run for a profiler
constexpr int kRounds = bench::kMinRounds;
constexpr double kSecondsPerRound = 1.0;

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

// `threads` threads that each run `one(thread, i)` in a loop during a
// round (false for a failed call), asleep between rounds, so that the
// same desks can be timed in many rounds interleaved with another pool.
class Pool {
public:
    Pool(int threads, std::function<bool(int, qint64)> one, const std::function<bool(int)> &setUp = {})
        : m_one(std::move(one)), m_latencies(size_t(threads)), m_failed(size_t(threads), qint64(0)),
          m_refused(size_t(threads), 0)
    {
        std::atomic<int> ready{0};
        for (int t = 0; t < threads; ++t) {
            m_pool.emplace_back([&, t] {
                m_refused[size_t(t)] = setUp && !setUp(t) ? 1 : 0;
                ++ready;
                loop(t);
            });
        }
        while (ready.load() < threads)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Pool()
    {
        m_quit = true;
        ++m_generation;
        m_generation.notify_all();
        for (auto &th : m_pool)
            th.join();
    }
    int threads() const { return int(m_pool.size()); }

    Run round(double seconds)
    {
        for (auto &l : m_latencies)
            l.clear();
        std::fill(m_failed.begin(), m_failed.end(), qint64(0));
        m_finished = 0;
        m_stop = false;
        QElapsedTimer wall;
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        wall.start();
        ++m_generation; // the threads sleep on it between rounds
        m_generation.notify_all();
        std::this_thread::sleep_for(std::chrono::microseconds(qint64(seconds * 1e6)));
        m_stop = true;
        while (m_finished.load() < threads())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::getrusage(RUSAGE_SELF, &after);
        Run r;
        r.threads = threads();
        r.seconds = double(wall.nsecsElapsed()) / 1e9;
        std::vector<double> all;
        for (int t = 0; t < threads(); ++t) {
            all.insert(all.end(), m_latencies[size_t(t)].begin(), m_latencies[size_t(t)].end());
            r.failed += m_failed[size_t(t)] + (m_refused[size_t(t)] ? 1 : 0); // a refused connection counts as a failed call
        }
        r.calls = qint64(all.size());
        const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
        const double cpu = us(after.ru_utime) + us(after.ru_stime) - us(before.ru_utime) - us(before.ru_stime);
        const double switches = double(after.ru_nvcsw + after.ru_nivcsw - before.ru_nvcsw - before.ru_nivcsw);
        r.cpuUsPerCall = r.calls > 0 ? cpu / double(r.calls) : 0;
        r.switchesPerCall = r.calls > 0 ? switches / double(r.calls) : 0;
        r.forcedPerCall = r.calls > 0 ? double(after.ru_nivcsw - before.ru_nivcsw) / double(r.calls) : 0;
        r.p50 = bench::percentile(all, 0.50);
        r.p99 = bench::percentile(all, 0.99);
        return r;
    }

private:
    void loop(int t)
    {
        int seen = 0;
        qint64 i = qint64(t) * 1000003;
        QElapsedTimer clock;
        for (;;) {
            // Asleep until the next round, so that a pool not being timed
            // takes no processor from the one that is.
            m_generation.wait(seen);
            seen = m_generation.load();
            if (m_quit)
                return;
            if (!m_refused[size_t(t)]) {
                while (!m_stop.load()) {
                    clock.start();
                    const bool ok = m_one(t, i++);
                    m_latencies[size_t(t)].push_back(double(clock.nsecsElapsed()) / 1e6);
                    if (!ok)
                        ++m_failed[size_t(t)];
                }
            }
            ++m_finished;
        }
    }

    std::function<bool(int, qint64)> m_one;
    std::vector<std::vector<double>> m_latencies;
    std::vector<qint64> m_failed;
    std::vector<char> m_refused; // written by each thread for itself
    std::vector<std::thread> m_pool;
    std::atomic<int> m_generation{0}, m_finished{0};
    std::atomic<bool> m_stop{false}, m_quit{false};
};

QString lookupSql(qint64 i)
{
    return QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo(int((i * 7919) % kMembers)));
}

// The desks of one pool: their connections, signed in, and the pool
// that looks members up through them.
struct Desks {
    std::vector<std::unique_ptr<RpcClient>> cons;
    std::vector<std::unique_ptr<TServerMethods1Client>> proxies;
    std::mutex opening;
    std::unique_ptr<Pool> pool;

    // Desk names run from `firstDesk` on, so that two pools' names differ.
    Desks(int threads, int firstDesk, const ServerApp &server, const ServerSettings &s) : cons(size_t(threads)), proxies(size_t(threads))
    {
        auto setUp = [&](int t) {
            // Desks sign in one after another, as they do over a morning; the
            // server rightly bounds connections still waiting to log on.
            std::lock_guard<std::mutex> g(opening);
            auto con = std::make_unique<RpcClient>();
            con->setHost(QStringLiteral("127.0.0.1"));
            con->setPort(QString::number(server.port()));
            con->setUser(bench::benchIdentity(0x2000 + firstDesk + t));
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
        pool = std::make_unique<Pool>(threads, [this](int t, qint64 i) {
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
    }
    ~Desks() { pool.reset(); } // the threads stop before the connections go
};

// The same look-ups run directly by as many threads, each with its own
// connection.
struct DirectDesks {
    std::vector<sqlite3 *> dbs;
    std::unique_ptr<Pool> pool;

    DirectDesks(int threads, const QString &path) : dbs(size_t(threads), nullptr)
    {
        pool = std::make_unique<Pool>(threads, [this](int t, qint64 i) {
            return bench::directRows(dbs[size_t(t)], lookupSql(i).toUtf8()) == 1;
        }, [&](int t) {
            dbs[size_t(t)] = bench::openDirect(path);
            return dbs[size_t(t)] != nullptr;
        });
    }
    ~DirectDesks()
    {
        pool.reset();
        for (sqlite3 *db : dbs)
            sqlite3_close(db);
    }
};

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
    s.maxSessions = 400; // the 200 desks, the 10, and the benchmark's own sign-in
    if (argc > 2)
        s.maxRunningCalls = QString::fromLocal8Bit(argv[2]).toInt();
    if (!bench::prepareDatabase(s, fill))
        return 1;
    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;

    std::printf("member look-up by card on %d members\n", kMembers);
    if (argc > 1) {
        const int n = qBound(1, QString::fromLocal8Bit(argv[1]).toInt(), 300);
        std::printf("%d s per run\n", kSecondsPerRun);
        {
            DirectDesks d(n, s.databasePath);
            print("SQLite directly", d.pool->round(kSecondsPerRun));
        }
        Desks desks(n, 0, server, s);
        print("through the server", desks.pool->round(kSecondsPerRun));
        server.stop();
        return 0;
    }
    // Every pool signed in once, then timed in interleaved rounds: a burst
    // of other work on the machine lands in one round of each.
    DirectDesks d10(10, s.databasePath), d200(200, s.databasePath);
    Desks s10(10, 0, server, s), s200(200, 1000, server, s);
    Pool *pools[4] = {d10.pool.get(), s10.pool.get(), d200.pool.get(), s200.pool.get()};
    const char *labels[4] = {"SQLite directly", "through the server", "SQLite directly", "through the server"};
    // A round's figure: wall time per call (the inverse of calls/s) and
    // processor time per call; beside it the round's p99.
    bench::Rounds perCall[4], p50[4], p99[4];
    Run best[4];
    qint64 failed200 = 0;
    std::printf("%d interleaved rounds of %.1f s each\n", kRounds, kSecondsPerRound);
    for (int round = -1; round < kRounds; ++round) { // round -1 warms every pool
        for (int k = 0; k < 4; ++k) {
            const Run r = pools[k]->round(kSecondsPerRound);
            if (round < 0)
                continue;
            if (k == 3)
                failed200 += r.failed;
            if (r.calls > 0) {
                perCall[k].add({1000.0 * r.seconds / double(r.calls), r.cpuUsPerCall / 1000.0});
                p50[k].add({r.p50, 0});
                p99[k].add({r.p99, 0});
            }
            if (r.perSecond() > best[k].perSecond())
                best[k] = r;
        }
    }
    std::printf("the best round of each:\n");
    for (int k = 0; k < 4; ++k)
        print(labels[k], best[k]);
    bench::verdictLimit(QStringLiteral("p99 at 200 desks"), p99[3], 20.0);
    bench::verdict(QStringLiteral("no failed call at 200 desks"), failed200 == 0, false, QString::number(failed200));
    // A few desks pay no more a call than many: a desk's call waits no
    // longer among 10 than among 200 (the median call of each round).
    // Their throughput is no measure of that: with ten calls at once it
    // is ten over the wait, which many desks at once beat on a machine
    // with more processors than ten calls can keep busy.
    bench::verdictRatio(QStringLiteral("a call at 10 desks waits no longer than at 200"), p50[1], p50[3], 1.0, 0, "call", 0.0,
                        "10 desks, p50", "200 desks, p50");
    // Judged by the best round of each (wall time per call is the inverse
    // of the throughput); no allowance, the figures are far above a
    // wake-up's noise.
    bench::verdictRatio(QStringLiteral("calls/s at 200 >= 90% of at 10"), perCall[3], perCall[1], 1.0 / 0.9, 1, "call", 0.0,
                        "200 desks, per call", "10 desks, per call");
    std::printf("processor time per call through the server: %.1f us at 10, %.1f us at 200 (direct %.1f and %.1f)\n",
                1000 * perCall[1].minCpuMs(), 1000 * perCall[3].minCpuMs(), 1000 * perCall[0].minCpuMs(),
                1000 * perCall[2].minCpuMs());
    server.stop();
    return 0;
}
