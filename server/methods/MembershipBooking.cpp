/*
 * Supplies the shared steps for booking money and points on a member's card: date and points
 * arithmetic, checks on order numbers and amounts, and the writes to balances and journals. A
 * database step returns true to go on and false to stop, with either a refusal for the user or a
 * database error left in the Outcome. No step opens or rolls back a transaction, so a caller that
 * gets false must undo what earlier steps wrote. The Booker stamps the journal rows of one save
 * with the same time, operator and branch.
 */
#include "server/methods/MembershipBooking.h"

#include "contract/Money.h"
#include "contract/Rules.h"
#include "contract/packets/FieldBounds.h"
#include "server/methods/RowView.h"

#include <QDate>
#include <cmath>

namespace membership {

// The fixed ten-character form lets callers compare dates as plain text, as statusFor does. Empty
// text is not a date.
bool isDate(const QString &text)
{
    return text.size() == 10 && QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

// Returns empty text for an unreadable date or a result outside years 1 to 9999; callers test for
// that before they store an expiry.
QString plusDays(const QString &date, int days)
{
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return QString();
    // Past 9999 the year takes a fifth digit, and the text sorts below every real date.
    const QDate moved = d.addDays(days);
    return moved.isValid() && moved.year() >= 1 && moved.year() <= 9999 ? moved.toString(QStringLiteral("yyyy-MM-dd"))
                                                                          : QString();
}

QString beyondCalendarRefusal(const QString &caption, const QString &date)
{
    return QStringLiteral("%1[%2]推算出的到期日期超出了可以保存的日期（0001-01-01至9999-12-31），请修改%1！").arg(caption, date);
}

// Negative when the second date is the earlier one, and 0 when either is unreadable: 2024-02-28 to
// 2024-03-01 gives 2.
int daysBetween(const QString &from, const QString &to)
{
    return int(QDate::fromString(from, QStringLiteral("yyyy-MM-dd")).daysTo(QDate::fromString(to, QStringLiteral("yyyy-MM-dd"))));
}

int statusFor(int oldStatus, const QString &expiry, const QString &today)
{
    // Status 2 is kept whatever the expiry says; the dates decide only between 0 and 1.
    if (oldStatus == 2)
        return 2;
    // The expiry day itself still counts as valid, and an empty expiry never runs out.
    return !expiry.isEmpty() && expiry < today ? 1 : 0;
}

int pointsFor(double amount, double perPoint)
{
    // Written as negated comparisons so that NaN also yields no points, and a zero rate is never
    // divided by.
    if (!(amount > 0) || !(perPoint > 0))
        return 0;
    // Money carries four decimals; the small margin keeps 300/100 at 3.
    const double points = std::floor(amount / perPoint + 1e-9);
    // The cap is applied while the value is still a double, because converting one too large for
    // an int is undefined.
    return points >= double(packets::kMaxBookedPoints) ? int(packets::kMaxBookedPoints) : int(points);
}

QString addPointsSql()
{
    // The question mark stays for the caller to bind, ahead of the parameters of its WHERE clause.
    // The sum is clamped at both ends, and a null balance counts as 0.
    return QStringLiteral("M_Jf = max(min(coalesce(M_Jf, 0) + ?, %1), %2)").arg(packets::kMaxPoints).arg(-packets::kMaxPoints);
}

bool isAmount(double v)
{
    // The magnitude test first: a Money is made only of what it can hold.
    return std::isfinite(v) && std::fabs(v) < 1e12 && rules::amountInRange(Money::fromDouble(v));
}

// Must run before the save writes its own payment row, which would otherwise be found here as a
// duplicate.
bool checkOrderUnbooked(Database &db, const QString &orderNo, Outcome &out)
{
    if (orderNo.isEmpty())
        return true;
    QVariant n;
    if (!db.value(QStringLiteral("SELECT count(*) FROM Hyjfjl WHERE Hyjfjl_Fkdh = ?"), {orderNo}, &n, &out.error))
        return false;
    if (n.toInt() > 0)
        return out.refuse(QStringLiteral("付款单号[%1]已经入账，不能重复入账！").arg(orderNo));
    return true;
}

// A negative amount puts money back on the card and skips the balance test. The member's row must
// already exist, so a new member is inserted before being charged.
bool chargeStoredValue(Database &db, const QString &card, double amount, Outcome &out)
{
    if (amount == 0)
        return true;
    // The balance is compared in the statement that changes it; the margin
    // absorbs the binary rounding of four-decimal amounts.
    if (!db.exec(QStringLiteral("UPDATE Member SET M_Money = round(M_Money - ?1, 4) "
                                "WHERE M_Hykh = ?2 AND (?1 <= 0 OR M_Money + 0.00005 >= ?1)"),
                 {amount, card}, &out.error))
        return false;
    if (db.changes() == 0)
        return out.refuse(QStringLiteral("卡内余额不足，不能选择储值卡结账！"));
    return true;
}

bool addPaymentJournal(Database &db, const Booker &b, const Payment &p, qint64 *id, Outcome &out)
{
    if (!db.exec(QStringLiteral("INSERT INTO Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, "
                                "Hyjfjl_Fkfs, Hyjfjl_Bz, Hyjfjl_djid, Hyjfjl_bcjf, U_Name, Chain_ID, Hyjfjl_Fkdh) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {p.card, b.now, journalKindValue(p.kind), p.paid, p.discount, p.method, p.remark, p.billId, p.points, b.operatorName,
                  b.chainId, p.orderNo},
                 &out.error))
        return false;
    // Read straight after the insert, since a later insert would replace the id. Callers with no
    // use for it pass null.
    if (id)
        *id = db.lastInsertId();
    return true;
}

bool addMembershipPayment(Database &db, const Booker &b, const QString &card, const QString &cardTypeName, double due,
                          double paid, double discount, const QString &method, const QString &remark, Outcome &out)
{
    return db.exec(QStringLiteral("INSERT INTO Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, "
                                  "Hylxjfjl_Ssje, Hylxjfjl_Yhje, Hylxjfjl_Fkfs, Hylxjfjl_Bz, U_Name, Chain_ID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {card, b.now, cardTypeName, due, paid, discount, method, remark, b.operatorName, b.chainId},
                   &out.error);
}

bool bookCommissions(Database &db, const Booker &b, const Packet &rows, const QString &card, const QString &cardTypeName,
                     const QString &remark, Outcome &out)
{
    // Rows are written as they are checked, so a refusal at the third row leaves the first two for
    // the caller's rollback.
    for (int i = 0; i < rows.rows.size(); ++i) {
        const RowView r(rows, i);
        const double amount = r.money("Tc_Je");
        if (!isAmount(amount))
            return out.refuse(QStringLiteral("员工提成金额不正确！"));
        // Skipped before the name check, so a blank row without an amount is no error.
        if (amount == 0)
            continue;
        QString name = r.text("Personnel_Mc").trimmed();
        QString id = r.text("Personnel_ID").trimmed();
        // Either the name or the number is enough; each stands in for the other.
        if (name.isEmpty())
            name = id;
        if (id.isEmpty())
            id = name;
        if (name.isEmpty())
            return out.refuse(QStringLiteral("提成员工不能为空！"));
        if (!db.exec(QStringLiteral("INSERT INTO Personnel_Tc (Personnel_ID, Personnel_Mc, Tc_Rq, Tc_Je, Tc_Bz, U_Name, "
                                    "Hylx_Mc, Tc_Hykh, Chain_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, name, b.now, amount, remark, b.operatorName, cardTypeName, card, b.chainId}, &out.error))
            return false;
    }
    return true;
}

bool awardIntroducerPoints(Database &db, const Booker &b, const QString &introducer, const QString &card, double paid,
                           Outcome &out)
{
    if (introducer.isEmpty() || !(paid > 0))
        return true;
    QVariant rate;
    if (!db.value(QStringLiteral("SELECT Xtcs_Jsrjf FROM Xtcs LIMIT 1"), {}, &rate, &out.error))
        return false;
    // A missing rate reads as 0 and awards nothing. With a rate of 100, a payment of 250 earns 2
    // points.
    const int points = pointsFor(paid, rate.toDouble());
    if (points == 0)
        return true;
    if (!db.exec(QStringLiteral("UPDATE Member SET %1 WHERE M_Hykh = ?").arg(addPointsSql()), {points, introducer}, &out.error))
        return false;
    // An introducer removed since does not stop the save; there is no card to credit.
    if (db.changes() == 0)
        return true;
    // The row belongs to the introducer's card; the new member's card appears only in the remark.
    return db.exec(QStringLiteral("INSERT INTO Member_jfjl (Member_jfjl_Hykh, Member_jfjl_Rq, Member_jfjl_Add, "
                                  "Member_jfjl_Mod, Member_jfjl_Bz, U_Name, Chain_ID) VALUES (?, ?, ?, 0, ?, ?, ?)"),
                   {introducer, b.now.left(16), points, QStringLiteral("介绍会员[%1]奖励积分").arg(card), b.operatorName,
                    b.chainId},
                   &out.error);
}

} // namespace membership
