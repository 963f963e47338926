#pragma once
// Member leave (Update_Hyqj records one, Update_Hyxj ends one): the texts
// both ends show, the status of a refusal of the rules and the longest
// remark a leave keeps.
//
// A leave covers its first day up to the day before its end: the end day
// is usable again. Two leaves of a member may touch (one ends the day the
// other starts) but never overlap, since the days of both would move the
// expiry twice.

#include <QString>

namespace packets {

// The status of a leave call refused by the rules (a date, an overlap, an
// ended leave): the caller shows or lists the message; any other non-zero
// status is a failure.
constexpr int kLeaveRefused = 2;
constexpr int kLeaveRemarkSize = 200;

inline QString leaveRangeText() { return QStringLiteral("开始时间不能大于结束时间，请重新输入！"); }
inline QString leaveEndBeforeStartText() { return QStringLiteral("销假时间不能小于开始时间，请重新输入！"); }
inline QString leaveEndedText() { return QStringLiteral("该会员假期已经结束，不能销假！"); }
inline QString leaveOverlapText(const QString &otherEnd)
{
    return QStringLiteral("该会员的假期还没有完成，在假期内不能重复请假。\n该会员请假到期时间为：") + otherEnd;
}

} // namespace packets
