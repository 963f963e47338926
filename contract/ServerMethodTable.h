#pragma once
// The methods of the application server class "TServerMethods1", in
// declaration order, with their parameters. Both ends use this one table:
// the client proxy to lay out a call, the server to check one. It is
// written from contract/methods.def.

#include "platform/base/wire/WireValue.h"

#include <QString>
#include <QVector>

struct MethodParam {
    const char *name;
    WireType type;
    bool isVar; // read back after the call
};

struct MethodSpec {
    int number; // 1-based declaration order
    const char *name;
    QVector<MethodParam> params; // Result_Str included for business methods
    // true: an Integer status follows the parameters; false: a text return
    // value follows (EchoString, ReverseString).
    bool hasStatus;
    // The server runs the method inside one transaction.
    bool writes;
    // The server has a handler for it; otherwise it answers with a refusal.
    bool served;
};

namespace methods {

inline const QString kClassPrefix = QStringLiteral("TServerMethods1.");

const QVector<MethodSpec> &table();
// Looks a method up by its bare name ("Exe_SQL") or its command text
// ("TServerMethods1.Exe_SQL"); nullptr when unknown.
const MethodSpec *find(const QString &name);
// A saving call changes the studio's data: it carries a request id, so
// that a repeat of it (its reply lost) is booked once. The sign-in writes
// only the connection's own session, which a new connection must make
// again, so it is no saving call. Nor is the question what became of a
// save (Settle_Request): asked again, it answers the same.
inline bool isSaving(const MethodSpec &m)
{
    return m.writes && qstrcmp(m.name, "czydl") != 0 && qstrcmp(m.name, "Settle_Request") != 0;
}
// A writing call the server takes from a signed-in connection only: every
// one that carries something of the caller's, the question what became of
// a save (Settle_Request, which may mark an id as never booked) among them.
// The sign-in itself and the start-up housekeeping (Update_Hydq,
// Update_Ygdq), which carries nothing, books no operator and runs before
// the login, need none.
inline bool needsSignIn(const MethodSpec &m)
{
    return m.writes && qstrcmp(m.name, "czydl") != 0 && m.params.size() > 1;
}
// Settle_Request's status when the server no longer knows what became of
// the save (its record was let go): neither booked nor not booked. Not 0,
// so that a client that knows only "booked" and "not booked" never takes
// it for either, and asks again later.
inline constexpr int kSettleUnknown = 2;
// The ordinal of the status (or the return value).
inline int statusOrdinal(const MethodSpec &m) { return int(m.params.size()); }

} // namespace methods
