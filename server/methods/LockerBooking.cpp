/*
 * Rents, renews, returns and swaps lockers, and creates and edits the lockers themselves. Ygxx
 * holds each locker's present state, tenant and end date, Member.M_Ygbh repeats the number on the
 * tenant's side, and Yhjfjl keeps the history that later steps read deposits and dates from. A
 * booking looks up its locker with heldLocker() or freeLocker(), changes Ygxx and then Member
 * where the tenant changes, and ends with journal() and, where money can move, pay(). A false
 * return can follow some of these writes, so callers need a transaction around each call and must
 * roll it back.
 */
#include "server/methods/LockerBooking.h"
#include "server/methods/SignedIn.h"

#include "contract/Money.h"
#include "contract/Rules.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace lockers {

namespace {

// Stands in Ygxx_Dqrq instead of a date while a locker is rented temporarily; the real end date is
// then only in Yhjfjl. renewHeld(), change() and releaseTemporary() recognise such rentals by it.
const QString kTemporaryEnd = packets::temporaryLockerEnd();

// Compares after conversion to Money, so doubles that differ only below its precision count as
// equal.
bool sameMoney(double a, double b)
{
    return Money::fromDouble(a) == Money::fromDouble(b);
}

QString money2(double v)
{
    return QString::number(v, 'f', 2);
}

// The money of one step: nothing when there is none; "储值卡" moves it on
// the balance (a negative amount pays back) in the statement that checks
// the balance.
bool pay(Database &db, const Booker &b, const QString &card, JournalKind kind, double amount, const QString &method,
         const QString &remark, const QString &orderNo, Outcome &out)
{
    // A zero amount that carries an order number still goes on: it needs a method and gets a
    // payment row, which keeps the order number on record.
    if (amount == 0 && orderNo.isEmpty())
        return true;
    if (method.isEmpty())
        return out.refuse(QStringLiteral("请选择付款方式！"));
    if (method == packets::storedValuePayment() && !chargeStoredValue(db, card, amount, out))
        return false;
    Payment p;
    p.card = card;
    p.kind = kind;
    p.paid = amount;
    p.method = method;
    p.remark = remark;
    p.orderNo = orderNo;
    return addPaymentJournal(db, b, p, nullptr, out);
}

// Writes the amounts with the signs it is given; giveBack() passes rent and deposit negative. An
// empty end date marks a row that is no running rental, which change() and releaseTemporary() rely
// on. The branch is a parameter of its own because a held locker may belong to another branch than
// b.chainId.
bool journal(Database &db, const Booker &b, const QString &locker, const QString &card, const QString &start,
             const QString &end, double rent, double deposit, double lateFee, const QString &remark, const QString &method,
             int kind, const QString &chainId, Outcome &out)
{
    return db.exec(QStringLiteral("INSERT INTO Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, "
                                  "Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_Znj, Yhjfjl_bz, Yhjfjl_Fkfs, Yhjfjl_zt, U_Name, Chain_ID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {locker, card, b.now, start, end, rent, deposit, lateFee, remark, method, kind, b.operatorName, chainId},
                   &out.error);
}

// isAmount() has to pass for all three values before they are turned into Money for the totals
// below.
bool checkAmounts(const Rental &r, Outcome &out)
{
    for (double v : {r.rent, r.deposit, r.lateFee})
        if (!isAmount(v))
            return out.refuse(QStringLiteral("衣柜金额不正确！"));
    if (r.rent < 0 || r.deposit < 0 || r.lateFee < 0)
        return out.refuse(QStringLiteral("衣柜租金、押金和滞纳金不能为负数！"));
    // What one booking moves: rent and deposit on a rental or a return, rent
    // and late fee on a renewal.
    const Money rent = Money::fromDouble(r.rent);
    for (const auto &[what, total] : {std::pair{QStringLiteral("租金加押金的合计"), rent + Money::fromDouble(r.deposit)},
                                      std::pair{QStringLiteral("租金加滞纳金的合计"), rent + Money::fromDouble(r.lateFee)}})
        if (const QString over = rules::totalRefusal(what, total); !over.isEmpty())
            return out.refuse(over);
    // Past this check the kind is one of two, so callers may treat "not long-term" as temporary.
    if (r.kind != packets::LongTermRental && r.kind != packets::TemporaryRental)
        return out.refuse(QStringLiteral("衣柜租用方式不正确！"));
    return true;
}


// The locker of that number the card holds (state 1); the packet's branch
// first when the number is held in several.
struct Held {
    // False is a normal answer and no error; the other fields then keep their defaults.
    bool found = false;
    qint64 rowid = 0;
    QString end, chainId;
    double deposit = 0;
};
// Returns false only when a query fails, so callers must look at h.found as well. rentOrRenew()
// uses that answer to choose between renewing and renting.
bool heldLocker(Database &db, const QString &locker, const QString &card, const QString &preferredChain, Held &h,
                Outcome &out)
{
    Packet p;
    // The comparison yields 1 or 0, so descending order puts the preferred branch first; rowid
    // settles the choice among the others.
    if (!db.query(QStringLiteral("SELECT rowid, Ygxx_Dqrq, Chain_ID, Ygxx_Yj FROM Ygxx WHERE Ygxx_ID = ? AND Ygxx_Hykh = ? "
                                 "AND Ygxx_zt = 1 ORDER BY (Chain_ID = ?) DESC, rowid LIMIT 1"),
                  {locker, card, preferredChain}, &p, &out.error))
        return false;
    h.found = !p.rows.isEmpty();
    if (!h.found)
        return true;
    h.rowid = p.rows[0][0].toLongLong();
    h.end = p.rows[0][1].toString();
    h.chainId = p.rows[0][2].toString();
    // The deposit this rental took, as its journal booked it: a deposit
    // changed on the locker since applies from the next rental.
    Packet journal;
    // Searched by card and not by locker: after change() the new number has only a row with
    // deposit 0, while the deposit taken stands under the old number. The rows go to heldDeposit()
    // oldest first.
    if (!db.query(QStringLiteral("SELECT coalesce(Yhjfjl_jsrq, ''), Yhjfjl_yj FROM Yhjfjl WHERE Yhjfjl_Hykh = ? ORDER BY ID"),
                  {card}, &journal, &out.error))
        return false;
    QVector<packets::RentalJournalRow> rows;
    for (const PacketRow &r : journal.rows)
        rows.append({r.value(0).toString(), r.value(1).toDouble()});
    h.deposit = roundedAmount(packets::heldDeposit(rows, p.rows[0][3].toDouble()));
    return true;
}

// The free locker of that number at the branch: its rowid and deposit, or
// the refusal that names why it cannot be taken.
bool freeLocker(Database &db, const QString &locker, const QString &chainId, qint64 *rowid, double *deposit, Outcome &out)
{
    Packet p;
    // Unlike heldLocker(), this accepts no other branch. The state read here serves to give a
    // clear refusal; rent() and change() test it again in the update that takes the locker.
    if (!db.query(QStringLiteral("SELECT rowid, Ygxx_zt, Ygxx_Yj FROM Ygxx WHERE Ygxx_ID = ? AND Chain_ID = ?"),
                  {locker, chainId}, &p, &out.error))
        return false;
    if (p.rows.isEmpty())
        return out.refuse(QStringLiteral("衣柜[%1]不存在！").arg(locker));
    if (p.rows[0][1].toInt() != packets::LockerFree)
        return out.refuse(QStringLiteral("衣柜[%1]为非可用状态，请选择其它衣柜！").arg(locker));
    *rowid = p.rows[0][0].toLongLong();
    *deposit = roundedAmount(p.rows[0][2].toDouble());
    return true;
}

// The locker the member holds already, by the member row or the lockers;
// empty when none.
bool lockerOfMember(Database &db, const QString &card, QString *locker, bool *memberFound, Outcome &out)
{
    QVariant own;
    // An invalid value means there is no member row. rent() therefore looks at memberFound before
    // it looks at the number.
    if (!db.value(QStringLiteral("SELECT M_Ygbh FROM Member WHERE M_Hykh = ?"), {card}, &own, &out.error))
        return false;
    *memberFound = own.isValid();
    *locker = own.toString().trimmed();
    if (!locker->isEmpty())
        return true;
    // Catches a locker that names the card as its tenant while M_Ygbh is empty. No branch is asked
    // for, so a locker held at another branch counts too.
    QVariant held;
    if (!db.value(QStringLiteral("SELECT Ygxx_ID FROM Ygxx WHERE Ygxx_Hykh = ? AND Ygxx_zt = 1 LIMIT 1"), {card}, &held,
                  &out.error))
        return false;
    *locker = held.toString();
    return true;
}

QString holdsLockerText(const QString &locker)
{
    return QStringLiteral("该会员已经有衣柜[") + locker
        + QStringLiteral("]在租用，请先注销掉以前的衣柜或使用更换衣柜的功能！");
}

// Extends a long-term rental by moving Ygxx_Dqrq. Tenant, state and M_Ygbh stay as they are, so
// only the locker's date, the rental journal and the payment are written.
bool renewHeld(Database &db, const Booker &b, const Rental &r, const Held &h, Outcome &out)
{
    if (h.end == kTemporaryEnd)
        return out.refuse(QStringLiteral("衣柜[%1]为临时租用，不能续费！").arg(r.locker));
    // The new period must start where the stored one ends. After a renewal from 2024-06-30 to
    // 2024-12-31, the same packet sent again still starts at 2024-06-30 and is refused, so it
    // isn't charged twice.
    if (r.start != h.end)
        return out.refuse(QStringLiteral("衣柜[%1]的到期日期已经是%2，请重新打开续费窗口！").arg(r.locker, h.end));
    if (!isDate(r.end))
        return out.refuse(QStringLiteral("续费截止日期不正确！"));
    // Dates are compared as text, which gives calendar order as long as both are written year
    // first with padded zeros. An equal end is allowed, and a stored end that is no date is not
    // compared.
    if (isDate(h.end) && r.end < h.end)
        return out.refuse(QStringLiteral("续费截止日期不能早于原到期日期[%1]！").arg(h.end));
    // The deposit taken at the start goes on covering the rental, so the journal row below carries
    // 0 for it.
    if (r.deposit != 0)
        return out.refuse(QStringLiteral("衣柜续费不收取押金！"));
    if (!db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_Dqrq = ? WHERE rowid = ?"), {r.end, h.rowid}, &out.error))
        return false;
    if (!journal(db, b, r.locker, r.card, r.start, r.end, r.rent, 0, r.lateFee, r.remark, r.method,
                 packets::LongTermRental, h.chainId, out))
        return false;
    // Rent and late fee make one payment: 300 and 20 are booked as 320.
    return pay(db, b, r.card, JournalKind::LockerRental, r.rent + r.lateFee, r.method, r.remark.isEmpty() ? QStringLiteral("衣柜续费") : r.remark,
               r.orderNo, out);
}

} // namespace

// Only copies and trims, the remark excepted. Nothing is checked here; each operation checks the
// fields it uses.
Rental rentalFrom(const Packet &p)
{
    const RowView v(p);
    Rental r;
    r.locker = v.text("Ygbh").trimmed();
    r.card = v.text("M_Hykh").trimmed();
    r.start = v.text("ksrq").trimmed();
    r.end = v.text("jsrq").trimmed();
    r.rent = v.money("zj");
    r.deposit = v.money("yj");
    r.lateFee = v.money("znj");
    r.remark = v.text("bz");
    r.kind = v.integer("zt", -1);
    r.method = v.text("Fkfs").trimmed();
    r.chainId = v.text("Chain_ID").trimmed();
    r.orderNo = v.text("fkbz").trimmed();
    return r;
}

// The time is handed in, so every row written with this Booker carries the same one.
Booker bookerFor(const Rental &r, const QString &packetOperator, const QString &connectionOperator, const QString &now)
{
    Booker b;
    b.operatorName = signedin::bookedOperator(connectionOperator, packetOperator);
    b.chainId = r.chainId;
    b.now = now;
    return b;
}

// One packet serves both cases: if the card already holds this very locker it is a renewal,
// otherwise a new rental, where rent() refuses a card that holds a different one.
bool rentOrRenew(Database &db, const Booker &b, const Rental &r, Outcome &out)
{
    if (r.locker.isEmpty())
        return out.refuse(QStringLiteral("请选择要出租的衣柜！"));
    if (r.card.isEmpty())
        return out.refuse(QStringLiteral("请选择要租用衣柜的会员！"));
    if (!checkAmounts(r, out))
        return false;
    Held h;
    if (!heldLocker(db, r.locker, r.card, r.chainId, h, out))
        return false;
    if (h.found) {
        // Only a long-term packet can renew. Whether the rental already running is long-term is
        // checked in renewHeld().
        if (r.kind != packets::LongTermRental)
            return out.refuse(holdsLockerText(r.locker));
        return renewHeld(db, b, r, h, out);
    }
    return rent(db, b, r, out);
}

// Everything that can be refused from a read is checked before the first write. Then the locker is
// taken, the member row follows, and the journal and the payment close the booking. A card can
// hold one locker at a time.
bool rent(Database &db, const Booker &b, const Rental &r, Outcome &out)
{
    if (r.locker.isEmpty())
        return out.refuse(QStringLiteral("请选择要出租的衣柜！"));
    if (!checkAmounts(r, out))
        return false;
    if (r.chainId.isEmpty())
        return out.refuse(QStringLiteral("衣柜所在分店不能为空！"));
    QString own;
    bool memberFound = false;
    if (!lockerOfMember(db, r.card, &own, &memberFound, out))
        return false;
    if (!memberFound)
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(r.card));
    if (!own.isEmpty())
        return out.refuse(holdsLockerText(own));
    if (!isDate(r.start) || !isDate(r.end))
        return out.refuse(QStringLiteral("衣柜租用日期不正确！"));
    // Start and end may be the same day; both are known to be dates here, so the text comparison
    // holds.
    if (r.end < r.start)
        return out.refuse(QStringLiteral("租用起始时间不能大于结束时间，请重新输入！"));
    // With the late fee known to be 0, the payment below is rent and deposit alone.
    if (r.lateFee != 0)
        return out.refuse(QStringLiteral("出租衣柜不收取滞纳金！"));

    qint64 rowid = 0;
    double deposit = 0;
    if (!freeLocker(db, r.locker, r.chainId, &rowid, &deposit, out))
        return false;
    // The deposit in the packet must match the locker's present one: with 100 on the locker, a
    // packet with 50 is refused. The amount journalled here is what giveBack() later asks for.
    if (!sameMoney(deposit, r.deposit))
        return out.refuse(QStringLiteral("衣柜[%1]的押金为%2元，与收取的押金%3元不一致！")
                              .arg(r.locker, money2(deposit), money2(r.deposit)));

    // For a temporary rental the locker gets the marker, while r.end goes into the journal row,
    // where change() finds it again.
    const bool temporary = r.kind == packets::TemporaryRental;
    // Taken only while free, in the statement that takes it.
    if (!db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_zt = 1, Ygxx_Hykh = ?, Ygxx_Dqrq = ? WHERE rowid = ? AND Ygxx_zt = 0"),
                 {r.card, temporary ? kTemporaryEnd : r.end, rowid}, &out.error))
        return false;
    // freeLocker() saw the locker free, so no changed row means it was taken in between.
    if (db.changes() == 0)
        return out.refuse(QStringLiteral("衣柜[%1]为非可用状态，请选择其它衣柜！").arg(r.locker));
    if (!db.exec(QStringLiteral("UPDATE Member SET M_Ygbh = ? WHERE M_Hykh = ?"), {r.locker, r.card}, &out.error))
        return false;
    if (!journal(db, b, r.locker, r.card, r.start, r.end, r.rent, r.deposit, 0, r.remark, r.method, r.kind, r.chainId, out))
        return false;
    const QString remark =
        !r.remark.isEmpty() ? r.remark : temporary ? QStringLiteral("临时租用衣柜") : QStringLiteral("出租衣柜");
    // Rent 300 and deposit 100 are paid as one amount of 400; the journal row above keeps them
    // apart.
    return pay(db, b, r.card, JournalKind::LockerRental, r.rent + r.deposit, r.method, remark, r.orderNo, out);
}

