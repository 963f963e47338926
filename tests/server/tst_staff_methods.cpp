// Update_Personnel, Update_Kq_Xm and Update_Kq_Qjlx against a real
// Pranaserver: new staff and their refusals, a rename that carries every
// record by name along (and changes nothing when one statement fails), the
// item symbols and the leave-type list.

#include "contract/ServerProxy.h"
#include "contract/packets/StaffPacket.h"
#include "server/db/Database.h"
#include "server/db/StaffNameColumns.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// Builds the one-row packet that `save` sends. The row is positional: its nine values must stay in
// the order of `packets::staffFields()`, so a field added or moved there has to be matched here. A
// new entry is sent with `isNew` true and no old name; a change is sent with `isNew` false and the
// stored name in `oldName`.
Packet staffPacket(const QString &name, bool isNew, const QString &oldName = QString(), int zt = 0,
                   const QString &position = QStringLiteral("教练"), const QString &branch = QStringLiteral("总店"))
{
    Packet p;
    p.fields = packets::staffFields();
    // The address contains a single quote on purpose: a handler that pasted the text into its SQL
    // unescaped would fail on it, and newStaffIsStoredTrimmedWithInitials reads it back unchanged.
    p.rows << PacketRow{name, position, QStringLiteral("13800000000"), QStringLiteral("人民路'1号"), zt,
                        QStringLiteral("备注"), isNew, oldName, branch};
    return p;
}

Packet twoColumns(const char *a, const char *b, const QVector<QPair<QString, QString>> &rows)
{
    Packet p;
    // Both fields are text, with declared sizes 20 and 10; the field names must match what the
    // called method looks up, since nothing here checks them.
    p.fields = {{QString::fromLatin1(a), FieldType::String, 20}, {QString::fromLatin1(b), FieldType::String, 10}};
    for (const auto &r : rows)
        p.rows << PacketRow{r.first, r.second};
    return p;
}

} // namespace

// QTest::addColumn and QFETCH carry the packet in a QVariant, which needs the type declared as a
// metatype, at global scope and before its first use.
Q_DECLARE_METATYPE(Packet)

class TstStaffMethods : public QObject {
    Q_OBJECT
    TestServer server;
    // `db` is built on the raw pointer of this proxy, so replacing the proxy means rebuilding `db`
    // as well. Declared after `server`, it is destroyed before it.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // Returns the method's status, 0 for a stored change and 1 for the refusals tested here; the
    // message is handed back only when the caller asks for it.
    int save(const Packet &p, QString *msg = nullptr)
    {
        QString m;
        const int status = proxy->Update_Personnel(m, p);
        if (msg)
            *msg = m;
        return status;
    }

    // Opens a connection to the database beside the server's own, for what the tests do outside
    // its methods: reading table layouts, inserting with bound values, and creating a trigger.
    std::unique_ptr<Database> directDb() { return openServerDatabase(server); }

    // How many rows of each listed column hold the name.
    QList<int> references(const QString &name)
    {
        // The counts follow the order of kStaffNameColumns, so two results can be compared element
        // by element. The name goes into the SQL as it is and must not contain a quote.
        QList<int> n;
        for (const schema::StaffColumn &col : schema::kStaffNameColumns)
            n << db.value(QStringLiteral("select count(*) from %1 where %2 = '%3'")
                              .arg(QString::fromLatin1(col.table), QString::fromLatin1(col.column), name))
                     .toInt();
        return n;
    }

