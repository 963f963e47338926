#include "server/ServerApp.h"

#include "platform/base/config/PrivateFile.h"
#include "platform/base/ini/IniFile.h"
#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/db/SmsSecret.h"
#include "server/methods/MethodContext.h"
#include "server/methods/ServerSession.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <mutex>

namespace {

const char kDefaultPassword[] = "qhwbnt";

// Tables the server keeps for itself, beside the studio's schema.
const char *const kServerTables[] = {
    "CREATE TABLE IF NOT EXISTS Srv_Session (AppID varchar(64) COLLATE NOCASE PRIMARY KEY, "
    "U_Name varchar(50) COLLATE NOCASE NOT NULL DEFAULT '', Client_Ver int NOT NULL DEFAULT 0, "
    "Login_Time varchar(19) NOT NULL DEFAULT '', Peer varchar(64) NOT NULL DEFAULT '')",
};

} // namespace

ServerSettings ServerSettings::load(const QString &configDir)
{
    ServerSettings s;
    s.configDir = QDir(configDir).absolutePath();
    QDir().mkpath(s.configDir);
    const QString iniPath = QDir(s.configDir).filePath(QStringLiteral("Pranaserver.ini"));
    IniFile ini(iniPath);
    if (!QFileInfo::exists(iniPath)) {
        ini.writeInteger(QStringLiteral("server"), QStringLiteral("port"), 8080);
        ini.writeString(QStringLiteral("server"), QStringLiteral("bind"), QStringLiteral("0.0.0.0"));
        ini.writeString(QStringLiteral("server"), QStringLiteral("database"), QStringLiteral("Pranaserver.db"));
        ini.writeInteger(QStringLiteral("server"), QStringLiteral("frame_cap"), int(s.frameCap));
    }
    s.port = quint16(ini.readInteger(QStringLiteral("server"), QStringLiteral("port"), 8080));
    s.bindAddress = ini.readString(QStringLiteral("server"), QStringLiteral("bind"), QStringLiteral("0.0.0.0"));
    const QString db = ini.readString(QStringLiteral("server"), QStringLiteral("database"), QStringLiteral("Pranaserver.db"));
    s.databasePath = QDir(s.configDir).absoluteFilePath(db);
    const int cap = ini.readInteger(QStringLiteral("server"), QStringLiteral("frame_cap"), int(s.frameCap));
    if (cap > 0)
        s.frameCap = quint32(cap);
    s.password = privatefile::readSecret(QDir(s.configDir).filePath(QStringLiteral("Pranaserver.password")),
                                         QString::fromLatin1(kDefaultPassword));
    return s;
}

ServerApp::ServerApp(ServerSettings settings) : m_settings(std::move(settings))
{
}

ServerApp::~ServerApp()
{
    stop();
    m_server.reset();
}

void ServerApp::log(const QString &line)
{
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line).toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

QDateTime ServerApp::now() const
{
    return m_settings.fixedTime ? *m_settings.fixedTime : QDateTime::currentDateTime();
}

bool ServerApp::openDatabase(Database &db, const QString &path, const QString &configDir,
                             std::function<QDateTime()> now, QString *error)
{
    if (!db.open(path, std::move(now), error))
        return false;
    const QString dir = configDir.isEmpty() ? QFileInfo(path).absolutePath() : configDir;
    if (!registerSmsSecretFunctions(db.handle(), QDir(dir).filePath(QStringLiteral("Pranaserver.smskey")))) {
        if (error)
            *error = QStringLiteral("cannot read or make the key file of the protected columns");
        db.close();
        return false;
    }
    return true;
}

bool ServerApp::prepareDatabase(const QString &path, QString *error, const QString &configDir)
{
    // The database holds members' data and operators' password hashes: a
    // new file is made readable by the server's owner only (SQLite gives
    // its journal files the same access).
    if (!QFileInfo::exists(path) && !privatefile::ensure(path, QByteArray(), error))
        return false;
    Database db;
    if (!openDatabase(db, path, configDir, [] { return QDateTime::currentDateTime(); }, error))
        return false;
    const bool fresh = !db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'Schema_Version'")).isValid();
    return inTransaction(db, [&] {
        // Columns that came after a table's first form, added to an older database.
        for (const schema::AddedColumn &col : schema::addedColumns()) {
            QVariant missing;
            if (!db.value(QStringLiteral("SELECT count(*) FROM sqlite_master m WHERE m.type = 'table' AND m.name = ?1 "
                                         "AND NOT EXISTS (SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2)"),
                          {col.table, col.column}, &missing, error))
                return false;
            if (missing.toInt() == 0)
                continue;
            for (const QString &s : col.add)
                if (!db.exec(s, {}, error))
                    return false;
        }
        for (const QString &s : schema::ddl())
            if (!db.exec(s, {}, error))
                return false;
        for (const char *s : kServerTables)
            if (!db.exec(QString::fromLatin1(s), {}, error))
                return false;
        if (fresh) {
            for (const QString &s : schema::seed())
                if (!db.exec(s, {}, error))
                    return false;
        }
        // The text-message gateway password is kept sealed at rest.
        for (const QString &s : smsSecretDdl(db.handle()))
            if (!db.exec(s, {}, error))
                return false;
        // Sessions of an earlier run are over.
        return db.exec(QStringLiteral("DELETE FROM Srv_Session"), {}, error);
    }, error);
}

bool ServerApp::start(QString *error)
{
    if (!prepareDatabase(m_settings.databasePath, error, m_settings.configDir))
        return false;
    RpcServerOptions opt;
    opt.bindAddress = m_settings.bindAddress;
    opt.port = m_settings.port;
    opt.frameCap = m_settings.frameCap;
    opt.password = m_settings.password;
    const QString dbPath = m_settings.databasePath;
    const QString configDir = m_settings.configDir;
    auto nowFn = [this] { return now(); };
    m_server = std::make_unique<RpcServer>(
        opt,
        [dbPath, nowFn, configDir](const QString &user, const QString &peer) -> std::unique_ptr<RpcSession> {
            auto db = std::make_unique<Database>();
            QString err;
            if (!openDatabase(*db, dbPath, configDir, nowFn, &err)) {
                log(QStringLiteral("cannot open the database for %1: %2").arg(peer, err));
                return nullptr;
            }
            return std::make_unique<ServerSession>(std::move(db), user, peer, nowFn, &ServerApp::log, configDir);
        },
        &ServerApp::log);
    if (!m_server->listen(error))
        return false;
    log(QStringLiteral("Pranaserver listening on %1:%2, database %3").arg(m_settings.bindAddress).arg(m_server->port()).arg(dbPath));
    return true;
}

void ServerApp::run()
{
    m_server->run();
}

void ServerApp::runInBackground()
{
    m_thread = std::thread([this] { m_server->run(); });
}

void ServerApp::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

quint16 ServerApp::port() const
{
    return m_server ? m_server->port() : 0;
}
