// Money between a member and the studio outside a sale: the membership
// refund (Update_Hyxf_HjTf), the stored-value top-up and refund
// (Update_Hyxf_Hycz, Update_Hyxf_HyczTf) and the debt repayment
// (Update_Hyxf_Hyhk). Each re-reads the member under the write lock, refuses
// negative amounts and counts, and books its journal row; money paid out is
// negative in Hyjfjl_Jfje, so that the journal sums are net takings.

#include "contract/Money.h"
#include "contract/Rules.h"
#include "contract/packets/MemberPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "server/methods/MembershipBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

QString negativeAmountText() { return QStringLiteral("金额不能为负数！"); }
QString choosePaymentText() { return QStringLiteral("请选择付款方式！"); }

// Takes the chain and the operator name from the packet row but the time from the server clock, so
// a desk with a wrong clock cannot misdate a journal row.
Booker bookerOf(const MethodContext &c, const RowView &r)
{
    Booker b;
    b.operatorName = signedin::bookedOperator(c, r.text("U_Name"));
    b.chainId = r.text("Chain_ID").trimmed();
    b.now = c.nowText();
    return b;
}

// An amount of the packet: a real number within the shared rule, not
// below zero.
bool readAmount(const RowView &r, const char *field, Money *out, Outcome &o)
{
    // The range test comes before the conversion, so Money::fromDouble only sees a real number
    // within the shared rule; the sign is then tested on the converted amount.
    const double v = r.money(field);
    if (!isAmount(v))
        return o.refuse(rules::amountRefusal());
    *out = Money::fromDouble(v);
    if (out->isNegative())
        return o.refuse(negativeAmountText());
    return true;
}

// The one-row packet every method here takes.
bool oneRow(const Packet &p, Outcome &o)
{
    // run checks this before it builds the RowView, so the bodies below can read their row without
    // testing that it exists.
    if (p.rows.size() != 1)
        return o.refuse(QStringLiteral("数据包应有且只有一行！"));
    return true;
}

// The stored terms of one card. In days and visits, -1 means no limit: membershipRefund leaves
// such a count alone. status uses the codes of statusFor.
struct MemberRow {
    QString typeId, openDate, expiry;
    int visits = 0, days = 0, status = 0;
    Money balance;
};

// Reads the member inside the caller's transaction. An unknown card ends as a refusal and a failed
// query as o.error, which is how finish tells them apart. topUp and repayment call it just to be
// sure that the card exists.
bool readMember(Database &db, const QString &card, MemberRow *m, Outcome &o)
{
    Packet p;
    if (!db.query(QStringLiteral("SELECT M_Hylx, M_Kkrq, M_Dqrq, M_Cs, M_Ts, M_zt, M_Money FROM Member WHERE M_Hykh = ?"),
                  {card}, &p, &o.error))
        return false;
    if (p.rows.isEmpty())
        return o.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(card));
    const PacketRow &r = p.rows.first();
    // The indexes follow the column order of the SELECT above, so a column added there must go at
    // the end or shift these. A NULL date comes out as an empty string, which membershipRefund
    // takes as not set.
    m->typeId = r.value(0).toString().trimmed();
    m->openDate = r.value(1).toString().trimmed();
    m->expiry = r.value(2).toString().trimmed();
    m->visits = r.value(3).toInt();
    m->days = r.value(4).toInt();
    m->status = r.value(5).toInt();
    m->balance = Money::fromDouble(r.value(6).toDouble());
    return true;
}

