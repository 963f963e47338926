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
