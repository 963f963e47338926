// The member import on 10,000 generated rows in ten .xlsx files: once as
// the import dialog runs it (the sheet read, each row checked and turned
// into a member packet, one Update_Member per row through the call path
// to an in-process Pranaserver, which commits each member on its own),
// and once as the same checks and inserts run directly on SQLite in this
// process, one transaction per member, the files interleaved. Goal: the
// server within 3x.
// Prints the figures; this is a benchmark, not a test.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "members/logic/RecordsLogic.h"
#include "platform/base/xls/SpreadsheetReader.h"
#include "platform/base/xls/XlsxWriter.h"
#include "bench/support/BenchKit.h"
#include "server/ServerApp.h"

#include <QApplication>
#include <QDate>
#include <algorithm>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Both sides import all their files, so each must end with 10 * 1000 = 10000 members.
constexpr int kFiles = 10;
constexpr int kRows = 1000; // a file

// Writes the captions as row 0 and then the members, whose cells must stay in the order of the
// captions. The number is the prefix and six digits: file 3 of the server's side, row 42, is
// S3000042. The card type 月卡 has to exist in the database before the import, which main sees to.
bool writeSheet(const QString &path, const QString &prefix, QString *err)
{
    QVector<QVector<QVariant>> rows;
    rows << QVector<QVariant>();
    for (const QString &h : records::importCaptions())
        rows.last() << h;
    for (int i = 0; i < kRows; ++i)
        rows << QVector<QVariant>{QStringLiteral("%1%2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                                  QStringLiteral("月卡"), double(i % 50), 100.0, 30.0, QStringLiteral("2025-03-01"),
                                  QStringLiteral("男"), QStringLiteral("1990-02-03"), QString(), QStringLiteral("13800000000"),
                                  QString(), QString(), QString(), QStringLiteral("2025-03-01"), QStringLiteral("2026-03-01"),
                                  double(i % 3 == 0 ? 0 : 10)};
    return xls::writeXlsx(path, rows, err);
}

// The same work without the server: read, check, insert, one commit each.
int importDirect(sqlite3 *db, const QString &path, const records::ImportContext &ctx)
{
    xls::Sheet sheet;
    QString err;
    if (!xls::readFirstSheet(path, &sheet, &err))
        return -1;
    const QVector<int> mapping = records::autoMap(records::sheetHeaders(sheet));
    // Prepared once for a file and reused for every row, so preparing is a small part of the time
    // per member.
    sqlite3_stmt *exists = nullptr, *type = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(db, "select 1 from Member where M_Hykh = ?", -1, &exists, nullptr);
    sqlite3_prepare_v2(db, "select Hylx_Mc, Hylx_zt from Hylx where Hylx_ID = ?", -1, &type, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Fkfs, M_Lxdh, M_Jf, M_Xb, M_Money, "
                       "M_Bz, M_Kkrq, M_Dqrq, M_zt, M_Csrq, M_Xfje, M_Skcs, Chain_ID) values "
                       "(?, ?, ?, ?, julianday(?) - julianday(?), ?, '现金', ?, ?, ?, ?, '', ?, ?, 0, ?, ?, 0, ?)",
                       -1, &insert, nullptr);
    int done = 0;
    // Row 0 holds the headings. The loop has no bound of its own and ends when importRow sets end.
    for (int row = 1;; ++row) {
        bool end = false;
        const records::ImportRow r = records::importRow(sheet, row, mapping, ctx, &end);
        if (end)
            break;
        // A row that fails the checks opens no transaction and is not counted, so it shows up as a
        // shortfall in main's total.
        if (!r.error.isEmpty())
            continue;
        const Packet &p = r.member;
        // Finds a value by field name in the packet's single row, so the binds below do not depend
        // on the packet's field order.
        const auto v = [&](const char *f) { return p.rows[0][p.fieldIndex(QString::fromLatin1(f))]; };
        const auto text = [](sqlite3_stmt *s, int i, const QVariant &x) {
            const QByteArray b = x.toString().toUtf8();
            sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        };
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        text(exists, 1, v("M_Hykh"));
        const bool taken = sqlite3_step(exists) == SQLITE_ROW;
        // A statement that has been stepped must be reset before it can be bound again; without
        // this the next row's bind would be refused.
        sqlite3_reset(exists);
        text(type, 1, v("M_Hylx"));
        // The type must exist and have Hylx_zt 1. Column 1 is read only when the step gave a row.
        const bool typeOk = sqlite3_step(type) == SQLITE_ROW && sqlite3_column_int(type, 1) == 1;
        sqlite3_reset(type);
        bool ok = !taken && typeOk;
        if (ok) {
            text(insert, 1, v("M_Hykh"));
            text(insert, 2, v("M_Hymc"));
            text(insert, 3, v("M_Hylx"));
            sqlite3_bind_int(insert, 4, v("Dr_Cs").toInt());
            // Parameters 5 and 6 are the two dates of the subtraction that fills M_Ts, the later
            // one first: 2026-03-01 less 2025-03-01 gives 365. The same dates are bound again as
            // 12 and 13 for their own columns.
            text(insert, 5, v("Dr_Dqrq"));
            text(insert, 6, v("Dr_Kkrq"));
            text(insert, 7, v("M_Jrrq"));
            text(insert, 8, v("M_Lxdh"));
            sqlite3_bind_int(insert, 9, v("M_Jf").toInt());
            text(insert, 10, v("M_Xb"));
            sqlite3_bind_double(insert, 11, v("M_Money").toDouble());
            text(insert, 12, v("Dr_Kkrq"));
            text(insert, 13, v("Dr_Dqrq"));
            text(insert, 14, v("M_Csrq"));
            sqlite3_bind_double(insert, 15, v("M_Xfje").toDouble());
            text(insert, 16, v("Chain_ID"));
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        // A taken number, an unusable type or a failed insert rolls back, so each member is either
        // stored whole or leaves nothing.
        sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
        done += ok ? 1 : 0;
    }
    // The statements have to go before main closes the connection, since sqlite3_close refuses
    // while one is still open.
    sqlite3_finalize(exists);
    sqlite3_finalize(type);
    sqlite3_finalize(insert);
    return done;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, which is when Qt picks its platform. It lets the
    // program run without a display, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ServerSettings s = ServerSettings::load(dir.path());
    s.bindAddress = QStringLiteral("127.0.0.1");
    // Port 0 lets the system choose a free one, so the real number is known only after start() and
    // is read from server.port() below.
    s.port = 0;
    QString err;
    if (!ServerApp::prepareDatabase(s.databasePath, &err)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(err));
        return 1;
    }
    // A file for each round of each side, every one of new numbers.
    QStringList viaServer, direct;
    for (int f = 0; f < kFiles; ++f) {
        viaServer << dir.filePath(QStringLiteral("server-%1.xlsx").arg(f));
        direct << dir.filePath(QStringLiteral("direct-%1.xlsx").arg(f));
        if (!writeSheet(viaServer.last(), QStringLiteral("S%1").arg(f), &err)
            || !writeSheet(direct.last(), QStringLiteral("D%1").arg(f), &err)) {
            std::fprintf(stderr, "cannot write the sheets: %s\n", qPrintable(err));
            return 1;
        }
    }
    ServerApp server(s);
    if (!server.start(&err)) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(err));
        return 1;
    }
    server.runInBackground();
    GetGUID();
    if (!Load_Server(QStringLiteral("127.0.0.1"), QString::number(server.port()))) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    QString msg;
    CallServer([&](TServerMethods1Client &p, QString &r) { return p.czydl(r, QStringLiteral("admin"), sGUID, 0); });
    // The sheets name this type, and both sides need it active. It must be added before the
    // context below is built, because that reads the active card types once for all files.
    if (!Exec_SQL(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1)"), Saving::background())) {
        std::fprintf(stderr, "cannot add the card type\n");
        return 1;
    }
    const records::ImportContext ctx{records::activeCardTypes(), QDate::currentDate(), QStringLiteral("admin"), QStringLiteral("01")};

    sqlite3 *db = nullptr;
    // Opened without the create flag, so a wrong path fails and does not make an empty database.
    // The server keeps the same file open, hence the busy timeout: a locked write waits up to 30
    // seconds before it gives up.
    sqlite3_open_v2(s.databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 30000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    // Every file is imported once: the rounds are the files, no warm-up.
    bench::Rounds serverRounds, directRounds;
    int imported = 0, failed = 0, directDone = 0;
    for (int f = 0; f < kFiles; ++f) {
        // Started before the sheet is read, because importDirect also reads its own file within
        // its timed part.
        bench::Stopwatch w;
        xls::Sheet sheet;
        if (!xls::readFirstSheet(viaServer[f], &sheet, &err)) {
            std::fprintf(stderr, "cannot read: %s\n", qPrintable(err));
            return 1;
        }
        const records::ImportTotals totals =
            records::importSheet(sheet, records::autoMap(records::sheetHeaders(sheet)), ctx, [](const QString &) {});
        serverRounds.add(w.elapsed());
        imported += totals.ok;
        failed += totals.failed;
        w.start();
        // An unreadable file returns -1, which is taken as 0 so that it does not lower the count
        // of the other files.
        directDone += std::max(0, importDirect(db, direct[f], ctx));
        directRounds.add(w.elapsed());
    }
    sqlite3_close(db);
    server.stop();

    std::printf("%d-row .xlsx member import in %d files (read + check + one commit per member)\n", kFiles * kRows, kFiles);
    std::printf("  through the server: %d imported, %d failed; %s\n", imported, failed,
                qPrintable(bench::describe(serverRounds, kRows, "member")));
    std::printf("  direct on SQLite:   %d imported; %s\n", directDone, qPrintable(bench::describe(directRounds, kRows, "member")));
    bench::verdict(QStringLiteral("every member imported"), imported == kFiles * kRows && directDone == kFiles * kRows, false,
                   QStringLiteral("%1 through the server, %2 direct").arg(imported).arg(directDone));
    bench::verdictRatio(QStringLiteral("member import"), serverRounds, directRounds, 3, kRows, "member");
    // The exit code depends on the counts alone; a missed time goal shows only in the printed
    // verdict.
    return imported == kFiles * kRows && directDone == kFiles * kRows ? 0 : 1;
}
