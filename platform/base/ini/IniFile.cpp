/*
 * Reads and edits INI files as lists of raw lines, with an index of sections and keys laid over
 * them. parse strips the line ends and index() finds headers and entries by line number; a write
 * edits only the lines, and serialise joins them again. Reads go through Private::current, which
 * parses again when the file's signature differs, while writes go through Private::modify, which
 * starts from the file itself and not from the cache. Line numbers in the index hold only until
 * the lines change, so index() must run again after an edit.
 */
#include "platform/base/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <functional>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

struct Entry {
    QString key;
    QString value;
    int line;
};

struct Section {
    QString name;
    int header;
    int lastContent; // last non-blank line of the section
    QVector<Entry> entries;
};

struct Content {
    QList<QByteArray> lines; // without line ends, exactly as read
    bool crlf = false;
    bool bom = false;
    QVector<Section> sections;

    int find(const QString &name) const
    {
        // The first section of a name wins; a repeat further down is not searched.
        for (int i = 0; i < sections.size(); ++i)
            if (sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    const Entry *entry(const QString &section, const QString &key) const
    {
        const int s = find(section);
        if (s < 0)
            return nullptr;
        for (const Entry &e : sections[s].entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
};

bool decodeLine(const QByteArray &raw, QString *out)
{
    // Stateless, so a UTF-8 sequence cut off at the line's end counts as an error instead of being
    // held for more input.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = dec.decode(raw);
    return !dec.hasError();
}

QString unquote(const QString &v)
{
    // Takes off one pair only; the size test keeps a lone quote from matching itself as both ends.
    if (v.size() >= 2) {
        const QChar a = v.front(), b = v.back();
        if (a == b && (a == u'"' || a == u'\''))
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// Rebuilds the section and key structure from the lines.
void index(Content &c)
{
    c.sections.clear();
    for (int i = 0; i < c.lines.size(); ++i) {
        QString text;
        if (!decodeLine(c.lines[i], &text))
            continue; // kept as it is, never a key
        const QString t = text.trimmed();
        if (t.isEmpty())
            continue;
        // Text after the "]" is ignored. A "[" line with no "]" is not a header and falls through,
        // so "[a=1" becomes the key "[a" of the current section.
        if (t.startsWith(u'[')) {
            const int end = t.indexOf(u']');
            if (end > 0) {
                c.sections.append({t.mid(1, end - 1).trimmed(), i, i, {}});
                continue;
            }
        }
        if (c.sections.isEmpty())
            continue; // lines before the first section belong to none
        Section &s = c.sections.last();
        // Comments and lines without "=" count too, so a new key goes below them but above the
        // blank lines before the next header.
        s.lastContent = i;
        if (t.startsWith(u';') || t.startsWith(u'#'))
            continue;
        // Splits at the first "=", so "a=b=c" has the key "a" and the value "b=c"; with no "=" or
        // nothing before it the line is not an entry.
        const int eq = t.indexOf(u'=');
        if (eq <= 0)
            continue;
        s.entries.append({t.left(eq).trimmed(), unquote(t.mid(eq + 1).trimmed()), i});
    }
}

Content parse(QByteArray data)
{
    Content c;
    if (data.startsWith("\xEF\xBB\xBF")) {
        c.bom = true;
        data.remove(0, 3);
    }
    c.crlf = data.contains("\r\n");
    if (!data.isEmpty()) {
        // A file ending in a line end yields one empty piece too many: "a\nb\n" splits into "a",
        // "b" and "". serialise ends every line, so keeping that piece would add a blank line on
        // each write.
        c.lines = data.split('\n');
        if (c.lines.last().isEmpty())
            c.lines.removeLast(); // the final line end
        for (QByteArray &l : c.lines)
            if (l.endsWith('\r'))
                l.chop(1);
    }
    index(c);
    return c;
}

QByteArray serialise(const Content &c)
{
    QByteArray out;
    if (c.bom)
        out += "\xEF\xBB\xBF";
    const QByteArray nl = c.crlf ? QByteArray("\r\n") : QByteArray("\n");
    for (const QByteArray &l : c.lines) {
        out += l;
        out += nl;
    }
    return out;
}

// One mutex per file within this process, so that threads writing the same
// file take turns before they compete for the lock file.
QMutex *pathMutex(const QString &path)
{
    static QMutex guard;
    // Entries stay for the life of the process, and each mutex sits behind a shared_ptr, so the
    // raw pointer returned stays valid when the hash grows.
    static QHash<QString, std::shared_ptr<QMutex>> mutexes;
    QMutexLocker lock(&guard);
    auto &m = mutexes[path];
    if (!m)
        m = std::make_shared<QMutex>();
    return m.get();
}

// The inode catches a file replaced by another of equal size and time, which a rename over the old
// one can bring about.
struct Signature {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 inode = 0;
    bool operator==(const Signature &o) const
    {
        return exists == o.exists && size == o.size && mtimeNs == o.mtimeNs && inode == o.inode;
    }
};

bool signatureOf(const QString &path, Signature *sig)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *sig = Signature();
        return true;
    }
    sig->exists = true;
    sig->size = st.st_size;
    sig->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    sig->inode = quint64(st.st_ino);
    return true;
#else
    Q_UNUSED(path);
    Q_UNUSED(sig);
    return false; // no reliable signature: always read again
#endif
}

QString cleanValue(const QString &v)
{
    QString out = v;
    // The pair goes first, so "a\r\nb" gets one blank rather than two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

bool parseInteger(const QString &text, int *out)
{
    QString t = text.trimmed();
    bool ok = false;
    // Works in 64 bits so that the range test can catch overflow: "$FFFFFFFF" gives 4294967295 and
    // is refused. The sign is taken off before the prefix test, so "-0x10" becomes 16 and then
    // -16.
    qlonglong v = t.toLongLong(&ok, 10);
    if (!ok) {
        bool negative = false;
        if (t.startsWith(u'-') || t.startsWith(u'+')) {
            negative = t.startsWith(u'-');
            t.remove(0, 1);
        }
        if (t.startsWith(u'$'))
            v = t.mid(1).toLongLong(&ok, 16);
        else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            v = t.mid(2).toLongLong(&ok, 16);
        if (negative)
            v = -v;
    }
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

} // namespace

struct IniFile::Private {
    QString path;
    QMutex mutex; // guards the cache
    Content cache;
    Signature sig;
    bool loaded = false;

    // The content as it is on disk now; the cache is kept while the file is
    // unchanged.
    Content current()
    {
        QMutexLocker lock(&mutex);
        Signature now;
        // The signature is taken before the read: if the file changes in between, the stored one
        // is already old and the next call reads again.
        const bool reliable = signatureOf(path, &now);
        if (!loaded || !reliable || !(now == sig)) {
            QFile f(path);
            cache = f.open(QIODevice::ReadOnly) ? parse(f.readAll()) : Content();
            sig = now;
            loaded = reliable;
        }
        return cache;
    }

    // Reads the file afresh under the lock, lets change() edit the lines and
    // writes the result when anything changed.
    bool modify(const std::function<bool(Content &)> &change)
    {
        // Locks go from the path mutex to the lock file to the cache mutex, the last one only at
        // the end; readers of the cache are not held up while this waits for the lock file, up to
        // 20 seconds.
        QMutexLocker processLock(pathMutex(QFileInfo(path).absoluteFilePath()));
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        QLockFile lockFile(info.absoluteFilePath() + QStringLiteral(".lock"));
        lockFile.setStaleLockTime(30000);
        if (!lockFile.tryLock(20000))
            return false;

        Content c;
        {
            QFile f(path);
            if (f.exists()) {
                if (!f.open(QIODevice::ReadOnly))
                    return false; // never replace a file we could not read
                c = parse(f.readAll());
            }
        }
        // change() returns false when it left the lines alone; the file is then not written, but
        // the call still succeeds and refreshes the cache.
        if (change(c)) {
            // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
            // failure leaves the old file whole.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            const QByteArray bytes = serialise(c);
            if (out.write(bytes) != bytes.size() || !out.commit())
                return false;
            index(c);
        }
        // Both outer locks are still held, so no other IniFile writer gets between the write and
        // this signature.
        QMutexLocker lock(&mutex);
        cache = c;
        Signature now;
        loaded = signatureOf(path, &now);
        sig = now;
        return true;
    }
};

IniFile::IniFile(const QString &path) : d(std::make_shared<Private>())
{
    d->path = path;
}

QString IniFile::fileName() const
{
    return d->path;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Content c = d->current();
    const Entry *e = c.entry(section.trimmed(), key.trimmed());
    return e ? e->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    int v = 0;
    return parseInteger(readString(section, key), &v) ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    bool ok = false;
    const double v = readString(section, key).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    // A "]" would end the header early and a "=" would move the split between key and value, so
    // such names are refused before any file access.
    if (sec.isEmpty() || k.isEmpty() || sec.contains(u']') || k.contains(u'=') || k.contains(u'\n') || sec.contains(u'\n'))
        return false;
    const QString v = cleanValue(value);
    return d->modify([&](Content &c) {
        const int s = c.find(sec);
        if (s < 0) {
            c.lines.append(QStringLiteral("[%1]").arg(sec).toUtf8());
            c.lines.append((k + u'=' + v).toUtf8());
            return true;
        }
        for (const Entry &e : c.sections[s].entries) {
            if (e.key.compare(k, Qt::CaseInsensitive) != 0)
                continue;
            // Keeps the spelling of the key in the file. A line such as "a = 1" differs from "a=1"
            // and is rewritten even with the same value.
            const QByteArray line = (e.key + u'=' + v).toUtf8();
            if (c.lines[e.line] == line)
                return false;
            c.lines[e.line] = line;
            return true;
        }
        c.lines.insert(c.sections[s].lastContent + 1, (k + u'=' + v).toUtf8());
        return true;
    });
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    return writeString(section, key, QString::number(value, 'g', 15));
}

bool IniFile::sectionExists(const QString &section) const
{
    return d->current().find(section.trimmed()) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return d->current().entry(section.trimmed(), key.trimmed()) != nullptr;
}

QStringList IniFile::readSection(const QString &section) const
{
    const Content c = d->current();
    QStringList keys;
    const int s = c.find(section.trimmed());
    if (s < 0)
        return keys;
    for (const Entry &e : c.sections[s].entries)
        if (!keys.contains(e.key, Qt::CaseInsensitive))
            keys << e.key;
    return keys;
}

QStringList IniFile::readSections() const
{
    const Content c = d->current();
    QStringList names;
    for (const Section &s : c.sections)
        if (!names.contains(s.name, Qt::CaseInsensitive))
            names << s.name;
    return names;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    const Content c = d->current();
    QStringList out;
    const int s = c.find(section.trimmed());
    if (s < 0)
        return out;
    QStringList seen;
    // Repeated keys are listed once; the first one supplies the value, as in readString.
    for (const Entry &e : c.sections[s].entries) {
        if (seen.contains(e.key, Qt::CaseInsensitive))
            continue;
        seen << e.key;
        out << e.key + u'=' + e.value;
    }
    return out;
}

bool IniFile::eraseSection(const QString &section)
{
    const QString sec = section.trimmed();
    return d->modify([&](Content &c) {
        bool changed = false;
        // Every section of that name, from the last so that line numbers stay valid.
        for (int s = c.sections.size() - 1; s >= 0; --s) {
            if (c.sections[s].name.compare(sec, Qt::CaseInsensitive) != 0)
                continue;
            const int from = c.sections[s].header;
            const int to = s + 1 < c.sections.size() ? c.sections[s + 1].header : c.lines.size();
            c.lines.erase(c.lines.begin() + from, c.lines.begin() + to);
            changed = true;
        }
        return changed;
    });
}

bool IniFile::deleteKey(const QString &section, const QString &key)
{
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    return d->modify([&](Content &c) {
        const int s = c.find(sec);
        if (s < 0)
            return false;
        for (const Entry &e : c.sections[s].entries) {
            if (e.key.compare(k, Qt::CaseInsensitive) == 0) {
                // Returns right after the removal, since the line numbers of later entries no
                // longer fit.
                c.lines.removeAt(e.line);
                return true;
            }
        }
        return false;
    });
}
