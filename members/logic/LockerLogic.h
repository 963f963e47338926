#pragma once
// The widget-free half of the locker screens: the list queries (with the
// state text `ztsm`), the pickers' local filter, the checks of the rental
// dialogs, the action guards of the lockers window, the rental packet
// CDS_Ygcz as each dialog fills it, the return's total and the receipt
// records (also rebuilt from a journal row for a reprint).

#include "core/public/U_Record.h"
#include "platform/base/data/DataSet.h"

#include <QDate>
#include <QString>

namespace lockerscreens {

// "case Ygxx_zt when 0 then '可用' … end as ztsm".
QString stateTextSql();
// The lockers of the branch with number, name, deposit, state, remark,
// tenant, end and ztsm. stateItem: 0 all, k > 0 the state k − 1; typed: a
// number or name containing it (empty: any).
QString lockerListSql(const QString &chainId, int stateItem = 0, const QString &typed = QString());

// The rental journal of the branch joined with the member, registered
// between the two days; rentItem 0 all, 1 rentals ("出租", end set), 2
// returns ("退租", end empty); typed: a locker number containing it.
QString journalSql(const QString &chainId, const QDate &from, const QDate &to, int rentItem, const QString &typed);

// A tenant's rental history (the renewal dialog's list), oldest first.
QString rentalHistorySql(const QString &card);

// The deposit and remark (Ygxx_Yj, Ygxx_bz) of the locker of that number the
// member holds: the same number may exist at other branches.
QString temporaryDepositSql(const QString &locker, const QString &card);

// The deposit the member's current locker rental took, as its journal
// booked it (packets::heldDeposit): what a return pays back, whatever the
// locker's deposit `lockerDeposit` has become since. The locker's deposit
// when the journal cannot be read or holds nothing of this rental.
double heldDeposit(const QString &card, double lockerDeposit);

// The pickers' local filter: number or name containing the typed text,
// free lockers only unless showAll. Empty text: state only.
QString pickerFilter(const QString &typed, bool showAll);

// The checks of "保存" in the picker (TF_Xzyg) and the rent dialog, in
// order; empty when none. lockerState -1: no locker selected.
struct PickerChoice {
    bool longTerm = true;
    QDate start, end;
    bool paymentChosen = true;
    int lockerState = -1;
};
QString checkPicker(const PickerChoice &c);

// The rent dialog (TF_Xzyg2): the member, the dates, the payment method
// and the member's current locker, in that order.
struct RentChoice {
    QString card;         // chosen member, empty: none
    QString currentLocker; // the member's M_Ygbh
    QDate start, end;
    bool paymentChosen = false;
};
struct Refusal {
    QString message;
    bool focusCard = false;
    bool ok() const { return message.isEmpty(); }
};
Refusal checkRent(const RentChoice &c);

// The lockers window's actions and which states allow them.
enum class Action { Rent, Renew, Return, Change };
// Empty when the action is allowed for a locker in `state`; else its refusal.
QString actionRefusal(Action a, int state);
// A double-click: rent a free locker, renew a rented one, nothing else.
bool doubleClickAction(int state, Action *a);

// One row of CDS_Ygcz.
struct RentalRow {
    QString Ygbh, M_Hykh, ksrq, jsrq;
    double zj = 0, yj = 0;
    QString bz;
    int zt = 0;
    QString U_Name, Chain_ID, Fkfs;
    double znj = 0;
    QString fkbz;
};
// Recreates the dataset with the rental layout and one row.
void fillRental(DataSet &cds, const RentalRow &r);
// The packets of the dialogs (operator and branch from the session).
RentalRow rentRow(const QString &locker, const QString &card, const QDate &start, const QDate &end, double rent,
                  double deposit, const QString &remark, const QString &method);
RentalRow temporaryRentRow(const QString &locker, const QString &card, double deposit, const QString &remark,
                           const QDate &today);
RentalRow renewalRow(const QString &locker, const QString &card, const QString &shownEnd, const QDate &newEnd,
                     double amount, double lateFee, const QString &remark, const QString &method);
RentalRow returnRow(const QString &locker, const QString &card, double rent, double deposit, double lateFee,
                    const QString &remark, const QString &method);
RentalRow temporaryReturnRow(const QString &locker, const QString &card, double deposit);

// Recreates the dataset with the change layout and one row: the tenant's
// locker moves to `newLocker`, booked by the session's operator with the
// end as the dialog showed it.
void fillChange(DataSet &cds, const QString &oldLocker, const QString &card, const QString &newLocker,
                const QString &shownEnd);

// "应退合计＝应退租金+应退押金－滞纳金".
double returnTotal(double rent, double deposit, double lateFee);
QString yuan(double v); // "0.00元"

// Receipts after a save.
struct ReceiptMember {
    QString hykh, hymc, hylx;
};
TPrint_Ygcz rentReceipt(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &now);
TPrint_Ygcz renewalReceipt(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &shownDeposit,
                           const QDate &today, const QString &now);
TPrint_Ygcz returnReceipt(const ReceiptMember &m, const RentalRow &r, const QString &lockerName, const QString &now);

// A reprint from the current journal row (the columns of journalSql):
// *isReturn tells which receipt it is (a row without end date).
TPrint_Ygcz reprintRecord(const DataSet &row, const QString &operatorName, bool *isReturn);

} // namespace lockerscreens
