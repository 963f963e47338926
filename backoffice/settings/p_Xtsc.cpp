/*
 * Ties the settings screens to the shell: each dialog, page and frame is handed over as a callable
 * under a name or slot, and none of them is constructed before its callable runs.
 */
#include "backoffice/settings/p_Xtsc.h"

#include "backoffice/backoffice.h"
#include "backoffice/settings/p_Chain.h"
#include "backoffice/settings/p_Log.h"
#include "backoffice/settings/p_Xtcs_Czy.h"
#include "backoffice/settings/p_Xtcsh.h"
#include "backoffice/settings/p_Xtsc_Qx.h"
#include "backoffice/settings/p_Xtsz_Print.h"
#include "backoffice/settings/p_Xtsz_Qtsz.h"
#include "core/lists/ListKit.h"

TF_Xtsc::TF_Xtsc(QWidget *parent) : TableFrame(shell::FrameSlot::Xtsc, parent) {}

void registerSettingsScreens()
{
    shell::registerDialog(QStringLiteral("TF_Chain"), [] { Open_Chain_Dialog(); });
    // Runs its dialog right here as a stack object, while the other dialogs go through their own
    // Open_ functions.
    shell::registerDialog(QStringLiteral("TF_Log"), [] {
        TF_Log dlg;
        lists::execDialog(&dlg);
    });
    shell::registerDialog(QStringLiteral("TF_Xtcsh"), [] { Open_Xtcsh(); });
    shell::registerDialog(QStringLiteral("TF_Xtcs_Czy"), [] { Open_Xtcs_Czy(); });
    shell::registerDialog(QStringLiteral("TF_Xtsz_Print"), [] { Open_Xtsz_Print(); });
    shell::registerDialog(QStringLiteral("TF_Xtsz_Qtsz"), [] { Open_Xtsz_Qtsz(); });
    // The page is created without a parent, so the caller of the factory has to give it one or own
    // it.
    shell::registerScreen(QStringLiteral("F_Xtsc_Qx"), [] { return new TF_Xtsc_Qx; });
    shell::registerFrameRights(shell::FrameSlot::Xtsc);
    shell::registerFrame(shell::FrameSlot::Xtsc, [](QWidget *p) { return new TF_Xtsc(p); });
}
