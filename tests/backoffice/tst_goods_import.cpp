// The goods import against a real server, on .xls and .xlsx files made
// here: the automatic mapping, cells that are no number, the row loop that
// ends at the first empty goods number, and the log of refused rows with
// the next row still saved. Also the goods dialog's packet and checks.

#include "core/logic/goods/GoodsLogic.h"
#include "backoffice/goods/p_M_Input_new.h"
#include "contract/packets/GoodsPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/SheetFiles.h"
#include "tests/support/TestServer.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads one named field of the packet's first row. value() gives a default value for an index out
// of range, so a packet without rows yields an invalid QVariant here, which converts to 0, false
// or an empty text. A check for zero through this helper therefore does not prove that the field
// was filled; packetsFillEveryField tests that with isValid().
QVariant cell(const Packet &p, const char *field)
{
    return p.rows.value(0).value(p.fieldIndex(QString::fromLatin1(field)));
}


} // namespace

// Qt Test runs the slots in the order they are declared, and they all share one server and its
// tables. goodsFormFromListRow needs the item G1 that goodsDialogPacket books, so those two must
// keep their order. Goods saved by one test stay in the table for the next.
class TstGoodsImport : public QObject {
    Q_OBJECT
    TestServer server;
    // The client gets the address of this member, so cleanupTestCase takes it out again before the
    // test object is destroyed.
    RecordingSink sink;
    // Serves both as the client's base directory and as the place for the workbooks; Qt removes it
    // with the test object.
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        // Category 00000002 can be given in a sheet by its name 饮料 or by its number, and
        // importFile does both. Item 1002 is there to be collided with.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000002', '饮料');"
                                        "insert into Goods (Goods_ID, Goods_Mc, Goods_Kcsp) values ('1002', '已有', 0)"), Saving::background()));
    }
    // Runs before each test and before each data row of importFile, so a count of 0 or last()
    // speaks of the current run alone.
    void init() { sink.clear(); }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    // The mapping has one slot per goods field, and its value is a position in the header list.
    // Position 0 is the entry 无, which means no column.
    void mapping()
    {
        xls::Sheet sheet;
        sheet.rows = {{QStringLiteral("商品名称"), QStringLiteral("商品编码"), QString(), QStringLiteral("销售单价")}};
        const QStringList headers = goods::sheetHeaders(sheet);
        // The header list stops at the first empty header.
        QCOMPARE(headers, (QStringList{QStringLiteral("无"), QStringLiteral("商品名称"), QStringLiteral("商品编码")}));
        // Slot 0, the goods number, finds its header at position 2 and slot 1, the name, at
        // position 1. 销售单价 stands behind the empty third header, so it is not in the list and slot
        // 6 stays 0.
        QCOMPARE(goods::autoMapping(headers), (QVector<int>{2, 1, 0, 0, 0, 0, 0, 0, 0}));
        // With the gap filled the list runs on to 销售单价 at position 4, and slot 6 becomes 4. The
        // header x matches no goods field and is passed over.
        sheet.rows[0][2] = QStringLiteral("x");
        QCOMPARE(goods::autoMapping(goods::sheetHeaders(sheet)), (QVector<int>{2, 1, 0, 0, 0, 0, 4, 0, 0}));
    }

    void importPacketCells()
    {
        xls::Sheet sheet;
        sheet.rows = {{QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("进货单价"), QStringLiteral("库存数量"),
                       QStringLiteral("商品类型")},
                      {QStringLiteral(" 1009 "), QStringLiteral("茶"), QStringLiteral("abc"), QString(), QStringLiteral("饮料")}};
        // Row 0 holds the headers, so index 1 is the first row of data.
        const Packet p = goods::importPacket(sheet, 1, goods::autoMapping(goods::sheetHeaders(sheet)),
                                             {QStringLiteral("01"), QStringLiteral("总店"), QStringLiteral("admin")});
        // The blanks around the number in the sheet are trimmed.
        QCOMPARE(cell(p, "Goods_ID").toString(), QStringLiteral("1009"));
        // A text that is no number, like abc, becomes 0 instead of stopping the row; the empty
        // stock cell below does the same.
        QCOMPARE(cell(p, "Goods_Jhje").toDouble(), 0.0);
        QCOMPARE(cell(p, "Kcsl").toDouble(), 0.0);
        QCOMPARE(cell(p, "Goods_Xsje").toDouble(), 0.0); // not mapped
        QCOMPARE(cell(p, "Goods_Lx").toString(), QStringLiteral("饮料"));
        // Both category fields carry the sheet's text as it stands. Turning the name into a number
        // is left to the server, as the stored row further down shows.
        QCOMPARE(cell(p, "splx").toString(), QStringLiteral("饮料"));
        QCOMPARE(cell(p, "zt").toBool(), true);
        QCOMPARE(cell(p, "Goods_Kcsp").toInt(), 0);
        // The server takes the packet as the import sends it.
        const Saving saving = Saving::background();
        QVERIFY2(CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Goods(r, p); }), qPrintable(sink.last().text));
        // The columns come back joined by a bar. The second one is 00000002, so the server looked
        // up the name 饮料 and stored the category's number.
        QCOMPARE(queryRow(QStringLiteral("select Goods_Mc, Goods_Lx, Goods_Jhje, Goods_Xsje, Goods_Kcsp, Goods_zt from Goods "
                                         "where Goods_ID='1009'")),
                 QStringLiteral("茶|00000002|0|0|0|true"));
    }

    // importFile runs once for each row here against the same database, so the second run meets
    // the goods the first one saved.
    void importFile_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void importFile()
    {
        QFETCH(QString, suffix);
        // Gives each run its own numbers and names: xls becomes X and xlsx becomes Xx, so the
        // fourth row is X-3 in one run and Xx-3 in the other.
        const QString p = suffix.left(1).toUpper() + suffix.mid(3);
        // Rows 2 to 6: a new one, a number in use, an unknown category, two
        // more; then an empty number ends the run before the last row.
        const SheetRows rows = {
            {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("商品类型"), QStringLiteral("进货单价"),
             QStringLiteral("销售单价"), QStringLiteral("库存数量")},
            {1001, QStringLiteral("水") + p, QStringLiteral("饮料"), 1.5, QStringLiteral("abc"), 10},
            {1002, QStringLiteral("重复") + p, QString(), 1, 2, 0},
            {p + QStringLiteral("-3"), QStringLiteral("无类型") + p, QStringLiteral("零食"), 1, 2, 0},
            {p + QStringLiteral("-4"), QStringLiteral("垫子") + p, QStringLiteral("00000002"), 40, 80, 0},
            {p + QStringLiteral("-5"), QStringLiteral("带子") + p, QVariant(), 4, 8, 2},
            {QStringLiteral("  "), QStringLiteral("空编号")},
            {p + QStringLiteral("-7"), QStringLiteral("不导入")},
        };
        // The first number is a number cell, read back as its shortest text.
        SheetRows sheet = rows;
        // 1001 in the first run and 1011 in the second; the same number twice would be refused as
        // already in use. Number 1002 stays the same in both because it is meant to be refused.
        sheet[1][0] = suffix == QLatin1String("xls") ? 1001 : 1011;
        const QString path = tmp.filePath(QStringLiteral("goods.") + suffix);
        QString error;
        QVERIFY2(suffix == QLatin1String("xls") ? writeXls(path, sheet, &error) : writeXlsx(path, sheet, &error), qPrintable(error));

        // Counted per run, since earlier tests and the other data row have left goods in the
        // table.
        const int before = queryValue(QStringLiteral("select count(*) from Goods")).toInt();
        TF_M_Input_new dlg;
        dlg.OpenFile(path);
        // The six headers stand at positions 1 to 6 and fill slots 0, 1, 3, 5, 6 and 8. The three
        // slots left at 0 have no column in this sheet.
        QCOMPARE(dlg.state().mapping, (QVector<int>{1, 2, 0, 3, 0, 4, 5, 0, 6}));
        dlg.findChild<QPushButton *>(QStringLiteral("Button_Import"))->click();
        // Refused rows go to the log and not to a message, so one bad row does not interrupt the
        // run.
        QCOMPARE(sink.count(), 0);
        QCOMPARE(dlg.state().page, 1);
        const QStringList log = dlg.state().log;
        // One opening line and one line for each of the five rows before the blank number. That
        // number is two spaces, which counts as empty, so the row numbered -7 behind it is neither
        // logged nor saved.
        QCOMPARE(log.size(), 6);
        QCOMPARE(log[0], QStringLiteral("开始导入数据"));
        QCOMPARE(log[1], QStringLiteral("导入商品：水%1成功").arg(p));
        QCOMPARE(log[2], QStringLiteral("导入商品：重复%1失败，失败原因：服务器返回提示！商品编码[1002]已经存在，请重新输入！").arg(p));
        QCOMPARE(log[3], QStringLiteral("导入商品：无类型%1失败，失败原因：服务器返回提示！商品类型[零食]不存在！").arg(p));
        QCOMPARE(log[4], QStringLiteral("导入商品：垫子%1成功").arg(p));
        QCOMPARE(log[5], QStringLiteral("导入商品：带子%1成功").arg(p));
        // Five rows were tried, and the duplicate and the unknown category were refused, which
        // leaves three.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Goods")).toInt(), before + 3);

        // The number cell must arrive as 1001 or 1011 without a decimal part, or this lookup finds
        // no row.
        const QString first = suffix == QLatin1String("xls") ? QStringLiteral("1001") : QStringLiteral("1011");
        DataSet g;
        QVERIFY(Select_SQL(QStringLiteral("select Goods_Lx, Goods_Jhje, Goods_Xsje from Goods where Goods_ID=%1").arg(QuotedStr(first)), g));
        QCOMPARE(g.asString(QStringLiteral("Goods_Lx")), QStringLiteral("00000002"));
        QCOMPARE(g.asFloat(QStringLiteral("Goods_Jhje")), 1.5);
        QCOMPARE(g.asFloat(QStringLiteral("Goods_Xsje")), 0.0); // "abc"
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID=%1").arg(QuotedStr(first))).toDouble(), 10.0);
        // The row had no category cell, and the item landed in 00000001, the root of the category
        // tree.
        QCOMPARE(queryValue(QStringLiteral("select Goods_Lx from Goods where Goods_ID=%1").arg(QuotedStr(p + QStringLiteral("-5")))).toString(),
                 QStringLiteral("00000001"));
    }

    void importRefusals()
    {
        TF_M_Input_new dlg;
        // Nothing mapped to the goods number.
        const QString path = tmp.filePath(QStringLiteral("nonumber.xlsx"));
        QVERIFY(writeXlsx(path, {{QStringLiteral("名称")}, {QStringLiteral("x")}}));
        dlg.OpenFile(path);
        // Without a column for the goods number the import stops before its first row: the message
        // appears and the dialog stays on page 0, where a run would move it to page 1.
        dlg.ImportClick();
        QCOMPARE(sink.last().text, QStringLiteral("请选产品编码对应字段！"));
        QCOMPARE(dlg.state().page, 0);

        const QString bad = tmp.filePath(QStringLiteral("bad.xls"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        // Closing writes the buffered bytes out, so the dialog finds the text in the file.
        f.close();
        dlg.OpenFile(bad);
        QCOMPARE(sink.last().text, QStringLiteral("打开EXCEL失败,错误信息:不是Excel文件"));
        // The same dialog opened a readable workbook just before, so a failed open has to disable
        // the button again and not leave it as it was.
        QVERIFY(!dlg.findChild<QPushButton *>(QStringLiteral("Button_Import"))->isEnabled());
    }

    // The form is filled one field at a time because the check reports the first thing missing, in
    // the order category, number, name. An empty message means the form passes.
    void goodsDialogPacket()
    {
        goods::GoodsForm f;
        QCOMPARE(goods::checkGoodsForm(f).message, QStringLiteral("商品类型不能为空，请重新输入！"));
        f.category = QStringLiteral("00000002");
        QCOMPARE(goods::checkGoodsForm(f).focus, goods::GoodsField::Id);
        // The blanks pass the check and are trimmed when the packet is built, which sends G1.
        f.id = QStringLiteral(" G1 ");
        QCOMPARE(goods::checkGoodsForm(f).message, QStringLiteral("商品名称不能为空，请重新输入！"));
        f.name = QStringLiteral("毛巾");
        QVERIFY(goods::checkGoodsForm(f).message.isEmpty());

        const goods::Operator op{QStringLiteral("01"), QStringLiteral("总店"), QStringLiteral("admin")};
        f.purchasePrice = 3;
        f.salePrice1 = 6;
        f.salePrice2 = 9;
        f.openingStock = 12;
        // Set while the item is still a stocked one, which a new form is by default. The packet
        // then sends false, and the flag shows up after the item is made not stocked.
        f.personalService = true;
        Packet p = goods::goodsPacket(f, op);
        QCOMPARE(cell(p, "Goods_ID").toString(), QStringLiteral("G1"));
        QCOMPARE(cell(p, "Kcsl").toDouble(), 12.0);
        QCOMPARE(cell(p, "zt").toBool(), true);
        QCOMPARE(cell(p, "Goods_Xsje").toDouble(), 6.0);
        QCOMPARE(cell(p, "Goods_Rgfw").toBool(), false);
        // The server books the new item as the dialog sends it, with its opening stock here.
        const Saving saving = Saving::background();
        QVERIFY(CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Goods(r, p); }));
        QCOMPARE(queryRow(QStringLiteral("select Goods_Mc, Goods_Lx, Goods_Jhje, Goods_Xsje, Goods_Kcsp, Goods_Rgfw from Goods "
                                         "where Goods_ID='G1'")),
                 QStringLiteral("毛巾|00000002|3|6|0|false"));
        // The stock is booked for chain 01, the first value of the operator.
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='G1' and Chain_ID='01'")).toDouble(), 12.0);
        // Not stocked: no stock, no purchase price, page 2's price.
        f.stocked = false;
        // The same form is used again, so the differences come from the stocked flag alone: the
        // opening stock is still 12 and the purchase price 3 in the form, yet both go out as 0.
        p = goods::goodsPacket(f, op);
        QCOMPARE(cell(p, "Kcsl").toDouble(), 0.0);
        QCOMPARE(cell(p, "Goods_Jhje").toDouble(), 0.0);
        QCOMPARE(cell(p, "Goods_Xsje").toDouble(), 9.0);
        QCOMPARE(cell(p, "Goods_Kcsp").toInt(), 1);
        QCOMPARE(cell(p, "Goods_Rgfw").toBool(), true);
        // An edit: zt false, its points sent even while not exchangeable.
        f.isNew = false;
        f.points = 30;
        p = goods::goodsPacket(f, op);
        // zt is true for a new item and false for a change.
        QCOMPARE(cell(p, "zt").toBool(), false);
        QCOMPARE(cell(p, "Goods_Dhjf").toInt(), 30);
        QCOMPARE(cell(p, "Goods_Dhjfzt").toBool(), false);
    }

    // The change dialog starts from the goods list's row: the item the
    // dialog booked above comes back as it was sent, and a change of it
    // books the same again.
    void goodsFormFromListRow()
    {
        // Only the first packet of goodsDialogPacket was sent, so the table still holds G1 as a
        // stocked item with the price 6. The later packets there were built but not saved.
        DataSet ds;
        QVERIFY(Select_SQL(goods::goodsListSql(QStringLiteral("G1"), true, QString()), ds));
        QCOMPARE(ds.recordCount(), 1);
        const goods::GoodsForm f = goods::goodsFormFromRow(ds);
        QVERIFY(!f.isNew);
        QCOMPARE(f.id, QStringLiteral("G1"));
        QCOMPARE(f.name, QStringLiteral("毛巾"));
        QCOMPARE(f.category, QStringLiteral("00000002"));
        QCOMPARE(f.categoryName, QStringLiteral("饮料"));
        QVERIFY(f.stocked);
        QCOMPARE(f.purchasePrice, 3.0);
        QCOMPARE(f.salePrice1, 6.0);
        // The table keeps one sale price. For a stocked item it goes into the first price box and
        // the second stays 0.
        QCOMPARE(f.salePrice2, 0.0);
        const goods::Operator op{QStringLiteral("01"), QStringLiteral("总店"), QStringLiteral("admin")};
        const Packet p = goods::goodsPacket(f, op);
        QCOMPARE(cell(p, "zt").toBool(), false);
        const Saving saving = Saving::background();
        // G1 already exists. With zt false the server takes this as a change; a new item with a
        // number in use is refused, as importFile shows for 1002.
        QVERIFY2(CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Goods(r, p); }), qPrintable(sink.last().text));
        QCOMPARE(queryRow(QStringLiteral("select Goods_Mc, Goods_Lx, Goods_Jhje, Goods_Xsje, Goods_Kcsp from Goods where Goods_ID='G1'")),
                 QStringLiteral("毛巾|00000002|3|6|0"));
    }

    // Every packet the goods pages send names each field of its layout.
    void packetsFillEveryField()
    {
        const goods::Operator op{QStringLiteral("01"), QStringLiteral("总店"), QStringLiteral("admin")};
        xls::Sheet sheet;
        sheet.rows = {{QStringLiteral("商品编码")}, {QStringLiteral("1")}};
        goods::PurchaseLine line;
        line.id = QStringLiteral("1");
        // The default form and the sheet with a single column leave almost everything unset, which
        // is where a field without a value would show.
        const QVector<Packet> all = {goods::goodsPacket(goods::GoodsForm(), op),
                                     goods::importPacket(sheet, 1, goods::autoMapping(goods::sheetHeaders(sheet)), op),
                                     goods::purchasePacket({line}), goods::retypePacket({QStringLiteral("1")})};
        // An empty text or a 0 still counts as valid; a QVariant that was never assigned does not.
        // The row must also be exactly as long as the field list, since values are matched to
        // fields by position.
        for (const Packet &p : all) {
            QCOMPARE(p.rows.size(), 1);
            QCOMPARE(p.rows[0].size(), p.fields.size());
            for (int i = 0; i < p.fields.size(); ++i)
                QVERIFY2(p.rows[0][i].isValid(), qPrintable(p.fields[i].name));
        }
    }
};

// Supplies main() with the application object that the dialogs need. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstGoodsImport)
#include "tst_goods_import.moc"
