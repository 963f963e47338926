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
    std::optional<QDateTime> fixedTime; // for tests: the server's clock stands still

    // Reads "Pranaserver.ini" and "Pranaserver.password" in configDir,
    // creating them with their defaults when missing.
    static ServerSettings load(const QString &configDir);
};

class ServerApp {
public:
    explicit ServerApp(ServerSettings settings);
    ~ServerApp();

    // Creates the database when new, brings its schema up to date and
    // starts listening. Returns false with *error when it cannot.
    bool start(QString *error);
    // Serves in a thread of its own until stop().
    void runInBackground();
    void run();
    // Closes every connection and waits for the connections' threads and
    // the background thread to end.
    void stop();
    quint16 port() const;
    const ServerSettings &settings() const { return m_settings; }

    static void log(const QString &line);
    // Creates or upgrades the schema of the database file. The settings
    // folder holds the key of the protected columns (default: the
    // database's folder).
    static bool prepareDatabase(const QString &path, QString *error, const QString &configDir = QString());
    // Opens one connection the way every session's is opened.
    static bool openDatabase(Database &db, const QString &path, const QString &configDir,
                             std::function<QDateTime()> now, QString *error);

private:
    QDateTime now() const;

    ServerSettings m_settings;
    std::unique_ptr<RpcServer> m_server;
    std::thread m_thread;
};
