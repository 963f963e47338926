/*
 * Holds the front desk's member work apart from its widgets: building and running the look-up,
 * turning a row into panel texts, timing card swipes and recording a visit. A looked-up row
 * becomes panel values, and a check-in takes its own copy of the fields it needs from them. Reads
 * can be planned ahead, so planner and reader share one function for each SQL text. RunCheckin()
 * ties the parts together: it checks, asks, saves and reports through a CheckinUi, and nothing is
 * recorded until its checks and the confirmation have passed.
 */
#include "members/logic/FrontDeskLogic.h"
#include "members/logic/MoneyLogic.h"
#include "core/net/ReadsAhead.h"
#include "core/net/BusyCursor.h"

#include "contract/JournalKind.h"
#include "contract/Rules.h"
#include "contract/packets/CheckinPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/public/ShellHooks.h"
#include "core/public/U_Record.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "core/state/AppState.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QDir>

namespace frontdesk {

// ---- look-up -----------------------------------------------------------------------

LookupSettings LookupSettings::fromGlobals()
{
    // Copies the global settings at the time of the call, so BuildHyxxSql() depends on its
    // arguments alone.
    LookupSettings s;
    s.useId = Xtcs_UseID;
    s.useIdCx = Xtcs_UseIDcx;
    s.hyskMhcx = Xtcs_Hyskmhcx;
    s.cxLxdh = Xtcs_Cxlxdh;
    s.showHyxx = Xtcs_ShowHyxx;
    s.operatorId = U_ID;
    s.chainId = Chain_ID;
    return s;
}

namespace {

// Joins the columns with "or" inside brackets. Without the brackets the "or" would escape the
// conditions before it, such as the branch filter. Two columns A and B give " and (A like x or B
// like x) ".
QString likeAny(const QStringList &columns, const QString &typed)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << c + QStringLiteral(" like ") + LikeStr(typed);
    return QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QStringLiteral(") ");
}

// Starts with " and ", as likeAny() does, so the base statement must already have a where clause.
QString equals(const QString &column, const QString &value)
{
    return QStringLiteral(" and ") + column + QLatin1Char('=') + QuotedStr(value) + QLatin1Char(' ');
}

} // namespace

// Adds one search condition to the base statement. The branches are tried in order and the first
// that fits returns, so moving one changes which setting wins.
QString BuildHyxxSql(const QString &baseSql, const QString &typed, bool Mhcx, const LookupSettings &s)
{
    const QString T_Str = typed.trimmed();
    QString sql = baseSql;
    // Operator "01" searches across branches; others are held to their own branch only when
    // showHyxx is set.
    if (s.operatorId != QLatin1String("01") && s.showHyxx)
        sql += QStringLiteral(" and Member.Chain_ID=") + QuotedStr(s.chainId) + QLatin1Char(' ');

    // Despite the setting names below, a true Mhcx asks for an exact card number and overrides all
    // of them.
    if (Mhcx)
        return sql + equals(QStringLiteral("M_Hykh"), T_Str);
    // With useId alone the typed text is matched exactly against M_Idkh only, so a card number or
    // name finds nothing here.
    if (s.useId && !s.useIdCx)
        return sql + equals(QStringLiteral("M_Idkh"), T_Str);
    QStringList like = {QStringLiteral("M_Hykh"), QStringLiteral("M_Hymc"), QStringLiteral("M_Bz"), QStringLiteral("M_Mcjm")};
    if (s.cxLxdh)
        like << QStringLiteral("M_Lxdh");
    // With both ID settings on, M_Idkh joins the columns of the partial search, even when hyskMhcx
    // is off.
    if (s.useId && s.useIdCx)
        return sql + likeAny(like << QStringLiteral("M_Idkh"), typed);
    if (s.hyskMhcx)
        return sql + likeAny(like, typed);
    // Both %1 places take the same quoted text, so one entry matches either the card number or the
    // phone column exactly.
    if (s.cxLxdh)
        return sql + QStringLiteral(" and (M_Hykh=%1 or M_Lxdh=%1) ").arg(QuotedStr(T_Str));
    return sql + equals(QStringLiteral("M_Hykh"), T_Str);
}

