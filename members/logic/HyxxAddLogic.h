#pragma once
// The widget-free half of the add/edit member dialog: what the form holds
// when "保存" is pressed, the checks in their order, the three packets of
// Update_Member, the fee receipt and the fee message. The dialog reads its
// controls into a MemberForm and hands it to these routines, so the rules
// can be tested without a window.

#include "core/public/U_Record.h"
#include "core/sms/SmsRecord.h"
#include "platform/base/data/DataSet.h"

#include <QString>

namespace memberjoin {

// The locker chosen for a new member (TSelect_Yg).
struct TSelect_Yg {
    QString M_ID;   // card number
    QString Yg_ID;  // locker id
    QString Yg_Mc;  // locker name
    QString rq1;    // rental start "yyyy-MM-dd"
    QString rq2;    // rental end "yyyy-MM-dd"
    double zj = 0;  // rent (Currency)
    double yj = 0;  // deposit (Currency)
    QString bz;
    bool print = false;
    void clear() { *this = TSelect_Yg(); }
};

// The dialog's values at the moment of saving, texts as typed.
struct MemberForm {
    bool addMode = true;
    QString card;          // AdvEdit_Hykh
    QString name;          // AdvEdit_Hyxm
    int typeIndex = -1;    // AdvComboBox_Hylx; -1 = none chosen
    QString typeId;        // Lx_ID at typeIndex
    QString typeName;      // combo text
    bool visitsEnabled = true;
    QString visits;        // AdvEdit_Cs text
    bool daysEnabled = true;
    QString days;          // AdvEdit_Ts text
    int readVisits = -1;   // edit mode: the row's M_Cs and M_Ts as loaded
    int readDays = -1;
    QString joinDate;      // "yyyy-MM-dd"
    int paymentIndex = -1; // AdvComboBox_Fkfs; -1 = none chosen
    QString payment;       // combo text
    QString phone;
    QString password1, password2;
    QString storedPassword; // edit mode: the member's stored value
    QString points;         // AdvEdit_Jf text
    QString idNumber, sex, address, coach, consultant, need, locker;
    QString introducerId, introducerName;
    QString source, remark, innerCard;
    int openMode = 0;       // AdvComboBox_Kkms index
    int birthdayCalendar = 0; // Srzt
    bool birthdayTicked = false;
    QString birthday;       // "yyyy-MM-dd"
    bool openDateShown = false; // edit mode of an opened card
    QString openDate;       // "yyyy-MM-dd"
    QString expiry;         // that card's expiry, shown only (empty: "无到期日期")
    double listPrice = 0;   // AdvEdit_Yj
    double paid = 0;        // AdvEdit_Ssje
    QString openId, nickName;
};

// What a new member starts from when someone already known becomes a
// member (a prospect): the boxes it fills, everything else as for any new
// member.
struct MemberSeed {
    QString name, phone, address, remark, consultant;
};
// The seed onto a new member's form. The consultant is taken as given; the
// dialog shows no choice when that name is not in its list.
void applySeed(MemberForm &f, const MemberSeed &seed);

// An edit: the member row (the columns of Member_SQL) onto the form, as
// the dialog shows it. An opened card shows its open date and expiry in
// the places of visits and days; an unopened one keeps its visits and
// days, unlimited ones disabled. The password boxes are empty (the stored
// value goes back unless a new one is typed); the coach, the consultant
// and the birthday change only when the row has one, the chat account
// only when the row has an OpenID. What the row does not hold (the
// opening mode, the list price) stays as it was.
void applyMemberRow(MemberForm &f, const DataSet &row);
// True when the row has a chat account bound.
bool rowHasChatAccount(const DataSet &row);

// The controls a failed check focuses.
enum class FocusField { None, Card, Name, CardType, Payment, Password, Introducer };

struct CheckResult {
    FocusField focus = FocusField::None;
    QString message;
    bool ok() const { return focus == FocusField::None; }
};

// Checks 1 to 6 of the save, in order; the first failure wins.
CheckResult checkMemberForm(const MemberForm &f);

// The number in an edit box ("" and anything unreadable read as 0).
int intOf(const QString &text);

// What the save asks about the money before it calls the server.
struct PaymentPlan {
    double difference = 0;   // list price - amount paid (add mode)
    bool askDifference = false; // TF_Fkts
    bool confirmCharge(double discount, double debt, double rent, double deposit) const;
    double scanAmount(double rent, double deposit) const; // amount paid + rent + deposit
    double paid = 0;
};
PaymentPlan paymentPlan(const MemberForm &f);
// "支付宝" -> 1, "微信" -> 2, else 0: which scan gate a payment method uses.
int scanKind(const QString &payment);

// Fills CDS_Hyxx (recreated with its layout) with the one member row.
// The password travels in its stored form: a typed one is hashed, and in
// edit mode with both boxes empty the member's stored value goes back
// unchanged. orderNo: the scanned payment's order number, or empty.
void fillMemberPacket(DataSet &cds, const MemberForm &f, double discount, const QString &orderNo,
                      const QString &operatorName, const QString &chainId);
// Fills CDS_Ygcz (recreated empty); one row only in add mode with a locker.
void fillLockerPacket(DataSet &cds, const MemberForm &f, const TSelect_Yg &yg, const QString &operatorName,
                      const QString &chainId);
// Recreates the commission dataset empty with its layout.
void resetCommissions(DataSet &cds);

// The fee receipt of a new member; kkrq and dqrq as the server returned them.
TPrint_Hjjf feeReceipt(const MemberForm &f, double discount, const QString &kkrq, const QString &dqrq,
                       const QString &now, const QString &operatorName);
// The locker receipt of a new member's rental.
TPrint_Ygcz lockerReceipt(const MemberForm &f, const TSelect_Yg &yg, const QString &now, const QString &operatorName);
// The membership-fee message of a new member. The expiry placeholder gets
// the expiry the server returned ("开卡后[n]天" while the card waits for
// its first visit, "不限天数" without a day limit), the visits placeholder
// "不限次数" for an unlimited card.
Thyxx_SMS feeMessage(const MemberForm &f, const QString &dqrq, const QString &templateText);

// "保存成功！\r开卡时间为：…\r到期时间为：…"
QString savedMessage(const QString &kkrq, const QString &dqrq);

} // namespace memberjoin
