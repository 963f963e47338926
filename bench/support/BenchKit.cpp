/*
 * Times a query through the server and straight through SQLite, and turns the timings into printed
 * verdicts. A benchmark prepares a database, starts the server and signs in, then hands its steps
 * to interleave, which runs them in turn and collects one Rounds per step. The judge functions
 * compare the minima of those rounds, consult the typical rounds when the spread is wide, and the
 * verdict functions print the outcome with its figures. Failures travel as -1 row counts, false or
 * an empty vector, so callers check these before reading any timing.
 */
#include "bench/support/BenchKit.h"

#include "server/db/Database.h"

#include "platform/base/data/DataSet.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"
#include "server/db/Binding.h"
#include "server/sql/MsSqlDialect.h"

#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace bench {

namespace {
const QString kUser = benchIdentity(0);
} // namespace

// The number is written in upper-case hex and padded with zeros to 32 digits, so distinct
// non-negative numbers give distinct identities of one length: 0x1001 becomes the prefix, 28 zeros
// and 1001. Number 0 is kUser, the identity startAndSignIn uses, so other sessions should take
// other numbers.
QString benchIdentity(int n)
{
    return QStringLiteral("vemrix-") + QString::number(n, 16).toUpper().rightJustified(32, QLatin1Char('0'));
}

// Returns the row count, or -1 when the query fails, which interleave's callers turn into a failed
// step.
int serverRows(TServerMethods1Client &s, const QString &sql)
{
    s.EchoString(QString());
    QString msg;
    Packet p;
    int status;
    {
        // As Select_SQL reads a query: the rows stay in their wire form
        // and the dataset decodes each on its first use.
        codec::KeepPacketsInWireForm wireForm;
        // The guard covers just this call; loading the packet and moving to the last row come
        // after it, and both still fall inside the caller's timing.
        status = s.GetSearchData(msg, sql, p);
    }
    if (status != 0) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(msg));
        return -1;
    }
    DataSet ds;
    ds.loadPacket(std::move(p));
    ds.last(); // a grid shows the first rows and the last
    return ds.recordCount();
}

// Runs the statement once on the caller's connection and returns its row count, or -1 on an error.
// The sql and params are expected in the form serverForm gives, so that SQLite gets the translated
// statement and not the client's text.
int directRows(sqlite3 *db, const QByteArray &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    // A failed prepare leaves the statement null, which sqlite3_finalize accepts, so one error
    // path serves both a failed prepare and a failed binding.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK || !bindParams(st, params)) {
        std::fprintf(stderr, "direct: %s\n", sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return -1;
    }
    // Each value is read as the type it holds, text and blobs with their
    // length, through its sqlite3_value: the least any reader does for
    // every cell, and what the server does before it encodes one. Not
    // converted to a QString: the server's rows are not either until the
    // client uses them, and a side that converts every value is slower
    // than the server path for that alone.
    int rows = 0;
    quint64 sum = 0;
    const int n = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            // This value is an unprotected one in SQLite's terms and lasts only until the next
            // step, so it is read at once and on the one thread that uses the connection.
            sqlite3_value *v = sqlite3_column_value(st, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: sum += quint64(sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: sum += sqlite3_value_double(v) != 0; break;
            case SQLITE_TEXT:
                // The first byte is read so that the text itself is touched. Empty text still ends
                // in a zero byte, so it adds 0. The length is asked for after the text, so that it
                // is the length of the UTF-8 form.
                sum += *sqlite3_value_text(v);
                sum += quint64(sqlite3_value_bytes(v));
                break;
            case SQLITE_BLOB:
                // SQLite gives a null pointer for a blob of zero length, so the pointer is
                // compared and not followed.
                sum += sqlite3_value_blob(v) != nullptr;
                sum += quint64(sqlite3_value_bytes(v));
                break;
            default: break;
            }
        }
        ++rows;
    }
    // An error in the middle of the rows discards the count: the caller gets -1, not a partial
    // number.
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "direct: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(st);
    // The sum is kept so that the reads cannot be left out.
    return rc != SQLITE_DONE || sum == std::numeric_limits<quint64>::max() ? -1 : rows;
}

