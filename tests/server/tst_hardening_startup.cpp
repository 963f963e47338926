// Start-up of the real Pranaserver program that cannot silently start an
// empty studio: each fault ends it with a message and a non-zero exit and
// creates nothing; a database others could read is made owner-only; the
// default database beside the settings is still created on first start.

#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

struct Run {
    int exitCode = -1;
    bool exited = false;
    QString output;
};

// Runs the server until it listens (then stops it) or ends by itself.
Run runServer(const QStringList &args, const QString &portFile)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestServer::binary(QStringLiteral("Pranaserver")), args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    for (int i = 0; i < 1500 && p.state() != QProcess::NotRunning && !QFile::exists(portFile); ++i)
        p.waitForFinished(20);
    if (p.state() != QProcess::NotRunning) {
        p.terminate();
        p.waitForFinished(10000);
    } else {
        r.exited = true;
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool ownerOnly(const QString &path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return (QFile(path).permissions() & others) == 0;
}

} // namespace

class TstHardeningStartup : public QObject {
    Q_OBJECT
    QTemporaryDir config; // settings and password, apart from the databases

    QStringList args(const QString &database, quint16 port, const QString &portFile) const
    {
        QStringList a{QStringLiteral("--config-dir"), config.path(), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--port"), QString::number(port), QStringLiteral("--port-file"), portFile};
        if (!database.isEmpty())
            a << QStringLiteral("--database") << database;
        return a;
    }

private Q_SLOTS:
    void faultsEndTheStartCreatingNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "missing folder" << "the folder of the database does not exist";
        QTest::newRow("unreadable file") << "unreadable" << "cannot read and write the database file";
        QTest::newRow("not a database") << "not a database" << "file is not a database";
        QTest::newRow("port taken") << "port taken" << "cannot bind port";
        QTest::newRow("folder as the file") << "folder" << "the database path is not a file";
    }
    void faultsEndTheStartCreatingNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QTemporaryDir data;
        QString database = QDir(data.path()).filePath(QStringLiteral("studio.db"));
        QTcpServer taken;
        quint16 port = 0;
        if (fault == QLatin1String("missing folder")) {
            database = QDir(data.path()).filePath(QStringLiteral("moved/away/studio.db"));
        } else if (fault == QLatin1String("unreadable")) {
            if (geteuid() == 0)
                QSKIP("the superuser reads every file");
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::Permissions()));
        } else if (fault == QLatin1String("not a database")) {
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("member list, not a database\n").repeated(200));
        } else if (fault == QLatin1String("port taken")) {
            QVERIFY(taken.listen(QHostAddress::LocalHost));
            port = taken.serverPort();
        } else if (fault == QLatin1String("folder")) {
            QVERIFY(QDir(data.path()).mkdir(QStringLiteral("studio.db")));
        }
        const QStringList before = entries(data.path());
        const QByteArray contentBefore = QFileInfo(database).isFile() ? [&] {
            QFile f(database);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }() : QByteArray();
        const QString portFile = QDir(config.path()).filePath(QStringLiteral("port"));
        QFile::remove(portFile);
        const Run r = runServer(args(database, port, portFile), portFile);
        QVERIFY2(r.exited, qPrintable(r.output));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        QCOMPARE(entries(data.path()), before);
        if (QFileInfo(database).isFile()) {
            QFile f(database);
            QVERIFY(f.open(QIODevice::ReadOnly) || fault == QLatin1String("unreadable"));
            QCOMPARE(f.readAll(), contentBefore);
        }
    }

    void defaultDatabaseBesideTheSettingsIsCreatedOnFirstStart()
    {
        QTemporaryDir fresh;
        const QString portFile = QDir(fresh.path()).filePath(QStringLiteral("port"));
        const Run r = runServer({QStringLiteral("--config-dir"), fresh.path(), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile},
                                portFile);
        QVERIFY2(!r.exited, qPrintable(r.output));
        const QString db = QDir(fresh.path()).filePath(QStringLiteral("Pranaserver.db"));
        QVERIFY(QFileInfo(db).size() > 0);
        QVERIFY(ownerOnly(db));
    }

    void databaseOthersCouldReadIsMadeOwnerOnly()
    {
        TestServer server;
        QVERIFY(server.start());
        auto client = server.connect(); // a session's connection keeps the journal files
        server.kill();                  // and leaves them behind
        const QString db = server.databasePath();
        const auto loose = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QStringList files{db};
        for (const char *suffix : {"-wal", "-shm"})
            if (QFile::exists(db + QLatin1String(suffix)))
                files << db + QLatin1String(suffix);
        QVERIFY(files.size() > 1);
        for (const QString &f : files)
            QVERIFY(QFile::setPermissions(f, loose));
        QVERIFY(server.start());
        for (const QString &f : files)
            QVERIFY2(!QFile::exists(f) || ownerOnly(f), qPrintable(f));
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("made readable by its owner only")), qPrintable(server.log()));
    }
};

QTEST_GUILESS_MAIN(TstHardeningStartup)
#include "tst_hardening_startup.moc"
