/*
 * Registers the member-record screens, the download dialog, and the frame with its rights; the
 * screen and frame registered directly here are given as factories, so no widget is built yet.
 */
#include "members/records/p_Hygl.h"

#include "members/members.h"
#include "members/records/LeaveScreens.h"
#include "members/records/ProspectScreens.h"
#include "members/records/p_Hygl_Hyxx.h"
#include "core/devices/p_Hyxx_Xzzw.h"

TF_Hygl::TF_Hygl(QWidget *parent) : TableFrame(shell::FrameSlot::Hygl, parent) {}

void registerMemberRecords()
{
    shell::registerScreen(QStringLiteral("F_Hygl_Hyxx"), [] { return new TF_Hygl_Hyxx; });
    registerLeaveScreens();
    registerProspectScreens();
    registerDownloadDialog();
    shell::registerFrameRights(shell::FrameSlot::Hygl);
    // Unlike the screen factory above, this one passes on a parent.
    shell::registerFrame(shell::FrameSlot::Hygl, [](QWidget *p) { return new TF_Hygl(p); });
}
