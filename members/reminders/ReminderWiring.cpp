// Where member reminders plug into the client: the page "事件提醒" of the
// member frame, the front desk's reminder list (page 3) and the daily
// reminders window of the toolbar.

#include "core/shell/ShellRegistry.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/members.h"
#include "members/reminders/ReminderScreens.h"
#include "members/reminders/p_Mrtx.h"

void registerReminders()
{
    shell::registerScreen(QStringLiteral("F_Hygl_Sjtx"), [] { return new TF_Hygl_Sjtx; });
    frontdesk::registerPageLoader(3, reminders::loadDeskList);
    shell::registerDialog(QStringLiteral("TF_Mrtx"), [] { Open_Mrtx(); });
}
