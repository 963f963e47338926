// The settings frame, the branch list and dialog, and the data
// initialisation dialog against a real server: the dialog's checks before
// any call, add / change / delete through the list, continuing to add, a
// refused save that keeps the dialog open, the "全部选中" boxes and the
// initialisation's messages for a run done and a run refused.

#include "backoffice/backoffice.h"
#include "backoffice/settings/p_Chain.h"
#include "backoffice/settings/p_ChainAdd.h"
#include "backoffice/settings/p_Xtcsh.h"
#include "backoffice/settings/p_Xtsc.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/Login.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Sets up or changes rows on the server directly, past the dialogs. QVERIFY2 returns from this
// helper alone: after a failure the test is marked as failed, but the calling slot runs on.
void exec(const QString &sql)
{
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

// The argument is the text after "from", so it may carry a where clause, as in "Chain where
// Chain_ID='01'". A failed select gives -1, which no expected count can equal.
int count(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select count(*) as n from ") + sql, ds))
        return -1;
    return ds.asInteger(QStringLiteral("n"));
}

// Fills in the number, the name and the stop box of the branch dialog. The box is set on each
// call, so leaving out the last argument unticks it.
void type(QObject *dlg, const QString &id, const QString &name, bool stop = false)
{
    control<QLineEdit>(dlg, "AdvEdit1")->setText(id);
    control<QLineEdit>(dlg, "AdvEdit2")->setText(name);
    control<QCheckBox>(dlg, "CheckBox1")->setChecked(stop);
}

// Collects the branch numbers by moving the data set's own cursor and then puts it back. The edit
// and delete buttons of the list work on the current row, so looking must not change it.
QStringList ids(DataSet &ds)
{
    QStringList out;
    const int keep = ds.currentRow();
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        out << ds.asString(QStringLiteral("Chain_ID"));
    }
    ds.moveTo(keep);
    return out;
}

} // namespace

