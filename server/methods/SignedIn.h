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

// Who a write is booked to: the operator signed in on the connection,
// whatever name the call carries. Only a connection that never signed in
// (a tool speaking the protocol) books the name it gives, which is no more
// than czydl would let it claim.
inline QString bookedOperator(const QString &signedIn, const QString &named)
{
    const QString who = signedIn.trimmed();
    return who.isEmpty() ? named.trimmed() : who;
}
inline QString bookedOperator(const MethodContext &c, const QString &named)
{
    return bookedOperator(c.operatorName, named);
}

} // namespace signedin