// The stored-value movements also go into their own record.
bool addStoredValueRecord(Database &db, const Booker &b, const QString &card, Money credited, Money paid,
                          const QString &method, const QString &remark, Outcome &o)
{
    // Both amounts are signed by the caller: topUp passes them as they are, storedValueRefund
    // negates both, so the sums of this table are net as well.
    return db.exec(QStringLiteral("INSERT INTO Hyczjl (Hyczjl_Hykh, Hyczjl_Rq, Hyczjl_Crje, Hyczjl_Jfje, Hyczjl_Fkfs, "
                                  "Hyczjl_Bz, U_Name, Chain_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {card, b.now, credited.toDouble(), paid.toDouble(), method, remark, b.operatorName, b.chainId},
                   &o.error);
}

// A refusal goes back as it is; a database error is logged and named.
int finish(MethodContext &c, MethodArgs &a, const char *method, const QString &failedText, bool ok, const Outcome &o,
           qint64 serial)
{
    // fail marks the call as refused, which rolls back whatever the body had already written. The
    // bodies can therefore return false halfway through their updates without undoing anything.
    if (!ok) {
        if (!o.refusal.isEmpty())
            return a.fail(o.refusal);
        c.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(method), maskErrorText(o.error)));
        return a.fail(failedText + o.error);
    }
    // The journal row's serial number.
    a.setMessage(QString::number(serial));
    // Status 0 keeps the transaction; the client finds the serial in Result_Str, the same field
    // that carries the message when a call is refused.
    return 0;
}

// ---- membership refund ------------------------------------------------------

bool membershipRefund(MethodContext &c, const RowView &r, qint64 *serial, Outcome &o)
{
    // Mode 0 ends the membership at once; mode 1 takes off a number of days and visits. Every
    // check on the packet is made before the member is read, and every check on the terms before
    // the first write.
    const QString card = r.text("M_Hykh").trimmed();
    if (card.isEmpty())
        return o.refuse(QStringLiteral("会员卡号不能为空！"));
    Money refund;
    if (!readAmount(r, "stje", &refund, o))
        return false;
    // The default -1 is neither mode, so a packet without the field is refused instead of being
    // taken as mode 0, which would end the membership.
    const int mode = r.integer("tfzt", -1);
    if (mode != 0 && mode != 1)
        return o.refuse(QStringLiteral("退费方式不正确！"));
    // In mode 0 the two counts are not read from the packet at all, since the remaining terms are
    // cleared whatever they are.
    const int days = mode == 1 ? r.integer("tfts", 0) : 0;
    const int visits = mode == 1 ? r.integer("tfcs", 0) : 0;
    if (days < 0 || visits < 0)
        return o.refuse(QStringLiteral("扣除天数和扣除次数不能为负数！"));
    const QString method = r.text("M_Fkfs").trimmed();
    // A refund of 0 needs no payment method: the terms can be cut without paying anything out.
    if (!refund.isZero() && method.isEmpty())
        return o.refuse(choosePaymentText());

    MemberRow m;
    if (!readMember(c.db, card, &m, o))
        return false;
    // The dialog computed nothing from the terms, but the operator decided
    // on what it showed: a change since (a renewal at another desk) makes
    // the refund stale.
    if (r.text("M_Hylx").trimmed() != m.typeId || r.text("M_Kkrq").trimmed() != m.openDate
        || r.text("M_Dqrq").trimmed() != m.expiry)
        return o.refuse(QStringLiteral("会员的会籍已经改变，请重新打开会籍退费后再保存！"));

    const QString today = c.today();
    // Everything starts from the stored values, so whatever a branch below does not touch is
    // written back unchanged by the one UPDATE.
    QString openDate = m.openDate, expiry = m.expiry;
    int newDays = m.days, newVisits = m.visits, status = m.status;
    if (mode == 0) {
        // The terms end today: no visits, no days, expired. A card never
        // opened counts as opened today, so that no later opening revives it.
        if (openDate.isEmpty())
            openDate = today;
        expiry = today;
        newDays = 0;
        newVisits = 0;
        // statusFor counts a card as expired only when its expiry lies before today, and the
        // expiry has just become today. The 1 is therefore set directly, while a disabled card
        // keeps its 2.
        status = m.status == 2 ? 2 : 1;
    } else {
        // With 30 days left and an expiry of 2024-05-31, taking off 10 leaves 20 days and moves
        // the expiry to 2024-05-21. A card without a day limit keeps both its count and its
        // expiry.
        if (m.days != -1) {
            if (days > m.days)
                return o.refuse(packets::refundDaysOverText());
            newDays = m.days - days;
            // A card not yet opened has no running term, so only its day count shrinks.
            if (!m.openDate.isEmpty() && !m.expiry.isEmpty()) {
                expiry = plusDays(m.expiry, -days);
                // plusDays gives an empty text both for a stored value that is no date and for a
                // result outside the calendar. isDate picks out the second case, the one this
                // refusal describes.
                if (expiry.isEmpty() && isDate(m.expiry))
                    return o.refuse(beyondCalendarRefusal(QStringLiteral("到期日期"), m.expiry));
            }
        }
        // Visits are cut independently of the days, so a card may be unlimited in one and counted
        // in the other.
        if (m.visits != -1) {
            if (visits > m.visits)
                return o.refuse(packets::refundVisitsOverText());
            newVisits = m.visits - visits;
        }
        // Worked out from the moved expiry, so a deduction that takes it into the past marks the
        // card expired in the same UPDATE.
        status = statusFor(m.status, expiry, today);
    }
    if (!c.db.exec(QStringLiteral("UPDATE Member SET M_Kkrq = ?, M_Dqrq = ?, M_Ts = ?, M_Cs = ?, M_zt = ? WHERE M_Hykh = ?"),
                   {openDate, expiry, newDays, newVisits, status, card}, &o.error))
        return false;
    // A refund paid in stored value goes back onto the card: the negative charge raises the
    // balance. With other methods the balance stays as it is.
    if (method == packets::storedValuePayment() && !chargeStoredValue(c.db, card, -refund.toDouble(), o))
        return false;

    const Booker b = bookerOf(c, r);
    Payment p;
    p.card = card;
    p.kind = JournalKind::MembershipRefund;
    p.paid = (-refund).toDouble();
    p.method = method;
    p.remark = r.text("bz");
    return addPaymentJournal(c.db, b, p, serial, o);
}

