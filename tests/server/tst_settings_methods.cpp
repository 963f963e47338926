// Update_Chain and Update_Xtcsh against a real Pranaserver: branches added,
// changed and renamed with the copies that carry the name, the head office
// kept in use; the data initialisation box by box on a seeded database,
// all or nothing, and only for an operator who holds the right now.

#include "contract/InitBoxes.h"
#include "contract/ServerProxy.h"
#include "contract/packets/ChainPacket.h"
#include "server/db/Database.h"
#include "tests/support/RawDatabase.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// One branch as a test wants it saved. It is filled by position, so the members must keep this
// order; trailing ones may be left out, as in Branch{"99", "无此店"}, which sends empty strings and
// stop = false for the rest.
struct Branch {
    QString id, name, tel, address, bz;
    bool stop = false;
};

// Builds a packet of one row whose values follow packets::chainFields() by position, so a change
// to that list has to be matched here. The tests pass zt = 0 to add a branch and 1 to change the
// one with that ID; oldName goes in the last column and stays empty when adding.
Packet packetOf(const Branch &b, int zt, const QString &oldName = QString())
{
    Packet p;
    p.fields = packets::chainFields();
    p.rows << PacketRow{b.id, b.name, b.tel, b.address, b.bz, b.stop, zt, oldName};
    return p;
}

// What the initialisation may empty, one count each; every probe holds a
// row after seeding.
const QList<QPair<QString, QString>> &probes()
{
    // The second string is pasted after "select count(*) from ", which is why it may carry a
    // WHERE. Some probes split one table to tell apart what is removed: stockRow and stockQty
    // separate deleting a stock row from zeroing it, and hyjfjl1 asks for 现金 because the seeded 挂账
    // payment also has Hyjfjl_zt = 1.
    static const QList<QPair<QString, QString>> p = {
        {"member", "Member"},
        {"hyczjl", "Hyczjl"},
        {"hylxjfjl", "Hylxjfjl"},
        {"memberSk", "Member_Sk"},
        {"sjtx", "Sjtx"},
        {"hyqj", "Hyqj"},
        {"hyjfjl1", "Hyjfjl WHERE Hyjfjl_zt = 1 AND Hyjfjl_Fkfs = '现金'"},
        {"hyjfjl2", "Hyjfjl WHERE Hyjfjl_zt = 2"},
        {"hyjfjl7", "Hyjfjl WHERE Hyjfjl_zt = 7"},
        {"hyjfjl9", "Hyjfjl WHERE Hyjfjl_zt = 9"},
        {"hyjfjlGz", "Hyjfjl WHERE Hyjfjl_Fkfs = '挂账'"},
        {"sc2", "StockChange WHERE zt = 2"},
        {"sc3", "StockChange WHERE zt = 3"},
        {"sc4", "StockChange WHERE zt = 4"},
        {"sc6", "StockChange WHERE zt = 6"},
        {"consumption", "Consumption"},
        {"sjgl", "Sjgl"},
        {"sjxf", "Sjxf"},
        {"sjxm", "Sjxm"},
        {"memberJfjl", "Member_jfjl"},
        {"memberHk", "Member_Hk"},
        {"exchange", "Exchange"},
        {"yhjfjl", "Yhjfjl"},
        {"goods", "Goods"},
        {"gcRoot", "Goods_Class WHERE Father_Num = '0'"},
        {"gcChild", "Goods_Class WHERE Father_Num <> '0'"},
        {"stockRow", "Stock"},
        {"stockQty", "Stock WHERE Stock_Sl > 0"},
        {"hylx", "Hylx"},
        {"ygxx", "Ygxx"},
        {"personnel", "Personnel"},
        {"kqYgqkjl", "Kq_Ygqkjl"},
        {"kqSbsd", "Kq_Sbsd"},
        {"kqYgqj", "Kq_Ygqj"},
        {"kqXm", "Kq_Xm"},
        {"chain01", "Chain WHERE Chain_ID = '01'"},
        {"chain02", "Chain WHERE Chain_ID = '02'"},
        {"userAdmin", "Users WHERE U_Name = 'admin'"},
        {"userOther", "Users WHERE U_Name <> 'admin'"},
        {"qxAdmin", "U_Qx WHERE Qx_Name = '系统管理员'"},
        {"qxOther", "U_Qx WHERE Qx_Name <> '系统管理员'"},
        {"smsRecord", "SMS_Record"},
        {"smsLogin", "SMS_SYS WHERE SMS_Name <> ''"},
        {"smsTemplate", "SMS_SYS WHERE hysr_nr <> ''"},
        {"tempHyxx", "Temp_Hyxx"},
        {"useLog", "UseLog"},
        {"xtcs", "Xtcs"},
    };
    return p;
}

