#pragma once
// The widget helpers the attendance and staff screens take from the other
// back-office screens: the text-only toolbar buttons of the settings lists
// and Enter in a control running an action (the locker screens' routine).

#include "backoffice/settings/SettingsWidgets.h"
#include "members/lockers/LockerWidgets.h"

namespace attendancew {

using lockerscreens::onEnter;
using settingsui::toolButton;

} // namespace attendancew
