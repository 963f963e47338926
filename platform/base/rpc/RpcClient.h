#pragma once
// The client end of the remote-method transport: one TCP connection,
// logged on with the connection identity and the shared password, then
// one call at a time. Calls are serialised by the caller (the call path
// holds its own lock); the class itself is not thread-safe.

#include "platform/base/wire/WireValue.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <deque>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class RpcError : public std::runtime_error {
public:
    explicit RpcError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The link failed while a call was under way (it could not be sent whole,
// or its reply did not come): the server may have carried it out.
class RpcLinkError : public RpcError {
public:
    RpcLinkError(const QString &text, bool timedOut) : RpcError(text), m_timedOut(timedOut) {}
    // No reply within the bound, or the waiting was stopped (the link may
    // still be up, the call running).
    bool timedOut() const { return m_timedOut; }

private:
    bool m_timedOut;
};

// Thrown by call() while reads are being planned (setPlanning): the call
// was taken down to be sent ahead, not made.
class RpcPlanned : public std::exception {
public:
    const char *what() const noexcept override { return "planned"; }
};

// What the server may rightfully take for a call, as it tells a client at
// log-on: a statement's time, the time a saving call may wait in line for
// the writer's turn, and its whole time with the write lock.
struct ServerLimits {
    int statementMs = 30000;
    int writeWaitMs = 65000;
    int writeLockMs = 60000;
    // How long a client waits for a reply: just past the longest a call can
    // rightfully take (a look-up that turns out to write goes on to the
    // writer's line), with a margin for the transfer and a busy machine.
    int replyBoundMs() const;
};

class RpcClient {
public:
    RpcClient() = default;
    ~RpcClient();
    RpcClient(const RpcClient &) = delete;
    RpcClient &operator=(const RpcClient &) = delete;

    void setHost(const QString &host) { m_host = host; }
    void setPort(const QString &port) { m_port = port; }
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    // A fixed wait for replies instead of the bound the server's limits give.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    QString user() const { return m_user; }

    // Connects and logs on. Throws RpcError with a readable text on failure.
    void open();
    void close();
    bool connected() const { return m_fd >= 0; }
    // True when the last call was answered less than `ms` ago and the
    // socket has nothing waiting: no data, no hang-up, no error. The
    // protocol never sends unasked, so anything waiting means the peer has
    // gone (or broke the exchange) and the connection must be probed.
    bool answeredWithin(int ms) const;
    // The window within which the call path trusts such a connection
    // without probing it.
    static constexpr int kKnownAliveMs = 1000;
    // How long a call looks for its reply before it sleeps on the socket,
    // while the server answers this quickly: a look-up or a save is
    // answered sooner than a sleeping thread is woken on an idle machine
    // (on a virtual machine the wake-up cost the sender 100 to 150 us of
    // processor, more than the look-up itself). A connection
    // whose last reply took longer sleeps at once. Only a process with one
    // connection open (a desk, a door) spins: where several connections
    // call at once, even one spinning thread takes a processor from the
    // server it waits for whenever that runs on the same machine; ten
    // connections in one process made 35 % fewer calls a second with one
    // of them spinning than with none.
    static constexpr int kSpinForReplyUs = 1000;
    // Once a reply has begun to come, the same (one connection open only)
    // for its next piece: a long reply comes in pieces of the socket's
    // buffer, and a reader that slept between them was woken by the
    // server for each (50 to 120 times a round of the attendance page's
    // queries, against about 10 with the look).
    static constexpr int kSpinInsideReplyUs = 200;

    // The limits the server gave at log-on (its defaults before, or for a
    // server that gives none), and the wait for a reply they give.
    const ServerLimits &serverLimits() const { return m_limits; }
    int replyTimeoutMs() const { return m_timeoutMs > 0 ? m_timeoutMs : m_limits.replyBoundMs(); }

    // Called every few tens of milliseconds while a call waits for its
    // reply, or the connection for the server's log-on steps, once it has
    // waited a moment: the program keeps its window painted there. Not
    // called for quick replies. The hook returns false to stop waiting: the
    // call then fails as a link failure (timedOut, the connection closed),
    // open() with kStoppedText.
    void setWhileWaiting(std::function<bool()> hook) { m_whileWaiting = std::move(hook); }
    static const QString kStoppedText;

    // Request ids of saving calls: a counter of this process run, which with
    // the connection identity names one save. The next saving call carries
    // `id` instead of a new one (a repeat of a call whose reply was lost);
    // takeRequestId hands out that or a new one and remembers it as the last.
    void reuseRequestId(quint64 id) { m_reuseId = id; }
    // `method` names the saving call the id is for. The gate, when set, is
    // asked first and may throw RpcError to keep the call from being sent.
    quint64 takeRequestId(const char *method = nullptr);
    void setSavingGate(std::function<void(const char *method)> gate) { m_savingGate = std::move(gate); }
    quint64 lastRequestId() const { return m_lastId; }
    void forgetRequestIds() { m_reuseId = m_lastId = 0; }

    // Sends one call and returns the values of the reply (every parameter
    // after the call, then the return value or status). Throws RpcError when
    // the call cannot be made or the server reports an error, RpcLinkError
    // when the link failed under way (the connection is then closed).
    // Parameters from `keyFrom` on name the call among reads sent ahead
    // (1 for business methods: the status text a caller sends is no part
    // of what it asks).
    QVector<WireValue> call(const QString &method, const QVector<WireValue> &params, quint64 requestId = 0,
                            int keyFrom = 0);

    // Reads sent ahead. A caller that knows the reads it is about to make
    // (their methods and values) plans them: they go out behind the next
    // call, back to back in one write, and the server answers them in
    // order, as if they had come one by one. The same read made later takes
    // its reply (waiting for it if it has not come yet) instead of going
    // out; a reply nobody takes is read and dropped. A saving call drops the
    // replies of reads sent before it (they were read before its change),
    // and reads planned when it goes out go behind it and see its effect.
    // Only with a server that takes calls ahead (aheadLimit() > 0);
    // otherwise nothing is planned and every call goes out on its own.
    // While planning is on, call() takes reads down instead of making them
    // (and throws RpcPlanned); a saving call is refused.
    void setPlanning(bool on) { m_planning = on; }
    // Reads planned and not sent are forgotten, the replies of those sent
    // read and dropped; false when the link failed meanwhile (the connection
    // is then closed).
    bool dropAhead();
    // How many calls the server takes ahead of their replies (0: one at a
    // time), as it said at log-on, and the bytes one write of them may hold.
    int aheadLimit() const { return m_aheadLimit; }
    static constexpr int kAheadMax = 16;
    static constexpr int kAheadBytes = 64 * 1024;
    // No probe needed: the connection is open and nothing waits on it but
    // the replies of reads sent ahead (the protocol never sends unasked, so
    // anything else means the peer has gone or broke the exchange).
    bool looksAlive() const;
    // The method and values of the last call made (for a repeat after the
    // link failed).
    QString lastMethod() const { return m_lastMethod; }
    const QVector<WireValue> &lastParams() const { return m_lastParams; }

private:
    enum class Wait { Ready, TimedOut, Stopped, Failed };
    // Waits until `fd` has `events` or `boundMs` from `startedNs` have
    // passed, calling the waiting hook meanwhile.
    Wait waitFor(int fd, short events, qint64 startedNs, qint64 boundMs) const;
    // Waits for the reply frame, calling the waiting hook meanwhile.
    bool readReply(QByteArray *body, bool *timedOut, bool *stopped);
    // Reads the next reply or throws RpcLinkError (closing the connection).
    QByteArray nextReply();
    // Writes the frames of `bodies` back to back in one go.
    bool writeFrames(const std::vector<QByteArray> &bodies);
    QVector<WireValue> decoded(const QByteArray &reply);
    static QByteArray callKey(const QString &method, const QVector<WireValue> &params, int keyFrom);

    int m_fd = -1;
    // What came of the reply so far; between calls empty, its buffer kept
    // for the next reply.
    QByteArray m_pending;
    qint64 m_answeredAtNs = 0; // steady clock, 0 = never
    qint64 m_lastRoundTripNs = 0;
    QString m_host = QStringLiteral("127.0.0.1");
    QString m_port = QStringLiteral("8080");
    QString m_user;
    QString m_password;
    int m_timeoutMs = 0; // 0: the bound of the server's limits
    ServerLimits m_limits;
    std::function<bool()> m_whileWaiting;
    std::function<void(const char *)> m_savingGate;
    quint64 m_reuseId = 0;
    quint64 m_lastId = 0;
    QString m_lastMethod;
    QVector<WireValue> m_lastParams;
    // Reads sent ahead: planned (not sent yet: key and body), sent (in
    // order, their replies not read; stale once a saving call went out
    // behind them) and answered (reply read, not taken yet).
    struct Ahead {
        QByteArray key, body;
        bool stale = false;
    };
    std::vector<Ahead> m_planned;
    std::deque<Ahead> m_sent;
    std::vector<std::pair<QByteArray, QByteArray>> m_answered;
    bool m_planning = false;
    bool m_replyFollows = false; // the reply awaited comes right behind one just read
    int m_aheadLimit = 0;
};
