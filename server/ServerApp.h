#pragma once
// Pranaserver as a whole: settings, database creation, listening socket.
// Usable in-process (tests, benchmarks) and from main.cpp.

#include "server/net/RpcServer.h"

class Database;

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <thread>

struct ServerSettings {
    QString configDir;        // where the settings and password files lie
    QString databasePath;     // SQLite file
    QString bindAddress = QStringLiteral("0.0.0.0");
    quint16 port = 8080;
    quint32 frameCap = 64u * 1024u * 1024u;
    QString password;         // the connection password
    // Bounds against careless and hostile clients (see the README).
    int statementTimeoutMs = 30000;          // one statement's time; 0 = none
    qint64 resultCap = 60ll * 1024 * 1024;   // bytes of one result; 0 = none
    int maxSessions = 200;                   // logged-on connections at once
    int maxRunningCalls = 0;                 // calls carried out at once; 0 = two per processor core, at least 16
    int idleTimeoutSeconds = 12 * 3600;      // an idle connection is closed; 0 = never
    int writeLockTimeoutMs = 60000;          // one call's whole time with the write lock; 0 = none
    qint64 replyMemory = 512ll * 1024 * 1024; // bytes of replies held for slow readers, all sessions; 0 = no bound
    bool synchronousFull = false;            // PRAGMA synchronous=FULL instead of NORMAL
    std::optional<QDateTime> fixedTime; // for tests: the server's clock stands still

    // Reads "Pranaserver.ini" and "Pranaserver.password" in configDir; a
    // missing file or key reads as its default. Writes nothing: the start
    // writes the missing files.
    static ServerSettings load(const QString &configDir);
};

class ServerApp {
public:
    explicit ServerApp(ServerSettings settings);
    ~ServerApp();

    // Starts listening, creates the database when new and brings its
    // schema up to date; then writes the settings and password files that
    // are missing, with their defaults. Returns false with *error when it
    // cannot. The settings folder must exist; it is never made.
    bool start(QString *error);
    // Serves in a thread of its own until stop().
    void runInBackground();
    void run();
    // Closes every connection and waits for the connections' threads and
    // the background thread to end.
    void stop();
    quint16 port() const;
    const ServerSettings &settings() const { return m_settings; }

    // Writes one line to the server's log. Control characters (of texts a
    // peer supplied: names, identities, statements) are written escaped,
    // so that no peer can start a line of its own.
    static void log(const QString &line);
    static QString escapedForLog(const QString &line);
    // Creates or upgrades the schema of the database file. The settings
    // folder holds the key of the protected columns (default: the
    // database's folder). A new file is made only in a folder that exists;
    // an existing one must be a readable SQLite database, and is made
    // owner-only (with its journal files) when others could read it.
    static bool prepareDatabase(const QString &path, QString *error, const QString &configDir = QString());
    // Opens one connection the way every session's is opened.
    static bool openDatabase(Database &db, const QString &path, const QString &configDir,
                             std::function<QDateTime()> now, QString *error);
    // Opens a session's connection: as openDatabase, with the settings'
    // durability (synchronous) and statement bounds.
    static bool openSessionDatabase(Database &db, const ServerSettings &settings, std::function<QDateTime()> now,
                                    QString *error);

private:
    QDateTime now() const;

    ServerSettings m_settings;
    std::unique_ptr<RpcServer> m_server;
    std::thread m_thread;
};
