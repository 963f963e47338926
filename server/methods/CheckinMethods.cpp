// The front desk's and the door's check-in: the member's notice text, the
// leave and time-window checks the clients ask before a check-in, and
// Update_HySk, which re-checks everything itself, records the visit and
// counts it. The clients' checks are a courtesy; the server decides.
//
// Concurrency: every check-in runs in one transaction that takes the write
// lock before its first read (BEGIN IMMEDIATE), so two desks swiping one
// member at once are served one after the other and never share a visit
// or slip inside one minimum interval. Counters move in SQL.

#include "contract/Rules.h"
#include "contract/packets/CheckinPacket.h"
#include "server/MethodArgs.h"
#include "server/methods/CardOpening.h"
#include "server/methods/LockerBooking.h"
#include "server/methods/RowView.h"
#include "server/methods/SignedIn.h"

#include <optional>

#include <QDate>
#include <cmath>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTemporaryLocker = QStringLiteral("临时租用");

// What the check rules need of a member and the member's card type.
struct MemberState {
    bool found = false;
    int status = 0;       // M_zt: 0 usable, 1 expired, 2 disabled
    int visitsLeft = 0;   // M_Cs: -1 unlimited
    QString openDate;     // M_Kkrq
    QString expiry;       // M_Dqrq
    QString cardType;     // M_Hylx
    QString lockerNo;     // M_Ygbh
    bool limited = false; // Hylx_Sd
    int limitKind = 0;    // Hylx_Sdzt: 1 daily window, 2 weekdays
    QString from, to;     // Hylx_Sd_Rq1 / Rq2, "hh:mm"
    QString weekdays;     // Hylx_Sd_Rq3, Monday first
    int perDay = 0;       // Hylx_Sd_Cs: 0 = no limit
    int firstN = 0;       // Hylx_Mtdjhy
    int firstNPoints = 0; // Hylx_Mtdjhy_jf
};

bool loadMember(Database &db, const QString &card, MemberState *m, QString *error)
{
    Packet p;
    if (!db.query(QStringLiteral(
                      "SELECT M_zt, M_Cs, M_Kkrq, M_Dqrq, M_Hylx, M_Ygbh, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, "
                      "Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_Mtdjhy, Hylx_Mtdjhy_jf "
                      "FROM Member LEFT JOIN Hylx ON Hylx.Hylx_ID = Member.M_Hylx WHERE M_Hykh = ?"),
                  {card}, &p, error))
        return false;
    *m = MemberState();
    if (p.rows.isEmpty())
        return true;
    const PacketRow &r = p.rows.first();
    m->found = true;
    m->status = r[0].toInt();
    m->visitsLeft = r[1].toInt();
    m->openDate = r[2].toString();
    m->expiry = r[3].toString();
    m->cardType = r[4].toString();
    m->lockerNo = r[5].toString();
    m->limited = r[6].toInt() != 0;
    m->limitKind = r[7].toInt();
    m->from = r[8].toString().trimmed();
    m->to = r[9].toString().trimmed();
    m->weekdays = r[10].toString().trimmed();
    m->perDay = r[11].toInt();
    m->firstN = r[12].toInt();
    m->firstNPoints = r[13].toInt();
    return true;
}

QString notFound(const QString &card)
{
    return QStringLiteral("会员卡号“%1”不存在！").arg(card);
}

QString nextDay(const QString &day)
{
    return QDate::fromString(day, kDateFormat).addDays(1).toString(kDateFormat);
}

// A leave keeps the member out from its first day up to the day before its
// end; the end day itself is usable, as the leave dialogs tell the operator.
bool leaveEndingAfter(Database &db, const QString &card, const QString &today, QString *leaveEnd, QString *error)
{
    leaveEnd->clear();
    QVariant end;
    if (!db.value(QStringLiteral("SELECT Hyqj_End FROM Hyqj WHERE Hyqj_Hykh = ? AND Hyqj_Begin <> '' "
                                 "AND Hyqj_Begin <= ? AND Hyqj_End > ? ORDER BY Hyqj_End DESC LIMIT 1"),
                  {card, today, today}, &end, error))
        return false;
    if (end.isValid())
        *leaveEnd = end.toString();
    return true;
}


