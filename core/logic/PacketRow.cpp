/*
 * Fills dataset rows from pairs of field name and value, so the layout's field order does not
 * matter.
 */
#include "core/logic/PacketRow.h"

namespace packetrow {

void append(DataSet &ds, Values values)
{
    ds.append();
    for (const auto &[name, value] : values)
        ds.setValue(QString::fromLatin1(name), value);
    ds.post();
}

void fillOne(DataSet &ds, const QVector<FieldDef> &fields, Values values)
{
    ds.close();
    ds.createDataSet(fields);
    append(ds, values);
}

} // namespace packetrow
