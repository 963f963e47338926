#pragma once
// A packet row filled by field name: the screens' logic files name each
// value's field, so a layout that gains, drops or reorders a field can
// never shift a value into its neighbour's place.
//
//   packetrow::fillOne(cds, packets::lockerChangeFields(), {{"yYgbh", old}, {"Ygbh", now}, ...});

#include "platform/base/data/DataSet.h"

#include <QVariant>

#include <initializer_list>
#include <utility>

namespace packetrow {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends one row holding the values, each set by its field's name; fields
// not named stay NULL. A name the dataset lacks raises DataSetError.
void append(DataSet &ds, Values values);
// The dataset recreated with the layout and that one row.
void fillOne(DataSet &ds, const QVector<FieldDef> &fields, Values values);

} // namespace packetrow
