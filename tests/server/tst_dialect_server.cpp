// Statements of every SQL Server form the clients rely on, run through a
// real Pranaserver on the real schema, each with the result SQL Server
// gives. The server's clock is fixed so that getdate() is known.

#include "contract/ServerProxy.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// Rows joined by ";" and cells by "|", NULL as "<null>".
QString render(const Packet &p)
{
    QStringList rows;
    for (const PacketRow &r : p.rows) {
        QStringList cells;
        // The cell index also picks the field, so a row must not hold more cells than the packet
        // has fields.
        for (int i = 0; i < r.size(); ++i) {
            const QVariant &v = r[i];
            // NULL is tested first because toString() on an invalid variant gives an empty text,
            // which would make NULL look the same as ''.
            if (!v.isValid())
                cells << QStringLiteral("<null>");
            else if (p.fields[i].type == FieldType::Boolean)
                cells << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 12);
            else
                cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    // A packet without rows gives an empty string, and so does a single row whose only cell is an
    // empty text.
    return rows.join(QLatin1Char(';'));
}

// The pieces join into one batch, so each statement but the last needs its own semicolon. Expected
// results depend on details here: member 0003 has type '09', which has no Hylx row, and no M_Csrq,
// while 0002 has an empty one; the phone numbers '01' and '001' are the same number; Chain '03 '
// is stored with a trailing blank; and Hyjfjl gets exactly three rows, which ident_current later
// reports.
const char kFixture[] =
    "insert into Chain (Chain_ID, Chain_Name) values ('02', '东城店');"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('01', '年卡', -1, 365, 1200, -1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '次卡', 20, -1, 300.5, 0);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Money, M_Jrrq, M_Kkrq, M_Dqrq, Chain_ID, M_Csrq, M_zt) "
    "  values ('0001', '张三', '01', -1, 100.25, '2024-01-10', '2024-01-10', '2025-01-09', '01', '1990-03-15', 0);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Money, M_Jrrq, M_Kkrq, M_Dqrq, Chain_ID, M_Csrq, M_zt) "
    "  values ('0002', 'O''Brien', '02', 12, 0, '2024-02-01', '', '', '02', '', 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Money, M_Jrrq, M_Kkrq, M_Dqrq, Chain_ID, M_zt) "
    "  values ('0003', '李四', '09', 0, 50, '2024-03-01', '', '', '01', 2);"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, U_Name, Chain_ID) values ('0001', '2024-03-15 08:00:00', 1, 1200, 'admin', '01');"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, U_Name, Chain_ID) values ('0001', '2024-03-14 18:30:00', 4, 200.5, 'admin', '01');"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, U_Name, Chain_ID) values ('0002', '2024-03-15 09:00:00', 4, 50, 'Admin', '02');"
    "insert into Chain (Chain_ID, Chain_Name) values ('03 ', '西城店');"
    "update Member set M_Lxdh = '01' where M_Hykh = '0001';"
    "update Member set M_Lxdh = '001' where M_Hykh = '0002';"
    "update Member set M_Lxdh = '13800000000' where M_Hykh = '0003'";

} // namespace

