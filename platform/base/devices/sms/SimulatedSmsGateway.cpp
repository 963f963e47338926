/*
 * Imitates the SMS library in memory: each library call logs its name, may sleep, then answers
 * from login, account and balance state kept behind one mutex. A successful skInit sets the login
 * that checks, sends and balance queries need, and skMultiSend turns a GBK number list and text
 * into a charged, recorded message and an outbox block. Results queued by a test are handed out
 * ahead of those rules. Every library call opens a CallScope before it locks m_mutex, because
 * entering takes that non-recursive mutex too.
 */
#include "platform/base/devices/sms/SimulatedSmsGateway.h"

#include "platform/base/Clock.h"
#include "platform/base/text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace sms {

namespace {

// Writes text into a caller's buffer the way the library does: never past
// the usable size, zero-terminated when there is room.
int fillBuffer(QByteArray &buffer, int usable, const QByteArray &text)
{
    // Clamps to the real buffer, so a size that is negative or too large cannot write outside it.
    // With 5 usable bytes, 3 bytes of text are followed by a zero; with 3 usable, they fill the
    // space and get none. Both return 3, as the zero is not counted.
    usable = qBound(0, usable, int(buffer.size()));
    const int n = qMin(usable, int(text.size()));
    for (int i = 0; i < n; ++i)
        buffer[i] = text[i];
    if (n < usable)
        buffer[n] = '\0';
    return n;
}

bool acceptableNumber(const QString &number)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11,12}$"));
    return digits.match(number).hasMatch();
}

} // namespace

// Counts the calls inside the gateway; a call that finds another one inside
// is an overlap, which the real library would not survive.
struct SimulatedSmsGateway::CallScope {
    SimulatedSmsGateway &gw;
    CallScope(SimulatedSmsGateway &g, const char *name) : gw(g) { gw.enter(name); }
    // Leaving in the destructor covers the early returns too; the mutex locker, declared later,
    // has already let go by then.
    ~CallScope() { gw.leave(); }
};

SimulatedSmsGateway::SimulatedSmsGateway(const QString &outboxPath) : m_outbox(outboxPath)
{
}

void SimulatedSmsGateway::enter(const char *name)
{
    // fetch_add returns the count before this call: 0 for a lone call, 1 or more when others are
    // inside. Counting comes before the mutex, so a call still waiting there is noticed as well.
    if (m_inside.fetch_add(1) > 0)
        m_overlaps.fetch_add(1);
    int delay;
    {
        QMutexLocker g(&m_mutex);
        m_calls << QString::fromLatin1(name);
        delay = m_delayMs;
    }
    // Sleeps with the mutex free, otherwise the accessors would block for the whole delay.
    if (delay > 0)
        QThread::msleep(ulong(delay));
}

void SimulatedSmsGateway::leave()
{
    m_inside.fetch_sub(1);
}

int SimulatedSmsGateway::skInit(const QByteArray &hostList, const QByteArray &user, const QByteArray &password)
{
    CallScope scope(*this, "SkInit");
    QMutexLocker g(&m_mutex);
    // The old login goes first, so a failed attempt leaves nobody logged in.
    m_loggedIn = false;
    m_user.clear();
    if (m_networkDown || hostList.trimmed().isEmpty())
        return kNetworkError;
    const QString u = gbk::fromAnsi(user);
    const QString p = gbk::fromAnsi(password);
    if (m_accounts.isEmpty()) {
        if (u.isEmpty())
            return kNoSuchUser;
        if (p.isEmpty())
            return kWrongPassword;
    } else {
        const auto it = m_accounts.constFind(u);
        if (it == m_accounts.constEnd())
            return kNoSuchUser;
        if (it.value() != p)
            return kWrongPassword;
    }
    m_loggedIn = true;
    m_user = u;
    return kOk;
}

int SimulatedSmsGateway::skLogout()
{
    CallScope scope(*this, "SkLogout");
    QMutexLocker g(&m_mutex);
    m_loggedIn = false;
    m_user.clear();
    return kOk;
}

int SimulatedSmsGateway::skCheckContent(const QByteArray &text, QByteArray &errorBuffer)
{
    CallScope scope(*this, "SkCheckContent");
    QMutexLocker g(&m_mutex);
    if (!m_checkResults.isEmpty()) {
        const auto r = m_checkResults.dequeue();
        fillBuffer(errorBuffer, int(errorBuffer.size()), gbk::toAnsi(r.second));
        return r.first;
    }
    if (!m_loggedIn) {
        fillBuffer(errorBuffer, int(errorBuffer.size()), gbk::toAnsi(QStringLiteral("用户未登录")));
        return kCheckNotLoggedIn;
    }
    if (text.isEmpty()) {
        fillBuffer(errorBuffer, int(errorBuffer.size()), gbk::toAnsi(QStringLiteral("短信内容为空")));
        return kEmptyNumberOrText;
    }
    // Empty text puts a zero in the first byte, so the buffer reads as no explanation.
    fillBuffer(errorBuffer, int(errorBuffer.size()), QByteArray());
    return kOk;
}

