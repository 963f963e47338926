// The pickers against a real server: the member picker's search (branch
// scope for every operator, the five searched columns, the text as typed,
// an apostrophe), its keys and its refusal; the staff and coach pickers'
// scope and the coach box kept in the settings file; the commission
// dialog's consultant list, amounts and the rows it hands back.

#include "members/members.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "contract/packets/CommissionPacket.h"
#include "core/shared/p_SelectHy.h"
#include "members/pickers/p_SelectJsjl.h"
#include "members/pickers/p_SelectYg.h"
#include "members/pickers/p_Ygtc.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns one field of all rows, sorted, so a comparison does not depend on the order in which the
// server sent them. Lists compared with it must be in the same plain string order. The walk moves
// the data set's cursor, so the row that was current is put back afterwards; later checks read
// fields of the current row.
QStringList column(DataSet &ds, const QString &field)
{
    QStringList out;
    const int keep = ds.currentRow();
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        out << ds.asString(field);
    }
    ds.moveTo(keep);
    out.sort();
    return out;
}

// Runs one seeding statement and gives the SQL itself as the failure text. QVERIFY2 returns from
// this helper alone, so after a failed insert the caller carries on with its next statement while
// the test is already marked as failed.
void exec(const QString &sql)
{
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

} // namespace