// Failed leaves ds as it was, but None has already replaced it with the empty result. After One or
// Several the cursor stands on the first row.
LookupResult RunHyxxLookup(const QString &sql, DataSet &ds)
{
    // Into a scratch set first: a failed query must leave the shown
    // member's row where the panel and the other actions read it.
    DataSet scratch;
    if (!Select_SQL(sql, scratch))
        return LookupResult::Failed;
    ds.cloneFrom(scratch);
    ds.first();
    if (ds.isEmpty())
        return LookupResult::None;
    return ds.recordCount() == 1 ? LookupResult::One : LookupResult::Several;
}

// ---- panel values ---------------------------------------------------------------------

QString RemainingDaysText(const QString &dqrq, const QDate &today)
{
    // No expiry date gives no text at all, which differs from "0天" for a date that has been
    // reached.
    if (dqrq.isEmpty())
        return QString();
    const QString t = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Comparing as text works because yyyy-MM-dd sorts in date order. The expiry day itself
    // already counts as 0 days.
    if (dqrq <= t)
        return QStringLiteral("0天");
    // Only the first ten characters are parsed, so a time after the date does no harm; text that
    // is not a date gives an empty result.
    const QDate end = QDate::fromString(dqrq.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!end.isValid())
        return QString();
    // With today 2024-05-01 and an end of 2024-05-11 this gives "10天".
    return QString::number(today.daysTo(end)) + QStringLiteral("天");
}

// Mode 1 shows the range from rq1 to rq2 and mode 2 the weekdays in rq3. A switched-off limit,
// another mode or an empty rq3 reads as "无".
QString YxsdText(bool sd, int sdzt, const QString &rq1, const QString &rq2, const QString &rq3)
{
    if (!sd)
        return QStringLiteral("无");
    if (sdzt == 1)
        return rq1 + QStringLiteral("至") + rq2;
    if (sdzt == 2 && !rq3.isEmpty()) {
        return rules::weekdayNames(rq3).join(QString());
    }
    return QStringLiteral("无");
}

// rq3 is trimmed so that a column holding only blanks counts as empty and falls through to "无".
QString Get_Yxsd(const DataSet &row)
{
    return YxsdText(row.asBoolean(QStringLiteral("Hylx_Sd")), row.asInteger(QStringLiteral("Hylx_Sdzt")),
                    row.asString(QStringLiteral("Hylx_Sd_Rq1")), row.asString(QStringLiteral("Hylx_Sd_Rq2")),
                    row.asString(QStringLiteral("Hylx_Sd_Rq3")).trimmed());
}

// Only -1 means unlimited; 0 is shown as "0".
QString VisitsText(int cs)
{
    return cs == -1 ? QStringLiteral("不限次数") : QString::number(cs);
}

PanelValues PanelFromRow(const DataSet &row, const QDate &today)
{
    PanelValues v;
    auto s = [&](const char *f) { return row.asString(QString::fromLatin1(f)); };
    v.hykh = s("M_Hykh");
    v.hymc = s("M_Hymc");
    v.hylx = s("Hylx_Mc");
    v.hyzt = s("ztsm");
    v.skcs = s("M_Skcs");
    v.money = money::money2(row.asCurrency(QStringLiteral("M_Money"))) + QStringLiteral("元");
    v.jf = s("M_Jf");
    // The count is kept as a number beside its text, because the check-in needs to calculate with
    // it later.
    v.csValue = row.asInteger(QStringLiteral("M_Cs"));
    v.cs = v.csValue == -1 ? QStringLiteral("不限次数") : s("M_Cs");
    v.kkrq = s("M_Kkrq");
    v.dqrq = s("M_Dqrq");
    // Needs v.dqrq from the line above. The date is passed in rather than read from the clock, so
    // the result depends only on the arguments.
    v.syts = RemainingDaysText(v.dqrq, today);
    v.sd = Get_Yxsd(row);
    v.jsjl = s("M_Jsjl");
    v.hjgw = s("M_Hjgw");
    v.lxdh = s("M_Lxdh");
    v.jsxq = s("M_Jsxq");
    v.bz = s("M_Bz");
    v.ts = row.asInteger(QStringLiteral("M_Ts"));
    v.lxid = s("M_Hylx");
    v.mm = s("M_Mm");
    v.dzl = row.asCurrency(QStringLiteral("Hylx_Dzl"));
    v.xfje = row.asCurrency(QStringLiteral("M_Xfje"));
    return v;
}

