// Goods and the front-desk sale, timed on 10,000 goods stocked at 5
// branches with 1,000,000 stock movements: a 20-line card sale, the
// all-branch stock query, a month's purchase summary and a 10,000-row
// .xlsx goods import in ten files. Each once through an in-process Pranaserver as the
// client sends it (every call preceded by the call path's probe, every
// result loaded into a dataset) and once as the same statements run
// directly on SQLite in this process (the import one transaction per row).
// Goals: the server within 3x of direct SQLite (the stock list, a long
// list, within 1.5x), the sale under 20 ms.
// Prints the figures; this is a benchmark, not a test.

#include "contract/ServerProxy.h"
#include "contract/packets/GoodsPacket.h"
#include "core/logic/goods/GoodsLogic.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/xls/SpreadsheetReader.h"
#include "platform/base/xls/XlsxWriter.h"
#include "bench/support/BenchKit.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

// The sizes fix what the checks in main expect. Stock gets one row for each goods and branch,
// 10000 * 5 = 50000, which both stock queries must return. The movements are 31 seconds apart, so
// a million of them run from 2026-01-01 for about 358 days and cover the whole of the month asked
// for below.
constexpr int kGoods = 10000;
constexpr int kBranches = 5;
constexpr int kMovements = 1000000;
// The sale header's totals of 200 are this count times the price of 10, written out by hand in
// both paths. Change them together.
constexpr int kSaleLines = 20;
constexpr int kImportFiles = bench::kMinRounds + 1;
constexpr int kImportRows = 1000; // a file
const char kMonthFrom[] = "2026-06-01";
const char kMonthTo[] = "2026-06-30";

// Must give the same text as printf('G%05d') in fill(), or the sales would name goods that do not
// exist. 7 gives G00007.
QString goodsNo(int i) { return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')); }

// Builds the data with recursive queries inside SQLite, so no row passes through C++. The order
// matters to a reader of the numbers: classes 00000002 to 00000021 come first, and the goods then
// spread over them by 2 + i % 20. In Stock, i / 5 picks the goods and i % 5 the branch, so i = 7
// is G00001 at branch 03. The two members start with 100000000 each, far more than the 200 a sale
// takes.
bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    // Sizes are bound as parameters: the printf patterns hold '%' signs.
    const QList<QPair<QString, QVariantList>> steps = {
        {QStringLiteral("INSERT INTO Chain (Chain_ID, Chain_Name, Chain_Stop) VALUES ('02', '分店2', 0), ('03', '分店3', 0), "
                        "('04', '分店4', 0), ('05', '分店5', 0)"), {}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 21) "
                        "INSERT INTO Goods_Class (Father_Num, Child_Num, NoteName, Folder, FileType) "
                        "SELECT '00000001', printf('%08d', i), '类型' || i, 0, 0 FROM n"), {}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Goods (Goods_ID, Goods_Mc, Goods_Mcjm, Goods_Tm, Goods_dw, Goods_Lx, Goods_zt, Goods_Kcsp, "
                        "Goods_Jhje, Goods_Xsje) SELECT printf('G%05d', i), '商品' || i, 'sp' || i, printf('69%011d', i), '个', "
                        "printf('%08d', 2 + i % 20), 1, 0, 5, 10 FROM n"), {kGoods}},
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) "
                        "SELECT printf('G%05d', i / ?2), printf('%02d', 1 + i % ?2), "
                        "CASE WHEN i % ?2 = 0 THEN '总店' ELSE '分店' || (1 + i % ?2) END, 100000 FROM n"),
         {kGoods * kBranches, kBranches}},
        // A year of movements: purchases, returns and sales over every branch.
        {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1) "
                        "INSERT INTO StockChange (Goods_ID, Chain_ID, zt, ztsm, sl, dj, dzl, bz, Date_Time, U_Name) "
                        "SELECT printf('G%05d', (i * 7) % ?2), printf('%02d', 1 + i % ?3), "
                        "CASE i % 4 WHEN 0 THEN 2 WHEN 1 THEN 3 ELSE 4 END, '', CASE i % 4 WHEN 1 THEN -1 ELSE 2 END, 5, 1, '', "
                        "strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i * 31) || ' seconds'), 'admin' FROM n"),
         {kMovements, kGoods, kBranches}},
        {QStringLiteral("INSERT INTO Member (M_Hykh, M_Hymc, M_zt, M_Money, M_Jf, M_Xfje, Chain_ID) "
                        "VALUES ('M0001', '会员', 0, 100000000, 0, 0, '01'), ('M0002', '会员2', 0, 100000000, 0, 0, '01')"), {}},
    };
    // All steps share one transaction, and the first one that fails ends the run with its message
    // in err. ANALYZE comes after it, once the rows are there to be counted, because SQLite's
    // planner chooses its indexes from those statistics. It is skipped when the fill failed.
    return inTransaction(db, [&] {
        for (const auto &s : steps)
            if (!db.exec(s.first, s.second, err))
                return false;
        return true;
    }, err) && db.exec(QStringLiteral("ANALYZE"), {}, err);
}