// ---- stored value -------------------------------------------------------------

struct StoredValue {
    // moved is the change of the card's balance and paid the money that changes hands; they may
    // differ, and both are held as positive amounts until they are booked.
    QString card, method, remark, orderNo;
    Money moved, paid;
};

// The checks that top-up and refund share; just the message for a zero balance change differs.
// paid may be 0, but a payment method is required even then.
bool readStoredValue(const RowView &r, StoredValue *s, const QString &zeroText, Outcome &o)
{
    s->card = r.text("M_Hykh").trimmed();
    if (s->card.isEmpty())
        return o.refuse(QStringLiteral("会员卡号不能为空！"));
    if (!readAmount(r, "Crje", &s->moved, o) || !readAmount(r, "Jfje", &s->paid, o))
        return false;
    if (s->moved.isZero())
        return o.refuse(zeroText);
    s->method = r.text("Fkfs").trimmed();
    if (s->method.isEmpty())
        return o.refuse(choosePaymentText());
    // These calls move the balance themselves, so letting it pay for the movement would change it
    // a second time.
    if (s->method == packets::storedValuePayment())
        return o.refuse(QStringLiteral("储值卡交费和退费不能选择“储值卡”付款方式！"));
    s->remark = r.text("bz");
    s->orderNo = r.text("fkbz").trimmed();
    return true;
}

// The order number is checked before the balance is touched, so a scanned payment sent twice is
// refused before it can credit the card again.
bool topUp(MethodContext &c, const RowView &r, qint64 *serial, Outcome &o)
{
    StoredValue s;
    if (!readStoredValue(r, &s, QStringLiteral("卡内存入金额不能为0，请重新输入！"), o))
        return false;
    MemberRow m;
    if (!readMember(c.db, s.card, &m, o) || !checkOrderUnbooked(c.db, s.orderNo, o))
        return false;
    // chargeStoredValue takes money off, so the credited amount goes in negated. For 1200 credited
    // against 1000 paid, the balance rises by 1200 and the journal gets paid 1000 and discount
    // 200.
    if (!chargeStoredValue(c.db, s.card, (-s.moved).toDouble(), o))
        return false;
    const Booker b = bookerOf(c, r);
    if (!addStoredValueRecord(c.db, b, s.card, s.moved, s.paid, s.method, s.remark, o))
        return false;
    Payment p;
    p.card = s.card;
    p.kind = JournalKind::TopUp;
    p.paid = s.paid.toDouble();
    // What is credited beyond the payment is the studio's bonus.
    p.discount = (s.moved - s.paid).toDouble();
    p.method = s.method;
    p.remark = s.remark;
    p.orderNo = s.orderNo;
    return addPaymentJournal(c.db, b, p, serial, o);
}

