#pragma once
// The one-row check-in packet (the data module's CDS_Jsdj) that the front
// desk and the door send to Update_HySk.

#include "platform/base/data/Packet.h"

namespace packets {

inline QVector<FieldDef> checkinFields()
{
    return {
        {QStringLiteral("M_Hykh"), FieldType::String, 20},
        {QStringLiteral("Sk_Jsjl"), FieldType::String, 50},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("Chain_Name"), FieldType::String, 100},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("Xtcs_Hytcsk"), FieldType::Boolean, 0},
        {QStringLiteral("Sk_Bz"), FieldType::String, 50},
    };
}

// Where a check-in was made: the front desk marks its rows, the door
// leaves the field empty.
inline QString checkinSourceFrontDesk() { return QStringLiteral("后台"); }

// What a successful Update_HySk leaves in Result_Str, so that a caller can
// tell an exit from an entry without a second query.
inline QString checkinEntryText() { return QStringLiteral("会员进场登记成功！"); }
inline QString checkinExitText() { return QStringLiteral("会员退场登记成功！"); }

} // namespace packets
