// The SQL Server dialect layer, checked end to end: each statement is
// translated, run on an in-memory SQLite database with the registered
// functions, and its result compared with what SQL Server gives.

#include "server/sql/MsSqlDialect.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

#include <sqlite3.h>

namespace {

// The clock handed to registerFunctions(), so each getdate() expectation is a fixed text. For
// example, getdate() - 15 is the leap day 2024-02-29 at 09:30:05.
const QDateTime kNow(QDate(2024, 3, 15), QTime(9, 30, 5));

// The expected texts in results_data() are worked out from these rows, so changing a value here
// changes many of them. Member points are 10, 30 and 20, money adds up to 150.75, and members 2
// and 3 share type 2. Some values are there for one rule: '1001  ' for trailing blanks, '01',
// '001' and ' 2 ' for texts read as numbers, NULL and '' for missing values, and O'Brien for
// quotes and case.
const char *const kSchema = R"(
CREATE TABLE Member (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  M_Hykh varchar(20) COLLATE NOCASE NOT NULL DEFAULT '',
  M_Hymc varchar(30) COLLATE NOCASE NOT NULL DEFAULT '',
  M_Hylx int,
  M_Cs int NOT NULL DEFAULT 0,
  M_Jf int NOT NULL DEFAULT 0,
  M_Money money NOT NULL DEFAULT 0,
  M_zt int NOT NULL DEFAULT 0,
  M_Dqrq varchar(10) COLLATE NOCASE NOT NULL DEFAULT '',
  M_Bz varchar(50) COLLATE NOCASE,
  M_Lxdh varchar(20) COLLATE NOCASE NOT NULL DEFAULT '',
  FingerPrint1 text);
CREATE TABLE Hylx (
  Hylx_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Hylx_Mc varchar(20) COLLATE NOCASE NOT NULL DEFAULT '',
  Hylx_Sj money NOT NULL DEFAULT 0,
  Hylx_zt bit NOT NULL DEFAULT 1);
CREATE TABLE Hyjfjl (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Hyjfjl_M_Hykh varchar(20) COLLATE NOCASE NOT NULL DEFAULT '',
  Hyjfjl_Rq varchar(19) COLLATE NOCASE NOT NULL DEFAULT '',
  Hyjfjl_Je money NOT NULL DEFAULT 0);
CREATE TABLE Plain (Code varchar(10) COLLATE NOCASE);
CREATE TABLE Padded (Code varchar(10) COLLATE NOCASE, Note varchar(10) COLLATE NOCASE);
INSERT INTO Padded VALUES ('1001  ', 'x'), ('b2', 'y');
INSERT INTO Hylx (Hylx_Mc, Hylx_Sj, Hylx_zt) VALUES ('年卡', 1200.5, 1), ('次卡', 300, 0);
INSERT INTO Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Jf, M_Money, M_zt, M_Dqrq, M_Bz, M_Lxdh, FingerPrint1) VALUES
  ('1001', '张三', 1, -1, 10, 100.25, 0, '2024-12-31', NULL, '01', 'tpl'),
  ('1002', '李四', 2, 12, 30, 50.5, 1, '2024-03-01', 'VIP', '001', NULL),
  ('1003', 'O''Brien', 2, 0, 20, 0, 2, '', 'a;b', ' 2 ', NULL);
)";

// The tables behind the statements the client screens send verbatim.
const char *const kClientSchema = R"(
CREATE TABLE Member (M_Hykh varchar(20) COLLATE NOCASE PRIMARY KEY, M_Hymc varchar(50) COLLATE NOCASE,
  M_Mcjm varchar(50) COLLATE NOCASE, M_Hylx varchar(20) COLLATE NOCASE, M_Lxdh varchar(20) COLLATE NOCASE,
  M_Hjgw varchar(50) COLLATE NOCASE, M_Bz varchar(200) COLLATE NOCASE, M_Dqrq varchar(10) COLLATE NOCASE,
  M_Jf int DEFAULT 0, M_zt int DEFAULT 0, M_Mm varchar(20) COLLATE NOCASE, FingerPrint1 text, FingerPrint2 text,
  M_Image blob);
CREATE TABLE Hylx (Hylx_ID INTEGER PRIMARY KEY AUTOINCREMENT, Hylx_Cs int, Hylx_Ts int, Hylx_Sj money,
  Hylx_Hybk_jf int, Hylx_zt bit);
CREATE TABLE Chain (Chain_ID varchar(20) COLLATE NOCASE, Chain_Name varchar(50) COLLATE NOCASE);
CREATE TABLE Hyqj (ID INTEGER PRIMARY KEY AUTOINCREMENT, Hyqj_Hykh varchar(20) COLLATE NOCASE,
  Hyqj_rq varchar(16), Hyqj_Begin varchar(10), Hyqj_End varchar(10), Hyqj_Ts int, U_Name varchar(50) COLLATE NOCASE,
  Hyqj_Bz text COLLATE NOCASE, Chain_ID varchar(20) COLLATE NOCASE);
CREATE TABLE Temp_Hyxx (id INTEGER PRIMARY KEY AUTOINCREMENT, Temp_Mc varchar(50) COLLATE NOCASE,
  Temp_Mcjm varchar(50) COLLATE NOCASE, Temp_Lxdh varchar(20), Temp_Lxdz varchar(100), Temp_Yg varchar(50),
  Temp_Bz varchar(200) COLLATE NOCASE, U_Name varchar(50), Chain_ID varchar(20) COLLATE NOCASE, Date_Time varchar(16));
CREATE TABLE Sjgl (ID INTEGER PRIMARY KEY AUTOINCREMENT, Sjgl_Hykh varchar(20) COLLATE NOCASE);
CREATE TABLE Sjtx (ID INTEGER PRIMARY KEY AUTOINCREMENT, Sjtx_Bz text);
CREATE TABLE Member_jfjl (ID INTEGER PRIMARY KEY AUTOINCREMENT, Member_jfjl_Hykh varchar(20), Member_jfjl_Rq varchar(16),
  Member_jfjl_Add int, Member_jfjl_Mod int, Member_jfjl_Bz text, U_Name varchar(50), Chain_ID varchar(20));
CREATE TABLE Xtcs (Fkfs text, Xxly text, Jsxq text, jfbz_add text, jfbz_dec text);
CREATE TABLE Kq_Setup (Gzr int);
CREATE TABLE Kq_Qjlx (Qjlx varchar(20), Qjlx_Bz text);
CREATE TABLE Kq_Sbsd (Sbsd_Mc varchar(20), Sbsd_Sbsj varchar(8), Sbsd_Xbsj varchar(8), Sbsd_Gzr int);
CREATE TABLE Kq_Xm (Xm_Mc varchar(20));
CREATE TABLE SMS_SYS (SMS_Name varchar(50));
CREATE TABLE Goods_Class (ID INTEGER PRIMARY KEY AUTOINCREMENT, Father_Num varchar(20), Child_Num varchar(20), NoteName varchar(50));
INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Dqrq, M_Jf, FingerPrint1) VALUES
  ('1001', '张三', 'ZS', '1', '2024-12-31', 10, 'tpl'), ('1002', '李四', 'LS', '1', '2024-06-30', 0, NULL);
INSERT INTO Hylx (Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf, Hylx_zt) VALUES (0, 365, 1200, 10, 1);
INSERT INTO Chain VALUES ('01', '总店');
INSERT INTO Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts, U_Name, Hyqj_Bz, Chain_ID)
  VALUES ('1001', '2024-03-01 10:00', '2024-03-01', '2024-03-11', 10, 'admin', '出差', '01');
INSERT INTO Temp_Hyxx (Temp_Mc, Temp_Mcjm, U_Name, Chain_ID, Date_Time) VALUES ('王五', 'WW', 'admin', '01', '2024-03-02 11:00');
INSERT INTO Sjgl (Sjgl_Hykh) VALUES ('1001');
INSERT INTO Xtcs VALUES ('现金', '朋友', '减肥', '签到', '兑换');
INSERT INTO Goods_Class (Father_Num, Child_Num, NoteName) VALUES ('0', '1', '饮料'), ('1', '2', '水');
)";

} // namespace

