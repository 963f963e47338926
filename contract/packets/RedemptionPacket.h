#pragma once
// The packets of a points redemption (Update_Dhsp) and the rule both ends
// share for points exchanged into membership days.

#include "platform/base/data/Packet.h"

#include <QString>

namespace packets {

// The header: one row, the branch whose stock the goods leave, the
// operator and the card.
QVector<FieldDef> redemptionHeaderFields();
// The lines: one row per redemption. A points-for-days line has an empty
// `spid`, the days in `sl` and the points spent in `jf`. `kcsp` is what the
// dialog saw; the server takes the stocking from the goods themselves.
QVector<FieldDef> redemptionLineFields();

// The name of the points-for-days pseudo item and its search text.
inline QString daysItemName() { return QStringLiteral("积分换会籍"); }
inline QString daysItemCode() { return QStringLiteral("jfhhj"); }

// Days that `points` buy at `perBlock` points for `daysPerBlock` days:
// whole blocks only; 0 when either setting or the points are not above 0.
// In 64 bits: any Integer points at any Integer rate have their product.
inline qint64 redemptionDays(int points, int perBlock, int daysPerBlock)
{
    if (points <= 0 || perBlock <= 0 || daysPerBlock <= 0)
        return 0;
    return qint64(points / perBlock) * daysPerBlock;
}

} // namespace packets
