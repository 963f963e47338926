/*
 * Turns plain test values into packets by loading them into a temporary dataset and exporting it;
 * the check-in row alone is filled in directly. Nothing is kept between calls.
 */
#include "tests/support/PacketBuilders.h"

#include "contract/packets/CheckinPacket.h"
#include "contract/packets/CommissionPacket.h"
#include "platform/base/data/DataSet.h"

Packet packetOf(const QVector<FieldDef> &fields, const QList<QVariantList> &rows)
{
    DataSet ds;
    ds.createDataSet(fields);
    for (const QVariantList &r : rows)
        ds.appendRecord(r);
    return ds.toPacket();
}

Packet packetByName(const QVector<FieldDef> &fields, const QVariantMap &values)
{
    DataSet ds;
    ds.createDataSet(fields);
    ds.append();
    for (auto it = values.begin(); it != values.end(); ++it)
        ds.setValue(it.key(), it.value());
    ds.post();
    return ds.toPacket();
}

Packet commissionPacket(const QList<QPair<QString, double>> &rows)
{
    QList<QVariantList> cells;
    // The name fills the first two cells: ("A", 5.0) becomes {"A", "A", 5.0}.
    for (const auto &r : rows)
        cells.append({r.first, r.first, r.second});
    return packetOf(packets::commissionFields(), cells);
}

Packet checkinPacket(const QString &card, const QString &coach)
{
    Packet p;
    p.fields = packets::checkinFields();
    // No dataset arranges these cells, so their order must match checkinFields().
    p.rows << PacketRow{card, coach, QStringLiteral("admin"), QStringLiteral("总店"), QStringLiteral("01"), false,
                        packets::checkinSourceFrontDesk()};
    return p;
}
