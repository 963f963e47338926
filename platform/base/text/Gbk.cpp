/*
 * Converts text between Unicode and GBK bytes through iconv, and measures and cuts text by those
 * bytes. Each thread opens both converters on first use and keeps them until it ends. iconv gets
 * one character at a time, so a character that fails becomes one replacement mark and the rest
 * still converts. byteLength counts what toAnsi yields, while LeftStrEx cuts bytes already
 * converted and asks isLeadByte where a character begins.
 */
#include "platform/base/text/Gbk.h"

#include <QVector>
#include <QtEndian>

#include <cerrno>
#include <iconv.h>

namespace {

// CP936 is GBK with the few additions Windows makes (the euro sign at 0x80);
// glibc knows both, older systems only GBK.
iconv_t openConverter(const char *to, const char *from, const char *toFallback, const char *fromFallback)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open(toFallback, fromFallback);
    // May still be iconv_t(-1) when neither pair of names is known; users of the converter test
    // for that value.
    return cd;
}

// One converter per thread and direction: iconv_t carries shift state and
// must not be shared between threads.
struct Converters {
    iconv_t toGbk = openConverter("CP936", "UTF-32LE", "GBK", "UTF-32LE");
    iconv_t fromGbk = openConverter("UTF-32LE", "CP936", "UTF-32LE", "GBK");
    ~Converters()
    {
        if (toGbk != reinterpret_cast<iconv_t>(-1))
            iconv_close(toGbk);
        if (fromGbk != reinterpret_cast<iconv_t>(-1))
            iconv_close(fromGbk);
    }
};

Converters &converters()
{
    thread_local Converters c;
    return c;
}

} // namespace

namespace gbk {

QByteArray toAnsi(const QString &text)
{
    if (text.isEmpty())
        return {};
    iconv_t cd = converters().toGbk;
    const QList<uint> ucs = text.toUcs4();
    QByteArray out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter on this system: keep ASCII, mark the rest.
        for (uint c : ucs)
            out.append(c < 0x80 ? char(c) : '?');
        return out;
    }
    // Returns the converter to its initial state, since it is reused from call to call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.reserve(ucs.size() * 2);
    char buf[8];
    for (uint c : ucs) {
        uint le = qToLittleEndian(c);
        char *in = reinterpret_cast<char *>(&le);
        size_t inLeft = sizeof(le);
        char *o = buf;
        size_t outLeft = sizeof(buf);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.append('?');
            continue;
        }
        // outLeft is what iconv left unused of buf: 张 leaves 6 of 8, so two bytes are appended.
        out.append(buf, int(sizeof(buf) - outLeft));
    }
    return out;
}

QString fromAnsi(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = converters().fromGbk;
    QString out;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char b : bytes)
            out.append(uchar(b) < 0x80 ? QChar(uchar(b)) : QChar(0xFFFD));
        return out;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QVector<char32_t> ucs;
    ucs.reserve(bytes.size());
    int i = 0;
    const int n = bytes.size();
    while (i < n) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            ucs.append(b);
            ++i;
            continue;
        }
        // A lead byte at the very end has no trail byte and goes in alone; iconv then reports
        // incomplete input and it becomes U+FFFD.
        const int len = (b >= 0x81 && b <= 0xFE && i + 1 < n) ? 2 : 1;
        char *in = const_cast<char *>(bytes.constData() + i);
        size_t inLeft = size_t(len);
        char32_t c = 0;
        char *o = reinterpret_cast<char *>(&c);
        size_t outLeft = sizeof(c);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || outLeft != 0) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            ucs.append(0xFFFD);
        } else {
            ucs.append(qFromLittleEndian(c));
        }
        // A rejected pair is passed over whole, which keeps these steps equal to those of
        // isLeadByte.
        i += len;
    }
    return QString::fromUcs4(ucs.constData(), ucs.size());
}

int byteLength(const QString &text)
{
    return toAnsi(text).size();
}

bool isLeadByte(const QByteArray &bytes, int index)
{
    if (index < 0 || index >= bytes.size())
        return false;
    int i = 0;
    // Steps over whole characters. In the bytes D5 C5 41, index 1 is jumped over (0 to 2), so it
    // is a trail byte.
    while (i < index) {
        const uchar b = uchar(bytes[i]);
        i += (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
    }
    if (i != index)
        return false; // index is a trail byte
    const uchar b = uchar(bytes[index]);
    return b >= 0x81 && b <= 0xFE && index + 1 < bytes.size();
}

} // namespace gbk

QByteArray LeftStrEx(const QByteArray &AText, int ACount)
{
    if (ACount < 0)
        ACount = 0;
    if (AText.size() > ACount) {
        int keep = ACount;
        // Tests the last byte kept: 41 D5 C5 cut to 2 would end on the lead byte D5, so only 41 is
        // returned.
        if (keep > 0 && gbk::isLeadByte(AText, keep - 1))
            --keep;
        return AText.left(keep);
    }
    return AText + QByteArray(ACount - AText.size(), ' ');
}
