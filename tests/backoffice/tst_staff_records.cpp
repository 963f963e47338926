// Staff records against a real server: the packet the dialog sends (name
// trimmed, new or change with the old name, a branch no longer listed),
// the empty-name check, a refused save that keeps the dialog open, the
// list query's filters, add, change and delete from the list page, a name
// that cannot be a file name, and the template and photo download.

#include "backoffice/backoffice.h"
#include "backoffice/logic/StaffLogic.h"
#include "backoffice/staff/p_Xtsc_Personnel.h"
#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"
#include "backoffice/staff/p_Ygxx_Xzzw.h"
#include "core/public/Setup.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used for rows that must not pass through the dialog, and by init() to empty the table. When the
// statement fails, the failure is recorded and this helper returns, but the calling test goes on.
void exec(const QString &sql)
{
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

// Collects the names of all rows, sorted, so that a comparison does not depend on the order the
// server returned them in. It walks the data set itself and then goes back to the row that was
// current, because the page tests rely on that row.
QStringList names(DataSet &ds)
{
    QStringList out;
    const int keep = ds.currentRow();
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        out << ds.asString(QStringLiteral("Personnel_Mc"));
    }
    ds.moveTo(keep);
    out.sort();
    return out;
}

// A null box gives an empty list, so a control that was not found fails the comparison and does
// not crash the test.
QStringList items(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; c && i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Loads the staff member of that name into the caller's data set and returns its address, or null
// when the query fails or does not find exactly one row. Two rows of the same name therefore count
// as a failure too. The caller keeps ownership, and each call replaces what the data set held.
DataSet *staffRow(DataSet &ds, const QString &name)
{
    if (!Select_SQL(QStringLiteral("select * from Personnel where Personnel_Mc=%1").arg(QuotedStr(name)), ds)
        || ds.recordCount() != 1)
        return nullptr;
    return &ds;
}

} // namespace

