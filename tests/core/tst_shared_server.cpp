// The shared fillers, readers, wrappers, photos and operator log against a
// real Pranaserver: what they fill, how each behaves when the server cannot
// be reached, and photos that travel between two clients.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

// Keeps the row order, so comparing with a fixed list checks order, count and text at once.
QStringList items(const QComboBox &c)
{
    QStringList s;
    for (int i = 0; i < c.count(); ++i)
        s << c.itemText(i);
    return s;
}

// A small JPEG file with a comment block, so that a re-encoded copy could
// not pass for the original.
QByteArray jpegFile(Qt::GlobalColor color)
{
    // The same colour gives the same bytes on a later call. The photo test relies on this when it
    // builds the blue picture twice, once to save it and once to compare it with what came back.
    QImage img(24, 16, QImage::Format_RGB32);
    img.fill(color);
    img.setText(QStringLiteral("Comment"), QStringLiteral("original-bytes"));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 77);
    return bytes;
}

// A file that cannot be opened reads as an empty array. Comparing with a non-empty original
// therefore fails for a missing file too, without a separate existence check.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One server, one signed-in session and one set of rows serve all the slots, which Qt Test runs in
// the order they are declared. A slot that changes shared state (the base folder, the clock, the
// server, the locker parameters) has to put it back before it ends, or the slots after it start
// from something else.
class TstSharedServer : public QObject {
    Q_OBJECT
    TestServer server;
    // Stands in for the message boxes, so a test can count what the operator would have seen and
    // no box waits for a click.
    RecordingSink sink;
    // Two base folders play two client computers. The connection stays the same; only the folder
    // given to setBaseDir decides whose local photo files are used.
    QTemporaryDir clientA, clientB;
    ClientStateFixture state;

private Q_SLOTS:
    // Runs once, before the first test. The sink goes in before the connection is made, so that a
    // failure there is recorded instead of opening a box.
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(clientA.path());
        QVERIFY(connectClient(server));
        // The branch matters as much as the name: staffFilter expects zt 1 to keep only staff of
        // 东门店, and operatorLog expects "admin" in the log row.
        state.signIn(QStringLiteral("admin"), QString(), QString(), QStringLiteral("东门店"));
        // Several rows are there to be left out: card type 03 and branch 03 are switched off, and
        // 赵离职 has state 1. Others carry awkward keys: card O'1 holds a quote, and card a/b cannot
        // serve as a file name. The two Sjgl rows of 000123 (3 and 4) check that lessons are added
        // up.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sj, Hylx_zt) values ('07', '年卡', 1888.5, 1);"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sj, Hylx_zt) values ('03', '停用卡', 99, 0);"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sj, Hylx_zt) values ('05', '次卡', 300, 1);"
            "insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('02', '东门店', 0);"
            "insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('03', '关闭店', 1);"
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('王教练', '教练', 0, '东门店');"
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('李顾问', '会籍顾问', 0, '总店');"
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('赵离职', '教练', 1, '东门店');"
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('孙前台', '前台', 0, '东门店');"
            "insert into Sjxm (Sjxm_Mc, Sjxm_Je) values ('单次私教', 300);"
            "insert into Sjxm (Sjxm_Mc, Sjxm_Je) values ('十次私教', 2699.5);"
            "insert into Member (M_Hykh, M_Hymc, M_Jf, M_Money) values ('000123', '张三', 120, 56.78);"
            "insert into Member (M_Hykh, M_Hymc, M_Jf, M_Money) values ('O''1', '引号', 5, 1);"
            "insert into Member (M_Hykh, M_Hymc) values ('a/b', '坏卡号');"
            "insert into Sjgl (Sjgl_Hykh, Sjgl_Sysl) values ('000123', 3);"
            "insert into Sjgl (Sjgl_Hykh, Sjgl_Sysl) values ('000123', 4);"
            "insert into Goods_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '饮料', 0, 0);"
            "insert into Goods_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000002', '00000003', '果汁', 0, 0)"), Saving::background()));
    }
    // Qt Test calls this before each test and before each data row, so a message count in a test
    // starts from zero.
    void init() { sink.clear(); }
    // The sink is a member of this object, so the global pointer to it is taken away before the
    // object goes.
    void cleanupTestCase()
    {
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
        Clock::reset();
    }

    // One combo box and one id list go through several fillers in turn. The exact lists expected
    // after the first call therefore also show that a filler drops what the one before it left
    // behind.
    void fillersKeepServerOrder()
    {
        QComboBox combo;
        QStringList ids;
        Load_Hylx(&combo, ids);
        // Names and ids pair up, in the order the server returns the active types.
        DataSet active;
        // The query has no "order by", so the expected order is read from the server with the same
        // condition rather than written down here.
        QVERIFY(Select_SQL(QStringLiteral("select Hylx_ID, Hylx_Mc from Hylx where Hylx_zt = 1"), active));
        QStringList serverIds, serverNames;
        for (active.first(); !active.eof(); active.next()) {
            serverIds << active.asString(QStringLiteral("Hylx_ID"));
            serverNames << active.asString(QStringLiteral("Hylx_Mc"));
        }
        QCOMPARE(ids, serverIds);
        QCOMPARE(items(combo), serverNames);
        // Guards against two empty lists comparing equal above, and shows that the inactive type
        // 03 is left out.
        QVERIFY(ids.contains(u"07"_qs) && ids.contains(u"05"_qs) && !ids.contains(u"03"_qs));
        // No card type is preselected, whereas the payment methods below start on their first row.
        QCOMPARE(combo.currentIndex(), -1);

        QVERIFY(Load_Fkfs(&combo));
        QCOMPARE(items(combo), (QStringList{u"现金"_qs, u"银行卡"_qs, u"微信"_qs, u"支付宝"_qs}));
        QCOMPARE(combo.currentIndex(), 0);

        Load_Chain(&combo, ids);
        QVERIFY(ids.contains(u"01"_qs) && ids.contains(u"02"_qs) && !ids.contains(u"03"_qs));
        // A position in ids is also the row in the combo box, which is how callers get from the
        // chosen text to its id.
        QCOMPARE(combo.itemText(ids.indexOf(u"02"_qs)), u"东门店"_qs);

        QStringList prices;
        Load_Sjxm(&combo, prices);
        QCOMPARE(items(combo), (QStringList{u"单次私教"_qs, u"十次私教"_qs}));
        // Prices come as plain number text without padding: 300 stays "300" and 2699.5 keeps its
        // one decimal.
        QCOMPARE(prices, (QStringList{u"300"_qs, u"2699.5"_qs}));
        QCOMPARE(sink.count(), 0);
    }

    // An empty zw means any job title. With zt 0 all branches count, with zt 1 only the branch of
    // the signed-in operator, 东门店.
    void staffFilter_data()
    {
        QTest::addColumn<QString>("zw");
        QTest::addColumn<int>("zt");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all in service") << QString() << 0 << QStringList{u"王教练"_qs, u"李顾问"_qs, u"孙前台"_qs};
        QTest::newRow("operator's branch") << QString() << 1 << QStringList{u"王教练"_qs, u"孙前台"_qs};
        QTest::newRow("coaches") << u"教练"_qs << 0 << QStringList{u"王教练"_qs};
        // 李顾问 is the only adviser but belongs to 总店, so title and branch together leave nobody.
        QTest::newRow("advisers of the branch") << u"会籍顾问"_qs << 1 << QStringList();
        // Pasted into the query unquoted, this title would end the text early and add a condition
        // that is true for each row, listing all staff. Treated as plain text it matches no title.
        QTest::newRow("quote in the title") << u"x' or '1'='1"_qs << 0 << QStringList();
    }
    void staffFilter()
    {
        QFETCH(QString, zw);
        QFETCH(int, zt);
        QFETCH(QStringList, expected);
        QComboBox combo;
        // An old entry must disappear even in the rows that expect an empty list.
        combo.addItem(QStringLiteral("旧的"));
        Load_Ygxx(&combo, zw, zt);
        QCOMPARE(items(combo), expected);
        QCOMPARE(sink.count(), 0);
    }

    // The further titles come from one text field of Xtcs, one title per line. An empty field must
    // add no blank row after the two fixed titles.
    void jobTitlesStartWithTheTwoFixedOnes()
    {
        QComboBox combo;
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Personnel_Zw = ''"), Saving::background()));
        QVERIFY(Load_YgZw(&combo));
        QCOMPARE(items(combo), (QStringList{u"教练"_qs, u"会籍顾问"_qs}));
        // The two titles are joined by carriage return and line feed, so the field splits into 前台
        // and 保洁 and the list grows from two rows to four.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Personnel_Zw = '前台' + char(13) + char(10) + '保洁'"), Saving::background()));
        QVERIFY(Load_YgZw(&combo));
        QCOMPARE(items(combo), (QStringList{u"教练"_qs, u"会籍顾问"_qs, u"前台"_qs, u"保洁"_qs}));
    }

    // The readers return an optional. A key that is not found gives 0, while an empty optional is
    // kept for a failed read, as unreachableServer checks. A caller can thus tell "has nothing"
    // from "could not ask".
    void valueReaders()
    {
        QCOMPARE(Get_Hyjf(u"000123"_qs), std::optional(120.0));
        QCOMPARE(Get_Knje(u"000123"_qs), std::optional(56.78));
        // The sum over both seeded rows of this card, 3 + 4 = 7, not the first row alone.
        QCOMPARE(Get_Sjcs(u"000123"_qs), std::optional(7));
        QCOMPARE(Get_HylxSj(u"07"_qs), std::optional(1888.5));
        // The card number holds a quote, so the reader has to double it in its query for the row
        // to be found.
        QCOMPARE(Get_Hyjf(u"O'1"_qs), std::optional(5.0));
        // Not found: 0.
        QCOMPARE(Get_Hyjf(u"nobody"_qs), std::optional(0.0));
        QCOMPARE(Get_Knje(u"nobody"_qs), std::optional(0.0));
        QCOMPARE(Get_Sjcs(u"nobody"_qs), std::optional(0));
        QCOMPARE(Get_HylxSj(u"99"_qs), std::optional(0.0));
        QCOMPARE(Get_Tree_MaxID(u"select max(ID) from Goods_Class"_qs), 3);
        // A max() query still returns a row when nothing matches; this one returns no row at all,
        // and that must give 0 as well.
        QCOMPARE(Get_Tree_MaxID(u"select ID from Goods_Class where 1 = 0"_qs), 0);
        QCOMPARE(sink.count(), 0);
    }

    void trees()
    {
        QTreeWidget tree;
        Load_Hylx_Tree(&tree);
        // The second call adds a second root after the first, so the checks below look at the
        // top-level item with index 1.
        Load_Hylx_Tree(&tree); // not cleared first
        QCOMPARE(tree.topLevelItemCount(), 2);
        QTreeWidgetItem *root = tree.topLevelItem(1);
        QCOMPARE(root->text(0), u"所有类型"_qs);
        QCOMPARE(NodeNum(root), u"0"_qs);
        QCOMPARE(NodeData(root)->Auto_ID, 0);
        QVERIFY(root->isExpanded());
        QCOMPARE(root->childCount(), 2);
        // Auto_ID numbers the card types 1 and 2 in the order they were added, with 0 for the
        // root. It is not the type's own id, such as 05 or 07.
        QCOMPARE(NodeData(root->child(0))->Auto_ID, 1);
        QCOMPARE(NodeData(root->child(1))->Auto_ID, 2);
        // The shared node pointer follows the latest load, so it points to the second root and not
        // the first.
        QCOMPARE(SystemCell::Node, root);

        // Unlike the card type tree, this loader clears first: the two roots from above are gone
        // and one remains.
        LoadTree_Splx(&tree);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *top = tree.topLevelItem(0);
        QCOMPARE(NodeNum(top), u"00000001"_qs);
        QVERIFY(top->isExpanded());
        // The numbers of all levels below the item are collected, but not its own. 00000003 is a
        // child of 00000002, so it shows that the walk goes deeper than one level. The leading
        // comma lets a caller append the text to a number already in a list.
        QCOMPARE(GetString(top), u",'00000002','00000003'"_qs);
    }

    void wrappers()
    {
        QVERIFY(!Auto_id(1).isEmpty());
        QVERIFY(Update_Hydq());
        QVERIFY(Update_Ygdq());

        // Switches the overdue charge on and adds two lockers for the same card: G1 ran out in
        // 2000 and owes a charge, G2 runs until 2999 and owes nothing.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Ygdqzt = 1, Xtcs_Ygdqje = 2;"
                                        "insert into Ygxx (Ygxx_ID, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values ('G1', 1, '01', '000123', '2000-01-01');"
                                        "insert into Ygxx (Ygxx_ID, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values ('G2', 1, '01', '000123', '2999-01-01')"), Saving::background()));
        // Starting from -1 shows that the call wrote the amount itself; it is set again before
        // each call for the same reason.
        double znj = -1;
        QVERIFY(Get_Ygznj(u"G1"_qs, u"000123"_qs, znj));
        QVERIFY(znj > 0);
        znj = -1;
        // False has two meanings here. Nothing owed gives false, 0 and no message, while the
        // refusal below gives false, 0 and one message, so the result alone does not tell them
        // apart.
        QVERIFY(!Get_Ygznj(u"G2"_qs, u"000123"_qs, znj)); // nothing owed
        QCOMPARE(znj, 0.0);
        QCOMPARE(sink.count(), 0);
        znj = -1;
        QVERIFY(!Get_Ygznj(u"G2"_qs, u"nobody"_qs, znj)); // refused
        QCOMPARE(znj, 0.0);
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(u"服务器返回提示！"_qs));
        // Switches the charge off again and empties the locker table, so that later tests do not
        // meet these rows.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Ygdqzt = 0, Xtcs_Ygdqje = 0; update Ygxx set Ygxx_Hykh = ''; delete from Ygxx"), Saving::background()));
    }

    void operatorLog()
    {
        // The stored time must come from Clock. With the clock fixed, the row can be compared to
        // the second.
        Clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(9, 8, 7)));
        QVERIFY(InsertLog(u"删除会员'000999'"_qs));
        Clock::reset();
        // The log text itself contains quotes, which are doubled in this query. Finding the row
        // shows that InsertLog stored them unchanged.
        QCOMPARE(queryRow(u"select Date_Time + '|' + U_Name from UseLog where Content = '删除会员''000999'''"_qs),
                 u"2024-05-15 09:08:07|admin"_qs);
    }

    // The calls fall into three groups by how they treat a lost server: leave the target alone,
    // stop the caller with a text of their own, or just return a failure value.
    void unreachableServer()
    {
        server.stop();
        QComboBox combo;
        combo.addItems({u"甲"_qs, u"乙"_qs});
        // The second row is chosen because a filler that cleared and refilled the list would
        // hardly come back to it; index 0 could be a coincidence.
        combo.setCurrentIndex(1);
        QStringList ids{u"x"_qs, u"y"_qs};
        QTreeWidget tree;
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{u"旧"_qs}));

        // These leave their targets as they were.
        Load_Hylx(&combo, ids);
        Load_Chain(&combo, ids);
        Load_Ygxx(&combo, QString(), 0);
        LoadTree_Splx(&tree);
        QCOMPARE(items(combo), (QStringList{u"甲"_qs, u"乙"_qs}));
        QCOMPARE(combo.currentIndex(), 1);
        QCOMPARE(ids, (QStringList{u"x"_qs, u"y"_qs}));
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.topLevelItem(0)->text(0), u"旧"_qs);

        // These stop the caller's action: false or empty, the call path's
        // message once, and their own text for a caller that shows it.
        const std::pair<std::function<bool(QString *)>, QString> stops[] = {
            {[&](QString *why) { return Load_Fkfs(&combo, why); }, u"读取付款方式失败！"_qs},
            {[&](QString *why) { return Load_Dw(&combo, why); }, u"读取商品单位失败！"_qs},
            {[&](QString *why) { return Load_YgZw(&combo, why); }, u"读取员工职务失败！"_qs},
            {[](QString *why) { return Get_Hyjf(u"000123"_qs, why).has_value(); }, u"读取会员积分失败！"_qs},
            {[](QString *why) { return Get_Knje(u"000123"_qs, why).has_value(); }, u"读取会员卡内余额失败！"_qs},
            {[](QString *why) { return Get_Sjcs(u"000123"_qs, why).has_value(); }, u"读取私教剩余课时失败！"_qs},
            {[](QString *why) { return Get_HylxSj(u"07"_qs, why).has_value(); }, u"读取会员类型价格失败！"_qs},
        };
        // Each call has to fail, put its own text into why and add exactly one message. The
        // message comes from the call path, so a reader that also showed its own text would make
        // the count rise by two.
        for (const auto &[call, text] : stops) {
            const int shown = sink.count();
            QString why;
            QVERIFY(!call(&why));
            QCOMPARE(why, text);
            QCOMPARE(sink.count(), shown + 1);
        }
        // Without a why pointer the result is the same, and the earlier failed loads have not
        // touched the list or its selection either.
        QVERIFY(!Load_Fkfs(&combo));
        QCOMPARE(items(combo), (QStringList{u"甲"_qs, u"乙"_qs}));
        QCOMPARE(combo.currentIndex(), 1);

        // These report failure as their plain result.
        double znj = -1;
        QVERIFY(!Get_Ygznj(u"G1"_qs, u"000123"_qs, znj));
        QCOMPARE(znj, 0.0);
        QString tsxx;
        QVERIFY(!Select_Hyqj(u"000123"_qs));
        QVERIFY(!Select_Yxsd(u"000123"_qs, tsxx));
        QCOMPARE(Auto_id(2), QString());
        QCOMPARE(Get_Tree_MaxID(u"select max(ID) from Goods_Class"_qs), 0);
        QVERIFY(!InsertLog(u"lost"_qs));
        // Makes sure the loop below has something to check.
        QVERIFY(sink.count() >= 1);
        // Only the connection message was shown during the whole test. None of the failing calls
        // put a text of its own on the screen.
        for (const MessageRecord &r : sink.records())
            QCOMPARE(r.text, u"本地提示：\r连接服务器失败！"_qs);
        // The photo tests below need the server again.
        QVERIFY(server.restart());
    }

    // Follows one photo from client A to the server, on to client B, and then its removal. The
    // steps build on each other: which base folder is set and which local files exist decide
    // whether a load has to ask the server.
    void photoTravelsBetweenClientsByteForByte()
    {
        const QByteArray original = jpegFile(Qt::red);
        QLabel picture;
        QVERIFY(photo::setPhoto(&picture, original));
        // The blanks around the card number are trimmed, so both the file name and the member
        // lookup use 000123.
        QVERIFY(SaveImage(u" 000123 "_qs, u"hy"_qs, &picture));
        // The local copy holds the bytes given to setPhoto. Encoding the picture again would lose
        // its comment block and change the file.
        QCOMPARE(readFile(clientA.filePath(u"Picture/000123.jpg"_qs)), original);

        // Another client, whose photo folder is empty.
        apppaths::setBaseDir(clientB.path());
        QLabel shown;
        QVERIFY(LoadImage(u"000123"_qs, u"hy"_qs, &shown));
        QVERIFY(photo::hasPhoto(&shown));
        QCOMPARE(photo::photoBytes(&shown), original);
        const QString cached = clientB.filePath(u"Picture/000123.jpg"_qs);
        QCOMPARE(readFile(cached), original);

        // A deleted local file is fetched again.
        QVERIFY(QFile::remove(cached));
        QVERIFY(LoadImage(u"000123"_qs, u"hy"_qs, &shown));
        QCOMPARE(readFile(cached), original);

        // Staff photos by name, in their own folder.
        QLabel staff;
        QVERIFY(photo::setPhoto(&staff, jpegFile(Qt::blue)));
        QVERIFY(SaveImage(u"王教练"_qs, u"yg"_qs, &staff));
        QVERIFY(QFile::exists(clientB.filePath(u"Personnel/王教练.jpg"_qs)));
        apppaths::setBaseDir(clientA.path());
        // Client A never had this staff photo, so it has to come from the server. The kind "yg"
        // uses the Personnel folder, while "hy" uses Picture.
        QVERIFY(LoadImage(u"王教练"_qs, u"yg"_qs, &shown));
        QCOMPARE(photo::photoBytes(&shown), jpegFile(Qt::blue));

        // An emptied picture removes the file and clears the server's photo.
        QLabel empty;
        QVERIFY(SaveImage(u"000123"_qs, u"hy"_qs, &empty));
        QVERIFY(!QFile::exists(clientA.filePath(u"Picture/000123.jpg"_qs)));
        QCOMPARE(queryRow(u"select case when M_Image is null then 'null' else 'set' end from Member where M_Hykh = '000123'"_qs),
                 u"null"_qs);
        apppaths::setBaseDir(clientB.path());
        // Client B still holds its copy from before the removal. It is deleted here so that the
        // load has to ask the server, which no longer has the photo.
        QVERIFY(QFile::remove(cached));
        QVERIFY(!LoadImage(u"000123"_qs, u"hy"_qs, &shown));
        // The label showed the staff photo until now. A failed load must empty it, or the picture
        // of one person would stay beside the data of another.
        QVERIFY(!photo::hasPhoto(&shown));
        QVERIFY(!QFile::exists(cached));
        // A member without a photo is a normal case and raises no message.
        QCOMPARE(sink.count(), 0);
        apppaths::setBaseDir(clientA.path());
    }

    // setPixmap leaves no original bytes to pass on, so SaveImage has to encode the picture
    // itself.
    void pictureSetByOtherMeansIsSavedAsJpeg()
    {
        QLabel picture;
        QPixmap pm(8, 8);
        pm.fill(Qt::green);
        picture.setPixmap(pm);
        QVERIFY(SaveImage(u"000123"_qs, u"hy"_qs, &picture));
        const QByteArray stored = readFile(clientA.filePath(u"Picture/000123.jpg"_qs));
        // FF D8 is the marker that begins a JPEG file. The next check shows that the rest can be
        // decoded too.
        QVERIFY(stored.startsWith("\xFF\xD8"));
        QVERIFY(!QImage::fromData(stored).isNull());
    }

    // A photo file that cannot be written stops the save before the
    // server: its text goes to the caller that asks, or else into the
    // error box, once.
    void unwritablePhotoFileStopsTheSave()
    {
        QTemporaryDir base;
        apppaths::setBaseDir(base.path());
        // Puts a folder where the photo file should go. It has a folder inside, so it can neither
        // be opened as a file nor removed like an empty folder.
        QVERIFY(QDir(base.path()).mkpath(u"Picture/000123.jpg/inside"_qs));
        QLabel picture;
        QVERIFY(photo::setPhoto(&picture, jpegFile(Qt::red)));
        QString why;
        QVERIFY(!SaveImage(u"000123"_qs, u"hy"_qs, &picture, &why));
        // Only the beginning is compared, because the reason after the colon is not fixed by this
        // test.
        QVERIFY2(why.startsWith(u"照片文件\""_qs + base.filePath(u"Picture/000123.jpg"_qs) + u"\"无法写入："_qs), qPrintable(why));
        QCOMPARE(sink.count(), 0);

        // The same failure without a why pointer: the text that went to the caller above now goes
        // into one critical box.
        QVERIFY(!SaveImage(u"000123"_qs, u"hy"_qs, &picture));
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().icon, MsgIcon::Critical);
        QCOMPARE(sink.last().title, msg::applicationTitle());
        QCOMPARE(sink.last().text, why);
        apppaths::setBaseDir(clientA.path());
    }

    // Names that would leave the photo folder or cannot be a file name. The blank one is empty
    // once trimmed.
    void unsafeNamesTouchNoFileAndNoServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("separator") << u"a/b"_qs;
        QTest::newRow("parent folder") << u"..\\x"_qs;
        QTest::newRow("dots") << u".."_qs;
        QTest::newRow("control character") << u"a\tb"_qs;
        QTest::newRow("blank") << u"  "_qs;
    }
    void unsafeNamesTouchNoFileAndNoServer()
    {
        QFETCH(QString, name);
        QTemporaryDir base;
        apppaths::setBaseDir(base.path());
        QLabel picture;
        QVERIFY(photo::setPhoto(&picture, jpegFile(Qt::red)));
        QVERIFY(!SaveImage(name, u"hy"_qs, &picture));
        // One message, and it quotes the refused name so that the operator can see which one is
        // meant.
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.contains(name));
        QVERIFY(!LoadImage(name, u"hy"_qs, &picture));
        // The refused load also empties the label, which held the red picture until then.
        QVERIFY(!photo::hasPhoto(&picture));
        // The base folder must stay completely empty, so not even the Picture folder may be
        // created for a refused name.
        QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Member a/b was seeded for this check: the row exists, so a save that got as far as the
        // server would have left a photo in it.
        QCOMPARE(queryRow(u"select case when M_Image is null then 'null' else 'set' end from Member where M_Hykh = 'a/b'"_qs),
                 u"null"_qs);
        apppaths::setBaseDir(clientA.path());
    }
};

// The tests create widgets and pixmaps, which need the full application object that this macro
// sets up.
QTEST_MAIN(TstSharedServer)
#include "tst_shared_server.moc"