// Ends a rental. r.rent is the rent handed back and r.lateFee what is kept from the refund.
bool giveBack(Database &db, const Booker &b, const Rental &r, Outcome &out)
{
    if (r.locker.isEmpty() || r.card.isEmpty())
        return out.refuse(QStringLiteral("请选择要退柜的衣柜和会员！"));
    if (!checkAmounts(r, out))
        return false;
    Held h;
    if (!heldLocker(db, r.locker, r.card, r.chainId, h, out))
        return false;
    if (!h.found)
        return out.refuse(QStringLiteral("衣柜[%1]没有租给会员[%2]，不能退柜！").arg(r.locker, r.card));
    // Compared with the deposit this rental took, not with the one the locker asks now, so a
    // deposit edited meanwhile doesn't change the refund.
    if (!sameMoney(h.deposit, r.deposit))
        return out.refuse(QStringLiteral("衣柜[%1]租用时收取的押金为%2元，与退还的押金%3元不一致！")
                              .arg(r.locker, money2(h.deposit), money2(r.deposit)));
    // The locker is freed by rowid, as the same number may exist at other branches. The member row
    // is cleared only if it still names this locker.
    if (!db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_zt = 0, Ygxx_Hykh = '', Ygxx_Dqrq = '' WHERE rowid = ?"), {h.rowid},
                 &out.error)
        || !db.exec(QStringLiteral("UPDATE Member SET M_Ygbh = '' WHERE M_Hykh = ? AND M_Ygbh = ?"), {r.card, r.locker},
                    &out.error))
        return false;
    // Money going back is negative in the rental journal; the late fee kept is not.
    if (!journal(db, b, r.locker, r.card, QString(), QString(), -r.rent, -r.deposit, r.lateFee, r.remark, r.method, r.kind,
                 h.chainId, out))
        return false;
    // Rent 50 and deposit 100 less a late fee of 20 give 130, booked as -130. With a late fee of
    // 180 the result is -30, and the member pays 30.
    const double back = roundedAmount(r.rent + r.deposit - r.lateFee);
    // No order number is passed, so a return that comes out at zero writes no payment row.
    return pay(db, b, r.card, JournalKind::LockerReturn, -back, r.method, r.remark.isEmpty() ? QStringLiteral("衣柜退柜") : r.remark, QString(), out);
}

