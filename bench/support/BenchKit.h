#pragma once
// What every benchmark program sets up the same way: a Pranaserver on a
// temporary database on a free loopback port, a client signed in to it,
// the same database opened directly for the side-by-side figures, and the
// interleaved rounds every figure is judged by.

#include "contract/ServerProxy.h"
#include "server/ServerApp.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

struct sqlite3;

namespace bench {

// Settings for a server whose database lies in `dir`, listening on a free
// loopback port.
ServerSettings loopbackSettings(const QString &dir);
// The connection identity of bench client `n`, well-formed as the server
// takes it ("vemrix-" and 32 upper-case hexadecimal digits).
QString benchIdentity(int n);
// Creates the schema and runs `fill` on the database file; the failure is
// printed.
bool prepareDatabase(const ServerSettings &s, const std::function<bool(const QString &path, QString *error)> &fill);
// Starts the server in the background and signs `con` in as "admin"; the
// failure is printed.
bool startAndSignIn(ServerApp &server, const ServerSettings &s, RpcClient &con);
// The database opened by the benchmark itself (read-write, with the same
// busy time-out as the server's connections).
sqlite3 *openDirect(const QString &path);
double median(std::vector<double> v);
// A goal of `ratio` times the direct figure, with an absolute allowance of
// kAllowanceMs so that a sub-millisecond figure is not judged by the
// machine's scheduling noise alone (on a loaded machine a wake-up costs
// more than a small query).
inline constexpr double kAllowanceMs = 0.15;
inline double ratioGoalMs(double directMs, double ratio) { return ratio * directMs + kAllowanceMs; }

// One timed stretch: its wall time and the processor time the whole
// process spent in it (the in-process server's threads included), so that
// a loaded machine, where wall time waits for a core, can still be
// compared by the work done.
struct Sample {
    double wallMs = 0, cpuMs = 0;
};
class Stopwatch {
public:
    Stopwatch() { start(); }
    void start();
    Sample elapsed() const;

private:
    qint64 wallNs_ = 0, cpuNs_ = 0;
};

// The rounds of one side. Judged by the least disturbed round (the
// minimum: the machine only ever adds time); the spread says how far the
// typical round lay above it.
struct Rounds {
    std::vector<Sample> samples;
    void add(Sample s) { samples.push_back(s); }
    double minMs() const;
    double medianMs() const;
    double minCpuMs() const;
    // (median - minimum) / minimum of the wall times.
    double spread() const;
};

// The q-quantile (0..1) of `ms`.
double percentile(std::vector<double> ms, double q);

// Calls timed one by one in rounds: a round's figure is its mean call
// (wall and processor time) and its 95th percentile beside it.
struct CallRounds {
    Rounds perCall, p95;
    void add(const std::vector<double> &callMs, Sample round)
    {
        const double n = callMs.empty() ? 1 : double(callMs.size());
        perCall.add({round.wallMs / n, round.cpuMs / n});
        p95.add({percentile(callMs, 0.95), 0});
    }
};

// Every side is timed in at least this many rounds, the sides interleaved
// so that a burst of other work lands in one round of each rather than in
// all rounds of one.
inline constexpr int kMinRounds = 9;
// A spread above this says the machine disturbed most rounds: the minimum
// may not be the real cost, so the typical rounds must reach the same
// decision, or the verdict is "unsure" instead.
inline constexpr double kWideSpread = 0.25;
// While a step's spread is wide, interleave goes on for more rounds, up to
// this many times the rounds asked for: a disturbed stretch of the machine
// then passes, and its rounds stop deciding the minimum and the median.
inline constexpr int kMaxRoundsFactor = 3;

// Runs one untimed warm-up round, then `rounds` (at least kMinRounds)
// rounds of every step in turn, and more while a step's spread is wide (up
// to kMaxRoundsFactor times as many); one Rounds per step, sample i of
// every step from the same round. Empty when a step fails (it prints why).
std::vector<Rounds> interleave(int rounds, const std::vector<std::function<bool()>> &steps);

// The uniform verdict line, one per goal, so that two runs compare line by
// line (bench/compare-runs.py):
//   VERDICT <name>: met|missed|unsure <figures>
// `unsure` is printed whatever `met` says. Returns whether it was met.
bool verdict(const QString &name, bool met, bool unsure, const QString &figures);
// How rounds meet a goal: by the minima; "wide" where a spread was wide
// and the typical rounds decided the same; unsure where they did not.
enum class Judgement { Met, Missed, WideMet, WideMissed, Unsure };
Judgement judgeRatio(const Rounds &server, const Rounds &direct, double ratio, double allowanceMs = kAllowanceMs);
Judgement judgeLimit(const Rounds &rounds, double limitMs);
Judgement judgeLimitAtFloor(const Rounds &server, const Rounds &direct, double limitMs);

// A goal of the server (sideA) within `ratio` times direct (sideB; with
// kAllowanceMs), judged by the minima, unsure when either spread is wide
// and the typical rounds decide otherwise. Sides of as many rounds are
// taken as paired round by round (as interleave gives them): the typical
// round is then the median of each round's own comparison, so that a slow
// stretch that lands on both sides of one round cancels out; otherwise it
// is the two medians. `items` (rows or calls per round, 0 for none) adds
// the processor time per item.
bool verdictRatio(const QString &name, const Rounds &server, const Rounds &direct, double ratio, int items = 0,
                  const char *itemName = "row", double allowanceMs = kAllowanceMs, const char *sideA = "server",
                  const char *sideB = "direct");
// A goal of `rounds`' minimum under `limitMs`, unsure when the spread is
// wide and the median decides otherwise.
bool verdictLimit(const QString &name, const Rounds &rounds, double limitMs, int items = 0, const char *itemName = "row");
// The same limit for a statement whose floor on SQLite alone was measured
// at the limit itself: besides under `limitMs`, it is met where the direct
// side of the same round took that long too and the server stayed within
// kFloorRatio of it (no more than kFloorCeiling times the limit, so that a
// query made slower on both sides still misses). The line says which
// held. The ratio leaves room for the rounds' own noise: with a wide
// spread the typical round must agree, and a tenth is within what one
// round differs from the next on a busy machine.
inline constexpr double kFloorRatio = 1.25;
inline constexpr double kFloorCeiling = 1.5;
bool verdictLimitAtFloor(const QString &name, const Rounds &server, const Rounds &direct, double limitMs, int items = 0,
                         const char *itemName = "row");
// Prints a side's figures: minimum, median, spread, processor time.
QString describe(const Rounds &r, int items = 0, const char *itemName = "row");

// Runs a statement (already in SQLite's form, with `params` bound to its
// parameters as the server binds them) on `db` and reads every value of
// every row in the type it holds (text as its bytes, not converted, as the
// server reads it before encoding); the row count, -1 after the message
// when it fails.
int directRows(sqlite3 *db, const QByteArray &sql, const QVariantList &params = {});
// A client statement in the very form the server runs it: translated, its
// literals made parameters. False after the message when it cannot be
// translated or is not one statement.
bool serverForm(const QString &clientSql, QByteArray *sql, QVariantList *params);

// A client statement as the client sends it (the call path's probe,
// GetSearchData, the rows loaded into a dataset as Select_SQL loads them,
// decoded on first use); the row count, -1 after the message when it
// fails.
int serverRows(TServerMethods1Client &proxy, const QString &clientSql);

// Prints the statement in the server's form and SQLite's plan for it
// (EXPLAIN QUERY PLAN), for a benchmark's --plans.
void printPlan(sqlite3 *db, const char *name, const QString &clientSql);

// The machine's own floor for one call: a small request and a reply of
// `replyBytes` bounced over loopback TCP between two threads, the answering
// one busy for `workUs` first (as the server is with a query); the mean
// round trip in ms. With `spinUs` > 0 the asking side polls for the reply
// that long before it sleeps.
double loopbackRoundTripMs(int rounds, int replyBytes, int workUs, int spinUs);

// A client statement timed side by side in `rounds` interleaved rounds
// after one warm-up of each: through the server as the client sends it (the call
// path's probe, GetSearchData, the rows loaded into a dataset as
// Select_SQL loads them, decoded on first use) and as the
// server's own translation run directly on `db`, every value of every row
// read, the server's parameters bound as it binds them (so that both run
// with the same plan). ok is false (after the message) when either way
// fails.
struct SideBySide {
    bool ok = false;
    int serverRows = 0, directRows = 0;
    double serverMs = 0, directMs = 0; // the minima
    Rounds server, direct;
};
SideBySide timeSideBySide(TServerMethods1Client &proxy, sqlite3 *db, const QString &clientSql, int rounds);

} // namespace bench
