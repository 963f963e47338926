#pragma once
// The packets of private lessons: a purchase (Update_Sjgl) and a use
// (Update_Sjxf), and the rules the dialogs and the server share about them.

#include "platform/base/data/Packet.h"

#include <QString>

namespace packets {

// A purchase: thirteen fields, then `fkbz`, the order number of a scanned-
// code payment (empty when nothing was scanned); booked once only.
QVector<FieldDef> lessonPurchaseFields();

// A use: eleven fields. The server takes the item, the coach, the expiry
// and the lessons left from the package itself; `Sysl` and `Dqrq` only tell
// what the desk saw.
QVector<FieldDef> lessonUseFields();

// `Sjgl_Zt` of a purchase.
inline QString lessonBought() { return QStringLiteral("购买"); }
inline QString lessonGift() { return QStringLiteral("赠送"); }

// A package with an expiry before today ("yyyy-MM-dd" texts) can no longer
// be used; one expiring today still can, one without an expiry always.
inline bool lessonPackageExpired(const QString &expiry, const QString &today)
{
    return !expiry.isEmpty() && expiry.left(10) < today;
}

} // namespace packets
