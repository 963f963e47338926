#include "core/shell/SingleInstance.h"

#include "platform/base/ui/MessageSink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// What tells one login apart from another of the same account: the
// session manager's id, else the display the program shows on. Two
// copies on two displays of one account are two desks.
QString sessionKey()
{
    for (const char *var : {"XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const QString v = qEnvironmentVariable(var).trimmed();
        if (!v.isEmpty())
            return QString::fromLatin1(var) + QLatin1Char('=') + v;
    }
    return QString();
}

// The account's own runtime folder (only the account can write there, and
// it is emptied at logout); else a folder of the account's own below the
// shared temporary one.
QString lockFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir().mkpath(runtime))
        return runtime;
    const QString own = QDir::temp().filePath(QStringLiteral("pranasuite-%1").arg(::getuid()));
    QDir().mkpath(own);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return own;
}

} // namespace

QString SingleInstance::lockPathFor(const QString &name, const QString &session)
{
    QString file = name;
    if (!session.isEmpty())
        file += QLatin1Char('-')
            + QString::fromLatin1(QCryptographicHash::hash(session.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return QDir(lockFolder()).filePath(file + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(const QString &name) : m_path(lockPathFor(name, sessionKey())) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // The lock lives as long as the process: never treat it as stale by age,
    // only when its holder is gone (QLockFile checks the process id and its
    // program name, so a crashed copy's lock is taken over).
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

bool AcquireSingleInstance(const QString &name)
{
    // Held until the process ends; a holder that died leaves a lock that
    // the next start recognises as stale.
    static SingleInstance instance(name);
    if (instance.tryLock())
        return true;
    msg::box(MsgIcon::Information, QStringLiteral("提示信息"), QStringLiteral("程序已经运行！"), MsgOk, MsgOk);
    return false;
}
