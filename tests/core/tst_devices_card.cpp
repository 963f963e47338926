// Card readers: F12's dispatch by the IC settings, the 4442 read steps with
// their messages (a failing step stops every later call), the security
// code, the card-number layout and the M1 read, on the simulated readers.

#include "core/devices/DeviceKeys.h"
#include "core/devices/IC4442.h"
#include "core/logic/Scrambler.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using cardreader::Simulated4442;

class TstDevicesCard : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;

    IniFile ini() const { return IniFile(apppaths::sysSetup2Ini()); }
    void set(const QString &key, const QString &value) { ini().writeString(QStringLiteral("IC"), key, value); }
    Simulated4442 &reader() { return Simulated4442Reader(); }

private Q_SLOTS:
    void initTestCase()
    {
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
    }
    void init()
    {
        QFile::remove(apppaths::sysSetup2Ini());
        set(QStringLiteral("Reader"), QStringLiteral("simulated"));
        set(QStringLiteral("ICzt"), QStringLiteral("1"));
        sink.clear();
        reader() = Simulated4442();
        reader().putCardNumber(QStringLiteral("A10086"));
        SimulatedM1Reader() = cardreader::SimulatedM1();
        IC4442::icdev = 0;
    }
    void cleanupTestCase() { setMessageSink(nullptr); }

    void dispatch_data()
    {
        QTest::addColumn<QString>("iczt");
        QTest::addColumn<QString>("iclx");
        QTest::addColumn<QString>("m1Number");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("used4442");
        QTest::newRow("ICzt missing") << "" << "0" << "" << false << "old" << false;
        QTest::newRow("ICzt off") << "0" << "0" << "" << false << "old" << false;
        QTest::newRow("4442") << "1" << "0" << "" << true << "A10086" << true;
        QTest::newRow("4442 by default kind") << "1" << "" << "" << true << "A10086" << true;
        QTest::newRow("M1 card") << "1" << "1" << "M1-778" << true << "M1-778" << false;
        QTest::newRow("M1 no card") << "1" << "1" << "" << false << "old" << false;
        QTest::newRow("IClx 2") << "1" << "2" << "M1-778" << false << "old" << false;
    }
    void dispatch()
    {
        QFETCH(QString, iczt);
        QFETCH(QString, iclx);
        QFETCH(QString, m1Number);
        QFETCH(bool, result);
        QFETCH(QString, text);
        QFETCH(bool, used4442);
        if (iczt.isEmpty())
            ini().deleteKey(QStringLiteral("IC"), QStringLiteral("ICzt"));
        else
            set(QStringLiteral("ICzt"), iczt);
        if (!iclx.isEmpty())
            set(QStringLiteral("IClx"), iclx);
        SimulatedM1Reader().number = m1Number;
        QLineEdit edit(QStringLiteral("old"));
        QCOMPARE(Read_IC(nullptr, &edit), result);
        QCOMPARE(edit.text(), text);
        if (result)
            QCOMPARE(edit.selectedText(), text);
        QCOMPARE(!reader().journal.isEmpty(), used4442);
        QCOMPARE(SimulatedM1Reader().reads, iclx == QLatin1String("1") && iczt == QLatin1String("1") ? 1 : 0);
        QCOMPARE(sink.count(), 0);
    }

    void stepsStopAtTheFirstFailure_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("wrongCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("open") << int(Simulated4442::Fault::Open) << false << "打开读卡器失败！"
                              << QStringList{"ic_exit 0", "auto_init 0 9600"};
        QTest::newRow("no card") << int(Simulated4442::Fault::NoCard) << false << "没找到卡片，请插入4442卡！"
                                 << QStringList{"ic_exit 0", "auto_init 0 9600", "chk_4442"};
        QTest::newRow("wrong code") << int(Simulated4442::Fault::None) << true << "卡片密码错误！"
                                    << QStringList{"ic_exit 0", "auto_init 0 9600", "chk_4442", "csc_4442 FFFFFF"};
        QTest::newRow("read") << int(Simulated4442::Fault::Read) << false << "读IC卡数据失败！"
                              << QStringList{"ic_exit 0", "auto_init 0 9600", "chk_4442", "csc_4442 FFFFFF", "srd_4442 32 20"};
    }
    void stepsStopAtTheFirstFailure()
    {
        QFETCH(int, fault);
        QFETCH(bool, wrongCode);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        reader().fault = Simulated4442::Fault(fault);
        if (wrongCode)
            reader().psc = QByteArray::fromHex("123456");
        QString number = QStringLiteral("keep");
        QVERIFY(!Read_4442(nullptr, number));
        QCOMPARE(number, QStringLiteral("keep"));
        QCOMPARE(reader().journal, calls);
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QCOMPARE(sink.last().icon, MsgIcon::Information);
    }

    void successfulReadBeepsAndKeepsTheReaderOpen()
    {
        set(QStringLiteral("ICdk"), QStringLiteral("3")); // USB
        QString number;
        QVERIFY(Read_4442(nullptr, number));
        QCOMPARE(number, QStringLiteral("A10086"));
        QCOMPARE(reader().journal, (QStringList{"ic_exit 0", "auto_init 3 9600", "chk_4442", "csc_4442 FFFFFF",
                                               "srd_4442 32 20", "dv_beep 10"}));
        // The next read closes the open reader first.
        reader().journal.clear();
        QVERIFY(Read_4442(nullptr, number));
        QCOMPARE(reader().journal.first(), QStringLiteral("ic_exit %1").arg(IC4442::icdev));
        QCOMPARE(sink.count(), 0);
        // The main window's hook form of the same read.
        QCOMPARE(ReadCardNumber(nullptr), QStringLiteral("A10086"));
        set(QStringLiteral("ICzt"), QStringLiteral("0"));
        QCOMPARE(ReadCardNumber(nullptr), QString());
    }

    void storedCodeIsUnscrambledWithTheCardKey()
    {
        QCOMPARE(CardPasswordKey(), QStringLiteral("qhwbnt"));
        reader().psc = QByteArray::fromHex("A1B2C3");
        QVERIFY(WriteCardPassword(QStringLiteral("A1B2C3")));
        const QString stored = ini().readString(QStringLiteral("IC"), QStringLiteral("ICPWD"));
        QVERIFY(!stored.contains(QStringLiteral("A1B2C3")));
        QCOMPARE(UncrypStr(stored, QStringLiteral("qhwbnt")), QStringLiteral("A1B2C3"));
        QCOMPARE(ReadCardPassword(), QStringLiteral("A1B2C3"));
        QString number;
        QVERIFY(Read_4442(nullptr, number));
        QVERIFY(reader().journal.contains(QStringLiteral("csc_4442 A1B2C3")));

        // A stored value that is not six hexadecimal digits is never presented.
        reader().journal.clear();
        WriteCardPassword(QStringLiteral("xyz"));
        QVERIFY(!Read_4442(nullptr, number));
        QCOMPARE(sink.last().text, QStringLiteral("卡片密码错误！"));
        QVERIFY(!reader().journal.join(u' ').contains(QStringLiteral("csc_4442")));
    }

    void cardNumberLayout_data()
    {
        QTest::addColumn<QByteArray>("area"); // the 20 bytes at address 32
        QTest::addColumn<QString>("number");
        auto utf16 = [](const QString &s) {
            QByteArray b;
            for (const QChar c : s) {
                b.append(char(c.unicode() & 0xFF));
                b.append(char(c.unicode() >> 8));
            }
            return b;
        };
        QTest::newRow("six then zeros") << (utf16("123456") + QByteArray(8, '\0')) << "123456";
        QTest::newRow("ten, no zero") << utf16("0123456789") << "0123456789";
        QTest::newRow("chinese, blanks trimmed") << (utf16(" 会员9 ") + QByteArray(10, '\0')) << "会员9";
        QTest::newRow("zero ends early") << (utf16("12") + QByteArray(2, '\0') + utf16("34") + QByteArray(10, '\0')) << "12";
        QTest::newRow("blank card") << QByteArray(20, '\0') << "";
    }
    void cardNumberLayout()
    {
        QFETCH(QByteArray, area);
        QFETCH(QString, number);
        QCOMPARE(area.size(), 20);
        reader().memory.replace(32, 20, area);
        reader().memory[52] = 'X'; // outside the number's bytes
        QString read;
        QVERIFY(Read_4442(nullptr, read));
        QCOMPARE(read, number);
    }
};

QTEST_MAIN(TstDevicesCard)
#include "tst_devices_card.moc"