// The probes on Hyjfjl, matching the five payment rows that seed() inserts one for one.
const QStringList kAllPayments = {"hyjfjl1", "hyjfjl2", "hyjfjl7", "hyjfjl9", "hyjfjlGz"};

} // namespace

// The slots share one server and one database and run in the order they are declared. Branches and
// operators saved by the first tests therefore remain until seed() clears them, and each test that
// initialises data calls seed() first.
class TstSettingsMethods : public QObject {
    Q_OBJECT
    TestServer server;
    // Declared after server, so it is destroyed before the server it is connected to.
    std::unique_ptr<TServerMethods1Client> proxy; // signed in as "admin"
    ServerQueries db;

    // Returns the server's status, 0 for saved and 1 for refused in these tests. The reply text is
    // copied out only when the caller passes msg.
    int saveBranch(const Branch &b, int zt, const QString &oldName = QString(), QString *msg = nullptr)
    {
        QString m;
        const int status = proxy->Update_Chain(m, packetOf(b, zt, oldName));
        if (msg)
            *msg = m;
        return status;
    }

    // Returns a new connection signed in under its own application identity. A sign-in status
    // other than 0 or 5 is only logged and the proxy is returned all the same, so a failed sign-in
    // shows up in the caller's next check.
    std::unique_ptr<TServerMethods1Client> signedIn(const QString &name, const QString &appId)
    {
        auto p = connectProxy(server);
        QString m;
        const int status = p->czydl(m, name, appId, 1);
        if (status != 0 && status != 5)
            qWarning("czydl %s: %s", qPrintable(name), qPrintable(m));
        return p;
    }

    // The string passed to Update_Xtcsh works both ways: it takes the joined box names in and
    // holds the server's message afterwards, which is why it is a local copy and not the caller's
    // msg.
    int initialise(TServerMethods1Client &p, const QStringList &boxes, QString *msg = nullptr)
    {
        QString m = initboxes::join(boxes);
        const int status = p.Update_Xtcsh(m);
        if (msg)
            *msg = m;
        return status;
    }

    // A connection to the server's database that bypasses the proxy, used to plant a trigger the
    // server knows nothing about.
    std::unique_ptr<Database> directDb() { return openServerDatabase(server); }

