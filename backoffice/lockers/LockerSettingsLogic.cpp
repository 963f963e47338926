/*
 * Checks the locker forms and turns them into a packet or SQL text; it touches no widget and sends
 * nothing itself. A refusal comes back as text, with the box to focus in the single-locker case.
 * The builders do not validate, so the checks have to run first.
 */
#include "backoffice/lockers/LockerSettingsLogic.h"

#include "contract/packets/LockerPacket.h"
#include "core/logic/PacketRow.h"
#include "core/logic/sql/SqlQuote.h"

namespace lockersettings {

// Equal bounds pass: 5 to 5 is a range of one, while 10 to 9 is refused.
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

Refusal checkLocker(const LockerForm &f)
{
    if (f.id.trimmed().isEmpty())
        return {FormFocus::Id, QStringLiteral("衣柜编号不能为空，请重新输入！")};
    if (f.name.trimmed().isEmpty())
        return {FormFocus::Name, QStringLiteral("衣柜名称不能为空，请重新输入！")};
    return {};
}

// The Member statement must come first: its subquery finds the tenant by the old number and
// Ygxx_Hykh, which the Ygxx statement may change or blank. Renaming a rented 12 to 15 first moves
// the tenant's M_Ygbh to '15', then renames the locker.
QString updateBatch(const LockerForm &f, const QString &chainId)
{
    const QString oldId = QuotedStr(f.oldId);
    const QString chain = QuotedStr(chainId);
    const QString newId = QuotedStr(f.id.trimmed());
    const QString tenant = QStringLiteral("M_Hykh in (select Ygxx_Hykh from Ygxx where Ygxx_ID=%1 and Chain_ID=%2) "
                                          "and M_Ygbh=%1")
                               .arg(oldId, chain);
    QStringList batch;
    const bool release = f.state == packets::LockerFree;
    // Release wins over renaming: a locker set free under a new number blanks M_Ygbh. With
    // neither, Member is left alone.
    if (release)
        batch << QStringLiteral("update Member set M_Ygbh='' where ") + tenant;
    else if (f.id.trimmed() != f.oldId)
        batch << QStringLiteral("update Member set M_Ygbh=%1 where ").arg(newId) + tenant;
    batch << QStringLiteral("update Ygxx set Ygxx_ID=%1, Ygxx_Mc=%2, Ygxx_Yj=%3, Ygxx_zt=%4, Ygxx_bz=%5%6 "
                            "where Ygxx_ID=%7 and Chain_ID=%8")
                 .arg(newId, QuotedStr(f.name.trimmed()), SqlNumber(f.deposit), QString::number(f.state),
                      QuotedStr(f.remark), release ? QStringLiteral(", Ygxx_Hykh='', Ygxx_Dqrq=''") : QString(), oldId,
                      chain);
    return batch.join(QStringLiteral(";"));
}

QString deleteSql(const QString &id, const QString &chainId)
{
    return QStringLiteral("delete from Ygxx where Ygxx_ID=%1 and Chain_ID=%2").arg(QuotedStr(id), QuotedStr(chainId));
}

} // namespace lockersettings
