// Face-recognition terminals: the requests UpdateFace sends to two
// terminals (run here on one free port of 127.0.0.2 and 127.0.0.3), their
// order, headers and exact bodies, the reply log in SysSetup.ini, and how
// errors end an update. Also the protected terminal password.

#include "core/devices/U_Face.h"
#include "core/public/AppPaths.h"
#include "platform/base/devices/face/FaceHttp.h"
#include "platform/base/devices/face/ProtectedText.h"
#include "platform/base/ini/IniFile.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Request {
    QString host;
    QString method, path;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QString line() const { return host + u' ' + path; }
};

struct Reply {
    int status = 200;
    QByteArray body = "{\"result\":1,\"msg\":\"ok\",\"success\":true}";
};

// A terminal: answers every request of a path with the reply set for it.
class Terminal : public QObject
{
public:
    Terminal(const QString &host, QVector<Request> *log) : m_host(host), m_log(log)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                serve(s);
        });
    }
    bool listen(quint16 port) { return m_server.listen(QHostAddress(m_host), port); }
    quint16 port() const { return m_server.serverPort(); }
    QString error() const { return m_server.errorString(); }
    QMap<QString, Reply> replies;

private:
    void serve(QTcpSocket *s)
    {
        auto *buf = new QByteArray;
        connect(s, &QTcpSocket::disconnected, s, [s, buf] {
            delete buf;
            s->deleteLater();
        });
        connect(s, &QTcpSocket::readyRead, s, [this, s, buf] {
            buf->append(s->readAll());
            const int end = int(buf->indexOf("\r\n\r\n"));
            if (end < 0)
                return;
            Request r;
            r.host = m_host;
            const QList<QByteArray> lines = buf->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            r.method = QString::fromLatin1(first.value(0));
            r.path = QString::fromLatin1(first.value(1));
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = int(lines[i].indexOf(':'));
                if (colon > 0)
                    r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const int length = r.headers.value("content-length").toInt();
            if (buf->size() < end + 4 + length)
                return;
            r.body = buf->mid(end + 4, length);
            buf->clear();
            m_log->append(r);
            const Reply reply = replies.value(r.path);
            s->write("HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Internal Server Error")
                     + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                     + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
            s->disconnectFromHost();
        });
    }
    QString m_host;
    QVector<Request> *m_log;
    QTcpServer m_server;
};

} // namespace

class TstDevicesFace : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    QVector<Request> log;
    std::unique_ptr<Terminal> a, b;
    quint16 port = 0; // both terminals', as the client sends to one port
    // Photo bytes whose Base64 holds "+", "/" and "=".
    const QByteArray photo = QByteArray("\xfb\xff\xbf\xfb\xef", 5);

    IniFile ini() const { return IniFile(apppaths::sysSetupIni()); }
    QStringList lines() const
    {
        QStringList out;
        for (const Request &r : log)
            out << r.line();
        return out;
    }
    static QByteArray enc(const QString &s) { return QUrl::toPercentEncoding(s); }

