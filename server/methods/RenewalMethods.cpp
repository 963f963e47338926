// Update_Hyxf_Hj: a membership renewal. The renewal dialog computes the new
// terms; the server checks that they are well formed and books them with
// the payment, the commissions and the points, all in one transaction.
//
// The dialog computed its terms from the member as it read them, which may
// be minutes old: a check-in, a leave or another desk's renewal may have
// changed the row since. The renewal is therefore booked as the change it
// makes (visits, days and expiry moved by the dialog's difference) on the
// row as stored under the write lock, as a dialog opened on that row would
// book it: a card opened by a check-in meanwhile is renewed opened, and a
// renewal that opens the card again ("重新开卡") stands over a leave taken
// meanwhile. Where the change cannot be carried over (another card type,
// another opening date, a limit turned unlimited) it is refused and
// nothing is booked; the desk keeps the money it collected by scan for
// the next save.

#include "contract/Rules.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/MemberPacket.h"
#include "server/methods/MembershipBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// A member's card terms: type, visits, days, opening date and expiry.
struct CardTerms {
    QString typeId, openDate, expiry;
    int visits = -1, days = -1; // -1 unlimited
    bool beyondCalendar = false; // an expiry moved by days left the calendar a date column holds
};

struct Terms {
    QString card, typeId, typeName, openDate, expiry, method, remark, orderNo;
    int visits = -1, days = -1;
    double due = 0, paid = 0, discount = 0;
    bool typeChange = false; // "补差价更换类型": the terms are the new type's own
    CardTerms read; // the member as the dialog read it
};

QString staleText()
{
    return QStringLiteral("会员的会籍已经改变，请重新打开会籍续费后再保存！");
}

// A count the dialog moved from `read` to `sent`, carried over to what is
// stored now; false when the change cannot be carried over.
bool carryCount(int read, int sent, int stored, int *out)
{
    if (stored == read) {
        *out = sent;
        return true;
    }
    if (sent == -1 && read != -1) { // the renewal lifts the limit
        *out = -1;
        return true;
    }
    if (read == -1 || sent == -1 || stored == -1)
        return false;
    const qint64 v = qint64(stored) + sent - read;
    if (!rules::countInRange(v))
        return false;
    *out = int(v);
    return true;
}

// The expiry the dialog computed, carried over to the stored one. The
// dialog added `added` days either to the expiry it read or, when that had
// passed, to today; the same rule applies to the stored expiry.
bool carryExpiry(const CardTerms &read, const Terms &sent, const QString &stored, const QString &today, QString *out,
                 bool *beyondCalendar)
{
    if (stored == read.expiry) {
        *out = sent.expiry;
        return true;
    }
    if (sent.expiry == read.expiry) {
        *out = stored;
        return true;
    }
    if (!isDate(read.expiry) || !isDate(sent.expiry) || !isDate(stored) || sent.days == -1)
        return false;
    const int added = read.days == -1 ? sent.days : sent.days - read.days;
    if (daysBetween(read.expiry, sent.expiry) == added)
        *out = plusDays(stored, added);
    else if (read.expiry < today && daysBetween(today, sent.expiry) == added)
        *out = plusDays(stored >= today ? stored : today, added);
    else
        return false;
    *beyondCalendar = !isDate(*out);
    return !*beyondCalendar;
}

// The expiry that `added` days give from `from`, or from today when that
// has passed or there is none (the renewal's own rule).
QString extendedExpiry(const QString &from, int added, const QString &today)
{
    return plusDays(isDate(from) && from >= today ? from : today, added);
}

// A change of type that pays the difference sets the new type's visits and
// days as they stand, counted from the opening date: a visit taken
// meanwhile does not lower them, a leave meanwhile does not move them.
// Refused when another desk added or lifted a limit since the dialog read
// the member (the member would lose what was paid for there).
bool carryTypeChange(const Terms &t, const CardTerms &stored, bool openedSince, CardTerms *booked)
{
    const CardTerms &read = t.read;
    const bool visitsOnlyUsed =
        stored.visits == read.visits || (read.visits != -1 && stored.visits != -1 && stored.visits < read.visits);
    if (!visitsOnlyUsed || stored.days != read.days)
        return false;
    booked->visits = t.visits;
    booked->days = t.days;
    booked->openDate = openedSince ? stored.openDate : t.openDate;
    const bool counted = openedSince && t.days != -1;
    booked->expiry = counted ? plusDays(stored.openDate, t.days) : t.expiry;
    booked->beyondCalendar = counted && booked->expiry.isEmpty();
    return !booked->beyondCalendar && (booked->expiry.isEmpty() || isDate(booked->expiry));
}

// A card the dialog read unopened and a check-in opened since: renewed as
// an opened card, its expiry moved by the days the renewal adds.
bool carryOpened(const Terms &t, const CardTerms &stored, const QString &today, CardTerms *booked)
{
    const CardTerms &read = t.read;
    booked->openDate = stored.openDate;
    if (!carryCount(read.visits, t.visits, stored.visits, &booked->visits)
        || !carryCount(read.days, t.days, stored.days, &booked->days))
        return false;
    if (booked->days == -1) {
        // Lifting the day limit of a card that has an expiry asks what
        // becomes of the expiry: not decided here.
        booked->expiry.clear();
        return stored.expiry.isEmpty();
    }
    const int added = stored.days == -1 ? booked->days : booked->days - stored.days;
    booked->expiry = extendedExpiry(stored.expiry, added, today);
    booked->beyondCalendar = !isDate(booked->expiry);
    return !booked->beyondCalendar;
}

