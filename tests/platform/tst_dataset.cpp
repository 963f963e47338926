/*
 * Checks the in-memory DataSet and the DataSetModel that shows it. Rows come in through
 * loadPacket() or single records, are changed between edit(), append() or insert() and post() or
 * cancel(), and leave through toPacket(). Two views of the rows run through the tests: the visible
 * ones, in index order and filtered, which navigation, recordCount() and sum() use, and the stored
 * ones, which toPacket() gives whatever index or filter is set. The model tests follow the
 * dataset's changes into model signals, and edits and selection back into the dataset. Each test
 * builds its own dataset, so none depends on another's order.
 */
#include "platform/base/data/DataSet.h"
#include "platform/base/data/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The order counts: rows are given by position, and several tests read packet cells by number,
// such as rows[0][2] for Cs.
QVector<FieldDef> memberFields()
{
    return {{QStringLiteral("Hykh"), FieldType::String, 20},
            {QStringLiteral("Name"), FieldType::String, 50},
            {QStringLiteral("Cs"), FieldType::Integer, 0},
            {QStringLiteral("Money"), FieldType::Currency, 0}};
}

// Rows given as (card, name, visits, money); an invalid QVariant is NULL.
Packet memberPacket(const QVector<QVariantList> &rows)
{
    Packet p;
    p.fields = memberFields();
    // Cells are copied as given, without conversion or padding; bringing them to the fields' types
    // is left to loadPacket().
    for (const QVariantList &r : rows)
        p.rows.append(PacketRow(r.begin(), r.end()));
    return p;
}

// Reads the visible rows in their present order, without moving the current record. NULL is
// spelled out so that a comparison can tell it from empty text.
QStringList column(const DataSet &ds, const QString &field)
{
    QStringList out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QVariant v = ds.valueAt(r, f);
        out << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
    }
    return out;
}

// A default-constructed QVariant is invalid, which is how a row holds NULL. An empty QString would
// be a value.
const QVariant Null;

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT
private slots:
    void packetRoundTripKeepsEveryTypeAndNull();
    void valuesReadByType();
    void editingCycle();
    void writeOutsideEditRaisesFilteredError();
    void setValueConvertsOrRefuses();
    void deleteWhileIteratingStops();
    void locate_data();
    void locate();
    void sortIndexPx();
    void sortFollowsCurrentAndPost();
    void filterExpressions_data();
    void filterExpressions();
    void filterRejectsBadTextAndHidesPostedRows();
    void sumOverVisibleRows();
    void disableControlsSendsOneReset();
    void modelFollowsDataSet();
    void modelDisplayAndSelection();
};

