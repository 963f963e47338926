#pragma once
// The front desk's look-up, member panel values, notice, visit list,
// fingerprint look-up, swipe timing and check-in chain, kept free of
// widgets so that the door terminal runs the same routines on its own
// window. The widgets (the frame, the check-in dialog, the password
// prompt) supply the few interactive steps through CheckinUi.

#include "core/state/RunState.h"
#include "platform/base/data/DataSet.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

class FingerprintEngine;
class ReadsAhead;

namespace frontdesk {

// ---- look-up -----------------------------------------------------------------------
// The settings the look-up reads; fromGlobals() takes the loaded system
// parameters and the signed-in operator.
struct LookupSettings {
    bool useId = false;     // Xtcs_UseID
    bool useIdCx = false;   // Xtcs_UseIDcx
    bool hyskMhcx = false;  // Xtcs_Hyskmhcx
    bool cxLxdh = false;    // Xtcs_Cxlxdh
    bool showHyxx = false;  // Xtcs_ShowHyxx
    QString operatorId;     // U_ID
    QString chainId;        // Chain_ID
    static LookupSettings fromGlobals();
};

// The whole look-up query: baseSql (Member_SQL), the branch scope, then
// exactly one filter. typed is the box's text as entered (the LIKE forms
// search for it with its blanks); the equality forms use it trimmed.
QString BuildHyxxSql(const QString &baseSql, const QString &typed, bool Mhcx, const LookupSettings &s);

enum class LookupResult { Failed, None, One, Several };
// Runs the query into ds; Failed after the call path has shown why.
LookupResult RunHyxxLookup(const QString &sql, DataSet &ds);

// ---- panel values ---------------------------------------------------------------------
// "" for an empty expiry, "0天" when the expiry is today or before (as
// text), else the days up to it and "天".
QString RemainingDaysText(const QString &dqrq, const QDate &today);
// The card type's valid-period text: "无", "hh:mm至hh:mm", or weekday names.
QString YxsdText(bool sd, int sdzt, const QString &rq1, const QString &rq2, const QString &rq3);
QString Get_Yxsd(const DataSet &row);
// "不限次数" for -1, else the number.
QString VisitsText(int cs);

// What the member panel shows for the current row of a look-up result.
struct PanelValues {
    QString hykh, hymc, hylx, hyzt, skcs, money, jf, cs, kkrq, dqrq, syts, sd, jsjl, hjgw, lxdh, jsxq, bz;
    int ts = 0;          // Hyxx_Ts
    int csValue = 0;     // Hyxx_Cs (-1 unlimited)
    QString lxid;        // Hyxx_Lxid
    QString mm;          // Hyxx_Mm: the stored consumption-password value, never shown
    double dzl = 1.0;    // Hylx_Dzl
    double xfje = 0;     // M_Xfje
};
PanelValues PanelFromRow(const DataSet &row, const QDate &today);

// Everything the member panel shows: the look-up row's values, the locker,
// the last visit and the notice. The frame renders it, and the check-in
// and the other front-desk actions read the shown member from it (an
// empty card number: no member shown). Cleared, it is the empty panel
// with the discount rate 1.
struct PanelState {
    PanelValues member;
    QString ygbh, ygdq; // Label_Ygbh, Label_Ygdq (Get_Ygxx)
    QString sclf;       // Label_Sclf: the last visit
    QString tsxx;       // Label_Tsxx: the notice
    bool shown() const { return !member.hykh.isEmpty(); }
};

// The member's locker: the first Ygxx row of the card, whatever its
// status; both empty when there is none or the query fails.
void Get_Ygxx(const QString &hykh, QString &ygbh, QString &ygdq);

// The reads of a member's panel that depend on the card number alone,
// planned to go out with the look-up (or the save) in front of them: the
// locker and the notice for a member without one (most have none; for one
// that has, the notice is read on its own once the locker is known).
void PlanPanelReads(ReadsAhead &ahead, const QString &hykh);
// The visit list and the purchase lines of page 0 (Select_Hysk, Select_Xfxx).
void PlanVisitsRead(ReadsAhead &ahead, const QString &hykh);
void PlanPurchasesRead(ReadsAhead &ahead, const QString &hykh);
// The check chain's leave and time-window checks.
void PlanCheckReads(ReadsAhead &ahead, const QString &hykh);

// The server's notice text; false (after the call path's message) on failure.
bool Get_Tsxx(const QString &hykh, const QString &ygdq, QString &text);

// The visit list, newest first, with its status text ztsm.
bool Select_Hysk(const QString &hykh, DataSet &ds);
// The last visit of a visit list: skips a newest exit row, "" for no rows.
QString LastVisit(DataSet &ds);
// Whether the purchase list (Select_Xfxx) holds a line paid "挂账" at the
// branch that no later bill has settled: the settle button's rule.
bool HasOpenOnAccount(const DataSet &xfxx, const QString &chainId);
// The purchase lines of a member for page 0, newest first. Hyjfjl_Jzid is
// the bill that settled a line left on account ("挂账"); empty while open.
bool Select_Xfxx(const QString &hykh, DataSet &ds);

// ---- fingerprint look-up ------------------------------------------------------------------
// The card number of the first "*.tpl" file of the template folder dir
// ("FingerPrint" beside the program) whose template matches; "" when none
// does. Files are named card number + "_1.tpl" / "_2.tpl".
QString FindFingerprintCard(FingerprintEngine &engine, const QString &dir, const QByteArray &captured);

// ---- swipe timing ---------------------------------------------------------------------------
// In swipe-only mode a number must arrive with its Enter within 500 ms of
// its first character. keyPressed arms the timer (an armed one is not
// restarted); every 500 ms after arming, poll() emits clearBox until Enter
// stops it. Time comes from Clock::now(), so tests drive it with a fixed
// clock; the widget calls poll() from a short window timer.
class SwipeTimer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 500;
    explicit SwipeTimer(QObject *parent = nullptr) : QObject(parent) {}
    // A key in the box; true when it was Enter (the timer is then stopped
    // and the caller searches).
    bool keyPressed(QChar key, bool swipeOnly);
    void poll();
    bool enabled() const { return m_enabled; }
    void stop() { m_enabled = false; }
Q_SIGNALS:
    void clearBox();

private:
    bool m_enabled = false;
    QDateTime m_next;
};

