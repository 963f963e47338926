/*
 * Encodes and decodes CBOR items, whose first byte holds the major type in its top three bits and
 * a small value or a length code in the other five. Both writers build heads with cborHead;
 * CborWriter appends to an array, while CborBufferWriter stores through a raw pointer, calls grow
 * when room runs short and must be closed with finish. CborReader walks bytes it does not own. Its
 * typed reads leave the position unchanged on failure, so another type can be tried.
 */
#include "platform/base/wire/Cbor.h"

#include <cmath>
#include <cstring>
#include <utility>

// Picks the shortest form that holds v, most significant byte first. 500 with major type 0 skips
// the one-byte forms and becomes 19 01 F4, three bytes.
int cborHead(char *dst, int major, quint64 v)
{
    const char m = char(major << 5);
    if (v < 24) {
        dst[0] = char(m | char(v));
        return 1;
    }
    if (v <= 0xff) {
        dst[0] = char(m | 24);
        dst[1] = char(v);
        return 2;
    }
    if (v <= 0xffff) {
        dst[0] = char(m | 25);
        dst[1] = char(v >> 8);
        dst[2] = char(v);
        return 3;
    }
    if (v <= 0xffffffffULL) {
        dst[0] = char(m | 26);
        for (int i = 0; i < 4; ++i)
            dst[1 + i] = char(v >> (24 - 8 * i));
        return 5;
    }
    dst[0] = char(m | 27);
    for (int i = 0; i < 8; ++i)
        dst[1 + i] = char(v >> (56 - 8 * i));
    return 9;
}

void cborDouble(char *dst, double v)
{
    quint64 bits;
    // The bits are copied as an integer and sent out by shifts, so the result does not depend on
    // the host's byte order. 1.0 becomes FB 3F F0 and six zero bytes.
    std::memcpy(&bits, &v, 8);
    dst[0] = char(0xfb);
    for (int i = 0; i < 8; ++i)
        dst[1 + i] = char(bits >> (56 - 8 * i));
}

void CborWriter::head(int major, quint64 v)
{
    char b[9];
    m_out.append(b, cborHead(b, major, v));
}

void CborWriter::integer(qint64 v)
{
    // A negative v is stored as -1 - v, so -500 goes out as 499 under major type 1. This cannot
    // overflow: the smallest qint64 maps to the largest.
    if (v >= 0)
        head(0, quint64(v));
    else
        head(1, quint64(-1 - v));
}

void CborWriter::dbl(double v)
{
    char b[9];
    cborDouble(b, v);
    m_out.append(b, 9);
}

void CborWriter::text(const char *utf8, qsizetype n)
{
    head(3, quint64(n));
    m_out.append(utf8, n);
}

void CborWriter::text(const QString &s)
{
    // The head must give the length in UTF-8 bytes, not in QChars, so the text is converted first.
    const QByteArray u = s.toUtf8();
    text(u.constData(), u.size());
}

void CborWriter::bytes(const QByteArray &b)
{
    head(2, quint64(b.size()));
    m_out.append(b);
}

namespace {
// Not owned. A CborBufferWriter picks it up once, in its constructor, so the budget must outlive
// the writer and a later Scope does not affect it.
thread_local GrowthBudget *t_budget = nullptr;
// What a writer takes without asking: a small result never touches the budget.
constexpr qsizetype kFreeRoom = 64 * 1024;
} // namespace

GrowthBudget *GrowthBudget::current()
{
    return t_budget;
}

GrowthBudget::Scope::Scope(GrowthBudget *budget) : m_before(t_budget)
{
    t_budget = budget;
}

GrowthBudget::Scope::~Scope()
{
    t_budget = m_before;
}

// m_before starts at -start so that written() leaves out the reserved prefix: with start 16 it
// begins at -16 + 16 = 0.
CborBufferWriter::CborBufferWriter(QByteArray &out, qsizetype start, qsizetype expected)
    : m_out(out), m_cur(&out), m_before(-start), m_budget(GrowthBudget::current())
{
    // Even an expected long result starts in a buffer of at most kChunk:
    // each of its buffers can then be let go as soon as it has been sent.
    qsizetype first = qBound<qsizetype>(kFreeRoom, expected, kChunk);
    if (first > kFreeRoom && !take(first - kFreeRoom))
        first = kFreeRoom;
    m_out.resize(start + first);
    m_p = m_out.data() + start;
    m_end = m_out.data() + m_out.size();
}

// The first refusal is final for this writer; the budget, whose take() may wait, is not asked
// again for each later item.
bool CborBufferWriter::take(qsizetype bytes)
{
    if (m_refused)
        return false;
    if (!m_budget || m_budget->take(bytes))
        return true;
    m_refused = true;
    return false;
}

void CborBufferWriter::item(int major, const char *data, qsizetype n)
{
    // Asks for the longest head and the data together, so an item is never split between two
    // buffers.
    room(9 + n);
    m_p += cborHead(m_p, major, quint64(n));
    if (n > 0)
        std::memcpy(m_p, data, size_t(n));
    m_p += n;
}