void TestDataSet::packetRoundTripKeepsEveryTypeAndNull()
{
    Packet p;
    // Field S allows 10 characters and the first row's text is longer, to show that the size is
    // not enforced on loading.
    p.fields = {{"S", FieldType::String, 10}, {"I", FieldType::Integer, 0}, {"F", FieldType::Float, 0},
                {"C", FieldType::Currency, 0}, {"B", FieldType::Boolean, 0}, {"M", FieldType::Memo, 0},
                {"X", FieldType::Blob, 0}, {"A", FieldType::AutoInc, 0}};
    // The blob starts with a zero byte, so its length of 6 has to be given; as a C string it would
    // be empty.
    p.rows.append({QStringLiteral("会员卡 longer than ten"), -7, 2.5, 12.3456, true, QStringLiteral("多行\n文本"),
                   QByteArray("\x00\xFFjpeg", 6), 1});
    p.rows.append(PacketRow(8)); // all NULL
    // Empty text, zero, false and empty bytes next to the NULL row: the round trip must keep the
    // two apart.
    p.rows.append({QString(), 0, 0.0, 0.0, false, QString(), QByteArray(), 2});

    DataSet ds;
    ds.loadPacket(p);
    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(ds.toPacket(), p);
    // Text longer than the field's size is kept whole.
    QCOMPARE(ds.asString("s"), QStringLiteral("会员卡 longer than ten"));

    // Through another dataset and back: still identical, NULLs stay NULL.
    DataSet copy;
    copy.cloneFrom(ds);
    QCOMPARE(copy.toPacket(), p);
    copy.moveTo(1);
    // Both are asked for because a QVariant can be null and yet valid; NULL here means no value at
    // all.
    for (int f = 0; f < copy.fieldCount(); ++f)
        QVERIFY2(copy.value(f).isNull() && !copy.value(f).isValid(), qPrintable(copy.fields()[f].name));

    // Rows that enter in a loose form are brought to the canonical form.
    Packet loose;
    loose.fields = {{"C", FieldType::Currency, 0}, {"B", FieldType::Boolean, 0}, {"I", FieldType::Integer, 0}};
    // The text "1.23456" becomes an amount rounded to four decimals, 1.2346, and "0" becomes
    // false. The missing third cell is filled with NULL, so the row leaves with 3 cells.
    loose.rows.append({QStringLiteral("1.23456"), QStringLiteral("0")}); // short row
    ds.loadPacket(loose);
    QCOMPARE(ds.value("C"), QVariant(1.2346));
    QCOMPARE(ds.value("B"), QVariant(false));
    QVERIFY(ds.isNull("I"));
    QCOMPARE(ds.toPacket().rows.first().size(), 3);
}

void TestDataSet::valuesReadByType()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"001", "张三", 12, 99.5}, {"002", Null, Null, Null}}));
    // Names match without regard to case, and an unknown name gives -1 here. Asking for the value
    // of an unknown field throws instead, as checked below.
    QCOMPARE(ds.fieldIndex("MONEY"), 3);
    QCOMPARE(ds.fieldIndex("nope"), -1);
    QVERIFY(ds.findField("hykh") && ds.findField("hykh")->size == 20);
    QCOMPARE(ds.asInteger("Hykh"), 1); // text holding a number
    QCOMPARE(ds.asString("Money"), QStringLiteral("99.5"));
    QCOMPARE(ds.asCurrency("money"), 99.5);
    QCOMPARE(ds.asString("Cs"), QStringLiteral("12"));
    // A number reads as true when it is not zero; 12 is.
    QVERIFY(ds.asBoolean("Cs"));
    // Text that holds no number raises an error rather than reading as 0, which would look like
    // real data.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.asInteger("Name"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.value("Missing"));

    ds.next();
    // For NULL the typed readers give the empty value of their type: no text, 0 or 0.0. Code that
    // must tell NULL from 0 has to ask isNull().
    QCOMPARE(ds.asString("Name"), QString());
    QCOMPARE(ds.asInteger("Cs"), 0);
    QCOMPARE(ds.asFloat("Money"), 0.0);
    QVERIFY(ds.isNull("Money"));

    // A closed dataset reads as empty, but still knows its fields.
    ds.close();
    QVERIFY(!ds.active());
    QVERIFY(ds.isEmpty());
    QCOMPARE(ds.recNo(), 0);
    QCOMPARE(ds.asString("Name"), QString());
    // Called without fields, it opens the dataset again with the fields kept from before close().
    ds.createDataSet();
    QVERIFY(ds.active());
    QCOMPARE(ds.fieldCount(), 4);
}

