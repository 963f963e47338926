#include "core/shell/SingleInstance.h"

#include "platform/base/ui/MessageSink.h"

#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance(const QString &name)
    : m_path(QDir::temp().filePath(name + QStringLiteral(".lock")))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryLock()
{
    if (m_lock && m_lock->isLocked())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // The lock lives as long as the process: never treat it as stale by age,
    // only when its holder is gone (QLockFile checks the process id).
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
