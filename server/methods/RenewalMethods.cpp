// Update_Hyxf_Hj: a membership renewal. The renewal dialog computes the new
// terms; the server checks that they are well formed and books them with
// the payment, the commissions and the points, all in one transaction.

#include "contract/Rules.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/MemberPacket.h"
#include "server/methods/MembershipBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"

using namespace membership;

namespace {

struct Terms {
    QString card, typeId, typeName, openDate, expiry, method, remark, orderNo;
    int visits = -1, days = -1;
    double due = 0, paid = 0, discount = 0;
};

bool readTerms(const RowView &r, Terms &t, Outcome &out)
{
    t.card = r.text("M_Hykh").trimmed();
    t.typeId = r.text("M_Hylx").trimmed();
    t.typeName = r.text("M_Hylxmc").trimmed();
    t.openDate = r.text("M_Kkrq").trimmed();
    t.expiry = r.text("M_Dqrq").trimmed();
    t.visits = r.integer("M_Cs", -2);
    t.days = r.integer("M_Ts", -2);
    t.due = r.money("Ysje");
    t.paid = r.money("Ssje");
    t.discount = r.money("Yhje");
    t.method = r.text("M_Fkfs").trimmed();
    t.remark = r.text("bz");
    t.orderNo = r.text("fkbz").trimmed();

    if (t.card.isEmpty())
        return out.refuse(QStringLiteral("会员卡号不能为空！"));
    if (t.typeId.isEmpty())
        return out.refuse(QStringLiteral("请选择会员类型！"));
    if (!t.openDate.isEmpty() && !isDate(t.openDate))
        return out.refuse(QStringLiteral("开卡日期[%1]不是正确的日期！").arg(t.openDate));
    if (!t.expiry.isEmpty() && !isDate(t.expiry))
        return out.refuse(QStringLiteral("到期日期[%1]不是正确的日期！").arg(t.expiry));
    if (!t.openDate.isEmpty() && !t.expiry.isEmpty() && t.expiry < t.openDate)
        return out.refuse(QStringLiteral("到期日期不能早于开卡日期！"));
    if (t.visits < -1 || t.days < -1)
        return out.refuse(QStringLiteral("有效次数和有效天数不能小于-1（-1为不限）！"));
    if (t.visits > rules::kMaxCount || t.days > rules::kMaxCount)
        return out.refuse(rules::countRefusal(QStringLiteral("有效次数和有效天数")));
    const std::pair<const char *, double> amounts[] = {{"应收金额", t.due}, {"实收金额", t.paid}, {"优惠金额", t.discount}};
    for (const auto &[what, v] : amounts)
        if (!isAmount(v))
            return out.refuse(packets::amountRefusal(QString::fromUtf8(what)));
    if (!rules::discountFits(Money::fromDouble(t.due), Money::fromDouble(t.paid), Money::fromDouble(t.discount)))
        return out.refuse(rules::discountRefusal());
    if (t.paid != 0 && t.method.isEmpty())
        return out.refuse(QStringLiteral("请选择付款方式！"));
    return true;
}

// Money goes back to the member (a negative amount due or paid) only on a
// change to a cheaper type, and never more than the two prices differ by.
bool checkMoneyBack(Database &db, const Terms &t, const QString &oldType, Money newPrice, Outcome &out)
{
    if (t.due >= 0 && t.paid >= 0)
        return true;
    QVariant old;
    if (!db.value(QStringLiteral("SELECT Hylx_Sj FROM Hylx WHERE Hylx_ID = ?"), {oldType}, &old, &out.error))
        return false;
    const Money difference = newPrice - Money::fromDouble(old.toDouble());
    if (!old.isValid() || !(difference < Money()))
        return out.refuse(QStringLiteral("只有更换为价格更低的会员类型时，应收金额和实收金额才能为负数！"));
    if (Money::fromDouble(t.due) < difference || Money::fromDouble(t.paid) < difference)
        return out.refuse(QStringLiteral("退还的金额不能超过两个会员类型的差价%1元！").arg((-difference).toText()));
    return true;
}

bool renew(MethodContext &c, const Terms &t, const Booker &b, const Packet &commissions, qint64 *serial, Outcome &out)
{
    Database &db = c.db;
    Packet cur;
    if (!db.query(QStringLiteral("SELECT M_Hylx, M_zt, M_JsrID FROM Member WHERE M_Hykh = ?"), {t.card}, &cur, &out.error))
        return false;
    if (cur.rows.isEmpty())
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(t.card));
    const QString oldType = cur.rows.first().value(0).toString();
    const int oldStatus = cur.rows.first().value(1).toInt();
    const QString introducer = cur.rows.first().value(2).toString().trimmed();

