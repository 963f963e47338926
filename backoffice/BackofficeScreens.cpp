/*
 * Runs the registration functions of the back-office areas in a fixed order, once per process
 * however often it is called.
 */
#include "backoffice/backoffice.h"

void registerBackofficeScreens()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    registerCardTypeScreens();
    registerGoodsScreens();
    registerLockerSettingsScreens();
    registerReportScreens();
    registerSettingsScreens();
    registerStaffScreens();
    registerAttendanceScreens();
}