// The member's entries on one day; nullopt when the count failed.
std::optional<int> entriesOn(Database &db, const QString &card, const QString &day, QString *error)
{
    QVariant n;
    if (!db.value(QStringLiteral("SELECT count(*) FROM Member_Sk WHERE M_Hykh = ? AND Sk_Zt = 0 AND Sk_Rq >= ? AND Sk_Rq < ?"),
                  {card, day, nextDay(day)}, &n, error))
        return std::nullopt;
    return n.toInt();
}

// The card type's time limit at `now`: empty when the card may be used,
// else the refusal for the operator. Only a limit of a known kind counts,
// as the member panel shows any other as "无".
bool windowRefusal(Database &db, const QString &card, const MemberState &m, const QDateTime &now, QString *refusal,
                   QString *error)
{
    refusal->clear();
    if (!m.limited)
        return true;
    if (m.limitKind == 1) {
        const QString t = now.toString(QStringLiteral("hh:mm"));
        const QString from = m.from.isEmpty() ? QStringLiteral("00:00") : m.from.left(5);
        const QString to = m.to.isEmpty() ? QStringLiteral("23:59") : m.to.left(5);
        // A window whose end lies before its start runs over midnight.
        const bool inside = from <= to ? (from <= t && t <= to) : (t >= from || t <= to);
        if (!inside) {
            *refusal = QStringLiteral("该会员卡的使用时段为每天%1至%2，现在不能登记！").arg(from, to);
            return true;
        }
    } else if (m.limitKind == 2) {
        if (m.weekdays.isEmpty())
            return true;
        const int day = now.date().dayOfWeek(); // 1 = Monday
        if (m.weekdays.size() < day || m.weekdays.at(day - 1) != QLatin1Char('1')) {
            const QString days = rules::weekdayNames(m.weekdays).join(QStringLiteral("、"));
            *refusal = days.isEmpty() ? QStringLiteral("该会员卡没有可以使用的日期，不能登记！")
                                      : QStringLiteral("该会员卡只能在星期%1使用，今天不能登记！").arg(days);
            return true;
        }
    } else {
        return true;
    }
    if (m.perDay > 0) {
        const std::optional<int> used = entriesOn(db, card, now.toString(kDateFormat), error);
        if (!used)
            return false;
        if (*used >= m.perDay)
            *refusal = QStringLiteral("该会员卡每天最多可使用%1次，今天已经登记%2次，不能再登记！").arg(m.perDay).arg(*used);
    }
    return true;
}

// With entry-and-exit recording a member is inside from today's entry
// until the exit closes it: the newest visit row is an open entry of
// today. *entryId receives that row's ID.
bool insideToday(Database &db, const QString &card, const QString &today, bool *inside, QVariant *entryId,
                 QString *error)
{
    *inside = false;
    Packet last;
    if (!db.query(QStringLiteral("SELECT ID, Sk_Zt, Tc_Zt, Sk_Rq FROM Member_Sk WHERE M_Hykh = ? ORDER BY ID DESC LIMIT 1"),
                  {card}, &last, error))
        return false;
    if (last.rows.isEmpty())
        return true;
    const PacketRow &r = last.rows.first();
    *inside = r[1].toInt() == 0 && r[2].toInt() == 0 && r[3].toString().left(10) == today;
    if (entryId)
        *entryId = r[0];
    return true;
}

// The checks the clients ask before a swipe answer for what the swipe
// will be: when the studio records exits (the stored setting) and the
// member is inside, the swipe is the exit, which no leave, window or
// daily count stops.
bool exitRecordingOn(Database &db, bool *on, QString *error)
{
    QVariant recording;
    if (!db.value(QStringLiteral("SELECT Xtcs_Hytcsk FROM Xtcs LIMIT 1"), {}, &recording, error))
        return false;
    *on = recording.isValid() && recording.toInt() != 0;
    return true;
}

bool swipeIsExit(Database &db, const QString &card, const QString &today, bool *exit, QString *error)
{
    *exit = false;
    bool recording = false;
    if (!exitRecordingOn(db, &recording, error))
        return false;
    if (!recording)
        return true;
    return insideToday(db, card, today, exit, nullptr, error);
}

QString statusRefusal(const MemberState &m, const QString &today)
{
    switch (m.status) {
    case 0: break;
    case 1: return QStringLiteral("该会员卡已经到期，不能登记！");
    case 2: return QStringLiteral("该会员卡已经禁用，不能登记！");
    default: return packets::checkinNotUsableText();
    }
    // The expiry day itself is still usable.
    if (!m.expiry.isEmpty() && m.expiry.left(10) < today)
        return QStringLiteral("该会员卡已于%1到期，不能登记！").arg(m.expiry.left(10));
    if (m.visitsLeft == 0 || m.visitsLeft < -1)
        return QStringLiteral("该会员卡的剩余次数已经用完，不能登记！");
    return QString();
}

