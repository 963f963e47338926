#pragma once
// The commission rows that the joining, renewal, batch-card and import
// screens send with their save: one row per staff member who earns a
// commission. Staff are keyed by name here, so Personnel_ID holds the same
// text as Personnel_Mc.

#include "platform/base/data/Packet.h"

namespace packets {

QVector<FieldDef> commissionFields();

} // namespace packets
