#include "members/members.h"

void registerMemberScreens()
{
    // Registering twice would only replace each factory by itself; the
    // guard keeps a second call (tests, a program's re-entry) cheap.
    static bool done = false;
    if (done)
        return;
    done = true;
    registerFrontDesk();
    registerMemberJoinActions();
    registerSaleActions();
    registerLockerScreens();
    registerLessons();
    registerMemberMoneyScreens();
    registerMemberRecords();
    registerSmsCentre();
    registerReminders();
    registerDeskActions();
}