// The tests share one server and one sign-in. init() empties Personnel before each test and each
// data row, so exact counts and name lists hold without cleaning up. Other tables are not reset: a
// test that changes Xtcs puts the old value back itself, and the one that stops the server starts
// it again.
class TstStaffRecords : public QObject {
    Q_OBJECT
    TestServer server;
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
        // The page must be found under its registered name, which is how the shell gets to it.
        QVERIFY(shell::screenFactory(QStringLiteral("F_Xtsc_Personnel")));
    }
    void init()
    {
        sink.clear();
        // Needs the connection made in initTestCase(). Emptying the table here also covers rows
        // left by a test that failed halfway.
        exec(QStringLiteral("delete from Personnel"));
    }
    // Some tests install a runner that fills in the dialog for the user; it must not live on into
    // the next test.
    void cleanup() { lists::setDialogRunner({}); }
    void cleanupTestCase()
    {
        // The folder and the sink are members of this object, so the global settings are reset
        // before it goes away.
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    // Follows one new staff member from the boxes through the packet the dialog sent to the row
    // the server stored, since the two do not use the same values for every field.
    void newStaffPacketAndStoredRow()
    {
        TF_Xtsc_PersonnelAdd dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("添加员工信息"));
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_Zw")->currentText(), QStringLiteral("教练"));
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_Zt")->currentText(), QStringLiteral("正常"));
        // The preselected branch is remembered here and compared with the stored row, so the test
        // does not depend on what the branch is called.
        const QString branch = control<QComboBox>(&dlg, "AdvComboBox_FD")->currentText();
        QVERIFY(!branch.isEmpty());
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QStringLiteral(" 张三 "));
        // The second entry is the title 会籍顾问, which the stored row is expected to carry.
        control<QComboBox>(&dlg, "AdvComboBox_Zw")->setCurrentIndex(1);
        control<QLineEdit>(&dlg, "AdvEdit_Lxdh")->setText(QStringLiteral("13900000000"));
        // The apostrophe must arrive as typed, neither doubled nor cutting the statement short.
        control<QLineEdit>(&dlg, "AdvEdit_Lxdz")->setText(QStringLiteral("O'Neil 路"));
        dlg.Button1Click();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.outcome().name, QStringLiteral("张三"));

        // After the save the dialog's CDS still holds the packet it sent, so the packet can be
        // read here.
        dlg.CDS.first();
        QCOMPARE(dlg.CDS.asString("Personnel_Mc"), QStringLiteral("张三"));
        // The packet and the table count the opposite way: 正常 is sent as true and stored as 0,
        // while 离职 is sent as false and stored as 1.
        QCOMPARE(dlg.CDS.asBoolean("zt"), true);
        // An empty old name marks the packet as a new staff member; a change carries the name the
        // row had before.
        QCOMPARE(dlg.CDS.asString("Personnel_Mc_Old"), QString());
        DataSet row;
        QVERIFY(staffRow(row, QStringLiteral("张三")));
        QCOMPARE(row.asString("Personnel_Zw"), QStringLiteral("会籍顾问"));
        QCOMPARE(row.asString("Personnel_Lxdh"), QStringLiteral("13900000000"));
        QCOMPARE(row.asString("Personnel_Lxdz"), QStringLiteral("O'Neil 路"));
        QCOMPARE(row.asInteger("Personnel_Zt"), 0);
        QCOMPARE(row.asString("Chain_Name"), branch);
        // The test never entered the initials. They are derived from the name: 张三, read zhang san,
        // gives "zs".
        QCOMPARE(row.asString("Personnel_Mcjm"), QStringLiteral("zs"));
        // The rest of what the dialog sent, as the server keeps it.
        QCOMPARE(row.asString("Personnel_Lxdh"), QStringLiteral("13900000000"));
        QCOMPARE(row.asInteger("Personnel_Zt"), 0);
    }

    void emptyNameAndRefusedSaveKeepTheDialogOpen()
    {
        TF_Xtsc_PersonnelAdd blank;
        // Three blanks are trimmed to nothing, so the dialog refuses the name with its own
        // message.
        control<QLineEdit>(&blank, "AdvEdit_Mc")->setText(QStringLiteral("   "));
        blank.Button1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("员工姓名不能为空，请重新输入！")});
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QVERIFY(blank.result() != QDialog::Accepted);

        sink.clear();
        // Written past the dialog, so that the name is already taken when the dialog sends it and
        // the refusal comes from the server.
        exec(QStringLiteral("insert into Personnel (Personnel_Mc, Personnel_Zt) values ('李四', 0)"));
        TF_Xtsc_PersonnelAdd twice;
        control<QLineEdit>(&twice, "AdvEdit_Mc")->setText(QStringLiteral("李四"));
        twice.Button1Click();
        QCOMPARE(sink.count(), 1);
        // The prefix alone is compared, because the server's own wording follows it.
        QVERIFY2(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")), qPrintable(sink.last().text));
        QVERIFY(twice.result() != QDialog::Accepted);
        DataSet all;
        QVERIFY(Select_SQL(QStringLiteral("select count(*) as n from Personnel"), all));
        // Counts for both halves of the test: neither the blank name nor the second 李四 left a row
        // beside the inserted one.
        QCOMPARE(all.asInteger("n"), 1);
    }

    // Changes a staff member whose stored position and branch are no longer offered by the boxes,
    // and follows the rename from the packet to the table.
    void editSendsTheOldNameAndAnUnlistedBranchIsEmpty()
    {
        exec(QStringLiteral("insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name, Personnel_Bz) "
                            "values ('王五', '已撤销的职务', 1, '已关闭的分店', '老员工')"));
        DataSet row;
        // The dialog receives a pointer to this data set, so it is declared first and outlives the
        // dialog.
        QVERIFY(staffRow(row, QStringLiteral("王五")));
        TF_Xtsc_PersonnelAdd dlg({TF_Xtsc_PersonnelAdd::Mode::Edit, &row});
        QCOMPARE(dlg.windowTitle(), QStringLiteral("修改员工信息"));
        QCOMPARE(dlg.state().oldName, QStringLiteral("王五"));
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_Zt")->currentText(), QStringLiteral("离职"));
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_Zw")->currentIndex(), -1); // not a listed position
        // An index of -1 means nothing is selected: the dialog does not fall back to the first
        // branch in the list.
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_FD")->currentIndex(), -1);
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Bz")->text(), QStringLiteral("老员工"));
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QStringLiteral("王小五"));
        dlg.Button1Click();
        QCOMPARE(sink.texts(), QStringList());
        dlg.CDS.first();
        QCOMPARE(dlg.CDS.asBoolean("zt"), false);
        // The new name replaces the old one in the packet, so the old one travels along to tell
        // the server which row to change.
        QCOMPARE(dlg.CDS.asString("Personnel_Mc_Old"), QStringLiteral("王五"));
        // With no branch selected an empty name is sent, not the closed branch's name from the
        // row.
        QCOMPARE(dlg.CDS.asString("Chain_Name"), QString());
        // Both calls fill the same data set. The old name must no longer be found, and the second
        // call then loads the renamed row that the status is read from.
        QVERIFY(!staffRow(row, QStringLiteral("王五")));
        QVERIFY(staffRow(row, QStringLiteral("王小五")));
        QCOMPARE(row.asInteger("Personnel_Zt"), 1);
    }

    // The expected names refer to the three rows that listQueryFilters() inserts: 张三 and 李四 work
    // there, at different branches, and 王五 has left.
    void listQueryFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("showLeft");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("working staff of every branch") << QString() << QStringLiteral("所有职务") << false
                                                       << QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
        QTest::newRow("with those who left") << QString() << QStringLiteral("所有职务") << true
                                             << QStringList{QStringLiteral("张三"), QStringLiteral("李四"),
                                                            QStringLiteral("王五")};
        // Those who left are included here, so 王五 is missing because of his position and not
        // because of his status.
        QTest::newRow("a position") << QString() << QStringLiteral("教练") << true << QStringList{QStringLiteral("张三")};
        // The blanks are trimmed, and "ls" is matched against the stored initials of 李四.
        QTest::newRow("initials") << QStringLiteral(" ls ") << QStringLiteral("所有职务") << false
                                  << QStringList{QStringLiteral("李四")};
        // "777" lies inside 17770, so part of a number is enough. 王五 has left, which is why
        // showLeft is true.
        QTest::newRow("phone part") << QStringLiteral("777") << QStringLiteral("所有职务") << true
                                    << QStringList{QStringLiteral("王五")};
        // Put into the statement as it stands, the quote would end the SQL text early. The query
        // must succeed and simply return no row.
        QTest::newRow("a quote finds nothing") << QStringLiteral("'") << QStringLiteral("所有职务") << true << QStringList();
    }
    void listQueryFilters()
    {
        QFETCH(QString, search);
        QFETCH(QString, position);
        QFETCH(bool, showLeft);
        QFETCH(QStringList, expected);
        exec(QStringLiteral(
            "insert into Personnel (Personnel_Mc, Personnel_Mcjm, Personnel_Zw, Personnel_Lxdh, Personnel_Zt, Chain_Name) values "
            "('张三', 'zs', '教练', '111', 0, '总店'), ('李四', 'ls', '会籍顾问', '222', 0, '二店'), "
            "('王五', 'ww', '会籍顾问', '17770', 1, '总店')"));
        DataSet ds;
        // The statement comes from staff::listSql() and runs without the page, so the filters are
        // tested apart from the boxes that set them.
        QVERIFY(Select_SQL(staff::listSql({search, position, showLeft}), ds));
        QCOMPARE(sink.texts(), QStringList());
        // names() returns its list sorted, so the expected one is put into the same order.
        expected.sort();
        QCOMPARE(names(ds), expected);
        // The row that finds nothing has no record to read the status text from. For the others
        // either text will do, since the order of the result is not fixed here.
        if (!expected.isEmpty()) {
            ds.first();
            QVERIFY(ds.asString("ztsm") == QStringLiteral("正常") || ds.asString("ztsm") == QStringLiteral("离职"));
        }
    }

    // Goes through the list page with two rows on the server and checks after each step that the
    // page's own rows and its current row follow the change.
    void pageAddsChangesAndDeletes()
    {
        exec(QStringLiteral("insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt) values ('甲', '教练', 0), "
                            "('乙', '教练', 0)"));
        TF_Xtsc_Personnel page;
        QCOMPARE(page.windowTitle(), QStringLiteral("员工设置"));
        QVERIFY(!page.CDS_Personnel.active() || page.CDS_Personnel.recordCount() == 0); // no query on opening
        control<QPushButton>(&page, "BitBtn1")->click();
        // Sorted by character code, which puts 乙 (U+4E59) before 甲 (U+7532).
        QCOMPARE(names(page.CDS_Personnel), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));

        // Runs in place of the dialog's exec(): it types the name, presses save and hands back the
        // dialog's result, which the page takes as the user's answer.
        lists::setDialogRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TF_Xtsc_PersonnelAdd *>(d);
            control<QLineEdit>(dlg, "AdvEdit_Mc")->setText(QStringLiteral("丙"));
            dlg->Button1Click();
            return dlg->result();
        });
        page.AddClick();
        QCOMPARE(page.CDS_Personnel.recordCount(), 3);
        // Rows count from 0, so the new one is the third and has become the current row.
        QCOMPARE(page.CDS_Personnel.currentRow(), 2);

        // EditClick() works on the current row, and after the add that is 丙, so the row to change
        // is looked up first.
        QVERIFY(page.CDS_Personnel.locate(QStringLiteral("Personnel_Mc"), QStringLiteral("甲")));
        lists::setDialogRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TF_Xtsc_PersonnelAdd *>(d);
            control<QLineEdit>(dlg, "AdvEdit_Mc")->setText(QStringLiteral("甲一"));
            dlg->Button1Click();
            return dlg->result();
        });
        page.EditClick();
        // Read without another locate(): the changed row is still the current one and already
        // shows its new name.
        QCOMPARE(page.CDS_Personnel.asString("Personnel_Mc"), QStringLiteral("甲一"));

        // Delete: No (the default) keeps the row; Yes removes it here and on the server.
        QVERIFY(page.CDS_Personnel.locate(QStringLiteral("Personnel_Mc"), QStringLiteral("乙")));
        // No answer has been queued, so the question gets its default button.
        page.DeleteClick();
        QCOMPARE(sink.last().text, QStringLiteral("是否要删除该员工信息?"));
        QCOMPARE(sink.last().defaultButton, int(MsgNo));
        QCOMPARE(page.CDS_Personnel.recordCount(), 3);
        sink.pushAnswer(MsgYes);
        // The refused delete left 乙 as the current row, so the second click asks about the same
        // staff member.
        page.DeleteClick();
        QCOMPARE(page.CDS_Personnel.recordCount(), 2);
        DataSet row;
        QVERIFY(!staffRow(row, QStringLiteral("乙")));
    }

    // Three dialogs in turn: one with the reader switched off, one with a name that would lead out
    // of the folder, and one with a single enrolled finger.
    void fileNamesAndTheFingerTab()
    {
        ClientStateFixture keep;
        SimulatedFingerprintEngine engine;
        QCOMPARE(engine.InitEngine(), 0);
        const QByteArray finger = SimulatedFingerprintEngine::templateFor(QStringLiteral("f"));

        // Reader off: no finger tab, and no template written.
        Xtsc_Zw = false;
        {
            TF_Xtsc_PersonnelAdd dlg;
            dlg.setFingerprintEngine(&engine);
            auto *tabs = control<QTabWidget>(&dlg, "PageControl1");
            QVERIFY(!tabs->isTabVisible(1));
            QVERIFY(tabs->isTabVisible(0));
        }
        // A name that cannot be a file name is saved, gets its message and
        // touches no file.
        Xtsc_Zw = true;
        TF_Xtsc_PersonnelAdd dlg;
        dlg.setFingerprintEngine(&engine);
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QStringLiteral("a/../b"));
        // With a template enrolled a file would be due, so the name really is put to the test.
        dlg.setTemplate(1, finger);
        dlg.Button1Click();
        // The record itself is saved. The unusable name costs the template file, not the staff
        // member.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(sink.count() > 0);
        // Either the folder was never made or it holds nothing; both mean that no template was
        // written.
        QVERIFY(!QDir(staff::templateFolder()).exists() || QDir(staff::templateFolder()).isEmpty());
        // The first part of the name must not have become a folder under the base folder either.
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("a"))).exists(), false);

        // Only panel 2 enrolled: only FingerPrint2 and its file.
        sink.clear();
        TF_Xtsc_PersonnelAdd two;
        two.setFingerprintEngine(&engine);
        control<QLineEdit>(&two, "AdvEdit_Mc")->setText(QStringLiteral(" 王二 "));
        two.setTemplate(2, finger);
        two.Button1Click();
        QVERIFY(!QFile::exists(staff::templateFile(QStringLiteral("王二"), 1)));
        // The file goes by the trimmed name, 王二, although blanks were typed around it.
        QVERIFY(QFile::exists(staff::templateFile(QStringLiteral("王二"), 2)));
        DataSet row;
        QVERIFY(staffRow(row, QStringLiteral("王二")));
        // A finger that was not enrolled leaves NULL in its column, not an empty text.
        QVERIFY(row.isNull("FingerPrint1"));
        // The column holds the template in the engine's text encoding, not the raw bytes given to
        // setTemplate().
        QCOMPARE(row.asString("FingerPrint2"), engine.EncodeTemplate1(finger));
    }

    void downloadSkipsStaffWithoutFilesAndNamesRefusedOnes()
    {
        SimulatedFingerprintEngine engine;
        QCOMPARE(engine.InitEngine(), 0);
        // One encoded template serves all rows, because the test looks at which files appear and
        // not at what is in them.
        const QString fp = engine.EncodeTemplate1(SimulatedFingerprintEngine::templateFor(QStringLiteral("x")));
        // Four cases: a second finger only, no finger at all, a name that cannot be a file name,
        // and a member of another branch. A single arg() is enough because it replaces every %1 in
        // the text.
        exec(QStringLiteral("insert into Personnel (Personnel_Mc, Personnel_Zt, Chain_Name, FingerPrint2) values ('只有二', 0, '总店', %1); "
                            "insert into Personnel (Personnel_Mc, Personnel_Zt, Chain_Name) values ('什么都没有', 0, '总店'); "
                            "insert into Personnel (Personnel_Mc, Personnel_Zt, Chain_Name, FingerPrint1) values ('坏/名', 0, '总店', %1); "
                            "insert into Personnel (Personnel_Mc, Personnel_Zt, Chain_Name, FingerPrint1) values ('别店', 0, '分店', %1)")
                 .arg(QuotedStr(fp)));
        // Template files written by an earlier test would spoil the exact file list below.
        QDir(staff::templateFolder()).removeRecursively();
        TF_Ygxx_Xzzw dlg({&engine});
        dlg.BitBtn1Click();
        // Of the four rows 只有二 alone counts: one has no template, one is refused for its name and
        // one is at another branch.
        QCOMPARE(dlg.outcome().staff, 1);
        QCOMPARE(dlg.outcome().refused, QStringList{QStringLiteral("坏/名")});
        QVERIFY(sink.last().text.startsWith(QStringLiteral("下载完成！")));
        QVERIFY(sink.last().text.contains(QStringLiteral("坏/名")));
        QStringList files = QDir(staff::templateFolder()).entryList(QDir::Files);
        // The number after the underscore is the finger, so a template in FingerPrint2 becomes
        // "_2" and no "_1" is made.
        QCOMPARE(files, QStringList{QStringLiteral("只有二_2.tpl")});

        // One named staff member who is not at this branch.
        control<QRadioButton>(&dlg, "RadioButton2")->setChecked(true);
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("别店"));
        dlg.BitBtn1Click();
        // 别店 does exist in the table, but with another branch, and is reported just like a name
        // nobody has.
        QCOMPARE(sink.last().text, QStringLiteral("没有该员工信息！"));
    }

    // The job titles read once each, however the stored list came to be: as
    // a database is seeded now, as databases were seeded before (naming the
    // two fixed titles too), and typed again by an operator.
    void positionsListedOnce_data()
    {
        QTest::addColumn<QStringList>("stored"); // empty: as a new database holds it
        // An empty list tells the test to leave the setting as the new database came with it.
        QTest::newRow("seeded now") << QStringList();
        QTest::newRow("seeded before") << QStringList{QStringLiteral("教练"), QStringLiteral("会籍顾问"), QStringLiteral("前台"),
                                                      QStringLiteral("店长")};
        // 前台 comes twice and 教练 is one of the two fixed titles. The fixed titles go first, then
        // each stored one where it first appears: 教练, 会籍顾问, 前台, 店长.
        QTest::newRow("typed again") << QStringList{QStringLiteral("前台"), QStringLiteral("教练"), QStringLiteral("店长"),
                                                    QStringLiteral("前台")};
    }
    void positionsListedOnce()
    {
        QFETCH(QStringList, stored);
        DataSet kept;
        // The setting sits in Xtcs, which init() does not reset, so the present value is kept and
        // written back at the end.
        QVERIFY(Select_SQL(QStringLiteral("select Personnel_Zw from Xtcs"), kept));
        const QString keep = kept.asString(QStringLiteral("Personnel_Zw"));
        // Writes the titles as one text with a carriage return and a line feed between them. 前台
        // and 店长 become '前台' + char(13) + char(10) + '店长'.
        const auto store = [](const QStringList &lines) {
            QStringList quoted;
            for (const QString &l : lines)
                quoted << QuotedStr(l);
            exec(QStringLiteral("update Xtcs set Personnel_Zw = ") + quoted.join(QStringLiteral(" + char(13) + char(10) + ")));
        };
        if (!stored.isEmpty())
            store(stored);
        const QStringList expected{QStringLiteral("教练"), QStringLiteral("会籍顾问"), QStringLiteral("前台"), QStringLiteral("店长")};
        {
            TF_Xtsc_Personnel page;
            // The page filters by position, so its box has an extra first entry for all positions;
            // the dialog's box below has the titles alone.
            QCOMPARE(items(control<QComboBox>(&page, "AdvComboBox_zw")), QStringList{QStringLiteral("所有职务")} + expected);
        }
        {
            TF_Xtsc_PersonnelAdd dlg;
            QCOMPARE(items(control<QComboBox>(&dlg, "AdvComboBox_Zw")), expected);
        }
        // Splitting at the same separator that store() puts in gives back the text as it was.
        store(keep.split(QStringLiteral("\r\n")));
    }

    // Positions that cannot be read are said once, in the error box, after
    // the call path's message; the page and the dialog still open, with
    // what they could fill.
    void unreadablePositionsAreSaidOnce()
    {
        // From here on every read fails, including those made while the page and the dialog are
        // being built.
        server.stop();
        // Counts the messages about positions. A wrong icon or title returns -1, so a single check
        // against 1 covers number and appearance together.
        const auto positionMessages = [this] {
            int n = 0;
            for (const MessageRecord &r : sink.records()) {
                if (r.text == QStringLiteral("读取员工职务失败！")) {
                    ++n;
                    if (r.icon != MsgIcon::Critical || r.title != msg::applicationTitle())
                        return -1;
                }
            }
            return n;
        };
        {
            TF_Xtsc_Personnel page;
            QCOMPARE(positionMessages(), 1);
            // The connection failure comes first in the record, and the message about positions
            // follows it.
            QCOMPARE(sink.records().first().text, QStringLiteral("本地提示：\r连接服务器失败！"));
            QComboBox *positions = control<QComboBox>(&page, "AdvComboBox_zw");
            QVERIFY(positions);
            // The entry for all positions does not come from the server, so it is there even when
            // nothing could be read.
            QCOMPARE(positions->count(), 1);
            QCOMPARE(positions->itemText(0), QStringLiteral("所有职务"));
            // The page still got its name, so the failed read did not cut its setup short.
            QCOMPARE(page.objectName(), QStringLiteral("F_Xtsc_Personnel"));
        }
        // The page's messages are dropped, so the count below belongs to the dialog alone.
        sink.clear();
        {
            TF_Xtsc_PersonnelAdd dlg;
            QCOMPARE(positionMessages(), 1);
            // Without the stored list the box stays empty; the two fixed titles are not offered on
            // their own.
            QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_Zw")->count(), 0);
        }
        // The server is shared by the whole class, so it is running again before anything else
        // needs it.
        QVERIFY(server.restart());
    }
};

// Q_OBJECT is used in this .cpp file, so the generated moc code has to be included below.
QTEST_MAIN(TstStaffRecords)
#include "tst_staff_records.moc"
