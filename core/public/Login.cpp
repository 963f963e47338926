/*
 * Binds the global login names to the session's fields, so writing through a name changes the
 * session itself.
 */
#include "core/public/Login.h"

#include "core/state/AppState.h"

QString &U_Name = appState().session().U_Name;
QString &U_ID = appState().session().U_ID;
QString &Chain_ID = appState().session().Chain_ID;
QString &Chain_Name = appState().session().Chain_Name;
QString (&Qx)[7] = appState().session().Qx;
QString &Dl_Date = appState().session().Dl_Date;
