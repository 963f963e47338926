/*
 * Decides whether refunds, top-ups, repayments, password changes and points adjustments may be
 * saved, and turns the input into packets, receipts, messages and SQL. A check returns the first
 * refusal it meets, with the box to focus, or an empty Refusal; callers run it before filling a
 * packet. Amounts arrive as doubles but are compared as Money. ScanGate carries state between
 * calls: plan tells whether to scan, and collected records the payment that later plans must
 * match. Only adjustPoints calls the server and only renameCardFiles touches files.
 */
#include "members/logic/MoneyLogic.h"

#include "contract/Money.h"
#include "contract/packets/MemberPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/PointsPacket.h"
#include "contract/security/PasswordHash.h"
#include "core/logic/PacketRow.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/sms/U_SMS.h"

#include <QFile>
#include <QRegularExpression>

namespace money {

namespace {

Refusal refuse(Focus f, const QString &message)
{
    return {f, message};
}

QString choosePayment() { return QStringLiteral("请选择付款方式！"); }

} // namespace

double amountOf(const QString &text)
{
    // Text that is not a number, an empty box included, becomes 0, so callers meet it as a zero
    // amount. "12.346" becomes 12.35.
    return Money::fromDouble(text.trimmed().toDouble()).roundedToCents().toDouble();
}

QString money2(double v)
{
    // The locker screens format their amounts through this function too, so a change of format
    // shows on their receipts.
    return Money::fromDouble(v).toText();
}

// ---- checks -------------------------------------------------------------------

Refusal checkRefund(const RefundInput &in)
{
    if (!in.paymentChosen || in.payment.isEmpty())
        return refuse(Focus::Payment, choosePayment());
    // The limits below concern a custom refund only; a standard one is accepted once a payment
    // method is chosen.
    if (!in.custom)
        return {};
    // -1 stands for no limit on days, and likewise on visits below. With 30 days held, 30 pass and
    // 31 are refused.
    if (in.heldDays != -1 && in.days > in.heldDays)
        return refuse(Focus::Days, packets::refundDaysOverText());
    if (in.heldVisits != -1 && in.visits > in.heldVisits)
        return refuse(Focus::Visits, packets::refundVisitsOverText());
    return {};
}

bool refundAsksStoredValue(const QString &payment)
{
    // Kept apart from checkRefund because this leads to a question the user may confirm, not to a
    // refusal.
    return payment == packets::storedValuePayment();
}

QString refundStoredValueQuestion()
{
    return QStringLiteral("您选择的付款方式是“储值卡”,退回的金额会返还到储值卡内，确定是否要保存?");
}

Refusal checkTopUp(double credited, bool paymentChosen)
{
    // Tests what is credited to the card, not what the member pays.
    if (Money::fromDouble(credited).isZero())
        return refuse(Focus::Amount, QStringLiteral("卡内存入金额不能为0，请重新输入！"));
    if (!paymentChosen)
        return refuse(Focus::Payment, choosePayment());
    return {};
}

Refusal checkStoredValueRefund(double deducted, double balance, bool paymentChosen)
{
    const Money d = Money::fromDouble(deducted);
    if (d.isZero())
        return refuse(Focus::Amount, QStringLiteral("卡内扣除金额不能为0，请重新输入！"));
    // The whole balance may be taken out: 80 from 80 passes, 80.01 is refused.
    if (d > Money::fromDouble(balance))
        return refuse(Focus::Amount, packets::refundOverBalanceText());
    if (!paymentChosen)
        return refuse(Focus::Payment, choosePayment());
    return {};
}

Refusal checkRepayment(double repaid, double forgiven, double debt, bool paymentChosen)
{
    // Repaid and forgiven amounts count together against the debt: 60 and 40 on a debt of 100
    // pass, 60 and 40.01 do not. The second box gets the focus.
    if (Money::fromDouble(repaid) + Money::fromDouble(forgiven) > Money::fromDouble(debt))
        return refuse(Focus::Second, packets::repaymentOverDebtText());
    if (!paymentChosen)
        return refuse(Focus::Payment, choosePayment());
    return {};
}

// ---- packets ----------------------------------------------------------------------

void fillRefundPacket(DataSet &cds, const RefundPacketInput &in, const QString &operatorName, const QString &chainId)
{
    // Days and visits are sent only for a custom refund with their box enabled, so a number left
    // in a disabled box has no effect: 10 days enabled and 5 visits disabled send tfzt 1, tfts 10,
    // tfcs 0. The remark prefix is sent even when the remark is empty.
    packetrow::fillOne(cds, packets::membershipRefundFields(),
               {{"M_Hylx", in.typeId},
                {"M_Kkrq", in.openDate},
                {"M_Dqrq", in.expiry},
                {"M_Hykh", in.card},
                {"M_Hylxmc", in.typeName},
                {"stje", in.refund},
                {"U_Name", operatorName},
                {"Chain_ID", chainId},
                {"M_Fkfs", in.payment},
                {"bz", packets::membershipRefundRemarkPrefix() + in.remark},
                {"tfzt", in.custom ? 1 : 0},
                {"tfts", in.custom && in.daysEnabled ? in.days : 0},
                {"tfcs", in.custom && in.visitsEnabled ? in.visits : 0}});
}

void fillStoredValuePacket(DataSet &cds, const QString &card, double moved, double paid, const QString &payment,
                           const QString &remark, const QString &orderNo, const QString &operatorName,
                           const QString &chainId)
{
    // Crje and Jfje differ when a top-up includes a bonus: paying 100 for a credit of 120 sends
    // Jfje 100 and Crje 120. The payment's order number travels in fkbz.
    packetrow::fillOne(cds, packets::storedValueFields(),
               {{"M_Hykh", card},
                {"Crje", moved},
                {"Jfje", paid},
                {"U_Name", operatorName},
                {"Chain_ID", chainId},
                {"Fkfs", payment},
                {"bz", remark},
                {"fkbz", orderNo}});
}

void fillRepaymentPacket(DataSet &cds, const QString &card, double repaid, double forgiven, const QString &payment,
                         const QString &remark, const QString &orderNo, const QString &operatorName,
                         const QString &chainId)
{
    // The forgiven part has its own column, so waived debt is not mixed with money received.
    packetrow::fillOne(cds, packets::repaymentFields(),
               {{"Hykh", card},
                {"hkje", repaid},
                {"yhje", forgiven},
                {"U_Name", operatorName},
                {"Chain_ID", chainId},
                {"Fkfs", payment},
                {"bz", remark},
                {"fkbz", orderNo}});
}

void fillCardChangePacket(DataSet &cds, const QString &oldCard, const QString &newCard, const QString &remark,
                          const QString &operatorName, const QString &chainId)
{
    packetrow::fillOne(cds, packets::cardChangeFields(),
               {{"Ykh", oldCard},
                {"Xkh", newCard.trimmed()},
                {"bz", remark},
                {"U_Name", operatorName},
                {"Chain_ID", chainId}});
}

// ---- scan gate ------------------------------------------------------------------

int ScanGate::kind(const QString &method)
{
    // The method is compared as exact text, so a renamed payment method would no longer ask for a
    // scan.
    if (method == QStringLiteral("支付宝"))
        return 1;
    if (method == QStringLiteral("微信"))
        return 2;
    return 0;
}

ScanGate::Step ScanGate::plan(const QString &method, double amount) const
{
    // Once a payment is collected, the answer is Reuse or Refuse and never Scan, which keeps a
    // retried save from charging the member twice. After 50 by 支付宝, saving 50 by 支付宝 reuses it,
    // while 60, or 50 by 微信, is refused.
    if (!m_orderNo.isEmpty()) {
        const bool same = method == m_method && Money::fromDouble(amount) == Money::fromDouble(m_amount);
        return same ? Step::Reuse : Step::Refuse;
    }
    // A zero or negative amount has nothing to collect and needs no scan.
    return kind(method) != 0 && Money::fromDouble(amount) > Money() ? Step::Scan : Step::None;
}

QString ScanGate::refusal() const
{
    // Quotes the collected amount and method, not those now in the dialog, so it makes sense only
    // after collected.
    return QStringLiteral("已扫码收款") + money2(m_amount) + QStringLiteral("元（") + m_method + QStringLiteral("，单号")
        + m_orderNo + QStringLiteral("），请按原金额和付款方式保存！");
}

QString ScanGate::keptNotice() const
{
    // This builds the text only; keeping the payment for the member is up to the caller.
    return QStringLiteral("已扫码收款") + money2(m_amount) + QStringLiteral("元（") + m_method + QStringLiteral("，单号")
        + m_orderNo
        + QStringLiteral("）还没有入账，已为该会员保留：下次为该会员办理时按原金额和付款方式保存即可入账，不必再扫码。");
}

void ScanGate::collected(const QString &orderNo, const QString &method, double amount)
{
    // An empty order number is ignored because plan reads an empty m_orderNo as nothing collected.
    if (orderNo.isEmpty())
        return;
    m_orderNo = orderNo;
    m_method = method;
    m_amount = amount;
}

// ---- top-up receipt and message ----------------------------------------------------

TPrint_Czjf topUpReceipt(const TopUp &t, const QString &now, const QString &operatorName)
{
    TPrint_Czjf p;
    p.hykh = t.card;
    p.hymc = t.name;
    p.hylx = t.typeName;
    p.lxdh = t.phone;
    p.crje = t.credited;
    p.sfje = t.paid;
    p.fkfs = t.payment;
    p.jfrq = now;
    p.czy = operatorName;
    p.bz = t.remark;
    return p;
}

Thyxx_SMS topUpMessage(const TopUp &t, const DataSet &row, const QString &templateText)
{
    Thyxx_SMS s = memberMessage(t.card, row, templateText, QStringLiteral("会员交费"));
    s.jfje = t.paid;
    // The bonus is what was credited beyond the payment: 120 credited for 100 paid gives 20.
    s.zsje = (Money::fromDouble(t.credited) - Money::fromDouble(t.paid)).toDouble();
    return s;
}

// ---- password and points ----------------------------------------------------------

Refusal checkPasswordChange(const QString &stored, const QString &typedOld, const QString &new1, const QString &new2)
{
    // Trimmed because storedPasswordFor trims before hashing; otherwise a password typed with a
    // trailing blank would not match its own hash.
    const QString old = typedOld.trimmed();
    // No stored password matches only an empty old box.
    const bool match = stored.isEmpty() ? old.isEmpty() : security::verifyPassword(old, stored);
    if (!match)
        return refuse(Focus::Old, QStringLiteral("原密码不正确，请重新输入！"));
    // Two empty boxes agree and pass, which removes the password, as storedPasswordFor returns
    // empty text for them.
    if (new1.trimmed() != new2.trimmed())
        return refuse(Focus::New, QStringLiteral("两次输入的密码不一致，请重新输入！"));
    return {};
}

QString storedPasswordFor(const QString &newPassword)
{
    const QString plain = newPassword.trimmed();
    // An empty password is stored as empty text, not as a hash, because checkPasswordChange
    // recognises a member without a password by that.
    return plain.isEmpty() ? QString() : security::hashPassword(plain);
}

QString passwordStatement(const QString &card, const QString &stored)
{
    // Expects the result of storedPasswordFor; the text is written as given and is not hashed
    // here.
    return QStringLiteral("update Member set M_Mm=") + QuotedStr(stored) + QStringLiteral(" where M_Hykh=") + QuotedStr(card);
}

int pointsOf(const QString &text)
{
    // At most nine digits, so toInt cannot overflow: 999999999 still fits an int. "-5", "1.5" and
    // longer numbers give -1, which checkPoints refuses, while an empty box counts as 0.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,9}$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    return whole.match(t).hasMatch() ? t.toInt() : -1;
}

qint64 remainingPoints(int current, int typed, bool add)
{
    // An invalid entry (-1) counts as 0 and leaves the balance as it is. The sum is formed in 64
    // bits because two large ints could overflow.
    const qint64 n = typed < 0 ? 0 : typed;
    return add ? qint64(current) + n : qint64(current) - n;
}

Refusal checkPoints(int current, int typed, bool add)
{
    // Must come first, since remainingPoints would treat the invalid entry as 0 and let it pass.
    // Deducting exactly the current points is allowed and leaves 0.
    if (typed < 0)
        return refuse(Focus::Amount, QStringLiteral("积分只能输入整数，请重新输入！"));
    if (!add && typed > current)
        return refuse(Focus::Amount, packets::pointsShortText());
    if (add && remainingPoints(current, typed, add) > packets::kMaxPoints)
        return refuse(Focus::Amount, packets::pointsTooManyText());
    return {};
}

CallOutcome adjustPoints(const QString &card, int points, bool add, const QString &remark, const QString &chainId,
                         QString *refusal, int *balance)
{
    // Stays 0 unless the call fills it, so the caller should use the balance only after a
    // successful outcome.
    int after = 0;
    // A named object, so that it lives until the server call has returned; an unnamed temporary
    // would be gone before the call starts.
    const Saving saving(QStringLiteral("会员%1积分调整").arg(card));
    const CallOutcome o = CallServerRefusable(
        [&](TServerMethods1Client &s, QString &r) {
            return s.Update_Hyjf(r, card, points, add ? packets::PointsAdd : packets::PointsDeduct, remark, chainId, after);
        },
        packets::kPointsRefused, refusal);
    if (balance)
        *balance = after;
    return o;
}

QString remarkColumn(bool add)
{
    // The name goes into the statement unquoted, so it has to be one of these fixed column names
    // and not user text.
    return add ? QStringLiteral("jfbz_add") : QStringLiteral("jfbz_dec");
}

QString remarkText(const QString &memoText)
{
    // "\r\n" comes first in the pattern so that it counts as one break; otherwise each would be
    // split twice and add a blank line. All breaks are then written as "\r\n", and blanks and
    // empty lines at both ends are cut.
    const QStringList lines = memoText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

QString remarkStatement(bool add, const QString &memoText)
{
    // There is no where clause: the remark is set for the whole table, not per operator or branch.
    return QStringLiteral("update Xtcs set ") + remarkColumn(add) + QLatin1Char('=') + QuotedStr(remarkText(memoText));
}

// ---- card change ------------------------------------------------------------------

QStringList renameCardFiles(const QString &oldCard, const QString &newCard)
{
    struct Kind {
        const char *folder, *suffix;
    };
    // Up to three files belong to a card; a file the member does not have is skipped and not
    // reported as failed.
    static const Kind kinds[] = {{"Picture", ".jpg"}, {"FingerPrint", "_1.tpl"}, {"FingerPrint", "_2.tpl"}};
    QStringList failed;
    for (const Kind &k : kinds) {
        const QString folder = QLatin1String(k.folder), suffix = QLatin1String(k.suffix);
        const QString from = apppaths::fileIn(folder, oldCard, suffix);
        if (from.isEmpty() || !QFile::exists(from))
            continue;
        const QString to = apppaths::fileIn(folder, newCard, suffix);
        // QFile::rename does not overwrite, so a file already under the new number is removed
        // first. A failure is noted under the old name, such as Picture/A12.jpg, and the loop goes
        // on with the other files.
        if (to.isEmpty() || (QFile::exists(to) && !QFile::remove(to)) || !QFile::rename(from, to))
            failed << folder + QLatin1Char('/') + oldCard + suffix;
    }
    return failed;
}

} // namespace money
