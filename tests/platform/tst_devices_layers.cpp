// The device layers below the screens: the payment library's provider
// choice and simulated provider, the form body of the face terminals, and
// the serial backends of the card readers on a pseudo-terminal.

#include "platform/base/devices/card/CardReader.h"
#include "platform/base/devices/face/FaceHttp.h"
#include "platform/base/devices/pay/VxPay.h"
#include "platform/base/ini/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using vxpay::SimulatedLibrary;

// Checks the device layers without hardware. The tests share one temporary settings file through
// `config`: they write the keys under test there first, then open or construct the provider that
// reads them. The simulated provider records its calls and charges in a static journal, which is
// how the tests see whether a payment went through, so it is emptied before each test. The card
// reader tests use plain buffers and a pseudo-terminal in place of a serial port.
class TstDevicesLayers : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    vxpay::Config config;

private Q_SLOTS:
    void initTestCase()
    {
        config.iniPath = tmp.filePath(QStringLiteral("SysSetup.ini"));
        config.keyFilePath = tmp.filePath(QStringLiteral("rsa_private_key.pem"));
        IniFile ini(config.iniPath);
        // The id is stored scrambled, and the outcome test expects the plain 2088 as the charged
        // account. The provider must therefore undo the scrambling with this same constant.
        ini.writeString(QStringLiteral("VxPay"), QStringLiteral("Zfb_Appid"),
                        vxpay::scramble(QStringLiteral("2088"), config.scrambleConstant));
    }
    // Qt Test runs this before each test function and each data row. Without the reset, the charge
    // of the "pay" row would still be counted in the "refuse" row, which expects none. SimOutcome
    // is put back because the outcome rows overwrite it; Provider is not.
    void init()
    {
        SimulatedLibrary::resetJournal();
        IniFile(config.iniPath).writeString(QStringLiteral("VxPay"), QStringLiteral("SimOutcome"), QStringLiteral("pay"));
    }

    void providerIsChosenBySettings()
    {
        IniFile ini(config.iniPath);
        QString message;
        // Nothing configured: never paid.
        ini.writeString(QStringLiteral("VxPay"), QStringLiteral("Provider"), QString());
        auto none = vxpay::open(config);
        none->initialization_Pay();
        QCOMPARE(none->Zfb_Pay(QStringLiteral("1"), QStringLiteral("O1"), QStringLiteral("op"), 1, &message), 0);
        QVERIFY(!message.isEmpty());
        // An empty journal shows that the refusal did not come from the simulated provider.
        QVERIFY(SimulatedLibrary::calls().isEmpty());

        // A registered backend, by name.
        struct Fixed : vxpay::Library {
            // Returns 7, which is neither the paid 1 nor the unpaid 0, so the result can only have
            // come from this backend.
            void initialization_Pay() override {}
            int Zfb_Pay(const QString &, const QString &, const QString &, double, QString *) override { return 7; }
            int Wx_Pay(const QString &, const QString &, const QString &, double, QString *) override { return 0; }
            void FreeDll() override {}
        };
        vxpay::registerProvider(QStringLiteral("Fixed"), [](const vxpay::Config &) { return std::make_unique<Fixed>(); });
        // Registered as "Fixed" but selected as "fixed": the name lookup has to ignore case.
        ini.writeString(QStringLiteral("VxPay"), QStringLiteral("Provider"), QStringLiteral("fixed"));
        QCOMPARE(vxpay::open(config)->Zfb_Pay(QString(), QString(), QString(), 1, nullptr), 7);

        ini.writeString(QStringLiteral("VxPay"), QStringLiteral("Provider"), QStringLiteral("Simulated"));
        auto sim = vxpay::open(config);
        sim->initialization_Pay();
        QCOMPARE(sim->Zfb_Pay(QStringLiteral("1"), QStringLiteral("O1"), QStringLiteral("op"), 1, &message), 1);
    }

    void simulatedProviderOutcomes_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("initialise");
        QTest::addColumn<double>("amount");
        // Serves both as the expected return value and as the expected number of journal entries.
        QTest::addColumn<int>("paid");
        QTest::newRow("pay") << "pay" << true << 2.5 << 1;
        QTest::newRow("refuse") << "refuse" << true << 2.5 << 0;
        QTest::newRow("fail") << "fail" << true << 2.5 << 0;
        // The outcome says pay and the amount is valid, so only the skipped initialisation can
        // account for the 0.
        QTest::newRow("not initialised") << "pay" << false << 2.5 << 0;
        QTest::newRow("no amount") << "pay" << true << 0.0 << 0;
    }
    void simulatedProviderOutcomes()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, initialise);
        QFETCH(double, amount);
        QFETCH(int, paid);
        IniFile(config.iniPath).writeString(QStringLiteral("VxPay"), QStringLiteral("SimOutcome"), outcome);
        SimulatedLibrary lib(config);
        if (initialise)
            lib.initialization_Pay();
        QString message;
        QCOMPARE(lib.Zfb_Pay(QStringLiteral("code"), QStringLiteral("ZFK1"), QStringLiteral("op"), amount, &message), paid);
        QVERIFY(!message.isEmpty());
        QCOMPARE(SimulatedLibrary::charges().size(), paid);
        if (paid)
            QCOMPARE(SimulatedLibrary::charges()[0].account, QStringLiteral("2088"));
    }

    void anOrderNumberIsChargedOnce()
    {
        SimulatedLibrary lib(config);
        lib.initialization_Pay();
        QCOMPARE(lib.Zfb_Pay(QStringLiteral("c"), QStringLiteral("ZFK9"), QStringLiteral("op"), 3, nullptr), 1);
        // Repeating a paid order number reports success again but adds no charge: three calls
        // return 1, yet ZFK9 and ZFK10 leave two entries.
        QCOMPARE(lib.Zfb_Pay(QStringLiteral("c"), QStringLiteral("ZFK9"), QStringLiteral("op"), 3, nullptr), 1);
        QCOMPARE(lib.Zfb_Pay(QStringLiteral("c"), QStringLiteral("ZFK10"), QStringLiteral("op"), 3, nullptr), 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 2);
    }

    void scrambleRule()
    {
        const quint16 k = vxpay::DefaultScrambleConstant;
        QCOMPARE(vxpay::scramble(QString(), k), QString());
        QCOMPARE(vxpay::scramble(QStringLiteral("A"), k), QString(QChar(char16_t(u'A' ^ k))));
        const QString longText(61, QLatin1Char('z'));
        // Scrambling is an XOR with the constant, so applying it twice gives the text back,
        // provided neither pass ends in a blank that gets trimmed.
        QCOMPARE(vxpay::scramble(vxpay::scramble(longText, k), k), longText);
        // An inner character that scrambles to a blank stays; only trailing ones go.
        const QChar blank(char16_t(u' ' ^ k));
        QCOMPARE(vxpay::scramble(QStringLiteral("a") + blank + QStringLiteral("b"), k).at(1), QLatin1Char(' '));
    }

    void formBodyEncodesEveryReservedCharacter()
    {
        // A blank must become %20 and a literal plus %2B, because form decoding reads a bare plus
        // as a blank and would corrupt base64 data. Non-ASCII text goes out as its UTF-8 bytes: 张
        // is E5 BC A0.
        QCOMPARE(face::formBody({{QStringLiteral("pass"), QStringLiteral("a b&c")},
                                 {QStringLiteral("imgBase64"), QStringLiteral("+/9=")},
                                 {QStringLiteral("person"), QStringLiteral("{\"name\":\"张\"}")}}),
                 QByteArray("pass=a%20b%26c&imgBase64=%2B%2F9%3D&person=%7B%22name%22%3A%22%E5%BC%A0%22%7D"));
        QCOMPARE(face::formBody({}), QByteArray());
    }

    void hexToBytes()
    {
        cardreader::Simulated4442 r;
        unsigned char b[3] = {};
        // The length counts bytes, not digits: six digits in either case fill three bytes. Four
        // digits, or a G among six, must give a nonzero result.
        QCOMPARE(r.asc_hex("a1B2ff", b, 3), short(0));
        QCOMPARE(QByteArray(reinterpret_cast<char *>(b), 3), QByteArray::fromHex("A1B2FF"));
        QVERIFY(r.asc_hex("A1B2", b, 3) != 0);
        QVERIFY(r.asc_hex("A1B2GG", b, 3) != 0);
    }

    void serialBackendsOnAPseudoTerminal()
    {
        // The test plays the reader on the master side while the backends open the slave by its
        // path. Keeping `slave` open here stops the terminal from hanging up between one backend
        // closing it and the next opening it.
        int master = -1, slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            QSKIP("no pseudo-terminal");
        cardreader::SerialMap map;
        // Port numbers index this list from 0: port 0 is a missing device, port 1 the
        // pseudo-terminal, and port 5 lies past the end.
        map.ports4442 = {QStringLiteral("/nonexistent/ttyS0"), QString::fromLocal8Bit(name)};
        map.m1Device = QString::fromLocal8Bit(name);

        // Lines as the M1 reader sends them; blank lines are skipped.
        {
            cardreader::SerialLine line;
            QVERIFY(line.open(map.m1Device, 9600));
            QVERIFY(::write(master, "\r\nM1-4567\r\n", 11) == 11);
            QCOMPARE(line.readLine(2000), QByteArray("M1-4567"));
            QCOMPARE(line.write("ok"), qint64(2));
            char echo[2];
            QCOMPARE(::read(master, echo, 2), ssize_t(2));
        }
        // Input left from before a read is not taken for a card.
        QVERIFY(::write(master, "OLD\r\n", 5) == 5);
        // OLD is already waiting when the reader is created, so the empty result below means stale
        // input was dropped.
        cardreader::SerialM1 m1(map);
        QCOMPARE(m1.Read_M1(), QString());

        // The 4442 reader opens its port; without a protocol driver no card is read.
        cardreader::Serial4442 ic(map, nullptr);
        QVERIFY(ic.auto_init(0, 9600) <= 0);
        QVERIFY(ic.auto_init(5, 9600) <= 0);
        // A positive value is a handle; zero or less means the port did not open.
        const int h = ic.auto_init(1, 9600);
        QVERIFY(h > 0);
        QVERIFY(ic.chk_4442(h) != 0);
        unsigned char buf[20];
        QVERIFY(ic.srd_4442(h, 32, 20, buf) != 0);
        QCOMPARE(ic.ic_exit(h), short(0));
        // The first exit ends the handle, so a second one with the same number must fail.
        QVERIFY(ic.ic_exit(h) != 0);
        ::close(slave);
        ::close(master);
    }
};

QTEST_GUILESS_MAIN(TstDevicesLayers)
#include "tst_devices_layers.moc"