void TestDataSet::editingCycle()
{
    DataSet ds;
    ds.createDataSet(memberFields());
    QVERIFY(ds.isEmpty() && ds.eof() && ds.bof());

    ds.append();
    QCOMPARE(ds.state(), DataSet::State::Insert);
    ds.setValue("Hykh", "001");
    // 10.00004 has more decimals than an amount keeps, so the posted value is 10.0.
    ds.setValue("money", 10.00004);
    // Unposted rows are not part of the packet.
    QCOMPARE(ds.toPacket().rows.size(), 0);
    ds.post();
    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(ds.value("Money"), QVariant(10.0));

    // Three values for four fields: the last one, Money, stays NULL. The record is posted at once
    // and becomes current.
    ds.appendRecord({"003", "王五", 3});
    QCOMPARE(ds.recNo(), 2);
    QVERIFY(ds.isNull("Money"));

    // insert() places the new row before the current one.
    ds.insert();
    ds.setValue("Hykh", "002");
    ds.post();
    QCOMPARE(column(ds, "Hykh"), (QStringList{"001", "002", "003"}));
    QCOMPARE(ds.recNo(), 2);

    // Cancel of an edit restores the values, cancel of an insert drops the row.
    ds.edit();
    ds.setValue("Name", "改了");
    // While the edit is pending, the packet still shows the old NULL. A save in the middle of an
    // edit therefore never sends a half-changed row.
    QCOMPARE(ds.toPacket().rows[1][1], QVariant()); // packet holds the posted value
    ds.cancel();
    QVERIFY(ds.isNull("Name"));
    ds.append();
    ds.setValue("Hykh", "x");
    ds.cancel();
    QCOMPARE(ds.recordCount(), 3);

    // Moving posts a pending edit.
    ds.first();
    ds.edit();
    ds.setValue("Cs", 5);
    // next() posts the change to record 1 before it moves, so the 5 is in the packet without a
    // call to post().
    ds.next();
    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(ds.toPacket().rows[0][2], QVariant(5));

    // The move above made 002 current. After its removal the following row, 003, takes its place
    // as the current record.
    ds.deleteRecord();
    QCOMPARE(column(ds, "Hykh"), (QStringList{"001", "003"}));
    QCOMPARE(ds.asString("Hykh"), QStringLiteral("003"));

    // Removes the rows but leaves the dataset open with its fields, unlike close().
    ds.emptyDataSet();
    QVERIFY(ds.isEmpty() && ds.active());
    QCOMPARE(ds.fieldCount(), 4);

    // AutoInc fields left NULL get the next number.
    DataSet auto_;
    auto_.createDataSet({{"ID", FieldType::AutoInc, 0}, {"N", FieldType::String, 5}});
    // The first NULL gets 1. The given 7 is kept and lifts the counter, so the next NULL gets 8
    // and not 2.
    auto_.appendRecord({Null, "a"});
    auto_.appendRecord({7, "b"});
    auto_.appendRecord({Null, "c"});
    QCOMPARE(column(auto_, "ID"), (QStringList{"1", "7", "8"}));
}

void TestDataSet::writeOutsideEditRaisesFilteredError()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"001", "a", 1, 1.0}}));
    try {
        ds.setValue("Name", "b");
        // Reached only if setValue() did not throw; QFAIL records the failure and leaves the test.
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        // The programs' error filter drops exactly errors with this text.
        QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("Dataset not in edit or insert mode")));
    }
    QCOMPARE(ds.asString("Name"), QStringLiteral("a"));
    // post() ends the permission to write, even when nothing was changed, so a later setValue() is
    // refused again.
    ds.edit();
    ds.post();
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setValue("Name", "c"));
}

void TestDataSet::setValueConvertsOrRefuses()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"001", "a", 1, 1.0}}));
    ds.edit();
    // Blanks around a number are ignored, as typed text often has them.
    ds.setValue("Cs", " 42 ");
    QCOMPARE(ds.value("Cs"), QVariant(42));
    ds.setValue("Money", "12.34567");
    QCOMPARE(ds.value("Money"), QVariant(12.3457));
    // Empty text in a number field means NULL, not 0 and not an error.
    ds.setValue("Cs", "");
    QVERIFY(ds.isNull("Cs"));
    // Text that is not wholly a number is refused. "1,2x" must not be taken for the digits it
    // begins with.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setValue("Cs", "abc"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setValue("Money", "1,2x"));
    // The conversion follows the field: a number put into a text field is stored as the text "5".
    ds.setValue("Hykh", 5);
    QCOMPARE(ds.value("Hykh"), QVariant(QStringLiteral("5")));
    ds.post();
}

