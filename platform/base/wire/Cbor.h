#pragma once
// A small, fast CBOR writer and reader for the wire format. Only what the
// protocol uses: definite-length items, integers, floats, text, bytes,
// arrays, maps, true/false/null. The reader checks every length against
// the bytes it has and limits nesting, so hostile input fails cleanly.

#include <QByteArray>
#include <QString>

class CborWriter {
public:
    explicit CborWriter(QByteArray &out) : m_out(out) {}
    void integer(qint64 v);
    void dbl(double v);
    void boolean(bool b) { m_out.append(char(b ? 0xf5 : 0xf4)); }
    void null() { m_out.append(char(0xf6)); }
    void text(const QString &s);
    void text(const char *utf8, qsizetype n);
    void bytes(const QByteArray &b);
    void arrayHead(quint64 n) { head(4, n); }
    void mapHead(quint64 n) { head(5, n); }
    void raw(const QByteArray &encoded) { m_out.append(encoded); }

private:
    void head(int major, quint64 value);
    QByteArray &m_out;
};

class CborReader {
public:
    enum class Kind { Unsigned, Negative, Bytes, Text, Array, Map, Tag, Simple, End, Invalid };

    CborReader(const char *data, qsizetype size) : m_p(reinterpret_cast<const uchar *>(data)), m_end(m_p + size) {}
    explicit CborReader(const QByteArray &b) : CborReader(b.constData(), b.size()) {}

    Kind peek() const;
    bool atEnd() const { return m_p >= m_end; }
    qsizetype remaining() const { return m_end - m_p; }
    const uchar *position() const { return m_p; }
    void seek(const uchar *p) { m_p = p; }

    bool isNull() const;     // null or undefined
    bool readNull();         // consumes null/undefined
    bool readInteger(qint64 *v);
    bool readNumber(double *v); // integer or float
    bool readBool(bool *v);
    bool readText(QString *s);
    // The UTF-8 bytes of a text item, without copying them.
    bool readTextBytes(const char **utf8, qsizetype *n);
    bool readBytes(QByteArray *b);
    bool readArrayHead(quint64 *n);
    bool readMapHead(quint64 *n);
    // Skips one whole item, nested ones included.
    bool skip(int depth = 0);

    static constexpr int kMaxDepth = 32;

private:
    bool readHead(int *major, quint64 *value, int *info);
    const uchar *m_p;
    const uchar *m_end;
};
