#pragma once
// For client tests: start the test server and connect the client's call
// path to it, as the program's start-up does.

#include "core/net/CallPath.h"
#include "tests/support/TestServer.h"

inline bool connectClient(TestServer &server)
{
    if (!server.start())
        return false;
    GetGUID();
    return Load_Server(QStringLiteral("127.0.0.1"), server.portText());
}

// After the server was stopped or restarted: starts it again (the same
// port and database) and connects the call path to it once more, the
// client keeping its identity, as a desk reconnects.
inline bool reconnectClient(TestServer &server)
{
    return server.start() && Load_Server(QStringLiteral("127.0.0.1"), server.portText());
}

// Signs the operator in on the server (czydl) as the login does: the
// server books a write to the operator signed in on the connection.
inline bool signInOnServer(const QString &name = QStringLiteral("admin"))
{
    CallOptions o;
    o.alsoSuccess = 5;
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.czydl(r, name, sGUID, 0); }, o);
}