// Translates the client's text into the SQL and bound values that directRows needs. Text that
// translates into no statement or into several is refused, since the direct side runs exactly one;
// the outputs are then left as they were.
bool serverForm(const QString &clientSql, QByteArray *sql, QVariantList *params)
{
    QList<mssql::BoundStatement> statements;
    QString err;
    if (!mssql::translateBatchBound(clientSql, &statements, &err) || statements.size() != 1) {
        std::fprintf(stderr, "cannot translate into one statement: %s\n", qPrintable(err));
        return false;
    }
    *sql = statements.first().sql.toUtf8();
    *params = statements.first().params;
    return true;
}

// Prints two query plans, one with bound parameters and one with literals, because SQLite may
// choose differently when it cannot see a value. The statements are only explained, so the query
// itself does not run.
void printPlan(sqlite3 *db, const char *name, const QString &clientSql)
{
    QByteArray sql;
    QVariantList params;
    if (!serverForm(clientSql, &sql, &params))
        return;
    std::printf("plan of %s:\n    %s\n", name, sql.constData());
    for (const QVariant &p : std::as_const(params))
        std::printf("    param %s\n", qPrintable(p.toString()));
    sqlite3_stmt *ps = nullptr;
    const QByteArray q = "EXPLAIN QUERY PLAN " + sql;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable detail of each step.
    if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &ps, nullptr) == SQLITE_OK && bindParams(ps, params))
        while (sqlite3_step(ps) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(ps, 3)));
    sqlite3_finalize(ps);
    // Beside it the plan of the same text with its literals in place.
    QString literal, err;
    if (!mssql::translate(clientSql, &literal, &err))
        return;
    const QByteArray l = "EXPLAIN QUERY PLAN " + literal.toUtf8();
    std::printf("  with the literals in place:\n");
    // The handle was finalized above and is reused here; the prepare overwrites it, with null on
    // failure, so the finalize below never frees the first statement twice.
    if (sqlite3_prepare_v2(db, l.constData(), int(l.size()), &ps, nullptr) == SQLITE_OK)
        while (sqlite3_step(ps) == SQLITE_ROW)
            std::printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(ps, 3)));
    sqlite3_finalize(ps);
}

// Port 0 lets the system pick a free port, so runs do not collide on a fixed one. The real number
// is known only after the start and is read from server.port().
ServerSettings loopbackSettings(const QString &dir)
{
    ServerSettings s = ServerSettings::load(dir);
    s.bindAddress = QStringLiteral("127.0.0.1");
    s.port = 0;
    return s;
}

// The server's own preparation comes first and fill runs only if it succeeds, so fill may count on
// a prepared file at that path. Either failure is reported through the same error text.
bool prepareDatabase(const ServerSettings &s, const std::function<bool(const QString &path, QString *error)> &fill)
{
    QString err;
    if (!ServerApp::prepareDatabase(s.databasePath, &err) || !fill(s.databasePath, &err)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

// The order matters: the port is settled by start, and the server must be running in the
// background before the client opens its connection, because this same thread then waits for the
// replies.
bool startAndSignIn(ServerApp &server, const ServerSettings &s, RpcClient &con)
{
    QString err;
    if (!server.start(&err)) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(err));
        return false;
    }
    server.runInBackground();
    con.setHost(QStringLiteral("127.0.0.1"));
    con.setPort(QString::number(server.port()));
    con.setUser(kUser);
    con.setPassword(s.password);
    con.open();
    TServerMethods1Client proxy(&con);
    QString msg;
    proxy.czydl(msg, QStringLiteral("admin"), kUser, 0);
    return true;
}