// Resizing or squeezing may move the bytes, so m_p and m_end are stale afterwards; grow and finish
// both set them anew.
void CborBufferWriter::close()
{
    m_cur->resize(m_p - m_cur->data());
    // Room a large expectation left unused is given back (in place).
    if (m_cur->capacity() - m_cur->size() > kFreeRoom)
        m_cur->squeeze();
}

// Called when fewer than n bytes are left. With 65531 of 65536 bytes used and n = 9, the buffer
// doubles to 131072, or becomes just 65540 if the budget refuses.
void CborBufferWriter::grow(qsizetype n)
{
    const qsizetype used = m_p - m_cur->data();
    const qsizetype size = m_cur->size();
    const qsizetype doubled = qMax(used + n, 2 * size);
    if (doubled <= kChunk) {
        // Small yet: one buffer, copied as it doubles.
        m_cur->resize(take(doubled - size) ? doubled : used + n);
        m_p = m_cur->data() + used;
        m_end = m_cur->data() + m_cur->size();
        return;
    }
    // A buffer of its own for what follows: nothing written is moved.
    const qsizetype next = take(qMax(kChunk, n)) ? qMax(kChunk, n) : n;
    close();
    // close() has cut the size to the bytes used, so this adds exactly what was written, prefix
    // included; the -start from the constructor cancels the prefix.
    m_before += m_cur->size();
    // The first buffer is the caller's m_out and stays there; only the later ones are collected.
    if (m_cur == &m_last)
        m_chunks.append(std::move(m_last));
    m_last = QByteArray(next, Qt::Uninitialized);
    m_cur = &m_last;
    m_p = m_last.data();
    m_end = m_p + m_last.size();
}

// Read written() before this call, because m_before is reset here. The writer is left on m_out
// with no room.
QList<QByteArray> CborBufferWriter::finish()
{
    close();
    if (m_cur == &m_last && !m_last.isEmpty())
        m_chunks.append(std::move(m_last));
    m_last = QByteArray();
    m_cur = &m_out;
    m_p = m_end = m_out.data() + m_out.size();
    m_before = 0;
    return std::exchange(m_chunks, {});
}

CborReader::Kind CborReader::peek() const
{
    // Judges by the major type alone and consumes nothing, so floats, booleans and null all come
    // back as Simple.
    if (m_p >= m_end)
        return Kind::End;
    switch (*m_p >> 5) {
    case 0: return Kind::Unsigned;
    case 1: return Kind::Negative;
    case 2: return Kind::Bytes;
    case 3: return Kind::Text;
    case 4: return Kind::Array;
    case 5: return Kind::Map;
    case 6: return Kind::Tag;
    default: return Kind::Simple;
    }
}

bool CborReader::readHead(int *major, quint64 *value, int *info)
{
    if (m_p >= m_end)
        return false;
    const uchar b = *m_p;
    *major = b >> 5;
    *info = b & 0x1f;
    const uchar *p = m_p + 1;
    int n = 0;
    if (*info < 24) {
        *value = quint64(*info);
    } else if (*info <= 27) {
        // Codes 24 to 27 mean 1, 2, 4 or 8 following bytes. For 19 01 F4 the code is 25, and the
        // loop builds 1, then 1 * 256 + 244 = 500.
        n = 1 << (*info - 24);
        if (m_end - p < n)
            return false;
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | p[i];
        *value = v;
    } else {
        return false; // reserved, or indefinite length: not used by the protocol
    }
    m_p = p + n;
    return true;
}

bool CborReader::isNull() const
{
    return m_p < m_end && (*m_p == 0xf6 || *m_p == 0xf7);
}

bool CborReader::readNull()
{
    if (!isNull())
        return false;
    ++m_p;
    return true;
}

bool CborReader::readInteger(qint64 *v)
{
    const uchar *start = m_p;
    int major, info;
    quint64 raw;
    // Values beyond the qint64 range are refused rather than wrapped; for major type 1, the
    // largest raw value allowed gives exactly INT64_MIN.
    if (!readHead(&major, &raw, &info) || (major != 0 && major != 1) || raw > quint64(INT64_MAX)) {
        m_p = start;
        return false;
    }
    *v = major == 0 ? qint64(raw) : -1 - qint64(raw);
    return true;
}

