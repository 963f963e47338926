/*
 * Builds the header and line layouts of a points redemption, which the layout table lists as v0
 * and v1 of Update_Dhsp, so the text sizes given here are also the limits declaredFields reports
 * for those packets.
 */
#include "contract/packets/RedemptionPacket.h"

namespace packets {

QVector<FieldDef> redemptionHeaderFields()
{
    return {
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("U_Name"), FieldType::String, 50},
        {QStringLiteral("Chain_Name"), FieldType::String, 100},
        {QStringLiteral("hykh"), FieldType::String, 20},
    };
}

QVector<FieldDef> redemptionLineFields()
{
    return {
        {QStringLiteral("spid"), FieldType::String, 20},
        {QStringLiteral("Spmc"), FieldType::String, 50},
        {QStringLiteral("sl"), FieldType::Integer, 0},
        {QStringLiteral("jf"), FieldType::Integer, 0},
        {QStringLiteral("bz"), FieldType::String, 100},
        {QStringLiteral("kcsp"), FieldType::Integer, 0},
    };
}

} // namespace packets
