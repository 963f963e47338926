/*
 * Binds CM to the session's pointer, so assigning CM changes the session.
 */
#include "core/net/TCM.h"

#include "core/state/AppState.h"

TCM *&CM = appState().session().CM;

TCM::TCM(QObject *parent) : QObject(parent)
{
}
