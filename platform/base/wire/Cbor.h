#pragma once
// A small, fast CBOR writer and reader for the wire format. Only what the
// protocol uses: definite-length items, integers, floats, text, bytes,
// arrays, maps, true/false/null. The reader checks every length against
// the bytes it has and limits nesting, so hostile input fails cleanly.

#include <QByteArray>
#include <QList>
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

// Writes the head of an item (major type and value) at `dst`, which has
// room for nine bytes; returns the bytes written.
int cborHead(char *dst, int major, quint64 value);
// Writes a double as a 64-bit float item at `dst` (nine bytes).
void cborDouble(char *dst, double v);

// What the buffers a result grows into may take, counted by whoever set
// it for the thread: the server counts the reply a call builds against
// the memory all replies may hold. take() may wait for room; false when
// none can be had, and refusal() says why.
class GrowthBudget {
public:
    virtual ~GrowthBudget() = default;
    virtual bool take(qsizetype bytes) = 0;
    virtual QString refusal() const = 0;
    // The budget set for this thread; none: growth is not counted.
    static GrowthBudget *current();
    // Sets a budget for the thread while it lives.
    class Scope {
    public:
        explicit Scope(GrowthBudget *budget);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        GrowthBudget *m_before;
    };
};

// The same items as CborWriter, for outputs of millions of small items (a
// query's rows): they go through a raw pointer into room kept ahead, so
// that each costs a few stores rather than a checked append. Writing
// starts at `start` of `out`, leaving room before it (see takeFrom); the
// buffer's size is right only after finish(). With `expected` the bytes
// the items will likely take, room for them (up to kChunk) is made at
// once. A buffer
// grows by doubling up to kChunk; past that the items go on into further
// buffers of their own, which finish() hands over, so that a long result
// is never copied to grow and never held twice. Growth past the first
// 64 KB is taken from the thread's GrowthBudget; once it refuses, the
// writer makes only the room an item needs and refused() is true.
class CborBufferWriter {
public:
    // A little under 4 MiB, so that a buffer with Qt's head before it is
    // one of the allocator's 4 MiB blocks, not the next size up.
    static constexpr qsizetype kChunk = 4 * 1024 * 1024 - 4096;
    CborBufferWriter(QByteArray &out, qsizetype start, qsizetype expected = 0);
    void integer(qint64 v) { v >= 0 ? head(0, quint64(v)) : head(1, quint64(-1 - v)); }
    void dbl(double v)
    {
        room(9);
        cborDouble(m_p, v);
        m_p += 9;
    }
    void boolean(bool b) { byte(char(b ? 0xf5 : 0xf4)); }
    void null() { byte(char(0xf6)); }
    void text(const char *utf8, qsizetype n) { item(3, utf8, n); }
    void bytes(const char *b, qsizetype n) { item(2, b, n); }
    void arrayHead(quint64 n) { head(4, n); }
    // Bytes written from the start on.
    qsizetype written() const { return m_before + (m_p - m_cur->data()); }
    // The budget refused room: the items written are not all there is.
    bool refused() const { return m_refused; }
    // Sets the first buffer's size to what was written into it and returns
    // the buffers that follow it, in order.
    QList<QByteArray> finish();

private:
    void room(qsizetype n)
    {
        if (m_end - m_p < n)
            grow(n);
    }
    void byte(char c)
    {
        room(1);
        *m_p++ = c;
    }
    void head(int major, quint64 v)
    {
        room(9);
        m_p += cborHead(m_p, major, v);
    }
    void item(int major, const char *data, qsizetype n);
    void grow(qsizetype n);
    bool take(qsizetype bytes);
    // Gives the current buffer the size of what was written into it.
    void close();
    QByteArray &m_out;
    QByteArray *m_cur;
    QByteArray m_last;          // the buffer being written, past the first
    QList<QByteArray> m_chunks; // those filled before it
    qsizetype m_before;         // bytes written before m_cur's first byte, from the start on
    GrowthBudget *m_budget;
    bool m_refused = false;
    char *m_p;
    char *m_end;
};

class CborReader {
public:
    enum class Kind { Unsigned, Negative, Bytes, Text, Array, Map, Tag, Simple, End, Invalid };

    CborReader(const char *data, qsizetype size) : m_p(reinterpret_cast<const uchar *>(data)), m_end(m_p + size) {}
    explicit CborReader(const QByteArray &b) : CborReader(b.constData(), b.size()) { m_owner = &b; }

    // The array the bytes are read from, where the reader was made from
    // one (it lives as long as the reader may be used); else null.
    const QByteArray *owner() const { return m_owner; }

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
    const QByteArray *m_owner = nullptr;
};
