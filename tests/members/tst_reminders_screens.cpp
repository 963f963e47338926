// The reminder screens on a real Pranaserver and the injectable clock: the
// page's query and advanced query, the add/edit dialog writing and reading
// Sjtx_rq, delete asking first, the front desk's page 3 refusing to edit or
// delete a built-in row, and the daily reminders window.

#include "core/lists/ListKit.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shared/SystemCell.h"
#include "core/public/Setup.h"
#include "core/shell/ShellRegistry.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/members.h"
#include "members/reminders/ReminderScreens.h"
#include "members/reminders/p_Mrtx.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Today 2026-12-28 for the page and the desk, 2026-12-29 for the daily
// reminders (lunar 11-21).
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('01', '年卡', 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Lxdh, M_Dqrq, M_zt, M_Srzt, M_Csrq, Chain_ID) values "
    "('D1', '桌面', '01', '1', '2027-01-02', 0, 0, '', '01'),"
    "('M29', '今天', '01', '2', '2026-12-29', 0, 0, '', '01'),"
    "('M31', '三十一', '01', '3', '2026-12-31', 0, 0, '', '01'),"
    "('M05', '五号', '01', '4', '2027-01-05', 0, 0, '', '01'),"
    "('M06', '六号', '01', '5', '2027-01-06', 0, 0, '', '01'),"
    "('MZ1', '停用', '01', '6', '2026-12-31', 1, 0, '', '01'),"
    "('MZ2', '到期', '01', '7', '2027-01-02', 2, 0, '', '01'),"
    "('BD', '生日', '01', '8', '', 0, 0, '1990-01-05', '01'),"
    "('BT', '明天生日', '01', '9', '', 0, 0, '1990-12-30', '01'),"
    "('LB', '农历生日', '01', '10', '', 0, 1, '1980-11-21', '01');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
    "('Y1', '1号', 1, '01', 'D1', '2026-12-20'), ('Y2', '2号', 1, '01', 'M31', '2026-12-31');"
    "insert into Sjtx (Sjtx_Zt, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, Sjtx_Hykh, U_Name, Chain_ID) values "
    "(2, '09:00', '09:00', '每天回访', 'D1', 'admin', '01');";

// Reads the rows by number and sorts the values, so the order of the query does not matter to the
// tests.
QStringList column(const DataSet &ds, const char *field)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.valueAt(r, ds.fieldIndex(QString::fromLatin1(field))).toString();
    out.sort();
    return out;
}

} // namespace

