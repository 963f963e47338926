/*
 * Ties the right to send a saving call to the lifetime of a Saving object on the current thread. A
 * named Saving holds a SameSave, a background one raises a thread-local count, and checkNamed
 * throws when it finds neither.
 */
#include "core/net/KeptSaves.h"

#include "platform/base/rpc/RpcClient.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// A count and not a flag, so that an inner background Saving ending leaves the outer one in force.
thread_local int t_background = 0;

} // namespace

Saving::Saving(const QString &caption) : Saving(caption, caption)
{
}

Saving::Saving(const QString &caption, const QString &key)
{
    m_same.emplace(keptSave(key, caption));
}

Saving::Saving(RepeatableSave &save)
{
    m_same.emplace(save);
}

Saving::Saving(Background) : m_background(true)
{
    ++t_background;
}

Saving Saving::background()
{
    return Saving(Background{});
}

Saving::~Saving()
{
    if (m_background)
        --t_background;
}

namespace keptsaves {

const QString kUnnamedSaveText = QStringLiteral("这项保存没有名称，本机未发送（%1）");

void checkNamed(const char *method)
{
    if (SameSave::current() || t_background > 0)
        return;
    const QString text = kUnnamedSaveText.arg(QLatin1String(method ? method : "?"));
    // A test run stops here, at the save a screen left unnamed.
    if (qEnvironmentVariableIsSet("PRANA_TEST"))
        qFatal("%s", text.toUtf8().constData());
    throw RpcError(text);
}

} // namespace keptsaves
