// The PC-local settings over temporary INI files: the print settings'
// load and save (what is written before a refusal, what a kind leaves
// alone), the other settings' Xtcs statement under a comma-decimal locale
// and read back, the IC checks, a refused update that leaves the client's
// parameters and files as they were, and the payment settings kept for
// "admin" alone.

#include "backoffice/backoffice.h"
#include "backoffice/logic/OtherSettingsLogic.h"
#include "backoffice/logic/PrintSettingsLogic.h"
#include "backoffice/settings/p_Xtsz_Qtsz.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using printsettings::Kind;

// One server and one temporary directory serve all slots. The print tests write a file of their
// own, which is removed before each case, while the client's setup file stays from slot to slot,
// so the order of the slots matters for it.
class TstSettingsLocal : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

    QString iniPath() const { return tmp.filePath(QStringLiteral("xp.ini")); }

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
    }
    // Removing the file before each data row matters for the cases that rely on a missing key,
    // since a key left by an earlier row would hide the default.
    void init()
    {
        sink.clear();
        QFile::remove(iniPath());
    }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void printSave_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QString>("logoPath");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("printName"); // Print_Name afterwards
        QTest::addColumn<QString>("image1");    // AdvEdit_Image1 afterwards
        // What follows " on " is kept as the printer: "EPSON TM on USB001" becomes "USB001". With
        // the logo unticked its stored path is emptied, even though the form still holds one.
        QTest::newRow("name on port") << 0 << "EPSON TM on USB001" << false << "c:/a.bmp" << "" << "USB001" << "";
        QTest::newRow("entry without on") << 0 << "POS58" << true << "c:/logo.bmp" << "" << "POS58" << "c:/logo.bmp";
        QTest::newRow("no printer") << 0 << "" << false << "" << "请选择打印机！" << "old" << "oldpath";
        // The printer is valid here, yet Print_Name stays "old": the logo is checked before the
        // printer is written. A path of one space counts as missing.
        QTest::newRow("logo without path") << 0 << "POS58" << true << " " << "请选择要打印的图片！" << "old" << "oldpath";
        // This kind needs no printer and gets no message, and the receipt printer's keys keep
        // their old values.
        QTest::newRow("ordinary printer") << 1 << "" << false << "" << "" << "old" << "oldpath";
    }
    void printSave()
    {
        QFETCH(int, kind);
        QFETCH(QString, printer);
        QFETCH(bool, logo);
        QFETCH(QString, logoPath);
        QFETCH(QString, message);
        QFETCH(QString, printName);
        QFETCH(QString, image1);
        IniFile ini(iniPath());
        // Old values are put in first, so a key left alone ("old") can be told from one that was
        // written or emptied.
        ini.writeString(QStringLiteral("xp"), QStringLiteral("Print_Name"), QStringLiteral("old"));
        ini.writeString(QStringLiteral("xp"), QStringLiteral("AdvEdit_Image1"), QStringLiteral("oldpath"));
        printsettings::PrintForm f;
        f.printReceipt = true;
        f.kind = Kind(kind);
        f.printer = printer;
        f.logo = logo;
        f.logoPath = logoPath;
        QCOMPARE(printsettings::save(ini, f).message, message);
        // The switch and the kind are written before any check.
        QCOMPARE(ini.readBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Dyxp"), false), true);
        // The default -5 is no kind used here, so a missing key cannot pass for a saved one.
        QCOMPARE(ini.readInteger(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), -5), kind);
        QCOMPARE(ini.readString(QStringLiteral("xp"), QStringLiteral("Print_Name")), printName);
        QCOMPARE(ini.readString(QStringLiteral("xp"), QStringLiteral("AdvEdit_Image1")), image1);
    }

    void printLoad_data()
    {
        QTest::addColumn<QString>("kindText");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("blankLines");
        QTest::newRow("receipt printer") << "0" << 0 << "POS58" << 3;
        // The file does hold POS58 and 3 lines, but they are not read for this kind: the form
        // keeps an empty printer and 10 lines.
        QTest::newRow("ordinary: form defaults") << "1" << 1 << "" << 10;
        // A number that is neither 0 nor 1 gives -1, and the receipt keys are passed over as for
        // the ordinary printer.
        QTest::newRow("neither") << "7" << -1 << "" << 10;
        QTest::newRow("no key: receipt printer") << "" << 0 << "POS58" << 3;
    }
    void printLoad()
    {
        QFETCH(QString, kindText);
        QFETCH(int, kind);
        QFETCH(QString, printer);
        QFETCH(int, blankLines);
        IniFile ini(iniPath());
        // An empty text means that the key is not written at all, so the case tests a missing key
        // and not an empty value.
        if (!kindText.isEmpty())
            ini.writeString(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), kindText);
        ini.writeString(QStringLiteral("xp"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        ini.writeInteger(QStringLiteral("xp"), QStringLiteral("kh"), 3);
        const printsettings::PrintForm f = printsettings::load(ini);
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(f.printer, printer);
        QCOMPARE(f.blankLines, blankLines);
    }

    void icChecks_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // With the switch off an empty password gives no message; the length rules apply once it
        // is on.
        QTest::newRow("off, empty") << false << 0 << "" << "";
        QTest::newRow("on, blank") << true << 0 << "  " << "IC卡密码不能为空，请重新输入！";
        QTest::newRow("4442, five") << true << 0 << "12345" << "IC卡密码必须是6位，请重新输入！";
        QTest::newRow("4442, six") << true << 0 << "123456" << "";
        // The same six characters pass for type 0 in the row above and are refused for type 1,
        // which asks for twelve.
        QTest::newRow("M1, six") << true << 1 << "123456" << "IC卡密码必须是12位，请重新输入！";
        QTest::newRow("M1, twelve") << true << 1 << "ffffffffffff" << "";
    }
    void icChecks()
    {
        QFETCH(bool, on);
        QFETCH(int, type);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(othersettings::checkIc({on, type, 0, password}), message);
    }

    void xtcsStatementUnderACommaLocale()
    {
        // A default-constructed QLocale copies the current default, which is put back further
        // down.
        const QLocale keep;
        // German writes 12.5 as "12,5". In an update statement that comma would end the assignment
        // after 12 and break the SQL.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        othersettings::XtcsForm f;
        f.hyxfjf = 12.5;
        f.jsrjf = 0.25;
        f.useId = true;
        f.forceOpen = false;
        f.forceOpenDays = 30; // unticked: written as 0
        f.lockerKind = 0;
        f.lateFee = 9.5; // automatic freeing: written as 0
        f.hysrtx = 5;
        const QString sql = othersettings::updateSql(f);
        // Put back before the first check, because a failing check leaves the slot at once and the
        // later slots would then run under the German locale.
        QLocale::setDefault(keep);
        // The comma after the number is part of the search, so the value must end there and not go
        // on with further digits.
        QVERIFY2(sql.contains(QStringLiteral("Xtcs_Hyxfjf=12.5,")), qPrintable(sql));
        QVERIFY(Exec_SQL(sql, Saving::background()));
        DataSet ds;
        QVERIFY(Select_SQL(QStringLiteral("select top 1 %1 from Xtcs").arg(othersettings::columnsSql()), ds));
        // The row is read back into a form to compare what was stored, not just the text of the
        // statement. The 30 days and the 9.5 fee must return as 0, since the settings they depend
        // on are off.
        const othersettings::XtcsForm back = othersettings::formFromRow(ds);
        QCOMPARE(back.hyxfjf, 12.5);
        QCOMPARE(back.jsrjf, 0.25);
        QCOMPARE(back.useId, true);
        QCOMPARE(back.forceOpen, false);
        QCOMPARE(back.forceOpenDays, 0);
        QCOMPARE(back.lockerKind, 0);
        QCOMPARE(back.lateFee, 0.0);
        QCOMPARE(back.hysrtx, 5);
    }

    void refusedUpdateChangesNothing()
    {
        // The server refuses the Xtcs update; nothing after it happens.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hyxfjf=1"), Saving::background()));
        // Server and client both start at 1 and the form asks for 3, so a client value changed in
        // spite of the failed save can be seen.
        appState().params().setup.Xtcs_Hyxfjf = 1;
        TF_Xtsz_Qtsz dlg;
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Hyxfjf"))->setText(QStringLiteral("3"));
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_Sms"))->setChecked(false);
        // Stopped after the dialog is built, so its creation still has a server and the save is
        // the step that fails.
        server.stop();
        dlg.Button1Click();
        // Connects again before the checks, so that a failing one does not leave the later slots
        // without a server.
        QVERIFY(reconnectClient(server));
        QVERIFY(!sink.texts().contains(QStringLiteral("保存成功！")));
        QCOMPARE(appState().params().setup.Xtcs_Hyxfjf, 1.0);
        // Asks whether the key exists, not what its value is. This holds only while the slot runs
        // before savedSettingsReachTheClient, whose successful save writes SMS_Send to the same
        // file.
        QVERIFY(!IniFile(apppaths::sysSetupIni()).readSection(QStringLiteral("SMS")).contains(QStringLiteral("SMS_Send")));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void savedSettingsReachTheClient()
    {
        TF_Xtsz_Qtsz dlg;
        // Created after the dialog, so signals from building it are not counted: one save must
        // announce the change exactly once.
        QSignalSpy announced(&appState().params(), &SystemParams::changed);
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Hysrtj"))->setText(QStringLiteral("9"));
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_Sjtx"))->setChecked(false);
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_Sms"))->setChecked(false);
        // With the IC switch off, the password checks cannot stop the save before it reaches the
        // server.
        dlg.findChild<QCheckBox *>(QStringLiteral("CheckBox_Ic"))->setChecked(false);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(announced.count(), 1);
        // The 9 comes from AdvEdit_Hysrtj. CheckBox_Sjtx, whose name is like that of the field, is
        // unticked and must not end up here as 0.
        QCOMPARE(appState().params().setup.Xtcs_Sjtx, 9); // the birthday days, not the pop-up box
        // The file holds the opposite of the box: unticked is stored as true. The default is
        // false, so true must come from the file.
        QCOMPARE(IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), false), true);
    }

    void paymentSettingsForAdminOnly()
    {
        // The name differs from "admin" by its capital letter and is still turned down.
        state.signIn(QStringLiteral("Admin"), QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("总店"));
        TF_Xtsz_Qtsz dlg;
        dlg.Button4Click();
        QCOMPARE(sink.last().text, QStringLiteral("只能“admin”操作员才可能设置该功能！"));
        // Returns the shared client state to the administrator, so the slot leaves no restricted
        // operator behind.
        state.signInAdmin();
    }
};

QTEST_MAIN(TstSettingsLocal)
#include "tst_settings_local.moc"
