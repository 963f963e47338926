// Pranaserver: the application server of the studio suite.

#include "server/ServerApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Where the server runs on glibc's allocator (a build without jemalloc,
    // which returns freed pages by itself): buffers of a megabyte or more
    // (long requests, replies held for slow readers) are mapped on their
    // own and go back to the system when freed, so that the bound on held
    // replies holds for resident memory too. Left to itself glibc raises
    // this threshold to the size of the last large buffer freed, and keeps
    // the next ones of that size in its heap after they are freed. With
    // jemalloc linked the call changes nothing.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // Every session holds descriptors; take all the system grants, so that
    // the session cap, not the default soft limit, decides how many fit.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pranaserver"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Application server of the studio suite"));
    cli.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (overrides the settings; 0 = any free port)"), QStringLiteral("N"));
    const QCommandLineOption dbOpt(QStringLiteral("database"), QStringLiteral("SQLite database file (overrides the settings)"), QStringLiteral("FILE"));
    const QCommandLineOption bindOpt(QStringLiteral("bind"), QStringLiteral("address to listen on"), QStringLiteral("ADDR"));
    const QCommandLineOption confOpt(QStringLiteral("config-dir"), QStringLiteral("folder of the settings and password files (default: beside the program)"), QStringLiteral("DIR"));
    const QCommandLineOption portFileOpt(QStringLiteral("port-file"), QStringLiteral("write the port listened on to FILE"), QStringLiteral("FILE"));
    const QCommandLineOption timeOpt(QStringLiteral("fixed-time"), QStringLiteral("for tests: the server's clock shows this time (yyyy-MM-dd hh:mm:ss)"), QStringLiteral("TIME"));
    cli.addOptions({portOpt, dbOpt, bindOpt, confOpt, portFileOpt, timeOpt});
    cli.process(app);

    ServerSettings settings = ServerSettings::load(cli.isSet(confOpt) ? cli.value(confOpt) : QCoreApplication::applicationDirPath());
    if (cli.isSet(portOpt)) {
        bool ok = false;
        const uint port = cli.value(portOpt).toUInt(&ok);
        if (!ok || port > 65535) {
            ServerApp::log(QStringLiteral("bad --port value"));
            return 2;
        }
        settings.port = quint16(port);
    }
    if (cli.isSet(dbOpt))
        settings.databasePath = cli.value(dbOpt);
    if (cli.isSet(bindOpt))
        settings.bindAddress = cli.value(bindOpt);
    if (cli.isSet(timeOpt)) {
        const QDateTime t = QDateTime::fromString(cli.value(timeOpt), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!t.isValid()) {
            ServerApp::log(QStringLiteral("bad --fixed-time value"));
            return 2;
        }
        settings.fixedTime = t;
    }

    ServerApp server(settings);
    QString error;
    if (!server.start(&error)) {
        ServerApp::log(QStringLiteral("cannot start: ") + error);
        return 1;
    }
    if (cli.isSet(portFileOpt)) {
        QFile f(cli.value(portFileOpt) + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(server.port()));
            f.close();
            QFile::remove(cli.value(portFileOpt));
            f.rename(cli.value(portFileOpt));
        }
    }
    server.runInBackground();
    int sig = 0;
    sigwait(&stopSignals, &sig);
    ServerApp::log(QStringLiteral("stopping"));
    server.stop();
    return 0;
}