// Mirrors topUp with the signs turned round: the balance falls by moved, and both records get
// negative amounts.
bool storedValueRefund(MethodContext &c, const RowView &r, qint64 *serial, Outcome &o)
{
    StoredValue s;
    if (!readStoredValue(r, &s, QStringLiteral("卡内扣除金额不能为0，请重新输入！"), o))
        return false;
    // Money goes out: nothing was scanned.
    if (!s.orderNo.isEmpty())
        return o.refuse(QStringLiteral("储值退费不能带付款单号！"));
    MemberRow m;
    if (!readMember(c.db, s.card, &m, o))
        return false;
    // Compared with the balance just read, so the usual case of too large a refund gets its own
    // message before anything is written.
    if (s.moved > m.balance)
        return o.refuse(packets::refundOverBalanceText());
    if (!chargeStoredValue(c.db, s.card, s.moved.toDouble(), o)) {
        // A refusal of the charge is reworded to speak of a refund, not a purchase. A database
        // error leaves refusal empty and passes through untouched.
        if (!o.refusal.isEmpty())
            o.refusal = packets::refundOverBalanceText();
        return false;
    }
    const Booker b = bookerOf(c, r);
    if (!addStoredValueRecord(c.db, b, s.card, -s.moved, -s.paid, s.method, s.remark, o))
        return false;
    Payment p;
    p.card = s.card;
    p.kind = JournalKind::StoredValueRefund;
    // Only the money paid out goes into the payment journal, and discount stays 0; the amount
    // taken off the card is kept in the Hyczjl row.
    p.paid = (-s.paid).toDouble();
    p.method = s.method;
    p.remark = s.remark;
    return addPaymentJournal(c.db, b, p, serial, o);
}

// ---- debt repayment -------------------------------------------------------------

