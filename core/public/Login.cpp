#include "core/public/Login.h"

QString U_Name;
QString U_ID;
QString Chain_ID;
QString Chain_Name;
QString Qx[7];
QString Dl_Date;