// The tests share one server and its rows, and Qt Test runs them in the order they are declared.
// Most put back what they add, but dailyReminders expects the daily reminder that deskPage leaves
// behind for D1, so those two cannot be swapped or run apart.
class TstReminderScreens : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-28 10:00:00")}};
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    RecordingSink sink;
    QStringList opened;
    // The value it returns is what the screen gets as the dialog's result; while it is empty,
    // dialogs are rejected.
    std::function<int(QDialog *)> act; // what the next dialogs do

    // Built from the members above. C++ initialises members in the order of their declaration, so
    // this one has to stay below them.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 28), QTime(10, 0)), nullptr));
        // These four leads are globals: memberships 7 days, lockers 5, birthdays 7 and visits 30.
        // The expected rows of the page, the desk and the daily window are worked out from them.
        Xtcs_Hydqtx = 7;
        Xtcs_Ygdqtx = 5;
        Xtcs_Sjtx = 7;
        Xtcs_Lftx = 30;
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
        // Dialogs the screens open through ListKit come here instead of waiting for a user. The
        // class name is noted first, then act plays the user on the dialog, so opened shows which
        // dialogs were asked for and in what order.
        lists::setDialogRunner([this](QDialog *d) {
            opened << d->metaObject()->className();
            return act ? act(d) : int(QDialog::Rejected);
        });
    }
    void init()
    {
        // Runs before each test, so a test sees just its own messages and dialogs. Clearing act
        // also drops a lambda that may hold references to local variables of the test before, such
        // as shown or printed.
        sink.clear();
        opened.clear();
        act = nullptr;
    }
    void cleanupTestCase()
    {
        client.finish();
    }

    void registered()
    {
        QVERIFY(shell::screenFactory(QStringLiteral("F_Hygl_Sjtx")));
        QVERIFY(shell::dialogRunner(QStringLiteral("TF_Mrtx")));
    }

    void pageQueries()
    {
        TF_Hygl_Sjtx page;
        QVERIFY(!page.CDS_Txcx.active());
        page.Button_CxClick(); // 所有提醒
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        // Collects the kinds listed for D1 in the order of the query, unsorted. Its membership
        // ends on 2027-01-02, within 7 days, and its daily reminder falls on any day.
        QStringList d1;
        for (int r = 0; r < page.CDS_Txcx.recordCount(); ++r)
            if (page.CDS_Txcx.valueAt(r, 0).toString() == QLatin1String("D1"))
                d1 << page.CDS_Txcx.valueAt(r, page.CDS_Txcx.fieldIndex(QStringLiteral("txlx"))).toString();
        // The expired locker is not on the page.
        QCOMPARE(d1, (QStringList{QStringLiteral("会员到期提醒"), QStringLiteral("每天提醒")}));

        // This choice lists lockers: Y2, held by M31 until 2026-12-31, is within 5 days, and D1's
        // Y1 is overdue and left out. Memberships would have brought D1 as well, which ends on
        // 2027-01-02.
        control<QRadioButton>(&page, "RadioButton3")->setChecked(true);
        page.Button_CxClick();
        QCOMPARE(column(page.CDS_Txcx, "M_Hykh"), QStringList{QStringLiteral("M31")});

        // Advanced: lockers within 0 days, the overdue one included.
        act = [](QDialog *d) {
            auto *box = control<QComboBox>(d, "AdvComboBox_Txlx");
            box->setCurrentIndex(2);
            control<QLineEdit>(d, "AdvEdit_Ygdq")->setText(QStringLiteral("0"));
            return int(QDialog::Accepted);
        };
        // The note in the result says 0 days, so the lead typed into the dialog replaces the
        // parameter's 5. Y2 ends three days from now and drops out.
        page.Button_GjcxClick();
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Hygl_SjtxGjcx")});
        QCOMPARE(column(page.CDS_Txcx, "txbz"), QStringList{QStringLiteral("衣柜到期提前0天提醒;衣柜编号Y1")});
    }

    // The settings page's card-type tree narrows the member list; the root
    // shows every type again. The query page exports and prints its list.
    void typeTreeExportAndPrint()
    {
        // A second card type with one member gives the tree something to narrow to. Both are
        // deleted at the end, so the tests after this one find the fixture's members alone.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('02', '次卡', 1);"
                                        "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_zt, Chain_ID) values ('T2', '次卡会员', '02', 0, '01')"), Saving::background()));
        TF_Hygl_Sjtx page;
        auto *tree = control<QTreeWidget>(&page, "RzTreeView1");
        // Finds the node by its number, not its caption, and emits the tree's signal directly, so
        // no visible window or mouse position is needed.
        const auto clickType = [&](const QString &num) {
            for (QTreeWidgetItem *item : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
                if (NodeNum(item) == num)
                    emit tree->itemClicked(item, 0);
        };
        clickType(QStringLiteral("02"));
        QCOMPARE(column(page.CDS_Hyxx, "M_Hykh"), QStringList{QStringLiteral("T2")});
        clickType(QStringLiteral("0"));
        QVERIFY(column(page.CDS_Hyxx, "M_Hykh").contains(QStringLiteral("D1")));
        QVERIFY(column(page.CDS_Hyxx, "M_Hykh").contains(QStringLiteral("T2")));

        page.Button_CxClick();
        const QString path = tmp.filePath(QStringLiteral("reminders.xls"));
        // Gives the export a path in place of a file dialog. The lambda refers to the local path,
        // so the chooser is reset right after the click.
        lists::setSaveNameChooser([&](QWidget *, const QString &) { return path; });
        control<QPushButton>(&page, "Button_Dc")->click();
        lists::setSaveNameChooser({});
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(sink.last().text, QStringLiteral("导出完成！"));
        QString printed;
        // The print preview passes through the same dialog runner, so it can be caught and
        // rejected before it shows. Its title is read here, while the dialog still exists.
        act = [&](QDialog *d) {
            printed = d->windowTitle();
            return int(QDialog::Rejected);
        };
        control<QPushButton>(&page, "Button_Dy")->click();
        QCOMPARE(opened, QStringList{QStringLiteral("QPrintPreviewDialog")});
        QCOMPARE(printed, page.windowTitle());
        QVERIFY(Exec_SQL(QStringLiteral("delete from Member where M_Hykh='T2'; delete from Hylx where Hylx_ID='02'"), Saving::background()));
    }

    // Add a monthly reminder, edit it into a yearly one, delete it (No, then Yes).
    void addEditDelete()
    {
        TF_Hygl_Sjtx page;
        // The card narrows the member list to D1, and the query also loads that member's own
        // reminders: the one daily row of the fixture.
        control<QLineEdit>(&page, "AdvEdit1")->setText(QStringLiteral("D1"));
        page.memberQuery();
        QCOMPARE(page.CDS_Hyxx.recordCount(), 1);
        QCOMPARE(page.CDS_Sjtx.recordCount(), 1);

        act = [](QDialog *d) {
            // The combo box counts from 0 and the stored kind from 1, so index 2 is saved as
            // Sjtx_Zt 3. The typed 5 is stored as 05, and the spaces around the note are trimmed.
            control<QComboBox>(d, "AdvComboBox_Txlx")->setCurrentIndex(2);
            control<QComboBox>(d, "ComboBox1")->setCurrentText(QStringLiteral("5"));
            control<QTimeEdit>(d, "DateTimePicker3")->setTime(QTime(8, 30));
            control<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("  月度回访 "));
            // Saving sets the dialog's result, and the lambda hands that result back, so the page
            // learns whether the save went through and reloads its list.
            qobject_cast<TF_Hygl_SjtxAdd *>(d)->BitBtn1Click();
            return d->result();
        };
        page.addClick();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(page.CDS_Sjtx.recordCount(), 2);
        const QString row = queryRow(QStringLiteral(
            "select Sjtx_Zt, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, U_Name, Chain_ID from Sjtx where Sjtx_Bz like '月度%'"));
        QCOMPARE(row, QStringLiteral("3|05 08:30|每月05号08:30|月度回访|admin|01"));

        // Edit and delete act on the current row, so the reminder is located by its note before
        // each of them.
        QVERIFY(page.CDS_Sjtx.locate(QStringLiteral("Sjtx_Bz"), QVariant(QStringLiteral("月度回访"))));
        QString shown;
        act = [&shown](QDialog *d) {
            // The dialog opens on the stored kind with its pickers filled.
            shown = control<QComboBox>(d, "AdvComboBox_Txlx")->currentText() + QLatin1Char('|')
                + control<QComboBox>(d, "ComboBox1")->currentText() + QLatin1Char('|')
                + control<QTimeEdit>(d, "DateTimePicker3")->time().toString(QStringLiteral("hh:mm")) + QLatin1Char('|')
                + control<QPlainTextEdit>(d, "Memo1")->toPlainText();
            control<QComboBox>(d, "AdvComboBox_Txlx")->setCurrentIndex(3);
            control<QComboBox>(d, "ComboBox2")->setCurrentText(QStringLiteral("03"));
            control<QComboBox>(d, "ComboBox3")->setCurrentText(QStringLiteral("05"));
            control<QTimeEdit>(d, "DateTimePicker4")->setTime(QTime(8, 30));
            qobject_cast<TF_Hygl_SjtxAdd *>(d)->BitBtn1Click();
            return d->result();
        };
        page.editClick();
        QCOMPARE(shown, QStringLiteral("每月提醒|05|08:30|月度回访"));
        // The note finds a single row with the yearly values, so the edit changed the stored
        // reminder and did not add a second one beside the monthly.
        QCOMPARE(queryRow(QStringLiteral("select Sjtx_Zt, Sjtx_rq, Sjtx_rqsm from Sjtx where Sjtx_Bz='月度回访'")),
                 QStringLiteral("4|03-05 08:30|每年03月05号08:30"));

        QVERIFY(page.CDS_Sjtx.locate(QStringLiteral("Sjtx_Bz"), QVariant(QStringLiteral("月度回访"))));
        // The answer has to be queued before the click, because the question is asked and answered
        // inside deleteClick. After No the row is still on the server; the second round with Yes
        // removes it.
        sink.pushAnswer(MsgNo);
        page.deleteClick();
        QCOMPARE(sink.last().text, QStringLiteral("是否要删除该提醒信息?"));
        QCOMPARE(sink.last().defaultButton, int(MsgNo));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Sjtx where Sjtx_Bz='月度回访'")).toInt(), 1);
        sink.pushAnswer(MsgYes);
        page.deleteClick();
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Sjtx where Sjtx_Bz='月度回访'")).toInt(), 0);
        QCOMPARE(page.CDS_Sjtx.recordCount(), 1);
    }

    // A stored time that does not read leaves the pickers at their presets;
    // a typed day that is no day is refused and nothing is written.
    void badValues()
    {
        // The row is made by hand because the dialog itself refuses to store such a time. It holds
        // the four columns the test gives to fromRow: key, kind, stored time and note.
        DataSet row;
        row.createDataSet({{QStringLiteral("ID"), FieldType::Integer, 0},
                           {QStringLiteral("Sjtx_Zt"), FieldType::Integer, 0},
                           {QStringLiteral("Sjtx_rq"), FieldType::String, 16},
                           {QStringLiteral("Sjtx_Bz"), FieldType::String, 50}});
        row.appendRecord({99, 3, QStringLiteral("xx yy"), QStringLiteral("坏")});
        TF_Hygl_SjtxAdd dlg(TF_Hygl_SjtxAdd::Input::fromRow(QStringLiteral("D1"), QStringLiteral("桌面"), row));
        QCOMPARE(dlg.state().when.kind, 3);
        QCOMPARE(control<QComboBox>(&dlg, "ComboBox1")->currentText(), QStringLiteral("28")); // today's day
        QCOMPARE(control<QTimeEdit>(&dlg, "DateTimePicker3")->time(), QTime(10, 0));
        control<QComboBox>(&dlg, "ComboBox1")->setCurrentText(QStringLiteral("32"));
        dlg.BitBtn1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("提醒时间不正确，请重新选择！")});
        // The refused save leaves the result at Rejected, so a caller would not take the dialog as
        // accepted.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Page 3 of the desk: the member's reminders, the expired locker among
    // them; built-in rows refuse edit and delete, an own one is deleted.
    void deskPage()
    {
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("D1"), true);
        QCOMPARE(desk.shownCard(), QStringLiteral("D1"));
        // Turning to this page fills CDS_Hytx for the card shown; no separate query is called.
        control<QTabWidget>(&desk, "PageControl1")->setCurrentIndex(3);
        QCOMPARE(column(desk.CDS_Hytx, "txlx"),
                 (QStringList{QStringLiteral("会员到期提醒"), QStringLiteral("每天提醒"), QStringLiteral("衣柜到期提醒")}));
        sink.clear();

        // Each built-in row yields the refusal twice, once from edit and once from delete. No
        // question is among the messages, so delete refuses before it asks, and the checks after
        // the loop show that no dialog opened and no row went.
        for (const char *builtIn : {"会员到期提醒", "衣柜到期提醒"}) {
            QVERIFY(desk.CDS_Hytx.locate(QStringLiteral("txlx"), QVariant(QString::fromUtf8(builtIn))));
            reminders::editAtDesk(desk);
            reminders::deleteAtDesk(desk);
            const QString refusal = QStringLiteral("[") + QString::fromUtf8(builtIn) + QStringLiteral("]为系统默认的提醒，不能修改！");
            QCOMPARE(sink.texts(), (QStringList{refusal, refusal}));
            sink.clear();
        }
        QVERIFY(opened.isEmpty());
        QCOMPARE(desk.CDS_Hytx.recordCount(), 3);

        QVERIFY(desk.CDS_Hytx.locate(QStringLiteral("txlx"), QVariant(QStringLiteral("每天提醒"))));
        sink.pushAnswer(MsgYes);
        reminders::deleteAtDesk(desk);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("是否要删除该提醒信息?")});
        QCOMPARE(desk.CDS_Hytx.recordCount(), 2);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Sjtx where Sjtx_Hykh='D1'")).toInt(), 0);

        // Added at the desk: the list reloads with it.
        act = [](QDialog *d) {
            // Index 1 is the daily kind. The time is not touched, so the picker keeps its preset
            // from the fixed clock, and 10:00 is what gets stored.
            control<QComboBox>(d, "AdvComboBox_Txlx")->setCurrentIndex(1);
            control<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("回访"));
            qobject_cast<TF_Hygl_SjtxAdd *>(d)->BitBtn1Click();
            return d->result();
        };
        reminders::addAtDesk(desk);
        QCOMPARE(desk.CDS_Hytx.recordCount(), 3);
        QCOMPARE(queryRow(QStringLiteral("select Sjtx_Zt, Sjtx_rq, Sjtx_Bz from Sjtx where Sjtx_Hykh='D1'")),
                 QStringLiteral("2|10:00|回访"));
    }

    // Daily reminders on 29 December, 7 days.
    void dailyReminders()
    {
        // The clock moves before the window is built, because the constructor already loads the
        // lists for the current day.
        Clock::setFixed(QDateTime(QDate(2026, 12, 29), QTime(9, 0)));
        // M05 has an old visit and a recent one; the latest counts, so 2026-12-20 keeps it off the
        // list of members long absent. Its lesson row has Sjgl_Sysl 0 and is not listed, although
        // 2026-12-30 is within the 10 days.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt, Chain_ID) values ('M06', '2026-11-01 10:00:00', 0, '01'),"
            "('M05', '2026-12-20 10:00:00', 0, '01'), ('M05', '2026-10-01 10:00:00', 0, '01');"
            "insert into Sjgl (Sjgl_Hykh, Sjgl_Dqrq, Sjgl_Sysl, Sjgl_Ygmc, Sjgl_Xmmc) values "
            "('M31', '2026-12-29', 3, '王教练', '瑜伽'), ('M05', '2026-12-30', 0, '王教练', '瑜伽');"
            "insert into Sjtx (Sjtx_Zt, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, Sjtx_Hykh) values (3, '29 08:00', '每月29号08:00', '月度', 'M31')"), Saving::background()));
        TF_Mrtx dlg;
        // The leads are the parameters' (the lessons' is fixed at 10); the own reminders' tab has none.
        QCOMPARE(dlg.state().days, (std::array<int, 6>{7, Xtcs_Ygdqtx, Xtcs_Sjtx, Xtcs_Lftx, 0, 10}));
        QCOMPARE(control<QSpinBox>(&dlg, "SpinEdit1")->value(), 7);
        QVERIFY(!dlg.findChild<QSpinBox *>(QStringLiteral("SpinEdit5")));
        QVERIFY(!dlg.state().quiet);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        // From 12-29 a lead of 7 reaches 01-05, so M05 is in and M06 is out, and M29, which ends
        // today, is out too. MZ1 and MZ2 have fitting dates but M_zt 1 and 2, and do not appear.
        QCOMPARE(column(dlg.CDS_Hydq, "M_Hykh"), (QStringList{"D1", "M05", "M31"}));
        QCOMPARE(dlg.CDS_Hydq.asString(QStringLiteral("txbz")), QStringLiteral("会员到期提前7天提醒"));
        QCOMPARE(column(dlg.CDS_Ygdqtx, "Ygxx_ID"), QStringList{QStringLiteral("Y2")});
        // Unlike the page's window, this list takes the single day that lies the lead ahead: 12-29
        // plus 7 is 01-05. BT on 12-30 is passed over, and so is LB, whose lunar birthday is
        // today.
        QCOMPARE(column(dlg.CDS_Srtx, "M_Hykh"), QStringList{QStringLiteral("BD")}); // 01-05, not the days between
        QCOMPARE(column(dlg.CDS_Hylf, "M_Hykh"), QStringList{QStringLiteral("M06")}); // last visit before 11-29
        QCOMPARE(column(dlg.CDS_Sjtx, "txbz"), (QStringList{"回访", "月度"})); // D1's daily one, added at the desk
        QCOMPARE(column(dlg.Cds_Sjxx, "Sjgl_Hykh"), QStringList{QStringLiteral("M31")});

        // A changed day box reloads its list: 0 finds today's lunar birthday (11-21).
        control<QSpinBox>(&dlg, "SpinEdit3")->setValue(0);
        QCOMPARE(column(dlg.CDS_Srtx, "txrq"), QStringList{QStringLiteral("农历1980-11-21")});
        // Two days reach 2026-12-31, which leaves M31 and drops D1 and M05.
        control<QSpinBox>(&dlg, "SpinEdit1")->setValue(2);
        QCOMPARE(column(dlg.CDS_Hydq, "M_Hykh"), QStringList{QStringLiteral("M31")});
        QCOMPARE(dlg.state().days[0], 2);

        // The click changes the state and writes the setting at once. It is read back through a
        // new IniFile, so the value comes from the file and not from the window.
        control<QCheckBox>(&dlg, "CheckBox1")->click();
        QVERIFY(dlg.state().quiet);
        QVERIFY(IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("F_Mrtx"), QStringLiteral("CheckBox1")));
        // Puts back the clock the suite was started with, so the date of this test does not carry
        // over.
        Clock::setFixed(QDateTime(QDate(2026, 12, 28), QTime(10, 0)));
    }
};

QTEST_MAIN(TstReminderScreens)
#include "tst_reminders_screens.moc"
