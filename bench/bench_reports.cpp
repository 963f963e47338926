// The statistics pages timed on a studio of 20 branches, 200,000 members,
// 5,000,000 visits and 1,000,000 payment-journal rows in one year (with
// their sale lines, membership payments, lessons and locker rows):
// Select_Yybb for a month and for the year; the business report's payments
// tab for a month; the staff rankings; one branch's month on the visit
// tabs; the long-absence list; the daily reminders window's lists. A
// client statement runs as the page sends it through an in-process
// Pranaserver (the call path's probe, GetSearchData, the rows loaded into
// a dataset) and as the server's translation stepped directly on SQLite,
// every value read; Select_Yybb runs through the server (probe, call, both
// packets loaded) and as the method's own reading on a connection of this
// process. Side by side, the minimum of interleaved rounds. Goals: a
// report over a month within 300 ms and one over the year (or all the
// data: the absence lists, the reminders) within 1 s through the server
// (a report whose floor on SQLite alone lies at its limit is held to that
// floor: see bench::verdictLimitAtFloor);
// Select_Yybb and grouped results within 2x the direct figure, detail
// lists within 3x (each with the allowance of bench::ratioGoalMs).
// Each report's rows are summed up in a digest (the rows' texts, sorted,
// and in their order), printed with --digest, so that two builds can be
// shown to give the same rows.
// Options: --scale N fills 1/N of the studio (while iterating); --keep DIR
// keeps the filled database in DIR and uses it again on the next run.
// Prints the figures; this is a benchmark, not a test.

#include "backoffice/reports/ReportsLogic.h"
#include "members/reminders/ReminderUnion.h"
#include "bench/support/BenchKit.h"
#include "contract/ServerProxy.h"
#include "platform/base/data/DataSet.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "server/methods/BusinessReport.h"
#include "server/sql/MsSqlDialect.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kBranches = 20;
int kMembers = 200000;
int kVisits = 5000000;
int kJournal = 1000000;
constexpr int kRounds = bench::kMinRounds;
constexpr double kMonthGoalMs = 300;
constexpr double kYearGoalMs = 1000;

QString n(int v)
{
    return QString::number(v);
}