namespace {

// The statements of the panel's reads, one text each for the read and for
// its plan (a planned read is taken by the same statement only).
QString lockerSql(const QString &hykh)
{
    return QStringLiteral("select top 1 Ygxx_ID, Ygxx_Dqrq from Ygxx where Ygxx_Hykh=") + QuotedStr(hykh);
}

// Newest first by ID; LastVisit() relies on this order.
QString visitsSql(const QString &hykh)
{
    return QStringLiteral("select Sk_Rq, Chain_Name, Sk_Zt, "
                          "case when Sk_Zt = 0 then '进场' else '退场' end as ztsm "
                          "from Member_Sk where M_Hykh=%1 order by ID desc")
        .arg(QuotedStr(hykh));
}

QString purchasesSql(const QString &hykh)
{
    // Both values go into one arg() call, so a percent sign in the card number is not taken for a
    // placeholder. zje is price times quantity times discount: 10 * 2 * 0.8 gives 16. Hyjfjl_Fkfs,
    // Chain_ID and Hyjfjl_Jzid must stay in the list for HasOpenOnAccount().
    return QStringLiteral("select Hyjfjl_Rq, Hyjfjl_Fkfs, Consumption_id, Consumption_Spid, Goods_Mc, Goods_dw, "
                   "Consumption_dj, Hyjfjl_bcjf, Consumption_sl, Consumption_dzl, Consumption_yg, "
                   "Consumption_dj * Consumption_sl * Consumption_dzl as zje, Hyjfjl.U_Name, Hyjfjl.Chain_ID, Hyjfjl_Jzid "
                   "from Hyjfjl inner join Consumption on Consumption_id = Hyjfjl_djid "
                   "inner join Goods on Consumption_Spid = Goods_ID "
                   "where Hyjfjl_zt in (%1) and Hyjfjl_M_Hykh=%2 order by Consumption.ID desc")
        .arg(journalKindValues({JournalKind::Sale, JournalKind::SaleOther}), QuotedStr(hykh));
}

QString visitsLeftSql(const QString &hykh)
{
    return QStringLiteral("select M_Cs from Member where M_Hykh=") + QuotedStr(hykh);
}

} // namespace

// Plans the locker read of Get_Ygxx() and the server call behind Get_Tsxx(). An empty card plans
// nothing.
void PlanPanelReads(ReadsAhead &ahead, const QString &hykh)
{
    if (hykh.isEmpty())
        return;
    ahead.select(lockerSql(hykh));
    ahead.call([&](TServerMethods1Client &s, QString &r) {
        QString text;
        s.Get_Tsxx(r, text, hykh, QString());
    });
}

void PlanVisitsRead(ReadsAhead &ahead, const QString &hykh)
{
    if (!hykh.isEmpty())
        ahead.select(visitsSql(hykh));
}

void PlanPurchasesRead(ReadsAhead &ahead, const QString &hykh)
{
    if (!hykh.isEmpty())
        ahead.select(purchasesSql(hykh));
}

// Plans the two server calls that checkLeave() and checkWindow() make. The local outputs only
// satisfy the signatures; the checks read the answers into their own variables.
void PlanCheckReads(ReadsAhead &ahead, const QString &hykh)
{
    if (hykh.isEmpty())
        return;
    ahead.call([&](TServerMethods1Client &s, QString &r) {
        bool free = false;
        s.Select_Hyqj(r, hykh, free);
    });
    ahead.call([&](TServerMethods1Client &s, QString &r) {
        bool ok = false;
        QString refusal;
        s.Select_Yxsd(r, hykh, ok, refusal);
    });
}

