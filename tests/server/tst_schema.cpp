// The database schema and its seed rows, run on an in-memory SQLite database.

#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/db/SmsSecret.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

class Db {
public:
    Db() { sqlite3_open(":memory:", &m_db); }
    ~Db() { sqlite3_close(m_db); }
    sqlite3 *handle() const { return m_db; }

    bool exec(const QString &sql, QString *error = nullptr)
    {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK && error)
            *error = QString::fromUtf8(msg ? msg : "?") + QStringLiteral(" in: ") + sql;
        sqlite3_free(msg);
        return rc == SQLITE_OK;
    }

    bool execAll(const QStringList &list, QString *error)
    {
        for (const QString &s : list)
            if (!exec(s, error))
                return false;
        return true;
    }

    // All rows of a query, each row its columns as variants (NULL invalid).
    QList<QVariantList> rows(const QString &sql)
    {
        QList<QVariantList> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            qWarning("prepare failed: %s", sqlite3_errmsg(m_db));
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: r << QVariant(qlonglong(sqlite3_column_int64(st, c))); break;
                case SQLITE_FLOAT: r << QVariant(sqlite3_column_double(st, c)); break;
                case SQLITE_NULL: r << QVariant(); break;
                default: r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))); break;
                }
            }
            out << r;
        }
        sqlite3_finalize(st);
        return out;
    }

    QVariant scalar(const QString &sql)
    {
        const auto r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
    }

private:
    sqlite3 *m_db = nullptr;
};

// A database with the schema and the seed rows, built in one transaction.
void build(Db &db)
{
    QString error;
    QVERIFY2(db.exec(QStringLiteral("BEGIN")), "begin");
    QVERIFY2(db.execAll(schema::ddl(), &error), qPrintable(error));
    QVERIFY2(db.execAll(schema::seed(), &error), qPrintable(error));
    QVERIFY2(db.exec(QStringLiteral("COMMIT"), &error), qPrintable(error));
}

