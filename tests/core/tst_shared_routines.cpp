// The shared routines that need no server: amounts in capitals, date-time
// texts, the long-absence notice, the staff IN list of a combo box, and the
// category trees with their key lists.

#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "platform/base/Clock.h"
#include "platform/base/data/DataSet.h"
#include "tests/support/ClientStateFixture.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A goods tree: root 00000001 with 02 (children 04, 05 -> 06) and 03.
DataSet *goodsClasses(QObject *parent, const QVector<QVariantList> &rows)
{
    // The data set belongs to the parent, here the test object, so the tests can pass it on by
    // reference and never delete it.
    auto *ds = new DataSet(parent);
    ds->createDataSet({{QStringLiteral("ID"), FieldType::Integer},
                       {QStringLiteral("Father_Num"), FieldType::String, 8},
                       {QStringLiteral("Child_Num"), FieldType::String, 8},
                       {QStringLiteral("NoteName"), FieldType::String, 50}});
    for (const QVariantList &r : rows)
        ds->appendRecord(r);
    return ds;
}

// The rows are deliberately untidy: one caption has blanks around it, one key has a trailing
// blank, and row 6 comes before its parent, row 5. A filler that reads the rows once from top to
// bottom, or compares keys untrimmed, would lose a node.
const QVector<QVariantList> SampleTree = {
    {1, u"0"_qs, u"00000001"_qs, u"全部商品"_qs},
    {2, u"00000001"_qs, u"00000002"_qs, u" 饮料 "_qs},
    {3, u"00000001"_qs, u"00000003"_qs, u"器材"_qs},
    {4, u"00000002"_qs, u"00000004"_qs, u"果汁"_qs},
    {6, u"00000005"_qs, u"00000006"_qs, u"苏打水"_qs}, // stored before its parent
    {5, u"00000002"_qs, u"00000005 "_qs, u"水"_qs},
};

// Returns null when no node has the key, so callers check the result where a missing node is the
// point of the test.
QTreeWidgetItem *findNum(QTreeWidget &tree, const QString &num)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (NodeNum(*it) == num)
            return *it;
    return nullptr;
}

