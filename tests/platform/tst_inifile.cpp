/*
 * Tests IniFile against real files in a temporary folder, checking both the values read back and
 * the exact bytes left on disk. The target file is removed before each test function and data row,
 * so a case starts with no file unless it writes one. The executable has a second role: if a
 * certain environment variable is set, main writes a batch of keys and exits without running
 * tests. The concurrency test starts its own binary that way to get a writer in another process.
 */
#include "platform/base/ini/IniFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty array as an empty one, so comparisons
    // against non-empty bytes also prove that the file exists.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Writes count keys "<prefix><n>" into section "s" through its own IniFile.
void writeKeys(const QString &path, const QString &prefix, int count)
{
    // Write results are not checked here; a write that failed or was overwritten shows up later as
    // a missing key in the caller's count.
    IniFile ini(path);
    for (int i = 0; i < count; ++i)
        ini.writeInteger(QStringLiteral("s"), prefix + QString::number(i), i);
}

const char *kWriterEnv = "INIFILE_TEST_WRITER"; // path|prefix|count: run as a writer process

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    // The folder is shared by the whole run and only SysSetup.ini is removed, so other files a
    // test creates stay until the object is destroyed.
    void init() { QVERIFY(m_dir.isValid()); m_path = m_dir.filePath(QStringLiteral("SysSetup.ini")); QFile::remove(m_path); }
    void namesIgnoreCaseAndKeepFirstSpelling();
    void typedReads_data();
    void typedReads();
    void writesGoToFileAtOnce();
    void unreadableLinesSurviveRewrite();
    void sectionRoutines();
    void twoObjectsSeeEachOthersWrites();
    void concurrentWritersLoseNothing();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestIniFile::namesIgnoreCaseAndKeepFirstSpelling()
{
    // The spaces around the equals sign and after the value are deliberate: reads must trim them,
    // and rewriting the key must drop them.
    writeRaw(m_path, "[User]\nServer_Name = host.example \nserver_port=\"8080\"\n");
    IniFile ini(m_path);
    QCOMPARE(ini.readString("user", "SERVER_NAME"), QStringLiteral("host.example"));
    QCOMPARE(ini.readString(" USER ", "server_port"), QStringLiteral("8080")); // quotes dropped
    QCOMPARE(ini.readString("user", "missing", "dflt"), QStringLiteral("dflt"));
    QCOMPARE(ini.readString("nosection", "server_name"), QString());

    QVERIFY(ini.writeString("USER", "SERVER_NAME", "10.0.0.2"));
    QVERIFY(ini.writeString("user", "New_Key", "v"));
    // The changed line keeps the spelling from the file, not SERVER_NAME from the call. The port
    // line was not written to, so its quotes survive, and the new key lands at the end of the
    // section.
    QCOMPARE(readAll(m_path), QByteArray("[User]\nServer_Name=10.0.0.2\nserver_port=\"8080\"\nNew_Key=v\n"));
}

void TestIniFile::typedReads_data()
{
    QTest::addColumn<QString>("stored"); // "<absent>" for no key
    QTest::addColumn<int>("asInt");      // with default -1
    // Two opposite defaults tell a parsed value from a fallback: "0" gives false in both columns,
    // while "true" is no number and simply follows the default.
    QTest::addColumn<bool>("asBoolDefaultTrue");
    QTest::addColumn<bool>("asBoolDefaultFalse");

    QTest::newRow("1") << "1" << 1 << true << true;
    QTest::newRow("0") << "0" << 0 << false << false;
    QTest::newRow("2") << "2" << 2 << true << true;
    QTest::newRow("negative") << "-15" << -15 << true << true;
    // Both hex notations are accepted: $1F is 1*16+15 = 31.
    QTest::newRow("hex $") << "$1F" << 31 << true << true;
    QTest::newRow("hex 0x") << "0x10" << 16 << true << true;
    QTest::newRow("text true") << "true" << -1 << true << false;
    QTest::newRow("decimal") << "1.5" << -1 << true << false;
    QTest::newRow("empty") << "" << -1 << true << false;
    // Beyond the range of a 32-bit int, so the default comes back rather than a wrapped or clipped
    // number.
    QTest::newRow("too large") << "99999999999" << -1 << true << false;
    QTest::newRow("absent") << "<absent>" << -1 << true << false;
}

