#pragma once
// The system parameters of this client: what Set_Setup loads (the studio's
// Xtcs row, this PC's switches, the base member query, the chart colours)
// and the text-message settings. The globals of core/public/Setup.h and
// core/sms/SmsSettings.h are references to these fields.
//
// Frames that follow a parameter (the front desk's swipe-only mode, its
// visit-state column, the card-reader label) connect to changed() and
// apply the values themselves; whoever loads or changes parameters for
// the running program calls announce() once when done.

#include <QColor>
#include <QObject>
#include <QString>

struct SetupParams {
    bool Xtcs_UseID = false;     // 会员使用ID卡
    bool Xtcs_UseIDcx = false;   // 启用ID卡并可以用模糊查询
    bool Xtcs_Hyskmhcx = false;  // 会员刷卡时使用模糊查询
    bool Xtcs_Cxlxdh = false;    // 会员刷卡时查询联系电话
    bool Xtcs_Hyznsk = false;    // 会员只能刷卡登记
    bool Xtcs_Hytcsk = false;    // 会员退场时必须刷卡
    bool Xtcs_Hyxfzdqc = false;  // 会员消费完自动清除会员信息
    bool Xtcs_Lkcxs = false;     // 零库存允许销售
    bool Xtcs_Hyjsmm = false;    // 健身登记启用密码验证
    bool Xtcs_ShowHyxx = false;  // 只显示本店的会员信息
    double Xtcs_Hyxfjf = 0;      // amount of consumption per point (four decimals)
    int Xtcs_Dhjf = 0;           // points that buy membership days
    int Xtcs_Dhhj = 0;           // days bought by those points
    int Xtcs_Hydqtx = 0;         // membership-expiry reminder lead (days)
    int Xtcs_Ygdqtx = 0;         // locker-expiry reminder lead (days)
    int Xtcs_Sjtx = 0;           // birthday reminder lead (days; column Xtcs_Hysrtx)
    int Xtcs_Lftx = 0;           // days since the last visit before a reminder

    bool Xtsc_Zw = false;        // a fingerprint reader is attached to this PC
    bool Xtsc_ICzt = false;      // an IC-card reader is in use on this PC
    bool Xtcs_YY = false;        // the door terminal's voice prompts (section xp, CheckBox_Yy)
    bool Print_JsXP = false;     // the door terminal's check-in ticket (section xp, CheckBox_Dyxp)

    QString Member_SQL;          // the base member query (empty until built)

    // Bar colours of the statistics charts, taken in turn. Right from the
    // start, so that a chart drawn before Set_Setup has them too.
    QColor ys[9] = {{255, 0, 0}, {128, 0, 0}, {0, 128, 0}, {255, 0, 255}, {128, 0, 128},
                    {0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {0, 255, 255}};
};

// Loaded from the one row of SMS_SYS at start and changed by the message
// centre. The send workers read them from other threads: read and write
// them only while holding smsSettingsLock() (core/state/SmsLock.h).
struct SmsParams {
    QString SMS_Name;  // gateway account name
    QString SMS_Pass;  // gateway account password
    int SMS_Net = 0;   // network choice (0 or 1)
    QString Net_Str;   // gateway address list "host:port;host:port"

    bool hysr_SMS = false; // birthday messages
    bool hyjf_SMS = false; // stored-value top-up messages
    bool hyxf_SMS = false; // sale messages
    bool hjjf_SMS = false; // membership-fee messages
    bool jsdj_SMS = false; // check-in messages

    QString hysr_nr; // templates of the five kinds
    QString hyjf_nr;
    QString hyxf_nr;
    QString hjjf_nr;
    QString jsdj_nr;
};

class SystemParams : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    SetupParams setup;
    SmsParams sms; // under smsSettingsLock()

    // Every parameter back to its start value (false, 0, empty, the
    // default colours), the text-message settings under their lock. No
    // signal: call announce() when frames are to follow.
    void reset();

    // A consistent copy of the text-message settings, and their
    // replacement, each under the lock.
    SmsParams smsCopy() const;
    void setSms(const SmsParams &values);

    // Emits changed() (on the thread that calls it: the UI thread).
    void announce();

Q_SIGNALS:
    // The parameters were loaded or changed; listeners read them again.
    void changed();
};
