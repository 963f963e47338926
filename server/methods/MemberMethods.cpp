// Update_Member: a new member with a first card (payment, locker rental,
// commissions and the introducer's points), or a change of an existing
// member's record. Either is applied whole or not at all.

#include "platform/base/text/Pinyin.h"
#include "contract/Rules.h"
#include "contract/packets/BusinessReportPacket.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/MemberPacket.h"
#include "contract/security/PasswordHash.h"
#include "server/methods/LockerBooking.h"
#include "server/methods/MembershipBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// The business report tells opening fees from renewals by this remark.
const QString kJoinRemark = packets::joinPaymentRemark();

// The member fields that both creating and editing take from the packet.
struct MemberFields {
    QString card, name, initials, joinDate, phone, password, idNumber, sex, address, coach, consultant, need;
    QString introducer, introducerName, source, remark, innerCard, birthday, openId, nickName;
    int birthdayCalendar = 0;
};

bool readMemberFields(const RowView &m, const QString &today, bool create, MemberFields &f, Outcome &out)
{
    f.card = m.text("M_Hykh").trimmed();
    f.name = m.text("M_Hymc").trimmed();
    if (f.card.isEmpty())
        return out.refuse(QStringLiteral("会员卡号不能为空，请重新输入！"));
    if (f.name.isEmpty())
        return out.refuse(QStringLiteral("会员姓名不能为空，请重新输入！"));
    f.initials = GetStrPYIndex(f.name);
    f.joinDate = m.text("M_Jrrq").trimmed();
    if (f.joinDate.isEmpty() && create)
        f.joinDate = today;
    if (!isDate(f.joinDate))
        return out.refuse(QStringLiteral("加入日期[%1]不是正确的日期！").arg(f.joinDate));
    f.birthday = m.text("M_Csrq").trimmed();
    if (!f.birthday.isEmpty() && !isDate(f.birthday))
        return out.refuse(QStringLiteral("会员生日[%1]不是正确的日期！").arg(f.birthday));
    f.birthdayCalendar = m.integer("M_Srzt") == 1 ? 1 : 0;
    f.introducer = m.text("M_JsrID").trimmed();
    f.introducerName = m.text("M_JsrMc").trimmed();
    if (f.introducer.compare(f.card, Qt::CaseInsensitive) == 0)
        return out.refuse(QStringLiteral("介绍人不能与会员相同，请重新输入！"));
    // The password travels in its stored form; a clear text that reaches
    // the server anyway is hashed before it is kept.
    f.password = m.text("M_Mm");
    if (!f.password.isEmpty() && !security::isHashedPassword(f.password))
        f.password = security::hashPassword(f.password);
    f.phone = m.text("M_Lxdh").trimmed();
    f.idNumber = m.text("M_Zjhm").trimmed();
    f.sex = m.text("M_Xb").trimmed();
    f.address = m.text("M_Lxdz").trimmed();
    f.coach = m.text("M_Jsjl").trimmed();
    f.consultant = m.text("M_Hjgw").trimmed();
    f.need = m.text("M_Jsxq").trimmed();
    f.source = m.text("M_Xxly").trimmed();
    f.remark = m.text("M_Bz");
    f.innerCard = m.text("M_Idkh").trimmed();
    f.openId = m.text("OpenID").trimmed();
    f.nickName = m.text("NickName").trimmed();
    return true;
}

bool checkVisitsAndDays(int visits, int days, Outcome &out)
{
    if (visits < -1 || days < -1)
        return out.refuse(QStringLiteral("有效次数和有效天数不能小于-1（-1为不限）！"));
    if (visits > rules::kMaxCount || days > rules::kMaxCount)
        return out.refuse(rules::countRefusal(QStringLiteral("有效次数和有效天数")));
    return true;
}