// Most tests hand SQL Server text to run(), which translates it, executes it through runSqlite()
// and returns the last result as one string to compare. Others call the translator directly to
// look at the SQL it writes, the parameters it takes out or the errors it reports. Qt calls init()
// and cleanup() around each test function and each data row, so every case starts on a fresh
// in-memory database and writes do not carry over.
class TstSqlDialect : public QObject
{
    Q_OBJECT

private:
    // Opened by init() and closed by cleanup(). clientShapes() swaps it for another database
    // midway, and cleanup() then closes that one.
    sqlite3 *m_db = nullptr;

    // Runs translated SQL; rows joined by ';', columns by '|', NULL as "NULL";
    // a failure gives "ERROR: " and the message.
    // With `params`, bound as texts in order; *names gets the column names.
    QString runSqlite(const QString &sql, const QVariantList &params = {}, QStringList *names = nullptr)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // A failed prepare leaves stmt null, and sqlite3_finalize() accepts null.
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        for (int i = 0; i < params.size(); ++i) {
            // The bytes live for one turn of the loop, so SQLITE_TRANSIENT makes SQLite take its
            // own copy. Parameter numbers start at 1, hence i + 1.
            const QByteArray v = params[i].toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        // Taken before the first step, so a query without rows still reports its column names.
        if (names) {
            names->clear();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                *names << QString::fromUtf8(sqlite3_column_name(stmt, c));
        }
        QStringList rows;
        int rc;
        // rc outlives the loop, because a statement can fail after it has already delivered rows.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList cols;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // sqlite3_column_text() gives a null pointer for NULL. Asking for the type first
                // also keeps NULL apart from an empty text, which prints as nothing.
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                    cols << QStringLiteral("NULL");
                else
                    cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                              sqlite3_column_bytes(stmt, c));
            }
            rows << cols.join(QLatin1Char('|'));
        }
        QString result = rows.join(QLatin1Char(';'));
        // An error replaces the rows collected so far. The message is read before
        // sqlite3_finalize(), while it still belongs to this failure.
        if (rc != SQLITE_DONE)
            result = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return result;
    }

    QString run(const QString &mssql)
    {
        QStringList statements;
        QString error;
        // The prefix tells the stages apart: TRANSLATE for a refused text, ERROR for a failure in
        // SQLite, BOUND for a difference between the two forms of a read.
        if (!mssql::translateBatch(mssql, &statements, &error))
            return QStringLiteral("TRANSLATE: ") + error;
        QString last;
        QStringList names;
        for (const QString &s : statements) {
            // names is refilled by each statement, so after the loop it belongs to the last one,
            // just like the result.
            last = runSqlite(s, {}, &names);
            if (last.startsWith(QLatin1String("ERROR")))
                return last + QStringLiteral(" [") + s + QLatin1Char(']');
        }
        // The server runs reads with their compared texts as parameters:
        // the same rows under the same column names.
        const bool reads = std::all_of(statements.begin(), statements.end(),
                                       [](const QString &s) { return s.startsWith(QLatin1String("SELECT")); });
        // Batches that write are left out, since running them again would change the data twice.
        // An empty batch counts as reads too, but then both results and both name lists are empty
        // and the comparison below passes without touching bound.last().
        QList<mssql::BoundStatement> bound;
        if (reads && mssql::translateBatchBound(mssql, &bound, &error)) {
            QString lastBound;
            QStringList boundNames;
            for (const mssql::BoundStatement &b : std::as_const(bound))
                lastBound = runSqlite(b.sql, b.params, &boundNames);
            // Column names are compared along with the rows, because binding has to stay invisible
            // to a client that reads its columns by name.
            if (lastBound != last || boundNames != names)
                return QStringLiteral("BOUND: %1 (%2) [%3]").arg(lastBound, boundNames.join(QLatin1Char('|')), bound.last().sql);
        }
        return last;
    }