// "重新开卡" after renewing to a type without a day limit: the opening date
// and the expiry are set anew (today and the card's days, or both empty),
// so a leave that moved the old expiry meanwhile changes nothing.
bool reopens(const Terms &t)
{
    return !t.typeChange && !t.read.expiry.isEmpty() && t.days == -1 && t.expiry != t.read.expiry;
}

// The renewal's terms on the stored row, or false (refused) when they
// cannot be carried over.
bool carryOver(const Terms &t, const CardTerms &stored, const QString &today, CardTerms *booked)
{
    const CardTerms &read = t.read;
    booked->typeId = t.typeId;
    booked->openDate = t.openDate;
    if (stored.typeId.compare(read.typeId, Qt::CaseInsensitive) != 0)
        return false;
    const bool openedSince = read.openDate.isEmpty() && read.expiry.isEmpty() && !stored.openDate.isEmpty()
        && t.openDate.isEmpty() && t.expiry.isEmpty();
    if (!openedSince && stored.openDate != read.openDate)
        return false;
    bool carried = false;
    if (t.typeChange) {
        carried = carryTypeChange(t, stored, openedSince, booked);
    } else if (openedSince) {
        carried = carryOpened(t, stored, today, booked);
    } else if (reopens(t)) {
        // The new expiry counts the card's days as the dialog read them.
        booked->expiry = t.expiry;
        carried = stored.days == read.days && carryCount(read.visits, t.visits, stored.visits, &booked->visits)
            && carryCount(read.days, t.days, stored.days, &booked->days);
    } else {
        carried = carryCount(read.visits, t.visits, stored.visits, &booked->visits)
            && carryCount(read.days, t.days, stored.days, &booked->days)
            && carryExpiry(read, t, stored.expiry, today, &booked->expiry, &booked->beyondCalendar);
    }
    return carried && (booked->openDate.isEmpty() || booked->expiry.isEmpty() || booked->expiry >= booked->openDate);
}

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
    t.read.typeId = r.text("Old_Hylx").trimmed();
    t.read.visits = r.integer("Old_Cs", -2);
    t.read.days = r.integer("Old_Ts", -2);
    t.read.openDate = r.text("Old_Kkrq").trimmed();
    t.read.expiry = r.text("Old_Dqrq").trimmed();
    t.typeChange = r.integer("Bcj", 0) == 1;

    // Without what the dialog read, the terms cannot be booked relative
    // to the stored row; an older desk sends none, and opening its dialog
    // again would not change that.
    if (!r.has("Old_Hylx") || !r.has("Old_Kkrq") || !r.has("Old_Dqrq") || t.read.visits < -1 || t.read.days < -1)
        return out.refuse(rules::outdatedDeskRefusal(QStringLiteral("会籍续费")));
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
    if (!db.query(QStringLiteral("SELECT coalesce(M_Hylx, ''), M_zt, M_JsrID, coalesce(M_Cs, 0), coalesce(M_Ts, 0), coalesce(M_Kkrq, ''), "
                                 "coalesce(M_Dqrq, '') FROM Member WHERE M_Hykh = ?"),
                  {t.card}, &cur, &out.error))
        return false;
    if (cur.rows.isEmpty())
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(t.card));
    const PacketRow &row = cur.rows.first();
    const QString oldType = row.value(0).toString();
    const int oldStatus = row.value(1).toInt();
    const QString introducer = row.value(2).toString().trimmed();
    CardTerms stored;
    stored.typeId = oldType.trimmed();
    stored.visits = row.value(3).toInt();
    stored.days = row.value(4).toInt();
    stored.openDate = row.value(5).toString().trimmed();
    stored.expiry = row.value(6).toString().trimmed();
    CardTerms booked;
    if (!carryOver(t, stored, c.today(), &booked))
        return out.refuse(booked.beyondCalendar ? beyondCalendarRefusal(QStringLiteral("到期日期"), stored.expiry) : staleText());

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

    // Guarded by the row just read: the terms were carried over onto it.
    if (!db.exec(QStringLiteral("UPDATE Member SET M_Hylx = ?, M_Cs = ?, M_Ts = ?, M_Kkrq = ?, M_Dqrq = ?, M_zt = ?, "
                                "%1 WHERE M_Hykh = ? AND coalesce(M_Hylx, '') = ? AND coalesce(M_Cs, 0) = ? AND coalesce(M_Ts, 0) = ? "
                                "AND coalesce(M_Kkrq, '') = ? AND coalesce(M_Dqrq, '') = ?").arg(addPointsSql()),
                 {booked.typeId, booked.visits, booked.days, booked.openDate, booked.expiry,
                  statusFor(oldStatus, booked.expiry, c.today()), points, t.card, oldType, stored.visits, stored.days,
                  row.value(5), row.value(6)},
                 &out.error))
        return false;
    if (db.changes() != 1)
        return out.refuse(staleText());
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

