#pragma once
// What joining, renewing and renting a locker book alike: date texts,
// the payment journals, stored-value payment, scanned-payment order
// numbers, commissions and points.
// Every routine here runs inside the caller's transaction and reports a
// refusal (a message for the operator) apart from a database error.

#include "contract/JournalKind.h"
#include "server/db/Database.h"

#include <QString>

namespace membership {

// A refusal for the operator, or a database error; empty while all is well.
struct Outcome {
    QString refusal;
    QString error;
    bool refuse(const QString &message)
    {
        refusal = message;
        return false;
    }
};

// "yyyy-MM-dd" naming a real day.
bool isDate(const QString &text);
// date + days, as "yyyy-MM-dd"; empty for an invalid date and for a result
// outside the calendar a date column holds (years 0001 to 9999), so that a
// computed date is always a date.
QString plusDays(const QString &date, int days);
// The refusal of a date that a move by days would take out of that
// calendar, naming the field the operator sets ("开卡日期") and its value.
QString beyondCalendarRefusal(const QString &caption, const QString &date);
// Whole days from one date to another.
int daysBetween(const QString &from, const QString &to);

// Member state: 0 usable, 1 expired, 2 disabled by an operator. A disabled
// member stays disabled whatever the terms; otherwise an expiry before
// today makes the membership expired.
int statusFor(int oldStatus, const QString &expiry, const QString &today);

// Whole points that `amount` earns at one point per `perPoint`; 0 when
// either is not above 0, and never more than one payment books at once
// (packets::kMaxBookedPoints), however small the rate.
int pointsFor(double amount, double perPoint);

// The assignment that adds the bound parameter to a member's points
// ("M_Jf = ..."), held within what a packet Integer carries either side of
// zero: no run of bookings wraps the balance around. A return may take a
// member below zero (points earned and spent already stay owed).
QString addPointsSql();

// A money amount (or a quantity) of a save: a real number within the
// shared rule, rules::amountInRange (at most 99,999,999.99 either way).
bool isAmount(double v);

// Who books, and when.
struct Booker {
    QString operatorName;
    QString chainId;
    QString now; // "yyyy-MM-dd hh:mm:ss"
};

// A scanned-code payment's order number is booked once: refused when a
// payment row already carries it (Hyjfjl_Fkdh, unique where not empty).
bool checkOrderUnbooked(Database &db, const QString &orderNo, Outcome &out);

// Takes `amount` from the member's stored-value balance, checked in the
// same statement that changes it (under the write lock), so two desks
// cannot both spend the same money. A negative amount pays back.
bool chargeStoredValue(Database &db, const QString &card, double amount, Outcome &out);

struct Payment {
    QString card;
    JournalKind kind = JournalKind::Membership; // Hyjfjl_zt
    double paid = 0;
    double discount = 0;
    QString method;
    QString remark;
    QString billId;      // the bill or purchase paid for (Hyjfjl_djid), or empty
    QString orderNo;     // scanned-code order number (Hyjfjl_Fkdh), or empty; one row of a save carries it
    int points = 0;      // points the payment earned
};
// One row of the payment journal Hyjfjl; *id receives its identity.
bool addPaymentJournal(Database &db, const Booker &b, const Payment &p, qint64 *id, Outcome &out);

// One membership payment Hylxjfjl: due, paid and discount; what is due and
// neither paid nor discounted is the member's debt.
bool addMembershipPayment(Database &db, const Booker &b, const QString &card, const QString &cardTypeName, double due,
                          double paid, double discount, const QString &method, const QString &remark, Outcome &out);

// One Personnel_Tc row per commission row whose amount is not 0.
bool bookCommissions(Database &db, const Booker &b, const Packet &rows, const QString &card, const QString &cardTypeName,
                     const QString &remark, Outcome &out);

// The introducer of `card` earns one point per Xtcs_Jsrjf of `paid`
// (nothing when the setting is 0 or there is no introducer); the points go
// onto the introducer's card and into the points journal.
bool awardIntroducerPoints(Database &db, const Booker &b, const QString &introducer, const QString &card, double paid,
                           Outcome &out);

} // namespace membership
