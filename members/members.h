#pragma once
// The member screens: the front desk, the joining and renewal dialogs and
// the pickers. A program that shows them calls registerMemberScreens()
// once before its main window is made; it links the library and gets
// exactly what it registers.

void registerMemberScreens();

// The parts, each in the file of the screens it registers.
void registerFrontDesk();
void registerMemberJoinActions();
// The sale's desk buttons "添加消费", "会员退货", "取单结账".
void registerSaleActions();
void registerLockerScreens();
void registerLessons();
void registerMemberMoneyScreens();
// The member frame, member list, leave, prospects and the download dialog.
void registerMemberRecords();
// The text-message centre "TF_SMS" (the toolbar's "短信群发").
void registerSmsCentre();
// The reminders page, the desk's reminder list and the daily reminders.
void registerReminders();
// The front desk's actions on the shown member and the lists of its pages
// 1, 4 and 5.
void registerDeskActions();
