#pragma once
// What every benchmark program sets up the same way: a Pranaserver on a
// temporary database on a free loopback port, a client signed in to it,
// the same database opened directly for the side-by-side figures, and the
// median of a round's timings.

#include "contract/ServerProxy.h"
#include "server/ServerApp.h"

#include <QString>
#include <functional>
#include <vector>

struct sqlite3;

namespace bench {

// Settings for a server whose database lies in `dir`, listening on a free
// loopback port.
ServerSettings loopbackSettings(const QString &dir);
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
// more than a small query). Judge medians of interleaved rounds.
inline constexpr double kAllowanceMs = 0.15;
inline double ratioGoalMs(double directMs, double ratio) { return ratio * directMs + kAllowanceMs; }
// Runs a statement (already in SQLite's form) on `db` and reads every value
// of every row as text, as a client would; the row count, -1 after the
// message when it fails.
int directRows(sqlite3 *db, const QByteArray &sql);

// The machine's own floor for one call: a small request and a reply of
// `replyBytes` bounced over loopback TCP between two threads, the answering
// one busy for `workUs` first (as the server is with a query); the mean
// round trip in ms. With `spinUs` > 0 the asking side polls for the reply
// that long before it sleeps.
double loopbackRoundTripMs(int rounds, int replyBytes, int workUs, int spinUs);

// A client statement timed side by side, the median of `rounds` after one
// warm-up of each: through the server as the client sends it (the call
// path's probe, GetSearchData, the rows loaded into a dataset as
// Select_SQL loads them, decoded on first use) and as the
// server's own translation run directly on `db`, every value of every row
// read. ok is false (after the message) when either way fails.
struct SideBySide {
    bool ok = false;
    int serverRows = 0, directRows = 0;
    double serverMs = 0, directMs = 0;
};
SideBySide timeSideBySide(TServerMethods1Client &proxy, sqlite3 *db, const QString &clientSql, int rounds);

} // namespace bench
