/*
 * Clears the session by assigning a fresh one, carrying CM across.
 */
#include "core/state/OperatorSession.h"

void OperatorSession::reset()
{
    TCM *const dataModule = CM;
    *this = OperatorSession{};
    CM = dataModule;
}
