#pragma once
// Message framing: a 4-byte big-endian length, then one CBOR item.
// Blocking reads and writes on a socket descriptor, plus a pure parser
// that the fuzz harness drives.

#include <QByteArray>
#include <QCborValue>
#include <QVarLengthArray>

namespace frame {

constexpr quint32 kDefaultCap = 64u * 1024u * 1024u;

enum class Result { Ok, NeedMore, Closed, TooLarge, BadCbor, Timeout, Error };

// A body that lies in pieces: a long result where the database wrote it
// and the few bytes of the reply around it. It goes out as one body
// without the pieces being joined, so that megabytes of rows are not
// copied once more on their way to the socket. Pieces already sent can be
// let go while the rest still waits for the peer; the body's size and
// the offsets into it stay those of the whole.
class Body {
public:
    Body() = default;
    Body(QByteArray whole) { append(std::move(whole)); } // NOLINT: a whole body is a body
    void append(QByteArray piece)
    {
        if (piece.isEmpty())
            return;
        m_size += piece.size();
        m_pieces.append(std::move(piece));
    }
    void append(const Body &more)
    {
        for (const QByteArray &piece : more.m_pieces)
            append(piece);
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear()
    {
        m_pieces.clear();
        m_size = 0;
        m_released = 0;
    }
    // The pieces not let go yet; they start at releasedBytes() into the body.
    const QVarLengthArray<QByteArray, 3> &pieces() const { return m_pieces; }
    qsizetype releasedBytes() const { return m_released; }
    // Lets go of the pieces that lie wholly within the first `bytes`.
    void releaseSent(qsizetype bytes);
    // Ends the body, its memory given back to the system at once where it
    // is the pieces' only holder, rather than kept by the allocator for
    // reuse: for a reply that will never go out.
    void discard();
    QByteArray joined() const;
    bool operator==(const Body &o) const { return m_size == o.m_size && m_released == o.m_released && joined() == o.joined(); }

private:
    QVarLengthArray<QByteArray, 3> m_pieces;
    qsizetype m_size = 0;
    qsizetype m_released = 0;
};

QByteArray encode(const QCborValue &item);
QByteArray encodeBody(const QByteArray &body); // the length, then the item's bytes

// Parses one frame from the start of `buffer`. On Ok sets *consumed to the
// number of bytes used. Never reads past the buffer.
Result parse(const QByteArray &buffer, quint32 cap, QCborValue *out, qsizetype *consumed);

// timeoutMs < 0 waits for ever.
Result read(int fd, quint32 cap, int timeoutMs, QCborValue *out);
bool write(int fd, const QCborValue &item, int timeoutMs);
// The same with the item's bytes as they are, for the streaming codec.
Result readBody(int fd, quint32 cap, int timeoutMs, QByteArray *body);
bool writeBody(int fd, const Body &body, int timeoutMs, qsizetype alreadySent = 0);
// Without waiting: reads what the socket holds onto *pending and takes the
// body of the first whole frame off its front. NeedMore when the frame is
// not whole yet (what came is kept in *pending); bytes after the frame stay
// there for the next one. With `read` false the socket is not read: only
// a frame already whole in *pending is taken. With `wholeAtOnce` the buffer
// takes the announced length as soon as the head has come (for a reader
// that trusts its sender's head: a client, its server's), so that a long
// frame is never moved as it grows; else it grows with what has come, and
// a head alone reserves nothing.
Result takeBody(int fd, quint32 cap, QByteArray *pending, QByteArray *body, bool read = true, bool wholeAtOnce = false);
// Sends as much of the frame (length and body) as the socket takes without
// waiting, from `alreadySent` bytes on; returns the bytes sent in all, -1
// on a fault. writeBody with `alreadySent` can finish it.
qsizetype writeBodyNow(int fd, const Body &body, qsizetype alreadySent = 0);

// Polls fd for up to `spinUs` microseconds, yielding the processor between
// looks, and returns true as soon as it is readable (or hung up). A thread
// that sleeps on a socket pays a wake-up on an idle machine that can cost
// more than a short call itself; one that keeps looking is still on the
// run queue when the answer lands. Yielding leaves the processor to the
// thread that produces the answer when both share it.
bool spinUntilReadable(int fd, int spinUs);

} // namespace frame