void TestDataSet::deleteWhileIteratingStops()
{
    DataSet ds;
    // Three of the four rows have 0 in Cs, two of them in a row at the end, where a loop that
    // mishandles removal would skip a row or never finish.
    ds.loadPacket(memberPacket({{"1", "", 0, 0}, {"2", "", 1, 0}, {"3", "", 0, 0}, {"4", "", 0, 0}}));
    int guard = 0;
    ds.first();
    // deleteRecord() already brings up the following row, so next() is called only when nothing
    // was removed. The passes are: delete 1, step over 2, delete 3, delete 4, and then eof() must
    // be true. The guard ends the loop if it never is.
    while (!ds.eof() && ++guard < 20) {
        if (ds.asInteger("Cs") == 0)
            ds.deleteRecord();
        else
            ds.next();
    }
    QCOMPARE(column(ds, "Hykh"), (QStringList{"2"}));
    QVERIFY(guard < 20);

    // last()/prior() walk backwards and stop at bof.
    ds.loadPacket(memberPacket({{"1", "", 0, 0}, {"2", "", 0, 0}}));
    QStringList seen;
    // bof() must not turn true on reaching the first record, but only when prior() can go no
    // further. Otherwise the loop would end before it had seen "1".
    for (ds.last(); !ds.bof(); ds.prior())
        seen << ds.asString("Hykh");
    QCOMPARE(seen, (QStringList{"2", "1"}));
}

void TestDataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("recNo"); // 0 = not found

    QTest::newRow("exact") << "Hykh" << QVariantList{"A02"} << false << false << 2;
    // The field name may differ in case, but a value must match exactly unless the option asks
    // otherwise.
    QTest::newRow("case differs") << "hykh" << QVariantList{"a02"} << false << false << 0;
    QTest::newRow("case-insensitive") << "Hykh" << QVariantList{"a02"} << true << false << 2;
    QTest::newRow("partial") << "Name" << QVariantList{"张"} << false << true << 1;
    QTest::newRow("partial is a prefix") << "Name" << QVariantList{"三"} << false << true << 0;
    // B01 and B02 both begin with b; the first in order wins, record 3.
    QTest::newRow("partial ci") << "Hykh" << QVariantList{"b"} << true << true << 3;
    // The text "5" is compared with the integer field as a number.
    QTest::newRow("number as text") << "Cs" << QVariantList{"5"} << false << false << 3;
    // Fields are separated by semicolons and must match together. Record 1 has the same name but 1
    // in Cs, so record 4 is the answer.
    QTest::newRow("two fields") << "Name;Cs" << QVariantList{"张三", 7} << false << false << 4;
    // A search for NULL finds a NULL. This differs from filter text, where a comparison with NULL
    // is never true.
    QTest::newRow("null") << "Money" << QVariantList{QVariant()} << false << false << 2;
    QTest::newRow("no match") << "Hykh" << QVariantList{"zz"} << false << false << 0;
}

void TestDataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariantList, values);
    QFETCH(bool, caseInsensitive);
    QFETCH(bool, partial);
    QFETCH(int, recNo);

    DataSet ds;
    ds.loadPacket(memberPacket({{"A01", "张三", 1, 1.0}, {"A02", "李四", 2, Null}, {"B01", "王五", 5, 3.0},
                                {"B02", "张三", 7, 4.0}}));
    // Starting at record 4 shows two things: a match at 1 to 3 means the search covers rows before
    // the current one, and a failed search must leave the position at 4.
    ds.last();
    LocateOptions opt;
    opt.caseInsensitive = caseInsensitive;
    opt.partialKey = partial;
    QCOMPARE(ds.locate(fields, values, opt), recNo != 0);
    QCOMPARE(ds.recNo(), recNo != 0 ? recNo : 4); // no match: no move
}

