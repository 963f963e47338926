#pragma once
// The renewal packet of Update_Hyxf_Hj and the new terms that go into it.
// The renewal dialog computes the terms with the routines below; the
// server checks that the terms it receives are well formed and books them.

#include "platform/base/data/Packet.h"

#include <QDate>
#include <QString>

namespace packets {

// Fifteen fields, then `fkbz`, the order number of a scanned-code payment
// (empty when nothing was scanned), then the member's terms as the dialog
// read them (`Old_Hylx`, `Old_Cs`, `Old_Ts`, `Old_Kkrq`, `Old_Dqrq`): the
// server books the renewal's change on the row as it is stored by then.
// Last `Bcj`, 1 for a change of type that pays the difference
// ("补差价更换类型"): its terms are the new type's own, not an addition.
QVector<FieldDef> renewalFields();

// Remark prefixes of the two renewal modes.
inline QString renewalRemarkPrefix() { return QStringLiteral("会籍续费;"); }
inline QString customRenewalRemarkPrefix() { return QStringLiteral("自定义续费;"); }

// A member's current card type and terms (the dialog's THyxx_Hylx).
struct MemberTerms {
    QString typeId;
    QString expiry;   // "yyyy-MM-dd", empty when there is none
    QString openDate; // "yyyy-MM-dd", empty while the card is not opened
    int days = -1;    // -1 unlimited
    int visits = -1;  // -1 unlimited
    double balance = 0;
};

// A card type as the renewal reads it: 0 visits or 0 days mean unlimited.
struct RenewalCardType {
    QString id;
    int visits = 0;
    int days = 0;
    double price = 0;
};

// New terms and what is due for them, with the texts the dialog shows.
struct RenewalTerms {
    int visits = 0;   // -1 unlimited
    int days = 0;     // -1 unlimited
    QString openDate;
    QString expiry;
    double due = 0;
    QString visitsText; // "不限次数" or n + "次"
    QString expiryText; // "不限天数", the expiry, or "开卡后" + days + "天"
};

// A card-type renewal. `typeChange` ("补差价更换类型"): the member moves to
// the type, paying the difference to the price of the current type, and
// the terms count again from the open date. Otherwise the type's visits
// and days are added to the current ones, the expiry extending the old
// one while it has not passed (text comparison with today) and else
// today.
RenewalTerms cardTypeRenewal(const MemberTerms &current, const RenewalCardType &type, bool typeChange,
                             double currentTypePrice, const QDate &today);

// When a renewal to a type without a day limit meets a member with an
// expiry, the operator chooses what becomes of the expiry.
enum class ExpiryChoice {
    KeepOldExpiry,   // "到期日期以开卡时的日期为准"
    ReopenNow,       // "到期日期重新计算，重新开卡" with "保存后直接开卡"
    ReopenLater,     // the same without the tick: opened again at the next check-in
};
bool needsExpiryChoice(const MemberTerms &current, const RenewalTerms &terms, bool typeChange);
void applyExpiryChoice(RenewalTerms &terms, const MemberTerms &current, ExpiryChoice choice, const QDate &today);

// A custom renewal: typed days and visits are added (an unlimited limit
// stays unlimited); an existing expiry moves by the typed days, counted
// from the old expiry even when it has passed.
RenewalTerms customRenewal(const MemberTerms &current, int addDays, int addVisits, double paid);

} // namespace packets
