#pragma once
// The state of the running client, in four owners: the operator's
// session, the system parameters, the call path's connection and how this
// program runs (its profiles and unfinished work). Code reads and writes
// them through the long-standing global names (U_Name, Qx, CM, Xtcs_...,
// Member_SQL, ys, SMS_Name..., _Server, sGUID, Result_Str, iRet) and
// accessors (checkinProfile(), loginProfile()), which are references into
// these owners; new code may use the owners directly. Tests set and
// restore the session and parameters with one fixture
// (tests/support/ClientStateFixture.h).

#include "core/state/ConnectionState.h"
#include "core/state/OperatorSession.h"
#include "core/state/RunState.h"
#include "core/state/SystemParams.h"

class AppState
{
public:
    OperatorSession &session() { return m_session; }
    SystemParams &params() { return m_params; }
    ConnectionState &connection() { return m_connection; }
    RunState &run() { return m_run; }

    // The session signed out, every parameter at its start value and the
    // desk's way of running with nothing kept. The connection stays: it
    // belongs to the run, like the data module.
    void reset();

private:
    OperatorSession m_session;
    SystemParams m_params;
    ConnectionState m_connection;
    RunState m_run;
};

// The client's state (made on first use, before main runs: the global
// names are bound to it while the program loads).
AppState &appState();
