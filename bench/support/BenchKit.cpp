#include "bench/support/BenchKit.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace bench {

namespace {
const QString kUser = QStringLiteral("vemrix-BENCH");
}

ServerSettings loopbackSettings(const QString &dir)
{
    ServerSettings s = ServerSettings::load(dir);
    s.bindAddress = QStringLiteral("127.0.0.1");
    s.port = 0;
    return s;
}

bool prepareDatabase(const ServerSettings &s, const std::function<bool(const QString &path, QString *error)> &fill)
{
    QString err;
    if (!ServerApp::prepareDatabase(s.databasePath, &err) || !fill(s.databasePath, &err)) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

bool startAndSignIn(ServerApp &server, const ServerSettings &s, RpcClient &con)
{
    QString err;
    if (!server.start(&err)) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(err));
        return false;
    }
    server.runInBackground();
    con.setHost(QStringLiteral("127.0.0.1"));
    con.setPort(QString::number(server.port()));
    con.setUser(kUser);
    con.setPassword(s.password);
    con.open();
    TServerMethods1Client proxy(&con);
    QString msg;
    proxy.czydl(msg, QStringLiteral("admin"), kUser, 0);
    return true;
}

sqlite3 *openDirect(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 30000);
    return db;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace bench
