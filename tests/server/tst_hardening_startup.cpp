// Start-up of the real Pranaserver program that cannot silently start an
// empty studio: each fault ends it with a message and a non-zero exit and
// creates nothing, neither beside the database nor in the settings folder;
// a database others could read is made owner-only; the default database
// beside the settings is still created on first start. And what it keeps:
// the synchronous setting reaches every session's connection, and an
// acknowledged write survives a SIGKILL.

#include "contract/ServerProxy.h"
#include "server/ServerApp.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

// What one run of the program left behind. The defaults describe a program that never started:
// exit code -1, not exited, no output. A check of exited therefore fails for it too.
struct Run {
    int exitCode = -1;
    // True only if the program ended before a port file was seen. With false, exitCode belongs to
    // a run that was stopped from here, or is still -1.
    bool exited = false;
    QString output;
};

// Runs the server until it listens (then stops it) or ends by itself.
Run runServer(const QStringList &args, const QString &portFile)
{
    QProcess p;
    // Error messages are searched for in output, so it must hold them whichever stream they were
    // written to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(TestServer::binary(QStringLiteral("Pranaserver")), args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    // The port file is the sign that the server listens, so the caller must remove an old one
    // first. waitForFinished doubles as the pause between looks and returns early when the program
    // ends: 1500 rounds of 20 ms give a start about 30 seconds.
    for (int i = 0; i < 1500 && p.state() != QProcess::NotRunning && !QFile::exists(portFile); ++i)
        p.waitForFinished(20);
    // A program that is still running after the 30 seconds without a port file comes here as well
    // and counts as not exited.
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

// Hidden files are listed so that nothing left behind goes unnoticed, and sorting by name makes
// two listings comparable. Only the names directly in the folder are returned, not the contents of
// subfolders.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Looks at the read and write bits of group and others; execute bits do not count.
bool ownerOnly(const QString &path)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    return (QFile(path).permissions() & others) == 0;
}

} // namespace

class TstHardeningStartup : public QObject {
    Q_OBJECT
    QTemporaryDir ports; // the port files, apart from the settings and the databases

