#pragma once
// What the door terminal decides without a window: its switches, the voice
// prompts, the notice banner's blinking, the temporary lockers and the
// check-in ticket. The look-up, panel and check chain are the front desk's
// (members/logic/FrontDeskLogic.h), run under the door's profile.

#include "core/net/CallPath.h"
#include "platform/base/data/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace gate {

// ---- switches ------------------------------------------------------------------------------
// Door switches of section xp of SysSetup.ini (all default false); also
// Xtsc_Zw and jsdj_SMS, which the shared code reads. They belong to the
// system parameters (core/state/SystemParams.h); these names refer to
// their fields.
extern bool &Xtcs_YY;    // voice prompts   (CheckBox_Yy)
extern bool &Print_JsXP; // check-in ticket (CheckBox_Dyxp)
// Reads the four switches into the globals (Xtsc_Zw, Print_JsXP, Xtcs_YY,
// jsdj_SMS).
void LoadDoorSwitches();
// Sets the door's program profile: the shared chain checks no permission
// and sends an empty Sk_Bz; the shared wrappers word a refusal
// "服务器返回错误！" (inline calls keep "服务器返回提示！"); the login lists
// every column of Users, sets no rights and registers nobody on the server.
void UseDoorProfile();

// ---- voice prompts -----------------------------------------------------------------------------
// The four prompts in "Wav" beside the program.
extern const QString kWavNoMember;  // 会员不存在.wav
extern const QString kWavNotUsable; // 会员不可用.wav
extern const QString kWavOnLeave;   // 会员请假.wav
extern const QString kWavWelcome;   // 欢迎光临.wav

// Plays one file and returns when it has ended (at once when the file is
// missing or there is no audio device).
class VoicePlayer
{
public:
    virtual ~VoicePlayer() = default;
    virtual void playAndWait(const QString &path) = 0;
};
// The player in use; the default plays through Qt Multimedia. Tests put a
// recorder in (not owned); nullptr restores the default.
void setVoicePlayer(VoicePlayer *player);
VoicePlayer &voicePlayer();
// Nothing unless Xtcs_YY; else the program folder + "Wav/" + name.
void PlayWav(const QString &name);

// ---- notice banner -----------------------------------------------------------------------------
// The banner's blinking as two window timers would run it: a new text
// restarts the count; the fifth blink tick shows it for good and starts the
// end period unless one already runs (a running timer is not restarted).
struct Banner {
    QString text;
    bool visible = false;
    int count = 0;            // Tsxx_Sl
    bool blinking = false;    // Timer_Tsxx enabled
    bool ending = false;      // Timer_TsxxEnd enabled
    void start(const QString &t);
    void blinkTick();
    void endTick();
    // Hidden for good: a click, "清除会员" or the next look-up also stop its
    // blinking and its end period, so that it does not come back over the
    // next member (nor end the next banner early).
    void hide() { visible = blinking = ending = false; }
};

// ---- temporary lockers -------------------------------------------------------------------------
// True when the member may take or give back a locker at the door: none,
// "临时租用", or a rental ending today; a locker of longer term is not.
bool OffersDoorLocker(const QString &ygdq, const QDate &today);
// The locker of that number in the branch into ds, whatever its state;
// false when the query failed (after its message).
bool FindDoorLocker(const QString &chainId, const QString &number, DataSet &ds);
// What the door may do with the locker FindDoorLocker found for the member
// `card`: hand it out when it is free, or when it is this member's while a
// hand-out to them has an unknown outcome (its reply lost: the hand-out made
// again is the same one, answered from its record); say so when the member
// holds it otherwise (a rental the panel does not show); else it is refused
// as a number that does not exist, as for none at all.
enum class DoorLockerUse { HandOut, HeldByMember, Refused };
DoorLockerUse DoorLockerVerdict(DataSet &locker, const QString &card);
// The deposit of the locker of that number the card holds (numbers repeat
// across branches); 0 when none. While a return by `card` has an unknown
// outcome, the deposit of the branch's locker of that number: the return
// made again is the same one, though the first may have freed the locker.
double Get_Ygyj(const QString &chainId, const QString &number, const QString &card);
// The one-row rental packets of CDS_Ygcz.
void FillDoorRental(DataSet &ds, const DataSet &locker, const QString &card, const QDate &today);
void FillDoorReturn(DataSet &ds, const QString &number, const QString &card, double deposit);
// While one lives, the member's locker hand-out and return at the door
// are being made again (the look-ups above, then the save): a kept one
// whose outcome is unknown is carried by the save, not settled by the
// look-ups' calls.
class DoorLockerAction {
public:
    explicit DoorLockerAction(const QString &card);

private:
    HeldSave m_rental;
    HeldSave m_return;
};
// The keys typed into the locker box since its last Enter. What arrives
// there as a card reader sends it, the whole text with its Enter within
// the swipe box's 500 ms of its first key (by Clock::now()), is a card
// swiped into the wrong box, not a locker number typed by hand.
class ReaderBurst {
public:
    // A key before the box takes it, with its text. A key without text,
    // such as Backspace or an arrow, is a hand's; Shift and the other
    // modifiers alone count for nothing (a reader sends Shift for capitals).
    void key(int key, const QString &text);
    // Enter: the text the keys made when they came at a reader's speed,
    // else empty; the next key starts anew.
    QString enter();
    void reset();
    bool started() const { return m_first.isValid(); }

private:
    QString m_text;
    QDateTime m_first;
    bool m_byHand = false;
};

// Update_Ygcz / Update_Hytg with the packet; false after the message.
bool SendDoorRental(const DataSet &packet);
bool SendDoorReturn(const DataSet &packet);

// ---- check-in ticket ---------------------------------------------------------------------------
// The door's ticket record (TPrint_Jsdj of the door), the twelve printed fields.
struct DoorTicket {
    QString hykh, hymc, hylx, ljsk, ljxf, knje, hyjf, ygbh, jsjl, sycs, dqrq, txnr;
};
// "120元", "99.5元": the shortest plain decimal of the total spending.
QString SpendingText(double xfje);
// The ticket on the receipt printer: "fs" copies, each line only when its
// key of section xp is on, the cut when CheckBox_Qz is.
void PrintDoorTicket(const DoorTicket &t);

} // namespace gate
