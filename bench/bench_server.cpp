// Measures the server path against SQLite used directly in one process:
// a member look-up by card number among 100,000 members through
// GetSearchData, and a 50,000-row member list loaded into a dataset.
// Goals: the look-up within 2x of direct SQLite plus 0.5 ms, the list
// within 3x. Prints the figures; this is a benchmark, not a test.

#include "contract/ServerProxy.h"
#include "platform/base/data/DataSet.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "platform/base/wire/Codec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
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

double directLookup(sqlite3 *db)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kLookups; ++i) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo((i * 7919) % kMembers)).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_value(st, c);
        sqlite3_finalize(st);
    }
    return double(t.nsecsElapsed()) / 1e6 / kLookups;
}

double directList(sqlite3 *db)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("select * from Member order by M_Hykh limit %1").arg(kListRows).toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return double(t.nsecsElapsed()) / 1e6;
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
    con.setUser(QStringLiteral("vemrix-BENCH"));
    con.setPassword(s.password);
    con.open();
    TServerMethods1Client proxy(&con);

    sqlite3 *direct = nullptr;
    sqlite3_open_v2(s.databasePath.toUtf8().constData(), &direct, SQLITE_OPEN_READONLY, nullptr);
    directLookup(direct); // warm the page cache

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kLookups; ++i) {
        QString msg;
        Packet p;
        proxy.GetSearchData(msg, QStringLiteral("select * from Member where M_Hykh = '%1'").arg(cardNo((i * 7919) % kMembers)), p);
        DataSet ds;
        ds.loadPacket(std::move(p));
    }
    const double serverLookup = double(t.nsecsElapsed()) / 1e6 / kLookups;
    const double sqliteLookup = directLookup(direct);

    t.restart();
    {
        QString msg;
        Packet p;
        proxy.GetSearchData(msg, QStringLiteral("select top %1 * from Member order by M_Hykh").arg(kListRows), p);
        DataSet ds;
        ds.loadPacket(std::move(p));
        if (ds.recordCount() != kListRows)
            std::fprintf(stderr, "list returned %d rows\n", ds.recordCount());
    }
    const double serverList = double(t.nsecsElapsed()) / 1e6;
    const double sqliteList = directList(direct);

    // Where the list's time goes: the server's query and encoding, the
    // client's decoding, and the dataset load, each on its own.
    double partQuery = 0, partDecode = 0, partLoad = 0;
    {
        Database db;
        QString e;
        db.open(s.databasePath, [] { return QDateTime::currentDateTime(); }, &e);
        QByteArray encoded;
        t.restart();
        db.queryClientSqlEncoded(QStringLiteral("select top %1 * from Member order by M_Hykh").arg(kListRows), &encoded, &e);
        partQuery = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        CborReader r(encoded);
        Packet p;
        codec::readPacket(r, &p, &e);
        partDecode = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        DataSet ds;
        ds.loadPacket(std::move(p));
        partLoad = double(t.nsecsElapsed()) / 1e6;
    }
    sqlite3_close(direct);

    std::printf("member look-up by card (%d members, %d look-ups)\n", kMembers, kLookups);
    std::printf("  through the server: %8.3f ms each\n  SQLite directly:    %8.3f ms each\n", serverLookup, sqliteLookup);
    std::printf("  goal <= 2 x direct + 0.5 ms = %.3f ms: %s\n", 2 * sqliteLookup + 0.5,
                serverLookup <= 2 * sqliteLookup + 0.5 ? "met" : "MISSED");
    std::printf("member list of %d rows into a dataset\n", kListRows);
    std::printf("  through the server: %8.1f ms\n  SQLite directly:    %8.1f ms\n", serverList, sqliteList);
    std::printf("  goal <= 3 x direct = %.1f ms: %s\n", 3 * sqliteList, serverList <= 3 * sqliteList ? "met" : "MISSED");
    std::printf("  parts: query and encoding %.1f ms, decoding %.1f ms, dataset load %.1f ms\n", partQuery, partDecode, partLoad);
    server.stop();
    return 0;
}