    // One row for every listed column holding the name; the table's other
    // required columns get a text of their own.
    void seedReferences(const QString &name)
    {
        // Inserts once per list entry, so a table listed under two columns gets two rows. A
        // failing QVERIFY here returns from this helper only; the calling test is marked failed
        // but runs on.
        std::unique_ptr<Database> direct = directDb();
        for (const schema::StaffColumn &col : schema::kStaffNameColumns) {
            const QString table = QString::fromLatin1(col.table);
            Packet info;
            QVERIFY(direct->query(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, &info));
            QStringList columns{QString::fromLatin1(col.column)};
            QVariantList values{name};
            for (const PacketRow &r : info.rows) {
                const QString c = r.value(info.fieldIndex(QStringLiteral("name"))).toString();
                // Picks the columns an insert cannot leave out: NOT NULL and without a default.
                // Types containing "int" are passed over; SQLite fills an INTEGER PRIMARY KEY by
                // itself, but any other required integer column without a default would make the
                // insert fail.
                if (r.value(info.fieldIndex(QStringLiteral("notnull"))).toInt() == 1
                    && !r.value(info.fieldIndex(QStringLiteral("dflt_value"))).isValid()
                    && !r.value(info.fieldIndex(QStringLiteral("type"))).toString().contains(QStringLiteral("int"), Qt::CaseInsensitive)
                    && !columns.contains(c)) {
                    columns << c;
                    // The counter is never reset, so the texts run s1, s2, s3 through the whole
                    // run and two seeded rows do not collide in a unique column.
                    values << QStringLiteral("s%1").arg(++m_seeded);
                }
            }
            QString error;
            // Table and column names cannot be bound and are joined into the statement; the values
            // are bound, with one "?" for each column, so three columns give "?,?,?".
            QVERIFY2(direct->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, columns.join(QLatin1Char(',')),
                                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                                  values, &error),
                     qPrintable(table + QLatin1Char(' ') + error));
        }
    }
    int m_seeded = 0;

