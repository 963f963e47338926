// Measures the server path against SQLite used directly in one process:
// a member look-up by card number among 100,000 members through
// GetSearchData, and a 50,000-row member list loaded into a dataset.
// Goals: the look-up within 2x of direct SQLite plus 0.15 ms, the list
// within 1.5x, each judged by the least disturbed of interleaved rounds. Each figure is followed by where its time goes:
// the parts are timed one by one outside the server, in this process, and
// what is left of the total is the transport (framing, the loopback
// round trip, the server's dispatch). Beside it, the machine's own floor:
// a bare exchange of the same size over loopback, with the asker sleeping
// on its socket and polling it; on an idle virtual machine a sleeping
// thread's wake-up alone costs about as much as the look-up.
// Prints the figures; this is a benchmark, not a test.

#include "contract/ServerProxy.h"
#include "platform/base/data/DataSet.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/PacketFrame.h"
#include "server/sql/MsSqlDialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>
#include "bench/support/BenchKit.h"
#include <sqlite3.h>

namespace {

constexpr int kMembers = 100000;
constexpr int kListRows = 50000;
constexpr int kLookups = 2000;

QString cardNo(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

bool fill(const QString &path)
{
    Database db;
    QString err;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, &err))
        return false;
    return inTransaction(db, [&] {
        for (int i = 0; i < kMembers; ++i) {
            if (!db.exec(QStringLiteral("INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Lxdh, M_Money, Chain_ID, M_Jrrq, M_Dqrq) "
                                        "VALUES (?, ?, ?, '01', 10, 365, ?, 100.5, '01', '2026-01-01', '2027-01-01')"),
                         {cardNo(i), QStringLiteral("会员%1").arg(i), QStringLiteral("HY%1").arg(i), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))}, &err))
                return false;
        }
        return true;
    }, &err);
}

// Look-ups from the `from`-th card on, `count` of them.
void directLookup(sqlite3 *db, int from = 0, int count = kLookups)
{
    for (int i = from; i < from + count; ++i)
        bench::directRows(db, QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo((i * 7919) % kMembers)).toUtf8());
}