// The caller owns the connection and closes it. The file must already exist, since the open flags
// do not include creating it.
sqlite3 *openDirect(const QString &path)
{
    sqlite3 *db = nullptr;
    // As the server opens its own: one thread uses a connection, so SQLite
    // takes no lock of its own around every call.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A lock held by another connection, such as the server's, is waited for up to 30 seconds
    // before a call fails as busy.
    sqlite3_busy_timeout(db, 30000);
    sqlite3_exec(db, Database::kMapPragma, nullptr, nullptr, nullptr);
    return db;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// not their mean: 1, 2, 3, 4 gives 3. No values give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The fraction q runs from 0 to 1. Of 10 values, 0.5 picks index 5 and 0.9 picks index 9, the
// largest; 1.0 would give index 10 and is held at 9. No values give 0.
double percentile(std::vector<double> ms, double q)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * q))];
}

namespace {
qint64 clockNs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

// The CPU clock counts every thread of the process, so a server running in the same process is
// included and the CPU figure can exceed the wall time.
void Stopwatch::start()
{
    wallNs_ = clockNs(CLOCK_MONOTONIC);
    cpuNs_ = clockNs(CLOCK_PROCESS_CPUTIME_ID);
}

Sample Stopwatch::elapsed() const
{
    return {double(clockNs(CLOCK_MONOTONIC) - wallNs_) / 1e6, double(clockNs(CLOCK_PROCESS_CPUTIME_ID) - cpuNs_) / 1e6};
}

namespace {
// The first sample seeds the minimum; starting from the initial 0 would make every result 0.
// Without samples the result is 0.
double least(const std::vector<Sample> &samples, double Sample::*figure)
{
    double m = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        m = i == 0 ? samples[i].*figure : std::min(m, samples[i].*figure);
    return m;
}
} // namespace

double Rounds::minMs() const
{
    return least(samples, &Sample::wallMs);
}

double Rounds::medianMs() const
{
    std::vector<double> v;
    for (const Sample &s : samples)
        v.push_back(s.wallMs);
    return median(std::move(v));
}

double Rounds::minCpuMs() const
{
    return least(samples, &Sample::cpuMs);
}

// How far the median lies above the minimum, as a fraction: a minimum of 10 ms and a median of 12
// ms give 0.2. A minimum of 0 gives 0 and avoids the division.
double Rounds::spread() const
{
    const double m = minMs();
    return m > 0 ? (medianMs() - m) / m : 0;
}

// Runs the steps in turn within each round, so a disturbance over time falls on all of them rather
// than on one. Every step gets the same number of samples, which typicalMeets needs for pairing.
// Steps must bear being repeated an unknown number of times.
std::vector<Rounds> interleave(int rounds, const std::vector<std::function<bool()>> &steps)
{
    std::vector<Rounds> out(steps.size());
    rounds = std::max(rounds, kMinRounds);
    // PRANA_BENCH_TRACE=1 prints every round's figures, to see where a
    // wide spread comes from.
    static const bool trace = qEnvironmentVariableIntValue("PRANA_BENCH_TRACE") != 0;
    auto anyWide = [&out] {
        return std::any_of(out.begin(), out.end(), [](const Rounds &r) { return r.spread() > kWideSpread; });
    };
    // After the requested rounds it goes on only while some step's spread is wide, and stops at
    // kMaxRoundsFactor times that number at the latest.
    for (int round = -1; round < rounds || (round < rounds * kMaxRoundsFactor && anyWide()); ++round) { // round -1 warms every step
        for (size_t i = 0; i < steps.size(); ++i) {
            rusage before{}, after{};
            if (trace)
                getrusage(RUSAGE_SELF, &before);
            Stopwatch w;
            // One failure, even in the warming round, throws away all results; callers recognise
            // it by a size other than the number of steps.
            if (!steps[i]())
                return {};
            // Taken before the trace output, so printing does not count in the sample.
            const Sample s = w.elapsed();
            if (round >= 0)
                out[i].add(s);
            if (trace) {
                getrusage(RUSAGE_SELF, &after);
                std::fprintf(stderr, "round %d step %zu: %.3f ms wall, %.3f ms cpu, %ld page faults, %ld waits\n", round, i,
                             s.wallMs, s.cpuMs, after.ru_minflt - before.ru_minflt, after.ru_nvcsw - before.ru_nvcsw);
            }
        }
    }
    return out;
}

// With items above 0 it adds the CPU cost of each: 5 ms for 1000 items reads 5.00 us.
QString describe(const Rounds &r, int items, const char *itemName)
{
    QString s = QStringLiteral("min %1 ms, median %2 ms, spread %3 %, cpu %4 ms")
                    .arg(r.minMs(), 0, 'f', 3)
                    .arg(r.medianMs(), 0, 'f', 3)
                    .arg(100 * r.spread(), 0, 'f', 0)
                    .arg(r.minCpuMs(), 0, 'f', 3);
    if (items > 0)
        s += QStringLiteral(" (%1 us cpu/%2)").arg(1000 * r.minCpuMs() / items, 0, 'f', 2).arg(QLatin1String(itemName));
    return s;
}

// Unsure outranks met, both in the printed word and in the result, so true means a goal met
// without doubt.
bool verdict(const QString &name, bool met, bool unsure, const QString &figures)
{
    std::printf("VERDICT %s: %s %s\n", qPrintable(name), unsure ? "unsure" : met ? "met" : "missed", qPrintable(figures));
    std::fflush(stdout);
    return met && !unsure;
}

namespace {
// A goal given as a margin of a over b: met at a margin above 0, or at 0
// too where the goal allows the line itself (a ratio's "<="; a limit's "<"
// does not).
using Margin = std::function<double(double a, double b)>;
struct Goal {
    Margin margin;
    bool lineMeets;
    bool meets(double a, double b) const { return lineMeets ? margin(a, b) >= 0 : margin(a, b) > 0; }
};

// Whether the typical round meets the goal: paired round by round when both
// sides have as many rounds, the median of the rounds' margins; otherwise
// the medians' margin.
bool typicalMeets(const Rounds &a, const Rounds &b, const Goal &goal)
{
    if (a.samples.size() != b.samples.size() || a.samples.empty())
        return goal.meets(a.medianMs(), b.medianMs());
    // Margins are taken within a round, so one that was slow for both sides weighs less than if
    // each side's median were taken alone.
    std::vector<double> m;
    for (size_t i = 0; i < a.samples.size(); ++i)
        m.push_back(goal.margin(a.samples[i].wallMs, b.samples[i].wallMs));
    const double typical = median(std::move(m));
    return goal.lineMeets ? typical >= 0 : typical > 0;
}

// A wide spread only matters when it could change the decision: the
// minima decide, and when the rounds were disturbed the typical rounds
// must reach the same decision, or there is no verdict.
Judgement judge(const Rounds &a, const Rounds &b, const Goal &goal)
{
    const bool byMinima = goal.meets(a.minMs(), b.minMs());
    if (std::max(a.spread(), b.spread()) <= kWideSpread)
        return byMinima ? Judgement::Met : Judgement::Missed;
    if (typicalMeets(a, b, goal) != byMinima)
        return Judgement::Unsure;
    return byMinima ? Judgement::WideMet : Judgement::WideMissed;
}

// The wide outcomes count as met or missed like the plain ones and differ only in the note added
// to the figures.
bool verdictOf(const QString &name, Judgement j, const QString &figures)
{
    const bool wide = j == Judgement::WideMet || j == Judgement::WideMissed || j == Judgement::Unsure;
    const QString note = !wide ? QString()
                         : j == Judgement::Unsure ? QStringLiteral(" (spread too wide for a verdict)")
                                                  : QStringLiteral(" (spread wide, typical rounds agree)");
    return verdict(name, j == Judgement::Met || j == Judgement::WideMet, j == Judgement::Unsure, figures + note);
}

// The limit gives way when SQLite alone is slow, but only up to a ceiling, and it never drops
// below limitMs. Were the ratio 1.2 and the ceiling 2, a limit of 10 would stay 10 for a direct 5
// ms, become 14.4 for 12 ms and stop at 20 for 30 ms.
double floorLine(double limitMs, double directMs)
{
    return std::max(limitMs, std::min(kFloorRatio * directMs, kFloorCeiling * limitMs));
}
} // namespace

// The line itself meets the goal: with ratio 1.5 and no allowance, 15 ms against 10 ms leaves a
// margin of 0 and passes.
Judgement judgeRatio(const Rounds &server, const Rounds &direct, double ratio, double allowanceMs)
{
    return judge(server, direct, {[&](double x, double y) { return ratio * y + allowanceMs - x; }, true});
}

Judgement judgeLimit(const Rounds &rounds, double limitMs)
{
    // The other side is the rounds themselves, so that the pairing takes
    // each round alone.
    return judge(rounds, rounds, {[&](double x, double) { return limitMs - x; }, false});
}

// The line follows the direct time it is paired with, so the typical rounds are each held to their
// own floor and the minima to the floor of the direct minimum.
Judgement judgeLimitAtFloor(const Rounds &server, const Rounds &direct, double limitMs)
{
    return judge(server, direct, {[&](double x, double y) { return floorLine(limitMs, y) - x; }, false});
}

bool verdictRatio(const QString &name, const Rounds &server, const Rounds &direct, double ratio, int items,
                  const char *itemName, double allowanceMs, const char *sideA, const char *sideB)
{
    const double a = server.minMs(), b = direct.minMs();
    const double cpuA = server.minCpuMs(), cpuB = direct.minCpuMs();
    // The printed ratio leaves the allowance out, so it can exceed the goal in a met verdict: 2.0
    // ms against 1.0 ms with ratio 1.5 and allowance 0.6 prints 2.00 but has a margin of 0.1. A
    // direct time of 0 prints 0.
    QString figures = QStringLiteral("ratio %1 x (goal <= %2 x + %3 ms), cpu ratio %4 x; ")
                          .arg(b > 0 ? a / b : 0, 0, 'f', 2)
                          .arg(ratio, 0, 'f', 1)
                          .arg(allowanceMs, 0, 'f', 2)
                          .arg(cpuB > 0 ? cpuA / cpuB : 0, 0, 'f', 2);
    figures += QStringLiteral("%1 %2; %3 %4; %5 rounds")
                   .arg(QLatin1String(sideA), describe(server, items, itemName), QLatin1String(sideB),
                        describe(direct, items, itemName))
                   .arg(server.samples.size());
    return verdictOf(name, judgeRatio(server, direct, ratio, allowanceMs), figures);
}

bool verdictLimit(const QString &name, const Rounds &rounds, double limitMs, int items, const char *itemName)
{
    const QString figures = QStringLiteral("%1 ms (goal < %2 ms); %3; %4 rounds")
                                .arg(rounds.minMs(), 0, 'f', 3)
                                .arg(limitMs, 0, 'f', 1)
                                .arg(describe(rounds, items, itemName))
                                .arg(rounds.samples.size());
    return verdictOf(name, judgeLimit(rounds, limitMs), figures);
}

bool verdictLimitAtFloor(const QString &name, const Rounds &server, const Rounds &direct, double limitMs, int items,
                         const char *itemName)
{
    const double a = server.minMs(), b = direct.minMs();
    QString figures = QStringLiteral("%1 ms (goal < %2 ms, or within %3 x of SQLite alone where that is over it, up to %4 ms)")
                          .arg(a, 0, 'f', 3)
                          .arg(limitMs, 0, 'f', 1)
                          .arg(kFloorRatio, 0, 'f', 2)
                          .arg(kFloorCeiling * limitMs, 0, 'f', 1);
    // The note appears only when the plain limit was missed and the raised line was kept; it looks
    // at the minima alone, so a wide spread can still make the verdict unsure.
    if (a >= limitMs && a < floorLine(limitMs, b))
        figures += QStringLiteral(" at SQLite's floor");
    figures += QStringLiteral("; server %1; direct %2; %3 rounds")
                   .arg(describe(server, items, itemName), describe(direct, items, itemName))
                   .arg(server.samples.size());
    return verdictOf(name, judgeLimitAtFloor(server, direct, limitMs), figures);
}

namespace {
// A stream socket may deliver a message in pieces, so it reads on until all n bytes are there. A
// closed peer or a real error gives false; an interrupted call is tried again.
bool readAll(int fd, char *p, size_t n, int spinUs)
{
    frame::spinUntilReadable(fd, spinUs);
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}
} // namespace

// Gives the mean time of a bare TCP exchange on this machine, with workUs of busy time in each
// reply, as a base for judging the server's own share. It returns 0 if the listening socket cannot
// be set up.
double loopbackRoundTripMs(int rounds, int replyBytes, int workUs, int spinUs)
{
    const int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The zeroed address asks for a free port, and getsockname writes the chosen one back into it
    // for the connect below.
    if (lfd < 0 || ::bind(lfd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(lfd, 1) != 0
        || ::getsockname(lfd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (lfd >= 0)
            ::close(lfd);
        return 0;
    }
    const int cfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(cfd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    // The kernel completes the connection from the listen queue, so one thread can connect first
    // and accept afterwards.
    const int sfd = ::accept(lfd, nullptr, nullptr);
    // Turns off Nagle's delay on both ends, so that small messages go out at once and no waiting
    // for acknowledgements enters the figure.
    int one = 1;
    ::setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(sfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    constexpr int kRequest = 128;
    std::thread echo([&] {
        std::vector<char> in(kRequest);
        std::vector<char> out(static_cast<size_t>(replyBytes), 'r');
        while (readAll(sfd, in.data(), in.size(), 0)) {
            // It spins instead of sleeping, because a sleep would add the scheduler's wake-up time
            // to the work asked for.
            const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(workUs);
            while (std::chrono::steady_clock::now() < busyUntil) {
            }
            if (::send(sfd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size()))
                break;
        }
    });
    std::vector<char> req(kRequest, 'q');
    std::vector<char> reply(static_cast<size_t>(replyBytes));
    QElapsedTimer t;
    t.start();
    int done = 0;
    for (; done < rounds; ++done)
        if (::send(cfd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())
            || !readAll(cfd, reply.data(), reply.size(), spinUs))
            break;
    // Divides by the exchanges completed, which may be fewer than asked after a failure; the 1
    // guards against dividing by zero.
    const double ms = double(t.nsecsElapsed()) / 1e6 / qMax(1, done);
    ::shutdown(cfd, SHUT_RDWR);
    // The shutdown ends the echo thread's blocked read, so the join can return. The sockets are
    // closed only after it, while no thread uses them any more.
    echo.join();
    ::close(cfd);
    ::close(sfd);
    ::close(lfd);
    return ms;
}

// Translation for the direct side happens once, before the timing, so its cost is not in the
// direct figures. Either side's failure returns early, before ok is set, so the timings are to be
// read only when ok is true.
SideBySide timeSideBySide(TServerMethods1Client &proxy, sqlite3 *db, const QString &clientSql, int rounds)
{
    SideBySide out;
    QByteArray sql;
    QVariantList params;
    if (!serverForm(clientSql, &sql, &params))
        return out;
    // Each step also stores its row count, so the result holds the counts of the last round run.
    const std::vector<Rounds> r = interleave(rounds, {
        [&] { return (out.serverRows = serverRows(proxy, clientSql)) >= 0; },
        [&] { return (out.directRows = directRows(db, sql, params)) >= 0; },
    });
    if (r.size() != 2)
        return out;
    out.server = r[0];
    out.direct = r[1];
    out.serverMs = out.server.minMs();
    out.directMs = out.direct.minMs();
    out.ok = true;
    return out;
}

} // namespace bench