void Get_Ygxx(const QString &hykh, QString &ygbh, QString &ygdq)
{
    // Cleared first, so a failed query or a member without a locker cannot leave the previous
    // member's values behind.
    ygbh.clear();
    ygdq.clear();
    DataSet ds;
    if (!Select_SQL(lockerSql(hykh), ds) || ds.isEmpty())
        return;
    ygbh = ds.asString(QStringLiteral("Ygxx_ID"));
    ygdq = ds.asString(QStringLiteral("Ygxx_Dqrq"));
}

// Writes text only on success; unlike Get_Ygxx(), a failed call leaves the caller's old text in
// place.
bool Get_Tsxx(const QString &hykh, const QString &ygdq, QString &text)
{
    QString out;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Get_Tsxx(r, out, hykh, ygdq); }))
        return false;
    text = out;
    return true;
}

bool Select_Hysk(const QString &hykh, DataSet &ds)
{
    return Select_SQL(visitsSql(hykh), ds);
}

// Expects the newest visit first. If that row is an exit and an older row follows, the older one
// is used: an exit at 10:00 above an entry at 08:30 gives 08:30. A lone exit row gives its own
// date. The data set's cursor moves.
QString LastVisit(DataSet &ds)
{
    if (!ds.active() || ds.isEmpty())
        return QString();
    ds.first();
    if (ds.asInteger(QStringLiteral("Sk_Zt")) != 0 && ds.recordCount() > 1)
        ds.next();
    return ds.asString(QStringLiteral("Sk_Rq"));
}

// Looks for a sale of this branch paid on account and not yet settled. Rows are read by index, so
// the cursor of the shown list does not move.
bool HasOpenOnAccount(const DataSet &xfxx, const QString &chainId)
{
    if (!xfxx.active())
        return false;
    const int fkfs = xfxx.fieldIndex(QStringLiteral("Hyjfjl_Fkfs"));
    const int chain = xfxx.fieldIndex(QStringLiteral("Chain_ID"));
    const int settled = xfxx.fieldIndex(QStringLiteral("Hyjfjl_Jzid"));
    // The payment and branch columns are required. The settlement column is optional: without it,
    // each matching sale counts as open.
    if (fkfs < 0 || chain < 0)
        return false;
    for (int row = 0; row < xfxx.recordCount(); ++row)
        if (xfxx.valueAt(row, fkfs).toString() == QStringLiteral("挂账") && xfxx.valueAt(row, chain).toString() == chainId
            && (settled < 0 || xfxx.valueAt(row, settled).toString().isEmpty()))
            return true;
    return false;
}

bool Select_Xfxx(const QString &hykh, DataSet &ds)
{
    return Select_SQL(purchasesSql(hykh), ds);
}

// ---- fingerprint look-up ------------------------------------------------------------------

QString FindFingerprintCard(FingerprintEngine &engine, const QString &dir, const QByteArray &captured)
{
    // The files are not sorted, so if several templates would match, the one the directory lists
    // first wins.
    const QFileInfoList files =
        QDir(dir).entryInfoList({QStringLiteral("*.tpl")}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &f : files) {
        bool changed = false;
        // The card number is the file name without its last six characters: ".tpl" and the two
        // before it. "10023_1.tpl" gives "10023", so templates must keep a two-character suffix.
        if (engine.VerRegFingerFile(f.absoluteFilePath(), captured, false, &changed))
            return f.fileName().left(f.fileName().size() - 6);
    }
    return QString();
}

// ---- swipe timing ---------------------------------------------------------------------------

bool SwipeTimer::keyPressed(QChar key, bool swipeOnly)
{
    // The first key in swipe-only mode starts the interval and later keys do not extend it, so the
    // deadline counts from the first character. Leaving that mode stops the timer.
    if (!swipeOnly) {
        m_enabled = false;
    } else if (!m_enabled) {
        m_enabled = true;
        m_next = Clock::now().addMSecs(kIntervalMs);
    }
    // Character 13, the Enter key, ends the entry and stops the clearing; it is the only key that
    // returns true.
    if (key == QChar(13)) {
        m_enabled = false;
        return true;
    }
    return false;
}

