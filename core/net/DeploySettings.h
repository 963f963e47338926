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
    // The time-protocol (RFC 868) server the staff sign-in asks when the
    // attendance rules take network time, and how long it may take.
    QString timeProtocolHost = QStringLiteral("time.nist.gov");
    quint16 timeProtocolPort = 37;
    int timeProtocolTimeoutMs = 3000;

    static QString path();                   // beside the running program
    static DeploySettings load();            // creates the file with defaults when missing
};
