#pragma once

#include "server/db/Database.h"
#include "server/methods/MethodContext.h"
#include "server/net/RpcServer.h"

#include <QDateTime>
#include <functional>

namespace methods {
// Runs one served method: a writing one inside one transaction, opened
// before the handler's first read and committed when it succeeds; its
// refusal (fail()), a status other than a success (isSuccessStatus), an
// exception or a failed commit leave nothing written. A writing method's
// call with a text or a count beyond its declared bound is refused first.
// A saving call with a request id (> 0) that was carried out before is
// answered from its record, without running again; one carried out now is
// recorded in its own transaction.
int runCall(const MethodSpec &spec, MethodCall handler, MethodContext &ctx, QVector<WireValue> &params,
            quint64 requestId = 0);
// The refusal of the first value of a call beyond what the contract
// declares for it: a text of a packet longer than its field in the
// layouts (packets::paramLayouts), a text parameter longer than its size,
// a count of a packet or an Integer parameter beyond its bound
// (packets::kCountBounds); empty when every value fits.
QString boundsRefusal(const MethodSpec &spec, const QVector<WireValue> &params);
} // namespace methods

// One logged-on client connection: its own database connection, its
// identity and the operator it signed in.
class ServerSession : public RpcSession {
public:
    // `endSignIn`, when given, clears the sign-in of a session that has
    // given its own database connection back (release()) elsewhere.
    ServerSession(std::unique_ptr<Database> db, QString appId, QString peer,
                  std::function<QDateTime()> now, std::function<void(const QString &)> log,
                  QString configDir = QString(), std::function<void(const QString &appId, const QString &sessionKey)> endSignIn = {});
    // Ends the connection's sign-in: a write, run where writes wait.
    ~ServerSession() override;
    // The statement that clears the sign-in of `appId`.
    static bool clearSignIn(Database &db, const QString &appId, const QString &sessionKey);
    bool writes(const QString &method) const override;
    bool call(const QString &method, QVector<WireValue> &params, QString *error) override;
    bool callOnWorker(const QString &method, QVector<WireValue> &params, QString *error, bool *needsWriter) override;
    bool refuse(const QString &method, QVector<WireValue> &params, const QString &message, QString *error) override;
    // A statement under way stops as soon as the peer has gone.
    void watchPeer(const std::atomic<bool> *peerGone) override
    {
        if (m_db)
            m_db->setInterruptFlag(peerGone);
    }
    // A client's statement text is translated here, on the worker.
    void prepareWrite(const QString &method, const QVector<WireValue> &params) override;
    // With somewhere else to clear the sign-in, the connection is closed at once.
    void release() override;
    void setRequestId(quint64 id) override { m_requestId = id; }

private:
    // The call itself; call() times it for the database's map.
    bool carryOut(const QString &method, QVector<WireValue> &params, QString *error);
    // The method of a call whose parameters fit it; nullptr with *error otherwise.
    static const MethodSpec *checkedSpec(const QString &method, const QVector<WireValue> &params, QString *error);

    std::unique_ptr<Database> m_db;
    QString m_appId;
    QString m_peer;
    QString m_operator;
    std::function<QDateTime()> m_now;
    std::function<void(const QString &)> m_log;
    QString m_configDir;
    QString m_sessionKey;
    quint64 m_requestId = 0; // of the call carried out next
    int m_settleMarks = 0;   // marks of unbooked ids planted from here (Settle_Request)
    std::function<void(const QString &, const QString &)> m_endSignIn;
};