// ---------------------------------------------------------------------------

} // namespace

// Reminders about the member's card, debts and locker, one sentence each;
// empty when there is nothing to say. The locker text is the one the panel
// shows: a date, "临时租用" or empty.
int handlers::Get_Tsxx(MethodContext &c, args::Get_Tsxx &a)
{
    const QString card = a.hykh().trimmed();
    const QString lockerEnd = a.Ygdq().trimmed();
    a.setTsxx(QString());
    QString error;
    Packet p;
    if (!c.db.query(QStringLiteral("SELECT M_Dqrq, M_Cs, "
                                   "(SELECT coalesce(sum(Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje), 0) FROM Hylxjfjl "
                                   " WHERE Hylxjfjl_M_Hykh = Member.M_Hykh) "
                                   "FROM Member WHERE M_Hykh = ?"),
                    {card}, &p, &error))
        return a.fail(QStringLiteral("读取提醒信息失败：") + error);
    if (p.rows.isEmpty())
        return a.fail(notFound(card));
    Packet settings;
    if (!c.db.query(QStringLiteral("SELECT Xtcs_Hydqtx, Xtcs_Ygdqtx FROM Xtcs LIMIT 1"), {}, &settings, &error))
        return a.fail(QStringLiteral("读取系统参数失败：") + error);
    const int cardLead = settings.rows.isEmpty() ? 0 : settings.rows.first().value(0).toInt();
    const int lockerLead = settings.rows.isEmpty() ? 0 : settings.rows.first().value(1).toInt();

    const QDate today = c.now().date();
    const PacketRow &r = p.rows.first();
    QString notice;

    // "Ends within N days" counts the end day itself: 0 days is today.
    auto dueText = [&](const QString &what, const QString &endText, int lead) {
        const QDate end = QDate::fromString(endText.left(10), kDateFormat);
        if (!end.isValid())
            return;
        const qint64 days = today.daysTo(end);
        if (days < 0)
            notice += QStringLiteral("%1已于%2到期！").arg(what, end.toString(kDateFormat));
        else if (days == 0)
            notice += QStringLiteral("%1今天到期！").arg(what);
        else if (days <= lead)
            notice += QStringLiteral("%1将于%2到期，还有%3天！").arg(what, end.toString(kDateFormat)).arg(days);
    };

    dueText(QStringLiteral("会员卡"), r[0].toString(), cardLead);

    const int visits = r[1].toInt();
    if (visits == 0)
        notice += QStringLiteral("会员卡的剩余次数已经用完！");
    else if (visits > 0 && visits <= 3)
        notice += QStringLiteral("会员卡只剩%1次！").arg(visits);

    const Money owed = Money::fromDouble(r[2].toDouble()).roundedToCents();
    if (owed > Money())
        notice += QStringLiteral("会员交费还欠款%1元！").arg(owed.toText());

    if (lockerEnd != kTemporaryLocker)
        dueText(QStringLiteral("衣柜"), lockerEnd, lockerLead);

    a.setTsxx(notice);
    return 0;
}

// qjzt comes back true when the member may check in today.
int handlers::Select_Hyqj(MethodContext &c, args::Select_Hyqj &a)
{
    const QString card = a.hykh().trimmed();
    a.setQjzt(false);
    QString error;
    QVariant exists;
    if (!c.db.value(QStringLiteral("SELECT 1 FROM Member WHERE M_Hykh = ?"), {card}, &exists, &error))
        return a.fail(QStringLiteral("读取请假信息失败：") + error);
    if (!exists.isValid())
        return a.fail(notFound(card));
    bool exit = false;
    if (!swipeIsExit(c.db, card, c.today(), &exit, &error))
        return a.fail(QStringLiteral("读取请假信息失败：") + error);
    QString end;
    if (!exit && !leaveEndingAfter(c.db, card, c.today(), &end, &error))
        return a.fail(QStringLiteral("读取请假信息失败：") + error);
    a.setQjzt(end.isEmpty());
    return 0;
}