// ---- the server path --------------------------------------------------------

struct Desk {
    explicit Desk(TServerMethods1Client &proxy) : s(proxy) {}
    TServerMethods1Client &s;
    DataSet list;
    // An extra call whose answer is dropped. The direct path has no counterpart, so its cost
    // counts against the server in each ratio.
    void probe() { s.EchoString(QString()); }

    // A result of 0 means success; otherwise msg holds the reason. The packet is moved into list,
    // whose record count main reads after the summary query, so loading the dataset is part of the
    // timed work.
    bool select(const QString &sql)
    {
        probe();
        QString msg;
        Packet p;
        if (s.GetSearchData(msg, sql, p) != 0) {
            std::fprintf(stderr, "query failed: %s\n", qPrintable(msg));
            return false;
        }
        list.loadPacket(std::move(p));
        return true;
    }

    // Each round takes the next 20 goods: round 3 sells G00060 to G00079. The modulo wraps at
    // 10000, so warm-up round 1000 starts again at G00000, while the 300 timed rounds reach G05999
    // without repeating one.
    bool sale(int round)
    {
        Packet cart;
        // Row values go by position, so they must stay in the order of the field list. The same
        // holds for the header below.
        cart.fields = packets::saleLineFields();
        for (int l = 0; l < kSaleLines; ++l)
            cart.rows << PacketRow{goodsNo((round * kSaleLines + l) % kGoods), QStringLiteral("商品"), QStringLiteral("个"), 10.0,
                                   1.0, 1.0, 10.0, QString(), QString(), 10.0, 0};
        Packet head;
        head.fields = packets::saleHeaderFields();
        // The amounts must agree with the cart: 20 lines of one piece at 10.0 make 200. M0001
        // belongs to this path; the direct path charges M0002, so the two never update the same
        // member.
        head.rows << PacketRow{QStringLiteral("M0001"), 200.0, 0.0, QString(), QStringLiteral("admin"), QStringLiteral("01"),
                               QStringLiteral("总店"), QStringLiteral("储值卡"), 200.0, 200, 0, QStringLiteral("01"), QString()};
        probe();
        QString msg, bill;
        if (s.Update_Hyxf(msg, bill, head, cart) != 0) {
            std::fprintf(stderr, "sale refused: %s\n", qPrintable(msg));
            return false;
        }
        return true;
    }

    // Returns the number of rows the server accepted, or -1 for an unreadable file. Main compares
    // it with kImportRows, so both a refused row and an unreadable file count as a failed run.
    int import(const QString &path)
    {
        xls::Sheet sheet;
        QString err;
        if (!xls::readFirstSheet(path, &sheet, &err))
            return -1;
        int saved = 0;
        goods::runImport(sheet, goods::autoMapping(goods::sheetHeaders(sheet)),
                         {QStringLiteral("01"), QStringLiteral("总店"), QStringLiteral("admin")}, [&](const Packet &p) {
                             // Called with a goods packet to save. The probe goes inside, so it is
                             // paid for with every save and not once for the file.
                             probe();
                             QString msg;
                             const bool ok = s.Update_Goods(msg, p) == 0;
                             saved += ok;
                             return goods::CallResult{ok, msg};
                         });
        return saved;
    }
};

// ---- the direct path --------------------------------------------------------

class Direct {
public:
    explicit Direct(sqlite3 *db) : m_db(db) {}