// The tree as text: "caption(children)", depth first.
QString shape(const QTreeWidgetItem *node)
{
    QString s = node->text(0);
    if (node->childCount() == 0)
        return s;
    QStringList kids;
    for (int i = 0; i < node->childCount(); ++i)
        kids << shape(node->child(i));
    return s + QLatin1Char('(') + kids.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

class TstSharedRoutines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test and every data row, so the time that lftx fixes doesn't carry over
    // into later tests.
    void cleanup() { Clock::reset(); }

    // Each digit is written with its unit, zeros included, down to the last cent place: 1205.5
    // reads as 1 thousand, 2 hundred, 0 ten, 5 yuan, 5 tenths, 0 hundredths.
    void upperMoney_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1205.5") << 1205.5 << u"壹仟贰佰零拾伍元伍角零分整"_qs;
        QTest::newRow("zero") << 0.0 << u"零元零角零分整"_qs;
        QTest::newRow("100") << 100.0 << u"壹佰零拾零元零角零分整"_qs;
        QTest::newRow("0.05") << 0.05 << u"零元零角伍分整"_qs;
        QTest::newRow("negative") << -36.8 << u"负叁拾陆元捌角零分整"_qs;
        // Rounding to two decimals comes before the digits are split: 9.996 becomes 10.00 and so
        // gains a tens place.
        QTest::newRow("rounded to the fen") << 9.996 << u"壹拾零元零角零分整"_qs;
        // The sign is decided after rounding. -0.001 becomes 0.00, and the word for minus must not
        // appear in front of zero.
        QTest::newRow("negative that rounds to zero") << -0.001 << u"零元零角零分整"_qs;
        QTest::newRow("every unit") << 987654321098.76
                                    << u"玖仟捌佰柒拾陆亿伍仟肆佰叁拾贰万壹仟零佰玖拾捌元柒角陆分整"_qs;
        // The units cover twelve digits before the decimal point. This amount has thirteen, so its
        // first digit stands alone in front.
        QTest::newRow("a trillion: top digit without unit") << 1000000000000.0
                                                            << u"壹零仟零佰零拾零亿零仟零佰零拾零万零仟零佰零拾零元零角零分整"_qs;
        QTest::newRow("not a number") << qQNaN() << QString();
    }
    void upperMoney()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(UpperMoney(amount), expected);
    }

    // The form accepted is year-month-day with an optional time after one blank. Fields may be
    // short and seconds may be missing. Other separators, impossible dates, hour 24 and trailing
    // characters are all refused.
    void changeDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: refused
        QTest::newRow("date: midnight") << u"2000-01-01"_qs << QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        QTest::newRow("date and time") << u"2024-02-29 23:59:58"_qs << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58));
        QTest::newRow("short fields") << u"2024-3-5 7:05"_qs << QDateTime(QDate(2024, 3, 5), QTime(7, 5));
        QTest::newRow("slashes") << u"2000/01/01"_qs << QDateTime();
        QTest::newRow("day first") << u"01-01-2000"_qs << QDateTime();
        QTest::newRow("no such day") << u"2023-02-29"_qs << QDateTime();
        QTest::newRow("no such hour") << u"2023-02-01 24:00:00"_qs << QDateTime();
        QTest::newRow("T separator") << u"2023-02-01T10:00:00"_qs << QDateTime();
        QTest::newRow("trailing text") << u"2023-02-01 10:00:00x"_qs << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }
    void changeDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // An invalid expected value marks a row that must be refused. ChangeDateTime then throws
        // EConvertError and returns no replacement date.
        if (expected.isValid())
            QCOMPARE(ChangeDateTime(text), expected);
        else
            QVERIFY_THROWS_EXCEPTION(EConvertError, ChangeDateTime(text));
    }

    void lftx_data()
    {
        QTest::addColumn<QString>("lastVisit");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never came") << QString() << 0 << QString();
        // The visit at 08:00 lies after the fixed time of 07:00 on the same day and still counts
        // as 0 days ago, because only the dates are compared.
        QTest::newRow("threshold 0, came today") << u"2024-05-15 08:00:00"_qs << 0 << u"离上次来访已经超过0天！"_qs;
        // From 16 April to 15 May is 29 days, one below the threshold, so no notice is given.
        QTest::newRow("one day short") << u"2024-04-16"_qs << 30 << QString();
        // 29 and a half days have passed by the clock, but the dates are 30 days apart, and
        // reaching the threshold is enough.
        QTest::newRow("at the threshold") << u"2024-04-15 19:00:00"_qs << 30 << u"离上次来访已经超过30天！"_qs;
        QTest::newRow("past it") << u"2024-01-01"_qs << 30 << u"离上次来访已经超过135天！"_qs;
        QTest::newRow("short date form") << u"2024-4-1 9:00"_qs << 30 << u"离上次来访已经超过44天！"_qs;
        // A text that is no date gives no notice and, unlike ChangeDateTime, raises no exception.
        QTest::newRow("not a date") << u"unknown"_qs << 0 << QString();
    }
    void lftx()
    {
        QFETCH(QString, lastVisit);
        QFETCH(int, threshold);
        QFETCH(QString, expected);
        Clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(7, 0)));
        QCOMPARE(Get_Lftx(lastVisit, threshold), expected);
        ClientStateFixture keep;
        Xtcs_Lftx = threshold;
        // The form with one argument takes its threshold from the global Xtcs_Lftx and must give
        // the same answer as the explicit form above.
        QCOMPARE(Get_Lftx(lastVisit), expected);
    }

    void textLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // A break at the very end closes the last line and does not open an empty one, while an
        // empty line between two others is kept.
        QTest::newRow("CR LF, final break") << u"现金\r\n银行卡\r\n"_qs << QStringList{u"现金"_qs, u"银行卡"_qs};
        QTest::newRow("LF and CR") << u"a\nb\rc"_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
        QTest::newRow("empty line inside kept") << u"a\r\n\r\nb"_qs << QStringList{u"a"_qs, QString(), u"b"_qs};
        QTest::newRow("empty") << QString() << QStringList();
    }
    void textLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(TextLines(text), expected);
    }

    // The result goes between the brackets of an SQL IN. When no name is left, it is a quoted
    // placeholder and not an empty text, since an empty list would be a syntax error. The entry
    // for all staff is not passed on as a name.
    void selectYgxx_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no item") << QStringList() << u"'无'"_qs;
        QTest::newRow("only the all entry") << QStringList{u"所有员工"_qs} << u"'无'"_qs;
        QTest::newRow("one name") << QStringList{u"所有员工"_qs, u"张三"_qs} << u"'张三'"_qs;
        QTest::newRow("names, quote doubled") << QStringList{u"所有员工"_qs, u"张三"_qs, u"O'Neil"_qs}
                                              << u"'张三','O''Neil'"_qs;
    }
    void selectYgxx()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, expected);
        QComboBox combo;
        combo.addItems(items);
        QCOMPARE(Get_SelectYgxx(&combo), expected);
    }

    void fillTreeFollowsParentsInStoredOrder()
    {
        QTreeWidget tree;
        DataSet *ds = goodsClasses(this, SampleTree);
        ds->setFilter(QStringLiteral("ID = 3")); // the caller's filter does not limit the tree
        ds->setFiltered(true);
        Fill_Tree_View(QStringLiteral("0"), nullptr, *ds, &tree);
        QCOMPARE(tree.topLevelItemCount(), 1);
        // Siblings keep their stored order, and row 6 hangs under row 5 although it was stored
        // earlier. The blanks around the second caption are gone.
        QCOMPARE(shape(tree.topLevelItem(0)), u"全部商品(饮料(果汁 水(苏打水)) 器材)"_qs);
        QTreeWidgetItem *water = findNum(tree, QStringLiteral("00000005"));
        QVERIFY(water); // key trimmed
        QCOMPARE(NodeData(water)->Auto_ID, 5);
        QCOMPARE(NodeData(water)->Caption, u"水"_qs);
        // The branch of 00000002 is completed before its sibling 00000003 is made, so the latter
        // is the last node and stays in the shared SystemCell fields.
        QCOMPARE(NodeNum(SystemCell::Node), u"00000003"_qs); // the last node made
        QCOMPARE(SystemCell::P_Node, NodeData(SystemCell::Node));
        QVERIFY(tree.updatesEnabled());
    }

    // Row 3 uses the root's key again below node 2 and would recurse without end if followed. Row
    // 4 is its own parent and can't be reached from key 0. Both are left out and the rest of the
    // tree is built.
    void fillTreeSkipsCycles()
    {
        QTreeWidget tree;
        DataSet *ds = goodsClasses(this, {{1, u"0"_qs, u"00000001"_qs, u"根"_qs},
                                          {2, u"00000001"_qs, u"00000002"_qs, u"a"_qs},
                                          {3, u"00000002"_qs, u"00000001"_qs, u"loop"_qs},
                                          {4, u"00000003"_qs, u"00000003"_qs, u"self"_qs}});
        Fill_Tree_View(QStringLiteral("0"), nullptr, *ds, &tree);
        QCOMPARE(shape(tree.topLevelItem(0)), u"根(a)"_qs);
    }

    void keyListsOfANodeAndItsDescendants()
    {
        QTreeWidget tree;
        Fill_Tree_View(QStringLiteral("0"), nullptr, *goodsClasses(this, SampleTree), &tree);
        QTreeWidgetItem *drinks = findNum(tree, QStringLiteral("00000002"));
        // GetString lists the descendants without the node itself and puts a comma before each
        // key, so the list can be appended to another one. A leaf or a null node gives an empty
        // text.
        QCOMPARE(GetString(drinks), u",'00000004','00000005','00000006'"_qs);
        QCOMPARE(GetString(findNum(tree, QStringLiteral("00000004"))), QString());
        QCOMPARE(GetString(nullptr), QString());

        // The goods filter: descendants, then the node itself; none for the root.
        QCOMPARE(GoodsClassSelectID(drinks), u",'00000004','00000005','00000006','00000002'"_qs);
        // The condition drops the leading comma of the list, which would otherwise be invalid
        // inside the brackets.
        QCOMPARE(GoodsClassCondition(QStringLiteral("Goods_Lx"), GoodsClassSelectID(findNum(tree, QStringLiteral("00000005")))),
                 u"Goods_Lx in ('00000006','00000005')"_qs);
        // The root stands for all goods, so it selects no keys, and an empty selection in turn
        // gives an empty condition, not an IN with nothing in it.
        QCOMPARE(GoodsClassSelectID(tree.topLevelItem(0)), QString());
        QCOMPARE(GoodsClassCondition(QStringLiteral("Goods_Lx"), QString()), QString());
    }

    void treeCopiesShareTheirRecords()
    {
        QTreeWidget tree, copy;
        Fill_Tree_View(QStringLiteral("0"), nullptr, *goodsClasses(this, SampleTree), &tree);
        // clone() copies the item with its whole subtree, but the copied items point to the same
        // records, as the comparison of NodeData below shows.
        copy.addTopLevelItem(tree.topLevelItem(0)->clone());
        QTreeWidgetItem *a = findNum(tree, QStringLiteral("00000004"));
        QTreeWidgetItem *b = findNum(copy, QStringLiteral("00000004"));
        QVERIFY(a && b && a != b);
        QCOMPARE(NodeData(a), NodeData(b));
        // Destroys the original items. The records must not be freed with them, because the copy
        // still reads its captions and keys from there.
        tree.clear(); // the copy's records stay alive
        QCOMPARE(NodeData(b)->Caption, u"果汁"_qs);
    }
};

// Combo boxes and tree widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(TstSharedRoutines)
#include "tst_shared_routines.moc"