// The references a member row makes: an ID-card number used by nobody
// else and an introducer who is a member.
bool checkReferences(Database &db, const MemberFields &f, Outcome &out)
{
    if (!f.innerCard.isEmpty()) {
        QVariant other;
        if (!db.value(QStringLiteral("SELECT M_Hykh FROM Member WHERE M_Idkh = ? AND M_Hykh <> ? LIMIT 1"), {f.innerCard, f.card}, &other, &out.error))
            return false;
        if (other.isValid())
            return out.refuse(QStringLiteral("ID卡号[%1]已被会员[%2]使用！").arg(f.innerCard, other.toString()));
    }
    if (!f.introducer.isEmpty()) {
        QVariant n;
        if (!db.value(QStringLiteral("SELECT count(*) FROM Member WHERE M_Hykh = ?"), {f.introducer}, &n, &out.error))
            return false;
        if (n.toInt() == 0)
            return out.refuse(QStringLiteral("介绍人[%1]不存在！").arg(f.introducer));
    }
    return true;
}

// A long-term locker rental booked with the new member, as every rental is
// booked (the locker module); the order number was checked with the
// member's payment.
bool rentLocker(Database &db, const Booker &b, const Packet &lockerPacket, const QString &card, const QString &defaultMethod,
                const QString &orderNo, Outcome &out)
{
    if (lockerPacket.rows.isEmpty())
        return true;
    if (lockerPacket.rows.size() > 1)
        return out.refuse(QStringLiteral("一次只能出租一个衣柜！"));
    lockers::Rental r = lockers::rentalFrom(lockerPacket);
    if (!r.card.isEmpty() && r.card.compare(card, Qt::CaseInsensitive) != 0)
        return out.refuse(QStringLiteral("衣柜租用会员[%1]与会员卡号[%2]不一致！").arg(r.card, card));
    if (r.kind != 0)
        return out.refuse(QStringLiteral("添加会员时只能长期租用衣柜！"));
    r.card = card;
    if (r.method.isEmpty())
        r.method = defaultMethod;
    if (r.chainId.isEmpty())
        r.chainId = b.chainId;
    r.orderNo = orderNo;
    return lockers::rent(db, b, r, out);
}

struct CardType {
    QString name;
    bool active = false;
    bool found = false;
};

bool readCardType(Database &db, const QString &id, CardType &t, Outcome &out)
{
    Packet p;
    if (!db.query(QStringLiteral("SELECT Hylx_Mc, Hylx_zt FROM Hylx WHERE Hylx_ID = ?"), {id}, &p, &out.error))
        return false;
    t.found = !p.rows.isEmpty();
    if (t.found) {
        t.name = p.rows.first().value(0).toString();
        t.active = p.rows.first().value(1).toInt() != 0;
    }
    return true;
}

