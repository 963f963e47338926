#pragma once
// Deployment settings that have no key in the programs' INI files: the
// connection password, a fixed server endpoint and the time-server host.
// They live in one file beside each program ("<program>.deploy.ini"),
// readable by its owner only.

#include <QString>

struct DeploySettings {
    QString password = QStringLiteral("qhwbnt");
    QString fixedHost;                       // empty: use the address of SysSetup.ini
    QString fixedPort = QStringLiteral("8023");
    QString timeHost;                        // network-time server

    static QString path();                   // beside the running program
    static DeploySettings load();            // creates the file with defaults when missing
};