private Q_SLOTS:
    // The order matters: the proxy needs a running server, and `db` needs the proxy. If this
    // fails, Qt Test skips the test functions.
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
    }

    // Runs before each test function and before each row of a data-driven one, so every case
    // starts without staff or records by name.
    void init()
    {
        QVERIFY(db.exec(QStringLiteral("delete from Personnel")));
        for (const schema::StaffColumn &col : schema::kStaffNameColumns)
            QVERIFY(db.exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(col.table))));
    }

    void newStaffIsStoredTrimmedWithInitials()
    {
        QString msg;
        QCOMPARE(save(staffPacket(QStringLiteral("  张三 "), true), &msg), 0);
        const Packet p = db.select(QStringLiteral("select * from Personnel"));
        QCOMPARE(p.rows.size(), 1);
        // Sent with two spaces before and one after; the stored name has neither, and the initials
        // "zs" come from the trimmed name.
        QCOMPARE(ServerQueries::cell(p, "Personnel_Mc").toString(), QStringLiteral("张三"));
        QCOMPARE(ServerQueries::cell(p, "Personnel_Mcjm").toString(), QStringLiteral("zs"));
        QCOMPARE(ServerQueries::cell(p, "Personnel_Lxdz").toString(), QStringLiteral("人民路'1号"));
        QCOMPARE(ServerQueries::cell(p, "Chain_Name").toString(), QStringLiteral("总店"));
        QCOMPARE(ServerQueries::cell(p, "Personnel_Zt").toInt(), 0);
    }

    void refusalsWriteNothing_data()
    {
        // Each message is a fragment that the server's text must contain, not the whole text. The
        // rows assume the two staff stored by the test function, 李四 and Anna.
        QTest::addColumn<Packet>("packet");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << staffPacket(QStringLiteral("   "), true) << QStringLiteral("员工姓名不能为空");
        QTest::newRow("new, name taken") << staffPacket(QStringLiteral("李四"), true) << QStringLiteral("已经存在");
        // "anna" meets the stored "Anna", so the check for a taken name has to ignore letter case.
        QTest::newRow("new, name taken in other case") << staffPacket(QStringLiteral("anna"), true)
                                                       << QStringLiteral("已经存在");
        QTest::newRow("change of a missing row") << staffPacket(QStringLiteral("王五"), false, QStringLiteral("赵六"))
                                                 << QStringLiteral("不存在");
        // An empty old name with `isNew` false must be refused, not taken as a new entry.
        QTest::newRow("change without an old name") << staffPacket(QStringLiteral("王五"), false)
                                                    << QStringLiteral("不存在");
        QTest::newRow("rename to a taken name") << staffPacket(QStringLiteral("Anna"), false, QStringLiteral("李四"))
                                                << QStringLiteral("已经存在");
    }
    void refusalsWriteNothing()
    {
        QFETCH(Packet, packet);
        QFETCH(QString, message);
        QCOMPARE(save(staffPacket(QStringLiteral("李四"), true)), 0);
        // Stored with status value 1, so the cases that clash with Anna also show that such a row
        // still holds its name.
        QCOMPARE(save(staffPacket(QStringLiteral("Anna"), true, QString(), 1)), 0);
        seedReferences(QStringLiteral("李四"));
        // Sorting by ID fixes the row order, which lets the whole packets be compared before and
        // after.
        const Packet before = db.select(QStringLiteral("select * from Personnel order by Personnel_ID"));
        const QList<int> refs = references(QStringLiteral("李四"));
        QString msg;
        QCOMPARE(save(packet, &msg), 1);
        QVERIFY2(msg.contains(message), qPrintable(msg));
        QCOMPARE(db.select(QStringLiteral("select * from Personnel order by Personnel_ID")), before);
        QCOMPARE(references(QStringLiteral("李四")), refs);
    }

    void changeKeepsTheRowAndCaseChangeIsNoClash()
    {
        // From "anna" to "Anna" the new name matches the row being changed when case is ignored,
        // so the clash check must leave that row out.
        QCOMPARE(save(staffPacket(QStringLiteral("anna"), true)), 0);
        const QVariant id = db.value(QStringLiteral("select Personnel_ID from Personnel"));
        QCOMPARE(save(staffPacket(QStringLiteral("Anna"), false, QStringLiteral("anna"), 1, QStringLiteral("会籍顾问"))), 0);
        const Packet p = db.select(QStringLiteral("select * from Personnel"));
        QCOMPARE(p.rows.size(), 1);
        // The same ID shows that the row was updated in place and not deleted and inserted again.
        QCOMPARE(ServerQueries::cell(p, "Personnel_ID"), id);
        QCOMPARE(ServerQueries::cell(p, "Personnel_Mc").toString(), QStringLiteral("Anna"));
        QCOMPARE(ServerQueries::cell(p, "Personnel_Zw").toString(), QStringLiteral("会籍顾问"));
        QCOMPARE(ServerQueries::cell(p, "Personnel_Zt").toInt(), 1);
    }

    void renameMovesEveryReference()
    {
        QCOMPARE(save(staffPacket(QStringLiteral("李四"), true)), 0);
        seedReferences(QStringLiteral("李四"));
        seedReferences(QStringLiteral("王五")); // another person's records stay
        // Sized from the list, so a column added to kStaffNameColumns is covered without changing
        // this test.
        const QList<int> none(int(schema::kStaffNameColumns.size()), 0);
        const QList<int> one(int(schema::kStaffNameColumns.size()), 1);
        QString msg;
        QCOMPARE(save(staffPacket(QStringLiteral("李小四"), false, QStringLiteral("李四")), &msg), 0);
        QCOMPARE(references(QStringLiteral("李四")), none);
        // Personnel_Tc holds the name in both its columns, so its one row counts under each.
        QCOMPARE(references(QStringLiteral("李小四")), one);
        QCOMPARE(references(QStringLiteral("王五")), one);
        // The initials follow the new name: 李小四 gives "lxs".
        QCOMPARE(db.value(QStringLiteral("select Personnel_Mcjm from Personnel")).toString(), QStringLiteral("lxs"));
    }

    void aFailurePartWayChangesNothing()
    {
        QCOMPARE(save(staffPacket(QStringLiteral("李四"), true)), 0);
        // The trigger below fires per updated row, so without a seeded row in Personnel_Tc it
        // would never refuse.
        seedReferences(QStringLiteral("李四"));
        const QList<int> refs = references(QStringLiteral("李四"));
        // The last table of the list refuses: every earlier update must go back.
        std::unique_ptr<Database> direct = directDb();
        // RAISE(ABORT) undoes only the failing statement. Updates made earlier in the same
        // transaction remain until they are rolled back, which is what the unchanged counts below
        // prove.
        QVERIFY(direct->exec(QStringLiteral("CREATE TRIGGER staff_test_block BEFORE UPDATE ON Personnel_Tc "
                                            "BEGIN SELECT RAISE(ABORT, 'blocked'); END")));
        QString msg;
        QCOMPARE(save(staffPacket(QStringLiteral("李小四"), false, QStringLiteral("李四")), &msg), 1);
        // Dropped ahead of the remaining checks, since a failed check returns from the test and a
        // trigger left behind would block later updates of the table.
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER staff_test_block")));
        QVERIFY2(msg.contains(QStringLiteral("Personnel_Tc")), qPrintable(msg));
        QCOMPARE(references(QStringLiteral("李四")), refs);
        QCOMPARE(db.value(QStringLiteral("select Personnel_Mc from Personnel")).toString(), QStringLiteral("李四"));
    }

    void itemSymbolsChangeByName()
    {
        const Packet before = db.select(QStringLiteral("select * from Kq_Xm order by Xm_Mc"));
        QString msg;
        QCOMPARE(proxy->Update_Kq_Xm(msg, twoColumns("Xm_Mc", "Xm_Bz", {{QStringLiteral("迟到"), QStringLiteral("C")},
                                                                        {QStringLiteral("旷工"), QStringLiteral("K")}})),
                 0);
        QCOMPARE(db.value(QStringLiteral("select Xm_Bz from Kq_Xm where Xm_Mc = '迟到'")).toString(), QStringLiteral("C"));
        QCOMPARE(db.value(QStringLiteral("select Xm_Bz from Kq_Xm where Xm_Mc = '旷工'")).toString(), QStringLiteral("K"));
        // An unchanged count shows that the symbols were updated on existing rows and that no item
        // was added.
        QCOMPARE(db.value(QStringLiteral("select count(*) from Kq_Xm")).toInt(), before.rows.size());

        // An unknown item is refused and the known one before it stays as it was.
        const Packet changed = db.select(QStringLiteral("select * from Kq_Xm order by Xm_Mc"));
        QCOMPARE(proxy->Update_Kq_Xm(msg, twoColumns("Xm_Mc", "Xm_Bz", {{QStringLiteral("正常"), QStringLiteral("Z")},
                                                                        {QStringLiteral("加班"), QStringLiteral("加")}})),
                 1);
        QVERIFY2(msg.contains(QStringLiteral("加班")), qPrintable(msg));
        // 正常 comes first and is valid, so its symbol would now be "Z" if the rows were kept one by
        // one; the equal packets show that the call is all or nothing.
        QCOMPARE(db.select(QStringLiteral("select * from Kq_Xm order by Xm_Mc")), changed);
    }

    void leaveTypesAreReplaced()
    {
        QString msg;
        QCOMPARE(proxy->Update_Kq_Qjlx(msg, twoColumns("Qjlx", "Qjlx_Bz", {{QStringLiteral("病假"), QStringLiteral("病")},
                                                                           {QStringLiteral("年假"), QStringLiteral("年")},
                                                                           {QString(), QString()}})),
                 0);
        const Packet after = db.select(QStringLiteral("select Qjlx, Qjlx_Bz from Kq_Qjlx order by Qjlx"));
        // Three rows were sent and two are stored: the wholly empty one is skipped. 事假, absent
        // from the list sent, must not remain, so the list is replaced and not merged.
        QCOMPARE(after.rows.size(), 2);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Kq_Qjlx where Qjlx = '事假'")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("select Qjlx_Bz from Kq_Qjlx where Qjlx = '年假'")).toString(), QStringLiteral("年"));

        // A name sent twice would count its days twice: refused, nothing changed.
        QCOMPARE(proxy->Update_Kq_Qjlx(msg, twoColumns("Qjlx", "Qjlx_Bz", {{QStringLiteral("婚假"), QStringLiteral("婚")},
                                                                           {QStringLiteral("病假"), QStringLiteral("病")},
                                                                           {QStringLiteral(" 病假 "), QStringLiteral("B")}})),
                 1);
        QVERIFY2(msg.contains(QStringLiteral("重复")), qPrintable(msg));
        // " 病假 " equals 病假 once trimmed, which makes it the duplicate; 婚假, valid and sent first,
        // must not have been stored either.
        QCOMPARE(db.select(QStringLiteral("select Qjlx, Qjlx_Bz from Kq_Qjlx order by Qjlx")), after);

        // An empty name with a symbol is refused, unlike the row above with both fields empty,
        // which is skipped.
        QCOMPARE(proxy->Update_Kq_Qjlx(msg, twoColumns("Qjlx", "Qjlx_Bz", {{QString(), QStringLiteral("X")}})), 1);
        QCOMPARE(db.select(QStringLiteral("select Qjlx, Qjlx_Bz from Kq_Qjlx order by Qjlx")), after);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstStaffMethods)
#include "tst_staff_methods.moc"