bool createMember(MethodContext &c, const args::Update_Member &a, const RowView &m, const MemberFields &f, const Booker &b,
                  QString &openDate, QString &expiry, Outcome &out)
{
    Database &db = c.db;
    QVariant exists;
    if (!db.value(QStringLiteral("SELECT count(*) FROM Member WHERE M_Hykh = ?"), {f.card}, &exists, &out.error))
        return false;
    if (exists.toInt() > 0)
        return out.refuse(QStringLiteral("会员卡号[%1]已经存在，请重新输入！").arg(f.card));

    const QString typeId = m.text("M_Hylx").trimmed();
    CardType type;
    if (typeId.isEmpty())
        return out.refuse(QStringLiteral("会员类型不能为空，请重新输入！"));
    if (!readCardType(db, typeId, type, out))
        return false;
    if (!type.found)
        return out.refuse(QStringLiteral("会员类型[%1]不存在！").arg(typeId));
    if (!type.active)
        return out.refuse(QStringLiteral("会员类型[%1]已停用！").arg(type.name));
    QString typeName = m.text("M_Hylxmc").trimmed();
    if (typeName.isEmpty())
        typeName = type.name;
    if (!checkReferences(db, f, out))
        return false;

    const QString orderNo = m.text("fkbz").trimmed();
    if (!checkOrderUnbooked(db, orderNo, out))
        return false;

    int visits = m.integer("M_Cs", -1);
    int days = m.integer("M_Ts", -1);
    const QString today = c.today();
    if (a.Kkrq().trimmed() == packets::memberImportMarker()) {
        // An imported card keeps the dates and visits it had elsewhere; its
        // days are what lies between them.
        openDate = m.text("Dr_Kkrq").trimmed();
        expiry = m.text("Dr_Dqrq").trimmed();
        if ((!openDate.isEmpty() && !isDate(openDate)) || (!expiry.isEmpty() && !isDate(expiry)))
            return out.refuse(QStringLiteral("导入的开卡时间或到期时间不是正确的日期！"));
        if (!expiry.isEmpty() && openDate.isEmpty())
            openDate = f.joinDate;
        if (!expiry.isEmpty() && expiry < openDate)
            return out.refuse(QStringLiteral("到期日期不能早于开卡日期！"));
        days = expiry.isEmpty() ? -1 : daysBetween(openDate, expiry);
        visits = m.has("Dr_Cs") ? m.integer("Dr_Cs", -1) : -1;
        if (visits == 0)
            visits = -1;
    } else {
        switch (m.integer("kkzt")) {
        case packets::OpenAtFirstCheckIn: openDate.clear(); break;
        case packets::OpenToday: openDate = today; break;
        case packets::OpenOnJoinDate: openDate = f.joinDate; break;
        default: return out.refuse(QStringLiteral("开卡模式不正确！"));
        }
        expiry = !openDate.isEmpty() && days >= 0 ? plusDays(openDate, days) : QString();
        if (isDate(openDate) && days >= 0 && expiry.isEmpty())
            return out.refuse(beyondCalendarRefusal(QStringLiteral("开卡日期"), openDate));
    }
    if (!checkVisitsAndDays(visits, days, out))
        return false;

    const double due = m.money("Ysje");
    const double paid = m.money("Ssje");
    const double discount = m.money("Yhje");
    const double balance = m.money("M_Money");
    const double spent = m.number("M_Xfje");
    const std::pair<const char *, double> amounts[] = {
        {"应收金额", due}, {"实收金额", paid}, {"优惠金额", discount}, {"储值金额", balance}, {"累计消费", spent}};
    for (const auto &[what, v] : amounts)
        if (!isAmount(v))
            return out.refuse(packets::amountRefusal(QString::fromUtf8(what)));
    // An overpayment's surplus is a negative discount; every other amount
    // of a new card is money in.
    for (double v : {due, paid, balance, spent})
        if (v < 0)
            return out.refuse(QStringLiteral("金额不能为负数！"));
    if (!rules::discountFits(Money::fromDouble(due), Money::fromDouble(paid), Money::fromDouble(discount)))
        return out.refuse(rules::discountRefusal());
    const QString method = m.text("M_Fkfs").trimmed();
    if (paid != 0 && method.isEmpty())
        return out.refuse(QStringLiteral("付款方式不能为空，请重新输入！"));
    // A new member's points are written as sent: none below zero. (An
    // edit sends the stored points back and never writes them.)
    static constexpr packets::CountBound kNewPoints{"Update_Member", "v0", "M_Jf", 0, packets::kMaxPoints, "会员积分"};
    const int points = m.integer("M_Jf");
    if (points < kNewPoints.least)
        return out.refuse(packets::countBoundRefusal(kNewPoints, points));
    QString chain = m.text("Chain_ID").trimmed();

    if (!db.exec(QStringLiteral(
                     "INSERT INTO Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Fkfs, M_Lxdh, M_Mm, M_Jf, "
                     "M_Zjhm, M_Xb, M_Lxdz, M_Money, M_Jsjl, M_Hjgw, M_Jsxq, M_Ygbh, M_JsrID, M_JsrMc, M_Xxly, M_Bz, "
                     "M_Kkrq, M_Dqrq, M_Idkh, M_zt, M_Srzt, M_Csrq, M_Xfje, M_Skcs, Chain_ID, M_Ssje, OpenID, NickName) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                     "?, ?, ?, ?)"),
                 {f.card, f.name, f.initials, typeId, visits, days, f.joinDate, method, f.phone, f.password, points,
                  f.idNumber, f.sex, f.address, balance, f.coach, f.consultant, f.need, f.introducer, f.introducerName,
                  f.source, f.remark, openDate, expiry, f.innerCard, statusFor(0, expiry, today), f.birthdayCalendar,
                  f.birthday, spent, chain, paid, f.openId, f.nickName},
                 &out.error))
        return false;

    // One scanned payment covers the membership and the locker; its order
    // number is booked on the first payment row the save writes.
    QString lockerOrderNo = orderNo;
    if (due != 0 || paid != 0 || discount != 0) {
        if (method == packets::storedValuePayment() && !chargeStoredValue(db, f.card, paid, out))
            return false;
        if (!addMembershipPayment(db, b, f.card, typeName, due, paid, discount, method, kJoinRemark, out))
            return false;
        Payment p;
        p.card = f.card;
        p.kind = JournalKind::Membership;
        p.paid = paid;
        p.discount = discount;
        p.method = method;
        p.remark = kJoinRemark;
        p.orderNo = orderNo;
        p.points = points;
        if (!addPaymentJournal(db, b, p, nullptr, out))
            return false;
        lockerOrderNo.clear();
    }
    return rentLocker(db, b, a.v1(), f.card, method, lockerOrderNo, out)
        && bookCommissions(db, b, a.v2(), f.card, typeName, QStringLiteral("添加会员"), out)
        && awardIntroducerPoints(db, b, f.introducer, f.card, paid, out);
}

