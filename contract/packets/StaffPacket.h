#pragma once
// The staff packet that the staff dialog fills and Update_Personnel saves:
// one row; `zt` true = a new staff member, false = a change of the row
// named `Personnel_Mc_Old`.

#include "platform/base/data/Packet.h"

namespace packets {

inline QVector<FieldDef> staffFields()
{
    return {
        {QStringLiteral("Personnel_Mc"), FieldType::String, 50},
        {QStringLiteral("Personnel_Zw"), FieldType::String, 50},
        {QStringLiteral("Personnel_Lxdh"), FieldType::String, 50},
        {QStringLiteral("Personnel_Lxdz"), FieldType::String, 100},
        {QStringLiteral("Personnel_Zt"), FieldType::Integer, 0},
        {QStringLiteral("Personnel_Bz"), FieldType::String, 100},
        {QStringLiteral("zt"), FieldType::Boolean, 0},
        {QStringLiteral("Personnel_Mc_Old"), FieldType::String, 50},
        {QStringLiteral("Chain_Name"), FieldType::String, 100},
    };
}

// The attendance items (Update_Kq_Xm) and the leave types (Update_Kq_Qjlx):
// their screens load the tables' rows and send them back, name and symbol.
inline QVector<FieldDef> attendanceItemFields()
{
    return {
        {QStringLiteral("Xm_Mc"), FieldType::String, 20},
        {QStringLiteral("Xm_Bz"), FieldType::String, 10},
    };
}
inline QVector<FieldDef> leaveTypeFields()
{
    return {
        {QStringLiteral("Qjlx"), FieldType::String, 20},
        {QStringLiteral("Qjlx_Bz"), FieldType::String, 10},
    };
}

} // namespace packets
