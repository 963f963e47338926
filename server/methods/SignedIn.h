#pragma once
// Who a write is booked to: the operator the connection signed in with
// (czydl), never a name the client puts into the call, which any client
// could set to someone else's. The server takes a saving call from a
// signed-in connection only (the rule is kept where calls are dispatched),
// so every handler finds an operator here.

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
// whatever name the call carries (`named` is the client's word only). A
// connection that has not signed in saves nothing: the dispatch refuses
// its saving calls before a handler runs.
inline QString bookedOperator(const QString &signedIn, const QString &named)
{
    Q_UNUSED(named);
    return signedIn.trimmed();
}
inline QString bookedOperator(const MethodContext &c, const QString &named)
{
    return bookedOperator(c.operatorName, named);
}

} // namespace signedin