// A change of the member's record. Money, points, payments, the card type
// and the locker stay as they are; so do an opened card's visits and days.
bool editMember(MethodContext &c, const args::Update_Member &a, const RowView &m, const MemberFields &f, const Booker &b,
                QString &openDate, QString &expiry, Outcome &out)
{
    Database &db = c.db;
    Packet cur;
    if (!db.query(QStringLiteral("SELECT M_Kkrq, M_Dqrq, M_Cs, M_Ts, M_zt, M_Hylx, M_Mm FROM Member WHERE M_Hykh = ?"),
                  {f.card}, &cur, &out.error))
        return false;
    if (cur.rows.isEmpty())
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(f.card));
    const PacketRow &row = cur.rows.first();
    const QString oldOpen = row.value(0).toString();
    const QString oldExpiry = row.value(1).toString();
    int visits = row.value(2).toInt();
    int days = row.value(3).toInt();
    const int oldStatus = row.value(4).toInt();
    // An edit that typed no new password sends back the one it read; the
    // member may have changed it at another desk since.
    const QString password =
        m.has("Old_Mm") && m.text("Old_Mm") == m.text("M_Mm") ? row.value(6).toString() : f.password;

    if (!a.v1().rows.isEmpty())
        return out.refuse(QStringLiteral("修改会员信息时不能出租衣柜，请使用衣柜出租功能！"));
    // Nothing is paid here, so an order number would be money left unbooked.
    if (!m.text("fkbz").trimmed().isEmpty())
        return out.refuse(QStringLiteral("修改会员信息时不收取费用，不能带付款单号！"));
    if (!checkReferences(db, f, out))
        return false;

    const QString sentOpen = m.text("M_Kkrq").trimmed();
    if (!sentOpen.isEmpty() && !isDate(sentOpen))
        return out.refuse(QStringLiteral("开卡日期[%1]不是正确的日期！").arg(sentOpen));
    const int storedVisits = visits, storedDays = days;
    if (oldOpen.isEmpty()) {
        // Not yet opened: the visits and days may still change. The edit
        // may have been opened before a renewal or a check-in elsewhere, so
        // a count goes back only when the edit changed it, and only over
        // the value it read. A packet that does not say what it read comes
        // from an older desk: a change of a count from there is refused
        // (it cannot be told from one made over another desk's renewal).
        const int readVisits = m.integer("Old_Cs", -2), readDays = m.integer("Old_Ts", -2);
        const int sentVisits = m.integer("M_Cs", visits), sentDays = m.integer("M_Ts", days);
        if ((readVisits < -1 && sentVisits != visits) || (readDays < -1 && sentDays != days))
            return out.refuse(rules::outdatedDeskRefusal(QStringLiteral("修改会员")));
        const bool visitsEdited = readVisits >= -1 && sentVisits != readVisits;
        const bool daysEdited = readDays >= -1 && sentDays != readDays;
        if ((visitsEdited && visits != readVisits) || (daysEdited && days != readDays))
            return out.refuse(QStringLiteral("会员的有效次数或有效天数已经改变，请重新打开后再修改！"));
        if (visitsEdited)
            visits = sentVisits;
        if (daysEdited)
            days = sentDays;
        if (!checkVisitsAndDays(visits, days, out))
            return false;
    }
    openDate = oldOpen;
    expiry = oldExpiry;
    bool datesChanged = false;
    if (!sentOpen.isEmpty() && sentOpen != oldOpen) {
        // The expiry moves by the days the open date moved, so that days
        // added since the opening (a leave, a renewal) stay; a card not yet
        // opened, or without an expiry, gets the open date plus its days. A
        // card without a day limit keeps the expiry it has.
        openDate = sentOpen;
        if (days >= 0) {
            expiry = isDate(oldOpen) && isDate(oldExpiry) ? plusDays(oldExpiry, daysBetween(oldOpen, openDate))
                                                          : plusDays(openDate, days);
            if (expiry.isEmpty())
                return out.refuse(beyondCalendarRefusal(QStringLiteral("开卡日期"), openDate));
        }
        datesChanged = true;
    }
    const int status = datesChanged ? statusFor(oldStatus, expiry, c.today()) : oldStatus;

    if (!db.exec(QStringLiteral("UPDATE Member SET M_Hymc = ?, M_Mcjm = ?, M_Cs = ?, M_Ts = ?, M_Jrrq = ?, M_Lxdh = ?, "
                                "M_Mm = ?, M_Zjhm = ?, M_Xb = ?, M_Lxdz = ?, M_Jsjl = ?, M_Hjgw = ?, M_Jsxq = ?, "
                                "M_JsrID = ?, M_JsrMc = ?, M_Xxly = ?, M_Bz = ?, M_Idkh = ?, M_Srzt = ?, M_Csrq = ?, "
                                "M_Kkrq = ?, M_Dqrq = ?, M_zt = ?, OpenID = ?, NickName = ? "
                                "WHERE M_Hykh = ? AND coalesce(M_Cs, 0) = ? AND coalesce(M_Ts, 0) = ? "
                                "AND coalesce(M_Kkrq, '') = ? AND coalesce(M_Dqrq, '') = ?"),
                 {f.name, f.initials, visits, days, f.joinDate, f.phone, password, f.idNumber, f.sex, f.address, f.coach,
                  f.consultant, f.need, f.introducer, f.introducerName, f.source, f.remark, f.innerCard,
                  f.birthdayCalendar, f.birthday, openDate, expiry, status, f.openId, f.nickName, f.card, storedVisits,
                  storedDays, oldOpen, oldExpiry},
                 &out.error))
        return false;
    if (db.changes() != 1)
        return out.refuse(QStringLiteral("会员的有效次数或有效天数已经改变，请重新打开后再修改！"));

    CardType type;
    if (!readCardType(db, row.value(5).toString(), type, out))
        return false;
    return bookCommissions(db, b, a.v2(), f.card, type.name, QStringLiteral("修改会员"), out);
}

} // namespace

int handlers::Update_Member(MethodContext &c, args::Update_Member &a)
{
    const Packet &member = a.v0();
    if (member.rows.size() != 1)
        return a.fail(QStringLiteral("会员数据包应有且只有一行！"));
    const RowView m(member);
    const bool create = m.boolean("zt");

    Outcome out;
    MemberFields f;
    if (!readMemberFields(m, c.today(), create, f, out))
        return a.fail(out.refusal);

    Booker b;
    b.operatorName = signedin::bookedOperator(c, m.text("U_Name"));
    b.chainId = m.text("Chain_ID").trimmed();
    b.now = c.nowText();

    QString openDate, expiry;
    const bool ok = create ? createMember(c, a, m, f, b, openDate, expiry, out) : editMember(c, a, m, f, b, openDate, expiry, out);
    if (!ok) {
        if (!out.refusal.isEmpty())
            return a.fail(out.refusal);
        const QString why = out.error;
        c.log(QStringLiteral("Update_Member failed: %1").arg(maskErrorText(why)));
        return a.fail(QStringLiteral("保存会员信息失败：") + why);
    }
    a.setKkrq(openDate);
    a.setDqrq(expiry);
    return 0;
}