    // One row for every probe, after emptying what an earlier run left.
    void seed()
    {
        // Tables that can be emptied whole. Goods_Class, Chain, Users and U_Qx are left out
        // because some of their rows must survive and are handled below; SMS_SYS and Xtcs are left
        // out because the server refuses to delete their single row.
        const QStringList tables = {"Member", "Hyczjl", "Hylxjfjl", "Member_Sk", "Sjtx", "Hyqj", "Hyjfjl", "StockChange",
                                    "Consumption", "Sjgl", "Sjxf", "Sjxm", "Member_jfjl", "Member_Hk", "Exchange", "Yhjfjl",
                                    "Goods", "Stock", "Hylx", "Ygxx", "Personnel", "Kq_Ygqkjl", "Kq_Sbsd", "Kq_Ygqj",
                                    "SMS_Record", "Temp_Hyxx", "UseLog"};
        QStringList sql;
        for (const QString &t : tables)
            sql << QStringLiteral("delete from %1").arg(t);
        // What these conditions spare is not inserted again further down: the root goods class,
        // branch 01 and user 01 have to be in the database already for the probes gcRoot, chain01
        // and userAdmin.
        sql << "delete from Goods_Class where Father_Num <> '0'"
            << "delete from Chain where Chain_ID <> '01'"
            << "delete from Users where ID <> '01'"
            << "delete from U_Qx where Qx_Name <> '系统管理员'";
        // The query runs at once, while the statements in sql are still waiting. Its answer stays
        // true because the delete above spares this group, so the insert cannot produce a second
        // row.
        if (db.value("select count(*) from U_Qx where Qx_Name = '系统管理员'").toInt() == 0)
            sql << "insert into U_Qx (Qx_Name, Qx_Xtsz) values ('系统管理员', '111111111111')";
        // The seeded data hangs on branch 02, not on the head office, so a full initialisation has
        // a branch to remove. User 01 is moved there as well, which lets a later test see it
        // brought back to 01. Both groups start with twelve '1' characters, meaning no right is
        // denied.
        sql << "insert into Chain (Chain_ID, Chain_Name) values ('02', '东城店')"
            << "insert into U_Qx (Qx_Name, Qx_Xtsz) values ('前台', '111111111111')"
            << "insert into Users (ID, U_Name, Chain_ID, Chain_Name, Qx_Name) values ('20260101000000', 'clerk', '02', '东城店', '前台')"
            << "update Users set Chain_ID = '02', Chain_Name = '东城店' where ID = '01'"
            << "insert into Member (M_Hykh, M_Hymc, Chain_ID) values ('000001', '张三', '02')"
            << "insert into Hyczjl (Hyczjl_Hykh) values ('000001')"
            << "insert into Hylxjfjl (Hylxjfjl_M_Hykh) values ('000001')"
            << "insert into Member_Sk (M_Hykh, Chain_ID) values ('000001', '02')"
            << "insert into Sjtx (Sjtx_Hykh) values ('000001')"
            << "insert into Hyqj (Hyqj_Hykh) values ('000001')"
            << "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_zt, Hyjfjl_Fkfs) values ('000001', 1, '现金'), ('000001', 2, '现金'), "
               "('000001', 7, '现金'), ('000001', 9, '现金'), ('000001', 1, '挂账')"
            << "insert into StockChange (Goods_ID, Chain_ID, zt) values ('00001', '02', 2), ('00001', '02', 3), "
               "('00001', '02', 4), ('00001', '02', 6)"
            << "insert into Consumption (Consumption_Hykh) values ('000001')"
            << "insert into Sjgl (Sjgl_Hykh) values ('000001')"
            << "insert into Sjxf (Sjxf_Hykh) values ('000001')"
            << "insert into Sjxm (Sjxm_Mc) values ('瑜伽私教')"
            << "insert into Member_jfjl (Member_jfjl_Hykh) values ('000001')"
            << "insert into Member_Hk (Ykh, Xkh) values ('000001', '000002')"
            << "insert into Exchange (Exchange_Hykh) values ('000001')"
            << "insert into Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh) values ('A1', '000001')"
            << "insert into Goods (Goods_ID, Goods_Mc) values ('00001', '瑜伽垫')"
            << "insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000002', '用品')"
            << "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('00001', '02', '东城店', 5)"
            << "insert into Hylx (Hylx_ID, Hylx_Mc) values ('01', '年卡')"
            // Rented by the member: the locker cannot go while the member is there.
            << "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Chain_ID, Ygxx_zt, Ygxx_Hykh) values ('A1', 'A1', '02', 1, '000001')"
            << "insert into Personnel (Personnel_Mc, Chain_Name) values ('李四', '东城店')"
            << "insert into Kq_Ygqkjl (Personnel_Mc) values ('李四')"
            << "insert into Kq_Sbsd (Sbsd_Mc) values ('早班')"
            << "insert into Kq_Ygqj (Ygqj_Ygmc) values ('李四')"
            << "insert into SMS_Record (Tel) values ('13800000000')"
            << "insert into Temp_Hyxx (Temp_Mc) values ('王五')"
            << "insert into UseLog (U_Name) values ('admin')";
        // Run one at a time and in order, so a failure names its own statement and the deletes are
        // done before the inserts.
        for (const QString &s : sql)
            QVERIFY2(db.exec(s), qPrintable(s));
        // The one SMS_SYS row is updated, not inserted. Name, password and Auto_dl all get values
        // that clearing must visibly change, for example Auto_dl from 1 to 0.
        QVERIFY(db.exec("update SMS_SYS set SMS_Name = 'studio', SMS_Pass = 'secret', Auto_dl = 1"));
        // A probe already at zero would make a "gone" check pass without anything having been
        // deleted, so each one must count at least one row before a test starts.
        for (const auto &pr : probes())
            QVERIFY2(count(pr.first) > 0, qPrintable(pr.first));
    }

