#pragma once
// The branch packet that the branch dialog fills and Update_Chain saves:
// one row, the columns of Chain, then `zt` (0 a new branch, 1 a change) and
// the branch's name before the change (empty for a new one).

#include "platform/base/data/Packet.h"

namespace packets {

inline QVector<FieldDef> chainFields()
{
    return {
        {QStringLiteral("Chain_ID"), FieldType::String, 50},
        {QStringLiteral("Chain_Name"), FieldType::String, 50},
        {QStringLiteral("Chain_Tel"), FieldType::String, 50},
        {QStringLiteral("Chain_Address"), FieldType::String, 250},
        {QStringLiteral("Chain_bz"), FieldType::String, 250},
        {QStringLiteral("Chain_Stop"), FieldType::Boolean, 0},
        {QStringLiteral("zt"), FieldType::Integer, 0},
        {QStringLiteral("Old_Chain_Name"), FieldType::String, 50},
    };
}

// The head office: it can be neither stopped nor deleted.
inline QString headOfficeId()
{
    return QStringLiteral("01");
}

} // namespace packets