private Q_SLOTS:
    void initTestCase()
    {
        apppaths::setBaseDir(tmp.path());
        // A free port of the first address that is free on the second too,
        // so that two runs on one machine do not collide.
        for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
            a = std::make_unique<Terminal>(QStringLiteral("127.0.0.2"), &log);
            b = std::make_unique<Terminal>(QStringLiteral("127.0.0.3"), &log);
            QVERIFY2(a->listen(0), qPrintable(a->error()));
            if (b->listen(a->port()))
                port = a->port();
        }
        QVERIFY2(port != 0, qPrintable(b->error()));
        face::setTerminalPort(port);
        QCOMPARE(photo.toBase64(), QByteArray("+/+/++8="));
    }
    void cleanupTestCase() { face::setTerminalPort(0); }
    void init()
    {
        log.clear();
        a->replies.clear();
        b->replies.clear();
        QFile::remove(apppaths::sysSetupIni());
        IniFile f = ini();
        f.writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), true);
        f.writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), QStringLiteral("127.0.0.2;127.0.0.3"));
        QVERIFY(WriteFacePassword(QStringLiteral("p&ss=+")));
        QDir().mkpath(apppaths::file(QStringLiteral("Picture")));
        QFile p(apppaths::file(QStringLiteral("Picture/K001.jpg")));
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(photo);
    }

    void newMemberGoesToEachTerminalInTurnWithExactRequests()
    {
        UpdateFace(QStringLiteral(" K001 "), QStringLiteral("123"), QStringLiteral("张\"三\\"), 0);
        QCOMPARE(lines(), (QStringList{"127.0.0.2 /person/create", "127.0.0.2 /face/create", "127.0.0.3 /person/create",
                                       "127.0.0.3 /face/create"}));
        const QByteArray pass = "pass=p%26ss%3D%2B";
        QCOMPARE(log[0].body, pass + "&person=" + enc(QStringLiteral("{\"id\":\"123\",\"idcardNum\":\"123\",\"name\":\"张\\\"三\\\\\"}")));
        QCOMPARE(log[1].body, pass + "&personId=123&faceId=123&imgBase64=%2B%2F%2B%2F%2B%2B8%3D");
        QCOMPARE(log[2].body, log[0].body);
        for (const Request &r : log) {
            QCOMPARE(r.method, QStringLiteral("POST"));
            QCOMPARE(r.headers.value("host"), (r.host + u':' + QString::number(port)).toLatin1());
            QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
            QCOMPARE(r.headers.value("content-encoding"), QByteArray("utf-8"));
            QCOMPARE(r.headers.value("accept"), QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
            QCOMPARE(r.headers.value("user-agent"), QByteArray("Mozilla/3.0"));
        }
    }

    void changedMemberLooksUpThenUpdatesOrCreates()
    {
        a->replies.insert(QStringLiteral("/person/findByPage"), {200, "{\"success\":true}"});
        b->replies.insert(QStringLiteral("/person/findByPage"), {200, "{\"success\":false,\"msg\":\"none\"}"});
        UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 1);
        QCOMPARE(lines(), (QStringList{"127.0.0.2 /person/findByPage", "127.0.0.2 /person/update", "127.0.0.2 /face/update",
                                       "127.0.0.3 /person/findByPage", "127.0.0.3 /person/create", "127.0.0.3 /face/create"}));
        QCOMPARE(log[0].body, QByteArray("pass=p%26ss%3D%2B&personId=123"));
        QCOMPARE(log[1].body, "pass=p%26ss%3D%2B&person=" + enc(QStringLiteral("{\"id\":\"123\",\"idcardNum\":\"123\",\"name\":\"Li\"}")));
        // The look-up is not logged.
        QVERIFY(!ini().sectionExists(QStringLiteral("personfindByPage_123")));
        QVERIFY(ini().sectionExists(QStringLiteral("personupdate_123")));
        QVERIFY(ini().sectionExists(QStringLiteral("faceupdate_123")));
    }

    void deletionNeedsNeitherNameNorPhoto()
    {
        QFile::remove(apppaths::file(QStringLiteral("Picture/K001.jpg")));
        UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QString(), 2);
        QCOMPARE(lines(), (QStringList{"127.0.0.2 /face/delete", "127.0.0.2 /person/delete", "127.0.0.3 /face/delete",
                                       "127.0.0.3 /person/delete"}));
        QCOMPARE(log[0].body, QByteArray("pass=p%26ss%3D%2B&faceId=123"));
        QCOMPARE(log[1].body, QByteArray("pass=p%26ss%3D%2B&id=123"));
    }

    void repliesAreLoggedPerRequestAndPerson()
    {
        a->replies.insert(QStringLiteral("/face/create"), {200, "{\"result\":\"face-9\",\"success\":false,\"msg\":\"dup\"}"});
        b->replies.insert(QStringLiteral("/person/create"), {200, "{\"success\":true}"});
        ini().writeString(QStringLiteral("facecreate_123"), QStringLiteral("extra"), QStringLiteral("kept"));
        UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 0);
        QCOMPARE(log.size(), 4);
        IniFile f = ini();
        // Terminal B answered last and overwrote the person section.
        QCOMPARE(f.readString(QStringLiteral("personcreate_123"), QStringLiteral("result")), QString());
        QCOMPARE(f.readString(QStringLiteral("personcreate_123"), QStringLiteral("msg")), QString());
        QCOMPARE(f.readString(QStringLiteral("personcreate_123"), QStringLiteral("success")), QStringLiteral("true"));
        QCOMPARE(f.readString(QStringLiteral("facecreate_123"), QStringLiteral("result")), QStringLiteral("1"));
        QCOMPARE(f.readString(QStringLiteral("facecreate_123"), QStringLiteral("success")), QStringLiteral("true"));
        QVERIFY(!f.valueExists(QStringLiteral("facecreate_123"), QStringLiteral("msg")));
        QCOMPARE(f.readString(QStringLiteral("facecreate_123"), QStringLiteral("extra")), QStringLiteral("kept"));

        // One terminal: the person section of the example reply.
        log.clear();
        f.writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), QStringLiteral("127.0.0.2"));
        UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 0);
        QCOMPARE(f.readString(QStringLiteral("personcreate_123"), QStringLiteral("result")), QStringLiteral("1"));
        QCOMPARE(f.readString(QStringLiteral("personcreate_123"), QStringLiteral("msg")), QStringLiteral("ok"));
        QCOMPARE(f.readString(QStringLiteral("personcreate_123"), QStringLiteral("success")), QStringLiteral("true"));
        QCOMPARE(f.readString(QStringLiteral("facecreate_123"), QStringLiteral("result")), QStringLiteral("face-9"));
        QCOMPARE(f.readString(QStringLiteral("facecreate_123"), QStringLiteral("success")), QStringLiteral("false"));
    }

    void httpErrorStopsBeforeTheSecondTerminal()
    {
        a->replies.insert(QStringLiteral("/face/create"), {500, "{\"success\":false}"});
        QString why;
        QVERIFY(!UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 0, &why));
        QVERIFY2(why.contains(QStringLiteral("500")), qPrintable(why));
        QCOMPARE(lines(), (QStringList{"127.0.0.2 /person/create", "127.0.0.2 /face/create"}));
        QVERIFY(!ini().sectionExists(QStringLiteral("facecreate_123")));
    }

    void unreachableTerminalStopsTheUpdate()
    {
        ini().writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), QStringLiteral("127.0.0.4 127.0.0.2"));
        QString why;
        QVERIFY(!UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 0, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(log.isEmpty());
    }

    // A stored password whose key file is gone is a failed update, said as
    // such, with nothing sent under an empty password.
    void unreadablePasswordFailsTheUpdate()
    {
        QVERIFY(QFile::remove(FaceKeyFile()));
        for (int zt : {0, 1, 2}) {
            QString why;
            QVERIFY(!UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), zt, &why));
            QCOMPARE(why, FacePasswordUnreadable);
        }
        QVERIFY(log.isEmpty());
        bool ok = true;
        QCOMPARE(ReadFacePassword(&ok), QString());
        QVERIFY(!ok);
        // No password at all is a choice, not a fault.
        QVERIFY(WriteFacePassword(QString()));
        QVERIFY(UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 2));
        QVERIFY(!log.isEmpty());
    }

    void replyThatIsNotAnObjectEndsQuietly()
    {
        a->replies.insert(QStringLiteral("/person/create"), {200, "<html>busy</html>"});
        UpdateFace(QStringLiteral("K001"), QStringLiteral("123"), QStringLiteral("Li"), 0);
        QCOMPARE(lines(), QStringList{"127.0.0.2 /person/create"});
        QVERIFY(!ini().sectionExists(QStringLiteral("personcreate_123")));
    }

    void nothingIsSent_data()
    {
        QTest::addColumn<QString>("hykh");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("zt");
        QTest::addColumn<bool>("terminalsOff");
        QTest::newRow("no id") << "K001" << "" << 0 << false;
        QTest::newRow("no photo, new") << "K404" << "123" << 0 << false;
        QTest::newRow("no photo, changed") << "K404" << "123" << 1 << false;
        QTest::newRow("card number with a path") << "../K001" << "123" << 0 << false;
        QTest::newRow("terminals off") << "K001" << "123" << 2 << true;
        QTest::newRow("unknown kind") << "K001" << "123" << 3 << false;
    }
    void nothingIsSent()
    {
        QFETCH(QString, hykh);
        QFETCH(QString, id);
        QFETCH(int, zt);
        QFETCH(bool, terminalsOff);
        if (terminalsOff)
            ini().writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), false);
        UpdateFace(hykh, id, QStringLiteral("Li"), zt);
        QVERIFY(log.isEmpty());
    }

    void addressListAndSectionNames()
    {
        ini().writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), QStringLiteral(" a;b  c;;\"d e\" "));
        QStringList list{QStringLiteral("stale")};
        QString pass;
        QVERIFY(GetIPList(list, pass));
        QCOMPARE(list, (QStringList{"a", "b", "c", "d e"}));
        QCOMPARE(pass, QStringLiteral("p&ss=+"));
        ini().writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), false);
        QVERIFY(!GetIPList(list, pass));
        QVERIFY(list.isEmpty());

        QCOMPARE(FaceLogSection(QStringLiteral("personcreate_"), QStringLiteral("123")), QStringLiteral("personcreate_123"));
        QCOMPARE(FaceLogSection(QStringLiteral("personcreate_"), QStringLiteral("a-b.c 会员")),
                 QStringLiteral("personcreate_a-b.c 会员"));
        QCOMPARE(FaceLogSection(QStringLiteral("x_"), QStringLiteral("1]\n[2% ")), QStringLiteral("x_1%5D%0A%5B2%25%20"));
        // Such a section survives the file.
        const QString sec = FaceLogSection(QStringLiteral("persondelete_"), QStringLiteral("a]b\r\n[c]"));
        ini().writeString(sec, QStringLiteral("result"), QStringLiteral("1"));
        QCOMPARE(ini().readString(sec, QStringLiteral("result")), QStringLiteral("1"));
        QVERIFY(ini().sectionExists(QStringLiteral("Face")));
    }

    void passwordIsProtectedAtRest()
    {
        const QString stored = ini().readString(QStringLiteral("Face"), QStringLiteral("AdvEdit_FaceMm"));
        QVERIFY(stored.startsWith(QLatin1String(face::ProtectedPrefix)));
        QVERIFY(!stored.contains(QStringLiteral("p&ss")));
        QCOMPARE(QFile::permissions(FaceKeyFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(ReadFacePassword(), QStringLiteral("p&ss=+"));

        // A value written in clear earlier is read and protected.
        ini().writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_FaceMm"), QStringLiteral("old1234"));
        QCOMPARE(ReadFacePassword(), QStringLiteral("old1234"));
        const QString now = ini().readString(QStringLiteral("Face"), QStringLiteral("AdvEdit_FaceMm"));
        QVERIFY(now.startsWith(QLatin1String(face::ProtectedPrefix)));
        QCOMPARE(ReadFacePassword(), QStringLiteral("old1234"));

        // A value tampered with, or under another key, gives no password.
        QString bad = now;
        bad[bad.size() - 3] = bad[bad.size() - 3] == u'A' ? u'B' : u'A';
        bool ok = true;
        QCOMPARE(face::unprotectText(bad, FaceKeyFile(), nullptr, &ok), QString());
        QVERIFY(!ok);
        QCOMPARE(face::unprotectText(now, tmp.filePath(QStringLiteral("other.key")), nullptr, &ok), QString());
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(TstDevicesFace)
#include "tst_devices_face.moc"
