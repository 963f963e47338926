#pragma once
// A real Pranaserver for tests: started from the build's bin folder on a
// free loopback port with a temporary database of its own.

#include "platform/base/rpc/RpcClient.h"
#include "tests/support/TestIdentity.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TestServer {
public:
    struct Options {
        QString fixedTime;        // "yyyy-MM-dd hh:mm:ss": the server's clock stands still
        QString password = QStringLiteral("qhwbnt");
        int frameCap = 0;         // 0 = the default cap
        QByteArray serverIni;     // more "key=value" lines of [server] in Pranaserver.ini
        int fileLimit = 0;        // > 0: the descriptors the server process may open
        // > 0: the server runs as the unprivileged user "nobody" (root is
        // held to no thread limit) and may run this many threads, beside
        // those the user runs already; the test must run as root.
        int threadLimit = 0;
    };
    TestServer();
    explicit TestServer(const Options &options);
    ~TestServer();

    // Starts the server and waits until it listens. A restart keeps the
    // database and the port.
    bool start();
    void stop();
    bool restart();
    void kill();

    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    QString databasePath() const;
    QString dir() const { return m_dir.path(); }
    QString log() const { return m_log; }
    qint64 processId() const { return m_proc ? m_proc->processId() : 0; }

    // A connected, logged-on transport client, with `signInAs` signed in on
    // it (czydl) as a desk does before it saves (the server saves nothing
    // for a connection that has not); empty: a connection that never signed in.
    std::unique_ptr<RpcClient> connect(const QString &user = testIdentity(QStringLiteral("TEST")),
                                       const QString &signInAs = QStringLiteral("admin")) const;

    static QString binary(const QString &name);
    // Whether the user "nobody" (whom a thread limit runs the server as)
    // can reach and run the server and its libraries: a checkout below a
    // private home folder cannot be.
    static bool serverRunnableAsNobody();
    // A folder of the source tree ("report" ...), for tests that read shipped files.
    static QString sourcePath(const QString &relative);

private:
    Options m_opt;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_proc;
    quint16 m_port = 0;
    QString m_log;
};