    // An unknown probe name gives -1, which satisfies neither a check for 0 nor one for more than
    // 0, so a misspelt name fails the test that uses it.
    int count(const QString &probe)
    {
        for (const auto &pr : probes())
            if (pr.first == probe)
                return db.value(QStringLiteral("select count(*) from ") + pr.second).toInt();
        qWarning("no probe %s", qPrintable(probe));
        return -1;
    }

    // Holds row counts, not contents. A changed value is noticed only where a probe's WHERE tests
    // it, as stockQty does for the quantity.
    QHash<QString, int> snapshot()
    {
        QHash<QString, int> out;
        for (const auto &pr : probes())
            out.insert(pr.first, count(pr.first));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: signedIn() needs a running server, and db sends its statements
        // through the proxy it is given. When this slot fails, Qt Test skips the test functions.
        QVERIFY(server.start());
        proxy = signedIn(QStringLiteral("admin"), testIdentity(QStringLiteral("ADMIN")));
        db = ServerQueries(proxy.get());
    }

    void branchAddedAndChanged()
    {
        // The name is padded with blanks on purpose; the stored name is expected without them.
        Branch b{"03", "  西城店 ", "010-1234", "西城路1号", "新开", false};
        QString msg;
        QCOMPARE(saveBranch(b, 0, QString(), &msg), 0);
        const Packet row = db.select("select * from Chain where Chain_ID = '03'");
        QCOMPARE(ServerQueries::cell(row, "Chain_Name").toString(), QStringLiteral("西城店"));
        QCOMPARE(ServerQueries::cell(row, "Chain_Address").toString(), QStringLiteral("西城路1号"));
        QCOMPARE(ServerQueries::cell(row, "Chain_Stop").toInt(), 0);

        // The same number again as a new branch: refused, the row as it was.
        Branch dup = b;
        // Only the name differs from the stored row, so an add that overwrote branch 03 would show
        // up in Chain_Name.
        dup.name = "别的店";
        QCOMPARE(saveBranch(dup, 0, QString(), &msg), 1);
        QCOMPARE(msg, QStringLiteral("分店编号已经存在，请重新输入！"));
        QCOMPARE(db.value("select Chain_Name from Chain where Chain_ID = '03'").toString(), QStringLiteral("西城店"));

        // A change of the telephone and the stop mark under the same ID. An ordinary branch may be
        // stopped; the head office, tested next, may not.
        b.tel = "010-9999";
        b.stop = true;
        QCOMPARE(saveBranch(b, 1, "西城店", &msg), 0);
        QCOMPARE(db.value("select Chain_Tel from Chain where Chain_ID = '03'").toString(), QStringLiteral("010-9999"));
        QCOMPARE(db.value("select Chain_Stop from Chain where Chain_ID = '03'").toInt(), 1);

        // A change must not turn into an insert: for a number that does not exist the reply names
        // the number and no row 99 appears.
        Branch unknown{"99", "无此店"};
        QCOMPARE(saveBranch(unknown, 1, "无此店", &msg), 1);
        QVERIFY(msg.contains("99"));
        QCOMPARE(db.value("select count(*) from Chain where Chain_ID = '99'").toInt(), 0);
    }