int directList(sqlite3 *db)
{
    return bench::directRows(db, QStringLiteral("select * from Member order by M_Hykh limit %1").arg(kListRows).toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ServerSettings s = ServerSettings::load(dir.path());
    s.bindAddress = QStringLiteral("127.0.0.1");
    s.port = 0;
    QString err;
    if (!ServerApp::prepareDatabase(s.databasePath, &err) || !fill(s.databasePath)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(err));
        return 1;
    }
    ServerApp server(s);
    if (!server.start(&err)) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(err));
        return 1;
    }
    server.runInBackground();

    RpcClient con;
    con.setHost(QStringLiteral("127.0.0.1"));
    con.setPort(QString::number(server.port()));
    con.setUser(bench::benchIdentity(1));
    con.setPassword(s.password);
    con.open();
    TServerMethods1Client proxy(&con);

    sqlite3 *direct = nullptr;
    sqlite3_open_v2(s.databasePath.toUtf8().constData(), &direct, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    directLookup(direct); // warm the page cache

    // Interleaved rounds, server then direct, judged by their minima: a
    // burst of other work on the machine lands in one round, not in one path.
    constexpr int kLookupRounds = 10;
    constexpr int kPerRound = kLookups / kLookupRounds;
    bench::Rounds serverRounds, directRounds;
    auto perLookup = [](bench::Sample x) { return bench::Sample{x.wallMs / kPerRound, x.cpuMs / kPerRound}; };
    for (int round = 0; round < kLookupRounds; ++round) {
        bench::Stopwatch w;
        for (int i = round * kPerRound; i < (round + 1) * kPerRound; ++i) {
            QString msg;
            Packet p;
            {
                codec::KeepPacketsInWireForm wireForm; // as Select_SQL reads it
                proxy.GetSearchData(msg, QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo((i * 7919) % kMembers)), p);
            }
            DataSet ds;
            ds.loadPacket(std::move(p));
        }
        serverRounds.add(perLookup(w.elapsed()));
        w.start();
        directLookup(direct, round * kPerRound, kPerRound);
        directRounds.add(perLookup(w.elapsed()));
    }
    const double serverLookup = serverRounds.minMs();

    // The list as a screen loads it: until the dataset holds the rows. The
    // dataset is let go outside the clock, as a screen keeps its list.
    std::unique_ptr<DataSet> kept;
    int listRows = 0, directListRows = 0;
    const std::vector<bench::Rounds> list = bench::interleave(bench::kMinRounds, {
        [&] {
            kept.reset();
            return true;
        },
        [&] {
            auto ds = std::make_unique<DataSet>();
            QString msg;
            Packet p;
            {
                codec::KeepPacketsInWireForm wireForm; // as Select_SQL reads it
                proxy.GetSearchData(msg, QStringLiteral("select top %1 * from Member order by M_Hykh").arg(kListRows), p);
            }
            ds->loadPacket(std::move(p));
            ds->last(); // a grid shows the first rows and the last
            listRows = ds->recordCount();
            kept = std::move(ds);
            return listRows == kListRows;
        },
        [&] { return (directListRows = directList(direct)) == kListRows; },
    });
    kept.reset();
    if (list.size() != 3) {
        std::fprintf(stderr, "list returned %d rows through the server, %d direct\n", listRows, directListRows);
        return 1;
    }
    const double serverList = list[1].minMs();
    QElapsedTimer t;

    // Where a look-up's time goes, each part on its own in this process.
    double lookTranslate = 0, lookQuery = 0, lookDecode = 0, lookLoad = 0;
    {
        Database db;
        QString e;
        db.open(s.databasePath, [] { return QDateTime::currentDateTime(); }, &e);
        constexpr int kParts = 500;
        QElapsedTimer part;
        for (int i = 0; i < kParts; ++i) {
            const QString sql = QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo((i * 104729) % kMembers));
            part.start();
            QStringList translated;
            mssql::translateBatch(sql + QStringLiteral(" "), &translated, &e); // a text not yet translated
            lookTranslate += double(part.nsecsElapsed()) / 1e6;
            frame::Body pieces;
            part.start();
            db.queryEncoded(translated.value(0), {}, &pieces, &e);
            lookQuery += double(part.nsecsElapsed()) / 1e6;
            const QByteArray encoded = pieces.joined();
            part.start();
            CborReader r(encoded);
            Packet p;
            codec::readPacket(r, &p, &e);
            lookDecode += double(part.nsecsElapsed()) / 1e6;
            part.start();
            DataSet ds;
            ds.loadPacket(std::move(p));
            lookLoad += double(part.nsecsElapsed()) / 1e6;
        }
        lookTranslate /= kParts;
        lookQuery /= kParts;
        lookDecode /= kParts;
        lookLoad /= kParts;
    }

    // Where the list's time goes: the server's query and encoding, the
    // client's decoding, and the dataset load, each on its own.
    double partQuery = 0, partDecode = 0, partLoad = 0, partFullDecode = 0;
    qsizetype listBytes = 0;
    {
        Database db;
        QString e;
        db.open(s.databasePath, [] { return QDateTime::currentDateTime(); }, &e);
        frame::Body pieces;
        t.restart();
        db.queryClientSqlEncoded(QStringLiteral("select top %1 * from Member order by M_Hykh").arg(kListRows), &pieces, &e);
        partQuery = double(t.nsecsElapsed()) / 1e6;
        // What the client gets is one body: its pieces joined outside the figures.
        const QByteArray encoded = pieces.joined();
        {
            t.restart();
            CborReader r(encoded);
            Packet p;
            codec::readPacket(r, &p, &e);
            partFullDecode = double(t.nsecsElapsed()) / 1e6;
        }
        t.restart();
        auto frame = std::make_shared<PacketFrame>();
        frame->read(encoded, &e);
        partDecode = double(t.nsecsElapsed()) / 1e6;
        Packet p;
        p.fields = frame->fields();
        p.wire = frame;
        auto ds = std::make_unique<DataSet>();
        t.restart();
        ds->loadPacket(std::move(p));
        ds->last();
        partLoad = double(t.nsecsElapsed()) / 1e6;
        listBytes = encoded.size();
    }
    sqlite3_close(direct);

    // The machine's floor: the same exchange without any work, then with
    // the server's 0.06 ms of query, the asking side sleeping or polling.
    const double floorIdle = bench::loopbackRoundTripMs(kLookups, 1200, 0, 0);
    const double floorSleep = bench::loopbackRoundTripMs(kLookups, 1200, 60, 0);
    const double floorPoll = bench::loopbackRoundTripMs(kLookups, 1200, 60, RpcClient::kSpinForReplyUs);

    std::printf("member look-up by card (%d members, %d look-ups in %d interleaved rounds)\n", kMembers, kLookups,
                kLookupRounds);
    std::printf("  through the server: %s\n  SQLite directly:    %s\n", qPrintable(bench::describe(serverRounds, 1, "look-up")),
                qPrintable(bench::describe(directRounds, 1, "look-up")));
    bench::verdictRatio(QStringLiteral("member look-up"), serverRounds, directRounds, 2, 1, "look-up");
    std::printf("  parts: translation %.3f ms (kept translations skip it), query and encoding %.3f ms, decoding %.3f ms, "
                "dataset load %.3f ms, transport and dispatch %.3f ms\n",
                lookTranslate, lookQuery, lookDecode, lookLoad,
                qMax(0.0, serverLookup - lookTranslate - lookQuery - lookDecode - lookLoad));
    std::printf("  loopback floor, no server work: %.3f ms; with 0.060 ms of work, asker sleeping %.3f ms, asker polling %.3f ms\n",
                floorIdle, floorSleep, floorPoll);
    std::printf("member list of %d rows into a dataset (%.1f MB on the wire)\n", kListRows, double(listBytes) / 1e6);
    std::printf("  through the server: %s\n  SQLite directly:    %s\n", qPrintable(bench::describe(list[1], kListRows)),
                qPrintable(bench::describe(list[2], kListRows)));
    bench::verdictRatio(QStringLiteral("member list"), list[1], list[2], 1.5, kListRows);
    std::printf("  parts: query and encoding %.1f ms, checking the packet in wire form %.1f ms, dataset load %.1f ms, "
                "transport %.1f ms\n", partQuery, partDecode, partLoad, qMax(0.0, serverList - partQuery - partDecode - partLoad));
    std::printf("  (every row decoded at once instead would take %.1f ms; the dataset decodes a row on its first use)\n",
                partFullDecode);
    server.stop();
    return 0;
}
