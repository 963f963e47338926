// Raw jobs: the recording printer, and the same job through a real CUPS
// scheduler that the test starts with a raw queue writing into a file.

#include "platform/ui/print/RawPrinter.h"

#include <QtTest>

#include <cups/cups.h>

namespace {

QByteArray sampleJob()
{
    // The job comes to 270 bytes: the 256 values of the loop, then a 14-byte tail of ESC commands
    // around four GBK bytes. Raw printing must pass such bytes on unchanged, so they stand here as
    // literal bytes, not as converted text.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i)); // every byte value, NUL and ESC included
    // The length is given because the tail ends in NUL. Without it, append would stop at that NUL
    // and the job would be one byte short.
    bytes.append("\x1B\x21\x30   \xBB\xE1\xD4\xB1\n\x1B\x21\x00", 14);
    return bytes;
}

// Replaces the whole file. The file is closed on return, so its content is on disk before the
// scheduler is started to read it.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// The cases on the recorder and the factory need no scheduler. The two CUPS cases share the one
// that initTestCase starts, and each prints to its own queue, POS58 or Other, so that neither
// disturbs the other's job count.
class TstRawPrint : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Declared after dir and so destroyed before it: the process is gone before its folder is
    // removed.
    QProcess cupsd;
    // Where the jobs of queue POS58 end up; empty as long as no scheduler was set up.
    QString outFile;
    // Set as the last step of the setup, so the CUPS cases run only against a scheduler that is
    // already listening.
    bool haveCups = false;

private Q_SLOTS:
    void initTestCase()
    {
        // With folders given, only those are searched, not PATH. The sbin folders are often
        // missing from an ordinary user's PATH.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (daemon.isEmpty() || !QFileInfo(daemon).isExecutable())
            return; // the CUPS case skips itself
        const QString d = dir.path();
        // mkpath also creates the parents, so "bin" comes into being with "bin/backend".
        for (const char *sub : {"spool", "tmp", "cache", "state", "log", "ppd", "bin/backend"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        // The queue's device: a backend of the test's own that writes the
        // job into the file its URI names. Owner-only, so the scheduler runs
        // it with the rights it needs for the temporary folder.
        const QString backend = d + QStringLiteral("/bin/backend/testfile");
        // Called without arguments, a backend lists its devices. For a job, the sixth argument
        // names the file to print, and if there is none the data arrives on standard input. The
        // shell strips the scheme from DEVICE_URI, so "testfile:/x/out.prn" becomes "/x/out.prn".
        // Output is appended: a second job on the same queue would make the file longer and break
        // the size check below.
        writeFile(backend, "#!/bin/sh\n"
                           "if [ $# -eq 0 ]; then echo 'direct testfile \"Unknown\" \"Test file\"'; exit 0; fi\n"
                           "out=\"${DEVICE_URI#testfile:}\"\n"
                           "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
        QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The scheduler starts backends through its own helpers.
        QFile::link(QStringLiteral("/usr/lib/cups/daemon"), d + QStringLiteral("/bin/daemon"));
        // QTemporaryDir makes its folder for the owner only. Others may now read and enter it, so
        // that scheduler processes running under another account can reach the paths inside.
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        outFile = d + QStringLiteral("/out.prn");
        // Listening on a socket file instead of a TCP port keeps this scheduler apart from one the
        // machine may already run.
        const QString sock = d + QStringLiteral("/cups.sock");
        // The policy asks for no login, so the test can list queues and send jobs as whatever user
        // runs it.
        writeFile(d + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                 "DefaultPolicy default\n")
                      .arg(sock)
                      .toUtf8());
        // Each path lies in the temporary folder, which leaves the system's own spool and logs
        // alone. ServerBin makes the scheduler look for backends in bin/backend, where testfile
        // was put.
        writeFile(d + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                 "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                 "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nServerBin %1/bin\n")
                      .arg(d)
                      .toUtf8());
        // A queue without a PPD is a raw queue: jobs reach the device unfiltered.
        writeFile(d + QStringLiteral("/printers.conf"),
                  QStringLiteral("<DefaultPrinter POS58>\nInfo test receipt printer\nDeviceURI testfile:%1\n"
                                 "State Idle\nAccepting Yes\n</DefaultPrinter>\n"
                                 "<Printer Other>\nDeviceURI testfile:%2\nState Idle\nAccepting Yes\n</Printer>\n")
                      .arg(outFile, d + QStringLiteral("/other.prn"))
                      .toUtf8());
        cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground. Otherwise it would detach, and QProcess would lose the
        // process it has to stop later.
        cupsd.start(daemon, {QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                             QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        QVERIFY2(cupsd.waitForStarted(), qPrintable(cupsd.errorString()));
        // A started process is not yet a listening one. The socket file is the sign that clients
        // can connect.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sock), 20000);
        // The variable serves code that reads its CUPS settings later; cupsSetServer changes them
        // at once for the calling thread.
        qputenv("CUPS_SERVER", sock.toUtf8());
        cupsSetServer(sock.toUtf8().constData());
        haveCups = true;
    }

    void cleanupTestCase()
    {
        // Without an installed cupsd nothing was started, and there is nothing to stop.
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(10000))
                cupsd.kill();
        }
    }

    void recorderKeepsJobsAndRefusesUnknownQueues()
    {
        RecordingRawPrinter rec({QStringLiteral("POS58")});
        QVERIFY(!rec.open(QString()));
        QVERIFY(!rec.open(QStringLiteral("Nope")));
        // Both opens failed, so there is no queue to begin a document on.
        QVERIFY(!rec.beginDoc(QStringLiteral("POS_Print")));
        QVERIFY(rec.open(QStringLiteral("POS58")));
        QVERIFY(rec.beginDoc(QStringLiteral("POS_Print")));
        rec.write("ab");
        rec.write("c");
        QVERIFY(rec.endDoc());
        QVERIFY(rec.open(QStringLiteral("POS58")));
        QVERIFY(rec.beginDoc(QStringLiteral("POS_Print")));
        rec.write("lost");
        rec.cancelDoc();
        // A cancelled job stays on record, marked as cancelled, so two jobs are listed.
        QCOMPARE(rec.jobs().size(), 2);
        QCOMPARE(rec.jobs()[0].data, QByteArray("abc"));
        QVERIFY(rec.jobs()[0].ended);
        QVERIFY(rec.jobs()[1].cancelled);
        // Counts the writes of both jobs: "ab", "c" and "lost".
        QCOMPARE(rec.writeCount(), 3);
    }

    void factoryHandsOutTheRecorder()
    {
        // Built without queue names, the recorder accepts any queue, here "X".
        RecordingRawPrinter rec;
        rawprint::useRecorder(&rec);
        auto p = rawprint::create();
        QVERIFY(p->open(QStringLiteral("X")));
        p->beginDoc(QStringLiteral("POS_Print"));
        p->write("z");
        p->endDoc();
        // The factory is shared by the whole process and would still lead to rec after this
        // function ends. An empty one brings back the CUPS printer, as the last check shows.
        rawprint::setFactory({});
        QCOMPARE(rec.jobs().size(), 1);
        QVERIFY(dynamic_cast<CupsRawPrinter *>(rawprint::create().get()) != nullptr);
    }

    void cupsJobMatchesTheRecordingByteForByte()
    {
        if (!haveCups)
            QSKIP("cupsd is not installed (Debian package cups-daemon)");
        QStringList names = rawprint::printerNames();
        QCOMPARE(names.value(0), QStringLiteral("POS58")); // the default queue first
        QVERIFY(names.contains(QStringLiteral("Other")));

        CupsRawPrinter missing;
        QVERIFY(!missing.open(QStringLiteral("NoSuchQueue")));
        QVERIFY(!missing.open(QString()));

        const QByteArray job = sampleJob();
        RecordingRawPrinter rec;
        CupsRawPrinter cups;
        // Both printers get the same calls through the base class. The job is cut into 100 and 170
        // bytes to show that separate writes join without loss or extra bytes.
        for (RawPrinter *p : std::initializer_list<RawPrinter *>{&rec, &cups}) {
            QVERIFY(p->open(QStringLiteral("POS58")));
            QVERIFY(p->beginDoc(QStringLiteral("POS_Print")));
            p->write(job.left(100));
            p->write(job.mid(100));
            QVERIFY(p->endDoc());
        }
        QVERIFY(cups.lastJobId() > 0);
        // The scheduler prints in its own time after endDoc, so wait until all 270 bytes have
        // arrived before comparing content.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(outFile).size(), qint64(job.size()), 30000);
        QFile f(outFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), rec.jobs().value(0).data);

        // One job per receipt, under the receipt's name.
        cups_job_t *jobs = nullptr;
        // Zero asks for the jobs of all users, and ALL includes finished ones, since this job may
        // already be completed.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "POS58", 0, CUPS_WHICHJOBS_ALL);
        QCOMPARE(n, 1);
        QCOMPARE(QString::fromUtf8(jobs[0].title), QStringLiteral("POS_Print"));
        QCOMPARE(jobs[0].id, cups.lastJobId());
        cupsFreeJobs(n, jobs);
    }

    void cancelledCupsJobNeverReachesTheQueue()
    {
        if (!haveCups)
            QSKIP("cupsd is not installed (Debian package cups-daemon)");
        CupsRawPrinter cups;
        QVERIFY(cups.open(QStringLiteral("Other")));
        QVERIFY(cups.beginDoc(QStringLiteral("POS_Print")));
        cups.write("half a receipt");
        cups.cancelDoc();
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Other", 0, CUPS_WHICHJOBS_ALL);
        // Freed before the check, because a failing QCOMPARE leaves the function at once.
        cupsFreeJobs(n, jobs);
        QCOMPARE(n, 0);
    }
};

QTEST_GUILESS_MAIN(TstRawPrint)
#include "tst_rawprint.moc"