    Packet type;
    if (!db.query(QStringLiteral("SELECT Hylx_Mc, Hylx_zt, Hylx_Hyxf_je, Hylx_Sj FROM Hylx WHERE Hylx_ID = ?"), {t.typeId}, &type,
                  &out.error))
        return false;
    if (type.rows.isEmpty())
        return out.refuse(QStringLiteral("会员类型[%1]不存在！").arg(t.typeId));
    // A custom renewal keeps the member's type even when it is no longer sold.
    if (type.rows.first().value(1).toInt() == 0 && t.typeId.compare(oldType, Qt::CaseInsensitive) != 0)
        return out.refuse(QStringLiteral("会员类型[%1]已停用！").arg(type.rows.first().value(0).toString()));
    if (!checkMoneyBack(db, t, oldType, Money::fromDouble(type.rows.first().value(3).toDouble()), out))
        return false;
    const QString typeName = t.typeName.isEmpty() ? type.rows.first().value(0).toString() : t.typeName;
    const int points = pointsFor(t.paid, type.rows.first().value(2).toDouble());

    if (!checkOrderUnbooked(db, t.orderNo, out))
        return false;

    if (!db.exec(QStringLiteral("UPDATE Member SET M_Hylx = ?, M_Cs = ?, M_Ts = ?, M_Kkrq = ?, M_Dqrq = ?, M_zt = ?, "
                                "M_Jf = M_Jf + ? WHERE M_Hykh = ?"),
                 {t.typeId, t.visits, t.days, t.openDate, t.expiry, statusFor(oldStatus, t.expiry, c.today()), points,
                  t.card},
                 &out.error))
        return false;
    if (t.method == packets::storedValuePayment() && !chargeStoredValue(db, t.card, t.paid, out))
        return false;
    if (!addMembershipPayment(db, b, t.card, typeName, t.due, t.paid, t.discount, t.method, t.remark, out))
        return false;
    Payment p;
    p.card = t.card;
    p.kind = JournalKind::Membership;
    p.paid = t.paid;
    p.discount = t.discount;
    p.method = t.method;
    p.remark = t.remark;
    p.orderNo = t.orderNo;
    p.points = points;
    return addPaymentJournal(db, b, p, serial, out)
        && bookCommissions(db, b, commissions, t.card, typeName, t.remark, out)
        && awardIntroducerPoints(db, b, introducer, t.card, t.paid, out);
}

} // namespace

int handlers::Update_Hyxf_Hj(MethodContext &c, args::Update_Hyxf_Hj &a)
{
    const Packet &renewal = a.v0();
    if (renewal.rows.size() != 1)
        return a.fail(QStringLiteral("续费数据包应有且只有一行！"));
    const RowView r(renewal);
    Outcome out;
    Terms t;
    if (!readTerms(r, t, out))
        return a.fail(out.refusal);

    Booker b;
    b.operatorName = signedin::bookedOperator(c, r.text("U_Name"));
    b.chainId = r.text("Chain_ID").trimmed();
    b.now = c.nowText();

    qint64 serial = 0;
    if (!renew(c, t, b, a.v1(), &serial, out)) {
        if (!out.refusal.isEmpty())
            return a.fail(out.refusal);
        const QString why = out.error;
        c.log(QStringLiteral("Update_Hyxf_Hj failed: %1").arg(maskErrorText(why)));
        return a.fail(QStringLiteral("会籍续费失败：") + why);
    }
    // The payment's serial number, which the receipt prints.
    a.setMessage(QString::number(serial));
    return 0;
}

