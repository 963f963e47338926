/*
 * Carries out the door terminal's work below its window. The door's switches and profiles are
 * written into state shared with the rest of the program, and the prompt code reads its switch
 * from there at each call. A voice prompt blocks its caller in a local event loop until the sound
 * ends. A locker hand-out or return runs from look-up to packet to send, tied together by a key
 * made from the card, so that a repeat after a lost reply is recognised. The banner and the reader
 * burst are small state machines, fed by the caller with timer ticks and key presses.
 */
#include "gate/GateLogic.h"

#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/U_Print.h"
#include "core/shell/Login.h"
#include "core/public/Setup.h"
#include "core/sms/SmsSettings.h"
#include "core/state/AppState.h"
#include "members/logic/FrontDeskLogic.h"
#include "members/logic/LockerLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"

#include <QEventLoop>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QtEndian>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace gate {

// Bound once, during static initialisation, to a field inside the application state. The
// parameters may be changed in place, but the object must keep its address, or these names would
// refer to a dead one.
bool &Xtcs_YY = appState().params().setup.Xtcs_YY;
bool &Print_JsXP = appState().params().setup.Print_JsXP;

namespace {
const QString kXp = QStringLiteral("xp");
}

// A key missing from the file reads as false, so a fresh installation starts with these four
// switches off.
void LoadDoorSwitches()
{
    const IniFile ini(apppaths::sysSetupIni());
    Xtsc_Zw = ini.readBool(kXp, QStringLiteral("CheckBox_Zw"), false);
    Print_JsXP = ini.readBool(kXp, QStringLiteral("CheckBox_Dyxp"), false);
    Xtcs_YY = ini.readBool(kXp, QStringLiteral("CheckBox_Yy"), false);
    jsdj_SMS = ini.readBool(kXp, QStringLiteral("CheckBox_Sms"), false);
}

// Changes profiles that the whole process shares, so it has to run before the first look-up,
// check-in or login that should follow the door's rules.
void UseDoorProfile()
{
    frontdesk::CheckinProfile &p = frontdesk::checkinProfile();
    p.checkPermission = false;
    p.source = QStringLiteral(""); // empty, not null: the door sends no source
    setWrapperRefusalPrefix(QStringLiteral("服务器返回错误！"));
    // The door checks no rights. It signs its operator in on the server,
    // which saves nothing for a connection without an operator, but does
    // not tell the operator that a desk holds the same sign-in.
    LoginProfile &login = loginProfile();
    login.rights = false;
    login.showSignedInNote = false;
}

// ---- voice prompts -----------------------------------------------------------------------------

const QString kWavNoMember = QStringLiteral("会员不存在.wav");
const QString kWavNotUsable = QStringLiteral("会员不可用.wav");
const QString kWavOnLeave = QStringLiteral("会员请假.wav");
const QString kWavWelcome = QStringLiteral("欢迎光临.wav");

namespace {

// The length of a PCM wave file from its header; 5 s when unreadable.
int soundLengthMs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 5000;
    const QByteArray h = f.read(44);
    if (h.size() < 44 || !h.startsWith("RIFF") || h.mid(8, 4) != "WAVE")
        return 5000;
    // The byte rate is stored little-endian at offset 28 of the header, whatever the byte order of
    // the machine. Zero is turned away below because it is the divisor.
    const quint32 byteRate = qFromLittleEndian<quint32>(h.constData() + 28);
    if (byteRate == 0)
        return 5000;
    // Sound bytes over bytes per second: a file of 352844 bytes at 176400 bytes/s gives 352800 *
    // 1000 / 176400 = 2000 ms. The product is 64-bit, so a big file does not overflow, and the
    // result is capped at one minute.
    return int(qMin<qint64>((f.size() - 44) * 1000 / byteRate, 60000));
}

// Qt Multimedia's sound effect, waited for in a local loop. The loop ends
// when the sound stops, fails to load, or after a bound of its length.
class MultimediaPlayer : public VoicePlayer
{
public:
    void playAndWait(const QString &path) override
    {
        if (!QFileInfo::exists(path) || QMediaDevices::audioOutputs().isEmpty())
            return;
        QSoundEffect effect;
        QEventLoop loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Connected before setSource(), so that a load that finishes quickly is not missed.
        // Playing starts from here, once the sound is ready.
        QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
            if (effect.status() == QSoundEffect::Error)
                loop.quit();
            else if (effect.status() == QSoundEffect::Ready)
                effect.play();
        });
        // Also fires when playing begins; the test lets only the stop end the loop.
        QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
            if (!effect.isPlaying())
                loop.quit();
        });
        effect.setSource(QUrl::fromLocalFile(path));
        // The bound keeps a device that never reports from holding the door.
        bound.start(soundLengthMs(path) + 500);
        // Keys and clicks stay queued until the loop ends, but timers and other events are still
        // delivered, so a caller's slots can run while the prompt plays.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

// Null stands for the default player; a player set here must outlive its use, as nothing here
// deletes it.
VoicePlayer *g_player = nullptr;

} // namespace

void setVoicePlayer(VoicePlayer *player) { g_player = player; }

