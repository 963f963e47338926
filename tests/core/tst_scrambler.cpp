/*
 * Checks the pair EncrypStr and UncrypStr, which turn a text into hexadecimal digits and back with
 * a key. The output opens with two digits for a start byte, followed by two digits per character,
 * and each step depends on the byte before it. Since the start byte varies from call to call,
 * scrambling is tested by round trip, and fixed expected values are used only for the way back.
 */
#include "core/logic/Scrambler.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TstScrambler : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void knownValues_data();
    void knownValues();
    void defaultKey();
    void wrongKeyGivesOtherText();
    void charactersAbove254AreLost();
    void freshStartByteEachTime();
    void malformedInput_data();
    void malformedInput();
};

void TstScrambler::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");

    QString allCodes;
    // Sums are taken modulo 255, so 254 is the highest code that comes back unchanged.
    for (int c = 1; c <= 254; ++c)
        allCodes += QChar(char16_t(c));

    QTest::newRow("empty text") << QString() << QString();
    QTest::newRow("card password, default key") << "A1B2C3" << QString();
    QTest::newRow("key shorter than text") << "account-identifier-0123456789" << "k";
    QTest::newRow("key longer than text") << "ab" << "a-rather-long-key";
    QTest::newRow("every code 1..254") << allCodes << "Key9";
}

void TstScrambler::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    const QString s = EncrypStr(plain, key);
    // Two digits for the start byte and two per character: the six characters of A1B2C3 give 14.
    QCOMPARE(s.size(), 2 + 2 * plain.size());
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(s).hasMatch(), qPrintable(s));
    QCOMPARE(UncrypStr(s, key), plain);
    QCOMPARE(UncrypStr(s.toLower(), key), plain);
}

void TstScrambler::knownValues_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");

    // Worked by hand: start 0x10, 'A' (65): (16 + 65) mod 255 = 81, xor 'm' (109) = 0x3C.
    QTest::newRow("one character, default key") << "103C" << QString() << "A";
    // Start 0: 120 ^ 'a' = 0x19; (25 + 121) ^ 'b' = 0xF0; (240 + 122) mod 255 = 107, ^ 'a' = 0x0A.
    QTest::newRow("key used cyclically") << "0019F00A" << "ab" << "xyz";
    QTest::newRow("start byte only") << "7F" << "ab" << "";
}

void TstScrambler::knownValues()
{
    QFETCH(QString, scrambled);
    QFETCH(QString, key);
    QFETCH(QString, plain);
    QCOMPARE(UncrypStr(scrambled, key), plain);
}

// An empty key stands for the built-in one in both directions, so each side is paired with the key
// written out.
void TstScrambler::defaultKey()
{
    const QString plain = QStringLiteral("secret value");
    QCOMPARE(UncrypStr(EncrypStr(plain, QString()), QStringLiteral("mokrav")), plain);
    QCOMPARE(UncrypStr(EncrypStr(plain, QStringLiteral("mokrav")), QString()), plain);
}

void TstScrambler::wrongKeyGivesOtherText()
{
    const QString plain = QStringLiteral("123456");
    const QString restored = UncrypStr(EncrypStr(plain, QStringLiteral("right")), QStringLiteral("wrong"));
    QCOMPARE(restored.size(), plain.size());
    QVERIFY(restored != plain);
}

void TstScrambler::charactersAbove254AreLost()
{
    const QString plain = QStringLiteral("张三");
    const QString s = EncrypStr(plain, QString());
    // Each character still yields one byte, so two characters give 2 + 2 x 2 = 6 digits although
    // their codes don't fit.
    QCOMPARE(s.size(), 6);
    const QString restored = UncrypStr(s, QString());
    QCOMPARE(restored.size(), 2);
    QVERIFY(restored != plain);
}

void TstScrambler::freshStartByteEachTime()
{
    QSet<QString> seen;
    for (int i = 0; i < 32; ++i)
        seen.insert(EncrypStr(QStringLiteral("same"), QString()));
    // Start bytes may repeat, so the test asks for two different results among 32, not for 32.
    QVERIFY(seen.size() > 1);
}

void TstScrambler::malformedInput_data()
{
    QTest::addColumn<QString>("scrambled");
    QTest::newRow("empty") << QString();
    QTest::newRow("odd length") << "103C4";
    QTest::newRow("not hexadecimal") << "10ZZ";
    // Six characters, an even length, so only the blank can be the reason for refusal.
    QTest::newRow("blank inside") << "103 C4";
}

void TstScrambler::malformedInput()
{
    QFETCH(QString, scrambled);
    QCOMPARE(UncrypStr(scrambled, QString()), QString());
}

QTEST_GUILESS_MAIN(TstScrambler)
#include "tst_scrambler.moc"
