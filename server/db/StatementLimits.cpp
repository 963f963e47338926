#include "server/db/StatementLimits.h"

#include <sqlite3.h>
#include <cstring>

namespace {

// Virtual-machine steps between two looks at the clock and the flag.
constexpr int kProgressSteps = 1000;

enum class Stopped { None, TimeLimit, LockLimit, PeerGone };

// Why the statement on this thread was last stopped; statements run on the
// thread of their connection, so the error read afterwards finds it here.
thread_local Stopped t_stopped = Stopped::None;
thread_local int t_timeoutMs = 0;

QString seconds(int ms)
{
    return QString::number(ms / 1000.0, 'g', 3);
}

QString lockLimitText(int ms)
{
    return QStringLiteral("本次保存占用数据库超过 %1 秒的上限（服务器设置 write_lock_timeout），已中止，未保存任何内容").arg(seconds(ms));
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3);
}

} // namespace

void StatementLimits::install(sqlite3 *db, const StatementLimitSettings &settings)
{
    m_settings = settings;
    m_deadline = std::chrono::steady_clock::time_point::max();
    m_lockDeadline = std::chrono::steady_clock::time_point::max();
    sqlite3_progress_handler(db, kProgressSteps, &StatementLimits::onProgress, this);
    // Each statement's clock starts when it starts to run.
    sqlite3_trace_v2(db, settings.timeoutMs > 0 ? SQLITE_TRACE_STMT : 0,
                     settings.timeoutMs > 0 ? &StatementLimits::onTrace : nullptr, this);
    if (settings.resultCap > 0)
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, int(qBound(qint64(1024), settings.resultCap, qint64(1000000000))));
    // A writer stopped at its limit lets the others in: they wait for the
    // lock a little longer than any one transaction may hold it.
    const int holdMs = settings.writeLockMs > 0 ? settings.writeLockMs : settings.timeoutMs;
    if (holdMs > 25000)
        sqlite3_busy_timeout(db, holdMs + 5000);
}

void StatementLimits::lockTaken()
{
    if (m_settings.writeLockMs > 0)
        m_lockDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_settings.writeLockMs);
}

bool StatementLimits::lockOverdue(QString *error) const
{
    if (std::chrono::steady_clock::now() <= m_lockDeadline)
        return false;
    if (error)
        *error = lockLimitText(m_settings.writeLockMs);
    return true;
}

int StatementLimits::onTrace(unsigned type, void *self, void *, void *text)
{
    // A statement run from inside another (by a registered function) or a
    // trigger's program comes marked "-- ": it must not restart the clock
    // of the statement it runs in.
    const char *sql = static_cast<const char *>(text);
    const bool nested = sql && std::strncmp(sql, "-- ", 3) == 0;
    if (type == SQLITE_TRACE_STMT && !nested) {
        auto *l = static_cast<StatementLimits *>(self);
        l->m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(l->m_settings.timeoutMs);
    }
    return 0;
}

int StatementLimits::onProgress(void *self)
{
    auto *l = static_cast<StatementLimits *>(self);
    const std::atomic<bool> *flag = l->m_interrupt.load();
    Stopped why = Stopped::None;
    if (flag && flag->load())
        why = Stopped::PeerGone;
    else {
        const auto now = std::chrono::steady_clock::now();
        if (now > l->m_lockDeadline)
            why = Stopped::LockLimit;
        else if (l->m_settings.timeoutMs > 0 && now > l->m_deadline)
            why = Stopped::TimeLimit;
    }
    if (why == Stopped::None)
        return 0;
    t_stopped = why;
    t_timeoutMs = why == Stopped::LockLimit ? l->m_settings.writeLockMs : l->m_settings.timeoutMs;
    return 1;
}

QString StatementLimits::resultTooLarge() const
{
    return QStringLiteral("查询结果超过 %1 MB 的上限（服务器设置 result_cap），请缩小查询范围").arg(megabytes(m_settings.resultCap));
}

QString StatementLimits::errorText(sqlite3 *db)
{
    switch (sqlite3_errcode(db)) {
    case SQLITE_INTERRUPT:
        if (t_stopped == Stopped::PeerGone)
            return QStringLiteral("客户端已断开，语句已中止");
        if (t_stopped == Stopped::TimeLimit)
            return QStringLiteral("语句执行超过 %1 秒的上限（服务器设置 statement_timeout），已中止").arg(seconds(t_timeoutMs));
        if (t_stopped == Stopped::LockLimit)
            return lockLimitText(t_timeoutMs);
        break;
    case SQLITE_TOOBIG: {
        const int limit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1);
        return QStringLiteral("结果中的一个值超过 %1 MB 的上限（服务器设置 result_cap）").arg(megabytes(limit));
    }
    default:
        break;
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}
