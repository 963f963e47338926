#pragma once
// A gateway that sends nothing: it keeps one login like the real library,
// answers with the real result codes, and records every message it accepts
// in memory and, when an outbox file is set, as a readable line block in
// that file (UTF-8), so that a person can see what would have gone out.
//
// Rules, unless a test forces a result:
//  - log-in: with no accounts added, any non-empty name and password log
//    in; otherwise the name must exist (7010) and the password match
//    (7011). An empty host list or a simulated network failure gives -1.
//  - content check: 10054 without a login, -2 for an empty text, else 0.
//  - send: -10054 without a login, -2 for an empty list or text; numbers of
//    11 or 12 digits are accepted, others refused (7061 when any is
//    refused); each accepted number costs 10 points per 70 characters, and
//    a send the balance cannot pay is refused whole with 7020.
// Thread-safe; it also counts calls that overlap (the real library must
// never see two at once).

#include "platform/base/devices/sms/SmsGateway.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

namespace sms {

struct SimulatedMessage {
    QDateTime time;
    QStringList numbers; // the accepted numbers
    QString text;
    QString user;        // account that sent it
};

class SimulatedSmsGateway : public SmsGateway
{
public:
    explicit SimulatedSmsGateway(const QString &outboxPath = QString());

    int skInit(const QByteArray &hostList, const QByteArray &user, const QByteArray &password) override;
    int skLogout() override;
    int skCheckContent(const QByteArray &text, QByteArray &errorBuffer) override;
    int skMultiSend(int contentType, const QByteArray &sendTime, const QByteArray &extensionNumber,
                    const QByteArray &numberList, const QByteArray &text, QByteArray &successBuffer,
                    QByteArray &failureBuffer, int &successLength, int &failureLength) override;
    int skQueryAccu(int &points) override;
    int skModifyPwd(const QByteArray &newPassword) override;

    // --- what tests drive -------------------------------------------------------
    void addAccount(const QString &user, const QString &password);
    void setNetworkDown(bool down);
    void setBalance(int points);
    int balance() const;
    // The next content checks answer these codes and texts, in order.
    void queueCheckResult(int code, const QString &errorText = QString());
    // The next sends answer these codes without sending anything.
    void queueSendResult(int code);
    // Every call waits this long inside the gateway (to make overlaps visible).
    void setCallDelay(int ms);

    bool loggedIn() const;
    QString loggedInUser() const;
    QVector<SimulatedMessage> sent() const;
    // One entry per call: "SkInit", "SkLogout", "SkCheckContent",
    // "SkMultiSend", "SkQueryAccu", "SkModifyPwd".
    QStringList calls() const;
    // Calls that began while another one was still inside the gateway.
    int overlappingCalls() const { return m_overlaps.load(); }
    void clearRecords();

private:
    struct CallScope;
    void enter(const char *name);
    void leave();
    void appendToOutbox(const SimulatedMessage &m);

    QString m_outbox;
    mutable QMutex m_mutex;
    QHash<QString, QString> m_accounts;
    bool m_networkDown = false;
    bool m_loggedIn = false;
    QString m_user;
    int m_balance = 100000;
    QQueue<QPair<int, QString>> m_checkResults;
    QQueue<int> m_sendResults;
    int m_delayMs = 0;
    QVector<SimulatedMessage> m_sent;
    QStringList m_calls;
    std::atomic<int> m_inside{0};
    std::atomic<int> m_overlaps{0};
};

} // namespace sms
