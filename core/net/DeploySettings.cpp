#include "core/net/DeploySettings.h"

#include "platform/base/config/PrivateFile.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"

#include <QCoreApplication>
#include <QDir>

QString DeploySettings::path()
{
    const QString name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Pranadesk")
                                                                      : QCoreApplication::applicationName();
    return apppaths::file(name + QStringLiteral(".deploy.ini"));
}

DeploySettings DeploySettings::load()
{
    DeploySettings d;
    const QString file = path();
    privatefile::ensure(file, QByteArrayLiteral("[connection]\npassword=qhwbnt\nfixed_host=\nfixed_port=8023\n[time]\nhost=\n"));
    IniFile ini(file);
    d.password = ini.readString(QStringLiteral("connection"), QStringLiteral("password"), d.password);
    d.fixedHost = ini.readString(QStringLiteral("connection"), QStringLiteral("fixed_host"), QString()).trimmed();
    d.fixedPort = ini.readString(QStringLiteral("connection"), QStringLiteral("fixed_port"), d.fixedPort).trimmed();
    if (d.fixedPort.isEmpty())
        d.fixedPort = QStringLiteral("8023");
    d.timeHost = ini.readString(QStringLiteral("time"), QStringLiteral("host"), QString()).trimmed();
    return d;
}
