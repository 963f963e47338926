#pragma once
// The call path's connection to the application server: the proxy, this
// client's identity, and the message and status of the last call. Read and
// written by core/net/CallPath under its lock, through the long-standing
// names _Server, sGUID, Result_Str and iRet, which are references to these
// fields. Like the data module it belongs to the run: Load_Server replaces
// the proxy, and nothing else resets it.

#include "contract/ServerProxy.h"

#include <QString>

#include <memory>

struct ConnectionState {
    std::unique_ptr<TServerMethods1Client> server; // _Server: null until connected
    QString guid;                                   // sGUID: "vemrix-" + 32 hex digits
    QString lastText;                               // Result_Str: the last call's message
    int lastStatus = 0;                             // iRet: the last call's status
};