void TestDataSet::sortIndexPx()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"1", "bob", 10, 2.0},
                                {"2", Null, 9, Null},
                                {"3", "Alice", 10, 1.0},
                                {"4", "alice", 100, 2.0},
                                {"5", "Carl", Null, 2.0}}));

    struct Case { QString field; bool desc; QStringList order; };
    // Cs holds 10, 9, 10, 100 and NULL. By value that gives 2, 1, 3, 4 after the NULL; as text, 10
    // and 100 would come before 9. Going down, records 1 and 3 with equal keys still stand as 1,
    // 3, so the descending order is not simply the ascending one reversed.
    const QVector<Case> cases = {
        // NULL first; letter case ignored; equal keys keep storage order (stable).
        {"Name", false, {"2", "3", "4", "1", "5"}},
        {"Name", true, {"5", "1", "3", "4", "2"}},
        // Numbers by value, not as text.
        {"Cs", false, {"5", "2", "1", "3", "4"}},
        {"Cs", true, {"4", "1", "3", "2", "5"}},
        {"Money", false, {"2", "3", "1", "4", "5"}},
    };
    for (const Case &c : cases) {
        // On the first pass there is no "px" yet, so removing an unknown index must do nothing.
        ds.deleteIndex("px");
        // The last argument lists the fields that sort downwards; left empty, the index sorts
        // upwards. The index has no effect until setIndexName() picks it.
        ds.addIndex("px", c.field, c.desc ? c.field : QString());
        ds.setIndexName("px");
        QCOMPARE(column(ds, "Hykh"), c.order);
        // Saving ignores the index.
        QCOMPARE(ds.toPacket().rows[0][0], QVariant("1"));
    }

    // Chinese text sorts by pinyin: li < wang < zhang.
    DataSet zh;
    zh.loadPacket(memberPacket({{"1", "张三", 0, 0}, {"2", "李四", 0, 0}, {"3", "王五", 0, 0}}));
    zh.setIndexFieldNames("Name");
    QCOMPARE(column(zh, "Hykh"), (QStringList{"2", "3", "1"}));

    // Clearing the index gives storage order back.
    ds.setIndexName(QString());
    QCOMPARE(column(ds, "Hykh"), (QStringList{"1", "2", "3", "4", "5"}));
    // An unknown index or field is an error at the call that names it, not a silently unsorted
    // dataset.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setIndexName("nope"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.addIndex("bad", "NoSuchField"));
}

void TestDataSet::sortFollowsCurrentAndPost()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"1", "c", 0, 0}, {"2", "a", 0, 0}, {"3", "b", 0, 0}}));
    ds.locate("Hykh", "3");
    // By name the order is 2, 3, 1, so the current record 3 moves from position 3 to 2. What stays
    // is the record, not the position.
    ds.setIndexFieldNames("Name");
    QCOMPARE(ds.asString("Hykh"), QStringLiteral("3")); // same record, new position
    QCOMPARE(ds.recNo(), 2);

    // A posted row takes its place in the order and stays current.
    ds.append();
    ds.setValue("Hykh", "4");
    // "aa" falls between "a" and "b": the row appended at the end moves to position 2 when it is
    // posted.
    ds.setValue("Name", "aa");
    ds.post();
    QCOMPARE(column(ds, "Hykh"), (QStringList{"2", "4", "3", "1"}));
    QCOMPARE(ds.asString("Hykh"), QStringLiteral("4"));

    // Loading with an index active: the index applies to the new rows.
    ds.loadPacket(memberPacket({{"9", "z", 0, 0}, {"8", "y", 0, 0}}));
    QCOMPARE(column(ds, "Hykh"), (QStringList{"8", "9"}));
}

