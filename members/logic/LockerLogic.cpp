/*
 * Builds the SQL, filters, refusals, packet rows and receipt texts of the locker screens from
 * plain values, leaving dialogs and printing to the callers. Input goes through a check function,
 * then a row builder turns it into a RentalRow, fillRental writes that row into a dataset, and the
 * receipt functions take the same row type, so packet and paper can share one set of figures. The
 * row builders read operator and branch from the session globals U_Name and Chain_ID, which must
 * be set by then. Only heldDeposit queries the database itself.
 */
#include "members/logic/LockerLogic.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/logic/PacketRow.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "platform/base/data/DataSet.h"

#include <QtMath>

namespace lockerscreens {

namespace {

const QString kDate = QStringLiteral("yyyy-MM-dd");

QString plain(double v)
{
    return money::money2(v);
}

} // namespace

QString stateTextSql()
{
    // A name's position in the list is its state code: the second name becomes "when 1 then ...".
    // Reordering the list would relabel stored states, and a state beyond it gives a null ztsm
    // because there is no else branch.
    const QStringList names = packets::lockerStateNames();
    QString sql = QStringLiteral("case Ygxx_zt");
    for (int i = 0; i < names.size(); ++i)
        sql += QStringLiteral(" when %1 then %2").arg(i).arg(QuotedStr(names[i]));
    return sql + QStringLiteral(" end as ztsm");
}

QString lockerListSql(const QString &chainId, int stateItem, const QString &typed)
{
    // The two-argument arg() fills both places in one pass, so a percent sign inside the state
    // texts or the branch id is not taken for a placeholder.
    QString sql = QStringLiteral("select Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Ygxx_bz, Ygxx_Hykh, Ygxx_Dqrq, %1 from Ygxx "
                                 "where Chain_ID=%2")
                      .arg(stateTextSql(), QuotedStr(chainId));
    // Item 0 adds no condition; item 3, for instance, asks for Ygxx_zt=2.
    if (stateItem > 0)
        sql += QStringLiteral(" and Ygxx_zt=%1").arg(stateItem - 1);
    if (!typed.isEmpty())
        sql += QStringLiteral(" and (Ygxx_ID like %1 or Ygxx_Mc like %1)").arg(LikeStr(typed));
    // Number order: 2 before 10 (a shorter number is the smaller one).
    return sql + QStringLiteral(" order by len(Ygxx_ID), Ygxx_ID");
}

QString journalSql(const QString &chainId, const QDate &from, const QDate &to, int rentItem, const QString &typed)
{
    // The join on the card number drops journal rows whose card is not in Member. Cutting
    // Yhjfjl_rq to ten characters compares whole days as text, which works because yyyy-MM-dd
    // sorts like the calendar; an entry made at 18:20 on the last day is therefore still included.
    QString sql = QStringLiteral(
                      "select a.Yhjfjl_Ygbh, a.Yhjfjl_Hykh, b.M_Hymc, "
                      "case when isnull(a.Yhjfjl_jsrq,'')='' then '退租' else '出租' end as zt, a.Yhjfjl_rq, "
                      "a.Yhjfjl_ksrq, a.Yhjfjl_jsrq, a.Yhjfjl_zj, a.Yhjfjl_yj, a.Yhjfjl_Znj, a.Yhjfjl_bz, a.U_Name, "
                      "a.Chain_ID, a.Yhjfjl_Fkfs, a.Yhjfjl_zt from Yhjfjl a, Member b where a.Yhjfjl_Hykh=b.M_Hykh "
                      "and a.Chain_ID=%1 and left(a.Yhjfjl_rq,10)>=%2 and left(a.Yhjfjl_rq,10)<=%3")
                      .arg(QuotedStr(chainId), QuotedStr(from.toString(kDate)), QuotedStr(to.toString(kDate)));
    // The same test as the zt column above, so the filter and the shown kind agree. isnull makes a
    // null and an empty end date count alike.
    if (rentItem == 1)
        sql += QStringLiteral(" and isnull(a.Yhjfjl_jsrq,'')<>''");
    else if (rentItem == 2)
        sql += QStringLiteral(" and isnull(a.Yhjfjl_jsrq,'')=''");
    if (!typed.isEmpty())
        sql += QStringLiteral(" and a.Yhjfjl_Ygbh like %1").arg(LikeStr(typed));
    return sql + QStringLiteral(" order by a.Yhjfjl_rq");
}

QString rentalHistorySql(const QString &card)
{
    // There is no branch condition, so the card's rentals at other branches are listed too.
    return QStringLiteral("select Yhjfjl_Ygbh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_bz "
                          "from Yhjfjl where Yhjfjl_Hykh=%1 order by Yhjfjl_rq")
        .arg(QuotedStr(card));
}

QString temporaryDepositSql(const QString &locker, const QString &card)
{
    return QStringLiteral("select Ygxx_Yj, Ygxx_bz from Ygxx where Ygxx_ID=%1 and Ygxx_Hykh=%2")
        .arg(QuotedStr(locker), QuotedStr(card));
}

double heldDeposit(const QString &card, double lockerDeposit)
{
    DataSet ds;
    // Read by ID so the rows are handed on in sequence; a row with an empty end date is a return,
    // as in journalSql.
    if (!Select_SQL(QStringLiteral("select Yhjfjl_jsrq, Yhjfjl_yj from Yhjfjl where Yhjfjl_Hykh=%1 order by ID").arg(QuotedStr(card)), ds))
        return lockerDeposit;
    QVector<packets::RentalJournalRow> rows;
    for (ds.first(); !ds.eof(); ds.next())
        rows.append({ds.asString(QStringLiteral("Yhjfjl_jsrq")), ds.asCurrency(QStringLiteral("Yhjfjl_yj"))});
    return packets::heldDeposit(rows, lockerDeposit);
}

QString pickerFilter(const QString &typed, bool showAll)
{
    QString f;
    if (!typed.isEmpty()) {
        const QString like = DataSet::filterLikeContains(typed);
        // The brackets are needed because "and" binds tighter than "or": without them a rented
        // locker whose number matches would pass the Ygxx_zt=0 test added below.
        f = QStringLiteral("(Ygxx_ID like %1 or Ygxx_Mc like %1)").arg(like);
    }
    // The joining "and" is written only when a text condition precedes it. With no text and
    // showAll set the result stays empty, which means no restriction.
    if (!showAll)
        f += (f.isEmpty() ? QString() : QStringLiteral(" and ")) + QStringLiteral("Ygxx_zt=0");
    return f;
}

QString checkPicker(const PickerChoice &c)
{
    // Equal days pass, so a rental of a single day is allowed.
    if (c.end < c.start)
        return QStringLiteral("租用起始时间不能大于结束时间，请重新输入！");
    // Only a long-term rental needs a chosen method, since temporaryRentRow always books cash.
    if (c.longTerm && !c.paymentChosen)
        return QStringLiteral("请选择付款方式！");
    // Must come before the comparison with LockerFree, or a missing selection would be reported as
    // an unavailable locker.
    if (c.lockerState < 0)
        return QStringLiteral("请选择要出租的衣柜！");
    if (c.lockerState != packets::LockerFree)
        return QStringLiteral("该衣柜为非可用状态，请选择其它衣柜！");
    return QString();
}

Refusal checkRent(const RentChoice &c)
{
    if (c.card.trimmed().isEmpty())
        return {QStringLiteral("请选择要租用衣柜的会员！"), true};
    if (c.end < c.start)
        return {QStringLiteral("租用起始时间不能大于结束时间，请重新输入！"), false};
    if (!c.paymentChosen)
        return {QStringLiteral("请选择付款方式！"), false};
    // Trimmed first, so a locker number made only of blanks counts as no locker.
    if (!c.currentLocker.trimmed().isEmpty())
        return {QStringLiteral("该会员已经有衣柜[") + c.currentLocker.trimmed()
                    + QStringLiteral("]在租用，请先注销掉以前的衣柜或使用更换衣柜的功能！"),
                false};
    return {};
}

QString actionRefusal(Action a, int state)
{
    // Renting needs a free locker, the other three actions a rented one; in any other state all
    // four are refused.
    switch (a) {
    case Action::Rent:
        return state == packets::LockerFree ? QString() : QStringLiteral("衣柜非可用状态，不能出租！");
    case Action::Renew:
        return state == packets::LockerRented ? QString() : QStringLiteral("衣柜非出租状态，不能续费！");
    case Action::Change:
        return state == packets::LockerRented ? QString() : QStringLiteral("衣柜非出租状态，不能换柜！");
    case Action::Return:
        return state == packets::LockerRented ? QString() : QStringLiteral("衣柜非出租状态，不能退柜！");
    }
    return QString();
}

bool doubleClickAction(int state, Action *a)
{
    // *a is written only when the result is true, so the caller must test the result before
    // reading it.
    if (state == packets::LockerFree)
        *a = Action::Rent;
    else if (state == packets::LockerRented)
        *a = Action::Renew;
    else
        return false;
    return true;
}

void fillRental(DataSet &cds, const RentalRow &r)
{
    // A member added to RentalRow reaches the packet only when it is listed here as well.
    packetrow::fillOne(cds, packets::lockerRentalFields(),
                       {{"Ygbh", r.Ygbh},
                        {"M_Hykh", r.M_Hykh},
                        {"ksrq", r.ksrq},
                        {"jsrq", r.jsrq},
                        {"zj", r.zj},
                        {"yj", r.yj},
                        {"bz", r.bz},
                        {"zt", r.zt},
                        {"U_Name", r.U_Name},
                        {"Chain_ID", r.Chain_ID},
                        {"Fkfs", r.Fkfs},
                        {"znj", r.znj},
                        {"fkbz", r.fkbz}});
}

namespace {
RentalRow baseRow(const QString &locker, const QString &card)
{
    // Whatever a builder does not set keeps its default: empty texts, zero amounts and zt 0.
    RentalRow r;
    r.Ygbh = locker.trimmed();
    r.M_Hykh = card.trimmed();
    // The right-hand side is the session's operator, not the row's own member of that name.
    r.U_Name = U_Name;
    r.Chain_ID = Chain_ID;
    return r;
}
} // namespace

RentalRow rentRow(const QString &locker, const QString &card, const QDate &start, const QDate &end, double rent,
                  double deposit, const QString &remark, const QString &method)
{
    // zt stays 0 here, unlike the temporary rows. Both dates must be valid, because an invalid
    // QDate formats as empty text.
    RentalRow r = baseRow(locker, card);
    r.ksrq = start.toString(kDate);
    r.jsrq = end.toString(kDate);
    r.zj = rent;
    r.yj = deposit;
    r.bz = remark;
    r.Fkfs = method;
    return r;
}

RentalRow temporaryRentRow(const QString &locker, const QString &card, double deposit, const QString &remark,
                           const QDate &today)
{
    RentalRow r = baseRow(locker, card);
    // A temporary rental starts and ends on the same day and carries a deposit but no rent, so zj
    // stays 0.
    r.ksrq = r.jsrq = today.toString(kDate);
    r.yj = deposit;
    r.bz = remark;
    r.zt = packets::TemporaryRental;
    r.Fkfs = QStringLiteral("现金");
    return r;
}

RentalRow renewalRow(const QString &locker, const QString &card, const QString &shownEnd, const QDate &newEnd,
                     double amount, double lateFee, const QString &remark, const QString &method)
{
    RentalRow r = baseRow(locker, card);
    // The renewed period starts at the old end, taken as the text the dialog showed. yj stays 0:
    // no new deposit is booked, and renewalReceipt gets the deposit to print separately.
    r.ksrq = shownEnd.trimmed();
    r.jsrq = newEnd.toString(kDate);
    r.zj = amount;
    r.znj = lateFee;
    r.bz = remark;
    r.Fkfs = method;
    return r;
}

RentalRow returnRow(const QString &locker, const QString &card, double rent, double deposit, double lateFee,
                    const QString &remark, const QString &method)
{
    // Both dates stay empty. The late fee is kept in its own field and is not yet taken off rent
    // or deposit; returnTotal does that.
    RentalRow r = baseRow(locker, card);
    r.zj = rent;
    r.yj = deposit;
    r.znj = lateFee;
    r.bz = remark;
    r.Fkfs = method;
    return r;
}

RentalRow temporaryReturnRow(const QString &locker, const QString &card, double deposit)
{
    RentalRow r = baseRow(locker, card);
    r.yj = deposit;
    // The remark is a fixed text shared through the packets namespace, while zt and the cash
    // method mirror temporaryRentRow.
    r.bz = packets::temporaryLockerReturnRemark();
    r.zt = packets::TemporaryRental;
    r.Fkfs = QStringLiteral("现金");
    return r;
}

void fillChange(DataSet &cds, const QString &oldLocker, const QString &card, const QString &newLocker,
                const QString &shownEnd)
{
    packetrow::fillOne(cds, packets::lockerChangeFields(),
                       {{"yYgbh", oldLocker},
                        {"M_Hykh", card},
                        {"Ygbh", newLocker.trimmed()},
                        {"U_Name", U_Name},
                        {"jsrq", shownEnd}});
}

double returnTotal(double rent, double deposit, double lateFee)
{
    // Rounding to whole cents removes binary residue: 0.1 + 0.2 gives slightly more than 0.3,
    // becomes 30 cents and comes back as 0.3. The result is negative when the fee exceeds rent and
    // deposit together.
    return qRound64((rent + deposit - lateFee) * 100) / 100.0;
}

QString yuan(double v)
{
    return plain(v) + QStringLiteral("元");
}

namespace {
TPrint_Ygcz receiptBase(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &now)
{
    TPrint_Ygcz p;
    p.hykh = m.hykh;
    p.hymc = m.hymc;
    p.hylx = m.hylx;
    p.ygbh = r.Ygbh;
    p.ygmc = lockerName;
    p.fkfs = r.Fkfs;
    p.rq = now;
    p.bz = r.bz;
    // Fixed text, so this base suits long-term rentals only; reprintRecord chooses its own.
    p.zt = QStringLiteral("长期租用");
    p.u_name = r.U_Name;
    return p;
}
QString lateFeeText(double fee)
{
    // A zero fee prints as blank instead of as a zero amount.
    return fee == 0 ? QString() : yuan(fee);
}
} // namespace

TPrint_Ygcz rentReceipt(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &now)
{
    TPrint_Ygcz p = receiptBase(m, r, lockerName, now);
    p.yj = yuan(r.yj);
    p.zj = yuan(r.zj);
    p.zje = yuan(r.zj + r.yj);
    p.rq_Begin = r.ksrq;
    p.rq_End = r.jsrq;
    return p;
}

TPrint_Ygcz renewalReceipt(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &shownDeposit,
                           const QDate &today, const QString &now)
{
    TPrint_Ygcz p = receiptBase(m, r, lockerName, now);
    // Printed exactly as passed, so the caller supplies the unit as well.
    p.yj = shownDeposit;
    p.zj = yuan(r.zj);
    // The late fee is added here, while a return subtracts it; the deposit is shown but not
    // counted. Rent 200 with a fee of 15 gives 215.
    p.zje = yuan(r.zj + r.znj);
    p.znj = lateFeeText(r.znj);
    // The receipt begins today, whereas the packet's ksrq is the previous end.
    p.rq_Begin = today.toString(kDate);
    p.rq_End = r.jsrq;
    return p;
}

TPrint_Ygcz returnReceipt(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &now)
{
    TPrint_Ygcz p = receiptBase(m, r, lockerName, now);
    p.yj = yuan(r.yj);
    p.zj = yuan(r.zj);
    p.zje = yuan(returnTotal(r.zj, r.yj, r.znj));
    p.znj = lateFeeText(r.znj);
    return p;
}

TPrint_Ygcz reprintRecord(const DataSet &row, const QString &operatorName, bool *isReturn)
{
    TPrint_Ygcz p;
    // The same rule as in journalSql: no end date means a return. isReturn is written
    // unconditionally and must not be null.
    const bool back = row.asString(QStringLiteral("Yhjfjl_jsrq")).isEmpty();
    *isReturn = back;
    p.hykh = row.asString(QStringLiteral("Yhjfjl_Hykh"));
    p.hymc = row.asString(QStringLiteral("M_Hymc"));
    // journalSql delivers no locker name, so the number stands in for it. The member type is not
    // among its columns either and stays empty.
    p.ygbh = p.ygmc = row.asString(QStringLiteral("Yhjfjl_Ygbh"));
    p.fkfs = row.asString(QStringLiteral("Yhjfjl_Fkfs"));
    // The time of the original booking, not that of the reprint.
    p.rq = row.asString(QStringLiteral("Yhjfjl_rq"));
    p.bz = row.asString(QStringLiteral("Yhjfjl_bz"));
    const double deposit = row.asCurrency(QStringLiteral("Yhjfjl_yj"));
    const double rent = row.asCurrency(QStringLiteral("Yhjfjl_zj"));
    if (!back) {
        p.yj = plain(deposit);
        p.zj = plain(rent);
        p.zje = plain(deposit + rent);
        p.rq_Begin = row.asString(QStringLiteral("Yhjfjl_ksrq"));
        p.rq_End = row.asString(QStringLiteral("Yhjfjl_jsrq"));
        p.zt = row.asInteger(QStringLiteral("Yhjfjl_zt")) == packets::TemporaryRental ? QStringLiteral("临时租用")
                                                                                     : QStringLiteral("长期租用");
        p.u_name = row.asString(QStringLiteral("U_Name"));
        return p;
    }
    const double fee = row.asCurrency(QStringLiteral("Yhjfjl_Znj"));
    // The signs are dropped so that amounts booked as negative print as positive: rent -100,
    // deposit -50 and a fee of 10 give 100 + 50 - 10 = 140.
    p.yj = yuan(qAbs(deposit));
    p.zj = yuan(qAbs(rent));
    p.znj = lateFeeText(fee);
    p.zje = yuan(returnTotal(qAbs(rent), qAbs(deposit), fee));
    p.zt = QStringLiteral("长期租用");
    // A return is signed with the name passed in, a rental above with the operator stored in its
    // row.
    p.u_name = operatorName;
    return p;
}

} // namespace lockerscreens
