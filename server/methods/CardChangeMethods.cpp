// Update_Hyhk: a member moves to a new card number. The member row and every
// record that names the card (the list beside the schema) move together in
// the session's one transaction, and the change is noted in Member_Hk.

#include "contract/Rules.h"
#include "contract/packets/MoneyPackets.h"
#include "server/db/CardNumberColumns.h"
#include "server/methods/MembershipBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// The longest card number the columns hold.
constexpr int kCardNumberSize = 20;

bool checkNewCard(Database &db, const QString &oldCard, const QString &newCard, Outcome &o)
{
    if (newCard.isEmpty())
        return o.refuse(packets::emptyCardNumberText());
    if (newCard.size() > kCardNumberSize)
        return o.refuse(QStringLiteral("会员卡号不能超过%1个字符，请重新输入！").arg(kCardNumberSize));
    // The card number names the member's photo and fingerprint files.
    if (rules::safeFileStem(newCard) != newCard)
        return o.refuse(QStringLiteral("会员卡号[%1]不能含有“/”、“\\”、“:”、“..”或控制字符，请重新输入！").arg(newCard));
    if (newCard.compare(oldCard, Qt::CaseInsensitive) == 0)
        return o.refuse(QStringLiteral("新卡号与原卡号相同，请重新输入！"));
    QVariant n;
    if (!db.value(QStringLiteral("SELECT count(*) FROM Member WHERE M_Hykh = ?"), {newCard}, &n, &o.error))
        return false;
    if (n.toInt() > 0)
        return o.refuse(QStringLiteral("会员卡号[%1]已经存在，请重新输入！").arg(newCard));
    return true;
}

bool changeCard(MethodContext &c, const RowView &r, Outcome &o)
{
    const QString oldCard = r.text("Ykh").trimmed();
    const QString newCard = r.text("Xkh").trimmed();
    QVariant found;
    if (oldCard.isEmpty())
        return o.refuse(QStringLiteral("原卡号不能为空！"));
    if (!c.db.value(QStringLiteral("SELECT M_Hykh FROM Member WHERE M_Hykh = ?"), {oldCard}, &found, &o.error))
        return false;
    if (!found.isValid())
        return o.refuse(QStringLiteral("原卡号[%1]不存在！").arg(oldCard));
    if (!checkNewCard(c.db, oldCard, newCard, o))
        return false;
    // Card-number columns compare without letter case, as the old number
    // was looked up.
    for (const schema::CardColumn &col : schema::kCardNumberColumns) {
        const QString table = QLatin1String(col.table), column = QLatin1String(col.column);
        if (!c.db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {newCard, oldCard}, &o.error))
            return false;
    }
    const QString operatorName = signedin::bookedOperator(c, r.text("U_Name"));
    return c.db.exec(QStringLiteral("INSERT INTO Member_Hk (Ykh, Xkh, bz, U_Name, Chain_ID, Date_Time) VALUES (?, ?, ?, ?, ?, ?)"),
                     {found.toString(), newCard, r.text("bz"), operatorName, r.text("Chain_ID").trimmed(), c.nowText()},
                     &o.error);
}

} // namespace

int handlers::Update_Hyhk(MethodContext &c, args::Update_Hyhk &a)
{
    Outcome o;
    if (a.v0().rows.size() != 1)
        return a.fail(QStringLiteral("换卡数据包应有且只有一行！"));
    if (!changeCard(c, RowView(a.v0()), o)) {
        if (!o.refusal.isEmpty())
            return a.fail(o.refusal);
        c.log(QStringLiteral("Update_Hyhk failed: %1").arg(maskErrorText(o.error)));
        return a.fail(QStringLiteral("会员换卡失败：") + o.error);
    }
    return 0;
}
