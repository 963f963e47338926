// Operators and permission groups against a real server: the group
// dialog's strings from stored ones of any length, a rename that carries
// the group's operators, a second group of a name refused in any letter
// case, a delete kept while the group is in use; the operator dialog's
// checks in order, ids unique within one second, passwords stored hashed
// and kept when left empty, and a name with an apostrophe.

#include "backoffice/backoffice.h"
#include "backoffice/logic/OperatorLogic.h"
#include "backoffice/settings/p_Xtcs_Czy.h"
#include "backoffice/settings/p_Xtcs_CzyAdd.h"
#include "backoffice/settings/p_Xtcs_QxAdd.h"
#include "backoffice/settings/p_Xtsc_Qx.h"
#include "contract/security/PasswordHash.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Permissions.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A failed QVERIFY2 returns from this helper alone, not from the test that called it. The test
// runs on with the failure recorded, so when several checks fail, read the first one: it carries
// the text of the statement.
void exec(const QString &sql)
{
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

QString value(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(sql, ds) || ds.isEmpty())
        return QStringLiteral("<none>");
    return ds.value(0).toString();
}

} // namespace

// One server, one sign-in and one message sink serve the whole run, and Qt Test calls the slots in
// the order they are declared. Rows a test leaves behind are still there for the next one, so each
// test works with operator IDs and group names of its own or deletes them first. A new test has to
// keep to that.
class TstSettingsOperators : public QObject {
    Q_OBJECT
    TestServer server;
    // Takes the place of message boxes: it records what would be shown and answers questions from
    // a queue filled with pushAnswer().
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        // The sink and the temporary base folder are set before the client connects, so a message
        // raised while connecting is recorded too and does not stop the run with a box.
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
    }
    // Runs before every data row as well as every test, so the exact comparisons of sink.texts()
    // see the messages of that row alone.
    void init() { sink.clear(); }
    // Qt Test calls this after a failed test too. The clock fixed in operatorsAddedAndEdited()
    // would otherwise stand still for whatever runs next.
    void cleanup()
    {
        lists::setDialogRunner({});
        Clock::clearFixed();
    }
    void cleanupTestCase()
    {
        // The sink and the folder belong to this object, so the global settings let go of them
        // before it is destroyed.
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    // Each row pairs a stored string with the ticks it must give on five items. "101" reaches the
    // first three items, and the last two stay unticked, hence "10100".
    void setQx_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("ticks"); // of a 5-item list, starting unticked
        QTest::newRow("shorter") << "101" << "10100";
        // Seven characters for five items: the first five are used, "01010", and the trailing "11"
        // has no item to go to.
        QTest::newRow("longer") << "0101011" << "01010";
        // Anything but '1' counts as not ticked, so "1x1a1" reads as "10101".
        QTest::newRow("other character") << "1x1a1" << "10101";
        QTest::newRow("empty") << "" << "00000";
    }
    void setQx()
    {
        QFETCH(QString, stored);
        QFETCH(QString, ticks);
        // The length comes from this list and not from the stored string: applyRights() fills the
        // five places it is given, and rightsString() writes one character for each of them.
        QVector<bool> list(5, false);
        operators::applyRights(stored, list);
        QCOMPARE(operators::rightsString(list), ticks);
    }

    // Opens a stored group whose rights are shorter than today's lists, renames it and saves. This
    // covers reading short strings, writing them back at full length and passing the new name on
    // to the group's operators.
    void groupSavedFullLengthAndRenamed()
    {
        exec(QStringLiteral("insert into U_Qx (Qx_Name, Qx_Hyxf, Qx_Xtsz) values ('店长', '101', '0')"));
        exec(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, Qx_Name) values ('g1', 'amy', '01', '总店', '店长')"));
        const int id = value(QStringLiteral("select ID from U_Qx where Qx_Name='店长'")).toInt();
        // The dialog is given the row's ID, its present name and the rights as stored. The empty
        // strings stand for pages the insert above left out.
        TF_Xtcs_QxAdd dlg({TF_Xtcs_QxAdd::Mode::Edit, id, QStringLiteral("店长"), {QStringLiteral("101"), {}, {}, {}, {}, QStringLiteral("0")}});
        QCOMPARE(dlg.windowTitle(), QStringLiteral("权限组修改"));
        auto *hyxf = control<QListWidget>(&dlg, "CheckListBox_Hyxf");
        QCOMPARE(hyxf->count(), qx::items(qx::Hyxf).size());
        QCOMPARE(hyxf->item(0)->checkState(), Qt::Checked);
        QCOMPARE(hyxf->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(hyxf->item(3)->checkState(), Qt::Unchecked); // beyond the stored string
        // The blanks around the name are there to be trimmed; the comparison at the end expects
        // the bare name.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral(" 店长A "));
        dlg.Button1Click();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const QString hyxfStored = value(QStringLiteral("select Qx_Hyxf from U_Qx where ID=%1").arg(id));
        // The three stored characters are kept and every further item is written as '0'. With ten
        // items on the page the column would hold "1010000000".
        QCOMPARE(hyxfStored, QStringLiteral("101") + QString(qx::items(qx::Hyxf).size() - 3, QLatin1Char('0')));
        // A page the test never touched is brought to full length as well: one stored character
        // becomes one per item.
        QCOMPARE(value(QStringLiteral("select Qx_Xtsz from U_Qx where ID=%1").arg(id)).size(), qx::items(qx::Xtsz).size());
        // Users refers to its group by name and not by ID, so the rename has to reach this row or
        // amy would belong to a group that no longer exists.
        QCOMPARE(value(QStringLiteral("select Qx_Name from Users where ID='g1'")), QStringLiteral("店长A"));
    }

    // The seven module tabs are all in view, and "全选" shows the page in
    // front: ticked where every item is, not carried over to the next page.
    void groupDialogTabsAndTickAll()
    {
        TF_Xtcs_QxAdd dlg;
        // Tab positions and simulated clicks depend on a finished layout, so the dialog is shown
        // and waited for before either is used.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *tabs = control<QTabWidget>(&dlg, "PageControl1");
        QTabBar *bar = tabs->tabBar();
        QCOMPARE(bar->count(), 7);
        // A tab whose rectangle leaves the bar could be reached only by scrolling; its caption is
        // the failure message.
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(bar->tabText(i)));
        auto *all = control<QCheckBox>(&dlg, "CheckBox1");
        QTest::mouseClick(all, Qt::LeftButton);
        auto *hyxf = control<QListWidget>(&dlg, "CheckListBox_Hyxf");
        for (int i = 0; i < hyxf->count(); ++i)
            QCOMPARE(hyxf->item(i)->checkState(), Qt::Checked);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QCOMPARE(tabs->currentIndex(), 1);
        QVERIFY(!all->isChecked());
        // The first item of the second page is still unticked, which shows that the click ticked
        // the front page and not all seven.
        QCOMPARE(control<QListWidget>(&dlg, "CheckListBox_Hygl")->item(0)->checkState(), Qt::Unchecked);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        // Back on the first page the box is ticked again without a click, so its state follows the
        // items of the page in front.
        QVERIFY(all->isChecked());
        hyxf->item(1)->setCheckState(Qt::Unchecked); // the operator takes one tick off
        QVERIFY(!all->isChecked());
        // The state the dialog would save follows the list item by item: of n ticked items one was
        // taken off, which leaves n - 1.
        QCOMPARE(dlg.state().ticks[0].count(true), hyxf->count() - 1);
    }

    // The first two rows add a group and the third renames 'Front', so both ways to a second
    // 'Coach' are covered. Two of the names differ from the stored one in letter case alone.
    void duplicateGroupRefused_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("name");
        QTest::newRow("add, same letters") << false << "Coach";
        QTest::newRow("add, other case") << false << "COACH";
        QTest::newRow("rename, other case") << true << "coach";
    }
    void duplicateGroupRefused()
    {
        QFETCH(bool, rename);
        QFETCH(QString, name);
        // The rows of this test share the database. Deleting both groups first gives each row
        // exactly one 'Coach' and one 'Front', which the count at the end relies on.
        exec(QStringLiteral("delete from U_Qx where Qx_Name in ('Coach', 'Front')"));
        exec(QStringLiteral("insert into U_Qx (Qx_Name) values ('Coach'); insert into U_Qx (Qx_Name) values ('Front')"));
        const int front = value(QStringLiteral("select ID from U_Qx where Qx_Name='Front'")).toInt();
        // Both branches name the type because a bare braced list cannot be an operand of the
        // conditional operator. The default Input opens the dialog for adding.
        TF_Xtcs_QxAdd dlg(rename ? TF_Xtcs_QxAdd::Input{TF_Xtcs_QxAdd::Mode::Edit, front, QStringLiteral("Front"), {}}
                                 : TF_Xtcs_QxAdd::Input{});
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(name);
        dlg.Button1Click();
        QVERIFY2(sink.last().text.contains(QStringLiteral("该权限组名称已经存在，请重新输入！")), qPrintable(sink.last().text));
        // QDialog starts out with the result Rejected, so this shows that accept() was not called.
        QCOMPARE(dlg.result(), int(QDialog::Rejected)); // stays open
        QCOMPARE(value(QStringLiteral("select count(*) from U_Qx where Qx_Name='Coach'")), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select Qx_Name from U_Qx where ID=%1").arg(front)), QStringLiteral("Front"));
    }

    // A group has a name, also when the statement comes past the dialog:
    // one in use renamed to none would leave its operators without rights.
    void groupWithoutANameRefused()
    {
        exec(QStringLiteral("insert into U_Qx (Qx_Name) values ('无名组')"));
        exec(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, Qx_Name) values ('g9', 'nina', '01', '总店', '无名组')"));
        for (const QString &sql : {QStringLiteral("update U_Qx set Qx_Name=NULL where Qx_Name='无名组'"),
                                   QStringLiteral("update U_Qx set Qx_Name='  ' where Qx_Name='无名组'"),
                                   QStringLiteral("insert into U_Qx (Qx_Name) values (NULL)"),
                                   QStringLiteral("insert into U_Qx (Qx_Name) values ('')")}) {
            // Cleared for each statement, so that last() below cannot be the refusal of the one
            // before.
            sink.clear();
            QVERIFY2(!Exec_SQL(sql, Saving::background()), qPrintable(sql));
            QVERIFY2(sink.last().text.contains(QStringLiteral("权限组名称不能为空！")), qPrintable(sink.last().text));
        }
        // Looks at the whole table, not just this test's group: ltrim turns a name of blanks into
        // an empty one, so all four attempts would show up here.
        QCOMPARE(value(QStringLiteral("select count(*) from U_Qx where Qx_Name is null or ltrim(Qx_Name) = ''")), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select Qx_Name from Users where ID='g9'")), QStringLiteral("无名组"));
        // The shared database is left without the test's operator and group.
        exec(QStringLiteral("delete from Users where ID='g9'; delete from U_Qx where Qx_Name='无名组'"));
    }

    // Tries the same delete twice: first while bob belongs to the group, then after he has been
    // moved to another one.
    void groupDeleteKeptWhileInUse()
    {
        exec(QStringLiteral("insert into U_Qx (Qx_Name) values ('临时组')"));
        exec(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, Qx_Name) values ('g2', 'bob', '01', '总店', '临时组')"));
        // Built after the inserts, because the test finds the new group in the page's list without
        // asking for a refresh.
        TF_Xtsc_Qx page;
        QVERIFY(page.CDS_Qx.locate(QStringLiteral("Qx_Name"), QStringLiteral("临时组")));
        page.SpeedButton8Click();
        // Exactly one message, the refusal: the delete question is not asked for a group in use.
        QCOMPARE(sink.texts(), QStringList{operators::groupInUse()});
        exec(QStringLiteral("update Users set Qx_Name='系统管理员' where ID='g2'"));
        sink.clear();
        // The answer is queued before the click, since the question is asked and answered inside
        // SpeedButton8Click().
        sink.pushAnswer(MsgYes);
        QVERIFY(page.CDS_Qx.locate(QStringLiteral("Qx_Name"), QStringLiteral("临时组")));
        page.SpeedButton8Click();
        QCOMPARE(value(QStringLiteral("select count(*) from U_Qx where Qx_Name='临时组'")), QStringLiteral("0"));
        // The row has to leave the page's own data set too, not just the server's table.
        QVERIFY(!page.CDS_Qx.locate(QStringLiteral("Qx_Name"), QStringLiteral("临时组")));
    }

    // The operator list's 删除 keeps the built-in operator and deletes
    // another once asked.
    void operatorListDeletesAllButTheBuiltIn()
    {
        exec(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, Qx_Name) values ('d1', 'erin', '01', '总店', '系统管理员')"));
        TF_Xtcs_Czy list;
        // Found by object name and clicked like a user would, so the connection from button to
        // handler is tested along with the handler.
        auto *remove = list.findChild<QAbstractButton *>(QStringLiteral("SpeedButton8"));
        QVERIFY(remove && list.CDS_Czy.locate(QStringLiteral("ID"), QStringLiteral("01")));
        remove->click();
        QCOMPARE(sink.texts(), QStringList{operators::builtInOperator()});
        QCOMPARE(value(QStringLiteral("select count(*) from Users where ID='01'")), QStringLiteral("1"));
        sink.clear();
        sink.pushAnswer(MsgYes);
        QVERIFY(list.CDS_Czy.locate(QStringLiteral("ID"), QStringLiteral("d1")));
        remove->click();
        // One message, the question: once answered with Yes, the delete goes through without a
        // further notice.
        QCOMPARE(sink.texts(), QStringList{operators::deleteOperatorQuestion()});
        QCOMPARE(value(QStringLiteral("select count(*) from Users where ID='d1'")), QStringLiteral("0"));
        QVERIFY(!list.CDS_Czy.locate(QStringLiteral("ID"), QStringLiteral("d1")));
    }

    // The first three rows break more than one rule at once, and the expected message names the
    // rule that is checked first. "carl" without a group and without a branch, for example, is
    // told about the group.
    void operatorChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw2");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("message");
        // A name of one blank counts as empty.
        QTest::newRow("no name, passwords differ") << " " << "x" << "" << "" << "操作员名称不能为空，请重新输入！";
        QTest::newRow("passwords differ, no group") << "carl" << "x" << "" << "" << "两次输入的密码不一致，请重新输入！";
        QTest::newRow("no group, no branch") << "carl" << "" << "" << "" << "所任职务不能为空，请重新输入！";
        QTest::newRow("no branch") << "carl" << "" << "系统管理员" << "" << "所属分店不能为空，请重新输入！";
        // Every field is filled in and valid here, which leaves the name lookup as the one reason
        // to refuse.
        QTest::newRow("name taken") << "admin" << "" << "系统管理员" << "01" << "该操作员已经存在，请重新输入！";
    }
    void operatorChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, pw2);
        QFETCH(QString, group);
        QFETCH(QString, chain);
        QFETCH(QString, message);
        // The first password is always empty, so "x" in the second makes them differ, while an
        // empty second one agrees with it.
        operators::OperatorForm f{name, QString(), pw2, group, chain, QStringLiteral("总店")};
        // checkOperator() gets the name lookup as a function and the test supplies one that asks
        // the server. A query that fails counts as "not taken".
        const operators::Refusal r = operators::checkOperator(f, [](const QString &n) {
            DataSet ds;
            return Select_SQL(operators::nameTakenSql(n, QString()), ds) && ds.asInteger(QStringLiteral("n")) > 0;
        });
        QCOMPARE(r.message, message);
    }

    void operatorsAddedAndEdited()
    {
        // Time stands still while both operators are added, which forces their ids to be made
        // within the same second.
        Clock::setFixed(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0)));
        // Fills in and saves one new operator. It returns the new id, or an empty string when the
        // dialog did not accept, so a refusal shows up in the id comparisons below.
        auto add = [](const QString &name, const QString &pw) {
            TF_Xtcs_CzyAdd dlg;
            control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(name);
            control<QLineEdit>(&dlg, "AdvEdit_Mm1")->setText(pw);
            control<QLineEdit>(&dlg, "AdvEdit_Mm2")->setText(pw);
            control<QComboBox>(&dlg, "AdvComboBox_Zw")->setCurrentText(QStringLiteral("系统管理员"));
            control<QComboBox>(&dlg, "AdvComboBox_Fd")->setCurrentIndex(0);
            dlg.Button1Click();
            return dlg.result() == QDialog::Accepted ? dlg.outcome().id : QString();
        };
        const QString first = add(QStringLiteral("O'Brien"), QStringLiteral("pw1"));
        const QString second = add(QStringLiteral("dora"), QStringLiteral("pw2"));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(first, QStringLiteral("20261216093000"));
        // Ids are the date and time down to the second. The first operator took 20261216093000, so
        // the second moves on by one second to 20261216093001.
        QCOMPARE(second, QStringLiteral("20261216093001"));
        // In the SQL text the apostrophe is doubled; the stored name has a single one.
        const QString stored = value(QStringLiteral("select U_Mm from Users where U_Name='O''Brien'"));
        QVERIFY(security::isHashedPassword(stored));
        QVERIFY(security::verifyPassword(QStringLiteral("pw1"), stored));
        // Choosing the first entry of the branch box stored the ID that belongs to it, not just
        // its name.
        QCOMPARE(value(QStringLiteral("select Chain_ID from Users where ID='%1'").arg(first)), QStringLiteral("01"));

        // Both boxes empty: the stored password stays; a new one is hashed.
        TF_Xtcs_CzyAdd::Input in{TF_Xtcs_CzyAdd::Mode::Edit, second, QStringLiteral("dora"), QStringLiteral("系统管理员"),
                                 QStringLiteral("总店")};
        {
            TF_Xtcs_CzyAdd dlg(in);
            QCOMPARE(dlg.windowTitle(), QStringLiteral("修改操作员"));
            QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_Fd")->currentText(), QStringLiteral("总店"));
            control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QStringLiteral("dora2"));
            // Read before the save, as the value to compare with. The changed name further down
            // proves that the save did write the row.
            const QString before = value(QStringLiteral("select U_Mm from Users where ID='%1'").arg(second));
            dlg.Button1Click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(value(QStringLiteral("select U_Mm from Users where ID='%1'").arg(second)), before);
            QCOMPARE(value(QStringLiteral("select U_Name from Users where ID='%1'").arg(second)), QStringLiteral("dora2"));
        }
        // "admin" keeps its name.
        TF_Xtcs_CzyAdd admin({TF_Xtcs_CzyAdd::Mode::Edit, QStringLiteral("01"), QStringLiteral("admin"),
                              QStringLiteral("系统管理员"), QStringLiteral("总店")});
        QVERIFY(!control<QLineEdit>(&admin, "AdvEdit_Mc")->isEnabled());

        // Shown, every box is wide enough for an eleven-character name.
        admin.show();
        // Widths are final once the window has been laid out, so they are measured after it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&admin));
        // One Chinese character measured in the dialog's own font, times eleven. At 14 pixels a
        // character, each box would need at least 154.
        const int eleven = admin.fontMetrics().horizontalAdvance(QChar(0x6C49)) * 11;
        for (const char *box : {"AdvEdit_Mc", "AdvEdit_Mm1", "AdvEdit_Mm2", "AdvComboBox_Zw", "AdvComboBox_Fd"})
            QVERIFY2(control<QWidget>(&admin, box)->width() >= eleven, box);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included here for the
// test to link.
QTEST_MAIN(TstSettingsOperators)
#include "tst_settings_operators.moc"
