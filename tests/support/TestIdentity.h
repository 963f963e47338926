#pragma once
// A well-formed connection identity ("vemrix-" and 32 upper-case
// hexadecimal digits) for a test's own name: the server takes no other at
// log-on. The same name gives the same identity.

#include "platform/base/rpc/Logon.h"

#include <QCryptographicHash>
#include <QString>

inline QString testIdentity(const QString &name)
{
    return QLatin1String(logon::kIdentityPrefix)
        + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}