bool fill(const QString &path, QString *err)
{
    Database db;
    if (!db.open(path, [] { return QDateTime::currentDateTime(); }, err))
        return false;
    // A year has 31,536,000 seconds: the journal is a row every 31.5 s, the
    // visits one every 6.3 s.
    const QString year = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i * %1 / %2) || ' seconds')");
    const QString journalTime = year.arg(n(31536000), n(kJournal));
    const QString visitTime = year.arg(n(31536000), n(kVisits));
    const QString member = QStringLiteral("printf('%08d', (i * 7919) % ") + n(kMembers) + QLatin1Char(')');
    const QString chainOfMember = QStringLiteral("printf('%02d', ((i * 7919) % ") + n(kMembers) + QStringLiteral(") % ") + n(kBranches)
                                  + QStringLiteral(" + 1)");
    auto range = [](int count) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) ").arg(count);
    };
    const QStringList steps = {
        QStringLiteral("INSERT INTO Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) VALUES ('01', '年卡', 0, 365, 1200, 1)"),
        range(kBranches) + QStringLiteral("INSERT OR IGNORE INTO Chain (Chain_ID, Chain_Name) SELECT printf('%02d', i + 1), '分店' || (i + 1) FROM n WHERE i > 0"),
        // Ten consultants and five coaches a branch.
        range(kBranches * 15) + QStringLiteral("INSERT INTO Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) "
                                               "SELECT CASE WHEN i % 15 < 10 THEN '顾问' ELSE '教练' END || i, "
                                               "CASE WHEN i % 15 < 10 THEN '会籍顾问' ELSE '教练' END, 0, "
                                               "(SELECT Chain_Name FROM Chain WHERE Chain_ID = printf('%02d', i / 15 + 1)) FROM n"),
        range(kMembers) + QStringLiteral("INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_Lxdh, "
                                         "M_Xb, M_Hjgw, M_Xxly, M_zt, Chain_ID) "
                                         "SELECT printf('%08d', i), '会员' || i, 'HY' || i, '01', -1, 365, '2025-01-01', '2025-01-01', "
                                         "'2027-12-31', printf('138%08d', i), CASE WHEN i % 2 = 0 THEN '男' ELSE '女' END, "
                                         "'顾问' || ((i % ") + n(kBranches) + QStringLiteral(") * 15 + (i / ") + n(kBranches) + QStringLiteral(") % 10), "
                                         "CASE i % 4 WHEN 0 THEN '朋友' WHEN 1 THEN '网络' ELSE '' END, 0, printf('%02d', i % ")
            + n(kBranches) + QStringLiteral(" + 1) FROM n"),
        // The journal: three in ten membership payments (one in seven of them
        // a new member's), refunds, stored value, repayments, and four in ten
        // front-desk bills in four payment methods.
        range(kJournal) + QStringLiteral("INSERT INTO Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Fkfs, "
                                         "Hyjfjl_Bz, Hyjfjl_djid, U_Name, Chain_ID) SELECT ")
            + member + QStringLiteral(", ") + journalTime
            + QStringLiteral(", CASE WHEN i % 10 < 3 THEN 1 WHEN i % 10 < 6 THEN i % 10 ELSE 9 END, "
                             "CASE WHEN i % 10 = 3 OR i % 10 = 5 THEN -50 WHEN i % 10 >= 6 AND i % 4 = 3 THEN 0 ELSE 100 + i % 50 END, 0, "
                             "CASE i % 4 WHEN 0 THEN '现金' WHEN 1 THEN '微信' WHEN 2 THEN '储值卡' ELSE CASE WHEN i % 10 >= 6 THEN '挂账' ELSE '现金' END END, "
                             "CASE WHEN i % 10 < 3 AND i % 7 = 0 THEN '添加会员时交费' ELSE '' END, "
                             "CASE WHEN i % 10 >= 6 THEN 'D' || i ELSE '' END, 'op' || (i % ")
            + n(kBranches) + QStringLiteral("), ") + chainOfMember + QStringLiteral(" FROM n"),
        QStringLiteral("INSERT INTO Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                       "Consumption_dzl, Consumption_yg) SELECT Hyjfjl_djid, Hyjfjl_M_Hykh, 'G' || (ID % 50), 25, 1 + ID % 4, 1, "
                       "CASE WHEN ID % 5 = 0 THEN '教练' || (((ID / 5) % 20) * 15 + 10 + (ID / 100) % 5) ELSE '' END FROM Hyjfjl WHERE Hyjfjl_zt = 9"),
        QStringLiteral("INSERT INTO Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje, "
                       "Hylxjfjl_Fkfs, U_Name, Chain_ID) SELECT Hyjfjl_M_Hykh, Hyjfjl_Rq, '年卡', 1200, 1200 - (ID % 4) * 100, 0, "
                       "Hyjfjl_Fkfs, U_Name, Chain_ID FROM Hyjfjl WHERE Hyjfjl_zt = 1"),
        range(50000) + QStringLiteral("INSERT INTO Sjgl (Sjgl_ID, Sjgl_jrrq, Sjgl_Gmrq, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Dj, Sjgl_Sl, "
                                      "Sjgl_Sysl, Sjgl_Fkfs, Sjgl_Ssje, U_Name, Chain_ID, Sjgl_Zt) SELECT 'S' || i, t, substr(t, 1, 10), ")
            + member + QStringLiteral(", '教练' || ((i % 20) * 15 + 10 + i % 5), '瑜伽', 100, 10, 5, "
                                      "CASE WHEN i % 3 = 0 THEN '储值卡' ELSE '现金' END, CASE WHEN i % 9 = 0 THEN 0 ELSE 900 END, "
                                      "'op' || (i % 20), printf('%02d', i % 20 + 1), CASE WHEN i % 9 = 0 THEN '赠送' ELSE '购买' END "
                                      "FROM (SELECT i, strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i * 630) || ' seconds') AS t FROM n)"),
        QStringLiteral("INSERT INTO Sjxf (Sjxf_rq, Sjxf_Hykh, Sjxf_Xmmc, Sjxf_Sl, Sjxf_Jsjl, U_Name, Chain_ID) "
                       "SELECT Sjgl_jrrq, Sjgl_Hykh, Sjgl_Xmmc, 1, Sjgl_Ygmc, U_Name, Chain_ID FROM Sjgl"),
        range(50000) + QStringLiteral("INSERT INTO Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh, Yhjfjl_rq, Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_Znj, Yhjfjl_Fkfs, "
                                      "Yhjfjl_zt, U_Name, Chain_ID) SELECT 'A' || (i % 500), ")
            + member + QStringLiteral(", strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i * 630) || ' seconds'), "
                                      "CASE WHEN i % 5 = 4 THEN -50 ELSE 150 END, CASE WHEN i % 5 = 4 THEN -100 ELSE 100 END, "
                                      "CASE WHEN i % 5 = 4 THEN 10 ELSE 0 END, '现金', 0, 'op' || (i % 20), printf('%02d', i % 20 + 1) FROM n"),
        QStringLiteral("INSERT INTO Personnel_Tc (Personnel_ID, Personnel_Mc, Tc_Rq, Tc_Je, Tc_Hykh, Hylx_Mc, U_Name) "
                       "SELECT p.Personnel_ID, p.Personnel_Mc, j.Hylxjfjl_rq, 50, j.Hylxjfjl_M_Hykh, '年卡', j.U_Name "
                       "FROM Hylxjfjl j JOIN Member m ON m.M_Hykh = j.Hylxjfjl_M_Hykh JOIN Personnel p ON p.Personnel_Mc = m.M_Hjgw "
                       "WHERE j.ID % 3 = 0"),
        // Visits: nine in ten counted, one in ten an exit row; those before
        // the last day all checked out after 90 minutes. One member in ten
        // stopped coming in the summer.
        range(kVisits) + QStringLiteral("INSERT INTO Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, U_Name, Sk_Jsjl) "
                                        "SELECT m, t, CASE WHEN t < '2026-12-31' THEN strftime('%Y-%m-%d %H:%M:%S', t, '+90 minutes') ELSE '' END, "
                                        "CASE WHEN i % 10 = 9 THEN 1 ELSE 0 END, CASE WHEN t < '2026-12-31' THEN 1 ELSE 0 END, "
                                        "'分店' || (i % 20 + 1), printf('%02d', i % 20 + 1), 'op', '教练' || ((i % 20) * 15 + 10 + i % 5) "
                                        "FROM (SELECT i, ")
            + member + QStringLiteral(" AS m, CASE WHEN ((i * 7919) % ") + n(kMembers) + QStringLiteral(") % 10 = 0 THEN ")
            + year.arg(n(31536000 / 2), n(kVisits)) + QStringLiteral(" ELSE ") + visitTime + QStringLiteral(" END AS t FROM n)"),
        QStringLiteral("UPDATE Chain SET Chain_Name = '分店1' WHERE Chain_ID = '01'"),
    };
    return inTransaction(db, [&] {
        for (const QString &s : steps)
            if (!db.exec(s, {}, err))
                return false;
        return true;
    }, err) && db.exec(QStringLiteral("ANALYZE"), {}, err);
}