    // Prepares, binds, steps and finalizes one statement per call, with nothing kept between
    // calls. Returns the number of rows read, or -1 when the SQL does not prepare. A plain INSERT
    // or UPDATE yields no rows and so gives 0, which import() relies on when it counts.
    int run(const char *sql, std::initializer_list<QVariant> params = {})
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "direct: %s\n", sqlite3_errmsg(m_db));
            return -1;
        }
        int i = 1;
        for (const QVariant &p : params) {
            // Numbers are bound as doubles and everything else as text, in the order given. A
            // statement that writes ?1 twice still takes a single value.
            if (p.typeId() == QMetaType::Double || p.typeId() == QMetaType::Int) {
                sqlite3_bind_double(st, i++, p.toDouble());
            } else {
                const QByteArray b = p.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes. They are needed here because b is
                // gone at the end of this block, before the statement is stepped.
                sqlite3_bind_text(st, i++, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
        }
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Every value read, as a dataset load would.
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                m_sink += sqlite3_column_bytes(st, c) + (sqlite3_column_text(st, c) ? 1 : 0);
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // The sale's statements as the server runs them.
    bool sale(int round, const QString &now)
    {
        // IMMEDIATE takes the write lock at once. A plain BEGIN would start as a reader at the
        // first SELECT and could be refused when it came to write, since the server has the same
        // database open.
        if (!exec("BEGIN IMMEDIATE"))
            return false;
        run("SELECT M_zt, M_JsrID FROM Member WHERE M_Hykh = 'M0002'");
        run("SELECT count(*) FROM Hyjfjl WHERE Hyjfjl_Fkdh = ''");
        run("INSERT INTO Bill_No (Bill_Rq) VALUES (?)", {now});
        // Must be read straight after the Bill_No insert: the StockChange inserts below would
        // replace the last rowid. The number ties the Consumption lines and the Hyjfjl row to this
        // sale.
        const QString bill = QString::number(sqlite3_last_insert_rowid(m_db));
        run("SELECT Xtcs_Lkcxs FROM Xtcs LIMIT 1");
        for (int l = 0; l < kSaleLines; ++l) {
            // The same walk as Desk::sale, moved on by 7, so round 0 sells G00007 to G00026. The
            // Consumption loop below repeats the expression and has to match it.
            const QString g = goodsNo((round * kSaleLines + l + 7) % kGoods);
            run("SELECT Goods_Mc, Goods_Kcsp, Goods_zt FROM Goods WHERE Goods_ID = ?", {g});
            run("INSERT INTO StockChange (Goods_ID, Chain_ID, zt, ztsm, sl, dj, dzl, bz, Date_Time, U_Name) "
                "VALUES (?, '01', 4, '会员消费', 1, 10, 1, '', ?, 'admin')", {g, now});
            // Fill() stocked every goods at branch 01, so the conflict branch is the one taken for
            // these goods: 100000 becomes 99999. The -1 would apply only to a goods with no stock
            // row there.
            run("INSERT INTO Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) VALUES (?1, '01', '总店', -1) "
                "ON CONFLICT (Goods_ID, Chain_ID) DO UPDATE SET Stock_Sl = Stock_Sl - 1", {g});
            run("SELECT Stock_Sl FROM Stock WHERE Goods_ID = ? AND Chain_ID = '01'", {g});
        }
        for (int l = 0; l < kSaleLines; ++l)
            run("INSERT INTO Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                "Consumption_dzl, Consumption_yg) VALUES (?, 'M0002', ?, 10, 1, 1, '')",
                {bill, goodsNo((round * kSaleLines + l + 7) % kGoods)});
        // The balance is checked and charged in one statement. The 0.00005 lets through a balance
        // that is short only by rounding: 199.99996 passes, 199.9999 does not. Rounding to 4
        // places keeps such errors from adding up.
        run("UPDATE Member SET M_Money = round(M_Money - 200, 4) WHERE M_Hykh = 'M0002' AND M_Money + 0.00005 >= 200");
        run("UPDATE Member SET M_Jf = M_Jf + 200, M_Xfje = round(M_Xfje + 200, 4) WHERE M_Hykh = 'M0002'");
        run("INSERT INTO Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Fkfs, Hyjfjl_Bz, "
            "Hyjfjl_djid, Hyjfjl_bcjf, U_Name, Chain_ID, Hyjfjl_Fkdh) VALUES ('M0002', ?, 9, 200, 0, '储值卡', '', ?, 200, "
            "'admin', '01', '')",
            {now, bill});
        run("SELECT Xtcs_Jsrjf FROM Xtcs LIMIT 1");
        return exec("COMMIT");
    }

    // Reads the columns by position, in the order main writes them: number, name, class, purchase
    // price, sale price. Row 0 holds the headings, and the first empty number ends the sheet.
    // Returns the rows saved, or -1 for an unreadable file.
    int import(const QString &path)
    {
        xls::Sheet sheet;
        QString err;
        if (!xls::readFirstSheet(path, &sheet, &err))
            return -1;
        int saved = 0;
        for (int r = 1; r < sheet.rowCount() && !sheet.cell(r, 0).isEmpty(); ++r) {
            exec("BEGIN IMMEDIATE");
            const QString id = sheet.cell(r, 0) + QStringLiteral("D");
            // Looks for the class by number first and then by name; the sheets hold names such as
            // 类型2. The lookup counts towards the time, while the insert below writes class
            // 00000002 for every row.
            run("SELECT Child_Num FROM Goods_Class WHERE Child_Num = ?1 UNION ALL SELECT * FROM "
                "(SELECT Child_Num FROM Goods_Class WHERE NoteName = ?1 ORDER BY ID) LIMIT 1", {sheet.cell(r, 2)});
            run("SELECT Goods_ID FROM Goods WHERE Goods_ID = ?", {id});
            // An INSERT returns no rows, so 0 counts as one saved and the -1 of a failed prepare
            // does not.
            saved += run("INSERT INTO Goods (Goods_ID, Goods_Mc, Goods_Mcjm, Goods_Tm, Goods_dw, Goods_Lx, Goods_zt, Goods_Kcsp, "
                         "Goods_Jhje, Goods_Xsje, Goods_Rgfw, Goods_Dhjfzt, Goods_Dhjf, Goods_bz) "
                         "VALUES (?, ?, '', '', '', '00000002', 1, 0, ?, ?, 0, 0, 0, '')",
                         {id, sheet.cell(r, 1), sheet.cell(r, 3).toDouble(), sheet.cell(r, 4).toDouble()}) == 0;
            exec("COMMIT");
        }
        return saved;
    }

private:
    sqlite3 *m_db;
    qint64 m_sink = 0;
};

