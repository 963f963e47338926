/*
 * Brings the door from launch to a loaded state. The splash runs the shared start sequence, which
 * is given the door's own steps: parameters first, then message settings, with the member and
 * locker updates as separate steps. The results land in global state that the window reads.
 */
#include "gate/GateStartup.h"

#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shared/U_Public.h"
#include "core/shell/Login.h"
#include "core/public/Setup.h"
#include "core/shell/Splash.h"
#include "core/public/ShellHooks.h"
#include "core/shell/Startup.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/SmsWorkers.h"
#include "core/state/AppState.h"
#include "gate/GateLogic.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ini/IniFile.h"

#include <mutex>

namespace gate {

void Set_Setup()
{
    DataSet ds;
    if (Select_SQL(QStringLiteral("select top 1 %1 from Xtcs").arg(XtcsColumnsSql()), ds))
        LoadXtcsRow(ds);
    // Never loaded at the door: every branch's members, no stock rule.
    Xtcs_ShowHyxx = false;
    Xtcs_Lkcxs = false;
    Member_SQL = BuildMember_SQL();
    LoadDoorSwitches();
    Xtsc_ICzt = IniFile(apppaths::sysSetup2Ini()).readBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false);
    if (CM)
        Select_SQL(OperatorListSql(), CM->CDS_Czy);
    // Comes last, because listeners read the switches set above as soon as they are told.
    appState().params().announce();
}

void SMS_dl()
{
    if (!LoadSmsSettings())
        return;
    std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
    // Set again after the load, so that the value of section xp stands whatever the load left
    // there; the lock covers this write.
    jsdj_SMS = IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Sms"), false);
}

bool RunDoorStart(const std::function<void(const QString &)> &status)
{
    StartSteps door;
    door.load = [] {
        Set_Setup();
        SMS_dl();
    };
    door.updateMembers = [] { Update_Hydq(); };
    door.updateLockers = [] { Update_Ygdq(); };
    return RunStartSequence(status, door);
}

bool ShowDoorSplash()
{
    TF_Welcome splash({RunDoorStart, QStringLiteral("澜岳瑜伽会所门禁系统")});
    splash.exec();
    // Read after exec() returns, when the splash has closed.
    return splash.connected();
}

} // namespace gate
