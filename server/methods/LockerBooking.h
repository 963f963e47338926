#pragma once
// Every step of a locker's life, booked one way wherever it happens: a
// rental (long-term or for the visit), a renewal, a return, a change of
// locker, the release of temporary lockers at check-out, and a range of
// new lockers. Each routine runs inside the caller's transaction, checks
// before it writes, and reports a refusal apart from a database error
// (membership::Outcome); the caller's refusal rolls everything back.
//
// The journals: every step writes one rental-journal row (Yhjfjl); money
// goes into the payment journal Hyjfjl, kind 2 "出租衣柜" for money taken
// (rent, deposit, late fee) and kind 8 "衣柜退柜" for money paid back (a
// negative amount). "储值卡" moves the money on the member's balance.
//
// A rental is temporary when its latest journal row says so (zt 1) or its
// end reads "临时租用"; the change of locker copies that row's kind, so the
// rule still finds a temporary rental after the change.

#include "server/methods/MembershipBooking.h"

namespace lockers {

using membership::Booker;
using membership::Outcome;

// One row of CDS_Ygcz as the routines read it.
struct Rental {
    QString locker;  // Ygbh
    QString card;    // M_Hykh
    QString start;   // ksrq
    QString end;     // jsrq
    double rent = 0;    // zj
    double deposit = 0; // yj
    double lateFee = 0; // znj
    QString remark;  // bz
    int kind = 0;    // zt: 0 long-term, 1 temporary
    QString method;  // Fkfs
    QString chainId; // the branch whose free locker a rental takes
    QString orderNo; // fkbz; the caller checks it is not booked yet
};
// The first row of a CDS_Ygcz packet; the amounts rounded to four
// decimals (NaN when unreadable, which the routines refuse).
Rental rentalFrom(const Packet &p);
// Who books it: the operator signed in on the connection (the packet's
// only on a connection that never signed in), the packet's branch; now =
// the server's time.
Booker bookerFor(const Rental &r, const QString &packetOperator, const QString &connectionOperator, const QString &now);

// Update_Ygcz: a renewal when the card holds a locker of that number (any
// branch) and the packet is long-term, otherwise a rental of that free
// locker at the packet's branch.
bool rentOrRenew(Database &db, const Booker &b, const Rental &r, Outcome &out);
// A rental of the free locker of that number at r.chainId.
bool rent(Database &db, const Booker &b, const Rental &r, Outcome &out);
// Update_Hytg: the locker held by the card becomes free; the deposit and
// the rent go back less the late fee.
bool giveBack(Database &db, const Booker &b, const Rental &r, Outcome &out);

// Update_Hyhg: the card's rental moves from one locker to a free one of
// the same branch; nothing is paid.
struct Change {
    QString oldLocker, card, newLocker;
    QString shownEnd; // the end the dialog showed; empty = not checked
};
bool change(Database &db, const Booker &b, const Change &c, Outcome &out);

// The temporary lockers the card holds are given back as the door gives
// them back: the whole deposit in cash, "临时衣柜退柜".
bool releaseTemporary(Database &db, const Booker &b, const QString &card, Outcome &out);

// Update_Ygxx: one free locker per whole number first..last at the
// branch, numbered prefix + number (not padded) and named by the rule.
struct Range {
    int first = 0, last = 0;
    int naming = 0; // packets::LockerNaming
    QString prefix;
    double deposit = 0;
    QString remark;
    QString chainId;
};
bool createRange(Database &db, const Range &r, Outcome &out);

// The settings' edit of one locker, guarded by the state and tenant the
// list showed (refused with lockerChangedText() when either changed).
// Setting it free releases that tenant, and only that one; a new number
// goes with the tenant's locker number.
struct Edit {
    QString oldId, id, name, remark, chainId;
    double deposit = 0;
    int state = 0;
    int shownState = -1;
    QString shownTenant;
};
QString lockerChangedText();
bool editLocker(Database &db, const Edit &e, Outcome &out);

// The most lockers one range may create.
constexpr int kMaxRange = 10000;

} // namespace lockers
