#include "server/ServerApp.h"

#include "platform/base/config/PrivateFile.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/text/Pinyin.h"
#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/db/SmsSecret.h"
#include "server/methods/MethodContext.h"
#include "server/methods/ServerSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const char kDefaultPassword[] = "qhwbnt";

// Tables the server keeps for itself, beside the studio's schema. Their
// names begin with "Srv_": the dialect refuses such tables to client SQL.
const char *const kServerTables[] = {
    "CREATE TABLE IF NOT EXISTS Srv_Session (AppID varchar(64) COLLATE NOCASE PRIMARY KEY, "
    "U_Name varchar(50) COLLATE NOCASE NOT NULL DEFAULT '', Client_Ver int NOT NULL DEFAULT 0, "
    "Login_Time varchar(19) NOT NULL DEFAULT '', Peer varchar(64) NOT NULL DEFAULT '', "
    "Session_Key varchar(32) NOT NULL DEFAULT '')",
    // The saving calls carried out, by the identity of the connection and
    // the request id it gave, with what was answered: a repeat of one (its
    // reply lost) is answered from here, also after a restart, and by any
    // server on the database. Old rows go as new ones come.
    "CREATE TABLE IF NOT EXISTS Srv_Request (AppID varchar(64) NOT NULL, Seq integer NOT NULL, "
    "Method varchar(40) NOT NULL, Digest blob NOT NULL, Reply blob NOT NULL, Done_At integer NOT NULL, PRIMARY KEY (AppID, Seq))",
    "CREATE INDEX IF NOT EXISTS Srv_Request_Done ON Srv_Request (Done_At)",
    // How far each identity's record was let go (its ids up to Below): what
    // became of such an id can no longer be told.
    "CREATE TABLE IF NOT EXISTS Srv_Request_Pruned (AppID varchar(64) NOT NULL PRIMARY KEY, Below integer NOT NULL)",
};

const QString kServer = QStringLiteral("server");

// An existing database file must be one the server can use as it is:
// checked before anything is opened or created beside it.
bool checkDatabaseFile(const QString &path, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.exists()) {
        // A missing folder means a wrong path, not a new studio: starting
        // an empty database there would hide the real one.
        if (!QFileInfo(fi.absolutePath()).isDir()) {
            *error = QStringLiteral("the folder of the database does not exist: %1 (it is not created; check --database "
                                    "or the database setting)").arg(fi.absolutePath());
            return false;
        }
        return true;
    }
    if (!fi.isFile()) {
        *error = QStringLiteral("the database path is not a file: %1").arg(path);
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), R_OK | W_OK) != 0) {
        *error = QStringLiteral("cannot read and write the database file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        *error = QStringLiteral("the database file %1 cannot be used: %2").arg(path, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open"));
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

// The database and its journal files hold members' data and password
// hashes: readable by the server's owner only.
bool makeOwnerOnly(const QString &path, QString *error)
{
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (!QFileInfo::exists(file))
            continue;
        const bool loose = (QFile(file).permissions() & others) != 0;
        if (!privatefile::ensure(file, QByteArray(), error))
            return false;
        if (loose)
            ServerApp::log(QStringLiteral("%1 could be read by others: made readable by its owner only").arg(file));
    }
    return true;
}

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        switch (u) {
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'\n': out += QLatin1String("\\n"); continue;
        case u'\r': out += QLatin1String("\\r"); continue;
        case u'\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        // Control characters, line and paragraph separators, and the
        // direction overrides that could make a line read as another.
        const bool hidden = ch.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029
                            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (hidden)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += ch;
    }
    return out;
}

QString settingsPath(const QString &configDir)
{
    return QDir(configDir).filePath(QStringLiteral("Pranaserver.ini"));
}

QString passwordPath(const QString &configDir)
{
    return QDir(configDir).filePath(QStringLiteral("Pranaserver.password"));
}

