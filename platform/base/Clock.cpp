/*
 * Answers "now" from two shared globals, a frozen moment and an offset in seconds, with one mutex
 * guarding both. A valid frozen moment wins and is returned without the offset. A change to either
 * takes effect from the next call.
 */
#include "platform/base/Clock.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QDateTime g_fixed;
qint64 g_offset = 0;
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&g_mutex);
    if (g_fixed.isValid())
        return g_fixed;
    const QDateTime t = QDateTime::currentDateTime();
    return g_offset == 0 ? t : t.addSecs(g_offset);
}

QDate Clock::today()
{
    // No lock is taken here: now() locks g_mutex itself, and a QMutex is not recursive.
    return now().date();
}

void Clock::setFixed(const QDateTime &moment)
{
    QMutexLocker lock(&g_mutex);
    g_fixed = moment.isValid() ? moment.toLocalTime() : QDateTime();
}

void Clock::clearFixed()
{
    QMutexLocker lock(&g_mutex);
    g_fixed = QDateTime();
}

bool Clock::isFixed()
{
    QMutexLocker lock(&g_mutex);
    return g_fixed.isValid();
}

void Clock::setOffset(qint64 seconds)
{
    QMutexLocker lock(&g_mutex);
    g_offset = seconds;
}

qint64 Clock::offset()
{
    QMutexLocker lock(&g_mutex);
    return g_offset;
}

void Clock::reset()
{
    QMutexLocker lock(&g_mutex);
    g_fixed = QDateTime();
    g_offset = 0;
}