// Yxsd comes back true when the card may be used now; otherwise Tsxx holds
// the refusal for the operator.
int handlers::Select_Yxsd(MethodContext &c, args::Select_Yxsd &a)
{
    const QString card = a.hykh().trimmed();
    a.setYxsd(false);
    a.setTsxx(QString());
    QString error;
    MemberState m;
    if (!loadMember(c.db, card, &m, &error))
        return a.fail(QStringLiteral("读取会员类型失败：") + error);
    if (!m.found)
        return a.fail(notFound(card));
    bool exit = false;
    if (!swipeIsExit(c.db, card, c.today(), &exit, &error))
        return a.fail(QStringLiteral("读取会员登记记录失败：") + error);
    QString refusal;
    if (!exit && !windowRefusal(c.db, card, m, c.now(), &refusal, &error))
        return a.fail(QStringLiteral("读取会员登记记录失败：") + error);
    a.setYxsd(refusal.isEmpty());
    a.setTsxx(refusal);
    return 0;
}

namespace {

// Releases the member's temporary lockers as a return at the door books
// it (the locker module): the locker is free again, the member holds none,
// the rental journal gets the return row and the deposit goes back in cash.
bool releaseTemporaryLockers(MethodContext &c, const QString &card, const QString &operatorName, const QString &branch,
                             QString *error)
{
    lockers::Booker b;
    b.operatorName = operatorName;
    b.chainId = branch;
    b.now = c.nowText();
    lockers::Outcome out;
    if (lockers::releaseTemporary(c.db, b, card, out))
        return true;
    *error = out.refusal.isEmpty() ? out.error : out.refusal;
    return false;
}

// One check-in from the packet of CDS_Jsdj. With entry-and-exit recording
// on in the stored settings, a member who is inside (the newest row is today's entry, not yet
// closed) records an exit instead: no visit or window rule refuses it, the
// entry is closed and a temporary locker is given back.
} // namespace