// The debt lives on the membership payments (due - paid - discount), which
// the debts page sums. A repayment raises the paid and discount amounts of
// the rows in debt, oldest first, so that no new payment row appears (the
// renewal ranking counts those rows).
bool repayment(MethodContext &c, const RowView &r, qint64 *serial, Outcome &o)
{
    const QString card = r.text("Hykh").trimmed();
    if (card.isEmpty())
        return o.refuse(QStringLiteral("会员卡号不能为空！"));
    Money repaid, forgiven;
    if (!readAmount(r, "hkje", &repaid, o) || !readAmount(r, "yhje", &forgiven, o))
        return false;
    if (repaid.isZero() && forgiven.isZero())
        return o.refuse(QStringLiteral("还款金额和优惠金额不能都为0！"));
    const QString method = r.text("Fkfs").trimmed();
    if (!repaid.isZero() && method.isEmpty())
        return o.refuse(choosePaymentText());
    const QString orderNo = r.text("fkbz").trimmed();

    MemberRow m;
    if (!readMember(c.db, card, &m, o))
        return false;
    Packet rows;
    // The query works out what each payment row still owes. Ordering by date and then ID fixes the
    // sequence in which the loop below settles the rows, even for several on one day.
    if (!c.db.query(QStringLiteral("SELECT ID, Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje FROM Hylxjfjl "
                                   "WHERE Hylxjfjl_M_Hykh = ? ORDER BY Hylxjfjl_rq, ID"),
                    {card}, &rows, &o.error))
        return false;
    // The sum is net: a row paid beyond its due counts against the others. Rows of 100, -20 and 50
    // give a debt of 130, and that is the most that can be repaid and forgiven together.
    Money debt;
    for (const PacketRow &row : rows.rows)
        debt += Money::fromDouble(row.value(1).toDouble());
    if (repaid + forgiven > debt)
        return o.refuse(packets::repaymentOverDebtText());
    if (method == packets::storedValuePayment() && !chargeStoredValue(c.db, card, repaid.toDouble(), o))
        return false;
    // This may refuse after the stored value was charged; the rollback of the refused call gives
    // the money back.
    if (!checkOrderUnbooked(c.db, orderNo, o))
        return false;

    Money toPay = repaid, toForgive = forgiven;
    for (const PacketRow &row : rows.rows) {
        if (toPay.isZero() && toForgive.isZero())
            break;
        Money open = Money::fromDouble(row.value(1).toDouble());
        // Rows that are settled or overpaid take nothing, so the loop never lowers or raises them.
        if (!(open > Money()))
            continue;
        // Payment fills a row first, and the discount only gets what is left of it. With rows
        // owing 100 and 50, repaid 120 and forgiven 30: the first row takes 100 paid, the second
        // takes 20 paid and 30 discount.
        const Money pay = std::min(toPay, open);
        open -= pay;
        const Money forgive = std::min(toForgive, open);
        toPay -= pay;
        toForgive -= forgive;
        // Rounding to four places keeps repeated floating-point additions from leaving a tiny
        // remainder that would later read as debt.
        if (!c.db.exec(QStringLiteral("UPDATE Hylxjfjl SET Hylxjfjl_Ssje = round(Hylxjfjl_Ssje + ?, 4), "
                                      "Hylxjfjl_Yhje = round(Hylxjfjl_Yhje + ?, 4) WHERE ID = ?"),
                       {pay.toDouble(), forgive.toDouble(), row.value(0)}, &o.error))
            return false;
    }
    // The total debt covers the amounts, so the rows in debt take them whole.
    if (!toPay.isZero() || !toForgive.isZero())
        return o.refuse(packets::repaymentOverDebtText());

    // However many rows were settled, the repayment is one journal row carrying the whole amounts
    // and the order number.
    Payment p;
    p.card = card;
    p.kind = JournalKind::Repayment;
    p.paid = repaid.toDouble();
    p.discount = forgiven.toDouble();
    p.method = method;
    p.remark = r.text("bz");
    p.orderNo = orderNo;
    return addPaymentJournal(c.db, bookerOf(c, r), p, serial, o);
}

// The frame of the four handlers: it checks the packet, runs the body and turns the outcome into a
// status. The && matters, because body must not run on a packet without exactly one row. It is a
// template because v0 belongs to each typed view, while finish needs just the MethodArgs base.
template <typename Args>
int run(MethodContext &c, Args &a, const char *method, const QString &failedText,
        bool (*body)(MethodContext &, const RowView &, qint64 *, Outcome &))
{
    Outcome o;
    qint64 serial = 0;
    const bool ok = oneRow(a.v0(), o) && body(c, RowView(a.v0()), &serial, o);
    return finish(c, a, method, failedText, ok, o, serial);
}

} // namespace

// The text given here is put before a database error only; refusals reach the operator without it.
int handlers::Update_Hyxf_HjTf(MethodContext &c, args::Update_Hyxf_HjTf &a)
{
    return run(c, a, "Update_Hyxf_HjTf", QStringLiteral("会籍退费失败："), membershipRefund);
}

int handlers::Update_Hyxf_Hycz(MethodContext &c, args::Update_Hyxf_Hycz &a)
{
    return run(c, a, "Update_Hyxf_Hycz", QStringLiteral("储值交费失败："), topUp);
}

int handlers::Update_Hyxf_HyczTf(MethodContext &c, args::Update_Hyxf_HyczTf &a)
{
    return run(c, a, "Update_Hyxf_HyczTf", QStringLiteral("储值退费失败："), storedValueRefund);
}

int handlers::Update_Hyxf_Hyhk(MethodContext &c, args::Update_Hyxf_Hyhk &a)
{
    return run(c, a, "Update_Hyxf_Hyhk", QStringLiteral("会员还款失败："), repayment);
}
