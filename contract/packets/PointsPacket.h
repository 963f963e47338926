#pragma once
// The manual points adjustment (Update_Hyjf): the direction, the status of
// a refusal of the rules, the texts both ends show and the longest remark
// the points journal keeps.

#include <QString>

namespace packets {

enum PointsDirection { PointsAdd = 0, PointsDeduct = 1 };

// The status of an adjustment refused by the rules: the dialog shows the
// message and stays open; any other non-zero status is a failure.
constexpr int kPointsRefused = 2;
constexpr int kPointsRemarkSize = 200;
// Points are a packet Integer: a balance never grows past its range.
constexpr qint64 kMaxPoints = 2147483647;

inline QString pointsShortText() { return QStringLiteral("会员积分小于要减少的积分，请重新输入！"); }
inline QString pointsTooManyText()
{
    return QStringLiteral("增加后的会员积分超过%1，不能保存！").arg(kMaxPoints);
}

} // namespace packets