// The test functions share one server, one signed-in client and one set of seeded rows, and QtTest
// runs them in the order of declaration. The member picker works on the shared cm.CDS_SelectHy,
// which is why that set is closed before a test, while the staff, coach and commission dialogs
// bring their own data sets.
class TstPickersLookup : public QObject {
    Q_OBJECT
    TestServer server;
    // Receives the messages the dialogs would show, so a test can compare their text and icon or
    // check that nothing was said.
    RecordingSink sink;
    TCM cm;
    ClientStateFixture state;
    // Base directory for the client's paths during the run, so the settings the coach picker
    // writes stay out of a real installation. QTemporaryDir deletes it when the test object goes.
    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase()
    {
        registerMemberScreens();
        setMessageSink(&sink);
        state.useDataModule(&cm);
        apppaths::setBaseDir(tmp.path());
        // The inserts below go through the client's own SQL call, so the connection has to stand
        // first. If it fails, QVERIFY leaves this function and QtTest runs none of the tests.
        QVERIFY(connectClient(server));
        state.signInAdmin();

        // A second branch gives the scope checks rows that have to stay out.
        exec(QStringLiteral("insert into Chain (Chain_ID, Chain_Name) values ('02', '东城店')"));
        exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('01', '年卡', 1)"));
        // The rows are chosen against each other. A004 has 张三 in its remark and not in its name,
        // B001 has it in its name but belongs to branch 02, and A003 is the one row with an
        // apostrophe and a 137 phone. Changing a value here changes the expected lists of several
        // tests.
        const char *members[][7] = {
            // card, name, initials, phone, remark, branch
            {"A001", "张三", "ZS", "13900000001", "", "01"},
            {"A002", "李四", "LS", "13900000002", "VIP", "01"},
            {"A003", "O'Brien", "OB", "13700000003", "", "01"},
            {"A004", "王五", "WW", "13900000004", "张三介绍", "01"},
            {"B001", "张三丰", "ZSF", "13900000005", "", "02"},
        };
        // QuotedStr is needed for O'Brien: a bare apostrophe would end the SQL literal early.
        // Passing the values in one arg() call also keeps a value from being taken for a later
        // placeholder.
        for (const auto &m : members)
            exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Mcjm, M_Lxdh, M_Bz, Chain_ID, M_Hylx) "
                                "values (%1, %2, %3, %4, %5, %6, '01')")
                     .arg(QuotedStr(QString::fromUtf8(m[0])), QuotedStr(QString::fromUtf8(m[1])),
                          QuotedStr(QString::fromUtf8(m[2])), QuotedStr(QString::fromUtf8(m[3])),
                          QuotedStr(QString::fromUtf8(m[4])), QuotedStr(QString::fromUtf8(m[5]))));

        // Staff name their branch by Chain_Name, where members carry a Chain_ID. State 0 is the
        // one the pickers list; 钱教练 and 郑顾问 have state 1 and must stay out although their branch
        // and position would fit.
        const char *staff[][6] = {
            // name, initials, position, phone, state, branch
            {"赵教练", "ZJL", "教练", "13800000001", "0", "总店"},
            {"钱教练", "QJL", "教练", "13800000002", "1", "总店"},
            {"孙教练", "SJL", "教练", "13800000003", "0", "东城店"},
            {"周顾问", "ZGW", "会籍顾问", "13800000004", "0", "总店"},
            {"吴顾问", "WGW", "会籍顾问", "13800000005", "0", "东城店"},
            {"郑顾问", "ZhGW", "会籍顾问", "13800000006", "1", "总店"},
            {"O'Neil", "ON", "前台", "13800000007", "0", "总店"},
        };
        for (const auto &s : staff)
            exec(QStringLiteral("insert into Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, "
                                "Personnel_Zt, Personnel_Bz, Chain_Name) values (%1, %2, %3, %4, %5, '', %6)")
                     .arg(QuotedStr(QString::fromUtf8(s[0])), QuotedStr(QString::fromUtf8(s[1])),
                          QuotedStr(QString::fromUtf8(s[2])), QuotedStr(QString::fromUtf8(s[3])),
                          QString::fromUtf8(s[4]), QuotedStr(QString::fromUtf8(s[5]))));
    }
    // Runs before each test function and before each data row, so a message count covers that row
    // alone and no test sees member rows an earlier one has loaded.
    void init()
    {
        sink.clear();
        cm.CDS_SelectHy.close();
    }
    // The message sink is a global pointer to a member of this object, so it is taken back before
    // the object is destroyed. The base directory is reset for the same reason: its folder goes
    // with tmp.
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    // --- member picker ------------------------------------------------------------

    void memberSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("cards");
        // In sorted order, as column() returns them. B001 is missing here and from the
        // expectations below, because it belongs to branch 02.
        const QStringList branch01{"A001", "A002", "A003", "A004"};
        QTest::newRow("empty: the whole branch") << QString() << branch01;
        // Spaces alone count as an empty search, yet a space in front of a name is searched for as
        // it stands: " 李四" below finds nobody. Trimming therefore may decide whether the box is
        // blank but must not change the text that is searched.
        QTest::newRow("blank: the whole branch") << QStringLiteral("   ") << branch01;
        QTest::newRow("card number") << QStringLiteral("A00") << branch01;
        // A001 matches by name and A004 by its remark 张三介绍. B001, 张三丰, would match by name too and
        // is held back by its branch.
        QTest::newRow("name, not the other branch") << QStringLiteral("张三") << QStringList{"A001", "A004"};
        QTest::newRow("remark") << QStringLiteral("VIP") << QStringList{"A002"};
        // The stored initials are WW, so this row also fixes that case does not matter.
        QTest::newRow("initials") << QStringLiteral("ww") << QStringList{"A004"};
        QTest::newRow("phone") << QStringLiteral("1370") << QStringList{"A003"};
        QTest::newRow("apostrophe") << QStringLiteral("O'Br") << QStringList{"A003"};
        QTest::newRow("text as typed, not trimmed") << QStringLiteral(" 李四") << QStringList{};
        QTest::newRow("nothing") << QStringLiteral("无此人") << QStringList{};
    }

    void memberSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, cards);
        ClientStateFixture keep;
        // Both operators are held to the same expected cards, so one who could see B001 would fail
        // the rows that list the branch.
        for (const QString &operatorId : {QStringLiteral("01"), QStringLiteral("05")}) {
            U_ID = operatorId; // the head-office administrator is scoped like anyone
            TF_SelectHy dlg;
            // QLineEdit signals a change only when the text differs from what it holds. Going
            // through "x" first makes the next setText a real change even in the row with empty
            // text; otherwise no search would run and the closed data set would have no rows to
            // compare.
            control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("x"));
            control<QLineEdit>(&dlg, "AdvEdit1")->setText(text);
            QCOMPARE(column(cm.CDS_SelectHy, QStringLiteral("M_Hykh")), cards);
        }
        // Checked after both operators, so a search that came back as an SQL error, for instance
        // over the apostrophe, would show up here as a message.
        QCOMPARE(sink.count(), 0);
    }

    void memberPickerStartsOverTheCallersRows()
    {
        // The front desk's own look-up found members of every branch.
        QVERIFY(Select_SQL(BuildMember_SQL() + QStringLiteral(" and M_Hymc like '张三%'"), cm.CDS_SelectHy));
        // Opening the dialog runs no search of its own: B001 is still listed, though a search by
        // the picker would have dropped it. The first text typed replaces the caller's rows with a
        // search inside the branch.
        TF_SelectHy dlg;
        QCOMPARE(column(cm.CDS_SelectHy, QStringLiteral("M_Hykh")), (QStringList{"A001", "B001"}));
        QCOMPARE(control<DataGrid>(&dlg, "DBGridEh1")->rowCount(), 2);
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("张"));
        QCOMPARE(column(cm.CDS_SelectHy, QStringLiteral("M_Hykh")), (QStringList{"A001", "A004"}));
        // An emptied box means the whole branch, four rows, and does not bring back the two rows
        // the caller had loaded.
        control<QLineEdit>(&dlg, "AdvEdit1")->clear();
        QCOMPARE(cm.CDS_SelectHy.recordCount(), 4);
    }

    void memberPickerKeys()
    {
        TF_SelectHy dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        control<QLineEdit>(&dlg, "AdvEdit1")->setFocus();

        // Several rows: Down and Up move, Enter hands over to the grid.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("A00"));
        // "A00" finds A001 to A004 and the cursor starts on row 0. Two Downs lead to row 2 and one
        // Up back to row 1, all while the focus stays in the search box.
        QCOMPARE(cm.CDS_SelectHy.currentRow(), 0);
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Down);
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Down);
        QCOMPARE(cm.CDS_SelectHy.currentRow(), 2);
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Up);
        QCOMPARE(cm.CDS_SelectHy.currentRow(), 1);
        // With four rows Enter must not pick one by itself, so the dialog stays open and its
        // result stays 0.
        dlg.AdvEdit1KeyDown(Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);

        // No row: the text is selected, nothing is picked.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("无此人"));
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Down); // no rows: nothing to move
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Return);
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit1")->selectedText(), QStringLiteral("无此人"));
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(sink.count(), 0);

        // One row: Enter picks it.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("VIP"));
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(cm.CDS_SelectHy.asString(QStringLiteral("M_Hykh")), QStringLiteral("A002"));
    }

    // The list's keys, the same in every picker: Enter picks the current
    // row; text typed into the list (a scanner, a card reader) goes to the
    // search box and picks what it finds alone.
    void pickerListKeys()
    {
        // Types into the list and then sends Enter to whichever widget holds the focus by that
        // time. Typing may have moved the focus to the search box, and the Enter has to follow it
        // there as a scanner's would; in a picker without a box the focus is still on the list.
        const auto typeIntoList = [](QDialog &dlg, const QString &text) {
            QTableView *list = control<DataGrid>(&dlg, "DBGridEh1")->view();
            list->setFocus();
            QTest::keyClicks(list, text);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list, Qt::Key_Return);
        };
        {
            TF_SelectHy dlg;
            dlg.show();
            // QApplication::focusWidget() and the moves of focus tested here depend on an active
            // window, so being exposed is not enough.
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("A00"));
            QTableView *list = control<DataGrid>(&dlg, "DBGridEh1")->view();
            list->setFocus();
            // The search leaves the cursor on row 0; Down moves it to row 1, and that is the row
            // Enter has to pick.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(cm.CDS_SelectHy.currentRow(), 1);
        }
        {
            // Enter in the search box hands the rows to the list; Enter
            // there picks the row the search put first.
            TF_SelectHy dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            auto *search = control<QLineEdit>(&dlg, "AdvEdit1");
            search->setFocus();
            QTest::keyClicks(search, QStringLiteral("A00"));
            QTest::keyClick(search, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), control<DataGrid>(&dlg, "DBGridEh1")->view());
            QCOMPARE(dlg.result(), 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(cm.CDS_SelectHy.currentRow(), 0);
        }
        {
            TF_SelectHy dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("A00"));
            typeIntoList(dlg, QStringLiteral("13900000004")); // 王五's phone
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(cm.CDS_SelectHy.asString(QStringLiteral("M_Hykh")), QStringLiteral("A004"));
            // The scan replaces the "A00" that stood in the box. Had it been appended, the search
            // would have found nobody.
            QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit1")->text(), QStringLiteral("13900000004"));
        }
        {
            TF_SelectYg dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            // The three are O'Neil, 周顾问 and 赵教练, the staff of 总店 with state 0.
            QCOMPARE(dlg.CDS_Ygxx.recordCount(), 3);
            // Of these three phones only 13800000001 contains "0001", so the search leaves one row
            // and Enter picks it.
            typeIntoList(dlg, QStringLiteral("0001"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.outcome().name, QStringLiteral("赵教练"));
        }
        {
            // No search box: what is typed goes nowhere and its Enter picks
            // nothing; a bare Enter then picks the current coach.
            TF_SelectJsjl dlg;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            typeIntoList(dlg, QStringLiteral("A001"));
            // The Enter that ends typed text is swallowed with the text. Otherwise a card read by
            // accident would choose whichever coach is current.
            QCOMPARE(dlg.result(), 0);
            QTableView *list = control<DataGrid>(&dlg, "DBGridEh1")->view();
            QCOMPARE(QApplication::focusWidget(), list);
            QTest::keyClick(list, Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.CDS_Ygxx.currentRow(), 0);
        }
    }

    // The member picker insists on a row: its button gives one message and leaves the dialog open.
    // The staff picker behaves differently and closes, so the two must not be made to share this
    // step unnoticed.
    void memberPickerRefusesWithoutARow()
    {
        TF_SelectHy dlg;
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("无此人"));
        dlg.Button1Click();
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("请选择要选中的会员！"));
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QCOMPARE(sink.last().icon, MsgIcon::Information);
    }

    // --- staff and coach pickers ------------------------------------------------------

    void staffPickerScope_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("branch, in service") << QString() << QStringList{"O'Neil", "周顾问", "赵教练"};
        // Matches ZGW whatever the case. 郑顾问 has the initials ZhGW, where the h stands between the
        // two letters, and has state 1 as well.
        QTest::newRow("initials") << QStringLiteral("zg") << QStringList{"周顾问"};
        QTest::newRow("phone") << QStringLiteral("0001") << QStringList{"赵教练"};
        QTest::newRow("apostrophe") << QStringLiteral("O'N") << QStringList{"O'Neil"};
        // 钱教练 belongs to the right branch but has state 1, so no search text may bring him up.
        QTest::newRow("left staff never") << QStringLiteral("钱") << QStringList{};
    }

    void staffPickerScope()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        TF_SelectYg dlg; // queries on creation
        // Counts the rows loaded by the constructor before any text is set. In the row with empty
        // text the setText below changes nothing, so the names compared are still those first
        // rows.
        QCOMPARE(dlg.CDS_Ygxx.recordCount(), 3);
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(text);
        QStringList expected = names;
        expected.sort();
        QCOMPARE(column(dlg.CDS_Ygxx, QStringLiteral("Personnel_Mc")), expected);
        // The seeded rows hold a state number and no ztsm; the text 正常 for state 0 has to come
        // with the picker's rows. Without a row there is nothing to read.
        if (!names.isEmpty())
            QCOMPARE(dlg.CDS_Ygxx.asString(QStringLiteral("ztsm")), QStringLiteral("正常"));
    }

    // Enter and the button part ways on an empty list: Enter keeps the dialog open, while the
    // button accepts without a message. A caller therefore has to expect an accepted picker whose
    // name reads as empty.
    void staffPickerClosesEvenWithoutARow()
    {
        TF_SelectYg dlg;
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("无此人"));
        dlg.AdvEdit1KeyDown(Qt::Key_Return);
        QCOMPARE(dlg.result(), 0); // Enter with no row only selects the text
        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.CDS_Ygxx.asString(QStringLiteral("Personnel_Mc")), QString());
        QCOMPARE(sink.count(), 0);
    }

    void coachPickerListsCoachesAndKeepsTheBox()
    {
        const QString ini = apppaths::sysSetupIni();
        {
            TF_SelectJsjl dlg;
            // 钱教练 is left out by his state and 孙教练 by his branch, 东城店.
            QCOMPARE(column(dlg.CDS_Ygxx, QStringLiteral("Personnel_Mc")), QStringList{"赵教练"});
            QCOMPARE(dlg.CDS_Ygxx.fieldNames(), QStringList{"Personnel_Mc"});
            QVERIFY(!control<QCheckBox>(&dlg, "CheckBox1")->isChecked());
            control<QCheckBox>(&dlg, "CheckBox1")->click();
            // The default passed to readBool is the opposite of the value expected, here and in
            // the second read below, so a key missing from the file fails the check. The read
            // comes before Button1Click because the click on the box itself has to write the
            // setting.
            QVERIFY(IniFile(ini).readBool(QStringLiteral("F_SelectJsjl"), QStringLiteral("CheckBox1"), false));
            dlg.Button1Click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // A new dialog must take the box from the file, since the first one is already destroyed.
        TF_SelectJsjl again;
        QVERIFY(control<QCheckBox>(&again, "CheckBox1")->isChecked());
        control<QCheckBox>(&again, "CheckBox1")->click();
        QVERIFY(!IniFile(ini).readBool(QStringLiteral("F_SelectJsjl"), QStringLiteral("CheckBox1"), true));

        // Without a coach there is nothing to choose.
        const QString keep = Chain_Name;
        // The picker queries while it is constructed, so the branch name needs to be changed for
        // that one line only. It is put back before the checks, because a failing QCOMPARE returns
        // at once and would leave the wrong branch to later tests.
        Chain_Name = QStringLiteral("无教练店");
        TF_SelectJsjl none;
        Chain_Name = keep;
        QCOMPARE(none.CDS_Ygxx.recordCount(), 0);
        // Both ways of picking, the button and Enter in the list, must leave the result at 0 when
        // there is no row.
        none.Button1Click();
        QTest::keyClick(control<DataGrid>(&none, "DBGridEh1")->view(), Qt::Key_Return);
        QCOMPARE(none.result(), 0);
    }

    // --- commission dialog ----------------------------------------------------------------

    void commissionRowsRoundTrip()
    {
        // The caller's rows: a consultant, one who has left, one who is
        // now a coach.
        DataSet caller;
        // Built from the packet's own field list, so the values below follow its order: ID, name,
        // amount. The consultant's name serves as the ID too.
        caller.createDataSet(packets::commissionFields());
        caller.appendRecord({QStringLiteral("吴顾问"), QStringLiteral("吴顾问"), 30.0});
        caller.appendRecord({QStringLiteral("郑顾问"), QStringLiteral("郑顾问"), 20.0});
        caller.appendRecord({QStringLiteral("赵教练"), QStringLiteral("赵教练"), 10.0});

        TF_Ygtc dlg;
        // Consultants in service of every branch, all at 0.
        QCOMPARE(column(dlg.CDS_Personnel, QStringLiteral("Personnel_Mc")), (QStringList{"吴顾问", "周顾问"}));
        QCOMPARE(dlg.CDS_Personnel.asString(QStringLiteral("Personnel_ID")),
                 dlg.CDS_Personnel.asString(QStringLiteral("Personnel_Mc")));
        // The caller's amounts are matched to the dialog's own list. 吴顾问 has a row there and takes
        // over 30; 郑顾问, who has left, and 赵教练, now a coach, have none.
        dlg.LoadFrom(caller);
        // Called by hand because the dialog is not shown in this test.
        dlg.FormShow();
        QVERIFY(dlg.CDS_Personnel.locate(QStringLiteral("Personnel_ID"), QStringLiteral("吴顾问")));
        QCOMPARE(dlg.CDS_Personnel.asCurrency(QStringLiteral("Tc_Je")), 30.0);

        // The filter narrows by initials; an amount typed is posted at once.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("zg"));
        QCOMPARE(dlg.CDS_Personnel.recordCount(), 1);
        QCOMPARE(control<DataGrid>(&dlg, "DBGridEh1")->footerValue(0), QStringLiteral("1"));
        DataSetModel *model = control<DataGrid>(&dlg, "DBGridEh1")->dataModel();
        // The name shows but opens no editor, also after the filter reset the model.
        QTableView *view = control<DataGrid>(&dlg, "DBGridEh1")->view();
        // An editor opened by the view would be a child of its viewport, so finding no QLineEdit
        // there shows the name cell stayed read-only.
        view->edit(model->index(0, 0));
        QVERIFY(!view->viewport()->findChild<QLineEdit *>());
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("12.345")));
        // Browse means no edit is pending, so a change of filter or a save straight after typing
        // cannot lose the amount.
        QCOMPARE(dlg.CDS_Personnel.state(), DataSet::State::Browse);
        // The third decimal is kept; the amount is not rounded to cents.
        QCOMPARE(dlg.CDS_Personnel.asCurrency(QStringLiteral("Tc_Je")), 12.345);

        // A consultant set back to 0 leaves the packet.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("吴"));
        QVERIFY(model->setData(model->index(0, 1), 0));
        // The filter is left on 周 while the dialog is confirmed, so saving has to cope with a list
        // that is still narrowed.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("周"));

        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // SaveTo replaces the caller's three rows instead of adding to them. 吴顾问 went from 30 to 0
        // and drops out, 郑顾问 and 赵教练 had no row in the dialog, and 周顾问 with 12.345 is the one
        // left.
        dlg.SaveTo(caller);
        QVERIFY(!dlg.CDS_Personnel.filtered());
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit1")->text(), QString());
        QCOMPARE(caller.recordCount(), 1);
        caller.first();
        QCOMPARE(caller.asString(QStringLiteral("Personnel_ID")), QStringLiteral("周顾问"));
        QCOMPARE(caller.asString(QStringLiteral("Personnel_Mc")), QStringLiteral("周顾问"));
        QCOMPARE(caller.asCurrency(QStringLiteral("Tc_Je")), 12.345);
    }

    void commissionDialogFilterTakesQuotesLiterally()
    {
        TF_Ygtc dlg;
        // A quote could end the filter's literal and % or _ could act as wildcards. Taken as plain
        // characters they match no name or initials, hence 0 rows; clearing the box brings both
        // consultants back.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("'%_"));
        QCOMPARE(dlg.CDS_Personnel.recordCount(), 0);
        control<QLineEdit>(&dlg, "AdvEdit1")->clear();
        QCOMPARE(dlg.CDS_Personnel.recordCount(), 2);
    }

    // Last: stops the server.
    void failedQueryKeepsTheList()
    {
        TF_SelectHy dlg;
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("张"));
        QCOMPARE(cm.CDS_SelectHy.recordCount(), 2);
        server.stop();
        // With the server up this would have found A002. Still seeing A001 and A004 shows that the
        // failed search left the earlier rows in place instead of emptying the list.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("李"));
        QCOMPARE(column(cm.CDS_SelectHy, QStringLiteral("M_Hykh")), (QStringList{"A001", "A004"}));
        // The number of messages is left open; what counts is that the failure is reported and
        // that the last text has the local prefix.
        QVERIFY(sink.count() >= 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("本地提示：")));
    }
};

QTEST_MAIN(TstPickersLookup)
#include "tst_pickers_lookup.moc"