struct Row {
    const char *name;
    double goal;
    double limitMs;
    int rows;
    bench::Rounds server, direct;
    bool atFloor = false; // SQLite alone was measured at the limit
};

void print(const Row &r)
{
    const double a = r.server.minMs(), b = r.direct.minMs();
    std::printf("  %-34s %9d %10.1f %10.1f %7.2fx %4.0fx %6.0f\n", r.name, r.rows, a, b, b > 0 ? a / b : 0, r.goal, r.limitMs);
    bench::verdictRatio(QString::fromUtf8(r.name), r.server, r.direct, r.goal, r.rows);
    const QString limit = QStringLiteral("%1 limit").arg(QString::fromUtf8(r.name));
    if (r.atFloor)
        bench::verdictLimitAtFloor(limit, r.server, r.direct, r.limitMs);
    else
        bench::verdictLimit(limit, r.server, r.limitMs);
}

// The rows' texts, cells by '|' and rows by newline: a digest of the rows
// sorted (the same rows) and one in their order (the same order).
QString digest(const QStringList &rows)
{
    QStringList sorted = rows;
    sorted.sort();
    auto hash = [](const QStringList &l) {
        return QString::fromLatin1(QCryptographicHash::hash(l.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    };
    return hash(sorted) + QLatin1Char(' ') + hash(rows);
}

QStringList packetRows(const Packet &p)
{
    QStringList rows;
    for (const PacketRow &r : p.rows) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i)
            cells << r[i].toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList directRowTexts(sqlite3 *db, const QString &clientSql)
{
    QString sql, err;
    QStringList rows;
    if (!mssql::translate(clientSql, &sql, &err))
        return {QStringLiteral("untranslatable: ") + err};
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(db))};
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            cells << (t ? QString::fromUtf8(t, sqlite3_column_bytes(st, c)) : QStringLiteral("<null>"));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return rows;
}

