/*
 * Fills five of the shell's hooks with lambdas that forward to core routines; the wiring itself
 * starts nothing, each lambda runs when its hook is called.
 */
#include "core/deskshell/CoreWiring.h"

#include "core/shared/GoodsClassTree.h"
#include "core/shared/U_Public.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/ShellHooks.h"
#include "core/sms/SmsWorkers.h"

void wireCoreHooks()
{
    shell::Hooks &h = shell::hooks();
    h.SMS_dl = [] {
        SMS_dl(SmsStartupHooks{
            [](const QString &text) { SetStatusPaneText(3, text); },
            [](bool on) {
                // A false is ignored: nothing here stops a timer already started.
                if (on)
                    EnableBirthdayTimer();
            }});
    };
    h.Send_Hysr = [] { ::Timer_HysrTimer(); };
    h.LoadTree_Splx = [] { goodsClassTree().load(); };
    h.Update_Hydq = [] { Update_Hydq(); };
    h.Update_Ygdq = [] { Update_Ygdq(); };
}