// ---- check-in --------------------------------------------------------------------------------
// The shown member as the check-in reads it from the panel.
struct CheckinMember {
    QString hykh, hymc, hylx, lxdh, dqrq, hyzt, jsjl, tsxx;
    QString mm;    // stored consumption-password value
    int cs = 0;    // Hyxx_Cs
};

// The choices of the confirmation dialog.
struct CheckinChoice {
    bool print = false;
    int copies = 1;
    bool sms = false; // "登记后发短信" shown and ticked
};

enum class CheckinOutcome;
struct CheckinResult;

class CheckinUi
{
public:
    virtual ~CheckinUi() = default;
    virtual void focusSearch() {}
    // The consumption-password prompt; true when it closed with OK.
    virtual bool askPassword(const CheckinMember &m) = 0;
    // The confirmation dialog; false when it was not closed with OK.
    virtual bool confirm(const CheckinMember &m, CheckinChoice &choice) = 0;
    // The reads confirm will make, planned to go out with the checks.
    virtual void planConfirm(ReadsAhead &, const CheckinMember &) {}
    // After a recorded check-in: clear the panel or look the member up again.
    virtual void afterCheckin(const CheckinMember &m) {}
    // The reads afterCheckin will make, planned to go out behind the
    // check-in's save (so that they see it).
    virtual void planAfterCheckin(ReadsAhead &, const CheckinMember &) {}
    // A refusal (not usable, on leave, outside the window) with its text:
    // a message box at the desk, then the focus back in the search box.
    virtual void refuse(CheckinOutcome why, const QString &text);
    // The visit is recorded and its visits left read back; before the
    // message and the ticket.
    virtual void recorded(const CheckinMember &m, const CheckinResult &r) {}
    // The ticket when the choice asks for one: the desk's check-in receipt.
    virtual void printTicket(const CheckinMember &m, const CheckinResult &r, const CheckinChoice &choice);
};

// How this program runs the shared chain (CheckinProfile,
// core/state/RunState.h): appState().run().checkin. The desk's by default;
// a program that differs (the door) sets its own once at start.
using ::CheckinProfile;
CheckinProfile &checkinProfile();

enum class CheckinOutcome {
    Denied, NoMember, NotUsable, OnLeave, OutsideWindow, CheckFailed, NoPassword, Cancelled, Refused, Done
};

// What a recorded check-in reports.
struct CheckinResult {
    QString message;   // the server's text (entry or exit)
    bool exit = false; // the server recorded an exit
    QString visitsLeft; // as the server counted them: "不限次数" or the number
};

// The shown member as the check-in takes it from the panel.
CheckinMember CheckinMemberFrom(const PanelState &panel);

// True when the member has no consumption password or the prompt said OK.
bool Select_Hyxx_Mm(const CheckinMember &m, const std::function<bool()> &prompt);

// Fills the one-row check-in packet in ds (closed, created, one row posted).
void FillCheckinPacket(DataSet &ds, const CheckinMember &m, const QString &source);
// Sends the packet to Update_HySk; false after the call path's message.
bool Update_HySk(const DataSet &packet, QString *message);

// The check-in message (only when check-in messages are on); cs is the
// visits-left text to show.
void Send_hyjsSms(const CheckinMember &m, const QString &cs);

// The whole "健身登记" chain; each refusal shows its message and ends it.
CheckinOutcome RunCheckin(const CheckinMember &m, CheckinUi &ui, CheckinResult *result = nullptr);

} // namespace frontdesk
