/*
 * Runs a real server process for a test in a temporary folder that holds its settings, database
 * and port file. The constructor writes the settings that differ from the defaults, start launches
 * the process and polls the port file, and connect opens clients to the port found there. Stop and
 * kill add the process's output to one log that grows over the runs, while folder and port stay
 * for the next start. The destructor stops the server before the folder is removed.
 */
#include "tests/support/TestServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(const Options &options) : m_opt(options)
{
    if (m_opt.password != QLatin1String("qhwbnt") || m_opt.frameCap > 0) {
        QFile pw(QDir(m_dir.path()).filePath(QStringLiteral("Pranaserver.password")));
        if (pw.open(QIODevice::WriteOnly)) {
            pw.write(m_opt.password.toUtf8() + '\n');
            pw.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    if (m_opt.frameCap > 0 || !m_opt.serverIni.isEmpty()) {
        QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("Pranaserver.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write("[server]\n");
            if (m_opt.frameCap > 0)
                ini.write("frame_cap=" + QByteArray::number(m_opt.frameCap) + "\n");
            ini.write(m_opt.serverIni);
        }
    }
}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::binary(const QString &name)
{
    return QDir(QStringLiteral(PRANA_BIN_DIR)).filePath(name);
}

QString TestServer::sourcePath(const QString &relative)
{
    return QDir(QStringLiteral(PRANA_SOURCE_DIR)).filePath(relative);
}

QString TestServer::databasePath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("test.db"));
}

namespace {

// Threads the user "nobody" runs now: a thread limit counts them all.
rlim_t nobodysThreads()
{
    rlim_t running = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (pid.toInt() <= 0 || !status.open(QIODevice::ReadOnly))
            continue;
        bool nobody = false;
        // The kernel lists Uid: before Threads:, so one pass is enough. The first number after
        // Uid: is the real user, the one a thread limit is counted against.
        for (const QByteArray &l : status.readAll().split('\n')) {
            if (l.startsWith("Uid:"))
                nobody = l.simplified().split(' ').value(1) == "65534";
            if (nobody && l.startsWith("Threads:"))
                running += rlim_t(l.mid(8).trimmed().toULong());
        }
    }
    return running;
}

} // namespace

