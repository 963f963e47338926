// The simulated fingerprint engine (templates, files, text form, events)
// and the SNTP client against a local stand-in time server.

#include "core/net/NetTime.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"

#include <QSignalSpy>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Answers SNTP requests with a fixed time; `echo` false answers with a
// wrong originate time (a stray or forged reply).
class FakeTimeServer
{
public:
    // Starts the thread and returns only when the socket is bound, so port() is valid as soon as
    // the object exists. The thread uses the local flag "ready" by reference; that works because
    // the constructor waits for the flag and the thread does not touch it afterwards.
    FakeTimeServer(const QDateTime &t, bool echo) : m_time(t), m_echo(echo)
    {
        std::atomic<bool> ready{false};
        m_thread = std::thread([this, &ready] {
            QUdpSocket s;
            // Port 0 lets the system pick a free port, so test runs side by side do not collide.
            s.bind(QHostAddress::LocalHost, 0);
            m_port = s.localPort();
            ready = true;
            while (!m_stop) {
                // The short wait lets the loop look at m_stop about every 50 ms; an endless wait
                // would keep the destructor hanging in join().
                if (!s.waitForReadyRead(50))
                    continue;
                while (s.hasPendingDatagrams()) {
                    QByteArray req(int(s.pendingDatagramSize()), '\0');
                    QHostAddress from;
                    quint16 port = 0;
                    s.readDatagram(req.data(), req.size(), &from, &port);
                    // An SNTP packet has at least 48 bytes; reading the timestamp at offset 40
                    // from a shorter one would run past its end.
                    if (req.size() < 48)
                        continue;
                    QByteArray rep(48, '\0');
                    auto *p = reinterpret_cast<uchar *>(rep.data());
                    p[0] = 0x1C; // version 3, server
                    p[1] = 2;
                    // The client's transmit time sits at offset 40 of the request and belongs at
                    // offset 24 of the reply, where the client compares it. One unit more is
                    // enough to make the reply look like an answer to some other request.
                    const quint64 orig = qFromBigEndian<quint64>(reinterpret_cast<const uchar *>(req.constData()) + 40);
                    qToBigEndian(m_echo ? orig : orig + 1, p + 24);
                    // NTP counts seconds from 1900 and Qt from 1970; the constant is the distance
                    // between them. For 2031-04-05 06:07:08 UTC this is 1933135628 + 2208988800 =
                    // 4142124428, which still fits the 32 bits of the seconds field.
                    const quint64 secs = quint64(m_time.toSecsSinceEpoch()) + 2208988800ULL;
                    // The upper half of a timestamp holds whole seconds and the lower half the
                    // fraction, which stays 0. Receive time (32) and transmit time (40) are the
                    // same here.
                    qToBigEndian(secs << 32, p + 32);
                    qToBigEndian(secs << 32, p + 40);
                    s.writeDatagram(rep, from, port);
                }
            }
        });
        while (!ready)
            std::this_thread::yield();
    }
    // The thread has to be joined before its std::thread member is destroyed, otherwise the
    // program is terminated.
    ~FakeTimeServer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }

private:
    QDateTime m_time;
    bool m_echo;
    // Atomic because one thread writes while the other reads: the test sets m_stop, the server
    // thread sets m_port.
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    std::thread m_thread;
};

} // namespace

class TstShellDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templatesMatchTheirOwnFingerOnly()
    {
        QTemporaryDir dir;
        SimulatedFingerprintEngine e;
        QCOMPARE(e.InitEngine(), 0);
        const QByteArray alice = SimulatedFingerprintEngine::templateFor(QStringLiteral("alice"));
        // The FingerPrint folder does not exist yet, so saving has to create it.
        const QString file = dir.filePath(QStringLiteral("FingerPrint/000001.tpl"));
        QVERIFY(e.SaveTemplate(file, alice));
        // Starts as true so that the false below must have been written by the call.
        bool changed = true;
        QVERIFY(e.VerRegFingerFile(file, alice, false, &changed));
        QVERIFY(!changed);
        QVERIFY(!e.VerRegFingerFile(file, SimulatedFingerprintEngine::templateFor(QStringLiteral("bob")), false, &changed));
        // A missing file counts as no match.
        QVERIFY(!e.VerRegFingerFile(dir.filePath(QStringLiteral("missing.tpl")), alice, false, &changed));
        // Not a template of this engine: nothing is written.
        QVERIFY(!e.SaveTemplate(dir.filePath(QStringLiteral("x.tpl")), QByteArray("junk")));
    }

    void textFormRoundTrips()
    {
        SimulatedFingerprintEngine e;
        const QByteArray t = SimulatedFingerprintEngine::templateFor(QStringLiteral("carol"));
        const QString text = e.EncodeTemplate1(t);
        QVERIFY(!text.isEmpty());
        QCOMPARE(e.DecodeTemplate1(text), t);
        QVERIFY(e.DecodeTemplate1(QStringLiteral("not a template")).isEmpty());
        // Valid base64 alone is not enough: the decoded bytes must also be a template of this
        // engine. Failure shows as an empty result in both directions.
        QVERIFY(e.DecodeTemplate1(QString::fromLatin1(QByteArray("other").toBase64())).isEmpty());
        QVERIFY(e.EncodeTemplate1(QByteArray("other")).isEmpty());
    }

    // The same touch means different things by state: nothing before InitEngine, a capture
    // afterwards, and a step of the enrolment after BeginEnroll.
    void eventsFollowTheReaderStates()
    {
        SimulatedFingerprintEngine e;
        QSignalSpy capture(&e, &FingerprintEngine::OnCapture);
        QSignalSpy enroll(&e, &FingerprintEngine::OnEnroll);
        QSignalSpy quality(&e, &FingerprintEngine::OnFeatureInfo);
        QSignalSpy image(&e, &FingerprintEngine::OnImageReceived);
        e.placeFinger(QStringLiteral("d")); // before InitEngine: no reader
        QCOMPARE(image.count(), 0);
        e.setInitResult(0);
        QCOMPARE(e.InitEngine(), 0);
        e.CancelEnroll(); // harmless without an enrolment
        e.placeFinger(QStringLiteral("d"));
        QCOMPARE(capture.count(), 1);
        QCOMPARE(image.count(), 1);
        QCOMPARE(quality.count(), 0);
        int w = 0, h = 0;
        QVERIFY(!e.imageGrey(&w, &h).isEmpty());
        QVERIFY(w > 0 && h > 0);

        // With a count of 1, a single touch completes the enrolment.
        e.setEnrollCount(1);
        e.BeginEnroll();
        QVERIFY(e.IsRegister());
        e.placeFinger(QStringLiteral("d"), 2);
        QCOMPARE(quality.count(), 1);
        // The second argument of placeFinger arrives unchanged as the quality value.
        QCOMPARE(quality.last().at(0).toInt(), 2);
        QCOMPARE(enroll.count(), 1);
        QVERIFY(enroll.last().at(0).toBool());
        QCOMPARE(enroll.last().at(1).toByteArray(), SimulatedFingerprintEngine::templateFor(QStringLiteral("d")));
        QVERIFY(!e.IsRegister());
        // Still the one capture from before: a touch during enrolment is not reported as a capture
        // as well.
        QCOMPARE(capture.count(), 1);

        e.BeginEnroll();
        // A failed enrolment is also reported through OnEnroll, with false as its first argument.
        e.failEnrollment();
        QCOMPARE(enroll.count(), 2);
        QVERIFY(!enroll.last().at(0).toBool());

        SimulatedFingerprintEngine broken;
        broken.setInitResult(-2);
        QCOMPARE(broken.InitEngine(), -2);
        // An empty name still gives an engine object, but one whose start fails, so callers handle
        // it like a broken reader.
        auto none = createFingerprintEngine(QString());
        QVERIFY(none->InitEngine() != 0);
        QVERIFY(dynamic_cast<SimulatedFingerprintEngine *>(createFingerprintEngine(QStringLiteral("Simulated")).get()));
    }

    void sntpReadsTheServersTime()
    {
        const QDateTime t(QDate(2031, 4, 5), QTime(6, 7, 8), Qt::UTC);
        FakeTimeServer server(t, true);
        QDateTime got;
        QVERIFY(SntpQuery(QStringLiteral("127.0.0.1"), server.port(), 5000, &got));
        // Two seconds of slack cover the time the query takes.
        QVERIFY2(qAbs(got.secsTo(t)) <= 2, qPrintable(got.toString(Qt::ISODate)));
    }

    void sntpIgnoresRepliesToOtherRequests()
    {
        // The server does answer, but with a wrong originate time, so the client has to drop the
        // reply and run into its 300 ms limit.
        FakeTimeServer server(QDateTime(QDate(2031, 4, 5), QTime(6, 7, 8), Qt::UTC), false);
        QDateTime got;
        QVERIFY(!SntpQuery(QStringLiteral("127.0.0.1"), server.port(), 300, &got));
        QVERIFY(!got.isValid());
        // Names under .invalid are reserved and never resolve, so this covers a failed lookup.
        QVERIFY(!SntpQuery(QStringLiteral("no.such.host.invalid"), 123, 300, &got));
    }
};

// No widgets are used, so the application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstShellDevices)
#include "tst_shell_devices.moc"