// Moves a running rental to another locker of the same branch. No money moves: end date and
// deposit stay those of the rental, and pay() is not called.
bool change(Database &db, const Booker &b, const Change &c, Outcome &out)
{
    if (c.oldLocker.isEmpty() || c.card.isEmpty())
        return out.refuse(QStringLiteral("请选择要换柜的衣柜和会员！"));
    if (c.newLocker.isEmpty())
        return out.refuse(QStringLiteral("请选择新的衣柜编号！"));
    if (c.newLocker.compare(c.oldLocker, Qt::CaseInsensitive) == 0)
        return out.refuse(QStringLiteral("新衣柜与原衣柜相同，请选择其它衣柜！"));
    Held h;
    if (!heldLocker(db, c.oldLocker, c.card, b.chainId, h, out))
        return false;
    if (!h.found)
        return out.refuse(QStringLiteral("衣柜[%1]没有租给会员[%2]，不能换柜！").arg(c.oldLocker, c.card));
    // The end date the operator saw must still be the stored one; an empty one skips the check.
    if (!c.shownEnd.isEmpty() && c.shownEnd != h.end)
        return out.refuse(QStringLiteral("衣柜[%1]的到期日期已经是%2，请重新打开换柜窗口！").arg(c.oldLocker, h.end));
    qint64 rowid = 0;
    double deposit = 0;
    // The branch is that of the old locker, not of the packet. The new locker's deposit comes back
    // too but is neither compared nor charged.
    if (!freeLocker(db, c.newLocker, h.chainId, &rowid, &deposit, out))
        return false;

    // The kind and dates of the rental as its latest row holds them.
    Packet last;
    if (!db.query(QStringLiteral("SELECT Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zt FROM Yhjfjl WHERE Yhjfjl_Ygbh = ? AND "
                                 "Yhjfjl_Hykh = ? ORDER BY ID DESC LIMIT 1"),
                  {c.oldLocker, c.card}, &last, &out.error))
        return false;
    // Fallback for a rental without a usable journal row: the start stays empty, and a temporary
    // rental ends today because its marker is no date to journal.
    const bool temporary = h.end == kTemporaryEnd;
    QString start, end = temporary ? b.now.left(10) : h.end;
    int kind = temporary ? packets::TemporaryRental : packets::LongTermRental;
    // A latest row without an end date describes no running rental, so its dates and kind are not
    // taken over.
    if (!last.rows.isEmpty() && !last.rows[0][1].toString().isEmpty()) {
        start = last.rows[0][0].toString();
        end = last.rows[0][1].toString();
        kind = last.rows[0][2].toInt();
    }

    // The new locker is taken before the old one is freed, so losing it to another desk is refused
    // while the old one is untouched. h.end is copied as it stands, the temporary marker included.
    if (!db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_zt = 1, Ygxx_Hykh = ?, Ygxx_Dqrq = ? WHERE rowid = ? AND Ygxx_zt = 0"),
                 {c.card, h.end, rowid}, &out.error))
        return false;
    if (db.changes() == 0)
        return out.refuse(QStringLiteral("衣柜[%1]为非可用状态，请选择其它衣柜！").arg(c.newLocker));
    if (!db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_zt = 0, Ygxx_Hykh = '', Ygxx_Dqrq = '' WHERE rowid = ?"), {h.rowid},
                 &out.error)
        || !db.exec(QStringLiteral("UPDATE Member SET M_Ygbh = ? WHERE M_Hykh = ?"), {c.newLocker, c.card}, &out.error))
        return false;
    // Start, end and kind are written again under the new number, so a further change finds them
    // there. The zero amounts leave the deposit on its first row.
    return journal(db, b, c.newLocker, c.card, start, end, 0, 0, 0, QStringLiteral("由衣柜[%1]更换").arg(c.oldLocker),
                   QString(), kind, h.chainId, out);
}