VoicePlayer &voicePlayer()
{
    static MultimediaPlayer defaultPlayer;
    return g_player ? *g_player : defaultPlayer;
}

void PlayWav(const QString &name)
{
    // Tested at each call, so a changed switch counts from the next prompt on.
    if (!Xtcs_YY)
        return;
    voicePlayer().playAndWait(apppaths::file(QStringLiteral("Wav/") + name));
}

// ---- notice banner -----------------------------------------------------------------------------

void Banner::start(const QString &t)
{
    text = t;
    count = 0;
    blinking = true;
}

// From hidden, the ticks give shown, hidden, shown, hidden, and the fifth finds count at 4 and
// leaves the banner shown. The last step sets visible outright, so the end is the same when
// start() found the banner already on screen.
void Banner::blinkTick()
{
    if (!blinking)
        return;
    if (count == 4) {
        blinking = false;
        visible = true;
        ending = true; // already running: it keeps its earlier end
        return;
    }
    ++count;
    visible = !visible;
}

// Leaves blinking alone: a text started during an older end period is hidden here for a moment,
// blinks on, and gets its own end period at its fifth tick.
void Banner::endTick()
{
    visible = false;
    ending = false;
}

// ---- temporary lockers -------------------------------------------------------------------------

bool OffersDoorLocker(const QString &ygdq, const QDate &today)
{
    if (ygdq.isEmpty() || ygdq == packets::temporaryLockerEnd())
        return true;
    // Compared as text, so the date must be in exactly this form; one with a time behind it would
    // not match.
    return ygdq == today.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Card 1001 gives "doorlocker:1001" or "doorreturn:1001". The look-ups and the save must build the
// key here alike, or a repeated save would not find its earlier try. The prefixes keep a hand-out
// and a return of one card apart.
QString doorKey(bool rental, const QString &card)
{
    return (rental ? QStringLiteral("doorlocker:") : QStringLiteral("doorreturn:")) + card.trimmed();
}

} // namespace

bool FindDoorLocker(const QString &chainId, const QString &number, DataSet &ds)
{
    // Both values go into one arg() call, so a "%2" typed inside the first is not taken for a
    // placeholder.
    return Select_SQL(QStringLiteral("select Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Ygxx_bz, Ygxx_Hykh, Ygxx_Dqrq from Ygxx "
                                     "where Chain_ID=%1 and Ygxx_ID=%2")
                          .arg(QuotedStr(chainId), QuotedStr(number)),
                      ds);
}

DoorLockerUse DoorLockerVerdict(DataSet &locker, const QString &card)
{
    if (!locker.active() || locker.isEmpty())
        return DoorLockerUse::Refused;
    locker.first();
    // Asked before the holder: a free locker is handed out whatever card its row may still name.
    if (locker.asInteger(QStringLiteral("Ygxx_zt")) == packets::LockerFree)
        return DoorLockerUse::HandOut;
    const QString holder = locker.asString(QStringLiteral("Ygxx_Hykh")).trimmed();
    // An empty card must be turned away first, since it would equal the empty holder of a locker
    // that names nobody.
    if (card.trimmed().isEmpty() || holder.compare(card.trimmed(), Qt::CaseInsensitive) != 0)
        return DoorLockerUse::Refused;
    // With the outcome unknown, the member's own locker may be the result of the lost hand-out, so
    // the same request is let through again.
    return keptSave(doorKey(true, card)).unsure() ? DoorLockerUse::HandOut : DoorLockerUse::HeldByMember;
}

double Get_Ygyj(const QString &chainId, const QString &number, const QString &card)
{
    // Gives -1 when there is no row, to tell that from a locker held with a deposit of 0.
    const auto deposit = [&](const QString &which) {
        DataSet ds;
        if (!Select_SQL(QStringLiteral("select Ygxx_Yj from Ygxx where Ygxx_ID=%1 and %2").arg(QuotedStr(number), which), ds)
            || ds.isEmpty())
            return -1.0;
        return ds.asCurrency(QStringLiteral("Ygxx_Yj"));
    };
    // Searched by card and number without the branch, so a locker held in another branch is found
    // too.
    double held = deposit(QStringLiteral("Ygxx_Hykh=") + QuotedStr(card));
    // Held: what the rental took, whatever the locker's deposit is now.
    if (held >= 0)
        return lockerscreens::heldDeposit(card, held);
    // The first return may already have cleared the holder, which makes the search by card come up
    // empty; the free locker's own deposit then fills the repeated packet.
    if (keptSave(doorKey(false, card)).unsure())
        held = deposit(QStringLiteral("Chain_ID=%1 and Ygxx_zt=0").arg(QuotedStr(chainId)));
    // Turns the -1 for nothing found into a deposit of 0.
    return qMax(held, 0.0);
}

namespace {

bool send(const DataSet &packet, bool rental)
{
    const Packet p = packet.toPacket();
    // The member at the door presses again after a reply the link lost:
    // the same hand-out (or return), booked once.
    const QString card = packet.asString(QStringLiteral("M_Hykh")).trimmed();
    // Has to stay alive across the server call below, as it names the save that the call belongs
    // to.
    const Saving saving((rental ? QStringLiteral("会员%1租用衣柜") : QStringLiteral("会员%1退还衣柜")).arg(card), doorKey(rental, card));
    return CallServer([&](TServerMethods1Client &s, QString &r) {
        return rental ? s.Update_Ygcz(r, p) : s.Update_Hytg(r, p);
    });
}

} // namespace

