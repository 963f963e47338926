// Update_Hyjf: points added or deducted by hand, with their journal row.
// The balance changes relative to the stored row, guarded in the same
// statement (a deduction never takes more than the member holds, an
// addition never grows past a packet Integer), and the journal row is
// written only when that statement hit. The count and the remark are held
// to their bounds in the contract before the call begins.

#include "contract/packets/PointsPacket.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"

int handlers::Update_Hyjf(MethodContext &c, args::Update_Hyjf &a)
{
    a.setDqjf(0);
    const QString who = signedin::operatorOf(c);
    const QString card = a.hykh().trimmed();
    const qint64 n = a.jf();
    const bool add = a.zt() == packets::PointsAdd;
    if (a.zt() != packets::PointsAdd && a.zt() != packets::PointsDeduct)
        return a.fail(QStringLiteral("积分调整方式不正确！"), packets::kPointsRefused);

    QString error;
    const auto failed = [&] {
        c.log(QStringLiteral("Update_Hyjf failed: %1").arg(maskErrorText(error)));
        return a.fail(QStringLiteral("积分调整失败：") + error);
    };
    QVariant stored;
    if (!c.db.value(QStringLiteral("SELECT M_Hykh FROM Member WHERE M_Hykh = ?"), {card}, &stored, &error))
        return failed();
    if (card.isEmpty() || !stored.isValid())
        return a.fail(QStringLiteral("会员卡号“%1”不存在！").arg(card), packets::kPointsRefused);
    const QString member = stored.toString();
    const bool changed = add
        ? c.db.exec(QStringLiteral("UPDATE Member SET M_Jf = coalesce(M_Jf, 0) + ? WHERE M_Hykh = ? AND coalesce(M_Jf, 0) <= ?"),
                    {n, member, packets::kMaxPoints - n}, &error)
        : c.db.exec(QStringLiteral("UPDATE Member SET M_Jf = M_Jf - ? WHERE M_Hykh = ? AND M_Jf >= ?"), {n, member, n}, &error);
    if (!changed)
        return failed();
    if (c.db.changes() != 1)
        return a.fail(add ? packets::pointsTooManyText() : packets::pointsShortText(), packets::kPointsRefused);
    if (!c.db.exec(QStringLiteral("INSERT INTO Member_jfjl (Member_jfjl_Hykh, Member_jfjl_Rq, Member_jfjl_Add, Member_jfjl_Mod, "
                                  "Member_jfjl_Bz, U_Name, Chain_ID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {member, c.nowText().left(16), add ? n : 0, add ? 0 : n, a.bz(), who, a.Chain_ID().trimmed()}, &error))
        return failed();
    QVariant now;
    if (!c.db.value(QStringLiteral("SELECT M_Jf FROM Member WHERE M_Hykh = ?"), {member}, &now, &error))
        return failed();
    a.setDqjf(qint32(now.toLongLong()));
    return 0;
}
