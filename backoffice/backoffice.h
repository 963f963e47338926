#pragma once
// The back-office screens (settings, goods, reports, attendance). A
// program that shows them calls registerBackofficeScreens() once before
// its main window is made.

void registerBackofficeScreens();

// The parts, each in the file of the screens it registers.
void registerCardTypeScreens();
void registerGoodsScreens();
void registerLockerSettingsScreens();
void registerReportScreens();
void registerSettingsScreens();
void registerStaffScreens();
void registerAttendanceScreens();