    void headOfficeStaysInUse()
    {
        // A client that skipped its own check.
        const QString name = db.value("select Chain_Name from Chain where Chain_ID = '01'").toString();
        // The name comes from the database, so this save is no rename and the stop mark is the
        // only thing the server can object to.
        Branch head{"01", name};
        head.stop = true;
        QString msg;
        QCOMPARE(saveBranch(head, 1, name, &msg), 1);
        QCOMPARE(msg, QStringLiteral("总店不能停止使用！"));
        QCOMPARE(db.value("select Chain_Stop from Chain where Chain_ID = '01'").toInt(), 0);
        // The same branch without the stop mark goes through, which shows that the refusal
        // concerns stopping and not every change to branch 01.
        head.stop = false;
        head.tel = "8888";
        QCOMPARE(saveBranch(head, 1, name, &msg), 0);
        QCOMPARE(db.value("select Chain_Tel from Chain where Chain_ID = '01'").toString(), QStringLiteral("8888"));
    }

    void renameCarriesTheCopies()
    {
        // Branch 05 has a copy of its name in each of four tables, and branch 06 with its operator
        // is the control. The Personnel row is given no Chain_ID, so the name is its only link to
        // the branch.
        QVERIFY(db.exec("insert into Chain (Chain_ID, Chain_Name) values ('05', '南城店'); "
                        "insert into Chain (Chain_ID, Chain_Name) values ('06', '北城店'); "
                        "insert into Users (ID, U_Name, Chain_ID, Chain_Name) values ('u05', 'op05', '05', '南城店'); "
                        "insert into Stock (Goods_ID, Chain_ID, Chain_Name) values ('g05', '05', '南城店'); "
                        "insert into Member_Sk (M_Hykh, Chain_ID, Chain_Name) values ('m05', '05', '南城店'); "
                        "insert into Personnel (Personnel_Mc, Chain_Name) values ('p05', '南城店'); "
                        "insert into Users (ID, U_Name, Chain_ID, Chain_Name) values ('u06', 'op06', '06', '北城店')"));
        // The packet's old name is stale; the stored name is what the copies carry.
        Branch b{"05", "南城新店"};
        // A rename that searched for 旧名字 would find none of the four rows and leave them at 南城店.
        // The checks below pass only if the server looks up the name stored for 05.
        QCOMPARE(saveBranch(b, 1, "旧名字"), 0);
        QCOMPARE(db.value("select Chain_Name from Users where ID = 'u05'").toString(), QStringLiteral("南城新店"));
        QCOMPARE(db.value("select Chain_Name from Stock where Goods_ID = 'g05'").toString(), QStringLiteral("南城新店"));
        QCOMPARE(db.value("select Chain_Name from Member_Sk where M_Hykh = 'm05'").toString(), QStringLiteral("南城新店"));
        QCOMPARE(db.value("select Chain_Name from Personnel where Personnel_Mc = 'p05'").toString(), QStringLiteral("南城新店"));
        // Guards against an update that reaches operators of other branches.
        QCOMPARE(db.value("select Chain_Name from Users where ID = 'u06'").toString(), QStringLiteral("北城店"));
    }

