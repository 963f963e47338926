/*
 * Builds the commission layout afresh on each call; the two texts carry sizes, the Currency amount
 * 0.
 */
#include "contract/packets/CommissionPacket.h"

namespace packets {

QVector<FieldDef> commissionFields()
{
    return {
        {QStringLiteral("Personnel_ID"), FieldType::String, 20},
        {QStringLiteral("Personnel_Mc"), FieldType::String, 50},
        {QStringLiteral("Tc_Je"), FieldType::Currency, 0},
    };
}

} // namespace packets
