/*
 * Resets three state owners together and builds the single instance on first call.
 */
#include "core/state/AppState.h"

void AppState::reset()
{
    m_session.reset();
    m_params.reset();
    m_run.reset();
}

AppState &appState()
{
    static AppState state;
    return state;
}