int SimulatedSmsGateway::skMultiSend(int contentType, const QByteArray &sendTime, const QByteArray &extensionNumber,
                                     const QByteArray &numberList, const QByteArray &text, QByteArray &successBuffer,
                                     QByteArray &failureBuffer, int &successLength, int &failureLength)
{
    Q_UNUSED(sendTime);
    Q_UNUSED(extensionNumber);
    CallScope scope(*this, "SkMultiSend");
    // Both lengths carry the buffer sizes in, so they are saved before being zeroed; every early
    // return below then reports no bytes written.
    const int successUsable = successLength;
    const int failureUsable = failureLength;
    successLength = failureLength = 0;

    SimulatedMessage m;
    {
        QMutexLocker g(&m_mutex);
        if (!m_sendResults.isEmpty())
            return m_sendResults.dequeue();
        if (!m_loggedIn)
            return kSendNotLoggedIn;
        if (contentType != kContentTypeText)
            return kBadFormat;
        const QString list = gbk::fromAnsi(numberList);
        QStringList numbers;
        for (const QString &n : list.split(QRegularExpression(QStringLiteral("[\\r\\n,;]+")), Qt::SkipEmptyParts)) {
            const QString t = n.trimmed();
            if (!t.isEmpty())
                numbers << t;
        }
        m.text = gbk::fromAnsi(text);
        if (numbers.isEmpty() || m.text.isEmpty())
            return kEmptyNumberOrText;

        QStringList refused;
        // Duplicates are not merged: an acceptable number listed twice is charged and recorded
        // twice.
        for (const QString &n : numbers)
            (acceptableNumber(n) ? m.numbers : refused) << n;
        // Rounds up to blocks of 70 UTF-16 units of the decoded text: 70 give 139 / 70 = 1, 71
        // give 140 / 70 = 2. Sending 71 to three accepted numbers costs 10 * 2 * 3 = 60 points.
        const int parts = (int(m.text.size()) + 69) / 70;
        const int cost = 10 * parts * int(m.numbers.size());
        if (cost > m_balance)
            return kBalanceTooLow;
        m_balance -= cost;

        successLength = fillBuffer(successBuffer, successUsable, gbk::toAnsi(m.numbers.join(QLatin1Char(','))));
        failureLength = fillBuffer(failureBuffer, failureUsable, gbk::toAnsi(refused.join(QLatin1Char(','))));
        m.time = Clock::now();
        m.user = m_user;
        if (!m.numbers.isEmpty())
            m_sent.append(m);
        if (!m.numbers.isEmpty())
            appendToOutbox(m);
        // Refusing some numbers does not undo the rest: the accepted ones are paid for and
        // recorded by now.
        if (!refused.isEmpty())
            return kNumbersRejected;
    }
    return kOk;
}

int SimulatedSmsGateway::skQueryAccu(int &points)
{
    CallScope scope(*this, "SkQueryAccu");
    QMutexLocker g(&m_mutex);
    if (!m_loggedIn) {
        points = 0;
        return kCheckNotLoggedIn;
    }
    points = m_balance;
    return kOk;
}

int SimulatedSmsGateway::skModifyPwd(const QByteArray &newPassword)
{
    CallScope scope(*this, "SkModifyPwd");
    QMutexLocker g(&m_mutex);
    if (!m_loggedIn)
        return kCheckNotLoggedIn;
    if (newPassword.isEmpty())
        return kDataCheckError;
    // Storing an entry in an empty table would switch skInit from accepting any name to checking
    // the table.
    if (!m_accounts.isEmpty())
        m_accounts.insert(m_user, gbk::fromAnsi(newPassword));
    return kOk;
}

void SimulatedSmsGateway::addAccount(const QString &user, const QString &password)
{
    QMutexLocker g(&m_mutex);
    m_accounts.insert(user, password);
}

void SimulatedSmsGateway::setNetworkDown(bool down)
{
    QMutexLocker g(&m_mutex);
    m_networkDown = down;
    // Bringing the network back does not restore the login; skInit has to run again.
    if (down)
        m_loggedIn = false;
}

void SimulatedSmsGateway::setBalance(int points)
{
    QMutexLocker g(&m_mutex);
    m_balance = points;
}

int SimulatedSmsGateway::balance() const
{
    QMutexLocker g(&m_mutex);
    return m_balance;
}

void SimulatedSmsGateway::queueCheckResult(int code, const QString &errorText)
{
    QMutexLocker g(&m_mutex);
    m_checkResults.enqueue({code, errorText});
}

void SimulatedSmsGateway::queueSendResult(int code)
{
    QMutexLocker g(&m_mutex);
    m_sendResults.enqueue(code);
}

void SimulatedSmsGateway::setCallDelay(int ms)
{
    QMutexLocker g(&m_mutex);
    m_delayMs = ms;
}

bool SimulatedSmsGateway::loggedIn() const
{
    QMutexLocker g(&m_mutex);
    return m_loggedIn;
}

QString SimulatedSmsGateway::loggedInUser() const
{
    QMutexLocker g(&m_mutex);
    return m_user;
}

QVector<SimulatedMessage> SimulatedSmsGateway::sent() const
{
    QMutexLocker g(&m_mutex);
    return m_sent;
}

QStringList SimulatedSmsGateway::calls() const
{
    QMutexLocker g(&m_mutex);
    return m_calls;
}

void SimulatedSmsGateway::clearRecords()
{
    QMutexLocker g(&m_mutex);
    m_sent.clear();
    m_calls.clear();
    // m_inside is left alone, since calls still running will count it down when they finish.
    m_overlaps = 0;
}

// One block per message: a header line with time, account and numbers,
// the text, and an empty line. Appended in one write, so that programs
// sharing the file do not mix their blocks.
void SimulatedSmsGateway::appendToOutbox(const SimulatedMessage &m)
{
    // Runs with m_mutex held by skMultiSend, so blocks follow the order of m_sent; it must not
    // lock again.
    if (m_outbox.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_outbox).absolutePath());
    QFile f(m_outbox);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString text = m.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The multi-argument arg() fills the places in one pass, so a "%1" inside the message text
    // stays as typed.
    const QString block = QStringLiteral("[%1] %2 -> %3\n%4\n\n")
                              .arg(m.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), m.user,
                                   m.numbers.join(QLatin1Char(',')), text);
    f.write(block.toUtf8());
}

} // namespace sms
