// A branch far from its server: the desk's and the door's roads driven
// through the real windows and the call path, against a Pranaserver behind
// a relay that holds every piece back for a set time each way (default
// 20 ms, so 40 ms a round trip; --delay-ms sets it). Each road is timed
// with the delay and without it (the relay passing at once: the loopback
// time), the sides interleaved round by round; the relay counts the round
// trips a road waited for. Goals: the door's swipe, from the Enter to its
// booked visit on the panel, within 3 round trips; the desk's look-up
// within 1; its 健身登记 from the click to the refreshed panel within 2;
// a sale's three scanned codes within 1 each; the desk's top-up from its
// 保存 to the refreshed panel within 2; the member list's first query
// within 1; and every road's wall time within its round trips times the round trip
// plus 1.25 times its loopback time.
// Prints the figures; this is a benchmark, not a test.

#include "bench/support/BenchKit.h"
#include "core/net/KeptSaves.h"
#include "tests/e2e/FarRoads.h"
#include "tests/support/Relay.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMembers = 400;

struct Road {
    const char *name;
    int goalRoundTrips;
    // Untimed, before each run: what the road starts from.
    std::function<bool(const QString &card)> before;
    std::function<bool(const QString &card)> run;
    bench::Rounds loopback, far;
    int roundTrips = -1; // counted on the far side, the same every run
    QString calls;
};

bool signIn(const QString &name)
{
    CallOptions o;
    o.alsoSuccess = 5;
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.czydl(r, name, sGUID, 0); }, o);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int delayMs = 20;
    int rounds = bench::kMinRounds;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--delay-ms"))
            delayMs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds"))
            rounds = args[i + 1].toInt();
    }
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    TestServer server{TestServer::Options{QStringLiteral("2026-03-10 10:00:00")}};
    if (!server.start()) {
        std::printf("VERDICT far: missed (the server did not start: %s)\n", qPrintable(server.log()));
        return 1;
    }
    Relay relay(server.port());
    GetGUID();
    if (!Load_Server(QStringLiteral("127.0.0.1"), relay.portText()) || !signIn(QStringLiteral("admin"))
        || !Exec_SQL(farroads::fixtureSql(kMembers), Saving::background())) {
        std::printf("VERDICT far: missed (no connection or studio)\n");
        return 1;
    }
    farroads::Roads roads;
    if (!roads.open() || !signIn(U_Name)) {
        std::printf("VERDICT far: missed (the windows did not open)\n");
        return 1;
    }
    std::vector<Road> list;
    list.push_back({"door swipe", 3, {}, [&](const QString &c) { return roads.doorSwipe(c); }, {}, {}});
    list.push_back({"desk look-up", 1, {}, [&](const QString &c) { return roads.deskLookup(c); }, {}, {}});
    list.push_back({"desk 健身登记", 2, [&](const QString &c) { return roads.deskLookup(c); },
                    [&](const QString &) { return roads.deskCheckin(); }, {}, {}});
    const int scans = int(farroads::goodsCodes().size());
    list.push_back({"sale three scans", scans, [&](const QString &c) { return roads.deskLookup(c) && roads.openSale(); },
                    [&](const QString &) { return roads.saleScans(); }, {}, {}});
    list.push_back({"desk top-up", 2, [&](const QString &c) { return roads.deskLookup(c); },
                    [&](const QString &) { return roads.deskTopUp(); }, {}, {}});
    list.push_back({"member list", 1, {}, [&](const QString &) { return roads.memberList(); }, {}, {}});
    std::printf("relay delay %d ms each way (%d ms a round trip), %d rounds\n", delayMs, 2 * delayMs, rounds);
    int next = 0;
    bool ok = true;
    const auto runOnce = [&](Road &r, int delay, bench::Rounds *into) {
        const QString card = farroads::card(next++ % kMembers);
        relay.setDelayMs(0);
        if (r.before && !r.before(card))
            return false;
        relay.setDelayMs(delay);
        relay.resetCounts();
        bench::Stopwatch w;
        // A save timed from its 保存: the dialog before it is not the road.
        roads.saveClicked = [&] {
            relay.resetCounts();
            w.start();
        };
        const bool done = r.run(card);
        roads.saveClicked = {};
        const bench::Sample s = w.elapsed();
        relay.setDelayMs(0);
        if (!done) {
            std::printf("%s failed: %s\n", r.name, qPrintable(roads.sink.texts().join(QLatin1Char(';'))));
            return false;
        }
        if (into)
            into->add(s);
        if (delay > 0) {
            r.roundTrips = relay.roundTrips();
            r.calls = relay.callLog();
        }
        return true;
    };
    for (int round = -1; round < rounds && ok; ++round) // round -1 warms every road
        for (Road &r : list)
            ok = ok && runOnce(r, 0, round < 0 ? nullptr : &r.loopback) && runOnce(r, delayMs, round < 0 ? nullptr : &r.far);
    if (!ok) {
        std::printf("VERDICT far: missed (a road failed)\n");
        return 1;
    }
    for (const Road &r : list) {
        std::printf("%s: %d round trips (%s); loopback %s; far %s\n", r.name, r.roundTrips, qPrintable(r.calls),
                    qPrintable(bench::describe(r.loopback)), qPrintable(bench::describe(r.far)));
        bench::verdict(QStringLiteral("far %1 round trips").arg(QString::fromUtf8(r.name)), r.roundTrips <= r.goalRoundTrips,
                       false, QStringLiteral("%1 (goal <= %2)").arg(r.roundTrips).arg(r.goalRoundTrips));
        const double limit = r.roundTrips * 2.0 * delayMs + 1.25 * r.loopback.minMs();
        bench::verdictLimit(QStringLiteral("far %1 wall").arg(QString::fromUtf8(r.name)), r.far, limit + 1e-9);
    }
    Clock::reset();
    return 0;
}