// The settings and password files a first start leaves behind, with their
// defaults; written only once the server has started.
bool writeMissingSettings(const QString &configDir, QString *error)
{
    const QString iniPath = settingsPath(configDir);
    if (!QFileInfo::exists(iniPath)) {
        const ServerSettings d;
        IniFile ini(iniPath);
        const bool ok = ini.writeInteger(kServer, QStringLiteral("port"), 8080)
                        && ini.writeString(kServer, QStringLiteral("bind"), QStringLiteral("0.0.0.0"))
                        && ini.writeString(kServer, QStringLiteral("database"), QStringLiteral("Pranaserver.db"))
                        && ini.writeInteger(kServer, QStringLiteral("frame_cap"), int(d.frameCap))
                        && ini.writeInteger(kServer, QStringLiteral("statement_timeout"), d.statementTimeoutMs / 1000)
                        && ini.writeInteger(kServer, QStringLiteral("result_cap"), int(d.resultCap))
                        && ini.writeInteger(kServer, QStringLiteral("max_sessions"), d.maxSessions)
                        && ini.writeInteger(kServer, QStringLiteral("max_running_calls"), d.maxRunningCalls)
                        && ini.writeInteger(kServer, QStringLiteral("idle_timeout"), d.idleTimeoutSeconds)
                        && ini.writeInteger(kServer, QStringLiteral("write_lock_timeout"), d.writeLockTimeoutMs / 1000)
                        && ini.writeInteger(kServer, QStringLiteral("reply_memory"), int(d.replyMemory))
                        && ini.writeString(kServer, QStringLiteral("synchronous"), QStringLiteral("normal"));
        if (!ok) {
            *error = QStringLiteral("cannot write the settings file %1").arg(iniPath);
            return false;
        }
    }
    return privatefile::ensure(passwordPath(configDir), QByteArray(kDefaultPassword) + '\n', error);
}

} // namespace

ServerSettings ServerSettings::load(const QString &configDir)
{
    ServerSettings s;
    s.configDir = QDir(configDir).absolutePath();
    // Nothing is written here: a start that fails leaves the folder as it
    // was (ServerApp::start writes the missing files once it listens).
    IniFile ini(settingsPath(s.configDir));
    s.port = quint16(ini.readInteger(kServer, QStringLiteral("port"), 8080));
    s.bindAddress = ini.readString(kServer, QStringLiteral("bind"), QStringLiteral("0.0.0.0"));
    const QString db = ini.readString(kServer, QStringLiteral("database"), QStringLiteral("Pranaserver.db"));
    s.databasePath = QDir(s.configDir).absoluteFilePath(db);
    const int cap = ini.readInteger(kServer, QStringLiteral("frame_cap"), int(s.frameCap));
    if (cap > 0)
        s.frameCap = quint32(cap);
    // A negative or unreadable value keeps the default; 0 switches a bound off.
    const int timeout = ini.readInteger(kServer, QStringLiteral("statement_timeout"), s.statementTimeoutMs / 1000);
    if (timeout >= 0)
        s.statementTimeoutMs = int(qMin(timeout, 24 * 3600)) * 1000;
    const int resultCap = ini.readInteger(kServer, QStringLiteral("result_cap"), int(s.resultCap));
    if (resultCap >= 0)
        s.resultCap = resultCap;
    const int sessions = ini.readInteger(kServer, QStringLiteral("max_sessions"), s.maxSessions);
    if (sessions > 0)
        s.maxSessions = sessions;
    const int running = ini.readInteger(kServer, QStringLiteral("max_running_calls"), s.maxRunningCalls);
    if (running >= 0)
        s.maxRunningCalls = qMin(running, 1024);
    const int idle = ini.readInteger(kServer, QStringLiteral("idle_timeout"), s.idleTimeoutSeconds);
    if (idle >= 0)
        s.idleTimeoutSeconds = qMin(idle, 7 * 24 * 3600);
    const int lock = ini.readInteger(kServer, QStringLiteral("write_lock_timeout"), s.writeLockTimeoutMs / 1000);
    if (lock >= 0)
        s.writeLockTimeoutMs = int(qMin(lock, 24 * 3600)) * 1000;
    const int replies = ini.readInteger(kServer, QStringLiteral("reply_memory"), int(s.replyMemory));
    if (replies >= 0)
        s.replyMemory = replies;
    s.synchronousFull = ini.readString(kServer, QStringLiteral("synchronous"), QStringLiteral("normal")).trimmed().toLower()
                        == QLatin1String("full");
    const QString pw = passwordPath(s.configDir);
    s.password = QFileInfo::exists(pw) ? privatefile::readSecret(pw, QString::fromLatin1(kDefaultPassword))
                                       : QString::fromLatin1(kDefaultPassword);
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
    const QByteArray text = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + escapeControls(line)).toUtf8();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