void TestDataSet::filterExpressions_data()
{
    QTest::addColumn<QString>("filter");
    // The expected rows, as 1 to 4 in the order in which filterExpressions() loads them.
    QTest::addColumn<QStringList>("visible");

    QTest::newRow("equal text") << "Name = '张三'" << QStringList{"1"};
    QTest::newRow("equal ignores case") << "Hykh = 'b01'" << QStringList{"3"};
    QTest::newRow("not equal number") << "Money <> 0" << QStringList{"1", "3"};
    // Taken together the two comparisons cover every number, yet record 2 is missing: with NULL
    // neither of them is true.
    QTest::newRow("null never compares") << "Money = 0 or Money <> 0" << QStringList{"1", "3", "4"};
    // The field decides how to compare, so the quoted '5' counts as a number and 5 and 7 pass.
    QTest::newRow("number vs quoted") << "Cs >= '5'" << QStringList{"3", "4"};
    // "and" binds tighter than "or": record 1 passes on Cs = 1 alone. With the parentheses of the
    // next row the name is required too, and record 1 drops out.
    QTest::newRow("and/or precedence") << "Cs = 1 or Cs = 5 and Name = '王五'" << QStringList{"1", "3"};
    QTest::newRow("parentheses") << "(Cs = 1 or Cs = 5) and Name = '王五'" << QStringList{"3"};
    // A01, A02 and B01 contain a 0; the second part then removes A01, whose name begins with 张.
    QTest::newRow("like contains") << "Hykh like '%0%' and not (Name like '张%')" << QStringList{"2", "3"};
    // The underscore stands for one character, so B_1 matches B01.
    QTest::newRow("like one char") << "Hykh like 'B_1'" << QStringList{"3"};
    QTest::newRow("like ignores case") << "[Hykh] LIKE 'a%'" << QStringList{"1", "2"};
    QTest::newRow("not like") << "Hykh not like 'A%'" << QStringList{"3", "4"};
    QTest::newRow("is null") << "Money is null" << QStringList{"2"};
    QTest::newRow("is not null") << "Money IS NOT NULL" << QStringList{"1", "3", "4"};
    QTest::newRow("quote in text") << "Name = 'O''Neil'" << QStringList{"2"};
    // filterLikeContains() gives the whole right side of LIKE, quotes included. Text typed by a
    // user goes through it so that %, and the quote in the next row, count as plain characters.
    QTest::newRow("escaped like") << QString("Name like " + DataSet::filterLikeContains("50%")) << QStringList{"4"};
    QTest::newRow("escaped quote") << QString("Name like " + DataSet::filterLikeContains("'N")) << QStringList{"2"};
    QTest::newRow("empty shows all") << "" << QStringList{"1", "2", "3", "4"};
}

void TestDataSet::filterExpressions()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, visible);
    DataSet ds;
    ds.loadPacket(memberPacket({{"A01", "张三", 1, 1.5}, {"A02", "O'Neil", 2, Null}, {"B01", "王五", 5, -3.0},
                                {"C1", "张三 50%", 7, 0.0}}));
    ds.setFilter(filter);
    ds.setFiltered(true);
    QStringList ids;
    // Turns cards into record numbers. A card that is not in the list would give -1 + 1 = 0, which
    // no row expects.
    for (const QString &card : column(ds, "Hykh"))
        ids << QString::number(QStringList({"A01", "A02", "B01", "C1"}).indexOf(card) + 1);
    QCOMPARE(ids, visible);
    QCOMPARE(ds.toPacket().rows.size(), 4);
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), 4);
}

