#pragma once
// For client tests: start the test server and connect the client's call
// path to it, as the program's start-up does.

#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "tests/support/TestServer.h"

// Signs the operator in on the server (czydl) as the login does: the
// server books a write to the operator signed in on the connection, and
// saves nothing for a connection that has not signed in.
inline bool signInOnServer(const QString &name = QStringLiteral("admin"))
{
    CallOptions o;
    o.alsoSuccess = 5;
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.czydl(r, name, sGUID, 0); }, o);
}

// The connection comes signed in as "admin", as a desk is once its login
// is done; a test's own login signs in again over it.
inline bool connectClient(TestServer &server)
{
    if (!server.start())
        return false;
    GetGUID();
    return Load_Server(QStringLiteral("127.0.0.1"), server.portText()) && signInOnServer();
}

// After the server was stopped or restarted: starts it again (the same
// port and database) and connects the call path to it once more, the
// client keeping its identity and its operator, as a desk reconnects.
inline bool reconnectClient(TestServer &server)
{
    return server.start() && Load_Server(QStringLiteral("127.0.0.1"), server.portText())
        && signInOnServer(U_Name.isEmpty() ? QStringLiteral("admin") : U_Name);
}