QString ServerApp::escapedForLog(const QString &line)
{
    return escapeControls(line);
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

bool ServerApp::openSessionDatabase(Database &db, const ServerSettings &settings, std::function<QDateTime()> now,
                                    QString *error)
{
    if (!openDatabase(db, settings.databasePath, settings.configDir, std::move(now), error))
        return false;
    if (settings.synchronousFull && !db.exec(QStringLiteral("PRAGMA synchronous=FULL"), {}, error)) {
        db.close();
        return false;
    }
    db.setLimits(StatementLimitSettings{settings.statementTimeoutMs, settings.resultCap, settings.writeLockTimeoutMs});
    return true;
}

namespace {

// The database's user version records which one-time data steps it has
// had. 1: text columns compare by the collation the dialect registers in
// place of SQLite's NOCASE (trailing blanks ignored); indexes built before
// it, by SQLite's own NOCASE, are rebuilt. 2: the name initials stored by
// earlier servers, whose pinyin table gave some common characters a rare
// first reading (瑜伽 "yg", 咖啡 "gf"), are recomputed from the names.
constexpr int kTextOrderVersion = 1;
constexpr int kInitialsVersion = 2;

bool rebuildTextIndexes(Database &db, QString *error)
{
    QString why;
    if (!db.exec(QStringLiteral("REINDEX NOCASE"), {}, &why)) {
        *error = QStringLiteral("rebuilding the text indexes failed: %1 (two rows of a unique text column differ "
                                "only in trailing blanks; make them differ, then start again)")
                     .arg(why);
        return false;
    }
    return true;
}

struct InitialsColumn {
    const char *table;
    const char *name;
    const char *initials;
};
// Every stored initials column beside the name it is made from.
const InitialsColumn kInitialsColumns[] = {
    {"Member", "M_Hymc", "M_Mcjm"},
    {"Goods", "Goods_Mc", "Goods_Mcjm"},
    {"Personnel", "Personnel_Mc", "Personnel_Mcjm"},
    {"Temp_Hyxx", "Temp_Mc", "Temp_Mcjm"},
};

QVariant columnText(sqlite3_stmt *st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return QVariant();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

bool recomputeInitials(Database &db, QString *error)
{
    for (const InitialsColumn &c : kInitialsColumns) {
        struct Row {
            qint64 id;
            QVariant name;
            QVariant stored;
        };
        QList<Row> rows;
        const QString select = QStringLiteral("SELECT rowid, %2, %3 FROM %1 WHERE %2 IS NOT NULL")
                                   .arg(QLatin1String(c.table), QLatin1String(c.name), QLatin1String(c.initials));
        if (!db.eachRow(select, {}, [&](sqlite3_stmt *st) {
                rows.append({sqlite3_column_int64(st, 0), columnText(st, 1), columnText(st, 2)});
            }, error))
            return false;
        const QString update = QStringLiteral("UPDATE %1 SET %3 = ?1 WHERE rowid = ?2 AND %2 IS ?3 AND %3 IS ?4")
                                   .arg(QLatin1String(c.table), QLatin1String(c.name), QLatin1String(c.initials));
        for (const Row &r : rows) {
            const QString now = GetStrPYIndex(r.name.toString());
            if (r.stored.isValid() && r.stored.toString() == now)
                continue;
            if (!db.exec(update, {now, r.id, r.name, r.stored}, error))
                return false;
        }
    }
    return true;
}

bool upgradeData(Database &db, QString *error)
{
    QVariant version;
    if (!db.value(QStringLiteral("PRAGMA user_version"), {}, &version, error))
        return false;
    const int was = version.toInt();
    if (was < kTextOrderVersion && !rebuildTextIndexes(db, error))
        return false;
    if (was < kInitialsVersion && !recomputeInitials(db, error))
        return false;
    if (was >= kInitialsVersion)
        return true;
    return db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kInitialsVersion), {}, error);
}

// The server's triggers as this build writes them, whatever an earlier
// build left: every "trg_" trigger goes and today's are made. A table whose
// rows moved behind a view of its name (SMS_SYS, kept in SMS_SYS_Store)
// has its triggers on the table that holds the rows.
bool remakeTriggers(Database &db, QString *error)
{
    Packet old;
    if (!db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg\\_%' ESCAPE '\\'"), {},
                  &old, error))
        return false;
    for (const PacketRow &r : old.rows)
        if (!db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(r.value(0).toString()), {}, error))
            return false;
    Packet moved;
    if (!db.query(QStringLiteral("SELECT v.name FROM sqlite_master v JOIN sqlite_master t ON t.type = 'table' "
                                 "AND t.name = v.name || '_Store' WHERE v.type = 'view'"),
                  {}, &moved, error))
        return false;
    QSet<QString> behindView;
    for (const PacketRow &r : moved.rows)
        behindView.insert(r.value(0).toString().toLower());
    const auto storeOf = [&](const QString &table) {
        return behindView.contains(table.toLower()) ? table + QStringLiteral("_Store") : table;
    };
    for (const QString &s : schema::triggers(storeOf))
        if (!db.exec(s, {}, error))
            return false;
    return true;
}

} // namespace

