#pragma once
// The operator's session at this client: who is signed in, at which
// branch, with which permission strings, since when, and the data module
// the screens share. The globals of core/public/Login.h and CM of
// core/net/TCM.h are references to these fields.

#include <QString>

class TCM;

struct OperatorSession {
    QString U_Name;     // operator name (Users.U_Name)
    QString U_ID;       // operator id (Users.ID); "01" for admin
    QString Chain_ID;   // operator's branch id; "01" is the head office
    QString Chain_Name; // operator's branch name
    QString Qx[7];      // permission strings 1..6 (0 unused; empty allows every item)
    QString Dl_Date;    // login time "yyyy-mm-dd hh:mm:ss"

    // The data module: made by the program's start-up (tests make their
    // own) and alive for the whole run. Not owned here.
    TCM *CM = nullptr;

    // Signs the operator out: every sign-in field empty. The data module
    // belongs to the run, not to the sign-in, and stays.
    void reset();
};
