#pragma once
// The state of the running client, in two owners: the operator's session
// and the system parameters. Code reads and writes them through the
// long-standing global names (U_Name, Qx, CM, Xtcs_..., Member_SQL, ys,
// SMS_Name...), which are references into these owners; new code may use
// appState().session() and appState().params() directly. Tests set and
// restore them with one fixture (tests/support/ClientStateFixture.h).

#include "core/state/OperatorSession.h"
#include "core/state/SystemParams.h"

class AppState
{
public:
    OperatorSession &session() { return m_session; }
    SystemParams &params() { return m_params; }

    // The session signed out and every parameter at its start value.
    void reset();

private:
    OperatorSession m_session;
    SystemParams m_params;
};

// The client's state (made on first use, before main runs: the global
// names are bound to it while the program loads).
AppState &appState();