// Returns every temporary locker the card holds through giveBack(), with the full deposit and
// neither rent nor late fee. A card without one is no error; the first return that fails ends the
// loop.
bool releaseTemporary(Database &db, const Booker &b, const QString &card, Outcome &out)
{
    Packet held;
    // A rental counts as temporary by the marker on the locker, or by its latest journal row for
    // this card if that has kind 1 and an end date.
    if (!db.query(QStringLiteral("SELECT y.Ygxx_ID, y.Ygxx_Yj FROM Ygxx y WHERE y.Ygxx_Hykh = ?1 AND y.Ygxx_zt = 1 AND "
                                 "(y.Ygxx_Dqrq = ?2 OR EXISTS (SELECT 1 FROM (SELECT Yhjfjl_zt, Yhjfjl_jsrq FROM Yhjfjl "
                                 "  WHERE Yhjfjl_Ygbh = y.Ygxx_ID AND Yhjfjl_Hykh = y.Ygxx_Hykh ORDER BY ID DESC LIMIT 1) j "
                                 "  WHERE j.Yhjfjl_zt = 1 AND j.Yhjfjl_jsrq <> ''))"),
                  {card, kTemporaryEnd}, &held, &out.error))
        return false;
    for (const PacketRow &l : held.rows) {
        Rental r;
        r.locker = l[0].toString();
        r.card = card;
        Held h;
        // giveBack() repeats this lookup with the same card, number and branch, so the deposit set
        // here is the one it compares with.
        if (!heldLocker(db, r.locker, card, b.chainId, h, out))
            return false;
        r.deposit = h.deposit;
        r.remark = packets::temporaryLockerReturnRemark();
        r.kind = packets::TemporaryRental;
        // A method must be named, or pay() refuses to return a deposit; this one leaves the stored
        // balance alone.
        r.method = QStringLiteral("现金");
        r.chainId = b.chainId;
        if (!giveBack(db, b, r, out))
            return false;
    }
    return true;
}