// Runs one server and one set of rows for the whole class. Qt Test calls the slots in declaration
// order, and the reading tests rely on the fixture being untouched, so the slots that update Hylx
// and Member stay after selects(). A new test that writes belongs after it too, or must restore
// what it changes.
class TstDialectServer : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2024-03-15 09:30:05")}};
    // Declared after the server and before db, so destruction runs in the reverse order: first db,
    // which was given this client's raw pointer, then the client, then the server it talks to.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if a check here fails. The order is
    // fixed: the server must run before the proxy connects, and db needs the connected proxy to
    // send the fixture.
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    void selects_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The literals hold Chinese text, so both columns are decoded as UTF-8.
        auto row = [](const char *name, const char *sql, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
        };
        row("left and right", "select left(M_Hykh, 2), right(M_Jrrq, 5) from Member where M_Hykh = '0001'", "00|01-10");
        // From 2024-01-10 to 2025-01-09 is one day short of a full year, but the span includes 29
        // February 2024, so the result is still 365.
        row("datediff by day", "select datediff(day, M_Kkrq, M_Dqrq) from Member where M_Hykh = '0001'", "365");
        row("datediff by minute", "select datediff(minute, '2024-03-15 08:00:00', '2024-03-15 09:30:05')", "90");
        row("getdate as text", "select convert(varchar(10), getdate(), 120), convert(varchar(19), getdate(), 120)", "2024-03-15|2024-03-15 09:30:05");
        // Counted to the fixed date 2024-03-15, the joining dates lie 65, 43 and 14 days back, so
        // only 0002 and 0003 are under 50.
        row("datediff against getdate", "select M_Hykh from Member where datediff(day, M_Jrrq, getdate()) < 50 order by M_Hykh", "0002;0003");
        // No row has state 99, and a sum over no rows is NULL, which isnull turns into 0.
        row("isnull", "select isnull(sum(Hyjfjl_Jfje), 0) from Hyjfjl where Hyjfjl_zt = 99", "0");
        // str() pads its result on the left with blanks to ten characters, so without ltrim the 12
        // would follow eight blanks.
        row("ltrim(str())", "select ltrim(str(M_Cs)) + '次' from Member where M_Hykh = '0002'", "12次");
        row("CASE", "select M_Hykh, case when M_Cs = -1 then '不限' else ltrim(str(M_Cs)) end from Member order by M_Hykh", "0001|不限;0002|12;0003|0");
        row("string plus", "select M_Hymc + '(' + M_Hykh + ')' from Member where M_Hykh = '0002'", "O'Brien(0002)");
        row("number plus", "select M_Cs + 1 from Member where M_Hykh = '0002'", "13");
        row("-1 into a bit reads 1", "select Hylx_ID, Hylx_zt from Hylx order by Hylx_ID", "01|true;02|false");
        row("top n", "select top 2 M_Hykh from Member order by M_Hykh desc", "0003;0002");
        row("union", "select M_Hykh from Member where M_zt = 0 union select M_Hykh from Member where M_zt = 2 order by M_Hykh", "0001;0003");
        row("sub-query", "select M_Hykh from Member where M_Hykh in (select Hyjfjl_M_Hykh from Hyjfjl where Hyjfjl_zt = 4) order by M_Hykh", "0001;0002");
        // Member 0001 has two rows, 1200 + 200.5; member 0002 has one and is dropped by having.
        row("group by with having", "select Hyjfjl_M_Hykh, sum(Hyjfjl_Jfje) from Hyjfjl group by Hyjfjl_M_Hykh having count(*) > 1", "0001|1400.5");
        row("left join keeps a member without type", "select a.M_Hykh, isnull(b.Hylx_Mc, '') from Member a left join Hylx b on a.M_Hylx = b.Hylx_ID order by a.M_Hykh", "0001|年卡;0002|次卡;0003|");
        // The fixture does not insert Chain '01', so its name 总店 has to be in the database already
        // once the server has started.
        row("comma join", "select a.M_Hykh, b.Chain_Name from Member a, Chain b where a.Chain_ID = b.Chain_ID order by a.M_Hykh", "0001|总店;0002|东城店;0003|总店");
        row("not X is null", "select count(*) from Member where not M_Csrq is null and M_Csrq <> ''", "1");
        row("names in any case", "select HYLX_MC from hylx where hylx_id = '02'", "次卡");
        row("text compares without case", "select count(*) from Hyjfjl where U_Name = 'ADMIN'", "3");
        row("trailing blanks do not count", "select Chain_Name from Chain where Chain_ID = '03' or Chain_ID in ('04  ')", "西城店");
        // The column's text is compared as a number, so '01' and '001' both equal 1.
        row("number against a text column", "select M_Hykh from Member where M_Lxdh = 1 order by M_Hykh", "0001;0002");
        row("like with a class", "select M_Hykh from Member where M_Hykh like '000[^2]' order by M_Hykh", "0001;0003");
        // 50 / 4 must not be done as whole-number division, which would give 12.
        row("money keeps decimals", "select M_Money / 4 from Member where M_Hykh = '0003'", "12.5");
        // Style 110 writes mm-dd-yyyy, so its first five characters are 03-15 on the fixed date,
        // matching the end of 1990-03-15.
        row("birthday mm-dd", "select M_Hymc from Member where right(M_Csrq, 5) = convert(varchar(5), getdate(), 110)", "张三");
    }
    void selects()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(render(db.select(sql)), expected);
    }

    // Only the dialect reaches SQLite: its own functions, the server's
    // helpers, the tables SQLite provides itself and the server's own
    // tables are refused by name.
    void sqliteOnlyFormsAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        auto row = [](const char *name, const char *sql, const char *refusal) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(refusal);
        };
        row("tokenizer address", "select fts3_tokenizer('simple')", "不支持的函数：fts3_tokenizer");
        row("sqlite version", "select sqlite_version()", "不支持的函数：sqlite_version");
        row("extension loading", "select load_extension('/tmp/x.so')", "不支持的函数：load_extension");
        row("huge blob", "select zeroblob(400000000)", "不支持的函数：zeroblob");
        row("SQLite's printf", "select printf('%s', M_Hykh) from Member", "不支持的函数：printf");
        // The same text function is accepted as left() in selects(); only the direct call by
        // helper name is refused.
        row("dialect helper", "select ms_left(M_Hykh, 2) from Member", "不支持的函数：ms_left");
        row("key helper", "select sms_open(SMS_Pass) from SMS_SYS", "不支持的函数：sms_open");
        row("in a where", "select M_Hykh from Member where typeof(M_Cs) = 'integer'", "不支持的函数：typeof");
        row("schema table", "select * from sqlite_master", "不支持的表：sqlite_master");
        // The refusal repeats the name as the statement spells it, without the brackets, so the
        // expected case differs from row to row.
        row("schema table quoted", "select name from [SQLITE_MASTER]", "不支持的表：SQLITE_MASTER");
        row("schema table in a join", "select a.M_Hykh from Member a join sqlite_master b on a.M_Hykh = b.name", "不支持的表：sqlite_master");
        row("schema table in a sub-query", "select M_Hykh from Member where M_Hykh in (select name from sqlite_schema)", "不支持的表：sqlite_schema");
        row("server path", "select * from pragma_database_list", "不支持的表：pragma_database_list");
        row("build options", "select count(*) from pragma_compile_options", "不支持的表：pragma_compile_options");
        row("page view", "select * from dbstat", "不支持的表：dbstat");
        row("sequence reset", "update sqlite_sequence set seq = 0", "不支持的表：sqlite_sequence");
        row("sequence delete", "delete from sqlite_sequence", "不支持的表：sqlite_sequence");
        row("sequence insert", "insert into sqlite_sequence (name, seq) values ('Member', 0)", "不支持的表：sqlite_sequence");
        row("server's sessions", "select AppID, Peer from Srv_Session", "不支持的表：Srv_Session");
        row("server's sessions in a sub-query", "select M_Hykh from Member where M_Hykh in (select U_Name from srv_session)",
            "不支持的表：srv_session");
        row("server's sessions in a join", "select a.U_Name from Users a left join [Srv_Session] b on a.U_Name = b.U_Name",
            "不支持的表：Srv_Session");
        row("server's sessions written", "update Srv_Session set U_Name = 'admin'", "不支持的表：Srv_Session");
        row("server's sessions deleted", "delete from Srv_Session", "不支持的表：Srv_Session");
        row("server's sessions forged", "insert into Srv_Session (AppID, U_Name) values ('x', 'admin')", "不支持的表：Srv_Session");
    }
    void sqliteOnlyFormsAreRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        QString msg;
        Packet p;
        // Each statement goes through both the reading and the executing call, whatever its kind,
        // so neither path can accept a form that the other refuses.
        QVERIFY(proxy->GetSearchData(msg, sql, p) != 0);
        QVERIFY2(msg.contains(refusal), qPrintable(msg));
        QVERIFY(p.rows.isEmpty());
        QVERIFY(proxy->Exe_SQL(msg, sql) != 0);
        QVERIFY2(msg.contains(refusal), qPrintable(msg));
    }

    void writesThatTheScreensSend()
    {
        QString msg;
        // ~ flips a bit; ident_current gives the last identity of a table.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Hylx set Hylx_zt = ~Hylx_zt where Hylx_ID = '02'")), 0);
        // The fixture stored 0, so one flip reads true. The change stays in the database for the
        // slots that follow.
        QCOMPARE(render(db.select(QStringLiteral("select Hylx_zt from Hylx where Hylx_ID = '02'"))), QStringLiteral("true"));
        QCOMPARE(render(db.select(QStringLiteral("select ident_current('Hyjfjl')"))), QStringLiteral("3"));
        // The table name is matched in any case, and the result is a number, so + adds instead of
        // joining texts.
        QCOMPARE(render(db.select(QStringLiteral("select ident_current('hyjfjl') + 1"))), QStringLiteral("4"));
        // An apostrophe doubled inside a literal arrives as one.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Member set M_Bz = 'it''s; -- fine' where M_Hykh = '0002'")), 0);
        // The semicolon and the two dashes sit inside the literal, so they must neither split the
        // batch nor start a comment.
        QCOMPARE(render(db.select(QStringLiteral("select M_Bz from Member where M_Hykh = '0002'"))), QStringLiteral("it's; -- fine"));
    }

    void batchIsAllOrNothing()
    {
        QString msg;
        // The first statement is valid by itself and the second names a missing table, so the
        // failure comes after an update that then has to be undone.
        const int status = proxy->Exe_SQL(msg, QStringLiteral(
            "update Member set M_Bz = 'half' where M_Hykh = '0001';"
            "insert into NoSuchTable (a) values (1)"));
        QVERIFY(status != 0);
        QVERIFY(!msg.isEmpty());
        // Member 0001 exists, so this is one row with an empty cell: neither 'half' nor NULL,
        // which would print as <null>.
        QCOMPARE(render(db.select(QStringLiteral("select M_Bz from Member where M_Hykh = '0001'"))), QString());
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Member set M_Bz = 'a' where M_Hykh = '0001'; update Member set M_Bz = 'b' where M_Hykh = '0003'")), 0);
        QCOMPARE(render(db.select(QStringLiteral("select M_Bz from Member where M_Hykh in ('0001', '0003') order by M_Hykh"))), QStringLiteral("a;b"));
    }

    void emptyResultKeepsItsFields()
    {
        // With no rows there are no values to infer types from, so the fields must be described
        // from the columns themselves. The size 20 likewise cannot be measured from data, as the
        // stored card numbers have four characters.
        const Packet p = db.select(QStringLiteral("select M_Hykh, M_Money, M_Cs from Member where 1 = 0"));
        QCOMPARE(p.rows.size(), 0);
        QCOMPARE(p.fields.size(), 3);
        QCOMPARE(p.fields[0].type, FieldType::String);
        QCOMPARE(p.fields[0].size, 20);
        QCOMPARE(p.fields[1].type, FieldType::Currency);
        QCOMPARE(p.fields[2].type, FieldType::Integer);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TstDialectServer)
#include "tst_dialect_server.moc"
