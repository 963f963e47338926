#pragma once
// The one-row check-in packet (the data module's CDS_Jsdj) that the front
// desk and the door send to Update_HySk.

#include "platform/base/data/Packet.h"

namespace packets {

// Xtcs_Hytcsk carries the setting the sending client had loaded; the
// server decides entry or exit by the stored setting alone (Xtcs), the one
// its pre-checks Select_Hyqj and Select_Yxsd read too, so that a client
// that has not reloaded its settings cannot have a swipe checked as an exit
// and booked as an entry.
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

// The refusals of a check-in that the desk and the door give after the
// server's pre-checks and that Update_HySk gives when it finds the same:
// one wording, whichever end finds it first.
inline QString checkinNotUsableText() { return QStringLiteral("该会员状态为不用，不能登记！"); }
inline QString checkinOnLeaveText() { return QStringLiteral("该会员今天请假，不能登记！"); }

} // namespace packets