// Adds the lockers first to last, both included, at one branch. Numbers are tested one by one as
// they are inserted, so a refusal midway leaves earlier inserts for the caller to roll back.
bool createRange(Database &db, const Range &r, Outcome &out)
{
    if (r.chainId.isEmpty())
        return out.refuse(QStringLiteral("衣柜所在分店不能为空！"));
    if (r.first > r.last)
        return out.refuse(QStringLiteral("起始编号不能大于结束编号，请重新输入！"));
    if (r.first < 0)
        return out.refuse(QStringLiteral("衣柜编号不能为负数，请重新输入！"));
    // Counted in 64 bits: from 0 to 2147483647 there are 2147483648 numbers, one more than an int
    // holds.
    if (qint64(r.last) - r.first + 1 > kMaxRange)
        return out.refuse(QStringLiteral("一次最多添加%1个衣柜！").arg(kMaxRange));
    if (r.naming != packets::NameNumberAndWord && r.naming != packets::NameNumberOnly)
        return out.refuse(QStringLiteral("衣柜名称规则不正确！"));
    if (!isAmount(r.deposit))
        return out.refuse(rules::amountRefusal());
    if (r.deposit < 0)
        return out.refuse(QStringLiteral("衣柜押金不能为负数！"));
    // Leaves by the break after the last number. A condition n <= r.last would need n to go one
    // past it, which overflows when last is the largest int.
    for (int n = r.first;; ++n) {
        const QString id = r.prefix + QString::number(n);
        // Tested for each number because the digits grow: a prefix of 18 characters fits with 99
        // but not with 100.
        if (id.size() > 20)
            return out.refuse(QStringLiteral("衣柜编号[%1]超过20个字符！").arg(id));
        QVariant exists;
        // A number has to be unique only within its branch.
        if (!db.value(QStringLiteral("SELECT 1 FROM Ygxx WHERE Chain_ID = ? AND Ygxx_ID = ?"), {r.chainId, id}, &exists,
                      &out.error))
            return false;
        if (exists.isValid())
            return out.refuse(QStringLiteral("衣柜编号[%1]已经存在，请重新输入！").arg(id));
        const QString name = r.naming == packets::NameNumberOnly ? id : id + QStringLiteral("衣柜");
        if (!db.exec(QStringLiteral("INSERT INTO Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Ygxx_bz, Chain_ID, Ygxx_Hykh, "
                                    "Ygxx_Dqrq) VALUES (?, ?, ?, 0, ?, ?, '', '')"),
                     {id, name, r.deposit, r.remark, r.chainId}, &out.error))
            return false;
        if (n == r.last)
            break;
    }
    return true;
}

