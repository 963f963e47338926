/*
 * Fills a DeploySettings value from an INI file kept beside the program. The member defaults are
 * in place first, the file is ensured to exist before it is opened, and then the keys are read
 * over the defaults. A time-protocol value replaces its default when it passes the check made
 * here.
 */
#include "core/net/DeploySettings.h"

#include "platform/base/config/PrivateFile.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"

QString DeploySettings::path()
{
    return apppaths::programFile(QStringLiteral(".deploy.ini"));
}

DeploySettings DeploySettings::load()
{
    DeploySettings d;
    const QString file = path();
    privatefile::ensure(file, QByteArrayLiteral("[connection]\npassword=qhwbnt\nfixed_host=\nfixed_port=8023\n[time]\nhost=\nprotocol_host=time.nist.gov\nprotocol_port=37\n"
                                        "protocol_timeout_ms=3000\n"));
    IniFile ini(file);
    d.password = ini.readString(QStringLiteral("connection"), QStringLiteral("password"), d.password);
    d.fixedHost = ini.readString(QStringLiteral("connection"), QStringLiteral("fixed_host"), QString()).trimmed();
    d.fixedPort = ini.readString(QStringLiteral("connection"), QStringLiteral("fixed_port"), d.fixedPort).trimmed();
    // A key that is present but blank would leave no port, so the default is put back after
    // trimming.
    if (d.fixedPort.isEmpty())
        d.fixedPort = QStringLiteral("8023");
    d.timeHost = ini.readString(QStringLiteral("time"), QStringLiteral("host"), QString()).trimmed();
    const QString tpHost = ini.readString(QStringLiteral("time"), QStringLiteral("protocol_host"), QString()).trimmed();
    if (!tpHost.isEmpty())
        d.timeProtocolHost = tpHost;
    const int tpPort = ini.readInteger(QStringLiteral("time"), QStringLiteral("protocol_port"), d.timeProtocolPort);
    // Checked as an int before narrowing, because quint16(65537) would wrap to 1. A rejected value
    // such as 0 or 70000 leaves 37 in place.
    if (tpPort > 0 && tpPort < 65536)
        d.timeProtocolPort = quint16(tpPort);
    const int tpTimeout = ini.readInteger(QStringLiteral("time"), QStringLiteral("protocol_timeout_ms"), d.timeProtocolTimeoutMs);
    if (tpTimeout > 0)
        d.timeProtocolTimeoutMs = tpTimeout;
    return d;
}
