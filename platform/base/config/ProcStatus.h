#pragma once
// One figure of a process's /proc/<pid>/status ("VmRSS", "VmHWM", "VmPTE",
// "RssFile"), for the benchmarks and the tests that watch memory.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace procstatus {

// The figure `field` of process `pid` (0: this process) in bytes; -1 when
// the file or the line cannot be read.
inline qint64 bytes(const char *field, qint64 pid = 0)
{
    QFile f(pid == 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace procstatus
