#pragma once
// Who a write is booked to: the operator the connection signed in with
// (czydl), never a name the client puts into the call, which any client
// could set to someone else's.

#include "server/methods/MethodContext.h"

namespace signedin {

inline QString notSignedInText()
{
    return QStringLiteral("操作员未登录，请重新登录后再操作！");
}

// The signed-in operator; empty when the connection has not signed in.
inline QString operatorOf(const MethodContext &c)
{
    return c.operatorName.trimmed();
}

} // namespace signedin
