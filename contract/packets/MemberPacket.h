#pragma once
// The two packets of Update_Member: the member record (the data module's
// CDS_Hyxx, also filled by the import, the batch cards and the door) and
// the locker rental (CDS_Ygcz, also the packet of Update_Ygcz and
// Update_Hytg). The server reads fields by name, so a packet without the
// trailing order number is still understood.

#include "platform/base/data/Packet.h"

namespace packets {

// CDS_Hyxx: forty fields, then `fkbz`, the order number of a scanned-code
// payment that paid for this save (empty when nothing was scanned). A
// retry of a failed save sends the same number, and the server books a
// number once only.
QVector<FieldDef> memberFields();

// CDS_Ygcz: one locker rental, renewal or return; empty = no locker.
// Twelve fields, then `fkbz`, the order number of a scanned-code payment.
QVector<FieldDef> lockerRentalFields();

// Card-opening modes (`kkzt`).
enum MemberOpening : int {
    OpenAtFirstCheckIn = 0,
    OpenToday = 1,
    OpenOnJoinDate = 2,
};

// The text the member import puts into the open-date argument: the card's
// dates and visits then come from Dr_Kkrq, Dr_Dqrq and Dr_Cs.
inline QString memberImportMarker() { return QStringLiteral("导入"); }

// The payment method that takes the money from the member's balance.
inline QString storedValuePayment() { return QStringLiteral("储值卡"); }

} // namespace packets
