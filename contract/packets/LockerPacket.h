#pragma once
// The locker packets besides the rental packet CDS_Ygcz (MemberPacket.h):
// the range of new lockers that Update_Ygxx creates and the change of a
// member's locker that Update_Hyhg books, with the texts both ends read
// in the locker rows.

#include "platform/base/data/Packet.h"

#include <QStringList>

namespace packets {

// One row of a card's locker-rental journal Yhjfjl, as the deposit held
// is read from it: the end date (empty on a return) and the deposit booked.
struct RentalJournalRow {
    QString end;
    double deposit = 0;
};

// The deposit a card's current locker rental took, from its journal rows
// in booking order (by ID): the last deposit booked since the card's last
// return, as the rental booked it (a change of locker and a renewal book
// none). A rental with no row since that return (older than its journal)
// keeps `lockerDeposit`. The return pays back this much, whatever the
// locker's deposit has become since.
inline double heldDeposit(const QVector<RentalJournalRow> &rows, double lockerDeposit)
{
    bool any = false;
    double deposit = 0;
    for (const RentalJournalRow &r : rows) {
        if (r.end.trimmed().isEmpty()) {
            any = false;
            deposit = 0;
            continue;
        }
        any = true;
        if (r.deposit != 0)
            deposit = r.deposit;
    }
    return any ? deposit : lockerDeposit;
}

// The range dialog's CDS: one row, lockers first..last at one branch.
inline QVector<FieldDef> lockerRangeFields()
{
    return {
        {QStringLiteral("Ygxx_ID1"), FieldType::Integer, 0},
        {QStringLiteral("Ygxx_ID2"), FieldType::Integer, 0},
        {QStringLiteral("mcgz"), FieldType::Integer, 0},
        {QStringLiteral("mcqz"), FieldType::String, 20},
        {QStringLiteral("Ygxx_Yj"), FieldType::Currency, 0},
        {QStringLiteral("Ygxx_zt"), FieldType::Integer, 0},
        {QStringLiteral("Ygxx_bz"), FieldType::String, 100},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
    };
}

// The settings' edit of one locker (Update_Ygxx with this layout): the
// locker `Old_ID` at the branch takes the new number, name, deposit, state
// and remark, but only while its state and tenant are still `Old_zt` and
// `Old_Hykh`, what the list showed when the edit began.
inline QVector<FieldDef> lockerEditFields()
{
    return {
        {QStringLiteral("Old_ID"), FieldType::String, 20},
        {QStringLiteral("Ygxx_ID"), FieldType::String, 20},
        {QStringLiteral("Ygxx_Mc"), FieldType::String, 50},
        {QStringLiteral("Ygxx_Yj"), FieldType::Currency, 0},
        {QStringLiteral("Ygxx_zt"), FieldType::Integer, 0},
        {QStringLiteral("Ygxx_bz"), FieldType::String, 100},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("Old_zt"), FieldType::Integer, 0},
        {QStringLiteral("Old_Hykh"), FieldType::String, 20},
    };
}

// Naming rules of a range (`mcgz`).
enum LockerNaming : int {
    NameNumberAndWord = 0, // "[编号]+衣柜"
    NameNumberOnly = 1,    // "[编号]"
};

// The change dialog's CDS: the old locker, the tenant, the new locker, the
// operator and the rental's end as the dialog showed it.
inline QVector<FieldDef> lockerChangeFields()
{
    return {
        {QStringLiteral("yYgbh"), FieldType::String, 20},
        {QStringLiteral("M_Hykh"), FieldType::String, 20},
        {QStringLiteral("Ygbh"), FieldType::String, 20},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("jsrq"), FieldType::String, 20},
    };
}

// Locker states (`Ygxx_zt`) and their texts, in state order.
enum LockerState : int { LockerFree = 0, LockerRented = 1, LockerBroken = 2, LockerOccupied = 3 };
inline QStringList lockerStateNames()
{
    return {QStringLiteral("可用"), QStringLiteral("已租"), QStringLiteral("损坏"), QStringLiteral("占用")};
}

// The end (`Ygxx_Dqrq`) of a temporary rental, which lasts for the visit.
inline QString temporaryLockerEnd() { return QStringLiteral("临时租用"); }
// The remark of a temporary locker's return.
inline QString temporaryLockerReturnRemark() { return QStringLiteral("临时衣柜退柜"); }

// Rental kinds (`zt` of CDS_Ygcz and Yhjfjl_zt).
enum LockerRentalKind : int { LongTermRental = 0, TemporaryRental = 1 };

} // namespace packets