void TestDataSet::filterRejectsBadTextAndHidesPostedRows()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"1", "a", 1, 0}, {"2", "b", 2, 0}, {"3", "c", 3, 0}}));
    ds.setFilter("Cs > 1");
    ds.setFiltered(true);
    // An open comparison, an open quote, an unknown field, a dangling "and" and an open
    // parenthesis. They are refused when the filter is set, so reading rows never meets a broken
    // filter.
    for (const char *bad : {"Cs >", "Name = 'open", "Nope = 1", "Cs = 1 and", "(Cs = 1"})
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setFilter(QString::fromLatin1(bad)));
    QCOMPARE(ds.filter(), QStringLiteral("Cs > 1")); // previous filter kept
    QCOMPARE(ds.recordCount(), 2);

    // A new row is visible while edited, and hidden once posted if it fails.
    ds.append();
    ds.setValue("Hykh", "4");
    ds.setValue("Cs", 0);
    // Two rows pass the filter, and the new one counts as well although its 0 fails Cs > 1. Hiding
    // it during the edit would take the record away from under the user.
    QCOMPARE(ds.recordCount(), 3);
    ds.post();
    QCOMPARE(column(ds, "Hykh"), (QStringList{"2", "3"}));
    QCOMPARE(ds.toPacket().rows.size(), 4);

    // A predicate combines with the text.
    ds.setFilterPredicate([](const DataSetRecord &r) { return r.asString("Name") != QLatin1String("c"); });
    QCOMPARE(column(ds, "Hykh"), (QStringList{"2"}));
    // Emptying the text leaves the predicate in force. Record 4 has no name, which reads as empty
    // text and so differs from "c".
    ds.setFilter(QString());
    QCOMPARE(column(ds, "Hykh"), (QStringList{"1", "2", "4"}));

    // Case-sensitive mode on request.
    ds.setFilterPredicate({});
    ds.setFilter("Name = 'B'");
    QCOMPARE(ds.recordCount(), 1);
    // Takes effect at once on the filter already set: 'B' no longer equals "b".
    ds.setFilterCaseSensitive(true);
    QCOMPARE(ds.recordCount(), 0);
}

void TestDataSet::sumOverVisibleRows()
{
    DataSet ds;
    Packet p = memberPacket({});
    for (int i = 0; i < 10; ++i)
        p.rows.append({QString::number(i), "", i, 0.1});
    // A row with NULL in both summed fields: it must add nothing and raise no error.
    p.rows.append({"n", "", Null, Null});
    ds.loadPacket(p);
    QCOMPARE(ds.sum("Money"), 1.0); // exactly, not 0.9999999999999999
    QCOMPARE(ds.sum("Cs"), 45.0);
    // Leaves 0 to 4, which add up to 10, and five times 0.1. The NULL row drops out too.
    ds.setFilter("Cs < 5");
    ds.setFiltered(true);
    QCOMPARE(ds.sum("Cs"), 10.0);
    QCOMPARE(ds.sum("Money"), 0.5);
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.sum("Nope"));
}

void TestDataSet::disableControlsSendsOneReset()
{
    DataSet ds;
    ds.createDataSet(memberFields());
    // The spies are set up after createDataSet(), so its own signals are not in the counts.
    QSignalSpy resets(&ds, &DataSet::dataReset);
    QSignalSpy inserted(&ds, &DataSet::rowInserted);
    QSignalSpy current(&ds, &DataSet::currentChanged);
    ds.disableControls();
    // The calls nest: after two of them, the first enableControls() still sends nothing and the
    // second sends the reset.
    ds.disableControls();
    for (int i = 0; i < 5; ++i)
        ds.appendRecord({QString::number(i)});
    ds.enableControls();
    QCOMPARE(resets.count(), 0);
    ds.enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserted.count(), 0);
    // Five appended rows are reported as one change of the current record. Its argument counts
    // from 0, so the fifth row is 4 where recNo() would say 5.
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().at(0).toInt(), 4);
    // Nothing changed: no reset.
    ds.disableControls();
    ds.enableControls();
    QCOMPARE(resets.count(), 1);
}