// Every filled row meets the conditions: the goods have Goods_Kcsp 0 and Goods_zt 1, and the sales
// take only a few pieces from a stock of 100000. That is why main can demand exactly 50000 rows.
const char kStockSqlite[] =
    "select Stock.Goods_ID,Goods_Mc,Goods_Tm,Goods_dw,Goods_Lx,Goods_Jhje,Goods_Xsje,Stock_Sl,Chain_Name,NoteName,Goods_zt,"
    "Stock.Chain_ID from Stock left join Goods on Stock.Goods_ID=Goods.Goods_ID left join Goods_Class on Goods_Lx=Child_Num "
    "where Goods_Kcsp=0 and Goods_zt=1 and Stock_Sl<>0";
// With the filled data this gives 1000 rows. Goods and branch both follow from i, so branch 01
// sees only i % 5 = 0, and zt 2 or 3 needs i % 4 = 0 or 1. Together that is 2 of every 20
// movements, or 1000 of the 10000 goods, and a month has enough movements to reach each of them.
const char kSummarySqlite[] =
    "select StockChange.Goods_ID,Goods_Mc,Goods_dw,sum(sl) as sl,sum(sl*dj) as zje from StockChange join Goods on "
    "StockChange.Goods_ID=Goods.Goods_ID where StockChange.Chain_ID='01' and zt in (1,2,3) and "
    "StockChange.Date_Time >= ?1 and StockChange.Date_Time <= ?2 || ' 23:59:59' group by StockChange.Goods_ID,Goods_Mc,Goods_dw";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the server, so it is destroyed after it, and its files are removed only when
    // nothing in main uses them any more.
    QTemporaryDir dir;
    const ServerSettings s = bench::loopbackSettings(dir.path());
    QString err;
    QElapsedTimer t;
    t.start();
    if (!bench::prepareDatabase(s, fill))
        return 1;
    std::printf("database of %d goods x %d branches and %d movements filled in %.1f s\n", kGoods, kBranches, kMovements,
                double(t.elapsed()) / 1000.0);

    // Import files of new numbers, one set for each path.
    QStringList importServer, importDirect;
    // Even files go to the server and odd ones to the direct path. The file number is part of each
    // goods number, as in S2-00005, so no row meets a number already imported.
    for (int f = 0; f < 2 * kImportFiles; ++f) {
        const bool toServer = f % 2 == 0;
        const QString path = dir.filePath(QStringLiteral("import-%1.xlsx").arg(f));
        QVector<QVector<QVariant>> rows{{QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("商品类型"),
                                         QStringLiteral("进货单价"), QStringLiteral("销售单价")}};
        for (int i = 0; i < kImportRows; ++i)
            rows << QVector<QVariant>{QStringLiteral("%1%2-%3").arg(toServer ? "S" : "D").arg(f).arg(i, 5, 10, QLatin1Char('0')),
                                      QStringLiteral("导入%1").arg(i), QStringLiteral("类型%1").arg(2 + i % 20), 5.5, 9.9};
        if (!xls::writeXlsx(path, rows, &err)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(err));
            return 1;
        }
        (toServer ? importServer : importDirect) << path;
    }

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);
    Desk desk(proxy);

    sqlite3 *db = bench::openDirect(s.databasePath);
    // Synchronous is a setting of the connection, so this one needs its own. In WAL mode NORMAL
    // does not sync the log at every commit, which weighs heavily in a run of small transactions.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    Direct local(db);
    auto now = [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); };

    int failures = 0;
    // Warm both paths.
    for (int i = 0; i < 20; ++i) {
        // Rounds from 1000 on stay clear of the round numbers used below. Their results are not
        // counted as failures.
        desk.sale(1000 + i);
        local.sale(1000 + i, now());
    }

    // The sale in rounds of kSalesPerRound: a round's figure is the mean
    // sale, its p95 goal judged on the least disturbed round's p95.
    constexpr int kSaleRounds = 10, kSalesPerRound = 30;
    bench::CallRounds saleS, saleD;
    for (int r = 0; r < kSaleRounds; ++r) {
        std::vector<double> calls;
        bench::Stopwatch round;
        for (int i = 0; i < kSalesPerRound; ++i) {
            bench::Stopwatch w;
            failures += !desk.sale(r * kSalesPerRound + i);
            calls.push_back(w.elapsed().wallMs);
        }
        saleS.add(calls, round.elapsed());
        calls.clear();
        // Restarts the watch, so that the direct half of the round does not include the server's
        // sales.
        round.start();
        for (int i = 0; i < kSalesPerRound; ++i) {
            bench::Stopwatch w;
            failures += !local.sale(r * kSalesPerRound + i, now());
            calls.push_back(w.elapsed().wallMs);
        }
        saleD.add(calls, round.elapsed());
    }

    const QString stockSql = goods::stockSql(QString(), QString(), QString(), false, false);
    // Each side is one function that reports whether its run was right, and the results come in
    // the same order: index 0 is the server, index 1 direct SQLite. The stock is queried before
    // the imports add goods.
    const std::vector<bench::Rounds> stock = bench::interleave(bench::kMinRounds, {
        [&] { return bench::serverRows(proxy, stockSql) == kGoods * kBranches; },
        [&] { return bench::directRows(db, kStockSqlite) == kGoods * kBranches; },
    });
    const QString summarySql = goods::purchaseSummarySql(QStringLiteral("01"), QString::fromLatin1(kMonthFrom),
                                                         QString::fromLatin1(kMonthTo), QString());
    int summaryRows = 0;
    const std::vector<bench::Rounds> sum = bench::interleave(20, {
        [&] { return desk.select(summarySql) && (summaryRows = desk.list.recordCount()) > 0; },
        [&] { return local.run(kSummarySqlite, {QString::fromLatin1(kMonthFrom), QString::fromLatin1(kMonthTo)}) > 0; },
    });
    // Every file is imported once: the rounds are the files, no warm-up.
    bench::Rounds impS, impD;
    for (int f = 0; f < kImportFiles; ++f) {
        bench::Stopwatch w;
        // Adds one for a file that did not save exactly 1000 rows, whatever the number missing.
        failures += desk.import(importServer[f]) != kImportRows;
        impS.add(w.elapsed());
        w.start();
        failures += local.import(importDirect[f]) != kImportRows;
        impD.add(w.elapsed());
    }
    sqlite3_close(db);
    server.stop();
    // The ratios below read index 0 and 1 of both lists, so a list of another size has to stop the
    // run here.
    if (stock.size() != 2 || sum.size() != 2)
        ++failures;

    std::printf("%d runs failed\n", failures);
    bench::verdict(QStringLiteral("no failed run"), failures == 0, false, QString::number(failures));
    // Leaves before any time is judged, as a run that failed may have done less work than the one
    // it is compared with.
    if (failures)
        return 1;
    bench::verdictRatio(QStringLiteral("20-line card sale"), saleS.perCall, saleD.perCall, 3, 1, "sale");
    bench::verdictLimit(QStringLiteral("20-line card sale p95"), saleS.p95, 20);
    // A long list: close to SQLite's own time.
    bench::verdictRatio(QStringLiteral("stock of every branch"), stock[0], stock[1], 1.5, kGoods * kBranches);
    std::printf("  (%d goods in the month's summary)\n", summaryRows);
    bench::verdictRatio(QStringLiteral("a month's purchase summary of one branch"), sum[0], sum[1], 3, summaryRows);
    bench::verdictRatio(QStringLiteral("goods import (read + one save per row)"), impS, impD, 3, kImportRows);
    return failures ? 1 : 0;
}
