#pragma once
// The login state of the running program: who is signed in, at which
// branch, with which permission strings, since when. The values belong to
// the operator session (core/state/OperatorSession.h); these names refer
// to its fields.

#include <QString>

extern QString &U_Name;     // operator name (Users.U_Name)
extern QString &U_ID;       // operator id (Users.ID); "01" for admin
extern QString &Chain_ID;   // operator's branch id; "01" is the head office
extern QString &Chain_Name; // operator's branch name
extern QString (&Qx)[7];    // permission strings 1..6 (0 unused)
extern QString &Dl_Date;    // login time "yyyy-mm-dd hh:mm:ss"