    void initialisationBoxes_data()
    {
        // Each data row gives the boxes to tick and the probes that must then read 0. A probe not
        // listed must still count more than 0, so a new entry in probes() is checked against every
        // row here.
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("gone");
        // The box name serves both as the name of the data row and as the single box sent.
        auto row = [](const char *box, QStringList gone) {
            QTest::newRow(box) << QStringList{QString::fromLatin1(box)} << gone;
        };
        // Only the member row goes; the records that carry the same card number 000001 have boxes
        // of their own and must stay.
        row("CheckBox_Hyxx_Hyxx", {"member"});
        row("CheckBox_Hyxx_Hyczjl", {"hyczjl", "hylxjfjl"});
        row("CheckBox_Hyxx_Hydjjl", {"memberSk"});
        row("CheckBox_Hyxx_Hysjtx", {"sjtx"});
        row("CheckBox_Hyxx_Hyqj", {"hyqj"});
        // Of the five seeded payments only the one with Hyjfjl_zt = 9 goes, and of the four stock
        // changes only zt = 4.
        row("CheckBox_Hyxx_Hyxfjl", {"hyjfjl9", "sc4", "consumption"});
        row("CheckBox_Hyxx_Gmsjjl", {"sjgl", "hyjfjl7"});
        row("CheckBox_Hyxx_Sjxfjl", {"sjxf"});
        row("CheckBox_Hyxx_Dhspjl", {"memberJfjl", "exchange", "sc6"});
        row("CheckBox_Hyxx_Ygczjl", {"yhjfjl", "hyjfjl2"});
        // Chosen by payment method and not by Hyjfjl_zt: the 挂账 row has zt 1, and the 现金 row with
        // the same zt must remain.
        row("CheckBox_Hyxx_Hygz", {"hyjfjlGz"});
        // Root classes stay, and so does the stock row of the deleted goods, quantity included.
        row("CheckBox_Spxx_Spxx", {"goods", "gcChild"});
        // The quantity is cleared but the row is kept: the seeded 5 no longer counts for stockQty,
        // while stockRow still finds its row.
        row("CheckBox_Spxx_Spkcql", {"stockQty"});
        row("CheckBox_Spxx_Spjhjl", {"sc2"});
        row("CheckBox_Spxx_Spthjl", {"sc3"});
        row("CheckBox_Qtxx_Hylx", {"hylx"});
        // The rented locker is freed and goes; its member stays.
        row("CheckBox_Qtxx_Ygxx", {"ygxx"});
        row("CheckBox_Qtxx_Personel", {"personnel"});
        row("CheckBox_Qtxx_Ygqdjl", {"kqYgqkjl"});
        // What is missing from this list must survive: branch 01, the admin user, both permission
        // groups, the root goods class, Kq_Xm, Xtcs and also Hylx, which CheckBox_All_Hyxx does
        // empty. In SMS_SYS the login goes while the template in the same table stays.
        row("CheckBox_All_Syxx",
            QStringList{"chain02", "consumption", "exchange", "goods", "gcChild", "hyczjl", "hylxjfjl", "hyqj", "kqSbsd",
                        "kqYgqj", "kqYgqkjl", "member", "memberHk", "memberJfjl", "memberSk", "personnel", "sjgl", "sjtx",
                        "sjxf", "sjxm", "smsRecord", "smsLogin", "stockRow", "stockQty", "sc2", "sc3", "sc4", "sc6",
                        "tempHyxx", "useLog", "userOther", "ygxx", "yhjfjl"}
                + kAllPayments);
        row("CheckBox_All_Hyxx",
            QStringList{"hyczjl", "hylx", "hylxjfjl", "hyqj", "member", "memberHk", "memberJfjl", "memberSk", "sjgl", "sjtx",
                        "sjxf", "sjxm", "tempHyxx"}
                + kAllPayments);
        // All payments go, but the four StockChange rows and Member_jfjl stay, although the single
        // boxes for consumption and exchange remove some of them.
        row("CheckBox_All_Jfxx", QStringList{"consumption", "exchange", "hyczjl", "hylxjfjl", "yhjfjl"} + kAllPayments);
        row("CheckBox_All_Kqxx", {"kqSbsd", "kqYgqj", "kqYgqkjl"});
        // An empty selection is accepted with status 0 and must leave every probe untouched.
        QTest::newRow("nothing ticked") << QStringList{} << QStringList{};
    }
    void initialisationBoxes()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, gone);
        // Qt Test calls this function once per data row, and the row before has emptied tables, so
        // the data is seeded anew each time.
        seed();
        QString msg;
        QCOMPARE(initialise(*proxy, boxes, &msg), 0);
        // Every probe is checked in both directions, so a box that clears too much fails just as
        // one that clears too little.
        for (const auto &pr : probes()) {
            const int n = count(pr.first);
            if (gone.contains(pr.first))
                QVERIFY2(n == 0, qPrintable(pr.first + " stayed"));
            else
                QVERIFY2(n > 0, qPrintable(pr.first + " went"));
        }
    }

    void clearingEverythingKeepsAdminAtTheHeadOffice()
    {
        seed();
        QCOMPARE(initialise(*proxy, {"CheckBox_All_Syxx"}), 0);
        const Packet admin = db.select("select * from Users");
        // The clerk is gone too, so a single row is left and reading its cells without naming a
        // user is unambiguous.
        QCOMPARE(admin.rows.size(), 1);
        QCOMPARE(ServerQueries::cell(admin, "U_Name").toString(), QStringLiteral("admin"));
        QCOMPARE(ServerQueries::cell(admin, "Chain_ID").toString(), QStringLiteral("01"));
        // Compared with the current name of branch 01 and not with a fixed text. The seeded value
        // was 东城店, the name of the branch just removed.
        QCOMPARE(ServerQueries::cell(admin, "Chain_Name").toString(),
                 db.value("select Chain_Name from Chain where Chain_ID = '01'").toString());
        QCOMPARE(db.value("select Auto_dl from SMS_SYS").toInt(), 0);
        QCOMPARE(db.value("select SMS_Pass from SMS_SYS").toString(), QString());
        // "admin" signs in again; its group row is gone, which leaves no right denied.
        auto again = signedIn(QStringLiteral("admin"), testIdentity(QStringLiteral("AGAIN")));
        // signedIn() only logs a failure, so this status 0 is what proves that the new session is
        // signed in and may still initialise.
        QCOMPARE(initialise(*again, {"CheckBox_All_Kqxx"}), 0);
    }

    // The settings tables hold their one row: a client's delete of it is
    // refused, so the desk's later updates (without WHERE) still land.
    void settingsTablesKeepTheirRow()
    {
        for (const char *table : {"SMS_SYS", "Xtcs"}) {
            QString msg;
            QVERIFY2(proxy->Exe_SQL(msg, QStringLiteral("delete from %1").arg(QLatin1String(table))) != 0, table);
            QVERIFY2(msg.contains(QStringLiteral("holds exactly one row")), qPrintable(msg));
            QCOMPARE(db.value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 1);
        }
        // An UPDATE without WHERE has to be accepted and reach the one row. The name written here
        // lasts until seed() sets it again.
        QString msg;
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update SMS_SYS set SMS_Name = '本店'")), 0);
        QCOMPARE(db.value("select SMS_Name from SMS_SYS").toString(), QStringLiteral("本店"));
    }

    void aFailureInTheLastBoxChangesNothing()
    {
        seed();
        const QHash<QString, int> before = snapshot();
        std::unique_ptr<Database> direct = directDb();
        // The trigger fires for each deleted row, so it needs the 早班 row from seed(). In SQLite,
        // ABORT undoes only the failing statement and keeps earlier ones of the same transaction,
        // so the rows removed by the other boxes come back only if the server rolls back the whole
        // run.
        QVERIFY(direct->exec("CREATE TRIGGER settings_test_block BEFORE DELETE ON Kq_Sbsd "
                             "BEGIN SELECT RAISE(ABORT, 'blocked'); END"));
        QString msg;
        // Of these boxes only CheckBox_All_Kqxx touches Kq_Sbsd. The others would succeed by
        // themselves and have rows to delete, which gives the rollback something to restore.
        const QStringList boxes = {"CheckBox_Hyxx_Hyxx", "CheckBox_Hyxx_Hyxfjl", "CheckBox_Spxx_Spxx", "CheckBox_Qtxx_Ygxx",
                                   "CheckBox_All_Jfxx", "CheckBox_All_Kqxx"};
        QCOMPARE(initialise(*proxy, boxes, &msg), 1);
        QVERIFY2(msg.contains(QStringLiteral("清除所有考勤信息")), qPrintable(msg));
        // Dropped before the test ends, because seed() deletes from Kq_Sbsd and would be blocked
        // in the next test.
        QVERIFY(direct->exec("DROP TRIGGER settings_test_block"));
        QCOMPARE(snapshot(), before);
    }

    void rightIsCheckedOnTheServer()
    {
        seed();
        QString msg;
        // This connection never calls czydl, so there is no operator whose right could be looked
        // up, and the call is refused.
        auto anonymous = connectProxy(server, QString());
        QCOMPARE(initialise(*anonymous, {"CheckBox_Hyxx_Hyxx"}, &msg), 1);

        // Even the administrator gets an error for an unknown box; the name is reported back
        // instead of being skipped.
        QCOMPARE(initialise(*proxy, {"CheckBox_Nothing"}, &msg), 1);
        QVERIFY(msg.contains("CheckBox_Nothing"));

        // The right is taken away after the clerk signed in.
        auto clerk = signedIn(QStringLiteral("clerk"), testIdentity(QStringLiteral("CLERK")));
        // Only the twelfth character changes to 0, the one for the initialisation right. The clerk
        // does not sign in again, so the refusal shows that the right is read at the time of the
        // call and not remembered from sign-in.
        QVERIFY(db.exec("update U_Qx set Qx_Xtsz = '111111111110' where Qx_Name = '前台'"));
        QCOMPARE(initialise(*clerk, {"CheckBox_Hyxx_Hyxx"}, &msg), 1);
        QCOMPARE(msg, QStringLiteral("您没有权限操作该功能！"));
        QVERIFY(count("member") > 0);
        // A group without a row grants nothing, whatever the strings were:
        // renamed without its operators, the clerk's group is gone.
        QString error;
        // All twelve characters are 1 again before the group is renamed, so the next refusal can
        // come only from the missing group row.
        QVERIFY(db.exec("update U_Qx set Qx_Xtsz = '111111111111' where Qx_Name = '前台'"));
        QVERIFY2(execRaw(server, {QStringLiteral("UPDATE U_Qx SET Qx_Name = '前台组' WHERE Qx_Name = '前台'")}, &error),
                 qPrintable(error));
        QCOMPARE(initialise(*clerk, {"CheckBox_Hyxx_Hyxx"}, &msg), 1);
        QCOMPARE(msg, QStringLiteral("您没有权限操作该功能！"));
        QVERIFY(count("member") > 0);
        // The old name has to be back before the next update, which looks for 前台 and would
        // otherwise change no row.
        QVERIFY2(execRaw(server, {QStringLiteral("UPDATE U_Qx SET Qx_Name = '前台' WHERE Qx_Name = '前台组'")}, &error),
                 qPrintable(error));
        // A string too short to hold item 12 allows it, as the client's check does.
        QVERIFY(db.exec("update U_Qx set Qx_Xtsz = '11111' where Qx_Name = '前台'"));
        // With five characters there is no twelfth to read, and the call goes through: the one
        // seeded member is deleted.
        QCOMPARE(initialise(*clerk, {"CheckBox_Hyxx_Hyxx"}, &msg), 0);
        QCOMPARE(count("member"), 0);
    }
};

// Supplies a main() with a core application and no GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstSettingsMethods)
#include "tst_settings_methods.moc"