// A database this server made, taken back to an older form by
// `statements`, then started twice (the second start must change nothing)
// and opened in `db`.
void startOlderDatabase(const QTemporaryDir &dir, Database &db, std::initializer_list<const char *> statements)
{
    const QString path = dir.filePath(QStringLiteral("old.db"));
    QString error;
    QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
    {
        Database old;
        QVERIFY2(old.open(path, [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
        // Altering a table re-reads the triggers, which call the sealing functions.
        QVERIFY(registerSmsSecretFunctions(old.handle(), dir.filePath(QStringLiteral("Pranaserver.smskey"))));
        for (const char *sql : statements)
            QVERIFY2(old.exec(QString::fromUtf8(sql), {}, &error), qPrintable(error));
    }
    QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
    QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
    QVERIFY2(db.open(path, [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
}

QStringList userTables(Db &db)
{
    QStringList names;
    for (const auto &r : db.rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names << r.first().toString();
    return names;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void buildsAndIsIdempotent()
    {
        Db db;
        build(db);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = userTables(db);
        const QVariant objects = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));

        QString error;
        QVERIFY2(db.execAll(schema::ddl(), &error), qPrintable(error));
        QCOMPARE(userTables(db), before);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")), objects);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Chain")).toInt(), 1);

        // Seeding twice is refused as a whole.
        QVERIFY(db.exec(QStringLiteral("BEGIN")));
        QVERIFY(!db.execAll(schema::seed(), &error));
        db.exec(QStringLiteral("ROLLBACK"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Kq_Xm")).toInt(), 4);
    }

    // Every table the clients name, including the ones only the data
    // initialisation deletes from.
    void everyTableExists()
    {
        Db db;
        build(db);
        const QStringList names = userTables(db);
        const QStringList expected = {
            "Member", "Hylx", "Chain", "Users", "U_Qx", "Personnel", "Goods", "Goods_Class", "Stock", "Ygxx",
            "Sjxm", "Kq_Sbsd", "Kq_Xm", "Kq_Qjlx", "Hyjfjl", "Hylxjfjl", "Hyczjl", "Consumption", "StockChange",
            "Exchange", "Member_Sk", "Member_Hk", "Member_jfjl", "Sjgl", "Sjxf", "Yhjfjl", "Hyqj", "Sjtx",
            "Temp_Hyxx", "Personnel_Tc", "Kq_Ygqj", "Kq_Ygqkjl", "UseLog", "SMS_Record", "Xtcs", "SMS_SYS",
            "Kq_Setup", "Bill_No", "Schema_Version"};
        for (const QString &t : expected)
            QVERIFY2(names.contains(t), qPrintable(t));
        QCOMPARE(names.size(), expected.size());
    }

    // Declared types come from the vocabulary the server maps to packet
    // fields, and every text column compares without regard to case.
    void columnTypesAndCollation()
    {
        Db db;
        build(db);
        static const QRegularExpression allowed(
            QStringLiteral("^(varchar\\(\\d+\\)|text|int|money real|float|bit|image|integer)$"),
            QRegularExpression::CaseInsensitiveOption);
        int checked = 0;
        for (const QString &t : userTables(db)) {
            for (const auto &r : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(t))) {
                const QString col = r.at(1).toString();
                const QByteArray tb = t.toUtf8(), cb = col.toUtf8();
                const char *decl = nullptr, *coll = nullptr;
                int notNull = 0, pk = 0, autoinc = 0;
                QCOMPARE(sqlite3_table_column_metadata(db.handle(), nullptr, tb.constData(), cb.constData(), &decl,
                                                       &coll, &notNull, &pk, &autoinc),
                         SQLITE_OK);
                const QString type = QString::fromUtf8(decl);
                QVERIFY2(allowed.match(type).hasMatch(), qPrintable(t + "." + col + " " + type));
                if (type.compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                    QVERIFY2(pk && autoinc, qPrintable(t + "." + col + " integer without identity"));
                if (type.startsWith(QLatin1String("varchar")) || type == QLatin1String("text"))
                    QVERIFY2(QString::fromUtf8(coll).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0,
                             qPrintable(t + "." + col));
                ++checked;
            }
        }
        QVERIFY(checked > 380);
        // What a result column reports to the packet mapping.
        sqlite3_stmt *st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db.handle(), "SELECT ID, Hyjfjl_Rq, Hyjfjl_Jfje, Hyjfjl_zt FROM Hyjfjl", -1, &st, nullptr),
                 SQLITE_OK);
        const QStringList decl = {QString::fromUtf8(sqlite3_column_decltype(st, 0)).toLower(),
                                  QString::fromUtf8(sqlite3_column_decltype(st, 1)),
                                  QString::fromUtf8(sqlite3_column_decltype(st, 2)),
                                  QString::fromUtf8(sqlite3_column_decltype(st, 3)).toLower()};
        sqlite3_finalize(st);
        QCOMPARE(decl, (QStringList{"integer", "varchar(19)", "money real", "int"}));
        // The columns that must hold a salted hash text.
        const QVariant userPw = db.scalar(QStringLiteral("SELECT type FROM pragma_table_info('Users') WHERE name='U_Mm'"));
        QCOMPARE(userPw.toString(), QStringLiteral("varchar(128)"));
    }

    void bitsReadBackAsOne_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("expected");

        QTest::newRow("insert -1") << "INSERT INTO Goods (Goods_ID, Goods_zt, Goods_Rgfw) VALUES ('G1', -1, 0)"
                                   << "" << "SELECT Goods_zt FROM Goods WHERE Goods_ID='G1'" << 1;
        QTest::newRow("insert 0 stays") << "INSERT INTO Goods (Goods_ID, Goods_Rgfw) VALUES ('G1', 0)"
                                        << "" << "SELECT Goods_Rgfw FROM Goods WHERE Goods_ID='G1'" << 0;
        QTest::newRow("update -1") << "INSERT INTO Goods (Goods_ID, Goods_Dhjfzt) VALUES ('G1', 0)"
                                   << "UPDATE Goods SET Goods_Dhjfzt=-1 WHERE Goods_ID='G1'"
                                   << "SELECT Goods_Dhjfzt FROM Goods WHERE Goods_ID='G1'" << 1;
        QTest::newRow("one-row table without WHERE") << ""
                                                     << "UPDATE Xtcs SET Xtcs_UseID=-1, Xtcs_ShowHyxx=0"
                                                     << "SELECT Xtcs_UseID + 10 * Xtcs_ShowHyxx FROM Xtcs" << 1;
        QTest::newRow("compares equal to 1") << ""
                                             << "UPDATE Kq_Setup SET NetSj=-1"
                                             << "SELECT count(*) FROM Kq_Setup WHERE NetSj=1" << 1;
        QTest::newRow("update back to 0") << "UPDATE SMS_SYS SET hysr=-1" << "UPDATE SMS_SYS SET hysr=0"
                                          << "SELECT hysr FROM SMS_SYS" << 0;
    }

    void bitsReadBackAsOne()
    {
        QFETCH(QString, setup);
        QFETCH(QString, change);
        QFETCH(QString, check);
        QFETCH(int, expected);
        Db db;
        build(db);
        QString error;
        if (!setup.isEmpty())
            QVERIFY2(db.exec(setup, &error), qPrintable(error));
        if (!change.isEmpty())
            QVERIFY2(db.exec(change, &error), qPrintable(error));
        QCOMPARE(db.scalar(check).toInt(), expected);
    }

    // Every bit column has both triggers, so no table is left out.
    void everyBitColumnIsFolded()
    {
        Db db;
        build(db);
        int bits = 0;
        for (const QString &t : userTables(db)) {
            for (const auto &r : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(t))) {
                if (r.at(2).toString() != QLatin1String("bit"))
                    continue;
                const QString col = r.at(1).toString();
                for (const char *kind : {"ins", "upd"}) {
                    const QString trg = QStringLiteral("trg_%1_%2_%3").arg(t, col, QLatin1String(kind));
                    QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name='%1'")
                                           .arg(trg))
                                     .toInt()
                                 == 1,
                             qPrintable(trg));
                }
                ++bits;
            }
        }
        QVERIFY(bits >= 26);
    }

    void textComparesCaseInsensitively()
    {
        Db db;
        build(db);
        QString error;
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO Member (M_Hykh, M_Hymc, Chain_ID) VALUES ('VIP01', 'Anna', '01')"), &error),
                 qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT M_Hymc FROM Member WHERE M_Hykh='vip01'")).toString(), QStringLiteral("Anna"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Member WHERE M_Hymc IN ('ANNA')")).toInt(), 1);
        // The card number is the key, whatever its letter case.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Member (M_Hykh, Chain_ID) VALUES ('vip01', '01')")));
        // "U_Name<>'admin'" keeps every spelling of admin, as the data
        // initialisation relies on.
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name) VALUES ('02', 'ADMIN')"), &error), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Users WHERE U_Name<>'admin'")).toInt(), 0);
        // Join through the branch id across letter case.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Chain (Chain_ID, Chain_Name) VALUES ('B2', 'East')")));
        QVERIFY(db.exec(QStringLiteral("UPDATE Member SET Chain_ID='b2'")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Chain_Name FROM Member JOIN Chain ON Member.Chain_ID=Chain.Chain_ID")).toString(),
                 QStringLiteral("East"));
    }

    // A row written with only its key reads "none" the way the clients test
    // it: empty text, zero numbers, NULL pictures and templates.
    void defaultsMeanNone()
    {
        Db db;
        build(db);
        QString error;
        QVERIFY2(db.exec(QStringLiteral("INSERT INTO Member (M_Hykh) VALUES ('C1')"), &error), qPrintable(error));
        const auto r = db.rows(QStringLiteral(
            "SELECT M_Dqrq, M_Kkrq, M_Money, M_Cs, M_Image IS NULL, FingerPrint1 IS NULL, SrSMS_ZT IS NULL FROM Member"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][0].toString(), QString());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Member WHERE M_Dqrq='' AND M_Kkrq=''")).toInt(), 1);
        QCOMPARE(r[0][2].toInt(), 0);
        QCOMPARE(r[0][3].toInt(), 0);
        QCOMPARE(r[0][4].toInt(), 1);
        QCOMPARE(r[0][5].toInt(), 1);
        QCOMPARE(r[0][6].toInt(), 1);
        // A stock row needs its goods and branch.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Stock (Chain_ID, Stock_Sl) VALUES ('01', 1)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Stock (Goods_ID, Chain_ID, Stock_Sl) VALUES ('G1', '01', 1)")));
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Stock (Goods_ID, Chain_ID, Stock_Sl) VALUES ('g1', '01', 2)")));
    }

    void seedRows()
    {
        Db db;
        build(db);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Version FROM Schema_Version")).toInt(), schema::version());
        QCOMPARE(db.scalar(QStringLiteral("SELECT Chain_Name FROM Chain WHERE Chain_ID='01'")).toString(), QStringLiteral("总店"));

        // The operator list query of the login dialog.
        const auto admin = db.rows(QStringLiteral(
            "SELECT Users.ID, U_Name, Chain_ID, Chain_Name, U_Mm, Users.Qx_Name, Qx_Hyxf, Qx_Hygl, Qx_Spgl, Qx_Ygkq, "
            "Qx_Tjbb, Qx_Xtsz, Qx_Mobile FROM Users LEFT JOIN U_Qx ON Users.Qx_Name=U_Qx.Qx_Name"));
        QCOMPARE(admin.size(), 1);
        QCOMPARE(admin[0][0].toString(), QStringLiteral("01"));
        QCOMPARE(admin[0][1].toString(), QStringLiteral("admin"));
        QCOMPARE(admin[0][2].toString(), QStringLiteral("01"));
        QCOMPARE(admin[0][3].toString(), QStringLiteral("总店"));
        const int lengths[] = {23, 23, 6, 7, 7, 12, 22};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(admin[0][6 + i].toString(), QString(lengths[i], QLatin1Char('1')));

        for (const char *t : {"Xtcs", "SMS_SYS", "Kq_Setup"})
            QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt() == 1, t);
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Xtcs (Xtcs_Dhjf) VALUES (1)")));

        QCOMPARE(db.scalar(QStringLiteral("SELECT Gzr FROM Kq_Setup")).toInt(), 480);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Kq_Xm WHERE Xm_Mc IN ('正常','迟到','早退','旷工') AND Xm_Bz<>''"))
                     .toInt(),
                 4);
        QVERIFY(db.scalar(QStringLiteral("SELECT Fkfs FROM Xtcs")).toString().split(QStringLiteral("\r\n")).contains(
            QStringLiteral("现金")));

        // The goods root, and the identity the client reads to number the
        // next category.
        QCOMPARE(db.scalar(QStringLiteral("SELECT ID FROM Goods_Class WHERE Child_Num='00000001' AND Father_Num='0'")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='Goods_Class'")).toInt(), 1);
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Goods_Class (Father_Num, Child_Num, NoteName) VALUES ('00000001', '00000002', 'x')")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT max(ID) FROM Goods_Class")).toInt(), 2);
    }

    void adminPasswordGoesInQuoted()
    {
        Db db;
        QString error;
        QVERIFY2(db.execAll(schema::ddl(), &error), qPrintable(error));
        const QString stored = QStringLiteral("pbkdf2-sha256$120000$c2Fs'dA==$aGFzaA==");
        QVERIFY2(db.execAll(schema::seed(stored), &error), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT U_Mm FROM Users WHERE ID='01'")).toString(), stored);
    }

    // "清除所有信息" of the data initialisation keeps the head office, the
    // operator admin, the goods root and the settings rows.
    void clearEverythingKeepsTheBuiltIns()
    {
        Db db;
        build(db);
        QString error;
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Chain (Chain_ID, Chain_Name) VALUES ('02', 'East')")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO U_Qx (Qx_Name) VALUES ('前台')")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name, Qx_Name) VALUES ('20260101080000', 'amy', '前台')")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Goods_Class (Father_Num, Child_Num, NoteName) VALUES ('00000001', '00000002', 'x')")));
        const QStringList statements = {
            "delete from Chain where Chain_ID<>'01'", "delete from Consumption", "delete from Exchange",
            "delete from Goods", "delete from Goods_Class where Father_Num<>0", "delete from Hyczjl",
            "delete from Hyjfjl", "delete from Hylxjfjl", "delete from Hyqj", "delete from Kq_Sbsd",
            "delete from Kq_Ygqj", "delete from Kq_Ygqkjl", "delete from Member", "delete from Member_Hk",
            "delete from Member_jfjl", "delete from Member_Sk", "delete from Personnel", "delete from Sjgl",
            "delete from Sjtx", "delete from Sjxf", "delete from Sjxm", "delete from SMS_Record",
            "update SMS_SYS set SMS_Name='',SMS_Pass='',Auto_dl=0", "delete from Stock", "delete from StockChange",
            "delete from Temp_Hyxx", "delete from U_Qx where Qx_Name='系统管理员' and not exists (select 1 from Users where Users.Qx_Name = U_Qx.Qx_Name)",
            "delete from UseLog",
            "delete from Users where U_Name<>'admin'", "delete from Ygxx", "delete from Yhjfjl"};
        QVERIFY2(db.execAll(statements, &error), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Chain_ID) FROM Chain")).toString(), QStringLiteral("01"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ID) FROM Users WHERE U_Name='admin'")).toString(), QStringLiteral("01"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(Child_Num) FROM Goods_Class")).toString(), QStringLiteral("00000001"));
        for (const char *t : {"Xtcs", "SMS_SYS", "Kq_Setup"})
            QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt() == 1, t);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Kq_Xm")).toInt(), 4);
        // The operator kept keeps the group it signs in with.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Users JOIN U_Qx ON Users.Qx_Name = U_Qx.Qx_Name")).toInt(), 1);
    }

    // Operators find their rights through their group's name: the schema
    // keeps every operator's group a row, whatever statement a client sends.
    void operatorsKeepTheirGroup()
    {
        Db db;
        build(db);
        QString error;
        QVERIFY(db.exec(QStringLiteral("INSERT INTO U_Qx (Qx_Name) VALUES ('前台')")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name, Qx_Name) VALUES ('02', 'amy', '前台'), ('03', 'bob', '')")));
        // No operator names a group that is not there.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name, Qx_Name) VALUES ('04', 'cat', '店长')"), &error));
        QVERIFY2(error.contains(QStringLiteral("操作员的权限组不存在")), qPrintable(error));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Users SET Qx_Name = '店长' WHERE U_Name = 'amy'")));
        // A rename carries into the group's operators, a change of letter case too.
        QVERIFY(db.exec(QStringLiteral("UPDATE U_Qx SET Qx_Name = '前台主管' WHERE Qx_Name = '前台'")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Qx_Name FROM Users WHERE U_Name = 'amy'")).toString(), QStringLiteral("前台主管"));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO U_Qx (Qx_Name) VALUES ('desk')")));
        QVERIFY(db.exec(QStringLiteral("UPDATE Users SET Qx_Name = 'desk' WHERE U_Name = 'bob'")));
        QVERIFY(db.exec(QStringLiteral("UPDATE U_Qx SET Qx_Name = 'Desk' WHERE Qx_Name = 'desk'")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Qx_Name FROM Users WHERE U_Name = 'bob'")).toString(), QStringLiteral("Desk"));
        // A group in use stays; unused, it goes.
        QVERIFY(!db.exec(QStringLiteral("DELETE FROM U_Qx WHERE Qx_Name = '前台主管'"), &error));
        QVERIFY2(error.contains(QStringLiteral("该权限组已经操作员在使用，不能删除！")), qPrintable(error));
        QVERIFY(db.exec(QStringLiteral("UPDATE Users SET Qx_Name = '系统管理员' WHERE U_Name = 'amy'")));
        QVERIFY(db.exec(QStringLiteral("DELETE FROM U_Qx WHERE Qx_Name = '前台主管'")));
        // One operator to a name; "AMY" is another name.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name) VALUES ('05', 'amy')")));
        QVERIFY(!db.exec(QStringLiteral("UPDATE Users SET U_Name = 'admin' WHERE U_Name = 'bob'")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name) VALUES ('05', 'AMY')")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 4);
    }

    // A database made before category numbers and operator names were
    // unique gets the unique indexes on start: a second category of a
    // number takes the number of its own identity (or, taken, one past every
    // identity), a second operator of a name the name followed by its id.
    void olderDatabaseGetsUniqueNumbersAndNames()
    {
        QTemporaryDir dir;
        Database db;
        startOlderDatabase(dir, db,
                           {"DROP INDEX idx_Goods_Class_Child_Num", "CREATE INDEX idx_Goods_Class_Child_Num ON Goods_Class (Child_Num)",
                            "DROP TRIGGER trg_Users_name_ins", "DROP TRIGGER trg_Users_name_upd",
                            "INSERT INTO Goods_Class (ID, Father_Num, Child_Num, NoteName) VALUES (2, '00000001', '00000002', 'a'), "
                            "(3, '00000001', '00000002', 'b'), (4, '00000001', '00000003', 'c'), (5, '00000001', '00000002', 'd')",
                            "INSERT INTO Users (ID, U_Name, Qx_Name) VALUES ('02', 'amy', '系统管理员'), ('03', 'amy', '系统管理员'), "
                            "('04', 'AMY', '系统管理员')"});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ID || ':' || Child_Num, ' ') FROM (SELECT ID, Child_Num FROM Goods_Class ORDER BY ID)")).toString(),
                 QStringLiteral("1:00000001 2:00000002 3:00000008 4:00000003 5:00000005"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ID || ':' || U_Name, ' ') FROM (SELECT ID, U_Name FROM Users ORDER BY ID)")).toString(),
                 QStringLiteral("01:admin 02:amy 03:amy_03 04:AMY"));
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Goods_Class (Father_Num, Child_Num) VALUES ('00000001', '00000003')")));
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Users (ID, U_Name) VALUES ('09', 'amy')")));
    }

    // A database made before the payment journal kept order numbers apart
    // gains the column on start; the numbers its membership rows held in
    // the bill column move over, once each.
    void olderJournalGainsTheOrderNumber()
    {
        QTemporaryDir dir;
        Database db;
        startOlderDatabase(dir, db,
                           {"DROP INDEX idx_Hyjfjl_Hyjfjl_Fkdh", "ALTER TABLE Hyjfjl DROP COLUMN Hyjfjl_Fkdh",
                            // a join with a locker booked one number on two rows
                            "INSERT INTO Hyjfjl (ID, Hyjfjl_zt, Hyjfjl_djid) VALUES (1, 1, 'ZFK1'), "
                            "(2, 2, 'ZFK1'), (3, 2, 'WFK2'), (4, 9, 'X5'), (5, 1, '')"});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(ID || ':' || Hyjfjl_Fkdh, ' ') FROM "
                                          "(SELECT ID, Hyjfjl_Fkdh FROM Hyjfjl ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("1:ZFK1 2: 3:WFK2 4: 5:"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Hyjfjl WHERE Hyjfjl_djid = 'ZFK1'")).toInt(), 2);
        // Unique where not empty, whatever the letter case.
        QVERIFY(!db.exec(QStringLiteral("INSERT INTO Hyjfjl (Hyjfjl_Fkdh) VALUES ('zfk1')")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Hyjfjl (Hyjfjl_Fkdh) VALUES (''), ('')")));
    }

    // Text compares with trailing blanks ignored. A database whose indexes
    // were built by SQLite's own order has them rebuilt once on start, so
    // that a card looked up through its index is found; two keys that
    // differ only in trailing blanks stop the start with the reason.
    void olderTextIndexesAreRebuilt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        QString error;
        QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
        auto raw = [&](const char *sql) {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc == SQLITE_OK;
        };
        // Written by SQLite's own NOCASE: 'k1\t' sorts before 'k1 ' there.
        QVERIFY(raw("PRAGMA user_version = 0; INSERT INTO Member (M_Hykh) VALUES ('k1' || char(9)), ('k1 '), ('a')"));
        QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
        {
            Database db;
            QVERIFY2(db.open(path, [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Member WHERE M_Hykh = 'K1'")).toInt(), 1);
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);
        }
        QVERIFY(raw("PRAGMA user_version = 0; INSERT INTO Member (M_Hykh) VALUES ('a  ')"));
        QVERIFY(!ServerApp::prepareDatabase(path, &error));
        QVERIFY2(error.contains(QLatin1String("trailing blanks")), qPrintable(error));
    }

    // Initials stored by an earlier server are recomputed once from the
    // names when it starts with the current table: "yjd" then finds the
    // mat. Initials that are right are left alone, and a later start does
    // not touch what has been written since.
    void olderInitialsAreRecomputedOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        QString error;
        QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
        auto raw = [&](const char *sql) {
            sqlite3 *db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc == SQLITE_OK;
        };
        // As today's server left them.
        QVERIFY(raw("PRAGMA user_version = 1;"
                    "INSERT INTO Goods (Goods_ID, Goods_Mc, Goods_Mcjm) VALUES ('G1', '瑜伽垫', 'ygd'), ('G2', '毛巾', 'mj'),"
                    " ('G3', NULL, NULL);"
                    "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm) VALUES ('K1', '俞敏', 'sm'), ('K2', 'Anna咖啡', NULL);"
                    "INSERT INTO Personnel (Personnel_Mc, Personnel_Mcjm) VALUES ('纤纤', 'qq');"
                    "INSERT INTO Temp_Hyxx (Temp_Mc, Temp_Mcjm) VALUES ('尾生', 'ys');"));
        QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
        {
            Database db;
            QVERIFY2(db.open(path, [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Goods_Mc FROM Goods WHERE Goods_Mcjm LIKE '%yjd%'")).toString(),
                     QStringLiteral("瑜伽垫"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(coalesce(Goods_Mcjm, '-'), ' ') FROM "
                                              "(SELECT Goods_Mcjm FROM Goods ORDER BY Goods_ID)"))
                         .toString(),
                     QStringLiteral("yjd mj -"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT group_concat(M_Mcjm, ' ') FROM (SELECT M_Mcjm FROM Member "
                                              "WHERE M_Hykh IN ('K1', 'K2') ORDER BY M_Hykh)"))
                         .toString(),
                     QStringLiteral("ym Annakf"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Personnel_Mcjm FROM Personnel WHERE Personnel_Mc = '纤纤'")).toString(),
                     QStringLiteral("xx"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Temp_Mcjm FROM Temp_Hyxx WHERE Temp_Mc = '尾生'")).toString(),
                     QStringLiteral("ws"));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 2);
        }
        // Once only: a value written since (whatever it is) stays.
        QVERIFY(raw("UPDATE Goods SET Goods_Mcjm = 'kept' WHERE Goods_ID = 'G1'"));
        QVERIFY2(ServerApp::prepareDatabase(path, &error), qPrintable(error));
        Database db;
        QVERIFY2(db.open(path, [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Goods_Mcjm FROM Goods WHERE Goods_ID = 'G1'")).toString(),
                 QStringLiteral("kept"));
    }

    // A database an earlier server made keeps no trigger of its own text:
    // after a start its triggers read as a new file's, the text-message
    // settings' ones on the table behind their view included, and one this
    // build no longer makes is gone. A second start changes nothing.
    void olderTriggersAreMadeAgain()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("new.db")), older = dir.filePath(QStringLiteral("old.db"));
        QString error;
        QVERIFY2(ServerApp::prepareDatabase(fresh, &error), qPrintable(error));
        {
            // Made before the settings' password was sealed (SMS_SYS still a
            // table), with an older rename rule and a rule since dropped.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(older.toUtf8().constData(), &raw), SQLITE_OK);
            QStringList made = schema::ddl() + schema::seed();
            made << QStringLiteral("DROP TRIGGER trg_U_Qx_rename")
                 << QStringLiteral("CREATE TRIGGER trg_U_Qx_rename AFTER UPDATE OF Qx_Name ON U_Qx WHEN OLD.Qx_Name <> NEW.Qx_Name "
                                   "BEGIN UPDATE Users SET Qx_Name = NEW.Qx_Name WHERE Qx_Name = OLD.Qx_Name; END")
                 << QStringLiteral("CREATE TRIGGER trg_Member_gone BEFORE DELETE ON Member BEGIN SELECT 1; END");
            for (const QString &sql : made)
                QVERIFY2(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, qPrintable(sql));
            sqlite3_close(raw);
        }
        const auto triggersOf = [&](const QString &path) {
            Database db;
            QString openError;
            if (!db.open(path, [] { return QDateTime::currentDateTime(); }, &openError))
                return QStringList{openError};
            Packet p;
            db.query(QStringLiteral("SELECT name || ' ON ' || tbl_name || ': ' || sql FROM sqlite_master "
                                    "WHERE type = 'trigger' ORDER BY name"),
                     {}, &p, &openError);
            QStringList out;
            for (const PacketRow &r : p.rows)
                out << r.value(0).toString();
            return out;
        };
        for (int start = 1; start <= 2; ++start) {
            QVERIFY2(ServerApp::prepareDatabase(older, &error), qPrintable(error));
            QVERIFY2(ServerApp::prepareDatabase(fresh, &error), qPrintable(error));
            const QStringList made = triggersOf(fresh);
            QCOMPARE(triggersOf(older), made);
            QVERIFY(made.filter(QStringLiteral("trg_U_Qx_rename ON U_Qx: ")).value(0).contains(QLatin1String("IS NOT")));
            QVERIFY(!made.filter(QStringLiteral("trg_SMS_SYS_")).isEmpty());
            QVERIFY(made.filter(QStringLiteral("trg_SMS_SYS_")).size() == made.filter(QStringLiteral(" ON SMS_SYS_Store: ")).size());
            QVERIFY(made.filter(QStringLiteral("trg_Member_gone")).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
