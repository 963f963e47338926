// The goods list page and the goods dialog against a real server: new
// categories numbered from the table's identity (and the insert as the
// arbiter when two desks numbered alike), renaming and deleting categories,
// the category filter, the search, disabling, re-typing dropped rows, the
// dialog's save and its refusals, and a delete refused for an item with
// history.

#include "backoffice/backoffice.h"
#include "backoffice/goods/p_Spgl.h"
#include "backoffice/goods/p_Spgl_Spxx.h"
#include "backoffice/goods/p_Spgl_SpxxAdd.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/SystemCell.h"
#include "core/public/Permissions.h"
#include "core/deskshell/p_Ys_Set.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {


// Walks the whole tree, nested nodes included, and returns null when no node has the number.
// deleteCategories relies on that null to see that a node is gone.
QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &num)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeNum(*it) == num)
            return *it;
    return nullptr;
}

// Sorted, so a comparison does not depend on the order in which the server returns the rows. It
// moves the caller's data set and leaves it on its last row.
QStringList ids(DataSet &ds)
{
    QStringList out;
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        out << ds.asString(QStringLiteral("Goods_ID"));
    }
    out.sort();
    return out;
}

} // namespace

// The slots run in the order they are declared and build on each other's rows.
// newCategoryFromIdentity leaves category 00000043, which deleteCategories removes; dropThreeRows
// moves A1 to A3 out of the categories that filterSearchAndDisable filters by;
// deleteRefusedWithHistory removes A3 for good. A new test belongs where the rows it needs still
// exist.
class TstGoodsList : public QObject {
    Q_OBJECT
    TestServer server;
    // Records the messages and also answers questions: an answer has to be pushed before the call
    // that asks.
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        // The details matter to later tests. 41 is the highest ID, so the next category is number
        // 42. B1 has an apostrophe in its name for the search and a stock change that blocks its
        // deletion. B2 is stopped, so the list leaves it out.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods_Class (ID, Father_Num, Child_Num, NoteName) values (2, '00000001', '00000002', '饮料'),"
            "(3, '00000002', '00000003', '果汁'), (4, '00000002', '00000004', '茶'), (41, '00000001', '00000041', '器材');"
            "insert into Goods (Goods_ID, Goods_Mc, Goods_Mcjm, Goods_Lx, Goods_Kcsp, Goods_zt) values "
            "('A1', '橙汁', 'cz', '00000003', 0, 1), ('A2', '绿茶', 'lc', '00000004', 0, 1), ('A3', '可乐', 'kl', '00000002', 0, 1),"
            "('B1', 'O''Neil垫', 'oneild', '00000041', 0, 1), ('B2', '旧垫', 'jd', '00000041', 0, 0);"
            "insert into StockChange (Goods_ID, Chain_ID, zt, sl) values ('B1', '01', 2, 1)"), Saving::background()));
    }
    void init() { sink.clear(); }
    // Runs after every test, even a failed one. The runner set in dialogUnitListEditor refers to
    // local variables of that test, so it must not stay installed once the test returns.
    void cleanup() { lists::setDialogRunner({}); }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void newCategoryFromIdentity()
    {
        TF_Spgl_Spxx page;
        QTreeWidget *tree = page.tree();
        // The current node becomes the parent of the new category, which is why the row is looked
        // up with Father_Num 00000041 below.
        tree->setCurrentItem(nodeNamed(tree, QStringLiteral("00000041")));
        page.AddCategory();
        QTreeWidgetItem *made = tree->currentItem();
        // The identity stands at 41 after the setup, so the new number is 42, padded with zeros to
        // eight digits.
        QCOMPARE(NodeNum(made), QStringLiteral("00000042"));
        QCOMPARE(made->text(0), QStringLiteral("新类型"));
        QCOMPARE(queryValue(QStringLiteral("select NoteName from Goods_Class where Child_Num='00000042' and Father_Num='00000041'")).toString(),
                 QStringLiteral("新类型"));
        // The node carries the ID the table gave its row, so it matches the database without the
        // tree being read again.
        QCOMPARE(NodeData(made)->Auto_ID, queryValue(QStringLiteral("select ID from Goods_Class where Child_Num='00000042'")).toInt());

        // Renamed: the real row.
        page.RenameCategory(QStringLiteral("瑜伽砖"));
        QCOMPARE(queryValue(QStringLiteral("select NoteName from Goods_Class where Child_Num='00000042'")).toString(), QStringLiteral("瑜伽砖"));
        QCOMPARE(made->text(0), QStringLiteral("瑜伽砖"));

        // Another desk took the next number meanwhile (its row came in under
        // an older identity): the insert is refused and no node stays.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Goods_Class (ID, Father_Num, Child_Num, NoteName) values (5, '00000001', '00000043', '别人的')"), Saving::background()));
        // Drops the earlier messages, so last() below can come from the refused insert alone.
        sink.clear();
        // Counted before the attempt. The new node would be a child of the root, so an unchanged
        // count shows that none was left behind.
        const int nodes = tree->topLevelItem(0)->childCount();
        tree->setCurrentItem(tree->topLevelItem(0));
        page.AddCategory();
        QCOMPARE(sink.last().text, QStringLiteral("添加类型失败!"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), nodes);
        // The one row is the other desk's; the refused insert added no second one with the same
        // number.
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Goods_Class where Child_Num='00000043'")).toInt(), 1);
    }

    void failedIdentityReadMakesNothing()
    {
        TF_Spgl_Spxx page;
        QTreeWidget *tree = page.tree();
        tree->setCurrentItem(tree->topLevelItem(0));
        const int nodes = tree->topLevelItem(0)->childCount();
        // The page has already filled its tree, so the failure hits the reading of the identity
        // and not the opening of the page.
        server.stop();
        page.AddCategory();
        // The server has to be back before the checks, since the count in the table is read
        // through it.
        QVERIFY(server.restart());
        QCOMPARE(sink.last().text, QStringLiteral("添加类型失败!"));
        QCOMPARE(tree->topLevelItem(0)->childCount(), nodes);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Goods_Class where Child_Num='00000044'")).toInt(), 0);
    }

    void deleteCategories()
    {
        TF_Spgl_Spxx page;
        QTreeWidget *tree = page.tree();
        const QStringList asked{QStringLiteral("是否要删除该类型?")};
        // Both nodes have categories below them, and the root gets the message about those before
        // the one about being the root.
        for (const char *num : {"00000002", "00000001"}) {
            tree->setCurrentItem(nodeNamed(tree, QString::fromLatin1(num)));
            // Cleared in each round so that texts().first() is the question asked in this round.
            sink.clear();
            // The answer is queued beforehand because the question is asked inside DeleteCategory.
            // The refusal comes after the question, even when the operator says yes.
            sink.pushAnswer(MsgYes);
            page.DeleteCategory();
            QCOMPARE(sink.texts().first(), asked.first());
            // The root has categories below it: refused for them first.
            QCOMPARE(sink.last().text, QStringLiteral("该类型下有子类型不能删除!"));
        }
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Goods_Class where Child_Num in ('00000001','00000002')")).toInt(), 2);
        // The root alone.
        QTreeWidgetItem *root = nodeNamed(tree, QStringLiteral("00000001"));
        // Takes the children out of the widget alone; their rows stay in the table. The refusal
        // then changes to the one for the root itself, so the check for categories below looks at
        // the tree and not at the database.
        const QList<QTreeWidgetItem *> below = root->takeChildren();
        tree->setCurrentItem(root);
        sink.pushAnswer(MsgYes);
        page.DeleteCategory();
        QCOMPARE(sink.last().text, QStringLiteral("该类型不能删除!"));
        // The children go back under the root so that the next lookup can find 00000043 among
        // them.
        root->addChildren(below);
        // This is the row newCategoryFromIdentity inserted for the other desk. It has nothing
        // below it and no goods, so the deletion goes through in both the tree and the table.
        tree->setCurrentItem(nodeNamed(tree, QStringLiteral("00000043")));
        sink.pushAnswer(MsgYes);
        page.DeleteCategory();
        QVERIFY(!nodeNamed(tree, QStringLiteral("00000043")));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Goods_Class where Child_Num='00000043'")).toInt(), 0);
    }

    void filterSearchAndDisable()
    {
        TF_Spgl_Spxx page;
        QTreeWidget *tree = page.tree();
        // Choosing a category takes in everything below it: A1 lies in 00000003, A2 in 00000004
        // and A3 in 00000002 itself.
        page.SelectNode(nodeNamed(tree, QStringLiteral("00000002")));
        // The quoted numbers form a list with a comma in front of each one, the categories below
        // first and the chosen node last.
        QCOMPARE(page.state().selectID, QStringLiteral(",'00000003','00000004','00000002'"));
        QCOMPARE(ids(page.CDS_Spxx), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}));
        page.SelectNode(nodeNamed(tree, QStringLiteral("00000001")));
        // The root stands for all goods, so no filter is kept.
        QVERIFY(page.state().selectID.isEmpty());
        QCOMPARE(page.CDS_Spxx.recordCount(), 4); // B2 is disabled

        // The apostrophe would end the SQL text early if it were not doubled, and the query would
        // fail instead of finding B1.
        page.SetSearch(QStringLiteral("O'Neil"));
        page.Query();
        QCOMPARE(ids(page.CDS_Spxx), QStringList{QStringLiteral("B1")});

        // Disabled, then usable again.
        page.ToggleDisabled();
        QCOMPARE(queryValue(QStringLiteral("select Goods_zt from Goods where Goods_ID='B1'")).toInt(), 0);
        QCOMPARE(page.CDS_Spxx.value(QStringLiteral("Goods_zt")).toBool(), false);
        page.ToggleDisabled();
        QCOMPARE(queryValue(QStringLiteral("select Goods_zt from Goods where Goods_ID='B1'")).toInt(), 1);

        // Another desk stopped it since the list showed it in use: stopping
        // it here too leaves it stopped.
        QVERIFY(Exec_SQL(QStringLiteral("update Goods set Goods_zt=0 where Goods_ID='B1'"), Saving::background()));
        // The list still shows B1 in use while the table already has 0. The page writes the state
        // the operator asked for; if it flipped the stored value instead, 0 would turn into 1 and
        // the item would be in use again.
        page.ToggleDisabled();
        QCOMPARE(queryValue(QStringLiteral("select Goods_zt from Goods where Goods_ID='B1'")).toInt(), 0);
        QCOMPARE(page.CDS_Spxx.value(QStringLiteral("Goods_zt")).toBool(), false);
        // The list now shows the item as stopped, so this call puts it back in use. Later tests
        // find B1 that way.
        page.ToggleDisabled();
        QCOMPARE(queryValue(QStringLiteral("select Goods_zt from Goods where Goods_ID='B1'")).toInt(), 1);
    }

    void dropThreeRows()
    {
        TF_Spgl_Spxx page;
        // Finds A1, A2 and A3 and none of the B items.
        page.SetSearch(QStringLiteral("A"));
        page.Query();
        QCOMPARE(page.CDS_Spxx.recordCount(), 3);
        auto *view = page.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->view();
        // The drop applies to the selected rows, so all three are selected first.
        view->selectAll();
        page.DropOnNode(nodeNamed(page.tree(), QStringLiteral("00000041")));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Goods where Goods_Lx='00000041' and Goods_ID like 'A%'")).toInt(), 3);
        // The test does not query again, so the names seen here are what the drop left in the
        // list. Each row is checked, not just the current one.
        for (int i = 0; i < 3; ++i) {
            page.CDS_Spxx.moveTo(i);
            QCOMPARE(page.CDS_Spxx.asString(QStringLiteral("NoteName")), QStringLiteral("器材"));
        }
    }

    void dialogSaveAndRefusals()
    {
        TF_Spgl_Spxx page;
        // A new item: the proposed number; a duplicate keeps the dialog open.
        {
            // The first value tells a new item from a change. A new one has no list row, hence the
            // null, and the page's tree supplies the categories.
            TF_Spgl_SpxxAdd dlg({true, nullptr, page.tree()});
            // None of the seeded numbers consists of digits alone, and the proposal starts at
            // 00001.
            QCOMPARE(dlg.form().id, QStringLiteral("00001"));
            dlg.SaveClick();
            QCOMPARE(sink.last().text, QStringLiteral("商品类型不能为空，请重新输入！"));
            dlg.OpenTypePicker();
            dlg.findChild<QTreeWidget *>(QStringLiteral("RzTreeView1"))->setCurrentItem(
                nodeNamed(dlg.findChild<QTreeWidget *>(QStringLiteral("RzTreeView1")), QStringLiteral("00000003")));
            // Takes the node chosen in the picker's own tree, not the one current on the page.
            dlg.PickType();
            QCOMPARE(dlg.form().category, QStringLiteral("00000003"));
            // The boxes take no more than the goods packet's fields.
            for (const auto &[box, size] : {std::pair{"AdvEdit_Spid", 20}, {"AdvEdit_Spmc", 50}, {"AdvEdit_Bz", 100}}) {
                auto *e = dlg.findChild<QLineEdit *>(QLatin1String(box));
                // Typed key by key, as an operator would, with ten characters more than fit: 30
                // for the number box, of which it ends up holding 20.
                QTest::keyClicks(e, QString(size + 10, QLatin1Char('x')));
                QCOMPARE(e->text().size(), size);
            }
            // Clears the filling from the remark. The number and name boxes are overwritten right
            // after.
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Bz"))->clear();
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Spid"))->setText(QStringLiteral("A1"));
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Spmc"))->setText(QStringLiteral("苹果汁"));
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Kcsl"))->setText(QStringLiteral("12"));
            dlg.SaveClick();
            QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！商品编码[A1]已经存在，请重新输入！"));
            // Rejected is also the value a dialog starts with, so this says that the refused save
            // did not close it with success.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            // Changing the number is enough for the second try; the category, name and stock
            // entered before are still in place.
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Spid"))->setText(QStringLiteral("A9"));
            dlg.SaveClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='A9'")).toDouble(), 12.0);

        // A change of it as a service: number kept, no stock sent.
        page.SetSearch(QStringLiteral("A9"));
        page.Query();
        {
            // A change is opened on the current row of the list, which the search has narrowed to
            // A9.
            TF_Spgl_SpxxAdd dlg({false, &page.CDS_Spxx, page.tree()});
            // The number identifies the item in the database, so a change must not alter it.
            QVERIFY(!dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Spid"))->isEnabled());
            QCOMPARE(dlg.form().categoryName, QStringLiteral("果汁"));
            // A service takes its price from the second box. That is why 8 is typed there and ends
            // up in Goods_Xsje.
            dlg.findChild<QRadioButton *>(QStringLiteral("RadioButton_Kcsp2"))->setChecked(true);
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Xsje2"))->setText(QStringLiteral("8"));
            dlg.SaveClick();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(queryValue(QStringLiteral("select Goods_Kcsp from Goods where Goods_ID='A9'")).toInt(), 1);
        QCOMPARE(queryValue(QStringLiteral("select Goods_Xsje from Goods where Goods_ID='A9'")).toDouble(), 8.0);
        // The 12 booked with the new item stays: turning it into a service does not touch the
        // stock row.
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='A9'")).toDouble(), 12.0);
    }

    // Enter moves through the dialog as the operator types: from the unit
    // to the price of the kind chosen, from the barcode and the service's
    // price to the remark, from the other boxes to the next one; in the
    // remark it saves.
    void dialogEnterMovesOn()
    {
        TF_Spgl_Spxx page;
        TF_Spgl_SpxxAdd dlg({true, nullptr, page.tree()});
        dlg.show();
        // The window has to be on screen first, or the moves of the focus could not be relied on.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto box = [&](const char *name) { return dlg.findChild<QWidget *>(QString::fromLatin1(name)); };
        // Puts the focus in the named box, presses Enter there and returns the name of the box
        // that has the focus afterwards, or an empty text when none has it.
        auto enterIn = [&](const char *name) {
            box(name)->setFocus();
            QTest::keyClick(box(name), Qt::Key_Return);
            return dlg.focusWidget() ? dlg.focusWidget()->objectName() : QString();
        };
        QCOMPARE(enterIn("AdvEdit_Spid"), QStringLiteral("AdvEdit_Spmc"));
        QCOMPARE(enterIn("AdvEdit_Spmc"), QStringLiteral("AdvComboBox_Dw"));
        QCOMPARE(enterIn("AdvComboBox_Dw"), QStringLiteral("AdvEdit_Jhje"));
        QCOMPARE(enterIn("AdvEdit_Jhje"), QStringLiteral("AdvEdit_Xsje1"));
        QCOMPARE(enterIn("AdvEdit_Xsje1"), QStringLiteral("AdvEdit_Kcsl"));
        QCOMPARE(enterIn("AdvEdit_Kcsl"), QStringLiteral("AdvEdit_Tm"));
        QCOMPARE(enterIn("AdvEdit_Tm"), QStringLiteral("AdvEdit_Bz"));
        // Choosing the service changes where Enter leads from the unit box: to the second sale
        // price instead of the purchase price.
        QTest::mouseClick(dlg.findChild<QRadioButton *>(QStringLiteral("RadioButton_Kcsp2")), Qt::LeftButton);
        QCOMPARE(enterIn("AdvComboBox_Dw"), QStringLiteral("AdvEdit_Xsje2"));
        QCOMPARE(enterIn("AdvEdit_Xsje2"), QStringLiteral("AdvEdit_Bz"));
        // Passing through the boxes must not have opened the category picker.
        QVERIFY(!dlg.findChild<QWidget *>(QStringLiteral("Panel_Lx"))->isVisible());
        // Enter in the remark starts the save. No category was chosen, so the refusal below is the
        // sign that it did.
        enterIn("AdvEdit_Bz");
        QCOMPARE(sink.last().text, QStringLiteral("商品类型不能为空，请重新输入！"));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // The unit button opens the goods units' list editor; after its save
    // the list offers the new units and the box keeps what was typed.
    // The category picker opens under its row and, closed by a pick or by
    // 取消, gives its room back: the dialog is as tall as before.
    void dialogShrinksWhenThePickerCloses()
    {
        TF_Spgl_Spxx page;
        TF_Spgl_SpxxAdd dlg({true, nullptr, page.tree()});
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The height with the picker closed, which both ways of closing have to restore exactly.
        const int closed = dlg.height();
        auto *tree = dlg.findChild<QTreeWidget *>(QStringLiteral("RzTreeView1"));
        for (const char *closeBy : {"Button_LxCancel", "Button_LxOk"}) {
            QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("Button_Lx")), Qt::LeftButton);
            // The new size is worked out through posted events, so these have to run before the
            // height is read; the same holds after closing.
            QCoreApplication::processEvents();
            QVERIFY2(dlg.height() > closed, closeBy);
            tree->setCurrentItem(nodeNamed(tree, QStringLiteral("00000003")));
            QTest::mouseClick(dlg.findChild<QPushButton *>(QLatin1String(closeBy)), Qt::LeftButton);
            QCoreApplication::processEvents();
            QCOMPARE(dlg.height(), closed);
        }
    }

    void dialogUnitListEditor()
    {
        TF_Spgl_Spxx page;
        TF_Spgl_SpxxAdd dlg({true, nullptr, page.tree()});
        auto *units = dlg.findChild<QComboBox *>(QStringLiteral("AdvComboBox_Dw"));
        // A unit that is not in the list saved below, so that the last check can tell typed text
        // kept in the box from a listed entry.
        units->setEditText(QStringLiteral("盒"));
        QStringList seen;
        // Stands in for showing the dialog, so the test does not block on it. It is called while
        // the click further down is still being handled, and its return value is taken as the
        // dialog's result. A dialog of another kind is turned away as rejected.
        lists::setDialogRunner([&](QDialog *d) -> int {
            auto *set = qobject_cast<TF_Ys_Set *>(d);
            if (!set)
                return QDialog::Rejected;
            seen << set->windowTitle() << set->findChild<QLabel *>(QStringLiteral("Label5"))->text()
                 << set->findChild<QLabel *>(QStringLiteral("Label6"))->text();
            // One unit per line: two lines make the two entries counted below.
            set->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("瓶\n罐"));
            QTest::mouseClick(set->findChild<QPushButton *>(QStringLiteral("SpeedButton5")), Qt::LeftButton);
            return set->result();
        });
        QPushButton *edit = dlg.findChild<QPushButton *>(QStringLiteral("SpeedButton_Dw"));
        QVERIFY(edit);
        QCOMPARE(edit->toolTip(), QStringLiteral("编辑职务"));
        QTest::mouseClick(edit, Qt::LeftButton);
        // Three texts in all, so the editor was opened once.
        QCOMPARE(seen, (QStringList{QStringLiteral("编辑商品单位"), QStringLiteral("编辑商品单位"),
                                    QStringLiteral("请在左边框中\n编辑，每个单\n位写成一行。")}));
        QCOMPARE(units->count(), 2);
        QCOMPARE(units->itemText(0), QStringLiteral("瓶"));
        QCOMPARE(units->itemText(1), QStringLiteral("罐"));
        // Refilling the list must not replace what the operator had typed.
        QCOMPARE(units->currentText(), QStringLiteral("盒"));
    }

    void deleteRefusedWithHistory()
    {
        TF_Spgl_Spxx page;
        page.SetSearch(QStringLiteral("B1"));
        page.Query();
        sink.pushAnswer(MsgYes);
        page.DeleteClick();
        // The stock change seeded for B1 is the history meant here. The message carries the name
        // with a single apostrophe, so the doubling needed for SQL does not show.
        QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！商品[O'Neil垫]已有库存变动、消费或兑换记录，不能删除！"));
        QCOMPARE(page.CDS_Spxx.recordCount(), 1);
        page.SetSearch(QStringLiteral("A3"));
        page.Query();
        // A3 has no stock change, sale or exchange. Its new category from dropThreeRows does not
        // count as history, so the item can go.
        sink.pushAnswer(MsgYes);
        page.DeleteClick();
        QCOMPARE(page.CDS_Spxx.recordCount(), 0);
        // queryValue returns an invalid value when no row matches, which shows that the item is
        // gone from the table and not just from the list.
        QVERIFY(!queryValue(QStringLiteral("select Goods_ID from Goods where Goods_ID='A3'")).isValid());
    }

    void frameButtonsFollowPermissions()
    {
        QWidget *frame = shell::frameFactory(shell::FrameSlot::Spgl)(nullptr);
        // The frame is made without a parent, so this pointer has to delete it.
        std::unique_ptr<QWidget> own(frame);
        for (int i = 1; i <= 6; ++i)
            QVERIFY2(frame->findChild<QToolButton *>(QStringLiteral("AdvShapeButton%1").arg(i))->isEnabled(), qPrintable(QString::number(i)));
        ClientStateFixture keep;
        // One digit per button, the first for button 1: 0 refuses it and 1 allows the other five.
        // The text is set after the frame was built, so the permission is read at the click.
        Qx[qx::Spgl] = QStringLiteral("011111");
        // The button itself stays enabled; the refusal comes as a message when it is used.
        dynamic_cast<shell::ShellFrame *>(frame)->clickFrameButton(1);
        QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
    }
};

// Supplies main() with the widget application the pages need.
QTEST_MAIN(TstGoodsList)
#include "tst_goods_list.moc"
