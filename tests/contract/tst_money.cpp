// Exact money: sums that doubles get wrong, rounding half away from zero
// at both ends of zero, the two-decimal text, and the weekday rule the
// desk and the server share.

#include "contract/Money.h"
#include "contract/Rules.h"

#include <QtTest>
#include <limits>

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void sumsAreExact()
    {
        QCOMPARE(Money::fromDouble(0.1) + Money::fromDouble(0.2), Money::fromDouble(0.3));
        Money total;
        for (int i = 0; i < 1000; ++i)
            total += Money::fromDouble(0.01);
        QCOMPARE(total, Money::yuan(10));
        QCOMPARE(Money::fromDouble(12.5).times(3)->units(), qint64(375000));
        // A product beyond what the type holds is refused, not wrapped.
        QVERIFY(!Money::fromDouble(99999999.99).times(2000000000).has_value());
        QVERIFY(!Money::fromDouble(-1).times(std::numeric_limits<qint64>::max()).has_value());
        QVERIFY(Money::fromDouble(-0.0001).isNegative());
    }

    void rounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 12.5 << qint64(125000) << "12.50";
        QTest::newRow("half up") << 0.005 << qint64(50) << "0.01";
        QTest::newRow("below half") << 0.0049 << qint64(49) << "0.00";
        QTest::newRow("negative half") << -0.005 << qint64(-50) << "-0.01";
        QTest::newRow("ten-thousandths") << 1.23456 << qint64(12346) << "1.23";
        QTest::newRow("zero") << 0.0 << qint64(0) << "0.00";
        QTest::newRow("large") << 99999999.99 << qint64(999999999900) << "99999999.99";
    }
    void rounding()
    {
        QFETCH(double, amount);
        QFETCH(qint64, units);
        QFETCH(QString, text);
        const Money m = Money::fromDouble(amount);
        QCOMPARE(m.units(), units);
        QCOMPARE(m.toText(), text);
        QCOMPARE(roundedAmount(amount), double(units) / 10000.0);
    }

    void weekdays()
    {
        QCOMPARE(rules::weekdayNames(QStringLiteral("1010001")), QStringList({"一", "三", "日"}));
        QCOMPARE(rules::weekdayNames(QStringLiteral("0000000")), QStringList());
        // A short or over-long text counts only the days it has.
        QCOMPARE(rules::weekdayNames(QStringLiteral("01")), QStringList({"二"}));
        QCOMPARE(rules::weekdayNames(QStringLiteral("000000110")), QStringList({"日"}));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