bool CborReader::readNumber(double *v)
{
    if (m_p >= m_end)
        return false;
    if ((*m_p >> 5) <= 1) {
        qint64 i;
        if (!readInteger(&i))
            return false;
        *v = double(i);
        return true;
    }
    const uchar b = *m_p;
    if (b == 0xfb && m_end - m_p >= 9) {
        quint64 bits = 0;
        for (int i = 1; i <= 8; ++i)
            bits = (bits << 8) | m_p[i];
        std::memcpy(v, &bits, 8);
        m_p += 9;
        return true;
    }
    if (b == 0xfa && m_end - m_p >= 5) {
        quint32 bits = 0;
        for (int i = 1; i <= 4; ++i)
            bits = (bits << 8) | m_p[i];
        float f;
        std::memcpy(&f, &bits, 4);
        *v = f;
        m_p += 5;
        return true;
    }
    if (b == 0xf9 && m_end - m_p >= 3) {
        // Half-precision float, widened by hand. 3E00 has exponent 15 and mantissa 512, so (512 +
        // 1024) * 2^(15 - 25) = 1.5; exponent 0 marks zero and subnormals, 31 infinity or NaN.
        const quint16 h = quint16((m_p[1] << 8) | m_p[2]);
        const int exp = (h >> 10) & 0x1f;
        const int mant = h & 0x3ff;
        double val;
        if (exp == 0)
            val = std::ldexp(mant, -24);
        else if (exp != 31)
            val = std::ldexp(mant + 1024, exp - 25);
        else
            val = mant == 0 ? INFINITY : NAN;
        *v = (h & 0x8000) ? -val : val;
        m_p += 3;
        return true;
    }
    return false;
}

bool CborReader::readBool(bool *v)
{
    if (m_p < m_end && (*m_p == 0xf4 || *m_p == 0xf5)) {
        *v = *m_p == 0xf5;
        ++m_p;
        return true;
    }
    return false;
}

bool CborReader::readText(QString *s)
{
    const uchar *start = m_p;
    int major, info;
    quint64 n;
    // n is compared unsigned, before the cast to qsizetype, so a huge length cannot turn negative
    // and pass.
    if (!readHead(&major, &n, &info) || major != 3 || n > quint64(m_end - m_p)) {
        m_p = start;
        return false;
    }
    *s = QString::fromUtf8(reinterpret_cast<const char *>(m_p), qsizetype(n));
    m_p += n;
    return true;
}

// The returned pointer leads into the reader's own bytes: it is valid only as long as they are,
// and no terminating zero follows the text.
bool CborReader::readTextBytes(const char **utf8, qsizetype *len)
{
    const uchar *start = m_p;
    int major, info;
    quint64 n;
    if (!readHead(&major, &n, &info) || major != 3 || n > quint64(m_end - m_p)) {
        m_p = start;
        return false;
    }
    *utf8 = reinterpret_cast<const char *>(m_p);
    *len = qsizetype(n);
    m_p += n;
    return true;
}

bool CborReader::readBytes(QByteArray *b)
{
    const uchar *start = m_p;
    int major, info;
    quint64 n;
    if (!readHead(&major, &n, &info) || major != 2 || n > quint64(m_end - m_p)) {
        m_p = start;
        return false;
    }
    *b = QByteArray(reinterpret_cast<const char *>(m_p), qsizetype(n));
    m_p += n;
    return true;
}

bool CborReader::readArrayHead(quint64 *n)
{
    const uchar *start = m_p;
    int major, info;
    // Each element takes at least one byte: a count beyond the bytes left is a lie.
    if (!readHead(&major, n, &info) || major != 4 || *n > quint64(m_end - m_p)) {
        m_p = start;
        return false;
    }
    return true;
}

bool CborReader::readMapHead(quint64 *n)
{
    const uchar *start = m_p;
    int major, info;
    // A pair takes at least two bytes. Halving the bytes left, rather than doubling *n, keeps a
    // huge count from overflowing.
    if (!readHead(&major, n, &info) || major != 5 || *n > quint64(m_end - m_p) / 2) {
        m_p = start;
        return false;
    }
    return true;
}

// On failure the position may be left inside the item, unlike with the typed reads; save
// position() first if it is needed again.
bool CborReader::skip(int depth)
{
    if (depth > kMaxDepth || m_p >= m_end)
        return false;
    const uchar b = *m_p;
    const int major = b >> 5;
    if (major == 7) {
        const int info = b & 0x1f;
        // For major type 7 the code gives the bytes that follow: none below 24, one for an
        // extended simple value, then 2, 4 or 8 for floats. 28 to 31 are refused.
        const int extra = info < 24 ? 0 : info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : -1;
        if (extra < 0 || m_end - m_p < 1 + extra)
            return false;
        m_p += 1 + extra;
        return true;
    }
    int mj, info;
    quint64 n;
    if (!readHead(&mj, &n, &info))
        return false;
    switch (mj) {
    case 0:
    case 1: return true;
    case 2:
    case 3:
        if (n > quint64(m_end - m_p))
            return false;
        m_p += n;
        return true;
    case 4:
        if (n > quint64(m_end - m_p))
            return false;
        for (quint64 i = 0; i < n; ++i)
            if (!skip(depth + 1))
                return false;
        return true;
    case 5:
        if (n > quint64(m_end - m_p) / 2)
            return false;
        // 2 * n cannot overflow, since n was just held to half the bytes left.
        for (quint64 i = 0; i < 2 * n; ++i)
            if (!skip(depth + 1))
                return false;
        return true;
    // The head was the tag number; the tagged item follows. It counts as a level, so a long chain
    // of tags also ends at kMaxDepth.
    case 6: return skip(depth + 1);
    }
    return false;
}
