#pragma once
// The widget-free half of the membership renewal: the member's current
// terms as the caller hands them over, the renewal packet of
// Update_Hyxf_Hj, the checks of the save, the receipt and the message. The
// term rules themselves are the shared ones of core/logic/packets.

#include "contract/packets/RenewalPacket.h"
#include "core/public/U_Record.h"
#include "core/sms/SmsRecord.h"
#include "platform/base/data/DataSet.h"

#include <QString>

// A member's current card type and terms, filled by the caller from the
// member row (also read by the membership refund).
struct THyxx_Hylx {
    QString Lxid;  // M_Hylx
    QString Lxmc;  // left empty by callers
    QString Dqrq;  // M_Dqrq, "yyyy-MM-dd" or empty
    QString Kkrq;  // M_Kkrq, "yyyy-MM-dd" or empty
    int Ts = -1;   // M_Ts, -1 unlimited
    int Cs = -1;   // M_Cs, -1 unlimited
    double Knje = 0; // M_Money (Currency)

    packets::MemberTerms terms() const;
};

namespace renewal {

// The member a renewal starts from, as the caller hands it over: the
// member section and the current terms.
struct RenewalMember {
    QString hykh, hymc;
    QString hylx;          // the current card type's name
    THyxx_Hylx Hyxx_Hylx;  // the current type id and terms
};
// From the member row (the columns of Member_SQL) and the balance read fresh.
RenewalMember renewalMember(const DataSet &row, double balance);

// The member section's texts and the custom page's first expiry and visits.
struct MemberTexts {
    QString knje;          // Label_Knje: the balance + "元"
    QString cs;            // Label_Cs: "不限次数" or the visits left
    QString dqrq;          // Label_Dqrq: "不限天数", the expiry or "开卡后[n]天"
    QString customExpiry;  // Label_xf_dqrq2: as Label_Dqrq, "开卡后[n]天到期"
    QString customVisits;  // Label_xf_cs2: "不限次数" or the visits + "次"
};
MemberTexts memberTexts(const THyxx_Hylx &t);

// One renewal as the save sends it.
struct RenewalInput {
    bool custom = false;     // "自定义续费"
    bool typeChange = false; // "补差价更换类型": the new type's terms as they stand
    QString typeId;          // chosen type (custom: the current one)
    QString typeName;        // chosen type name (custom: the current one)
    int visits = 0;          // new terms, -1 unlimited
    int days = 0;
    QString openDate, expiry;
    double due = 0, paid = 0, discount = 0;
    QString payment;
    QString remark;          // as typed, without the prefix
    QString card;
    packets::MemberTerms read; // the member's terms as the dialog read them
};

// The refusals of the save before any prompt, in order; empty when none.
enum class Focus { None, CardType, Payment };
struct Refusal {
    Focus focus = Focus::None;
    QString message;
    bool ok() const { return focus == Focus::None; }
};
// typeChosen: false for a custom renewal (there is no type to choose).
Refusal checkRenewal(bool custom, bool typeChosen, bool paymentChosen, const QString &payment, double balance,
                     double paid);

// The new terms of a custom renewal as the save books them: an expiry
// moves only when the member has a day limit and an expiry.
RenewalInput customInput(const THyxx_Hylx &cur, const QString &card, const QString &typeName, int addDays,
                         int addVisits, double paid, const QString &payment, const QString &remark);

// Fills the renewal dataset (recreated with its layout) with one row.
void fillRenewalPacket(DataSet &cds, const RenewalInput &in, const QString &orderNo, const QString &operatorName,
                       const QString &chainId);

// The receipt after a saved renewal; serial = the payment's serial number.
TPrint_Hjjf renewalReceipt(const RenewalInput &in, const QString &hymc, const QString &now,
                           const QString &operatorName, const QString &serial);

// The expiry text the message names: what the renewal stored.
QString storedExpiryText(const RenewalInput &in);

} // namespace renewal
