#pragma once
// The card-type packet that the card-type dialog fills and Update_Hylx
// saves: one row, the columns of Hylx in table order, then `zt` (true = a
// new card type, false = a change of an existing one).

#include "platform/base/data/Packet.h"

namespace packets {

inline QVector<FieldDef> cardTypeFields()
{
    return {
        {QStringLiteral("Hylx_ID"), FieldType::String, 20},
        {QStringLiteral("Hylx_Mc"), FieldType::String, 100},
        {QStringLiteral("Hylx_Cs"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Ts"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Sj"), FieldType::Currency, 0},
        {QStringLiteral("Hylx_Dzl"), FieldType::Float, 0},
        {QStringLiteral("Hylx_Sd"), FieldType::Boolean, 0},
        {QStringLiteral("Hylx_Sdzt"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Sd_Rq1"), FieldType::String, 20},
        {QStringLiteral("Hylx_Sd_Rq2"), FieldType::String, 20},
        {QStringLiteral("Hylx_Sd_Rq3"), FieldType::String, 20},
        {QStringLiteral("Hylx_Sd_Cs"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Mtdjhy"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Mtdjhy_jf"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Hybk_jf"), FieldType::Integer, 0},
        {QStringLiteral("Hylx_Hyxf_je"), FieldType::Currency, 0},
        {QStringLiteral("Hylx_zt"), FieldType::Boolean, 0},
        {QStringLiteral("Hylx_bz"), FieldType::String, 100},
        {QStringLiteral("zt"), FieldType::Boolean, 0},
    };
}

// The largest discount factor a card type may carry: 1 is no discount.
constexpr double kMaxCardTypeDiscount = 1.0;

} // namespace packets
