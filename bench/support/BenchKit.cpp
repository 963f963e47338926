#include "bench/support/BenchKit.h"

#include "platform/base/data/DataSet.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"
#include "server/sql/MsSqlDialect.h"

#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {
const QString kUser = QStringLiteral("vemrix-BENCH");

int viaServer(TServerMethods1Client &s, const QString &sql)
{
    s.EchoString(QString());
    QString msg;
    Packet p;
    int status;
    {
        // As Select_SQL reads a query: the rows stay in their wire form
        // and the dataset decodes each on its first use.
        codec::KeepPacketsInWireForm wireForm;
        status = s.GetSearchData(msg, sql, p);
    }
    if (status != 0) {
        std::fprintf(stderr, "query failed: %s\n", qPrintable(msg));
        return -1;
    }
    DataSet ds;
    ds.loadPacket(std::move(p));
    ds.last(); // a grid shows the first rows and the last
    return ds.recordCount();
}
} // namespace

int directRows(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "direct: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    int rows = 0;
    qint64 chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (const unsigned char *t = sqlite3_column_text(st, c))
                chars += QString::fromUtf8(reinterpret_cast<const char *>(t)).size();
        ++rows;
    }
    sqlite3_finalize(st);
    return chars >= 0 ? rows : -1;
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

namespace {
bool readAll(int fd, char *p, size_t n, int spinUs)
{
    frame::spinUntilReadable(fd, spinUs);
    while (n > 0) {
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}
} // namespace

double loopbackRoundTripMs(int rounds, int replyBytes, int workUs, int spinUs)
{
    const int lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (lfd < 0 || ::bind(lfd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(lfd, 1) != 0
        || ::getsockname(lfd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (lfd >= 0)
            ::close(lfd);
        return 0;
    }
    const int cfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::connect(cfd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    const int sfd = ::accept(lfd, nullptr, nullptr);
    int one = 1;
    ::setsockopt(cfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(sfd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    constexpr int kRequest = 128;
    std::thread echo([&] {
        std::vector<char> in(kRequest);
        std::vector<char> out(static_cast<size_t>(replyBytes), 'r');
        while (readAll(sfd, in.data(), in.size(), 0)) {
            const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(workUs);
            while (std::chrono::steady_clock::now() < busyUntil) {
            }
            if (::send(sfd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size()))
                break;
        }
    });
    std::vector<char> req(kRequest, 'q');
    std::vector<char> reply(static_cast<size_t>(replyBytes));
    QElapsedTimer t;
    t.start();
    int done = 0;
    for (; done < rounds; ++done)
        if (::send(cfd, req.data(), req.size(), MSG_NOSIGNAL) != ssize_t(req.size())
            || !readAll(cfd, reply.data(), reply.size(), spinUs))
            break;
    const double ms = double(t.nsecsElapsed()) / 1e6 / qMax(1, done);
    ::shutdown(cfd, SHUT_RDWR);
    echo.join();
    ::close(cfd);
    ::close(sfd);
    ::close(lfd);
    return ms;
}

SideBySide timeSideBySide(TServerMethods1Client &proxy, sqlite3 *db, const QString &clientSql, int rounds)
{
    SideBySide out;
    QString translated, err;
    if (!mssql::translate(clientSql, &translated, &err)) {
        std::fprintf(stderr, "cannot translate: %s\n", qPrintable(err));
        return out;
    }
    const QByteArray sql = translated.toUtf8();
    if (viaServer(proxy, clientSql) < 0 || directRows(db, sql) < 0)
        return out;
    std::vector<double> a, b;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        out.serverRows = viaServer(proxy, clientSql);
        a.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        out.directRows = directRows(db, sql);
        b.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    out.serverMs = median(a);
    out.directMs = median(b);
    out.ok = out.serverRows >= 0 && out.directRows >= 0;
    return out;
}

} // namespace bench