// Tried in a forked child that becomes nobody, since access() checks the real user. The child
// exits with 0 when all can be reached, 1 when not, and 2 when it could not change user, as in a
// test not run as root; only 0 gives true. A missing lib folder does not count against it.
bool TestServer::serverRunnableAsNobody()
{
    const QString server = binary(QStringLiteral("Pranaserver"));
    const QByteArray program = QFile::encodeName(server);
    // The shared libraries lie beside bin/, in lib/ (where the build has them).
    const QByteArray libs = QFile::encodeName(QFileInfo(server).absoluteDir().filePath(QStringLiteral("../lib")));
    // The paths are encoded before the fork because the child must not allocate: another thread
    // may have held the allocator's lock at that moment.
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Only calls that are safe after fork in a threaded process.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const bool ok = ::access(program.constData(), X_OK) == 0
                        && (::access(libs.constData(), F_OK) != 0 || ::access(libs.constData(), R_OK | X_OK) == 0);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TestServer::start()
{
    stop();
    const QString portFile = QDir(m_dir.path()).filePath(QStringLiteral("port"));
    // A port file left by the last run would be read at once, and start would report success
    // before the new server listens.
    QFile::remove(portFile);
    QStringList args{QStringLiteral("--config-dir"), m_dir.path(), QStringLiteral("--database"), databasePath(),
                     QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(m_port),
                     QStringLiteral("--port-file"), portFile};
    if (!m_opt.fixedTime.isEmpty())
        args << QStringLiteral("--fixed-time") << m_opt.fixedTime;
    m_proc = std::make_unique<QProcess>();
    m_proc->setProcessChannelMode(QProcess::MergedChannels);
    if (m_opt.threadLimit > 0) {
        // The folder and what the server reads there become the user's.
        constexpr uid_t kNobody = 65534;
        // The server creates its database and port file here after it has given up root, so the
        // folder and the files already in it, a database from an earlier run included, change
        // owner first.
        const QByteArray dir = QFile::encodeName(m_dir.path());
        if (::chown(dir.constData(), kNobody, kNobody) != 0)
            return false;
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            if (::chown(QFile::encodeName(QDir(m_dir.path()).filePath(f)).constData(), kNobody, kNobody) != 0)
                return false;
    }
    if (m_opt.fileLimit > 0 || m_opt.threadLimit > 0) {
        const rlim_t files = rlim_t(m_opt.fileLimit);
        // The limit covers all threads of the user, so those already running are added: with 3
        // running and a threadLimit of 20 it is set to 23.
        const rlim_t threads = m_opt.threadLimit > 0 ? nobodysThreads() + rlim_t(m_opt.threadLimit) : 0;
        m_proc->setChildProcessModifier([files, threads] {
            if (files > 0) {
                const rlimit l{files, files};
                setrlimit(RLIMIT_NOFILE, &l);
            }
            if (threads > 0) {
                const rlimit l{threads, threads};
                // The order matters: after setuid the process could no longer change its group or
                // raise a hard limit. Exiting on failure keeps the server from running on as root,
                // where the thread limit would not bind.
                if (setrlimit(RLIMIT_NPROC, &l) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(126);
            }
        });
    }
    m_proc->start(binary(QStringLiteral("Pranaserver")), args);
    if (!m_proc->waitForStarted(10000))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            // An empty file reads as 0, so the polling goes on until the number is there.
            m_port = quint16(f.readAll().trimmed().toUInt());
            if (m_port)
                return true;
        }
        if (m_proc->state() == QProcess::NotRunning) {
            m_log += QString::fromUtf8(m_proc->readAll());
            qWarning("Pranaserver ended at start: %s", qPrintable(m_log));
            return false;
        }
        QThread::msleep(20);
    }
    return false;
}

void TestServer::stop()
{
    if (!m_proc)
        return;
    if (m_proc->state() != QProcess::NotRunning) {
        m_proc->terminate();
        if (!m_proc->waitForFinished(10000)) {
            m_proc->kill();
            m_proc->waitForFinished(5000);
        }
    }
    m_log += QString::fromUtf8(m_proc->readAll());
    m_proc.reset();
}

// Gives the server no chance to shut down, unlike stop, so the database file stays as a crash
// would leave it.
void TestServer::kill()
{
    if (!m_proc)
        return;
    m_proc->kill();
    m_proc->waitForFinished(5000);
    m_log += QString::fromUtf8(m_proc->readAll());
    m_proc.reset();
}

bool TestServer::restart()
{
    const quint16 keep = m_port;
    stop();
    m_port = keep;
    return start();
}

std::unique_ptr<RpcClient> TestServer::connect(const QString &user, const QString &signInAs) const
{
    auto c = std::make_unique<RpcClient>();
    c->setHost(QStringLiteral("127.0.0.1"));
    c->setPort(portText());
    c->setUser(user);
    c->setPassword(m_opt.password);
    c->open();
    if (!signInAs.isEmpty()) {
        const QVector<WireValue> r = c->call(QStringLiteral("TServerMethods1.czydl"),
                                             {WireValue::ofText(QString()), WireValue::ofText(signInAs), WireValue::ofText(user),
                                              WireValue::ofInt(0)});
        // The size is checked first, so last() is never read from an empty reply. A refused
        // sign-in only warns: the client is returned all the same, and the test sees the failure
        // in its later calls.
        if (r.size() != 5 || (r.last().integer != 0 && r.last().integer != 5))
            qWarning("czydl %s: %s", qPrintable(signInAs), qPrintable(r.value(0).text));
    }
    return c;
}