// Select_Yybb through the server as the pages call it, and the method's
// own reading in process.
bool timeBusiness(TServerMethods1Client &proxy, Database &db, const report::BusinessQuery &q, Row *row, bool digests)
{
    auto server = [&]() -> int {
        proxy.EchoString(QString());
        QString msg;
        Packet totals, detail;
        if (proxy.Select_Yybb(msg, q.from, q.to, q.operatorName, q.chainId, totals, detail) != 0) {
            std::fprintf(stderr, "Select_Yybb: %s\n", qPrintable(msg));
            return -1;
        }
        DataSet a, b;
        a.loadPacket(totals);
        b.loadPacket(detail);
        return b.recordCount();
    };
    auto direct = [&]() -> int {
        Packet totals, detail;
        QString err;
        if (!report::businessReport(db, q, &totals, &detail, &err)) {
            std::fprintf(stderr, "direct: %s\n", qPrintable(err));
            return -1;
        }
        return int(detail.rows.size());
    };
    if (server() < 0 || direct() < 0)
        return false;
    if (digests) {
        Packet totals, detail;
        QString err;
        report::businessReport(db, q, &totals, &detail, &err);
        std::printf("  digest %-34s %s / %s\n", row->name, qPrintable(digest(packetRows(totals))), qPrintable(digest(packetRows(detail))));
    }
    const std::vector<bench::Rounds> r = bench::interleave(kRounds, {
        [&] { return (row->rows = server()) >= 0; },
        [&] { return direct() >= 0; },
    });
    if (r.size() != 2)
        return false;
    row->server = r[0];
    row->direct = r[1];
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
    const int scale = scaleAt > 0 && scaleAt + 1 < args.size() ? qMax(1, args.at(scaleAt + 1).toInt()) : 1;
    const qsizetype keepAt = args.indexOf(QStringLiteral("--keep"));
    const QString keep = keepAt > 0 && keepAt + 1 < args.size() ? args.at(keepAt + 1) : QString();
    const bool digests = args.contains(QStringLiteral("--digest"));
    kMembers /= scale;
    kVisits /= scale;
    kJournal /= scale;
    QTemporaryDir dir;
    ServerSettings s = bench::loopbackSettings(keep.isEmpty() ? dir.path() : keep);
    if (!keep.isEmpty())
        s.databasePath = QDir(keep).filePath(QStringLiteral("reports-%1.db").arg(scale));
    QElapsedTimer t;
    t.start();
    if (QFile::exists(s.databasePath)) {
        std::printf("%d branches, %d members, %d visits, %d journal rows kept in %s\n", kBranches, kMembers, kVisits, kJournal,
                    qPrintable(s.databasePath));
    } else {
        // A kept database is filled under another name and renamed when
        // complete, so that a stopped fill is never taken for a full one.
        ServerSettings filling = s;
        if (!keep.isEmpty()) {
            filling.databasePath += QStringLiteral(".filling");
            QFile::remove(filling.databasePath);
        }
        if (!bench::prepareDatabase(filling, fill))
            return 1;
        if (!keep.isEmpty()) {
            const QString wal = QStringLiteral("-wal");
            if (QFile::exists(filling.databasePath + wal))
                QFile::rename(filling.databasePath + wal, s.databasePath + wal);
            if (!QFile::rename(filling.databasePath, s.databasePath)) {
                std::fprintf(stderr, "cannot keep the database as %s\n", qPrintable(s.databasePath));
                return 1;
            }
        }
        std::printf("%d branches, %d members, %d visits, %d journal rows filled in %.1f s\n", kBranches, kMembers, kVisits, kJournal,
                    double(t.elapsed()) / 1000.0);
    }

    ServerApp server(s);
    RpcClient con;
    if (!bench::startAndSignIn(server, s, con))
        return 1;
    TServerMethods1Client proxy(&con);
    sqlite3 *db = bench::openDirect(s.databasePath);
    mssql::registerFunctions(db, {});
    Database own;
    QString err;
    if (!own.open(s.databasePath, [] { return QDateTime::currentDateTime(); }, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }

    std::printf("%d interleaved rounds each, judged by the minimum\n", kRounds);
    std::printf("  %-34s %9s %10s %10s %8s %5s %6s %6s\n", "query", "rows", "server ms", "direct ms", "ratio", "goal", "", "limit");
    const report::BusinessQuery month{QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"), QString(), QString()};
    const report::BusinessQuery yearAll{QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QString(), QString()};
    for (const auto &[name, q] : {std::pair{"Select_Yybb, a month", month}, {"Select_Yybb, the year", yearAll}}) {
        Row r{name, 2.0, q.from == month.from ? kMonthGoalMs : kYearGoalMs, 0, {}, {}};
        if (!timeBusiness(proxy, own, q, &r, digests))
            return 1;
        print(r);
    }

    using namespace reports;
    const Period nov{QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")};
    const Period year{QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31")};
    // Every consultant of the studio, as admin's list gives them.
    QStringList consultants, coaches;
    for (int i = 0; i < kBranches * 15; ++i)
        (i % 15 < 10 ? consultants : coaches) << QStringLiteral("'%1%2'").arg(i % 15 < 10 ? QStringLiteral("顾问") : QStringLiteral("教练")).arg(i);
    const StaffFilter byConsultant{year, QString(), consultants.join(QLatin1Char(',')), QString()};
    const StaffFilter byCoachMonth{nov, QString(), coaches.join(QLatin1Char(',')), QString()};
    VisitFilter branchMonth;
    branchMonth.period = nov;
    branchMonth.chainName = QStringLiteral("分店3");
    VisitFilter absent;
    absent.chainId = QStringLiteral("03");
    struct Statement {
        const char *name;
        double goal;
        double limitMs; // a month's report or one over the year (or all the data)
        QString sql;
        bool atFloor = false;
    };
    const double M = kMonthGoalMs, Y = kYearGoalMs;
    const Statement statements[] = {
        {"payments tab, a month", 3.0, M, businessPaymentsSql({nov, QString(), QString()})},
        {"consultant ranking, the year", 2.0, Y, consultantRankingSql(byConsultant)},
        {"lesson sales ranking, the year", 2.0, Y, coachSalesRankingSql({year, QString(), coaches.join(QLatin1Char(',')), QString()})},
        {"fitness coach ranking, a month", 2.0, M, fitnessRankingSql(byCoachMonth)},
        {"lessons given ranking, the year", 2.0, Y, lessonsGivenRankingSql({year, QString(), coaches.join(QLatin1Char(',')), QString()})},
        {"service ranking, the year", 2.0, Y, serviceRankingSql({year, QString(), coaches.join(QLatin1Char(',')), QString()})},
        {"commission summary, the year", 2.0, Y, commissionSummarySql(year, QString())},
        {"visit details, one branch's month", 3.0, M, visitDetailSql(branchMonth)},
        {"visit counts, one branch's month", 2.0, M, visitSummarySql(branchMonth)},
        {"traffic by day, a month", 2.0, M, trafficSql(nov, Traffic::Day)},
        // SQLite alone takes the limit here (262-300 ms on a quiet machine):
        // it sorts the month's 330,000 visits by card and looks each
        // member up once, and no other shape with the same result is
        // faster. The limit holds it to that floor.
        {"traffic by card type, a month", 2.0, M, trafficSql(nov, Traffic::CardType), true},
        {"in the studio today", 3.0, M, inStudioSql(branchMonth, QStringLiteral("2026-12-31"))},
        {"long absence, one branch, 30 days", 3.0, Y, absenceSql(absent, absenceLimit(QDate(2026, 12, 31), 30))},
        // The daily reminders window on the same studio, 7 days ahead.
        {"daily reminders: memberships", 3.0, Y, reminders::dailyMembershipSql(QDate(2026, 12, 24), 7)},
        {"daily reminders: birthdays", 3.0, Y, reminders::dailyBirthdaySql(QDate(2026, 12, 24), 7)},
        {"daily reminders: long absence", 3.0, Y, reminders::dailyAbsenceSql(QDate(2026, 12, 24), 30, QStringLiteral("03"))},
    };
    for (const Statement &st : statements) {
        const bench::SideBySide r = bench::timeSideBySide(proxy, db, st.sql, kRounds);
        if (!r.ok)
            return 1;
        print({st.name, st.goal, st.limitMs, r.serverRows, r.server, r.direct, st.atFloor});
        if (digests)
            std::printf("  digest %-34s %s\n", st.name, qPrintable(digest(directRowTexts(db, st.sql))));
    }
    if (args.contains(QStringLiteral("--plans"))) {
        for (const Statement &st : statements) {
            QString sql, e;
            mssql::translate(st.sql, &sql, &e);
            std::printf("plan of %s:\n    %s\n", st.name, qPrintable(sql));
            sqlite3_stmt *ps = nullptr;
            const QByteArray q = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
            if (sqlite3_prepare_v2(db, q.constData(), int(q.size()), &ps, nullptr) == SQLITE_OK)
                while (sqlite3_step(ps) == SQLITE_ROW)
                    std::printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(ps, 3)));
            sqlite3_finalize(ps);
        }
    }
    sqlite3_close(db);
    own.close();
    server.stop();
    return 0;
}