void FillDoorRental(DataSet &ds, const DataSet &locker, const QString &card, const QDate &today)
{
    lockerscreens::fillRental(ds, lockerscreens::temporaryRentRow(locker.asString(QStringLiteral("Ygxx_ID")), card,
                                                                  locker.asCurrency(QStringLiteral("Ygxx_Yj")),
                                                                  QString(), today));
}

void FillDoorReturn(DataSet &ds, const QString &number, const QString &card, double deposit)
{
    lockerscreens::fillRental(ds, lockerscreens::temporaryReturnRow(number, card, deposit));
}

// Takes both keys because the caller builds this before it knows whether the member will rent or
// return. It must outlive the send.
DoorLockerAction::DoorLockerAction(const QString &card)
    : m_rental(keptSave(doorKey(true, card))), m_return(keptSave(doorKey(false, card)))
{
}

void ReaderBurst::key(int key, const QString &text)
{
    // Modifiers leave before the clock is started, so a Shift held early does not use up the
    // reader's time.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return;
    default:
        break;
    }
    if (!m_first.isValid())
        m_first = Clock::now();
    // Backspace carries a control character as its text, so testing for empty text alone would
    // miss it. One such key marks the whole burst until the next reset.
    if (text.isEmpty() || !text.at(0).isPrint())
        m_byHand = true;
    m_text += text;
}

QString ReaderBurst::enter()
{
    // Ten characters and Enter within 80 ms come back as a card; "12" typed over 900 ms gives an
    // empty string, and so does Enter with no key before it.
    const bool reader = m_first.isValid() && !m_byHand
                        && m_first.msecsTo(Clock::now()) <= frontdesk::SwipeTimer::kIntervalMs;
    // Copied before reset() empties the buffer.
    const QString text = reader ? m_text : QString();
    reset();
    return text.trimmed();
}

void ReaderBurst::reset()
{
    m_text.clear();
    m_first = QDateTime();
    m_byHand = false;
}

bool SendDoorRental(const DataSet &packet) { return send(packet, true); }
bool SendDoorReturn(const DataSet &packet) { return send(packet, false); }

// ---- check-in ticket ---------------------------------------------------------------------------

QString SpendingText(double xfje)
{
    return MoneyText(xfje) + QStringLiteral("元");
}

void PrintDoorTicket(const DoorTicket &t)
{
    // The order of the rows is the order on paper. Each row ties a settings key to its caption and
    // to the ticket field it prints, so a new line needs just a row here and a field in
    // DoorTicket.
    const struct {
        const char *key, *caption;
        const QString DoorTicket::*field;
    } lines[] = {
        {"CheckBox_Hykh", "会员卡号：", &DoorTicket::hykh}, {"CheckBox_Hymc", "会员姓名：", &DoorTicket::hymc},
        {"CheckBox_Hylx", "会员类型：", &DoorTicket::hylx}, {"CheckBox_Ljsk", "累计刷卡：", &DoorTicket::ljsk},
        {"CheckBox_Ljxf", "累计消费：", &DoorTicket::ljxf}, {"CheckBox_Knje", "卡内余额：", &DoorTicket::knje},
        {"CheckBox_Hyjf", "会员积分：", &DoorTicket::hyjf}, {"CheckBox_Sycs", "剩余次数：", &DoorTicket::sycs},
        {"CheckBox_Ygbh", "衣柜编号：", &DoorTicket::ygbh}, {"CheckBox_dqrq", "到期日期：", &DoorTicket::dqrq},
        {"CheckBox_Txnr", "提醒内容：", &DoorTicket::txnr}, {"CheckBox_Jsjl", "健身教练：", &DoorTicket::jsjl},
    };
    // Read once for the whole job, unlike the line switches below.
    const bool cut = IniFile(apppaths::sysSetupIni()).readBool(kXp, QStringLiteral("CheckBox_Qz"), false);
    PrintXpReceipt(
        -1,
        [&](XpWriter &w) {
            w.starRule();
            w.raw(QByteArray(10, ' ') + gbk::toAnsi(QStringLiteral("健身登记小票")) + " \n");
            w.starRule();
            // Read afresh for each copy, as the settings dialog may be saved
            // between two tickets.
            const IniFile ini(apppaths::sysSetupIni());
            // A key missing from the file counts as on, so an unsaved setup prints the full
            // ticket. A line that is on is written even when its field is empty.
            for (const auto &l : lines)
                if (ini.readBool(kXp, QString::fromLatin1(l.key), true))
                    w.field(QString::fromUtf8(l.caption), t.*l.field);
            w.field(QStringLiteral("打印时间："), FormatDateTime(Clock::now()));
            w.starRule();
        },
        [&](XpWriter &w) {
            if (cut)
                w.raw(QByteArray("\x1B\x6D", 2));
        });
}

} // namespace gate