bool ServerApp::prepareDatabase(const QString &path, QString *error, const QString &configDir)
{
    if (!checkDatabaseFile(path, error))
        return false;
    // The database holds members' data and operators' password hashes: a
    // new file is made readable by the server's owner only (SQLite gives
    // its journal files the same access); an existing one is made so.
    if (!QFileInfo::exists(path) ? !privatefile::ensure(path, QByteArray(), error) : !makeOwnerOnly(path, error))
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
        // Uniqueness an older database lacks: its duplicates are settled
        // before the guard is made.
        for (const schema::UniqueRule &u : schema::uniqueRules()) {
            QVariant pending;
            if (!db.value(QStringLiteral("SELECT count(*) FROM sqlite_master m WHERE m.type = 'table' AND m.name = ?1 "
                                         "AND NOT EXISTS (SELECT 1 FROM sqlite_master g WHERE g.name = ?2 AND (g.type = 'trigger' "
                                         "OR EXISTS (SELECT 1 FROM pragma_index_list(?1) WHERE name = ?2 AND \"unique\" = 1)))"),
                          {u.table, u.guard}, &pending, error))
                return false;
            if (pending.toInt() == 0)
                continue;
            for (const QString &s : u.settle)
                if (!db.exec(s, {}, error))
                    return false;
            if (!db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(u.guard), {}, error))
                return false;
        }
        for (const QString &s : schema::ddl())
            if (!db.exec(s, {}, error))
                return false;
        // Sessions of an earlier run are over; their table is made anew, so
        // that its shape follows this build's.
        if (!db.exec(QStringLiteral("DROP TABLE IF EXISTS Srv_Session"), {}, error))
            return false;
        QVariant prunedKept;
        if (!db.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Srv_Request_Pruned'"),
                      {}, &prunedKept, error))
            return false;
        for (const char *s : kServerTables)
            if (!db.exec(QString::fromLatin1(s), {}, error))
                return false;
        // A record an earlier build pruned without keeping how far: any id
        // below an identity's lowest row may have gone.
        if (prunedKept.toInt() == 0
            && !db.exec(QStringLiteral("INSERT INTO Srv_Request_Pruned (AppID, Below) SELECT AppID, min(Seq) - 1 "
                                       "FROM Srv_Request GROUP BY AppID HAVING min(Seq) > 1"),
                        {}, error))
            return false;
        if (!upgradeData(db, error))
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
        return remakeTriggers(db, error);
    }, error);
}

