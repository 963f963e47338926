// The member list's two server calls: deleting a member and opening a card
// by hand. Each runs in the session's one transaction, which holds the
// write lock from before its first read, so a desk checking the member in
// at the same moment is served before or after, never in between.

#include "server/MethodArgs.h"
#include "server/methods/CardOpening.h"
#include "server/methods/MembershipBooking.h"
#include "server/methods/SignedIn.h"

using membership::Outcome;

namespace {

QString notFound(const QString &card)
{
    return QStringLiteral("会员卡号“%1”不存在！").arg(card);
}


int refuseOrFail(MethodArgs &a, MethodContext &c, const Outcome &out, const char *method, const QString &prefix)
{
    if (!out.refusal.isEmpty())
        return a.fail(out.refusal);
    c.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(method), maskErrorText(out.error)));
    return a.fail(prefix + out.error);
}

bool useLog(MethodContext &c, const QString &user, const QString &content, QString *error)
{
    return c.db.exec(QStringLiteral("INSERT INTO UseLog (Date_Time, U_Name, Content) VALUES (?, ?, ?)"),
                     {c.nowText(), user, content}, error);
}

} // namespace

// The member goes with the leave and reminder rows of the card: a later
// member given the same number must not inherit them. Payments, visits and
// lessons stay, as the books of the past.
int handlers::Delete_Hyxx(MethodContext &c, args::Delete_Hyxx &a)
{
    const QString card = a.hykh().trimmed();
    Outcome out;
    // The log names the operator signed in on this connection; the name
    // in the call is the client's word only.
    const QString who = signedin::operatorOf(c);
    const bool ok = [&] {
        if (card.isEmpty())
            return out.refuse(QStringLiteral("会员卡号不能为空！"));
        Packet m;
        if (!c.db.query(QStringLiteral("SELECT M_Hykh, M_Hymc FROM Member WHERE M_Hykh = ?"), {card}, &m, &out.error))
            return false;
        if (m.rows.isEmpty())
            return out.refuse(notFound(card));
        const QString stored = m.rows.first().value(0).toString();
        const QString name = m.rows.first().value(1).toString();
        QVariant locker;
        if (!c.db.value(QStringLiteral("SELECT Ygxx_ID FROM Ygxx WHERE Ygxx_Hykh = ? LIMIT 1"), {stored}, &locker, &out.error))
            return false;
        if (locker.isValid())
            return out.refuse(QStringLiteral("该会员还有租用的衣柜，请先退柜！"));
        return c.db.exec(QStringLiteral("DELETE FROM Hyqj WHERE Hyqj_Hykh = ?"), {stored}, &out.error)
            && c.db.exec(QStringLiteral("DELETE FROM Sjtx WHERE Sjtx_Hykh = ?"), {stored}, &out.error)
            && c.db.exec(QStringLiteral("DELETE FROM Member WHERE M_Hykh = ?"), {stored}, &out.error)
            && useLog(c, who, QStringLiteral("删除会员；会员卡号[%1]会员姓名[%2]").arg(stored, name),
                      &out.error);
    }();
    if (!ok)
        return refuseOrFail(a, c, out, "Delete_Hyxx", QStringLiteral("删除会员失败："));
    return 0;
}

// Opening by hand follows the check-in's first-visit rule; the dates come
// back as stored.
int handlers::Hykk(MethodContext &c, args::Hykk &a)
{
    const QString card = a.hykh().trimmed();
    Outcome out;
    QString openDate, expiry;
    const QString who = signedin::operatorOf(c);
    const bool ok = [&] {
        Packet m;
        if (!c.db.query(QStringLiteral("SELECT M_Hykh, M_Kkrq FROM Member WHERE M_Hykh = ?"), {card}, &m, &out.error))
            return false;
        if (card.isEmpty() || m.rows.isEmpty())
            return out.refuse(notFound(card));
        const QString stored = m.rows.first().value(0).toString();
        bool opened = false;
        if (!cardopening::openCard(c.db, stored, c.today(), &opened, &out.error))
            return false;
        if (!opened)
            return out.refuse(QStringLiteral("该会员已经开过卡了，不能重复开卡！"));
        Packet now;
        if (!c.db.query(QStringLiteral("SELECT M_Kkrq, M_Dqrq FROM Member WHERE M_Hykh = ?"), {stored}, &now, &out.error))
            return false;
        openDate = now.rows.value(0).value(0).toString();
        expiry = now.rows.value(0).value(1).toString();
        return useLog(c, who,
                      QStringLiteral("手工开卡；会员卡号[%1]开卡时间[%2]到期时间[%3]").arg(stored, openDate, expiry), &out.error);
    }();
    if (!ok)
        return refuseOrFail(a, c, out, "Hykk", QStringLiteral("开卡失败："));
    a.setKkrq(openDate);
    a.setDqrq(expiry);
    return 0;
}
