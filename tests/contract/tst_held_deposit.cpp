// The deposit a locker rental holds, read from the card's rental journal
// as the return pays it back: rows in booking order, an empty end date
// marking a return.

#include "contract/packets/LockerPacket.h"

#include <QtTest>

using Rows = QVector<packets::RentalJournalRow>;
Q_DECLARE_METATYPE(Rows)

class TstHeldDeposit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldDeposit_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<double>("held"); // the locker's own deposit is 50
        QTest::newRow("no journal: the locker's") << Rows{} << 50.0;
        QTest::newRow("rented") << Rows{{"2027-01-14", 20}} << 20.0;
        QTest::newRow("renewed and changed: no deposit booked since")
            << Rows{{"2027-01-14", 20}, {"2027-04-14", 0}, {"2027-04-14", 0}} << 20.0;
        QTest::newRow("returned, then rented again") << Rows{{"2026-11-30", 30}, {"", -30}, {"2027-01-14", 20}} << 20.0;
        QTest::newRow("a rental that took none after one that took some")
            << Rows{{"2026-11-30", 30}, {"", -30}, {"2027-01-14", 0}} << 0.0;
        QTest::newRow("returned, nothing since: the locker's") << Rows{{"2026-11-30", 30}, {"", -30}} << 50.0;
    }
    void heldDeposit()
    {
        QFETCH(Rows, rows);
        QFETCH(double, held);
        QCOMPARE(packets::heldDeposit(rows, 50), held);
    }
};

QTEST_GUILESS_MAIN(TstHeldDeposit)
#include "tst_held_deposit.moc"