int handlers::Update_HySk(MethodContext &c, args::Update_HySk &a)
{
    const Packet &p = a.v0();
    const RowView r(p);
    const QString card = r.text("M_Hykh").trimmed();
    if (p.rows.isEmpty() || card.isEmpty())
        return a.fail(QStringLiteral("登记数据不完整，没有会员卡号！"));
    const QString coach = r.text("Sk_Jsjl");
    const QString operatorName = signedin::bookedOperator(c, r.text("U_Name"));
    const QString branchName = r.text("Chain_Name");
    const QString branch = r.text("Chain_ID");
    const QString source = r.text("Sk_Bz");

    // One clock reading for the whole check-in.
    const QDateTime now = c.now();
    const QString nowText = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString today = now.toString(kDateFormat);
    const QString tomorrow = nextDay(today);

    QString error;
    QString refusal;
    bool exited = false;
    // The session holds the write lock from before the first read, so two
    // desks swiping one card cannot both pass the checks.
    const bool ok = [&] {
        MemberState m;
        if (!loadMember(c.db, card, &m, &error))
            return false;
        if (!m.found) {
            refusal = notFound(card);
            return false;
        }

        // The minimum interval holds for every swipe, entry or exit, so a
        // card read twice at the door neither counts twice nor checks out.
        // The interval must be more than the minutes set: exactly that many
        // is still too soon.
        QVariant minutesValue;
        if (!c.db.value(QStringLiteral("SELECT Xtcs_Sksj FROM Xtcs LIMIT 1"), {}, &minutesValue, &error))
            return false;
        const int minutes = minutesValue.toInt();
        if (minutes > 0) {
            const QString cutoff = now.addSecs(-60 * qint64(minutes)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVariant recent;
            if (!c.db.value(QStringLiteral("SELECT Sk_Rq FROM Member_Sk WHERE M_Hykh = ? AND Sk_Rq >= ? "
                                           "ORDER BY Sk_Rq DESC LIMIT 1"),
                            {card, cutoff}, &recent, &error))
                return false;
            if (recent.isValid()) {
                refusal = QStringLiteral("同一会员刷卡间隔必须超过%1分钟，上次刷卡时间为%2，请稍后再刷！").arg(minutes).arg(recent.toString());
                return false;
            }
        }

        // Entry and exit by the stored setting, as the pre-checks read it,
        // whatever the sending client had loaded into the packet.
        bool exitRecording = false;
        if (!exitRecordingOn(c.db, &exitRecording, &error))
            return false;
        if (exitRecording) {
            bool inside = false;
            QVariant entryId;
            if (!insideToday(c.db, card, today, &inside, &entryId, &error))
                return false;
            if (inside) {
                exited = true;
                return c.db.exec(QStringLiteral("UPDATE Member_Sk SET Tc_Rq = ?, Tc_Zt = 1 WHERE ID = ?"),
                                 {nowText, entryId}, &error)
                    && c.db.exec(QStringLiteral("INSERT INTO Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, "
                                                "U_Name, Sk_Jsjl, Sk_Bz) VALUES (?, ?, ?, 1, 1, ?, ?, ?, ?, ?)"),
                                 {card, nowText, nowText, branchName, branch, operatorName, coach, source}, &error)
                    && releaseTemporaryLockers(c, card, operatorName, branch, &error);
            }
        }

        // An entry: every rule again, whatever the client checked.
        refusal = statusRefusal(m, today);
        if (!refusal.isEmpty())
            return false;
        QString leaveEnd;
        if (!leaveEndingAfter(c.db, card, today, &leaveEnd, &error))
            return false;
        if (!leaveEnd.isEmpty()) {
            refusal = packets::checkinOnLeaveText();
            return false;
        }
        if (!windowRefusal(c.db, card, m, now, &refusal, &error))
            return false;
        if (!refusal.isEmpty())
            return false;

        // The daily points go to the first N members of the card type to
        // check in today; a member's second entry of the day earns nothing.
        bool earnsPoints = false;
        if (m.firstN > 0 && m.firstNPoints > 0) {
            const std::optional<int> mine = entriesOn(c.db, card, today, &error);
            if (!mine)
                return false;
            if (*mine == 0) {
                // Counting stops at N: the cost stays that of the first N
                // members, however busy the day.
                QVariant others;
                if (!c.db.value(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT s.M_Hykh FROM Member_Sk s "
                                               "JOIN Member b ON b.M_Hykh = s.M_Hykh WHERE s.Sk_Rq >= ? AND s.Sk_Rq < ? "
                                               "AND s.Sk_Zt = 0 AND b.M_Hylx = ? AND s.M_Hykh <> ? LIMIT ?)"),
                                {today, tomorrow, m.cardType, card, m.firstN}, &others, &error))
                    return false;
                earnsPoints = others.toInt() < m.firstN;
            }
        }

        if (!c.db.exec(QStringLiteral("INSERT INTO Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID, U_Name, "
                                      "Sk_Jsjl, Sk_Bz) VALUES (?, ?, '', 0, 0, ?, ?, ?, ?, ?)"),
                       {card, nowText, branchName, branch, operatorName, coach, source}, &error))
            return false;
        if (!c.db.exec(QStringLiteral("UPDATE Member SET M_Skcs = M_Skcs + 1, "
                                      "M_Cs = CASE WHEN M_Cs = -1 THEN -1 ELSE M_Cs - 1 END "
                                      "WHERE M_Hykh = ? AND (M_Cs = -1 OR M_Cs > 0)"),
                       {card}, &error))
            return false;
        if (c.db.changes() != 1) {
            refusal = QStringLiteral("该会员卡的剩余次数已经用完，不能登记！");
            return false;
        }
        // A card that opens at the first check-in opens today; its expiry
        // follows from its days (none for unlimited days).
        bool opened = false;
        if (m.openDate.isEmpty() && !cardopening::openCard(c.db, card, today, &opened, &error))
            return false;
        if (earnsPoints
            && !(c.db.exec(QStringLiteral("UPDATE Member SET %1 WHERE M_Hykh = ?").arg(membership::addPointsSql()),
                           {m.firstNPoints, card}, &error)
                 && c.db.exec(QStringLiteral("INSERT INTO Member_jfjl (Member_jfjl_Hykh, Member_jfjl_Rq, Member_jfjl_Add, "
                                             "Member_jfjl_Mod, Member_jfjl_Bz, U_Name, Chain_ID) VALUES (?, ?, ?, 0, ?, ?, ?)"),
                              {card, nowText.left(16), m.firstNPoints,
                               QStringLiteral("每天前%1名健身登记奖励积分").arg(m.firstN), operatorName, branch},
                              &error)))
            return false;
        return true;
    }();

    if (!refusal.isEmpty())
        return a.fail(refusal);
    if (!ok) {
        c.log(QStringLiteral("check-in of %1 failed: %2").arg(card, maskErrorText(error)));
        return a.fail(QStringLiteral("健身登记失败：") + error);
    }
    a.setMessage(exited ? packets::checkinExitText() : packets::checkinEntryText());
    return 0;
}