void SwipeTimer::poll()
{
    // One clear per elapsed interval, as a window timer would tick.
    const QDateTime now = Clock::now();
    // Catches up after a late call: two and a half intervals after the start it emits twice and
    // leaves m_next at the third. m_enabled is tested on each pass, so stopping the timer in
    // between ends the loop.
    while (m_enabled && now >= m_next) {
        m_next = m_next.addMSecs(kIntervalMs);
        emit clearBox();
    }
}

// ---- check-in --------------------------------------------------------------------------------

CheckinMember CheckinMemberFrom(const PanelState &panel)
{
    // Copies the fields out of the panel, so the check-in keeps its member even if the panel
    // changes while a dialog is open.
    const PanelValues &v = panel.member;
    CheckinMember m;
    m.hykh = v.hykh;
    m.hymc = v.hymc;
    m.hylx = v.hylx;
    m.lxdh = v.lxdh;
    m.dqrq = v.dqrq;
    m.hyzt = v.hyzt;
    m.jsjl = v.jsjl;
    m.tsxx = panel.tsxx;
    m.mm = v.mm;
    m.cs = v.csValue;
    return m;
}

// A member without a password passes and is not prompted. If one is set, a missing prompt function
// counts as a refusal.
bool Select_Hyxx_Mm(const CheckinMember &m, const std::function<bool()> &prompt)
{
    if (m.mm.isEmpty())
        return true;
    return prompt && prompt();
}

void FillCheckinPacket(DataSet &ds, const CheckinMember &m, const QString &source)
{
    // The set is rebuilt each time, so a row left from an earlier check-in cannot go out with this
    // one.
    ds.close();
    ds.createDataSet(packets::checkinFields());
    ds.append();
    ds.setValue(QStringLiteral("M_Hykh"), m.hykh);
    ds.setValue(QStringLiteral("Sk_Jsjl"), m.jsjl);
    ds.setValue(QStringLiteral("U_Name"), U_Name);
    ds.setValue(QStringLiteral("Chain_Name"), Chain_Name);
    ds.setValue(QStringLiteral("Chain_ID"), Chain_ID);
    // The exit setting travels with the packet, next to the operator and branch taken from the
    // globals.
    ds.setValue(QStringLiteral("Xtcs_Hytcsk"), Xtcs_Hytcsk);
    ds.setValue(QStringLiteral("Sk_Bz"), source);
    ds.post();
}

// The packet is made before the call, so the lambda sends this fixed copy. The call's text comes
// back through message, and RunCheckin() reads it to tell an exit from an entry.
bool Update_HySk(const DataSet &packet, QString *message)
{
    const Packet p = packet.toPacket();
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_HySk(r, p); }, {}, message);
}

void Send_hyjsSms(const CheckinMember &m, const QString &cs)
{
    // The switch for check-in messages is tested here, so callers need only look at the user's own
    // choice.
    if (!jsdj_SMS)
        return;
    Thyxx_SMS rec;
    rec.hykh = m.hykh;
    rec.hymc = m.hymc;
    rec.lxdh = m.lxdh;
    rec.SMS_nr = jsdj_nr;
    rec.Sms_lx = QStringLiteral("健身登记");
    rec.hylx = m.hylx;
    // This field takes the expiry date text, while cs takes the visits left after the check-in.
    rec.ts = m.dqrq;
    rec.cs = cs;
    rec.Send_zt = true;
    SMS_Send_ts(rec);
}

namespace {
const QString kInfo = QStringLiteral("系统信息");
} // namespace

// Returns a reference into the application state, so a change made through it also applies to
// later check-ins.
CheckinProfile &checkinProfile()
{
    return appState().run().checkin;
}

// The default ignores the outcome code: it shows the text, then returns the focus to the search
// box for the next card.
void CheckinUi::refuse(CheckinOutcome, const QString &text)
{
    msg::info(text, kInfo);
    focusSearch();
}

