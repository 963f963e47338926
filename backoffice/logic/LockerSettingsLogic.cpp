/*
 * Checks the values of the two locker dialogs and lays them out as one-row packets, one for
 * creating a range of lockers and one for editing a single locker. The checks are separate from
 * the filling, so a caller has to run them first. Both packets and the delete carry the branch id
 * next to the locker numbers.
 */
#include "backoffice/logic/LockerSettingsLogic.h"

#include "contract/packets/LockerPacket.h"
#include "core/logic/PacketRow.h"
#include "core/logic/sql/SqlQuote.h"

namespace lockersettings {

// Equal numbers pass and make a range of one locker: 5 to 5 is accepted, 6 to 5 refused.
QString checkRange(const RangeForm &f)
{
    return f.last < f.first ? QStringLiteral("起始编号不能大于结束编号，请重新输入！") : QString();
}

void fillRangePacket(DataSet &cds, const RangeForm &f, const QString &chainId)
{
    packetrow::fillOne(cds, packets::lockerRangeFields(),
                       {{"Ygxx_ID1", f.first},
                        {"Ygxx_ID2", f.last},
                        {"mcgz", f.naming},
                        {"mcqz", f.prefix},
                        {"Ygxx_Yj", f.deposit},
                        {"Ygxx_zt", int(packets::LockerFree)},
                        {"Ygxx_bz", f.remark},
                        {"Chain_ID", chainId}});
}

// Refusal::ok() looks at the focus alone, so a new check added here must name a focus other than
// None or it would count as passed.
Refusal checkLocker(const LockerForm &f)
{
    if (f.id.trimmed().isEmpty())
        return {FormFocus::Id, QStringLiteral("衣柜编号不能为空，请重新输入！")};
    if (f.name.trimmed().isEmpty())
        return {FormFocus::Name, QStringLiteral("衣柜名称不能为空，请重新输入！")};
    return {};
}

void fillEditPacket(DataSet &cds, const LockerForm &f, const QString &chainId)
{
    // Old_ID goes out as loaded, untrimmed, because it has to match the stored key, while the new
    // id is trimmed. Ygxx_zt is the state chosen in the dialog and Old_zt the one the list showed;
    // mixing them up would defeat the comparison made by the server.
    packetrow::fillOne(cds, packets::lockerEditFields(),
                       {{"Old_ID", f.oldId},
                        {"Ygxx_ID", f.id.trimmed()},
                        {"Ygxx_Mc", f.name.trimmed()},
                        {"Ygxx_Yj", f.deposit},
                        {"Ygxx_zt", f.state},
                        {"Ygxx_bz", f.remark},
                        {"Chain_ID", chainId},
                        {"Old_zt", f.shownState},
                        {"Old_Hykh", f.shownTenant}});
}

// Both conditions matter: without Chain_ID the statement would reach lockers of the same number at
// other branches.
QString deleteSql(const QString &id, const QString &chainId)
{
    return QStringLiteral("delete from Ygxx where Ygxx_ID=%1 and Chain_ID=%2").arg(QuotedStr(id), QuotedStr(chainId));
}

} // namespace lockersettings