QString lockerChangedText()
{
    return QStringLiteral("该衣柜的状态已经改变，请刷新后再修改！");
}

// Changes a locker only if state and tenant are still those the operator was shown. The read below
// gives the early refusal, and the final update tests both again.
bool editLocker(Database &db, const Edit &e, Outcome &out)
{
    if (e.id.isEmpty())
        return out.refuse(QStringLiteral("衣柜编号不能为空，请重新输入！"));
    if (e.name.isEmpty())
        return out.refuse(QStringLiteral("衣柜名称不能为空，请重新输入！"));
    // A range test, so it relies on the state constants running without gaps from free to
    // occupied.
    if (e.state < packets::LockerFree || e.state > packets::LockerOccupied)
        return out.refuse(QStringLiteral("衣柜状态不正确！"));
    if (!isAmount(e.deposit))
        return out.refuse(rules::amountRefusal());
    if (e.deposit < 0)
        return out.refuse(QStringLiteral("衣柜押金不能为负数！"));
    Packet p;
    if (!db.query(QStringLiteral("SELECT rowid, Ygxx_zt, coalesce(Ygxx_Hykh, '') FROM Ygxx WHERE Ygxx_ID = ? AND Chain_ID = ?"),
                  {e.oldId, e.chainId}, &p, &out.error))
        return false;
    if (p.rows.isEmpty())
        return out.refuse(QStringLiteral("衣柜[%1]不存在！").arg(e.oldId));
    const qint64 rowid = p.rows[0][0].toLongLong();
    if (p.rows[0][1].toInt() != e.shownState || p.rows[0][2].toString().trimmed() != e.shownTenant)
        return out.refuse(lockerChangedText());
    // Setting a locker free here drops its tenant without a journal row or a refund; giveBack() is
    // the way that books a return.
    const bool release = e.state == packets::LockerFree;
    // Keeps M_Ygbh in step with the locker: cleared on release, rewritten when the locker gets a
    // new number. Both updates touch the member only while it still names the old number.
    if (!e.shownTenant.isEmpty()) {
        if (release) {
            if (!db.exec(QStringLiteral("UPDATE Member SET M_Ygbh = '' WHERE M_Hykh = ? AND M_Ygbh = ?"),
                         {e.shownTenant, e.oldId}, &out.error))
                return false;
        } else if (e.id != e.oldId) {
            if (!db.exec(QStringLiteral("UPDATE Member SET M_Ygbh = ? WHERE M_Hykh = ? AND M_Ygbh = ?"),
                         {e.id, e.shownTenant, e.oldId}, &out.error))
                return false;
        }
    }
    // One of two fixed pieces of SQL without placeholders, so the list of bound values is the same
    // in both cases.
    const QString clear = release ? QStringLiteral(", Ygxx_Hykh = '', Ygxx_Dqrq = ''") : QString();
    if (!db.exec(QStringLiteral("UPDATE Ygxx SET Ygxx_ID = ?, Ygxx_Mc = ?, Ygxx_Yj = ?, Ygxx_zt = ?, Ygxx_bz = ?%1 "
                                "WHERE rowid = ? AND Ygxx_zt = ? AND coalesce(Ygxx_Hykh, '') = ?")
                     .arg(clear),
                 {e.id, e.name, e.deposit, e.state, e.remark, rowid, e.shownState, e.shownTenant}, &out.error))
        return false;
    // No changed row means state or tenant changed after the read; the member row may already be
    // written by then, so the caller has to roll back.
    if (db.changes() != 1)
        return out.refuse(lockerChangedText());
    return true;
}

} // namespace lockers
