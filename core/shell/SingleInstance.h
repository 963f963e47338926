#pragma once
// The single-instance lock: one copy per account and login session. A
// named lock file in the account's own runtime folder (never the machine's
// shared temporary folder, where another account's lock could not be taken
// over), held for the life of the process and released by the system when
// the process ends (a crashed holder's stale lock is taken over).

#include <QString>
#include <memory>

class QLockFile;

class SingleInstance
{
public:
    explicit SingleInstance(const QString &name = QStringLiteral("Pranasuite"));
    ~SingleInstance();
    // False when another running process holds the lock.
    bool tryLock();
    QString lockPath() const { return m_path; }
    // The lock file of `name` for one session key (empty: no session known).
    static QString lockPathFor(const QString &name, const QString &session);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

// The program's start check: true when this is the only copy; otherwise
// shows "程序已经运行！" (title "提示信息") and returns false. The lock stays
// held until the process ends.
bool AcquireSingleInstance(const QString &name = QStringLiteral("Pranasuite"));
