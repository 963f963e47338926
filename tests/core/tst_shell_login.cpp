// Operator login against a real Pranaserver: the login dialog at start-up
// and at a shift change, the rights it gives, the server sign-in, and the
// password dialog with the stored hashed form.

#include "contract/security/PasswordHash.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/Login.h"
#include "core/public/Permissions.h"
#include "core/public/ShellHooks.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "contract/ServerProxy.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/RawDatabase.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Presses the login button by calling its handler, without showing the dialog. The caller reads
// the outcome from dlg.result(), which stays 0 when the login is refused.
void loginAs(TF_Login &dlg, const QString &name, const QString &password)
{
    control<QComboBox>(&dlg, "AdvComboBox1")->setCurrentText(name);
    control<QLineEdit>(&dlg, "AdvEdit1")->setText(password);
    dlg.Button1Click();
}

} // namespace

// The slots share one database and the global operator data (U_Name, U_ID, Qx and so on), and they
// run in the order they are declared. Some build on earlier ones: amy has an empty password until
// the password test, and "Admin" keeps the password x until the test that changes it.
class TstShellLogin : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-03-01 09:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    // Exit codes passed to the terminate handler. They are collected here, so that leaving the
    // login dialog does not end the test program.
    QList<int> exits;

    // Reads the password field as it stands in the database. A failed query gives a marker text,
    // because an empty string is a real value here: an operator without a password.
    QString stored(const QString &name)
    {
        DataSet ds;
        if (!Select_SQL(QStringLiteral("select U_Mm from Users where U_Name=%1").arg(QuotedStr(name)), ds))
            return QStringLiteral("<query failed>");
        return ds.asString(QStringLiteral("U_Mm"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        shell::setTerminateHandler([this](int code) { exits << code; });
        state.useDataModule(&cm);
        QVERIFY(connectClient(server));
        // The login time is taken from Clock, so Dl_Date can be compared as a fixed text.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15)));
        // 前台 has rights strings of different lengths and an empty one for reports, which the
        // rights tests need. "Admin" differs from the built-in "admin" only in its first letter,
        // and bob has a password in clear text and no group.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Chain (Chain_ID, Chain_Name) values ('02', '东店');"
            "insert into U_Qx (Qx_Name, Qx_Hyxf, Qx_Hygl, Qx_Spgl, Qx_Ygkq, Qx_Tjbb, Qx_Xtsz) "
            "values ('前台', '1111', '11110', '111111', '1', '', '000000000000');"
            "insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) values ('02', 'amy', '02', '东店', '', '前台');"
            "insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) values ('03', 'Admin', '01', '总店', 'x', '前台');"
            "insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) values ('04', 'bob', '01', '总店', 'old clear', '')"), Saving::background()));
    }
    void init()
    {
        sink.clear();
        exits.clear();
    }
    // The handler and the sink both refer to this object, so they are released before it is
    // destroyed.
    void cleanupTestCase()
    {
        shell::setTerminateHandler({});
        setMessageSink(nullptr);
        Clock::reset();
    }

    void dialogListsOperatorsAndTheirBranch()
    {
        TF_Login dlg(0);
        QStringList names;
        for (int i = 0; i < control<QComboBox>(&dlg, "AdvComboBox1")->count(); ++i)
            names << control<QComboBox>(&dlg, "AdvComboBox1")->itemText(i);
        QCOMPARE(names, (QStringList{"admin", "amy", "Admin", "bob"}));
        // The first operator is already selected when the dialog opens, so the label shows that
        // operator's branch at once.
        QCOMPARE(control<QLabel>(&dlg, "Label4")->text(), QStringLiteral("所属分店：总店"));
        control<QComboBox>(&dlg, "AdvComboBox1")->setCurrentText(QStringLiteral("amy"));
        // The label follows the selection, before any login.
        QCOMPARE(control<QLabel>(&dlg, "Label4")->text(), QStringLiteral("所属分店：东店"));
        QComboBox other;
        Load_Users(&other);
        QCOMPARE(other.count(), 4);
        QCOMPARE(other.itemText(3), QStringLiteral("bob"));
    }

    // Puts "admin" into the restricted group 前台 and then into a group that does not exist. Both
    // times all six rights strings must come out full.
    void adminGetsEveryRightWhateverItsGroup()
    {
        QVERIFY(Exec_SQL(QStringLiteral("update Users set Qx_Name='前台' where ID='01'"), Saving::background()));
        TF_Login dlg(0);
        loginAs(dlg, QStringLiteral("admin"), QString());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(sink.count(), 0);
        QCOMPARE(U_Name, QStringLiteral("admin"));
        QCOMPARE(U_ID, QStringLiteral("01"));
        QCOMPARE(Chain_ID, QStringLiteral("01"));
        QCOMPARE(Chain_Name, QStringLiteral("总店"));
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(Qx[i], QString(65, QLatin1Char('1')));
        QVERIFY(Qx_Allowed(qx::Xtsz, qx::item::Xtsz_Xtcsh));
        QCOMPARE(Dl_Date, QStringLiteral("2026-03-01 09:30:15"));
        // Nor does a group without a row take anything from "admin".
        QString error;
        // Written on the database directly, to make a state in which the operator names a group
        // that has no row.
        QVERIFY2(execRaw(server, {QStringLiteral("UPDATE Users SET Qx_Name = '无此组' WHERE ID = '01'")}, &error), qPrintable(error));
        TF_Login again(0);
        loginAs(again, QStringLiteral("admin"), QString());
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(sink.count(), 0);
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(Qx[i], qx::allRights());
        // Puts "admin" back into its administrator group for the tests that follow.
        QVERIFY(Exec_SQL(QStringLiteral("update Users set Qx_Name='系统管理员' where ID='01'"), Saving::background()));
    }

    // "Admin" is an ordinary operator: the exemption is for the exact lower-case name. A
    // comparison that ignored case would give this operator all rights.
    void nameCaseCountsForAdmin()
    {
        TF_Login dlg(0);
        loginAs(dlg, QStringLiteral("Admin"), QStringLiteral("x"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(U_Name, QStringLiteral("Admin"));
        QCOMPARE(U_ID, QStringLiteral("03"));
        QCOMPARE(Qx[2], QStringLiteral("11110"));
        QCOMPARE(Qx[6], QStringLiteral("000000000000"));
        // Item n is the nth character of its module's string. In "11110" the fifth is 0, so item 5
        // is refused.
        QVERIFY(!Qx_Allowed(qx::Hygl, 5));
        QVERIFY(!Qx_Allowed(qx::Xtsz, qx::item::Xtsz_Xtcsh));
    }

    // An operator whose group has no row, because the group never existed,
    // was deleted or was renamed without its operators, signs in with no
    // right at all and is told so once; a group's empty string still
    // allows its module's items.
    void groupWithoutRowGivesNoRights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("statements"); // make the state, on the database directly
        // Each row reaches the same state in another way: an operator whose Qx_Name matches no row
        // in U_Qx. bob exists already, while cat and dan are added together with the groups they
        // then lose.
        QTest::newRow("never existed") << "bob" << "无此组"
                                       << QStringList{"UPDATE Users SET Qx_Name = '无此组' WHERE U_Name = 'bob'"};
        QTest::newRow("deleted") << "cat" << "夜班"
                                 << QStringList{"INSERT INTO U_Qx (Qx_Name, Qx_Hyxf) VALUES ('夜班', '1111')",
                                                "INSERT INTO Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) "
                                                "VALUES ('05', 'cat', '01', '总店', '', '夜班')",
                                                "DELETE FROM U_Qx WHERE Qx_Name = '夜班'"};
        QTest::newRow("renamed") << "dan" << "早班"
                                 << QStringList{"INSERT INTO U_Qx (Qx_Name, Qx_Hyxf) VALUES ('早班', '1111')",
                                                "INSERT INTO Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) "
                                                "VALUES ('06', 'dan', '01', '总店', '', '早班')",
                                                "UPDATE U_Qx SET Qx_Name = '早班组' WHERE Qx_Name = '早班'"};
    }
    void groupWithoutRowGivesNoRights()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QStringList, statements);
        QString error;
        if (!statements.isEmpty())
            QVERIFY2(execRaw(server, statements, &error), qPrintable(error));
        TF_Login dlg(0);
        // Cleared after the dialog has loaded its list, so that only messages of the login itself
        // are counted.
        sink.clear();
        loginAs(dlg, name, name == QLatin1String("bob") ? QStringLiteral("old clear") : QString()); // bob: a legacy clear value
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(U_Name, name);
        // The login succeeds with this one notice, which names the group that has no row.
        QCOMPARE(sink.texts(), QStringList{noGroupText(group)});
        // Checks all 6 x 65 = 390 items, because a string that was merely left empty would allow
        // them.
        for (int m = 1; m <= 6; ++m)
            for (int i = 1; i <= 65; ++i)
                QVERIFY(!Qx_Allowed(m, i));
        sink.clear();
        // Qx_Allowed answers silently; Check_Qx also tells the operator, with one message.
        QVERIFY(!Check_Qx(qx::Xtsz, qx::item::Xtsz_Xtcsh));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("您没有权限操作该功能！")});
    }

    // The counterpart of the test above: an existing group with an empty string is not the same as
    // no group. A position the string does not reach counts as allowed.
    void emptyStringOfAGroupStillAllows()
    {
        // "Admin" is in "前台", whose report string is empty.
        TF_Login dlg(0);
        loginAs(dlg, QStringLiteral("Admin"), QStringLiteral("x"));
        QCOMPARE(sink.count(), 0);
        QCOMPARE(Qx[5], QString());
        QVERIFY(Qx_Allowed(qx::Tjbb, qx::item::Tjbb_Yybb));
        // "11110" has five characters, so item 6 lies past its end and is allowed, although item 5
        // is refused.
        QVERIFY(Qx_Allowed(qx::Hygl, 6)); // beyond "11110"
    }

    void wrongInputsKeepTheDialogOpen()
    {
        TF_Login dlg(0);
        const QString before = U_Name;
        // The stored password is "old clear". The trailing blank makes it wrong, so the login must
        // not trim what was typed.
        loginAs(dlg, QStringLiteral("bob"), QStringLiteral("old clear "));
        QCOMPARE(sink.last().text, QStringLiteral("密码错误，请重新输入！"));
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        // 0 means the dialog was neither accepted nor rejected, so the operator can try again.
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(U_Name, before);
        // A list with no selection: the name box is empty.
        control<QComboBox>(&dlg, "AdvComboBox1")->setCurrentIndex(-1);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("请选择要登录的操作员！"));
        // Wrong input is not the same as leaving: the program must not be told to end.
        QVERIFY(exits.isEmpty());
    }

    // The global operator data may change only after the server has agreed. Otherwise a refused
    // shift change would leave the new name with the old operator's work.
    void refusedSignInLeavesThePreviousOperator()
    {
        TF_Login first(0);
        loginAs(first, QStringLiteral("amy"), QString());
        QCOMPARE(U_Name, QStringLiteral("amy"));
        // ghost has to exist while the dialog loads its list and be gone before the button is
        // pressed. That gets the login past the dialog's own list and lets the server refuse it.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) "
                                        "values ('09', 'ghost', '01', '总店', '', '')"), Saving::background()));
        TF_Login dlg(1);
        // Gone from the server after the list was loaded: czydl refuses.
        QVERIFY(Exec_SQL(QStringLiteral("delete from Users where U_Name='ghost'"), Saving::background()));
        sink.clear();
        loginAs(dlg, QStringLiteral("ghost"), QString());
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回信息！操作员")));
        // Name, id and branch are checked together, since a partly replaced operator would be as
        // wrong as a fully replaced one.
        QCOMPARE(U_Name, QStringLiteral("amy"));
        QCOMPARE(U_ID, QStringLiteral("02"));
        QCOMPARE(Chain_Name, QStringLiteral("东店"));
    }

    void signedInElsewhereIsToldAndStillLogsIn()
    {
        // Another desk holds amy's sign-in on a connection that stays open.
        auto other = server.connect(testIdentity(QStringLiteral("OTHERDESK")));
        TServerMethods1Client proxy(other.get());
        QString msg;
        // This desk signed amy in earlier, so the other desk is told so too.
        const int status = proxy.czydl(msg, QStringLiteral("amy"), testIdentity(QStringLiteral("OTHERDESK")), 0);
        // Both results are accepted here, because amy may or may not still count as signed in at
        // this desk from an earlier test.
        QVERIFY(status == 0 || status == 5);
        TF_Login dlg(1);
        sink.clear();
        loginAs(dlg, QStringLiteral("amy"), QString());
        QCOMPARE(sink.count(), 1);
        // This is a notice and not a refusal: the login goes on after it and is accepted.
        QVERIFY2(sink.last().text.startsWith(QStringLiteral("服务器返回信息！操作员\"amy\"已在其他电脑")), qPrintable(sink.last().text));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(U_Name, QStringLiteral("amy"));
    }

    void cancelledShiftChangeKeepsStatusBarAndRights()
    {
        // The handler is set up before U_Login, because that call opens a modal dialog and does
        // not return until the dialog is closed.
        onModal<QWidget>([](QWidget *w) {
            auto *dlg = qobject_cast<TF_Login *>(w);
            QVERIFY(dlg);
            control<QComboBox>(dlg, "AdvComboBox1")->setCurrentText(QStringLiteral("Admin"));
            control<QLineEdit>(dlg, "AdvEdit1")->setText(QStringLiteral("x"));
            dlg->Button1Click();
        });
        QVERIFY(U_Login(0));
        QCOMPARE(StatusPaneText(0), QStringLiteral("当前操作员：Admin"));
        QCOMPARE(StatusPaneText(1), QStringLiteral("所属分店：总店"));
        // Kept for comparison after the two cancelled changes.
        const QString qx2 = Qx[2];

        // Cancel button, then Esc: both keep the operator and the program.
        onModal<QWidget>([](QWidget *w) { control<QPushButton>(w, "AdvShapeButton2")->click(); });
        QVERIFY(!U_Login(1));
        onModal<QWidget>([](QWidget *w) {
            auto *dlg = qobject_cast<TF_Login *>(w);
            // bob is selected but not confirmed. Neither the operator nor the status bar may
            // follow a mere selection.
            control<QComboBox>(dlg, "AdvComboBox1")->setCurrentText(QStringLiteral("bob"));
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QVERIFY(!U_Login(1));
        // At a shift change, cancelling goes back to the running program; at start-up the same
        // actions end it, as the next test shows.
        QVERIFY(exits.isEmpty());
        QCOMPARE(U_Name, QStringLiteral("Admin"));
        QCOMPARE(Qx[2], qx2);
        QCOMPARE(StatusPaneText(0), QStringLiteral("当前操作员：Admin"));
        QCOMPARE(StatusPaneText(1), QStringLiteral("所属分店：总店"));
    }

    // With 0 as its argument the dialog is the start-up one. Esc and the cancel button must each
    // end the program, once and with code 0, which makes two entries in the list.
    void leavingAtStartUpEndsTheProgram()
    {
        {
            TF_Login dlg(0);
            dlg.show();
            QTest::keyClick(&dlg, Qt::Key_Escape);
        }
        {
            TF_Login dlg(0);
            dlg.show();
            control<QPushButton>(&dlg, "AdvShapeButton2")->click();
        }
        QCOMPARE(exits, (QList<int>{0, 0}));
    }

    // Goes through the password dialog's checks in turn, then logs in with the result, and finally
    // changes the password back to an empty one.
    void changedPasswordIsStoredHashedAndTakesOver()
    {
        TF_Login start(0);
        // The password dialog takes its operator from U_Name, so amy has to be signed in first.
        loginAs(start, QStringLiteral("amy"), QString());
        QCOMPARE(U_Name, QStringLiteral("amy"));
        {
            TF_ChangePassword dlg;
            QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit1")->text(), QStringLiteral("amy"));
            QVERIFY(!control<QLineEdit>(&dlg, "AdvEdit1")->isEnabled());
            control<QLineEdit>(&dlg, "AdvEdit2")->setText(QString());
            control<QLineEdit>(&dlg, "AdvEdit3")->setText(QStringLiteral("n3w"));
            control<QLineEdit>(&dlg, "AdvEdit4")->setText(QStringLiteral("n3w2"));
            // The old password (empty) is right here, so only the mismatch between n3w and n3w2
            // can stop the change.
            dlg.Button1Click();
            QCOMPARE(sink.last().text, QStringLiteral("新密码与确认密码不相同，请重新输入！"));
            // The confirmation matches despite its blanks, because the new password is trimmed.
            // The next message is therefore about the wrong old password and no longer about the
            // mismatch.
            control<QLineEdit>(&dlg, "AdvEdit4")->setText(QStringLiteral(" n3w "));
            control<QLineEdit>(&dlg, "AdvEdit2")->setText(QStringLiteral("guess"));
            dlg.Button1Click();
            QCOMPARE(sink.last().text, QStringLiteral("旧密码不正确，请重新输入！"));
            // Neither of the two refused attempts has written anything.
            QCOMPARE(stored(QStringLiteral("amy")), QString());
            control<QLineEdit>(&dlg, "AdvEdit2")->setText(QString());
            dlg.Button1Click();
            QCOMPARE(sink.last().text, QStringLiteral("密码修改完成！"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        const QString hashed = stored(QStringLiteral("amy"));
        // Only a hash may reach the database; the next check makes sure the typed text is not part
        // of the stored value.
        QVERIFY2(security::isHashedPassword(hashed), qPrintable(hashed));
        QVERIFY(!hashed.contains(QStringLiteral("n3w")));

        sink.clear();
        TF_Login next(1);
        // The old empty password no longer works. The dialog stays usable, and the second attempt
        // in it succeeds.
        loginAs(next, QStringLiteral("amy"), QString());
        QCOMPARE(sink.last().text, QStringLiteral("密码错误，请重新输入！"));
        QCOMPARE(next.result(), 0);
        loginAs(next, QStringLiteral("amy"), QStringLiteral("n3w"));
        QCOMPARE(next.result(), int(QDialog::Accepted));

        // Changing it again verifies against the hashed value.
        TF_ChangePassword again;
        control<QLineEdit>(&again, "AdvEdit2")->setText(QStringLiteral("n3w"));
        // An empty new password is accepted, and an empty entry must then verify against what was
        // stored.
        control<QLineEdit>(&again, "AdvEdit3")->setText(QString());
        control<QLineEdit>(&again, "AdvEdit4")->setText(QString());
        again.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("密码修改完成！"));
        QVERIFY(security::verifyPassword(QString(), stored(QStringLiteral("amy"))));
    }

    void changingAdminLeavesAdminInLowerCaseAlone()
    {
        // Set directly instead of logging in, since the dialog only needs the name.
        U_Name = QStringLiteral("Admin");
        TF_ChangePassword dlg;
        control<QLineEdit>(&dlg, "AdvEdit2")->setText(QStringLiteral("x"));
        control<QLineEdit>(&dlg, "AdvEdit3")->setText(QStringLiteral("y"));
        control<QLineEdit>(&dlg, "AdvEdit4")->setText(QStringLiteral("y"));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("密码修改完成！"));
        DataSet ds;
        // Ordered by ID, so the first row is admin (01) and the second is Admin (03). An update
        // that matched names without regard to case would have changed both.
        QVERIFY(Select_SQL(QStringLiteral("select ID, U_Mm from Users where ID in ('01', '03') order by ID"), ds));
        QCOMPARE(ds.asString(QStringLiteral("U_Mm")), QString()); // admin: unchanged
        ds.next();
        QVERIFY(security::verifyPassword(QStringLiteral("y"), ds.asString(QStringLiteral("U_Mm"))));
    }

    // The dialog must still open when the operators cannot be read, with an empty list and the
    // connection message.
    void unreachableServerLeavesAnEmptyList()
    {
        server.stop();
        TF_Login dlg(0);
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox1")->count(), 0);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("本地提示：\r")));
        // Leaves the server running again, as the other tests expect it.
        QVERIFY(server.restart());
    }
};

// The dialogs and key presses need the full application object that this macro sets up.
QTEST_MAIN(TstShellLogin)
#include "tst_shell_login.moc"