bool ServerApp::start(QString *error)
{
    RpcServerOptions opt;
    opt.bindAddress = m_settings.bindAddress;
    opt.port = m_settings.port;
    opt.frameCap = m_settings.frameCap;
    opt.password = m_settings.password;
    opt.maxSessions = m_settings.maxSessions;
    opt.maxRunningCalls = m_settings.maxRunningCalls;
    opt.idleTimeoutMs = m_settings.idleTimeoutSeconds > 0 ? m_settings.idleTimeoutSeconds * 1000 : -1;
    // A writing call waits in line as long as the call ahead may hold the
    // lock, and a little more, before it is refused as busy.
    opt.writeWaitMs = m_settings.writeLockTimeoutMs > 0 ? m_settings.writeLockTimeoutMs + 5000 : -1;
    opt.replyMemory = m_settings.replyMemory;
    opt.statementMs = m_settings.statementTimeoutMs;
    opt.writeLockMs = m_settings.writeLockTimeoutMs;
    const QString dbPath = m_settings.databasePath;
    const QString configDir = m_settings.configDir;
    auto nowFn = [this] { return now(); };
    // The settings folder is not made: a wrong --config-dir would start an
    // empty studio in a new folder. (The default, beside the program, is there.)
    if (!configDir.isEmpty() && !QFileInfo(configDir).isDir()) {
        *error = QStringLiteral("the settings folder does not exist: %1 (it is not created; check --config-dir)").arg(configDir);
        return false;
    }
    // The sign-ins of sessions that have ended are cleared through one
    // connection of the server's, opened when first needed: an ended
    // session gives its own back at once, though its clean-up waits for
    // the writer's lane behind a long write. Session ends run one at a
    // time there; the lock only keeps that so.
    struct SignInClearer {
        std::mutex mutex;
        std::unique_ptr<Database> db;
    };
    auto clearer = std::make_shared<SignInClearer>();
    auto endSignIn = [clearer, settings = m_settings, nowFn](const QString &appId, const QString &sessionKey) {
        std::lock_guard<std::mutex> g(clearer->mutex);
        if (!clearer->db) {
            auto db = std::make_unique<Database>();
            QString err;
            if (!openSessionDatabase(*db, settings, nowFn, &err)) {
                log(QStringLiteral("cannot open the database to end the sign-in of %1: %2").arg(appId, err));
                return;
            }
            clearer->db = std::move(db);
        }
        ServerSession::clearSignIn(*clearer->db, appId, sessionKey);
    };
    m_server = std::make_unique<RpcServer>(
        opt,
        [settings = m_settings, nowFn, endSignIn](const QString &user, const QString &peer) -> std::unique_ptr<RpcSession> {
            auto db = std::make_unique<Database>();
            QString err;
            if (!openSessionDatabase(*db, settings, nowFn, &err)) {
                log(QStringLiteral("cannot open the database for %1: %2").arg(peer, err));
                return nullptr;
            }
            return std::make_unique<ServerSession>(std::move(db), user, peer, nowFn, &ServerApp::log, settings.configDir, endSignIn);
        },
        &ServerApp::log);
    // The port first: a server that cannot listen leaves no new database behind.
    if (!m_server->listen(error))
        return false;
    if (!prepareDatabase(dbPath, error, configDir))
        return false;
    if (!configDir.isEmpty() && !writeMissingSettings(configDir, error))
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
