/*
 * Computes a member's terms after a renewal and lays out the packet that carries them. The terms
 * come from cardTypeRenewal or customRenewal; after a card-type renewal needsExpiryChoice tells
 * whether the operator must decide about the old expiry, and applyExpiryChoice then rewrites the
 * dates in those same terms. The routines keep no state and take today as an argument. Member
 * terms write unlimited as -1 while a card type writes it as 0, so the two are converted here.
 */
#include "contract/packets/RenewalPacket.h"

namespace packets {

namespace {

QString dateText(const QDate &d)
{
    // Year-first, zero-padded text sorts in date order, which the expiry comparison in
    // cardTypeRenewal relies on. An invalid date gives an empty text, which the terms read as "no
    // date".
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString visitsText(int visits)
{
    return visits == -1 ? QStringLiteral("不限次数") : QString::number(visits) + QStringLiteral("次");
}

} // namespace

QVector<FieldDef> renewalFields()
{
    return {
        {QStringLiteral("M_Hylx"), FieldType::String, 20},
        {QStringLiteral("M_Cs"), FieldType::Integer, 0},
        {QStringLiteral("M_Ts"), FieldType::Integer, 0},
        {QStringLiteral("M_Kkrq"), FieldType::String, 10},
        {QStringLiteral("M_Dqrq"), FieldType::String, 10},
        {QStringLiteral("M_Jf"), FieldType::Integer, 0},
        {QStringLiteral("M_Hykh"), FieldType::String, 20},
        {QStringLiteral("M_Hylxmc"), FieldType::String, 50},
        {QStringLiteral("Ysje"), FieldType::Currency, 0},
        {QStringLiteral("Ssje"), FieldType::Currency, 0},
        {QStringLiteral("Yhje"), FieldType::Currency, 0},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("M_Fkfs"), FieldType::String, 50},
        {QStringLiteral("bz"), FieldType::String, 200},
        {QStringLiteral("fkbz"), FieldType::String, 50},
        {QStringLiteral("Old_Hylx"), FieldType::String, 20},
        {QStringLiteral("Old_Cs"), FieldType::Integer, 0},
        {QStringLiteral("Old_Ts"), FieldType::Integer, 0},
        {QStringLiteral("Old_Kkrq"), FieldType::String, 10},
        {QStringLiteral("Old_Dqrq"), FieldType::String, 10},
        {QStringLiteral("Bcj"), FieldType::Integer, 0},
    };
}

RenewalTerms cardTypeRenewal(const MemberTerms &current, const RenewalCardType &type, bool typeChange,
                             double currentTypePrice, const QDate &today)
{
    RenewalTerms t;
    const bool opened = !current.openDate.isEmpty();
    if (typeChange) {
        // Negative when the new type is cheaper: 800 against a current 1000 gives -200.
        t.due = type.price - currentTypePrice;
        // The visits and days left under the old type are not carried over; the new type's own
        // replace them.
        t.visits = type.visits == 0 ? -1 : type.visits;
        if (type.days == 0) {
            t.days = -1;
            t.openDate = current.openDate;
            t.expiryText = QStringLiteral("不限天数");
        } else {
            t.days = type.days;
            if (opened) {
                t.openDate = current.openDate;
                // Counted from the original opening, not from today: a card opened 2024-01-01 and
                // moved to a 90-day type ends 2024-03-31, even if that day has passed.
                t.expiry = dateText(QDate::fromString(current.openDate, QStringLiteral("yyyy-MM-dd")).addDays(type.days));
                t.expiryText = t.expiry;
            } else {
                // An unopened card has no day to count from, so openDate and expiry stay empty and
                // only the text shows the span.
                t.expiryText = QStringLiteral("开卡后") + QString::number(type.days) + QStringLiteral("天");
            }
        }
    } else {
        t.due = type.price;
        // The -1 of an unlimited member must not enter the sum: 10 visits added to it would give
        // 9. Such a member gets the type's 10; one with 3 left gets 13.
        if (type.visits == 0)
            t.visits = -1;
        else
            t.visits = current.visits == -1 ? type.visits : type.visits + current.visits;
        if (type.days == 0) {
            t.days = -1;
            t.openDate = current.openDate;
            t.expiryText = QStringLiteral("不限天数");
        } else {
            // Only the day count takes the sum. The expiry of an opened card moves by type.days
            // alone.
            t.days = current.days == -1 ? type.days : type.days + current.days;
            if (opened) {
                const QString todayText = dateText(today);
                // With today 2024-05-10 and 30 days, an expiry of 2024-05-20 moves to 2024-06-19,
                // while one of 2024-05-01 has passed and gives 2024-06-09, counted from today.
                const bool running = !current.expiry.isEmpty() && todayText <= current.expiry;
                const QDate from = running ? QDate::fromString(current.expiry, QStringLiteral("yyyy-MM-dd")) : today;
                t.openDate = current.openDate;
                t.expiry = dateText(from.addDays(type.days));
                t.expiryText = t.expiry;
            } else {
                t.expiryText = QStringLiteral("开卡后") + QString::number(t.days) + QStringLiteral("天");
            }
        }
    }
    t.visitsText = visitsText(t.visits);
    return t;
}

bool needsExpiryChoice(const MemberTerms &current, const RenewalTerms &terms, bool typeChange)
{
    // The unlimited result is recognised by its display text, so this literal must stay equal to
    // the one cardTypeRenewal sets.
    return !typeChange && !current.expiry.isEmpty() && terms.expiryText == QStringLiteral("不限天数");
}

void applyExpiryChoice(RenewalTerms &terms, const MemberTerms &current, ExpiryChoice choice, const QDate &today)
{
    // Only the two dates change; days, visits and the display texts stay as computed.
    switch (choice) {
    case ExpiryChoice::KeepOldExpiry:
        terms.openDate = current.openDate;
        terms.expiry = current.expiry;
        break;
    case ExpiryChoice::ReopenNow:
        terms.openDate = dateText(today);
        // Uses the member's former days, because terms.days is already -1 for the unlimited type.
        terms.expiry = dateText(today.addDays(current.days));
        break;
    case ExpiryChoice::ReopenLater:
        // cardTypeRenewal copied the old open date into the terms; both dates must be empty for
        // the card to count as unopened.
        terms.openDate.clear();
        terms.expiry.clear();
        break;
    }
}

RenewalTerms customRenewal(const MemberTerms &current, int addDays, int addVisits, double paid)
{
    RenewalTerms t;
    t.due = paid;
    t.visits = current.visits == -1 ? -1 : current.visits + addVisits;
    t.days = current.days == -1 ? -1 : current.days + addDays;
    t.openDate = current.openDate;
    t.expiry = current.expiry;
    // Unlimited days take precedence in the text, while an expiry the member still has stays in
    // the terms unmoved.
    if (current.days == -1) {
        t.expiryText = QStringLiteral("不限天数");
    } else if (!current.expiry.isEmpty()) {
        t.expiry = dateText(QDate::fromString(current.expiry, QStringLiteral("yyyy-MM-dd")).addDays(addDays));
        t.expiryText = t.expiry;
    } else {
        t.expiryText = QStringLiteral("开卡后[") + QString::number(addDays + current.days) + QStringLiteral("]天到期");
    }
    t.visitsText = visitsText(t.visits);
    return t;
}

} // namespace packets