void CheckinUi::printTicket(const CheckinMember &m, const CheckinResult &r, const CheckinChoice &choice)
{
    TPrint_Jsdj p;
    p.hykh = m.hykh;
    p.hymc = m.hymc;
    p.hylx = m.hylx;
    p.lxdh = m.lxdh;
    p.sycs = r.visitsLeft;
    p.dqrq = m.dqrq;
    // At least one copy is asked for: a choice of 0 still gives 1, and 3 stays 3.
    p.P_sl = qMax(1, choice.copies);
    // Without a registered print hook nothing is printed and no error is raised.
    if (const auto &print = shell::hooks().printCheckinTicket)
        print(p);
}

namespace {

// The leave and window checks call the server directly so that a failed
// call shows the call path's message alone, not a refusal as well.
enum class Check { Pass, Refused, Failed };

// A true flag from the server means the member may enter. A failed call is kept apart from a
// refusal, so the caller does not show a second message.
Check checkLeave(const QString &hykh)
{
    bool free = false;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Select_Hyqj(r, hykh, free); }, wrapperOptions()))
        return Check::Failed;
    return free ? Check::Pass : Check::Refused;
}

// A card that is no longer usable still lets a member who is inside
// leave: with exits recorded the swipe is the exit (the newest visit row
// an open entry of today), which the server records whatever the status.
Check checkStatus(const CheckinMember &m)
{
    // The usual case ends here without a query; the last visit is read only for a card that is not
    // usable while exits are recorded.
    if (m.hyzt == QStringLiteral("可用"))
        return Check::Pass;
    if (!Xtcs_Hytcsk)
        return Check::Refused;
    DataSet last;
    if (!Select_SQL(QStringLiteral("select top 1 Sk_Zt, Tc_Zt, Sk_Rq from Member_Sk where M_Hykh=") + QuotedStr(m.hykh)
                        + QStringLiteral(" order by ID desc"),
                    last))
        return Check::Failed;
    // Sk_Rq may carry a time, so only its first ten characters are compared with today. An entry
    // left open yesterday does not count, nor does a member without visits.
    const bool inside = !last.isEmpty() && last.asInteger(QStringLiteral("Sk_Zt")) == 0
        && last.asInteger(QStringLiteral("Tc_Zt")) == 0
        && last.asString(QStringLiteral("Sk_Rq")).left(10) == Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    return inside ? Check::Pass : Check::Refused;
}

// The server words the refusal itself, and RunCheckin() shows that text unchanged.
Check checkWindow(const QString &hykh, QString &refusal)
{
    bool ok = false;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Select_Yxsd(r, hykh, ok, refusal); }, wrapperOptions()))
        return Check::Failed;
    return ok ? Check::Pass : Check::Refused;
}

// The visits left as the server counted them, read back after the call.
QString visitsLeftAfter(const CheckinMember &m)
{
    // If the read fails or finds no row, one visit is taken off the panel's figure: 6 becomes "5",
    // while -1 stays unlimited.
    DataSet ds;
    if (Select_SQL(visitsLeftSql(m.hykh), ds) && !ds.isEmpty())
        return VisitsText(ds.asInteger(QStringLiteral("M_Cs")));
    // The visit is recorded either way; fall back on the panel's figure.
    return m.cs == -1 ? VisitsText(-1) : QString::number(m.cs - 1);
}

} // namespace