private slots:
    void init()
    {
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        // Functions are registered per connection, so this is repeated for each new database.
        QVERIFY(mssql::registerFunctions(m_db, [] { return kNow; }));
        char *err = nullptr;
        QCOMPARE(sqlite3_exec(m_db, kSchema, nullptr, nullptr, &err), SQLITE_OK);
    }

    void cleanup()
    {
        sqlite3_close(m_db);
        // Leaves no dangling handle behind; sqlite3_close() does nothing with a null pointer
        // should init() fail before opening.
        m_db = nullptr;
    }

    // Expected texts use the format of runSqlite(): '|' between columns, ';' between rows. The
    // word ERROR stands for a failure in SQLite with whatever message.
    void results_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Both texts hold Chinese characters in UTF-8, so they are decoded here once for all rows.
        auto row = [](const char *tag, const char *sql, const char *expected) {
            QTest::newRow(tag) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
        };

        // SQL Server's default collation: trailing blanks do not count
        row("= ignores trailing blanks", "select Note from Padded where Code = '1001'", "x");
        row("= ignores the literal's trailing blanks", "select M_Hymc from Member where M_Hykh = '1002   '", "李四");
        // '1001  ' equals '1001' once the trailing blanks are dropped, so b2 is the single row
        // that differs.
        row("<> ignores trailing blanks", "select Note from Padded where Code <> '1001'", "y");
        row("in ignores trailing blanks", "select Note from Padded where Code in ('1001', 'zz')", "x");
        // Neither side is a literal here: the blanks are in the stored column, so trimming
        // constants alone would not find the member.
        row("join on ignores trailing blanks", "select m.M_Hymc from Padded p join Member m on p.Code = m.M_Hykh", "张三");
        // With no column involved there is no NOCASE declaration to lean on. The translation has
        // to bring in both rules, case and trailing blanks, by itself.
        row("two texts without a column", "select case when 'ab  ' = 'AB' then 1 else 0 end", "1");
        // LIKE classes
        row("like class range", "select M_Hykh from Member where M_Hykh like '100[2-9]' order by ID", "1002;1003");
        // Inside brackets _ and % are plain characters: a_b matches, axb does not, and 50% does.
        row("like class of _ and %", "select case when 'a_b' like 'a[_]b' then 1 else 0 end, case when 'axb' like 'a[_]b' then 1 else 0 end, "
            "case when '50%' like '50[%]' then 1 else 0 end", "1|0|1");
        row("like negated class", "select M_Hykh from Member where M_Hykh like '100[^1]' order by ID", "1002;1003");
        // '%[^0-9]%' finds a card with any character that is not a digit. The three cards have
        // none and pass the first test, then [23] drops 1002 and 1003.
        row("not like a class", "select M_Hykh from Member where M_Hykh not like '%[^0-9]%' and M_Hykh not like '100[23]'", "1001");
        row("like class without case", "select M_Hykh from Member where M_Hymc like '[o]''b%'", "1003");
        // Without the escape the bracket would open a class that is never closed.
        row("like class with escape", "select case when 'a[b' like 'a![b' escape '!' then 1 else 0 end", "1");
        // functions of a column compare as the column does
        row("upper compares without case", "select M_Hykh from Member where upper(M_Hymc) = 'o''brien'", "1003");
        // lower() yields o'brien, which equals the capital literal only without case. In SQLite a
        // function's result no longer carries the column's collation, so the translation has to
        // restore it.
        row("lower compares without case", "select M_Hykh from Member where lower(M_Hymc) = 'O''BRIEN'", "1003");
        row("left compares without case", "select M_Hykh from Member where left(M_Hymc, 3) = 'o''b'", "1003");
        row("upper in a list", "select M_Hykh from Member where upper(M_Bz) in ('vip', 'x')", "1002");
        // an explicit collation stands, on either side and in a grouping
        row("binary collation keeps case", "select count(*) from Member where M_Hymc collate Chinese_PRC_BIN = 'o''brien'", "0");
        // The collation written on the literal wins over the column's NOCASE, so O'Brien and
        // o'brien differ.
        row("case-sensitive collation on the literal", "select count(*) from Member where M_Hymc = 'o''brien' collate Latin1_General_CS_AS", "0");
        row("case-insensitive collation", "select M_Hykh from Member where M_Hymc collate Chinese_PRC_CI_AS = 'o''brien'", "1003");
        // The inner query gives O'Brien and O'BRIEN. Compared as bytes they form two groups of
        // one; the next row folds them into one group of two.
        row("grouped as bytes",
            "select count(*) from (select M_Hymc as k from Member where ID = 3 union all select upper(M_Hymc) from Member where ID = 3) t "
            "group by k collate Chinese_PRC_BIN", "1;1");
        row("grouped without case",
            "select count(*) from (select M_Hymc as k from Member where ID = 3 union all select upper(M_Hymc) from Member where ID = 3) t "
            "group by k collate Chinese_PRC_CI_AS", "2");
        // a number and a text compare as numbers
        row("text column against a number", "select M_Hykh from Member where M_Lxdh = 1 order by ID", "1001;1002");
        // ' 2 ' reads as 2 despite its blanks, while '01' and '001' read as 1 and stay out.
        row("text column in numbers", "select M_Hykh from Member where M_Lxdh in (2, 3) order by ID", "1003");
        row("text column between numbers", "select M_Hykh from Member where M_Lxdh between 0 and 1 order by ID", "1001;1002");
        // 30 belongs to member 2 and 20 to member 3; nobody has 0 points.
        row("number column against a text", "select M_Hykh from Member where M_Jf = '30' or M_Jf in ('20', '0')", "1002;1003");
        row("text literal against a number", "select case when '01' = 1 then 1 else 0 end, case when 2 > ' 10 ' then 1 else 0 end", "1|0");

        // left / right, also on numbers and columns
        row("left", "select left('abcdef', 3), right('abcdef', 2)", "abc|ef");
        row("left column", "select left(M_Hykh, 2) from Member where ID = 1", "10");
        // The number is turned into its digits first, then cut.
        row("left number", "select left(12345, 2)", "12");
        row("left over length", "select left('ab', 10)", "ab");
        // Member 1 has no remark, and NULL goes through as NULL and not as an empty text.
        row("left null", "select left(M_Bz, 2) from Member where ID = 1", "NULL");

        // datediff counts boundaries crossed
        row("datediff day midnight", "select datediff(day, '2024-01-01 23:59:59', '2024-01-02 00:00:01')", "1");
        // Almost 24 hours apart but within one day, so 0. The row above is two seconds apart
        // across midnight and gives 1.
        row("datediff day same", "select DATEDIFF(dd, '2024-01-01 00:00:00', '2024-01-01 23:59:59')", "0");
        row("datediff day negative", "select datediff(day, '2024-01-10', '2024-01-01')", "-9");
        row("datediff month", "select datediff(month, '2024-01-31', '2024-02-01')", "1");
        // One day across New Year counts as a year, while January to December of the same year
        // counts as none.
        row("datediff year", "select datediff(year, '2023-12-31', '2024-01-01'), datediff(yy, '2024-01-01', '2024-12-31')", "1|0");
        row("datediff hour", "select datediff(hour, '2024-01-01 10:59:59', '2024-01-01 11:00:00')", "1");
        row("datediff minute", "select datediff(minute, '2024-01-01 10:00:59', '2024-01-01 10:01:00')", "1");
        // A full day of 86400 seconds plus one.
        row("datediff second", "select datediff(second, '2024-01-01 10:00:00', '2024-01-02 10:00:01')", "86401");
        // The week turns between Saturday and Sunday, so two neighbouring days are a week apart
        // here.
        row("datediff week", "select datediff(week, '2024-03-09', '2024-03-10')", "1"); // Saturday to Sunday
        // From 2024-03-01 to the fixed clock's 2024-03-15.
        row("datediff getdate", "select datediff(day, M_Dqrq, getdate()) from Member where ID = 2", "14");
        // An empty text converts to 1900-01-01, so the 11th is ten days later.
        row("datediff empty date", "select datediff(day, '', '1900-01-11'), convert(datetime, '')", "10|1900-01-01 00:00:00");
        row("datediff null", "select datediff(day, null, '2024-01-01')", "NULL");

        // getdate and convert styles
        row("getdate", "select getdate()", "2024-03-15 09:30:05");
        // Both columns use the same style; the width of 10 cuts off the time.
        row("style 120", "select convert(varchar(10), getdate(), 120), convert(varchar(19), getdate(), 120)",
            "2024-03-15|2024-03-15 09:30:05");
        row("style 121", "select convert(varchar(23), getdate(), 121)", "2024-03-15 09:30:05.000");
        row("style 23", "select convert(varchar(10), getdate(), 23)", "2024-03-15");
        row("style 102 111 112", "select convert(varchar, getdate(), 102), convert(varchar, getdate(), 111), convert(char(8), getdate(), 112)",
            "2024.03.15|2024/03/15|20240315");
        row("style 108 8", "select convert(varchar(8), getdate(), 108), convert(varchar, getdate(), 8)", "09:30:05|09:30:05");
        row("style 112 text column", "select convert(varchar(8), M_Dqrq, 112) from Member where ID = 1", "20241231");
        // The literal is already text, so the length just cuts it to its first four characters.
        row("varchar no style", "select convert(varchar(4), '2024-01-02')", "2024");
        // The conversion makes the left side a text, so + joins; with the bare number it would try
        // to add.
        row("varchar of number", "select convert(varchar(10), M_Jf) + '分' from Member where ID = 2", "30分");
        // Without a length the type holds 30 characters, so 10 of the 40 are lost.
        row("nvarchar default length", "select len(convert(nvarchar, replicate('x', 40)))", "30");
        row("char pads", "select '[' + convert(char(4), 'ab') + ']'", "[ab  ]");
        // A number with decimals is cut, not rounded: 12.9 becomes 12. Blanks around the digits of
        // a text are ignored.
        row("convert int", "select convert(int, '42') + 1, convert(int, 12.9), cast(' 7 ' as int)", "43|12|7");
        row("convert int empty", "select convert(int, '')", "0");
        // Money keeps four decimals, so 12.34567 rounds to 12.3457. The decimal rounds 100.25 away
        // from zero to 100.3.
        row("convert money", "select convert(money, '12.34567'), cast(M_Money as decimal(10,1)) from Member where ID = 1",
            "12.3457|100.3");
        row("convert float", "select cast('2.5' as float) * 2", "5.0");
        // Month and day may lack their leading zero, a missing time becomes midnight, and date
        // drops the time that was given.
        row("convert datetime", "select convert(datetime, '2024-3-5'), cast('2024-03-05 08:07' as datetime), convert(date, '2024/03/05 10:00:00')",
            "2024-03-05 00:00:00|2024-03-05 08:07:00|2024-03-05");
        // Any number other than zero becomes 1.
        row("convert bit", "select convert(bit, 5), cast('false' as bit)", "1|0");

        // isnull, str
        row("isnull", "select isnull(M_Bz, '无') from Member order by ID", "无;VIP;a;b");
        // No member matches, so the sum is NULL and not 0; isnull() supplies the zero.
        row("isnull sum", "select isnull(sum(M_Jf), 0) from Member where ID > 10", "0");
        // str() fills to ten characters from the left and keeps no decimals, so 12 gets eight
        // blanks and 2.5 rounds up to 3.
        row("str default", "select str(12), '[' + str(2.5) + ']'", "        12|[         3]");
        row("ltrim str", "select ltrim(str(M_Cs)) from Member order by ID", "-1;12;0");
        row("str decimals", "select str(3.14159, 6, 2), str(-2.5)", "  3.14|        -3");
        // Twelve digits do not fit into ten places and give asterisks. In the second case the
        // whole part fits, so just the decimals shrink: two asked for, one left.
        row("str too long", "select str(123456789012), str(123.456, 5, 2)", "**********|123.5");

        // string + and arithmetic
        row("plus texts", "select M_Hymc + '(' + M_Hykh + ')' from Member where ID = 1", "张三(1001)");
        // 30 + 5 = 35 and 50.5 + 30 = 80.5; columns that hold numbers are added, not joined.
        row("plus numbers", "select 1 + 2, M_Jf + 5, M_Money + M_Jf from Member where ID = 2", "3|35|80.5");
        row("plus null", "select 'a' + null, M_Bz + 'x' from Member where ID = 1", "NULL|NULL");
        // One number among the operands is enough to make the text '5' count as 5.
        row("plus numeric text", "select '5' + 3, 3 - '1'", "8|2");
        // A text that reads as a date moves by whole days and stays a plain date. The three cases
        // cross the end of January, reach the leap day and cross the end of the year.
        row("date plus days", "select '2024-01-30' + 2, 1 + '2024-02-28', M_Dqrq + 1 from Member where ID = 1",
            "2024-02-01|2024-02-29|2025-01-01");
        // A value with a time keeps it: 15 days before the fixed clock is 2024-02-29 09:30:05.
        row("datetime plus days", "select '2024-01-30 10:00:00' + 1, getdate() - 15", "2024-01-31 10:00:00|2024-02-29 09:30:05");
        // 'abc' reads neither as a number nor as a date, so there is nothing to add to.
        row("text plus bad number", "select 'abc' + 1", "ERROR");
        // Division of whole numbers cuts the remainder, so 7 / 2 is 3.
        row("precedence", "select 2 + 3 * 4, (2 + 3) * 4, 7 / 2, 7 % 3, -M_Jf from Member where ID = 1", "14|20|3|1|-10");

        // ~ on a bit
        row("bit not", "select ~Hylx_zt from Hylx order by Hylx_ID", "0;1");
        // SQLite's own ~ flips all bits of an integer, so ~0 would be -1 and not equal 1. The
        // translation has to flip a bit between 0 and 1.
        row("bit not where", "select Hylx_Mc from Hylx where ~Hylx_zt = 1", "次卡");

        // CASE
        row("case simple", "select case M_zt when 0 then '可用' when 1 then '到期' when 2 then '禁用' end from Member order by ID",
            "可用;到期;禁用");
        // str() pads to ten characters, so ltrim() is needed to get "12" without blanks.
        row("case searched", "select case when M_Cs = -1 then '不限' else ltrim(str(M_Cs)) end as Cssm from Member order by ID",
            "不限;12;0");

        // TOP
        row("top", "select top 2 M_Hykh from Member order by M_Hykh desc", "1003;1002");
        row("top parenthesised", "select top (1) M_Hykh from Member order by M_Jf", "1001");
        // DISTINCT works before TOP: the types are 1 and 2, and the larger one remains.
        row("top distinct", "select distinct top 1 M_Hylx from Member order by M_Hylx desc", "2");
        // The inner ORDER BY has to stay with its TOP. 30 points is the highest, which picks card
        // 1002.
        row("top in subquery", "select M_Hymc from Member where M_Hykh = (select top 1 M_Hykh from Member order by M_Jf desc)", "李四");
        // SQLite's LIMIT covers a whole union, whereas TOP belongs to its own SELECT. A limit
        // placed at the end would leave one row where two are expected; the final ORDER BY does
        // sort the whole.
        row("top in union", "select * from (select top 1 M_Hykh as k from Member order by M_Jf desc) a union all select top 1 Hylx_Mc from Hylx order by k",
            "1002;年卡");

        // unions, sub-queries, grouping, joins
        row("union order", "select M_Hykh as k from Member where ID = 1 union select Hylx_Mc from Hylx where Hylx_ID = 1 order by k desc",
            "年卡;1001");
        // The order names a table column although the union has just its result columns, so the
        // translation must map Member.ID to the first of them. Both branches give 1 and 2, and
        // UNION keeps each once.
        row("union qualified order", "select Member.ID from Member where ID < 3 union select Hylx.Hylx_ID from Hylx order by Member.ID desc",
            "2;1");
        row("derived table", "select count(*) from (select M_Hylx from Member group by M_Hylx) t", "2");
        // Type 2 has members 2 and 3 with 50.5 and 0; type 1 has a single member and falls out.
        row("group having", "select M_Hylx, count(*) as n, sum(M_Money) from Member group by M_Hylx having count(*) > 1", "2|2|50.5");
        row("sum money", "select sum(M_Money), avg(M_Jf), min(M_Hykh), max(M_Jf) from Member", "150.75|20|1001|30");
        // The average of whole numbers is a whole number: 11 / 3 gives 3, and the distinct types 1
        // and 2 give 1, not 1.5. Money keeps its decimals, 150.75 / 3 = 50.25. SQLite's own avg()
        // would return decimals for all three.
        row("avg", "select avg(M_Cs), avg(M_Money), avg(distinct M_Hylx) from Member", "3|50.25|1");
        // SQLite answers a division by zero with NULL, so the failure that SQL Server reports has
        // to be raised by the translated form.
        row("divide by zero", "select M_Jf / 0 from Member", "ERROR");
        row("modulo by zero", "select 5 % (M_Jf - M_Jf) from Member", "ERROR");
        // Cutting goes towards zero, so -7 / 2 is -3 and the remainder keeps the sign of the
        // dividend.
        row("division", "select M_Jf / 4, M_Money / 2, -7 / 2, -7 % 3 from Member where ID = 2", "7|25.25|-3|-1");
        // Hylx_zt = 1 stands in the join condition, not in a WHERE. Type 2 therefore fails to
        // join, but its members stay in the result with '-' for the name.
        row("left join", "select M_Hykh, isnull(Hylx_Mc, '-') from Member left outer join Hylx on M_Hylx = Hylx_ID and Hylx_zt = 1 order by M_Hykh",
            "1001|年卡;1002|-;1003|-");
        row("inner join alias", "select m.M_Hykh, h.Hylx_Mc from Member m inner join Hylx as h on h.Hylx_ID = m.M_Hylx where m.ID = 2", "1002|次卡");
        row("comma join", "select M_Hykh, Hylx_Mc from Member, Hylx where Member.M_Hylx = Hylx.Hylx_ID and M_zt = 0", "1001|年卡");
        // NOT applies to the whole "is null" test. Member 1 has a template, members 2 and 3 have a
        // remark.
        row("not is null", "select M_Hykh from Member where not FingerPrint1 is null or not M_Bz is null order by ID", "1001;1002;1003");
        row("is not null", "select count(*) from Member where M_Bz is not null", "2");
        row("exists", "select Hylx_Mc from Hylx h where exists (select 1 from Member where M_Hylx = h.Hylx_ID and M_zt = 2)", "次卡");
        row("not exists", "select count(*) from Hylx h where not exists (select * from Member where M_Hylx = h.Hylx_ID)", "0");
        row("in list", "select count(*) from Member where M_Hykh in ('1001', '1003')", "2");
        // Cards 1002 and 1003 have more than 15 points, which leaves 1001.
        row("not in subquery", "select M_Hykh from Member where M_Hykh not in (select distinct M_Hykh from Member where M_Jf > 15)", "1001");
        row("between", "select count(*) from Member where left(M_Dqrq, 10) between '2024-01-01' and '2024-12-31'", "2");
        row("like", "select M_Hykh from Member where M_Hymc like '%brien%' or M_Bz like 'v%'", "1002;1003");
        // !< means not less than, so 20 itself is included and members 2 and 3 remain.
        row("comparisons", "select count(*) from Member where M_Jf != 10 and M_Jf !< 20 and M_Jf <> 0", "2");

        // names: case, brackets, aliases, dbo, hints
        row("case-insensitive names", "select m_hykh from MEMBER where m_HYMC = '张三'", "1001");
        row("bracketed names", "select [M_Hykh] as [卡 号] from [Member] where [ID] = 1", "1001");
        row("dbo and nolock", "select count(*) from dbo.Member with (nolock)", "3");
        // Three ways to name a column, with the name in front, quoted behind or bare behind. 'cs'
        // must be taken as a name here, not as a text value.
        row("alias forms", "select n = M_Jf, M_Cs 'cs', M_Hykh kh from Member where ID = 2", "30|12|1002");
        row("text comparison nocase", "select count(*) from Member where M_Bz = 'vip'", "1");
        row("national literal", "select M_Hykh from Member where M_Hymc = N'李四'", "1002");
        row("literal with quote", "select M_Hykh from Member where M_Hymc = 'O''Brien'", "1003");
        // The doubled quote keeps the whole text one literal. The count of 3 shows that the table
        // is still there.
        row("literal looks like sql", "select 'x''); drop table Member; --', (select count(*) from Member)", "x'); drop table Member; --|3");
        // T-SQL comments nest and SQLite's do not. The line comment ends at the line break, so + 1
        // still belongs to the expression.
        row("comments", "select /* a /* nested */ b */ 1 -- trailing\n + 1", "2");

        // date parts
        row("year month day", "select year(getdate()), month('2024-02-29'), day(M_Dqrq) from Member where ID = 1", "2024|2|31");
        // Weekdays count from Sunday as 1, and 2024-03-17 is a Sunday.
        row("datepart", "select datepart(weekday, '2024-03-17'), datepart(hh, getdate()), datepart(quarter, '2024-08-01')", "1|9|3");
        // A month after January 31 has no such day and settles on the last one, February 29. Ten
        // hours before March 1 also land on the leap day.
        row("dateadd", "select dateadd(day, 1, '2024-02-28'), dateadd(month, 1, '2024-01-31'), dateadd(hour, -10, '2024-03-01')",
            "2024-02-29|2024-02-29|2024-02-29 14:00:00");
        row("dateadd getdate", "select convert(varchar(10), dateadd(yy, 1, getdate()), 120)", "2025-03-15");

        // other functions
        row("len", "select len('ab  '), len('  ab'), len(''), len(12345)", "2|4|0|5");
        // The search ignores case, and a start position of 4 skips the first c at 3; the result
        // still counts from the beginning of the text.
        row("charindex", "select charindex('c', 'abcabc'), charindex('C', 'abcabc', 4), charindex('z', 'abc')", "3|6|0");
        // Start 0 is one place before the text and uses up one of the two characters, so just 'a'
        // remains. A start past the end gives an empty text, not NULL.
        row("substring", "select substring('abcdef', 2, 3), substring('abc', 0, 2), substring('abc', 5, 1)", "bcd|a|");
        row("replace", "select replace('aXbx', 'x', '-'), replace(M_Hykh, '100', 'A') from Member where ID = 1", "a-b-|A1");
        row("upper lower trims", "select upper('ab'), lower('AB'), '[' + rtrim(' a ') + ']', '[' + ltrim(' a ') + ']'", "AB|ab|[ a]|[a ]");
        // A negative length rounds to the left of the point, 1250 to 1300. Halves go away from
        // zero on both sides, and a third argument other than zero cuts instead of rounding, so
        // 2.567 gives 2.5.
        row("round", "select round(2.567, 2), round(2.5, 0), round(1250, -2), round(-2.5, 0), round(2.567, 1, 1)",
            "2.57|3.0|1300|-3.0|2.5");
        row("abs", "select abs(-3), abs(M_Cs) from Member where ID = 1", "3|1");
        // count() of a column skips NULL, so the one missing remark is not counted.
        row("count distinct", "select count(distinct M_Hylx), count(M_Bz) from Member", "2|2");
        row("coalesce", "select coalesce(M_Bz, null, 'z') from Member where ID = 1", "z");

        // compared texts, which the server binds as parameters (run() checks both forms)
        row("number column against a text", "select M_Hykh from Member where M_Cs = '12'", "1002");
        row("empty text", "select M_Hykh from Member where M_Dqrq = ''", "1003");
        row("like with wildcards", "select M_Hykh from Member where M_Bz like 'a;%' or M_Hymc like '%Bri%'", "1003");
        row("in list", "select M_Hykh from Member where M_Hykh in ('1001', '1003') order by M_Hykh", "1001;1003");
        // Two literals with different treatment: the compared card may be bound, while 'x' is part
        // of a result column and stays in the text.
        row("literal beside a compared one", "select 'x' + M_Hykh from Member where M_Hykh = '1001'", "x1001");
        // The comparison sits in a sub-query inside the result column, where binding must change
        // neither the value nor the column's name.
        row("condition inside a result column",
            "select (select count(*) from Hylx where Hylx_Mc = '年卡') from Member where M_Hykh = '1001'", "1");
        row("having", "select M_Hylx, count(*) from Member group by M_Hylx having max(M_Hykh) > '1001'", "2|2");
        row("join condition",
            "select m.M_Hykh from Member m join Hylx h on h.Hylx_ID = m.M_Hylx and h.Hylx_Mc = '次卡' order by m.M_Hykh",
            "1002;1003");
        row("date prefix", "select M_Hykh from Member where left(M_Dqrq, 7) = '2024-12'", "1001");
        row("ordered by a text", "select M_Hykh from Member where M_Hykh <> '1002' order by 'z', M_Hykh", "1001;1003");
    }

    // Statements that differ just in the texts they compare should translate to the same SQL with
    // different parameters. The checks cover a read, a write and a list that is too long.
    void comparedTextsBecomeParameters()
    {
        QList<mssql::BoundStatement> a, b;
        QString error;
        QVERIFY(mssql::translateBatchBound("select 'k', M_Hymc from Member where M_Hykh = '1001' and M_Bz like 'V%'", &a, &error));
        QVERIFY(mssql::translateBatchBound("select 'k', M_Hymc from Member where M_Hykh = '1002' and M_Bz like 'a'", &b, &error));
        QCOMPARE(a.size(), 1);
        // One text for both, so one prepared statement; the result column keeps its literal.
        QCOMPARE(a[0].sql, b[0].sql);
        QVERIFY2(a[0].sql.startsWith(QLatin1String("SELECT 'k'")), qPrintable(a[0].sql));
        // Parameters come in the order in which they stand in the statement, which is how
        // runSqlite() numbers them when it binds.
        QCOMPARE(a[0].params, (QVariantList{QStringLiteral("1001"), QStringLiteral("V%")}));
        QCOMPARE(b[0].params, (QVariantList{QStringLiteral("1002"), QStringLiteral("a")}));
        // Writes bind their conditions, never their values.
        QVERIFY(mssql::translateBatchBound("update Member set M_Bz = 'it''s' where M_Hykh = 'O''Brien'", &a, &error));
        QVERIFY2(a[0].sql.contains(QLatin1String("'it''s'")), qPrintable(a[0].sql));
        // The bound value has a single quote; doubling belongs to the literal form and would be
        // wrong in a parameter.
        QCOMPARE(a[0].params, (QVariantList{QStringLiteral("O'Brien")}));
        // A list too long for parameters stays as written.
        QStringList cards;
        for (int i = 0; i < 300; ++i)
            cards << QStringLiteral("'%1'").arg(i);
        QVERIFY(mssql::translateBatchBound(QStringLiteral("select 1 from Member where M_Hykh in (%1)").arg(cards.join(',')), &a, &error));
        QVERIFY(a[0].params.isEmpty());
        // 299 is the last card made by the loop, so the list was written out to its end.
        QVERIFY(a[0].sql.contains(QLatin1String("'299'")));
    }

    void results()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString actual = run(sql);
        // Just the prefix is compared, as messages vary. A text refused by the translator starts
        // with TRANSLATE, so it does not satisfy a row that expects a failure at run time.
        if (expected == QLatin1String("ERROR"))
            QVERIFY2(actual.startsWith(QLatin1String("ERROR")), qPrintable(actual));
        else
            QCOMPARE(actual, expected);
    }

    void identity()
    {
        // Three members give 3, an empty table gives 0 and an unknown one NULL. The second name is
        // written in lower case on purpose of the comparison without case.
        QCOMPARE(run("select ident_current('Member'), ident_current('hyjfjl'), ident_current('NoSuchTable')"),
                 QStringLiteral("3|0|NULL"));
        QCOMPARE(run("insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Je) values ('1001', 5); select @@identity, scope_identity(), "
                     "ident_current('Hyjfjl')"),
                 QStringLiteral("1|1|1"));
        // Plain has no ID column of its own, and two inserted rows still give 2.
        QCOMPARE(run("insert into Plain values ('a'), ('b'); select ident_current('Plain')"), QStringLiteral("2"));
        // ident_current + 1 is the next row's ID, as the category tree expects
        QCOMPARE(run("select ident_current('Member') + 1"), QStringLiteral("4"));
        // The new row really gets the number the line above predicted.
        QCOMPARE(run("insert into Member (M_Hykh) values ('1004'); select ID from Member where M_Hykh = '1004'"),
                 QStringLiteral("4"));
    }

    // The statements build on one another within one database, so their order matters: later
    // counts and sums rely on the changes made by earlier ones.
    void writes()
    {
        // The statement shapes the clients send to change data.
        QCOMPARE(run("update Member set M_Jf=M_Jf+5 where M_Hykh='1001'; select M_Jf from Member where ID = 1"), QStringLiteral("15"));
        QCOMPARE(run("update Member set M_Jf=M_Jf-3, M_Bz = M_Bz + '!' where M_Hykh='1002'; select M_Jf, M_Bz from Member where ID = 2"),
                 QStringLiteral("27|VIP!"));
        QCOMPARE(run("update Member set M_Dqrq='2025-01-01' where M_Hykh='1001'; select M_Dqrq from Member where ID = 1"),
                 QStringLiteral("2025-01-01"));
        // After the changes above the points are 15, 27 and 20, so card 1002 alone is updated.
        // Member 3 had state 2 from the start, which makes the count 2.
        QCOMPARE(run("update Member set M_zt=2 where M_Hykh in (select M_Hykh from Member where M_Jf > 20)"
                     "; select count(*) from Member where M_zt = 2"),
                 QStringLiteral("2"));
        // Members 1 and 2 have money, 100.25 + 50.5 = 150.75, and both rows carry the fixed
        // clock's time.
        QCOMPARE(run("insert into Hyjfjl(Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_Je) select M_Hykh, convert(varchar(19), getdate(), 120), M_Money "
                     "from Member where M_Money > 0; select count(*), sum(Hyjfjl_Je), max(Hyjfjl_Rq) from Hyjfjl"),
                 QStringLiteral("2|150.75|2024-03-15 09:30:05"));
        // INSERT without INTO, with -1 written to a bit column.
        QCOMPARE(run("insert Hylx (Hylx_Mc, Hylx_Sj, Hylx_zt) values ('月卡', 99, -1); select Hylx_Mc from Hylx where Hylx_ID = 3"), QStringLiteral("月卡"));
        // Member 1 is the one with state 0 and has type 1, so 1200.5 doubles to 2401 and type 2 is
        // left alone.
        QCOMPARE(run("update Hylx set Hylx_Sj = Hylx_Sj * 2 from Member where Member.M_Hylx = Hylx.Hylx_ID and Member.M_zt = 0;"
                     " select Hylx_Sj from Hylx where Hylx_ID = 1"),
                 QStringLiteral("2401"));
        // DELETE without FROM. Of the two rows copied above, 50.5 goes and 100.25 stays.
        QCOMPARE(run("delete Hyjfjl where Hyjfjl_Je < 100; select count(*) from Hyjfjl"), QStringLiteral("1"));
        QCOMPARE(run("delete from Hyjfjl; select count(*) from Hyjfjl"), QStringLiteral("0"));
        QCOMPARE(run("truncate table Plain; select count(*) from Plain"), QStringLiteral("0"));
    }

    void batches()
    {
        QStringList out;
        QString error;
        // ';', quotes and '--' inside literals, names and comments do not split.
        const QString batch = QStringLiteral(
            "insert into Member (M_Hykh, M_Bz) values ('2001', 'a;b -- c');;\n"
            "  ; insert into Member (M_Hykh, M_Bz) values ('2002', 'it''s; /* not */ a comment') -- done; really\n"
            "update [Member] set M_Bz = M_Bz + ';' where M_Hykh = '2001' /* ; */ ;");
        // Two inserts and one update. The second insert has no semicolon after it: a line comment
        // follows, and the word update starts the next statement.
        QVERIFY2(mssql::translateBatch(batch, &out, &error), qPrintable(error));
        QCOMPARE(out.size(), 3);
        // A write that succeeds returns no rows, hence the empty text; a failure would return an
        // ERROR text.
        for (const QString &s : out)
            QCOMPARE(runSqlite(s), QString());
        // The update appended a ';' to the first remark, and runSqlite() puts another between the
        // rows, which explains the two in a row.
        QCOMPARE(runSqlite("select M_Bz from Member where M_Hykh in ('2001', '2002') order by M_Hykh"),
                 QStringLiteral("a;b -- c;;it's; /* not */ a comment"));
        QVERIFY(out.at(1).contains(QLatin1String("'it''s; /* not */ a comment'")));

        // Statements may follow one another without ';', as SQL Server allows.
        QVERIFY(mssql::translateBatch("delete from Plain delete from Hyjfjl select 1", &out, &error));
        QCOMPARE(out.size(), 3);

        // Empty batches are empty, not an error; a single statement needs one.
        QVERIFY(mssql::translateBatch(" ; -- nothing\n ;", &out, &error));
        QVERIFY(out.isEmpty());
        QString one;
        // translate() wants exactly one statement, so an empty text and a pair are both refused,
        // while a closing semicolon is accepted.
        QVERIFY(!mssql::translate("", &one, &error));
        QVERIFY(!mssql::translate("select 1; select 2", &one, &error));
        QVERIFY(mssql::translate("select 1;", &one, &error));

        // One bad statement fails the whole batch.
        QVERIFY(!mssql::translateBatch("select 1; select from; select 2", &out, &error));
        // The first statement was fine, yet nothing of the batch is handed out, so a caller cannot
        // run half of it.
        QVERIFY(out.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // SQL Server converts the text to the number; a text that is no number
    // fails the statement, whichever side it stands on.
    void textThatIsNoNumberFails()
    {
        // Covers a text column against a number, a number column against a text, and a list.
        // SQLite alone would compare these without complaint and find no rows.
        for (const char *sql : {"select count(*) from Member where M_Hymc = 1", "select count(*) from Member where M_Jf = 'abc'",
                                "select count(*) from Member where M_Hymc in (1, 2)"}) {
            const QString result = run(QString::fromUtf8(sql));
            QVERIFY2(result.startsWith(QLatin1String("ERROR: Conversion failed when converting the varchar value '")), qPrintable(result));
        }
    }

    // Each text has to be refused by the translator itself, before SQLite sees it.
    void malformed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("select only") << "select";
        QTest::newRow("select from") << "select from Member";
        QTest::newRow("open literal") << "select 'abc";
        QTest::newRow("open bracket") << "select [abc from Member";
        QTest::newRow("open comment") << "select 1 /* never closed";
        QTest::newRow("dangling where") << "select * from Member where";
        QTest::newRow("open paren") << "select (1 + 2";
        QTest::newRow("extra paren") << "select 1)";
        QTest::newRow("set nothing") << "update Member set";
        QTest::newRow("top nothing") << "select top from Member";
        QTest::newRow("bare delete") << "delete";
        QTest::newRow("variable") << "select @x";
        QTest::newRow("unknown type") << "select convert(foo, 1)";
        QTest::newRow("unknown collation") << "select M_Hykh collate Klingon from Member";
        QTest::newRow("collation missing") << "select M_Hykh collate";
        QTest::newRow("left one arg") << "select left('a')";
        QTest::newRow("datediff bad part") << "select datediff(fortnight, '2024-01-01', '2024-01-02')";
        // SQLite accepts a sub-query without a name, so the translator must check this rule.
        QTest::newRow("derived no alias") << "select * from (select 1 as a)";
        QTest::newRow("values count") << "insert into Plain (Code) values ('a', 'b')";
        QTest::newRow("select into") << "select * into Copy from Member";
        // In SQLite a question mark is a parameter, so a stray one must not be passed on.
        QTest::newRow("stray char") << "select 1 ? 2";
        // SQLite would run this as it stands; the refusal has to come from the translator.
        QTest::newRow("other statement") << "drop table Member";
        QTest::newRow("update from target") << "update Member set M_Jf = 0 from Member, Hylx where M_Hylx = Hylx_ID";
        // This and the two rows below nest thousands of levels deep. They must end in an error
        // message, not in an exhausted stack.
        QTest::newRow("deep parens") << QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'));
        QTest::newRow("deep not") << QStringLiteral("select 1 where ") + QStringLiteral("not ").repeated(5000) + QStringLiteral("1=1");
        QTest::newRow("deep subqueries") << QStringLiteral("select (select ").repeated(3000) + QStringLiteral("1") + QStringLiteral(")").repeated(3000);
    }

    // A line of fields joined with ', ' and chains of thousands of links,
    // of texts, of numbers and of both with -, are taken whole: no stack
    // runs out, in the translation or in SQLite, and the values are SQL
    // Server's, folded from the left.
    void longChains()
    {
        // 17 names with a ', ' between them, a long list of fields as one expression.
        QStringList fields;
        QString expected;
        for (int i = 0; i < 17; ++i) {
            fields << QStringLiteral("M_Hymc");
            expected += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("张三");
        }
        QCOMPARE(run(QStringLiteral("select ") + fields.join(QStringLiteral(" + ', ' + ")) + QStringLiteral(" from Member where ID = 1")),
                 expected);
        QCOMPARE(run(QStringLiteral("select 'a'") + QStringLiteral(" + 'b'").repeated(5000)), QStringLiteral("a") + QStringLiteral("b").repeated(5000));
        // One plus a hundred thousand ones. Unlike the nested parentheses in malformed_data(), a
        // flat chain of this length must be accepted.
        QCOMPARE(run(QStringLiteral("select 1") + QStringLiteral(" + 1").repeated(100000)), QStringLiteral("100001"));
        // Numbers, then a text that is a number: added.
        QCOMPARE(run(QStringLiteral("select 1") + QStringLiteral(" + 1").repeated(3000) + QStringLiteral(" + '5'")), QStringLiteral("3006"));
        // Every + 1 - 1 cancels out, so after 4000 links the date is still 2024-12-31, and + 3
        // leads into the new year.
        QCOMPARE(run(QStringLiteral("select M_Dqrq") + QStringLiteral(" + 1 - 1").repeated(2000) + QStringLiteral(" + 3 from Member where ID = 1")),
                 QStringLiteral("2025-01-03"));
        // A single NULL at the far end makes the whole chain NULL.
        QCOMPARE(run(QStringLiteral("select 'a'") + QStringLiteral(" + 'b'").repeated(300) + QStringLiteral(" + null")), QStringLiteral("NULL"));
        // Folded from the left, the long text meets the number last; it is no number, so the
        // addition fails.
        QVERIFY(run(QStringLiteral("select 'a'") + QStringLiteral(" + 'b'").repeated(300) + QStringLiteral(" + 1")).startsWith(QLatin1String("ERROR")));
    }

    void malformed()
    {
        QFETCH(QString, sql);
        QStringList out;
        QString error;
        QVERIFY(!mssql::translateBatch(sql, &out, &error));
        QVERIFY(!error.isEmpty());
        // A refusal must leave the list empty, so no partial translation can be run by mistake.
        QVERIFY(out.isEmpty());
    }

    // The expected texts come from the rows of kClientSchema and use the same format as
    // results_data(). For a batch the result of the last statement is compared.
    void clientShapes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *tag, const char *sql, const char *expected) {
            QTest::newRow(tag) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
        };
        // The name is what matches here; the empty remark is NULL and must not spoil the OR. The
        // days are counted anew from 2024-03-01 to 2024-03-11, which gives 10.
        row("leave list",
            "select ID,Hyqj_Hykh,M_Hymc,M_Hylx,M_Lxdh,M_Hjgw,Hyqj_rq,Hyqj_Begin,Hyqj_End,DATEDIFF(day,Hyqj_Begin,Hyqj_End) as Hyqj_Ts,"
            "hyqj.U_Name,Hyqj_Bz,M_Dqrq from hyqj,Member  where Hyqj_Hykh=M_Hykh and left(Hyqj_Begin,10)>='2024-03-01' and "
            "left(Hyqj_Begin,10)<='2024-03-31' and (Hyqj_Hykh like '%张%' or M_Hymc like '%张%' or M_Bz like '%张%' or M_Mcjm like "
            "'%张%' or M_Lxdh like '%张%') order by id desc",
            "1|1001|张三|1|NULL|NULL|2024-03-01 10:00|2024-03-01|2024-03-11|10|admin|出差|2024-12-31");
        // '%ww%' finds WW without case. The upper date limit includes 2024-03-02 11:00, because
        // just the first ten characters are compared.
        row("prospects",
            "select id, Temp_Mc, Temp_Mcjm, Temp_Lxdh, Temp_Lxdz, Temp_Yg, Temp_Bz, U_Name, Temp_Hyxx.Chain_ID, Date_Time, Chain_Name "
            "from Chain,Temp_Hyxx where Chain.Chain_ID=Temp_Hyxx.Chain_ID and left(Date_Time,10)>='2024-03-01' and "
            "left(Date_Time,10)<='2024-03-02' and (Temp_Mc like '%ww%' or Temp_Mcjm like '%ww%' or Temp_Lxdh like '%ww%' or "
            "Temp_Bz like '%ww%') and Temp_Hyxx.Chain_ID='01' order by id desc",
            "1|王五|WW|NULL|NULL|NULL|NULL|admin|01|2024-03-02 11:00|总店");
        row("no lessons bought", "select M_Hykh from Member where 1=1  and M_Hykh not in (select DISTINCT Sjgl_Hykh from Sjgl)", "1002");
        // The key is an integer column compared with a text, and the statement begins with a
        // blank.
        row("card terms", " select Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf from Hylx where Hylx_ID='1' and Hylx_zt=1", "0|365|1200|10");
        row("card price", "select Hylx_Sj from Hylx where Hylx_ID='1'", "1200");
        row("active types", "select * from hylx where hylx_zt=1", "1|0|365|1200|10|1");
        row("templates", "select M_Hykh from Member where not FingerPrint1 is null or not FingerPrint2 is null or not M_Image is null", "1001");
        row("template row", "select FingerPrint1,FingerPrint2,M_Image from Member where M_Hykh='1001'", "tpl|NULL|NULL");
        // The doubled quote in the value must be stored as one, and the equals sign must come
        // through untouched.
        row("store template", "update Member set FingerPrint1='QUJD''=' where M_Hykh='1001'; select FingerPrint1 from Member where M_Hykh='1001'", "QUJD'=");
        row("password", "update Member set M_Mm='' where M_Hykh='1001'", "");
        row("points add", "update Member set M_Jf=M_Jf+5 where M_Hykh='1001'; select M_Jf from Member where M_Hykh='1001'", "15");
        // Starts again from 10 points, because the row above ran on another database.
        row("points deduct", "update Member set M_Jf=M_Jf-5 where M_Hykh='1001'; select M_Jf from Member where M_Hykh='1001'", "5");
        row("points journal",
            "insert into Member_jfjl(Member_jfjl_Hykh, Member_jfjl_Rq, Member_jfjl_Add, Member_jfjl_Mod, Member_jfjl_Bz, U_Name, "
            "Chain_ID) values('1001', '2024-03-15 09:30', 5, 0, '活动', 'admin', '01'); select count(*) from Member_jfjl", "1");
        row("remark lists", "select jfbz_add from Xtcs; select jfbz_dec from Xtcs", "兑换");
        // \n is a real line break inside the SQL literal and has to survive the translation.
        row("remark save", "update Xtcs set jfbz_add='a\nb'; select jfbz_add from Xtcs", "a\nb");
        row("lists", "select Fkfs, Xxly, Jsxq from Xtcs; select Xxly, Jsxq from Xtcs", "朋友|减肥");
        row("prospect add",
            "insert into Temp_Hyxx(Temp_Mc, Temp_Mcjm, Temp_Lxdh, Temp_Lxdz, Temp_Yg, Temp_Bz, U_Name, Chain_ID, Date_Time) "
            "values('赵六', 'ZL', '138', '', '', '', 'admin', '01', '2024-03-15 09:30'); select max(id) from Temp_Hyxx", "2");
        row("prospect edit", "update Temp_Hyxx set Temp_Mc='钱七', Temp_Mcjm='QQ', Temp_Lxdh='', Temp_Lxdz='', Temp_Yg='', "
            "Temp_Bz='' where id=1; select Temp_Mc from Temp_Hyxx", "钱七");
        row("prospect delete", "delete from Temp_Hyxx where id=1; select count(*) from Temp_Hyxx", "0");
        row("leave overlap", "select Hyqj_End from Hyqj where Hyqj_Hykh='1001' and Hyqj_End >='2024-03-10'", "2024-03-11");
        row("leave add",
            "insert into Hyqj(Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts, U_Name, Hyqj_Bz, Chain_ID) values('1002', "
            "'2024-03-15 09:30', '2024-03-16', '2024-03-20', 4, 'admin', '', '01'); select count(*) from Hyqj", "2");
        // Two updates in one batch, on two tables; the closing read checks the second of them.
        row("leave end", "update Hyqj set Hyqj_End='2024-03-05' where ID=1; update Member set M_Dqrq='2024-12-25' where "
            "M_Hykh='1001'; select M_Dqrq from Member where M_Hykh='1001'", "2024-12-25");
        row("deletes", "delete from Hyqj where ID=1; delete from Sjtx where ID=1; select count(*) from Hyqj", "0");
        row("status", "update Member set M_zt=2 where M_Hykh='1001'; update Member set M_zt=0 where M_Hykh='1001'", "");
        // The tables are empty, so the empty result shows that each statement was accepted and
        // that its table and columns were found.
        row("attendance tables", "select * from Kq_Qjlx; select * from Kq_Sbsd; select * from Kq_Setup; select * from Kq_Xm; "
            "select Gzr from Kq_Setup; select Qjlx from Kq_Qjlx; select Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Gzr from Kq_Sbsd", "");
        row("sms settings", "select * from SMS_SYS", "");
        row("tree max id", "select ident_current('Goods_Class')", "2");
    }

    void clientShapes()
    {
        // The statements the screens send verbatim, on the tables they name.
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Both schemas have a Member and a Hylx table, so the second cannot be added to the
        // database that init() filled. A new one replaces it.
        sqlite3_close(m_db);
        QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        QVERIFY(mssql::registerFunctions(m_db, [] { return kNow; }));
        QCOMPARE(sqlite3_exec(m_db, kClientSchema, nullptr, nullptr, nullptr), SQLITE_OK);
        QCOMPARE(run(sql), expected);
    }

    void leftDatePrefixRanges_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("day from") << "left(d, 10) >= '2024-03-01'";
        QTest::newRow("day to") << "left(d, 10) <= '2024-03-01'";
        QTest::newRow("day after") << "left(d, 10) > '2024-03-01'";
        QTest::newRow("day before") << "left(d, 10) < '2024-03-01'";
        QTest::newRow("day equal") << "left(d, 10) = '2024-03-01'";
        // With the literal on the left the comparison has to be turned round: this means d up to
        // the end of 2024-03-01.
        QTest::newRow("turned round") << "'2024-03-01' >= LEFT(d,10)";
        QTest::newRow("month") << "left(d, 7) = '2024-03'";
        // 14:05:30 shares its first 16 characters with the upper limit and belongs to the result;
        // 14:06:00 does not.
        QTest::newRow("minute range") << "left(d, 16) >= '2024-03-01 08:30' and left(d, 16) <= '2024-03-01 14:05'";
        QTest::newRow("between") << "left(d, 10) between '2024-02-29' and '2024-03-01'";
        // An empty range, which must give no rows and no error.
        QTest::newRow("start after end") << "left(d, 10) between '2024-03-02' and '2024-03-01'";
    }
    void leftDatePrefixRanges()
    {
        // left(col, n) against an n-character date becomes a range on col:
        // the same rows as the function gives, and the date index serves it.
        QFETCH(QString, condition);
        char *err = nullptr;
        // The values crowd around the limits: with and without a time, shorter than the prefix,
        // with a letter or a Chinese character after the date, empty, NULL, and plain words. A
        // range that is off by one character would take in or lose one of them.
        QCOMPARE(sqlite3_exec(m_db,
                              "CREATE TABLE T (id INTEGER PRIMARY KEY, d varchar(19) COLLATE NOCASE);"
                              "CREATE INDEX idx_T_d ON T (d);"
                              "INSERT INTO T (d) VALUES ('2024-02-29 23:59:59'), ('2024-03-01'), ('2024-03-01 08:29:59'), "
                              "('2024-03-01 08:30'), ('2024-03-01 14:05:30'), ('2024-03-01 14:06:00'), ('2024-03-02 00:00:00'), "
                              "('2024-03'), ('2024-03-0'), ('2024-03-01x'), ('2024-03-1'), (''), (NULL), ('abc'), ('ABC'), "
                              "('2024-03-01 \xe5\xb9\xb4');",
                              nullptr, nullptr, &err),
                 SQLITE_OK);
        QString sqlite, error;
        QVERIFY2(mssql::translate(QStringLiteral("select id from T where ") + condition, &sqlite, &error), qPrintable(error));
        // ms_left is the function form. An index on d cannot serve a function of d, so it must be
        // gone from the SQL.
        QVERIFY2(!sqlite.contains(QLatin1String("ms_left")), qPrintable(sqlite));
        // The reference: the function itself, on every row.
        QString reference = condition;
        // Turns the same condition into the function form by hand. The pattern allows for LEFT in
        // capitals and for a missing blank after the comma, as the row "turned round" writes it.
        reference.replace(QRegularExpression(QStringLiteral("left\\(d, ?(\\d+)\\)"), QRegularExpression::CaseInsensitiveOption),
                          QStringLiteral("ms_left(d, \\1)"));
        // Reading through the index may deliver the rows in another order than reading the table,
        // so the ids are sorted as numbers before comparing.
        auto ids = [this](const QString &sql) {
            QStringList rows = runSqlite(sql).split(QLatin1Char(';'));
            std::sort(rows.begin(), rows.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
            return rows.join(QLatin1Char(','));
        };
        QCOMPARE(ids(sqlite), ids(QStringLiteral("select id from T where ") + reference));
        // The plan names the index just when SQLite uses it, so this fails if the range has a form
        // the index cannot serve.
        QVERIFY2(runSqlite(QStringLiteral("explain query plan ") + sqlite).contains(QLatin1String("idx_T_d")),
                 qPrintable(runSqlite(QStringLiteral("explain query plan ") + sqlite)));
    }

    void leftOtherShapesKeepTheFunction_data()
    {
        QTest::addColumn<QString>("condition");
        // A ten-character prefix against seven characters is not a simple range of whole days, so
        // the function stays.
        QTest::newRow("literal shorter than n") << "left(M_Dqrq, 10) >= '2024-03'";
        QTest::newRow("not a date") << "left(M_Hykh, 2) = '10'";
        // Not equal means everything on both sides of the day, which one range cannot express; the
        // same holds for NOT BETWEEN below.
        QTest::newRow("not equal") << "left(M_Dqrq, 10) <> '2024-12-31'";
        QTest::newRow("not between") << "left(M_Dqrq, 10) not between '2024-01-01' and '2024-06-30'";
    }
    void leftOtherShapesKeepTheFunction()
    {
        QFETCH(QString, condition);
        QString sqlite, error;
        QVERIFY(mssql::translate(QStringLiteral("select count(*) from Member where ") + condition, &sqlite, &error));
        QVERIFY2(sqlite.contains(QLatin1String("ms_left")), qPrintable(sqlite));
    }

    void runtimeErrors()
    {
        // Conversion failures are SQL Server errors, not silent zeros.
        QVERIFY(run("select convert(int, 'abc')").contains(QLatin1String("Conversion failed")));
        // A text with decimals is refused, unlike the number 12.9 in results_data(), which is cut
        // to 12.
        QVERIFY(run("select convert(int, '12.5')").startsWith(QLatin1String("ERROR")));
        QVERIFY(run("select datediff(day, 'soon', '2024-01-01')").contains(QLatin1String("date")));
        QVERIFY(run("select left('abc', -1)").startsWith(QLatin1String("ERROR")));
        QVERIFY(run("select convert(varchar, getdate(), 999)").startsWith(QLatin1String("ERROR")));
        // A quoted name is a name, never a string: a missing column is an error.
        QVERIFY(run("select [No_Such_Column] from Member").startsWith(QLatin1String("ERROR")));
        // SQLite can take an unknown name in double quotes for a string and return it as a value.
        // A name that contains a quote itself must be refused as well, not end its own quoting
        // early.
        QVERIFY(run("select [a\"b] from Member").startsWith(QLatin1String("ERROR")));
    }
};

QTEST_GUILESS_MAIN(TstSqlDialect)
#include "tst_sqldialect.moc"