    // Builds the command line for a run. With an empty database the --database option is left out,
    // and port 0 asks the system for a free port.
    static QStringList args(const QString &configDir, const QString &database, quint16 port, const QString &portFile)
    {
        QStringList a{QStringLiteral("--config-dir"), configDir, QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--port"), QString::number(port), QStringLiteral("--port-file"), portFile};
        if (!database.isEmpty())
            a << QStringLiteral("--database") << database;
        return a;
    }

private Q_SLOTS:
    // The first column picks the branch that sets up the fault; the second is a piece of text that
    // must occur in the output.
    void faultsEndTheStartCreatingNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "missing folder" << "the folder of the database does not exist";
        QTest::newRow("unreadable file") << "unreadable" << "cannot read and write the database file";
        QTest::newRow("not a database") << "not a database" << "file is not a database";
        QTest::newRow("port taken") << "port taken" << "cannot bind port";
        QTest::newRow("folder as the file") << "folder" << "the database path is not a file";
        QTest::newRow("missing settings folder") << "missing settings folder" << "the settings folder does not exist";
    }
    void faultsEndTheStartCreatingNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QTemporaryDir data;
        QTemporaryDir config; // settings and password, apart from the databases
        // Paths start out usable, and each branch below spoils one thing, so the expected message
        // can only come from that fault.
        QString configDir = config.path();
        QString database = QDir(data.path()).filePath(QStringLiteral("studio.db"));
        // Declared outside its branch because it must hold the port until the server has run; its
        // destructor gives the port up.
        QTcpServer taken;
        quint16 port = 0;
        if (fault == QLatin1String("missing settings folder")) {
            // Two missing levels below the data folder: if the server created them, "moved" would
            // show up in the listing compared afterwards.
            configDir = QDir(data.path()).filePath(QStringLiteral("moved/settings"));
        } else if (fault == QLatin1String("missing folder")) {
            database = QDir(data.path()).filePath(QStringLiteral("moved/away/studio.db"));
        } else if (fault == QLatin1String("unreadable")) {
            // Permission bits do not stop root, so the fault cannot be produced for it.
            if (geteuid() == 0)
                QSKIP("the superuser reads every file");
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::Permissions()));
        } else if (fault == QLatin1String("not a database")) {
            QFile f(database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 28 bytes repeated 200 times make 5600, well past SQLite's 100-byte header. An empty
            // file would not do, as SQLite takes that for a new database. The file is flushed and
            // closed when f leaves this block, before the server runs.
            f.write(QByteArray("member list, not a database\n").repeated(200));
        } else if (fault == QLatin1String("port taken")) {
            QVERIFY(taken.listen(QHostAddress::LocalHost));
            port = taken.serverPort();
        } else if (fault == QLatin1String("folder")) {
            QVERIFY(QDir(data.path()).mkdir(QStringLiteral("studio.db")));
        }
        // Taken after the fault is set up, so that the files and folders made by the test itself
        // are part of the expected listing.
        const QStringList before = entries(data.path());
        // For the unreadable file the open fails and the content counts as empty, which is also
        // what the test wrote.
        const QByteArray contentBefore = QFileInfo(database).isFile() ? [&] {
            QFile f(database);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }() : QByteArray();
        const QString portFile = QDir(ports.path()).filePath(QStringLiteral("port"));
        // The ports folder is shared by all rows. A port file left by an earlier one would end the
        // wait in runServer at once, and the server would be stopped before it could report its
        // fault.
        QFile::remove(portFile);
        const Run r = runServer(args(configDir, database, port, portFile), portFile);
        // Comes before the exit code check, because the code means something here only if the
        // server ended by itself.
        QVERIFY2(r.exited, qPrintable(r.output));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.output.contains(message), qPrintable(r.output));
        QCOMPARE(entries(data.path()), before);
        // No settings or password file is left by a start that failed.
        QCOMPARE(entries(config.path()), QStringList());
        if (QFileInfo(database).isFile()) {
            QFile f(database);
            // An unreadable file may refuse to open; readAll then returns nothing, which equals
            // the empty content noted before.
            QVERIFY(f.open(QIODevice::ReadOnly) || fault == QLatin1String("unreadable"));
            QCOMPARE(f.readAll(), contentBefore);
        }
    }

    // No --database is passed, so the server has to choose the path itself.
    void defaultDatabaseBesideTheSettingsIsCreatedOnFirstStart()
    {
        QTemporaryDir fresh;
        const QString portFile = QDir(fresh.path()).filePath(QStringLiteral("port"));
        const Run r = runServer({QStringLiteral("--config-dir"), fresh.path(), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"), portFile},
                                portFile);
        QVERIFY2(!r.exited, qPrintable(r.output));
        const QString db = QDir(fresh.path()).filePath(QStringLiteral("Pranaserver.db"));
        // The size of a missing file is 0, so this covers existence as well.
        QVERIFY(QFileInfo(db).size() > 0);
        QVERIFY(ownerOnly(db));
        // The settings and password files, with their defaults, once started.
        const QString password = QDir(fresh.path()).filePath(QStringLiteral("Pranaserver.password"));
        QVERIFY(ownerOnly(password));
        QFile pw(password);
        QVERIFY(pw.open(QIODevice::ReadOnly));
        QCOMPARE(pw.readAll().trimmed(), QByteArray("qhwbnt"));
        const ServerSettings written = ServerSettings::load(fresh.path());
        // The run was given --port 0, yet the settings loaded afterwards say 8080: the port of the
        // command line is not carried over into them.
        QCOMPARE(written.port, quint16(8080));
        QCOMPARE(written.statementTimeoutMs, 30000);
        QVERIFY(!written.synchronousFull);
    }

    // Read from the settings as the server reads them, the synchronous
    // setting is the one every session's connection runs with.
    void synchronousSettingReachesTheSessionsConnection_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("pragma"); // SQLite's PRAGMA synchronous: 1 = NORMAL, 2 = FULL
        QTest::newRow("not set") << QByteArray() << 1;
        QTest::newRow("normal") << QByteArray("synchronous=normal\n") << 1;
        QTest::newRow("full") << QByteArray("synchronous=full\n") << 2;
        QTest::newRow("full in capitals") << QByteArray("synchronous= FULL\n") << 2;
        // SQLite itself knows OFF, as 0; the expected 1 shows that the value is not handed through
        // but falls back to normal.
        QTest::newRow("unknown value") << QByteArray("synchronous=off\n") << 1;
    }
    void synchronousSettingReachesTheSessionsConnection()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, pragma);
        QTemporaryDir dir;
        QFile ini(QDir(dir.path()).filePath(QStringLiteral("Pranaserver.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[server]\n" + line);
        // Writes are buffered, so the file must be closed before load reads it.
        ini.close();
        const ServerSettings s = ServerSettings::load(dir.path());
        QString error;
        QVERIFY2(ServerApp::prepareDatabase(s.databasePath, &error, s.configDir), qPrintable(error));
        Database db;
        QVERIFY2(ServerApp::openSessionDatabase(db, s, [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
        // SQLite keeps this setting per connection and not in the database file, so it has to be
        // asked of the very connection that was opened for the session.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), pragma);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    // A write the server acknowledged is there after the server is killed
    // with SIGKILL before it could close its database (the writes still in
    // the WAL file then), under either synchronous setting.
    void acknowledgedWritesSurviveAKill_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("synchronous normal") << QByteArray();
        QTest::newRow("synchronous full") << QByteArray("synchronous=full\n");
    }
    void acknowledgedWritesSurviveAKill()
    {
        QFETCH(QByteArray, ini);
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, ini}};
        QVERIFY(server.start());
        constexpr int kWrites = 40;
        {
            // Client and proxy belong to the first server process. The block ends them before the
            // restart, and the checks below use a new connection.
            auto c = server.connect();
            TServerMethods1Client proxy(c.get());
            QString msg;
            // A return of 0 is the acknowledgement. The rows are KILL0 to KILL39.
            for (int i = 0; i < kWrites; ++i)
                QVERIFY2(proxy.Exe_SQL(msg, QStringLiteral("insert into Member (M_Hykh, M_Bz) values ('KILL%1', 'kept')").arg(i)) == 0,
                         qPrintable(msg));
            // The last write before the kill, and so the one most likely to be lost; it changes
            // one of the 40 rows without adding any.
            QVERIFY2(proxy.Exe_SQL(msg, QStringLiteral("update Member set M_Bz = 'last' where M_Hykh = 'KILL0'")) == 0, qPrintable(msg));
            // Called while the client is still connected. An orderly close of the last connection
            // would let SQLite move the WAL into the database and delete it.
            server.kill();
        }
        // Proves that the kill left a WAL file with content, without which the restart would have
        // nothing to recover.
        QVERIFY(QFileInfo(server.databasePath() + QStringLiteral("-wal")).size() > 0);
        QVERIFY(server.start());
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        QString msg;
        Packet p;
        // Both numbers come from one query: 40 rows show that no insert was lost, and a sum of 1
        // that the update to KILL0 was kept.
        QCOMPARE(proxy.GetSearchData(msg, QStringLiteral("select count(*), sum(case when M_Bz = 'last' then 1 else 0 end) "
                                                         "from Member where M_Hykh like 'KILL%'"),
                                     p),
                 0);
        QCOMPARE(p.rows.value(0).value(0).toInt(), kWrites);
        QCOMPARE(p.rows.value(0).value(1).toInt(), 1);
    }

    void databaseOthersCouldReadIsMadeOwnerOnly()
    {
        TestServer server;
        QVERIFY(server.start());
        auto client = server.connect(); // a session's connection keeps the journal files
        server.kill();                  // and leaves them behind
        const QString db = server.databasePath();
        // Mode 0644: the owner reads and writes, everyone else may read.
        const auto loose = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QStringList files{db};
        for (const char *suffix : {"-wal", "-shm"})
            if (QFile::exists(db + QLatin1String(suffix)))
                files << db + QLatin1String(suffix);
        // At least one journal file must be there beside the database, or the test would cover the
        // main file alone.
        QVERIFY(files.size() > 1);
        for (const QString &f : files)
            QVERIFY(QFile::setPermissions(f, loose));
        QVERIFY(server.start());
        // A journal file may be gone after the restart, which is accepted; one that exists must be
        // closed to others.
        for (const QString &f : files)
            QVERIFY2(!QFile::exists(f) || ownerOnly(f), qPrintable(f));
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("made readable by its owner only")), qPrintable(server.log()));
    }
};

// A main without a GUI: processes, sockets and files need a core application but no display.
QTEST_GUILESS_MAIN(TstHardeningStartup)
#include "tst_hardening_startup.moc"
