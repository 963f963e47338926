// A packet row filled by field name: each value lands in the field it
// names whatever the layout's order, a field left out is NULL, and a name
// the layout lacks is refused rather than shifted into another place.

#include "contract/packets/LockerPacket.h"
#include "core/logic/PacketRow.h"

#include <QtTest>

class TstPacketRow : public QObject {
    Q_OBJECT

private slots:
    void valuesLandByName()
    {
        DataSet ds;
        // Named out of the layout's order, the tenant's end left out.
        packetrow::fillOne(ds, packets::lockerChangeFields(),
                           {{"U_Name", QStringLiteral("admin")},
                            {"Ygbh", QStringLiteral("L3")},
                            {"M_Hykh", QStringLiteral("M1")},
                            {"yYgbh", QStringLiteral("L1")}});
        QCOMPARE(ds.recordCount(), 1);
        const Packet p = ds.toPacket();
        QCOMPARE(p.fields, packets::lockerChangeFields());
        QCOMPARE(p.rows.at(0).at(p.fieldIndex(QStringLiteral("yYgbh"))).toString(), QStringLiteral("L1"));
        QCOMPARE(p.rows.at(0).at(p.fieldIndex(QStringLiteral("M_Hykh"))).toString(), QStringLiteral("M1"));
        QCOMPARE(p.rows.at(0).at(p.fieldIndex(QStringLiteral("Ygbh"))).toString(), QStringLiteral("L3"));
        QCOMPARE(p.rows.at(0).at(p.fieldIndex(QStringLiteral("U_Name"))).toString(), QStringLiteral("admin"));
        QVERIFY(!p.rows.at(0).at(p.fieldIndex(QStringLiteral("jsrq"))).isValid());

        // A second fill starts over with one row; append adds to it.
        packetrow::fillOne(ds, packets::lockerChangeFields(), {{"yYgbh", QStringLiteral("L2")}});
        packetrow::append(ds, {{"yYgbh", QStringLiteral("L4")}});
        QCOMPARE(ds.recordCount(), 2);
        ds.first();
        QCOMPARE(ds.asString(QStringLiteral("yYgbh")), QStringLiteral("L2"));
    }

    void unknownNameIsRefused()
    {
        DataSet ds;
        QVERIFY_THROWS_EXCEPTION(DataSetError, packetrow::fillOne(ds, packets::lockerChangeFields(),
                                                                  {{"yYgbh", QStringLiteral("L1")}, {"Ygbh2", QStringLiteral("L3")}}));
    }
};

QTEST_GUILESS_MAIN(TstPacketRow)
#include "tst_packet_row.moc"