void TestIniFile::typedReads()
{
    QFETCH(QString, stored);
    QFETCH(int, asInt);
    QFETCH(bool, asBoolDefaultTrue);
    QFETCH(bool, asBoolDefaultFalse);
    IniFile ini(m_path);
    if (stored != QLatin1String("<absent>"))
        QVERIFY(ini.writeString("xp", "fs", stored));
    QCOMPARE(ini.readInteger("xp", "fs", -1), asInt);
    QCOMPARE(ini.readBool("xp", "fs", true), asBoolDefaultTrue);
    QCOMPARE(ini.readBool("xp", "fs", false), asBoolDefaultFalse);
}

void TestIniFile::writesGoToFileAtOnce()
{
    // Folders a and b do not exist yet. Reading must cope with that, and the first write must
    // create them.
    const QString deep = m_dir.filePath(QStringLiteral("a/b/Grid.ini"));
    IniFile ini(deep);
    QCOMPARE(ini.readInteger("s", "k", 7), 7); // missing file reads as empty
    QVERIFY(!ini.sectionExists("s"));

    QVERIFY(ini.writeBool("F_Mrtx", "CheckBox1", true));
    QVERIFY(ini.writeBool("F_Mrtx", "CheckBox2", false));
    QVERIFY(ini.writeInteger("xp", "kh", 8));
    QVERIFY(ini.writeFloat("xp", "rate", 0.125));
    // A line break would split the entry in two, so it is stored as a space.
    QVERIFY(ini.writeString("xp", "multi", "line1\nline2"));
    QVERIFY(ini.writeString("xp", "empty", ""));
    QCOMPARE(readAll(deep), QByteArray("[F_Mrtx]\nCheckBox1=1\nCheckBox2=0\n[xp]\nkh=8\nrate=0.125\nmulti=line1 line2\nempty=\n"));
    // A fresh object has to take the value from disk, and 0.125 is exact in binary, so the round
    // trip can be compared without tolerance.
    QCOMPARE(IniFile(deep).readFloat("XP", "RATE", 1.0), 0.125);
    QCOMPARE(ini.readFloat("xp", "multi", 1.5), 1.5);
    QVERIFY(ini.valueExists("xp", "empty"));
    // A key that exists with an empty value yields the empty string, not "d"; for readInteger, an
    // empty value does give the default.
    QCOMPARE(ini.readString("xp", "empty", "d"), QString());

    // Names that would break the file are refused, not written.
    QVERIFY(!ini.writeString("", "k", "v"));
    QVERIFY(!ini.writeString("s", "a=b", "v"));

    // A folder that cannot be created makes the write fail.
    writeRaw(m_dir.filePath(QStringLiteral("plainfile")), "x");
    // The parent path is an ordinary file, so no folder can be made there.
    QVERIFY(!IniFile(m_dir.filePath(QStringLiteral("plainfile/sub.ini"))).writeString("s", "k", "v"));
}

void TestIniFile::unreadableLinesSurviveRewrite()
{
    // Mixes content the parser must carry through untouched: a BOM, comments, a key before any
    // section, a line without an equals sign, and bytes that are not valid UTF-8.
    const QByteArray original = "\xEF\xBB\xBF; header comment\r\n"
                                "orphan=before any section\r\n"
                                "[IC]\r\n"
                                "; comment in section\r\n"
                                "no equals sign here\r\n"
                                "bad=\xFF\xFE\r\n"
                                "ICzt=0\r\n"
                                "\r\n"
                                "[SMS]\r\n"
                                "Net=a;b\r\n";
    writeRaw(m_path, original);
    IniFile ini(m_path);
    // The line with invalid bytes is not listed as a key although it has an equals sign.
    QCOMPARE(ini.readSection("IC"), QStringList{"ICzt"});
    QVERIFY(ini.writeBool("ic", "ICzt", true));
    QVERIFY(ini.writeString("ic", "Port", "3"));
    QByteArray expected = original;
    // The new key goes directly after the last key, before the blank line that separates the
    // sections, and takes the CRLF ending of the file.
    expected.replace("ICzt=0\r\n", "ICzt=1\r\nPort=3\r\n");
    QCOMPARE(readAll(m_path), expected); // BOM, CRLF, comments and bad bytes as they were
    // A semicolon inside a value does not start a comment.
    QCOMPARE(ini.readString("sms", "net"), QStringLiteral("a;b"));
}

