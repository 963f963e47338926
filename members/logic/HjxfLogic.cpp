/*
 * Carries a renewal from the member row to the packet, the receipt and the message text. A
 * RenewalMember holds the current terms, which feed the displayed texts and, for a custom renewal,
 * customInput. The resulting RenewalInput is the common source of fillRenewalPacket,
 * renewalReceipt and storedExpiryText, so the three describe the same terms. Nothing is kept
 * between calls, and refusals come back as values. In days and visits -1 means unlimited, and it
 * is tested before a number is shown.
 */
#include "members/logic/HjxfLogic.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/MemberPacket.h"

// Lxmc is not carried over: the packet terms know the type by its id only.
packets::MemberTerms THyxx_Hylx::terms() const
{
    packets::MemberTerms t;
    t.typeId = Lxid;
    t.expiry = Dqrq;
    t.openDate = Kkrq;
    t.days = Ts;
    t.visits = Cs;
    t.balance = Knje;
    return t;
}

namespace renewal {

RenewalMember renewalMember(const DataSet &row, double balance)
{
    RenewalMember m;
    m.hykh = row.asString(QStringLiteral("M_Hykh"));
    m.hymc = row.asString(QStringLiteral("M_Hymc"));
    m.hylx = row.asString(QStringLiteral("Hylx_Mc"));
    // Lxmc stays empty here; the type's name goes into hylx instead.
    THyxx_Hylx &t = m.Hyxx_Hylx;
    t.Lxid = row.asString(QStringLiteral("M_Hylx"));
    t.Dqrq = row.asString(QStringLiteral("M_Dqrq"));
    t.Kkrq = row.asString(QStringLiteral("M_Kkrq"));
    t.Ts = row.asInteger(QStringLiteral("M_Ts"));
    t.Cs = row.asInteger(QStringLiteral("M_Cs"));
    t.Knje = balance;
    return m;
}

MemberTexts memberTexts(const THyxx_Hylx &t)
{
    const QString unlimitedDays = QStringLiteral("不限天数");
    const QString unlimitedVisits = QStringLiteral("不限次数");
    // The bracket is left open because two endings follow: with Ts 30 the texts become "开卡后[30]天"
    // and "开卡后[30]天到期".
    const QString opened = QStringLiteral("开卡后[") + QString::number(t.Ts);
    MemberTexts m;
    m.knje = money::money2(t.Knje) + QStringLiteral("元");
    m.cs = t.Cs == -1 ? unlimitedVisits : QString::number(t.Cs);
    // The order decides: unlimited days win over a stored date, and a date wins over the day
    // count, which is shown only while no expiry exists.
    m.dqrq = t.Ts == -1 ? unlimitedDays : !t.Dqrq.isEmpty() ? t.Dqrq : opened + QStringLiteral("]天");
    m.customExpiry = t.Ts == -1 ? unlimitedDays : !t.Dqrq.isEmpty() ? t.Dqrq : opened + QStringLiteral("]天到期");
    m.customVisits = t.Cs == -1 ? unlimitedVisits : QString::number(t.Cs) + QStringLiteral("次");
    return m;
}

// Only the first failing check is reported, and its Focus tells the caller which field to return
// to.
Refusal checkRenewal(bool custom, bool typeChosen, bool paymentChosen, const QString &payment, double balance,
                     double paid)
{
    if (!custom && !typeChosen)
        return {Focus::CardType, QStringLiteral("请选择会员类型！")};
    if (!paymentChosen)
        return {Focus::Payment, QStringLiteral("请选择付款方式！")};
    // Only a stored-value payment depends on the balance. An equal amount passes: balance 300
    // covers paid 300, while 299 is refused.
    if (payment == packets::storedValuePayment() && balance < paid)
        return {Focus::Payment, QStringLiteral("卡内余额不足，不能选择储值卡结账！")};
    return {};
}

RenewalInput customInput(const THyxx_Hylx &cur, const QString &card, const QString &typeName, int addDays,
                         int addVisits, double paid, const QString &payment, const QString &remark)
{
    const packets::RenewalTerms t = packets::customRenewal(cur.terms(), addDays, addVisits, paid);
    RenewalInput in;
    in.custom = true;
    in.typeId = cur.Lxid;
    in.typeName = typeName;
    in.visits = t.visits;
    in.days = t.days;
    in.openDate = cur.Kkrq;
    // The calculated expiry counts only for a day-limited card that already has one. Otherwise the
    // old value stays, so a card with 30 days and no expiry keeps it empty and the new day count
    // travels in days.
    in.expiry = cur.Ts != -1 && !cur.Dqrq.isEmpty() ? t.expiry : cur.Dqrq;
    // A custom renewal has no list price, so the amount due is the amount paid: paying 200 books
    // 200 due, no discount and no debt.
    in.due = paid;
    in.paid = paid;
    in.discount = 0;
    in.payment = payment;
    in.remark = remark;
    in.card = card;
    in.read = cur.terms();
    return in;
}

void fillRenewalPacket(DataSet &cds, const RenewalInput &in, const QString &orderNo, const QString &operatorName,
                       const QString &chainId)
{
    // Closing and recreating first drops the row of an earlier save, so a reused dataset does not
    // send it again.
    cds.close();
    cds.createDataSet(packets::renewalFields());
    cds.append();
    cds.setValue(QStringLiteral("M_Hylx"), in.typeId);
    cds.setValue(QStringLiteral("M_Cs"), in.visits);
    cds.setValue(QStringLiteral("M_Ts"), in.days);
    cds.setValue(QStringLiteral("M_Kkrq"), in.openDate);
    cds.setValue(QStringLiteral("M_Dqrq"), in.expiry);
    cds.setValue(QStringLiteral("M_Jf"), 0);
    cds.setValue(QStringLiteral("M_Hykh"), in.card);
    cds.setValue(QStringLiteral("M_Hylxmc"), in.typeName);
    // For a custom renewal, due and discount are taken from paid and zero whatever the input
    // holds; renewalReceipt applies the same rule, so paper and booking match.
    cds.setValue(QStringLiteral("Ysje"), in.custom ? in.paid : in.due);
    cds.setValue(QStringLiteral("Ssje"), in.paid);
    cds.setValue(QStringLiteral("Yhje"), in.custom ? 0.0 : in.discount);
    cds.setValue(QStringLiteral("U_Name"), operatorName);
    cds.setValue(QStringLiteral("Chain_ID"), chainId);
    cds.setValue(QStringLiteral("M_Fkfs"), in.payment);
    // The prefix is added only here; in.remark stays as typed, and the receipt prints it that way.
    cds.setValue(QStringLiteral("bz"), (in.custom ? packets::customRenewalRemarkPrefix() : packets::renewalRemarkPrefix())
                                           + in.remark);
    cds.setValue(QStringLiteral("fkbz"), orderNo);
    // The Old_ columns carry the terms as they were read, beside the new ones above, so the
    // receiver gets both states.
    cds.setValue(QStringLiteral("Old_Hylx"), in.read.typeId);
    cds.setValue(QStringLiteral("Old_Cs"), in.read.visits);
    cds.setValue(QStringLiteral("Old_Ts"), in.read.days);
    cds.setValue(QStringLiteral("Old_Kkrq"), in.read.openDate);
    cds.setValue(QStringLiteral("Old_Dqrq"), in.read.expiry);
    cds.setValue(QStringLiteral("Bcj"), in.typeChange ? 1 : 0);
    cds.post();
}

TPrint_Hjjf renewalReceipt(const RenewalInput &in, const QString &hymc, const QString &now,
                           const QString &operatorName, const QString &serial)
{
    TPrint_Hjjf p;
    p.hykh = in.card;
    p.hymc = hymc;
    p.hylx = in.typeName;
    p.cs = in.visits == -1 ? QStringLiteral("不限次数") : QString::number(in.visits) + QStringLiteral("次");
    p.ts = in.days == -1 ? QStringLiteral("不限天数") : QString::number(in.days) + QStringLiteral("天");
    p.kkrq = in.openDate;
    p.dqrq = in.expiry;
    p.ysje = in.custom ? in.paid : in.due;
    p.ssje = in.paid;
    p.yhje = in.custom ? 0.0 : in.discount;
    p.fkfs = in.payment;
    p.bz = in.remark;
    p.rq = now;
    p.u_name = operatorName;
    p.ID = serial;
    return p;
}

QString storedExpiryText(const RenewalInput &in)
{
    // Same precedence as memberTexts, applied to the new terms instead of the current ones.
    if (in.days == -1)
        return QStringLiteral("不限天数");
    if (!in.expiry.isEmpty())
        return in.expiry;
    return QStringLiteral("开卡后[") + QString::number(in.days) + QStringLiteral("]天");
}

} // namespace renewal