// Runs one check-in from permission to ticket. Each early return before the save leaves nothing
// recorded, and result is written only for Done.
CheckinOutcome RunCheckin(const CheckinMember &m, CheckinUi &ui, CheckinResult *result)
{
    const CheckinProfile &profile = checkinProfile();
    // The permission is tested only if the profile asks for it, and before the member is looked
    // at.
    if (profile.checkPermission && !Check_Qx(qx::Hyxf, qx::item::Hyxf_Jsdj))
        return CheckinOutcome::Denied;
    if (m.hykh.isEmpty())
        return CheckinOutcome::NoMember;
    // A check-in whose outcome the link left unknown is made again as the
    // same save: booked once, however often it is repeated. It is being
    // made again from here on, so the checks' calls carry it, not settle it.
    RepeatableSave &kept = keptSave(QStringLiteral("checkin:") + m.hykh, QStringLiteral("会员%1签到").arg(m.hykh));
    // Lives until the function returns, so it spans the checks, the dialogs and the save.
    const HeldSave again(kept);
    // The checks go out together; each answer is still looked at in turn,
    // and the first refusal ends the chain.
    ReadsAhead ahead;
    // Planned before the first check; the ui adds the reads its confirmation will need to the same
    // batch.
    PlanCheckReads(ahead, m.hykh);
    ui.planConfirm(ahead, m);
    // In this and the next two checks, Failed returns without ui.refuse(), while Refused shows its
    // reason first.
    switch (checkStatus(m)) {
    case Check::Failed:
        return CheckinOutcome::CheckFailed;
    case Check::Refused:
        ui.refuse(CheckinOutcome::NotUsable, packets::checkinNotUsableText());
        return CheckinOutcome::NotUsable;
    case Check::Pass:
        break;
    }
    switch (checkLeave(m.hykh)) {
    case Check::Failed:
        return CheckinOutcome::CheckFailed;
    case Check::Refused:
        ui.refuse(CheckinOutcome::OnLeave, packets::checkinOnLeaveText());
        return CheckinOutcome::OnLeave;
    case Check::Pass:
        break;
    }
    QString refusal;
    switch (checkWindow(m.hykh, refusal)) {
    case Check::Failed:
        return CheckinOutcome::CheckFailed;
    case Check::Refused:
        ui.refuse(CheckinOutcome::OutsideWindow, refusal);
        return CheckinOutcome::OutsideWindow;
    case Check::Pass:
        break;
    }
    // Asked only after the server checks, so a member who would be refused anyway is not made to
    // type a password.
    if (Xtcs_Hyjsmm && !Select_Hyxx_Mm(m, [&] { return ui.askPassword(m); }))
        return CheckinOutcome::NoPassword;

    // The confirmation fills this in; its sms, print and copies values are used after the save.
    CheckinChoice choice;
    if (!ui.confirm(m, choice))
        return CheckinOutcome::Cancelled;

    BusyCursor busy;
    DataSet local;
    // Uses the shared data set when the connection module exists and a local one otherwise, so the
    // code below needs no second test.
    DataSet &packet = CM ? CM->CDS_Jsdj : local;
    // Only a null source falls back to the front desk's; a source set to an empty but non-null
    // text is kept.
    FillCheckinPacket(packet, m, profile.source.isNull() ? packets::checkinSourceFrontDesk() : profile.source);
    QString message;
    {
        // What is read after the visit goes out behind its save and sees it.
        ahead.select(visitsLeftSql(m.hykh));
        ui.planAfterCheckin(ahead, m);
        // The inner block ends this object with the save, so the reads and messages below are not
        // made under it.
        const Saving saving(kept);
        if (!Update_HySk(packet, &message))
            return CheckinOutcome::Refused;
    }

    CheckinResult r;
    r.message = message;
    // An exit is recognised only by the exact text of the server's answer, so both sides must keep
    // the same wording.
    r.exit = message == packets::checkinExitText();
    r.visitsLeft = visitsLeftAfter(m);
    // The ui learns of the visit before any message or ticket goes out, and for exits as well as
    // entries.
    ui.recorded(m, r);
    // An exit uses no visit: no check-in message goes out and there is no
    // check-in ticket to hand over.
    if (choice.sms && !r.exit)
        Send_hyjsSms(m, r.visitsLeft);
    if (choice.print && !r.exit)
        ui.printTicket(m, r, choice);
    // Runs for exits too, and after the ticket, so the ui may clear its member here; m is still
    // needed until this call returns.
    ui.afterCheckin(m);
    if (result)
        *result = r;
    return CheckinOutcome::Done;
}

} // namespace frontdesk
