// The door's check-in ticket byte for byte, the settings dialog's save,
// the banner's blinking and the door's locker rule, without a server.

#include "core/logic/PrinterName.h"
#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
#include "core/sms/SmsSettings.h"
#include "gate/GateLogic.h"
#include "gate/TF_Xtcs.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/text/Gbk.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/print/RawPrinter.h"
#include "tests/support/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TstGateTicket : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;
    RecordingRawPrinter printer;

    // Built anew on each call, so a check reads the file through an object the dialog never held.
    IniFile ini() { return IniFile(apppaths::sysSetupIni()); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        rawprint::useRecorder(&printer);
        // The ticket prints its own time, so the expected bytes hold only while the clock stands
        // at 2026-03-10 10:00:00.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    }
    void cleanupTestCase()
    {
        // The recorder and the sink are members of this object and were installed by address, so
        // both are let go before it is destroyed.
        rawprint::setFactory({});
        setMessageSink(nullptr);
        Clock::reset();
    }
    void init()
    {
        // Without this a key saved by an earlier case would remain, and the check for exactly
        // three keys in section xp would fail.
        QFile::remove(apppaths::sysSetupIni());
        sink.clear();
        printer.clear();
    }

    // Two copies, the notice line off, the cut on, a first title of four
    // GBK bytes (six spaces before it, double size).
    void goldenTicket()
    {
        IniFile s = ini();
        s.writeString("xp", "Print_Name", "POS58");
        s.writeString("xp", "bt1", QStringLiteral("会所"));
        s.writeInteger("xp", "fs", 2);
        s.writeInteger("xp", "kh", 1);
        s.writeBool("xp", "CheckBox_Txnr", false);
        s.writeBool("xp", "CheckBox_Qz", true);
        // Filled by position, which is not the print order: the coach comes before the remaining
        // count here but after the expiry date on paper. The birthday text is passed too, yet is
        // not expected in the bytes because CheckBox_Txnr is off.
        gate::DoorTicket t{"D01", QStringLiteral("张三"), QStringLiteral("十次卡"), "3", gate::SpendingText(120),
                           QStringLiteral("50元"), "7", "T7", QStringLiteral("王教练"), "4", "2026-12-31",
                           QStringLiteral("生日快乐")};
        gate::PrintDoorTicket(t);
        // Both copies travel in one job; the data check below expects the same bytes twice in a
        // row.
        QCOMPARE(printer.jobs().size(), 1);
        const RecordedRawJob &job = printer.jobs().first();
        QCOMPARE(job.printer, QStringLiteral("POS58"));
        QVERIFY(job.ended);
        // The line is 32 columns wide. The heading's six characters take 12 GBK bytes, so (32 -
        // 12) / 2 gives the ten spaces before it.
        const QByteArray stars = QByteArray(32, '*') + '\n';
        // The lengths are given because one sequence ends in a zero byte, which a plain C string
        // would drop.
        const QByteArray copy = QByteArray("\x1B\x21\x30", 3) + QByteArray(6, ' ') + gbk::toAnsi(QStringLiteral("会所"))
                                + '\n' + QByteArray("\x1B\x21\x00", 3) + stars + QByteArray(10, ' ')
                                + gbk::toAnsi(QStringLiteral("健身登记小票")) + " \n" + stars
                                + gbk::toAnsi(QStringLiteral("会员卡号：D01\n会员姓名：张三\n会员类型：十次卡\n累计刷卡：3\n"
                                                             "累计消费：120元\n卡内余额：50元\n会员积分：7\n剩余次数：4\n"
                                                             "衣柜编号：T7\n到期日期：2026-12-31\n健身教练：王教练\n"
                                                             "打印时间：2026-03-10 10:00:00\n"))
                                + stars + '\n' + QByteArray("\x1B\x6D", 2);
        QCOMPARE(job.data, copy + copy);
        // Half amounts keep their decimal, while the whole 120 on the ticket prints without one.
        QCOMPARE(gate::SpendingText(99.5), QStringLiteral("99.5元"));
    }

    // The save works in steps. With index -1 no printer is chosen, so it stops after writing three
    // keys, and the ticked CheckBox_Yy never reaches its switch.
    void noPrinterWritesTheThreeKeys()
    {
        gate::TF_Xtcs dlg;
        dlg.findChild<QComboBox *>("AdvComboBox_Dyj")->setCurrentIndex(-1);
        dlg.findChild<QCheckBox *>("CheckBox_Dyxp")->setChecked(true);
        dlg.findChild<QCheckBox *>("CheckBox_Yy")->setChecked(true);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("请选择打印机！"));
        QCOMPARE(ini().readSection("xp"), QStringList({"CheckBox_Dyxp", "RadioButton_Xp", "CheckBox_Qz"}));
        QCOMPARE(ini().readString("xp", "RadioButton_Xp"), QStringLiteral("0"));
        QVERIFY(!gate::Xtcs_YY); // nothing after the first step
    }

    // Follows the switches both ways: from the dialog into the globals and the file, then from the
    // file back into cleared globals.
    void saveSetsTheSwitches()
    {
        gate::TF_Xtcs dlg;
        auto *printers = dlg.findChild<QComboBox *>("AdvComboBox_Dyj");
        printers->addItem(QStringLiteral("EPSON TM on USB001"));
        printers->setCurrentIndex(printers->count() - 1);
        dlg.findChild<QCheckBox *>("CheckBox_Yy")->setChecked(true);
        dlg.findChild<QCheckBox *>("CheckBox_Sms")->setChecked(true);
        // click() also emits clicked, which setChecked() does not; the restart notice is expected
        // at once, before anything is saved.
        dlg.findChild<QCheckBox *>("CheckBox_Zw")->click();
        QCOMPARE(sink.last().text, QStringLiteral("启用指纹采集，保存后要重启软件！"));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(ini().readString("xp", "Print_Name"), QStringLiteral("USB001"));
        QVERIFY(gate::Xtcs_YY && jsdj_SMS && Xtsc_Zw && !gate::Print_JsXP);
        QVERIFY(ini().readBool("xp", "CheckBox_Txnr", false)); // the line keys default to on
        // Cleared in memory first, so that the values seen after the load can only have come from
        // what was saved.
        gate::Xtcs_YY = jsdj_SMS = Xtsc_Zw = false;
        gate::LoadDoorSwitches();
        QVERIFY(gate::Xtcs_YY && jsdj_SMS && Xtsc_Zw && !gate::Print_JsXP);
        gate::Xtcs_YY = jsdj_SMS = Xtsc_Zw = false;
    }

    void icPassword_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << 0 << "" << "IC卡密码不能为空，请重新输入！";
        QTest::newRow("4442 needs six") << 0 << "12345" << "IC卡密码必须是6位，请重新输入！";
        QTest::newRow("M1 needs twelve") << 1 << "123456" << "IC卡密码必须是12位，请重新输入！";
        QTest::newRow("4442 six") << 0 << "123456" << "保存成功！";
    }
    // The card type's index decides the length: 0 wants six characters, 1 wants twelve. So
    // "123456" saves under type 0 and is refused under type 1.
    void icPassword()
    {
        QFETCH(int, type);
        QFETCH(QString, password);
        QFETCH(QString, message);
        gate::TF_Xtcs dlg;
        auto *printers = dlg.findChild<QComboBox *>("AdvComboBox_Dyj");
        printers->addItem("POS58");
        printers->setCurrentIndex(printers->count() - 1);
        dlg.findChild<QCheckBox *>("CheckBox_Ic")->setChecked(true);
        dlg.findChild<QComboBox *>("ComboBox_IC")->setCurrentIndex(type);
        dlg.findChild<QLineEdit *>("Edit_Mm")->setText(password);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, message);
        // Section xp is saved either way; section IC only after the checks.
        QCOMPARE(ini().readString("xp", "Print_Name"), QStringLiteral("POS58"));
        QCOMPARE(IniFile(apppaths::sysSetup2Ini()).readBool("IC", "ICzt", false), message == QStringLiteral("保存成功！"));
        // init() removes only the first setup file. This one and the global are put back here, or
        // a successful row would leave the card reader on for what follows.
        QFile::remove(apppaths::sysSetup2Ini());
        Xtsc_ICzt = false;
    }

    // The name is cut after the first " on " with its blanks: "A on B on C" keeps "B on C", while
    // "Canon" holds the letters but no blanks and stays whole.
    void printerEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("saved");
        QTest::newRow("with a port") << "EPSON on LPT1:" << "LPT1:";
        QTest::newRow("first on only") << "A on B on C" << "B on C";
        QTest::newRow("plain") << "POS58" << "POS58";
        QTest::newRow("no blanks around on") << "Canon" << "Canon";
    }
    void printerEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, saved);
        QCOMPARE(printing::printerNameToSave(entry), saved);
    }

    // Each tick flips the banner, starting from hidden, so the fifth leaves it visible. That tick
    // also stops the blinking and begins the end period, which only endTick() closes.
    void bannerBlinks()
    {
        gate::Banner b;
        b.start("A");
        QList<bool> seen;
        for (int i = 0; i < 5; ++i) {
            b.blinkTick();
            seen << b.visible;
        }
        QCOMPARE(seen, QList<bool>({true, false, true, false, true}));
        QVERIFY(!b.blinking && b.ending);
        b.start("B"); // a newer banner while the end period runs
        QVERIFY(b.ending);
        b.endTick();
        QVERIFY(!b.visible && !b.ending);
        QVERIFY(b.blinking); // still blinking: the end period ends, a later one follows
    }

    // The Qt Multimedia player returns: at once for a missing file, and
    // for a shipped prompt when it has played (or the device failed).
    void defaultPlayerReturns()
    {
        // Null selects the default player, which the next calls fetch through voicePlayer(). No
        // result is compared: coming back at all is what counts.
        gate::setVoicePlayer(nullptr);
        gate::voicePlayer().playAndWait(tmp.filePath("Wav/none.wav"));
        const QString shipped = TestServer::binary("Wav/" + gate::kWavWelcome);
        // Checked first because a missing file returns at once, and the second call would then
        // prove nothing about playing.
        QVERIFY(QFileInfo::exists(shipped));
        gate::voicePlayer().playAndWait(shipped);
    }

    void lockerOffer_data()
    {
        QTest::addColumn<QString>("ygdq");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no locker") << "" << true;
        QTest::newRow("temporary") << "临时租用" << true;
        QTest::newRow("ends today") << "2026-03-10" << true;
        QTest::newRow("ends tomorrow") << "2026-03-11" << false;
        QTest::newRow("ended yesterday") << "2026-03-09" << false;
    }
    // A dated locker is offered only when its end equals the given day. A past date is refused
    // like a future one, so this is an equality and not "due by today".
    void lockerOffer()
    {
        QFETCH(QString, ygdq);
        QFETCH(bool, offered);
        QCOMPARE(gate::OffersDoorLocker(ygdq, QDate(2026, 3, 10)), offered);
    }
};

QTEST_MAIN(TstGateTicket)
#include "tst_gate_ticket.moc"