void TestIniFile::sectionRoutines()
{
    // Section A appears twice in different case, and k1 twice within the first block, to pin down
    // how duplicates are treated.
    writeRaw(m_path, "[A]\nk1=1\nK2 = two\nk1=dup\n[b]\nx=\n[a]\nlate=3\n");
    IniFile ini(m_path);
    QCOMPARE(ini.readSections(), (QStringList{"A", "b"}));
    // Keys come from the first block alone: "late" in the second [a] is not listed, and the
    // repeated k1 counts once.
    QCOMPARE(ini.readSection("a"), (QStringList{"k1", "K2"}));
    QCOMPARE(ini.readSectionValues("a"), (QStringList{"k1=1", "K2=two"}));
    QCOMPARE(ini.readString("a", "k1"), QStringLiteral("1")); // the first of duplicates
    QVERIFY(ini.sectionExists("B"));
    QVERIFY(ini.valueExists("b", "X"));
    QVERIFY(!ini.valueExists("b", "y"));

    QVERIFY(ini.deleteKey("a", "K2"));
    QVERIFY(!ini.valueExists("a", "k2"));
    QVERIFY(ini.deleteKey("a", "nothing")); // nothing to do is no failure
    QVERIFY(ini.eraseSection("A"));
    // Erasing removes both blocks of the section, [A] and the later [a], so "late" does not
    // resurface.
    QCOMPARE(readAll(m_path), QByteArray("[b]\nx=\n"));
    QCOMPARE(ini.readSections(), QStringList{"b"});
}

void TestIniFile::twoObjectsSeeEachOthersWrites()
{
    IniFile one(m_path);
    IniFile two(m_path);
    // Reading before the file exists gives the second object a chance to hold an empty state,
    // which it must then give up after the first write.
    QCOMPARE(two.readString("user", "server_port"), QString());
    // Writes of the same length in quick succession must still be seen.
    for (int i = 0; i < 20; ++i) {
        // i % 10 keeps the value at one digit, so after the first round the file size no longer
        // changes and cannot reveal a write.
        QVERIFY(one.writeInteger("user", "server_port", i % 10));
        QCOMPARE(two.readInteger("user", "server_port", -1), i % 10);
        QVERIFY(two.writeInteger("user", "other", i % 10));
        QCOMPARE(one.readInteger("user", "other", -1), i % 10);
    }
    // A change made behind both objects' backs (another program).
    writeRaw(m_path, "[user]\nserver_port=77\n");
    QCOMPARE(one.readInteger("user", "server_port", -1), 77);
    QFile::remove(m_path);
    // Deleting the file counts as a change too: the object must not go on answering from what it
    // read earlier.
    QVERIFY(!two.sectionExists("user"));
}

void TestIniFile::concurrentWritersLoseNothing()
{
    const int perWriter = 60;
    // Each writer has its own prefix, so the key sets never overlap and a lost update shows as a
    // missing key.
    QThread *a = QThread::create([&] { writeKeys(m_path, QStringLiteral("ta"), perWriter); });
    QThread *b = QThread::create([&] { writeKeys(m_path, QStringLiteral("tb"), perWriter); });
    // And another program writing the same file at the same time.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The path, the prefix and the count travel in one variable, here ending in |pc|60. It is set
    // for the child alone, so this process stays a test runner.
    env.insert(QString::fromLatin1(kWriterEnv), m_path + QStringLiteral("|pc|") + QString::number(perWriter));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    a->start();
    b->start();
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    delete a;
    delete b;

    IniFile ini(m_path);
    const QStringList keys = ini.readSection("s");
    // Three writers with 60 keys each must leave 180; a writer saving from a stale copy would drop
    // keys of another.
    QCOMPARE(keys.size(), 3 * perWriter);
    for (const char *prefix : {"ta", "tb", "pc"})
        for (int i = 0; i < perWriter; ++i)
            QCOMPARE(ini.readInteger("s", QLatin1String(prefix) + QString::number(i), -1), i);
}

int main(int argc, char **argv)
{
    // This check has to come before the tests run, otherwise the child would run the suite itself
    // and start further children.
    const QByteArray writer = qgetenv(kWriterEnv);
    if (!writer.isEmpty()) {
        QCoreApplication app(argc, argv);
        const QList<QByteArray> parts = writer.split('|');
        // A path containing the separator would give more than three parts; exit code 2 then fails
        // the parent's check for 0.
        if (parts.size() != 3)
            return 2;
        writeKeys(QString::fromLocal8Bit(parts[0]), QString::fromLocal8Bit(parts[1]), parts[2].toInt());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestIniFile tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_inifile.moc"