// Qt Test runs the slots in the order they are declared, against one server, and rows saved by one
// slot are still there for the next. New slots should therefore use branch numbers of their own
// and compare counts with a value taken beforehand, as the checks here do.
class TstSettingsBranches : public QObject {
    Q_OBJECT
    TestServer server;
    // Takes the place of the message boxes: it records text, title and default button, and answers
    // a question from the answers pushed beforehand.
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    // The sink and the base directory are set before the first connection, so messages and INI
    // files of the whole run go to the test's own objects. If connecting or signing in fails, Qt
    // Test skips the test slots.
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        QVERIFY(Czy_dl(QStringLiteral("admin")));
    }
    // Runs before each slot and each data row, so a check such as "one message" does not count
    // messages from an earlier case.
    void init() { sink.clear(); }
    // Runs after a failed slot too. Some runners hold references to local variables of their slot,
    // so they must not outlive it.
    void cleanup() { lists::setDialogRunner({}); }
    // The sink is a member handed over by address, and the base directory is a temporary one that
    // is deleted with this object. Both are let go before the object is destroyed.
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void dialogChecksBeforeAnyCall_data()
    {
        QTest::addColumn<bool>("changing");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("message");
        // Spaces alone count as empty, for the number here and for the name in the next row.
        QTest::newRow("no number") << false << "  " << "店" << false << "分店编号不能为空，请重新输入！";
        QTest::newRow("no name") << false << "07" << " " << false << "分店名称不能为空，请重新输入！";
        // Number and name are filled in, so the refusal comes from the stop box on branch 01
        // alone.
        QTest::newRow("head office stopped") << true << "01" << "总店" << true << "总店不能停止使用！";
    }
    void dialogChecksBeforeAnyCall()
    {
        QFETCH(bool, changing);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, stop);
        QFETCH(QString, message);
        // Taken before the click and compared at the end, which shows that a refused form added no
        // branch on the server.
        const int before = count(QStringLiteral("Chain"));
        TF_ChainAdd dlg({changing ? TF_ChainAdd::Mode::Edit : TF_ChainAdd::Mode::Add, {id, name}}, nullptr);
        type(&dlg, id, name, stop);
        dlg.Button1Click();
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, message);
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        // A QDialog starts with the result Rejected, so this value shows that the click did not
        // accept the dialog.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(count(QStringLiteral("Chain")), before);
    }

    void headOfficeSavesInUse()
    {
        DataSet row;
        QVERIFY(Select_SQL(QStringLiteral("select * from Chain where Chain_ID='01'"), row));
        TF_ChainAdd dlg({TF_ChainAdd::Mode::Edit, chains::formFromRow(row), false});
        QVERIFY(!control<QLineEdit>(&dlg, "AdvEdit1")->isEnabled());
        // isHidden is asked because the dialog is never shown: isVisible would be false for all
        // its controls and prove nothing.
        QVERIFY(control<QCheckBox>(&dlg, "CheckBox3")->isHidden());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("修改分店"));
        control<QLineEdit>(&dlg, "AdvEdit3")->setText(QStringLiteral("0571-1"));
        dlg.Button1Click();
        // A successful save gives no message, so an empty list is expected along with the accepted
        // dialog.
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(count(QStringLiteral("Chain where Chain_ID='01' and Chain_Tel='0571-1'")), 1);
    }

    void continueAddingAndADuplicate()
    {
        // Written before the dialog is created, which takes its starting state from the file. The
        // loop below never ticks the box itself, so the cleared number after a save shows that the
        // option was read.
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("F_ChainAdd"), QStringLiteral("CheckBox3"), true);
        TF_ChainAdd dlg;
        QVERIFY(!control<QCheckBox>(&dlg, "CheckBox3")->isHidden());
        for (const char *id : {"11", "12", "13"}) {
            type(&dlg, QString::fromLatin1(id), QStringLiteral("连锁%1").arg(QString::fromLatin1(id)));
            dlg.Button1Click();
            QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit1")->text(), QString());
        }
        QCOMPARE(dlg.state().saved, 3);
        QCOMPARE(dlg.result(), int(QDialog::Rejected)); // still open
        QCOMPARE(count(QStringLiteral("Chain where Chain_ID in ('11','12','13')")), 3);

        // A number in use: the server's answer, the dialog keeps what was typed.
        type(&dlg, QStringLiteral("12"), QStringLiteral("重复"));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！分店编号已经存在，请重新输入！"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit2")->text(), QStringLiteral("重复"));
        QCOMPARE(dlg.state().saved, 3);

        // The remembered option: unticked, a save closes the dialog.
        control<QCheckBox>(&dlg, "CheckBox3")->click();
        QCOMPARE(IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("F_ChainAdd"), QStringLiteral("CheckBox3"), true),
                 false);
        type(&dlg, QStringLiteral("14"), QStringLiteral("连锁14"));
        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The caller learns from the outcome which branch was saved last; the list needs such a
        // number to find the new row again.
        QCOMPARE(dlg.outcome().id, QStringLiteral("14"));
    }

    // The list opens with every column in view (是否停用 and 备注 last), as
    // far as the screen allows.
    void listShowsEveryColumn()
    {
        TF_Chain list;
        const auto *grid = control<DataGrid>(&list, "DBGridEh1");
        // Makes sure the columns really have a width, since an empty grid would pass the
        // comparison below without effort.
        QVERIFY(grid->columnsWidth() > 750);
        // The wanted width is the smaller of the columns and the screen less 80. With 1000 of
        // columns, a screen 1024 wide asks for 944, and one 1920 wide for the full 1000.
        const int room = list.screen()->availableGeometry().width() - 80;
        QVERIFY2(list.width() >= qMin(grid->columnsWidth(), room), qPrintable(QString::number(list.width())));
    }

    void listAddChangeDelete()
    {
        // Inserted before the list is created, so its first load already has a stopped branch to
        // leave out. The box then brings it in, and the second click returns to the normal view.
        exec(QStringLiteral("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('S1', '停用店', 1)"));
        TF_Chain list;
        QVERIFY(!ids(list.CDS_Chain).contains(QStringLiteral("S1")));
        control<QCheckBox>(&list, "CheckBox1")->click();
        QVERIFY(ids(list.CDS_Chain).contains(QStringLiteral("S1")));
        control<QCheckBox>(&list, "CheckBox1")->click();

        // 添加: the new branch is the current row after the reload.
        lists::setDialogRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TF_ChainAdd *>(d);
            // With this box ticked a save would keep the dialog open and return Rejected.
            // Unticked, the save gives Accepted, the case in which the list has a new branch to
            // show.
            control<QCheckBox>(dlg, "CheckBox3")->setChecked(false);
            type(dlg, QStringLiteral("21"), QStringLiteral("湖滨店"));
            dlg->Button1Click();
            return dlg->result();
        });
        list.SpeedButton5Click();
        QCOMPARE(list.CDS_Chain.asString("Chain_ID"), QStringLiteral("21"));

        // 修改: the old name goes with the packet, the row follows.
        exec(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name) values ('u21', 'op21', '21', '湖滨店')"));
        QString sentOldName;
        // The old name is read inside the runner, after the save has filled the packet and while
        // the dialog is sure to exist.
        lists::setDialogRunner([&sentOldName](QDialog *d) {
            auto *dlg = qobject_cast<TF_ChainAdd *>(d);
            control<QLineEdit>(dlg, "AdvEdit2")->setText(QStringLiteral("湖滨新店"));
            dlg->Button1Click();
            sentOldName = dlg->CDS.asString(QStringLiteral("Old_Chain_Name"));
            return dlg->result();
        });
        // The edit button works on the current row, so the branch is located first instead of
        // trusting where the reload left the cursor.
        QVERIFY(list.CDS_Chain.locate(QStringLiteral("Chain_ID"), QStringLiteral("21")));
        list.SpeedButton7Click();
        QCOMPARE(sentOldName, QStringLiteral("湖滨店"));
        QCOMPARE(list.CDS_Chain.asString("Chain_Name"), QStringLiteral("湖滨新店"));
        QCOMPARE(count(QStringLiteral("Users where ID='u21' and Chain_Name='湖滨新店'")), 1);

        // The head office: refused without a question.
        sink.clear();
        QVERIFY(list.CDS_Chain.locate(QStringLiteral("Chain_ID"), QStringLiteral("01")));
        // No answer is pushed: branch 01 is turned down before the question, so the refusal is the
        // one message recorded.
        list.SpeedButton8Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("该分店为系统默认不能被删除！")});

        // An operator belongs to it: the row stays; a member likewise.
        const int rows = list.CDS_Chain.recordCount();
        QVERIFY(list.CDS_Chain.locate(QStringLiteral("Chain_ID"), QStringLiteral("21")));
        sink.clear();
        // The Yes is pushed before the click because the question is asked and answered inside it.
        // First comes the question, with No as its default button, then the refusal.
        sink.pushAnswer(MsgYes);
        list.SpeedButton8Click();
        QCOMPARE(sink.records().first().text, QStringLiteral("是否要删除该分店信息吗?"));
        QCOMPARE(sink.records().first().defaultButton, int(MsgNo));
        QCOMPARE(sink.last().text, chains::inUseRefusal());
        QCOMPARE(list.CDS_Chain.recordCount(), rows);
        // Moves the operator to the head office, so the member added next is the one thing still
        // holding branch 21.
        exec(QStringLiteral("update Users set Chain_ID='01' where ID='u21'"));
        exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, Chain_ID) values ('B21', '会员', '21')"));
        sink.pushAnswer(MsgYes);
        list.SpeedButton8Click();
        QCOMPARE(sink.last().text, chains::inUseRefusal());
        QCOMPARE(count(QStringLiteral("Chain where Chain_ID='21'")), 1);

        // Empty: asked, gone from the server and the list.
        exec(QStringLiteral("delete from Member where M_Hykh='B21'"));
        sink.clear();
        sink.pushAnswer(MsgYes);
        QVERIFY(list.CDS_Chain.locate(QStringLiteral("Chain_ID"), QStringLiteral("21")));
        list.SpeedButton8Click();
        QCOMPARE(sink.count(), 1);
        QCOMPARE(count(QStringLiteral("Chain where Chain_ID='21'")), 0);
        QCOMPARE(list.CDS_Chain.recordCount(), rows - 1);
    }

    void frameButtons()
    {
        TF_Xtsc frame;
        QCOMPARE(frame.objectName(), QStringLiteral("F_Xtsc1"));
        QVERIFY(control<QToolButton>(&frame, "AdvShapeButton1")->isEnabled()); // card types
        QVERIFY(control<QToolButton>(&frame, "AdvShapeButton6")->isEnabled()); // operator log
        QVERIFY(control<QToolButton>(&frame, "AdvShapeButton7")->isEnabled()); // branches
        QString opened;
        // Notes the name of the dialog it is given and returns Rejected without running it, so the
        // test does not wait for input.
        lists::setDialogRunner([&opened](QDialog *d) {
            opened = d->objectName();
            return int(QDialog::Rejected);
        });
        frame.clickFrameButton(7);
        QCOMPARE(opened, QStringLiteral("F_Chain"));
        // Denied: the permission dialog, nothing opens.
        opened.clear();
        // Changes the rights held in the client's session alone, with the last six digits at 0.
        // The click must then stop at the permission message, before the runner is reached and
        // "opened" is filled.
        appState().session().Qx[qx::Xtsz] = QStringLiteral("111111000000");
        frame.clickFrameButton(7);
        QCOMPARE(opened, QString());
        QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
        // Puts the full rights back, because the slots that follow share this session.
        state.signInAdmin();
        // The main menu item finds the initialisation by name.
        QVERIFY(shell::dialogRunner(QStringLiteral("TF_Xtcsh")));
    }

    void initialisationDialog()
    {
        TF_Xtcsh dlg;
        // Ticked first, in another group, to show that neither the "all" box nor the change of
        // group disturbs it.
        control<QCheckBox>(&dlg, "CheckBox_Qtxx_Hylx")->setChecked(true);
        control<QCheckBox>(&dlg, "CheckBox_Hyxx_All")->click();
        dlg.selectGroup(1);
        // Twelve names: this one box and eleven from group 1.
        QCOMPARE(dlg.state().ticked.size(), 12);
        for (const QString &name : dlg.state().ticked)
            QVERIFY(TF_Xtcsh::groupOf(name) == 1 || name == QLatin1String("CheckBox_Qtxx_Hylx"));
        // The second click unticks the group's own boxes and leaves the one ticked by hand.
        control<QCheckBox>(&dlg, "CheckBox_Hyxx_All")->click();
        QCOMPARE(dlg.state().ticked, QStringList{QStringLiteral("CheckBox_Qtxx_Hylx")});

        // No: nothing happens.
        control<QCheckBox>(&dlg, "CheckBox_Qtxx_Hylx")->click();
        control<QCheckBox>(&dlg, "CheckBox_All_Kqxx")->click();
        exec(QStringLiteral("insert into Kq_Sbsd (Sbsd_Mc) values ('早班')"));
        // No answer was pushed, and the question then counts as not confirmed: the row stays and
        // no run is counted.
        dlg.Button1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("是否要删除所有相关数据，删除后不能恢复，是否继续?")});
        QCOMPARE(count(QStringLiteral("Kq_Sbsd")), 1);

        sink.clear();
        sink.pushAnswer(MsgYes);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("初始化完成！"));
        QCOMPARE(count(QStringLiteral("Kq_Sbsd")), 0);
        // Goes up with a completed run. The click without a Yes above did not count, and the
        // refused one below must not either.
        QCOMPARE(dlg.state().runs, 1);

        // The right taken away since the sign-in: the server refuses.
        exec(QStringLiteral("insert into U_Qx (Qx_Name, Qx_Xtsz) values ('前台', '111111111110'); "
                            "insert into Users (ID, U_Name, Chain_ID, Chain_Name, Qx_Name) "
                            "values ('u99', 'clerk', '01', '总店', '前台')"));
        // Changes the operator the server sees while the dialog stays open with its ticks. The
        // role of this operator ends in 0 where the rights are 1, so the refusal has to come from
        // the server's own check.
        QVERIFY(Czy_dl(QStringLiteral("clerk")));
        // The first run emptied the table. A new row makes the count of 1 below show that the
        // refused run deleted nothing.
        exec(QStringLiteral("insert into Kq_Sbsd (Sbsd_Mc) values ('晚班')"));
        sink.clear();
        sink.pushAnswer(MsgYes);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！您没有权限操作该功能！"));
        QVERIFY(!sink.texts().contains(QStringLiteral("初始化完成！")));
        QCOMPARE(count(QStringLiteral("Kq_Sbsd")), 1);
        QCOMPARE(dlg.state().runs, 1);
        QVERIFY(Czy_dl(QStringLiteral("admin")));
    }
};

QTEST_MAIN(TstSettingsBranches)
#include "tst_settings_branches.moc"