void TestDataSet::modelFollowsDataSet()
{
    DataSet ds;
    ds.loadPacket(memberPacket({{"1", "b", 2, 1.0}, {"2", "a", 1, 2.0}, {"3", "c", 3, 3.0}}));
    DataSetModel model(&ds);
    // Stays attached for the rest of the test and checks the model's signals and indexes at each
    // change, so an inconsistent insertion or removal fails the test even without a check of its
    // own.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // One added record must arrive as one inserted row; a reset would make a view lose its
    // selection and scroll position.
    ds.appendRecord({"4", "d", 4, 4.0});
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("d"));

    ds.first();
    ds.deleteRecord();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("2"));

    // Title-click sort through the model: the "px" index.
    model.sort(1, Qt::DescendingOrder);
    // The model sorts by setting an index on the dataset, so navigation and view share one order.
    // The names left are a, c and d, and d comes first going down.
    QCOMPARE(ds.indexName(), QStringLiteral("px"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("d"));
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("a"));

    // A chosen list of columns; a value edited in the dataset shows at once.
    model.setColumns({"Name", "Money"}, {"会员姓名", "余额"});
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("会员姓名"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ds.first();
    ds.edit();
    ds.setValue("Money", 7.5);
    // The change is announced when the value is set, before post(). Amounts are shown with two
    // decimals, hence "7.50".
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("7.50"));
    ds.post();

    // Loading a new packet with other fields: the columns follow by name.
    Packet other;
    // Name and Money have changed places. Model column 0 must still show Name; a column tied to a
    // field's number would show the amount.
    other.fields = {{"Money", FieldType::Currency, 0}, {"Name", FieldType::String, 10}};
    other.rows = {{1.0, "x"}};
    ds.loadPacket(other);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("x"));
    ds.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestDataSet::modelDisplayAndSelection()
{
    DataSet ds;
    ds.loadPacket({{{"N", FieldType::String, 5}, {"On", FieldType::Boolean, 0}, {"F", FieldType::Float, 0},
                    {"C", FieldType::Currency, 0}},
                   {{"a", true, 0.125, 3.0}, {"b", false, 2.0, Null}, {"c", Null, Null, 1.005}}});
    // The model works on a pointer to the dataset, so it is declared later and is destroyed first.
    DataSetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // A float is shown as it is, an amount with two decimals, and a NULL amount as an empty cell
    // rather than 0.00.
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("0.125"));
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("3.00"));
    QCOMPARE(model.index(1, 3).data().toString(), QString());
    model.setBooleanAsText(true);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("否"));
    // Answers only for the display text of field N. For other fields and roles it returns an
    // invalid QVariant, which stands for no answer of its own.
    model.setDisplayFunction([](const FieldDef &f, const QVariant &v, int role) {
        return f.name == QLatin1String("N") && role == Qt::DisplayRole ? QVariant(v.toString().toUpper()) : QVariant();
    });
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("C"));

    // Read-only unless asked.
    QVERIFY(!model.setData(model.index(0, 0), "z"));
    model.setEditable(true);
    // A cell edit through the model makes that row current, writes the value and posts it. That is
    // why the dataset is back in Browse at record 2.
    QVERIFY(model.setData(model.index(1, 0), "z"));
    QCOMPARE(ds.state(), DataSet::State::Browse);
    QCOMPARE(ds.recNo(), 2);
    QCOMPARE(ds.asString("N"), QStringLiteral("z"));
    // A value that cannot be converted gives false instead of an exception, and no half-open edit
    // is left behind.
    QVERIFY(!model.setData(model.index(1, 2), "not a number"));
    QCOMPARE(ds.state(), DataSet::State::Browse);

    // The view's current row and the dataset's current row follow each other.
    QItemSelectionModel selection(&model);
    // Binding brings the selection to the dataset's current record at once: recNo 2 is row 1.
    // Later moves on either side carry the other along.
    model.bindSelection(&selection);
    QCOMPARE(selection.currentIndex().row(), 1);
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(ds.recNo(), 3);
    ds.first();
    QCOMPARE(selection.currentIndex().row(), 0);
    // With no rows there is no current record, so the selection must let go of its index rather
    // than point at a row that is gone.
    ds.emptyDataSet();
    QVERIFY(!selection.currentIndex().isValid());
}

// QItemSelectionModel belongs to Qt Core, so even the selection test runs without a GUI
// application or a display.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
