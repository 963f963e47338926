/*
 * Turns a setting into encrypted, authenticated text and back. protectText() draws a nonce,
 * combines the UTF-8 text with a key stream and appends a tag; unprotectText() takes the three
 * parts apart again and checks the tag before it decrypts. Both get the key through loadKey(), so
 * a value can be read back only while the key file still holds the key it was made with.
 */
#include "platform/base/devices/face/ProtectedText.h"

#include "platform/base/config/PrivateFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace face {

namespace {

QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    QRandomGenerator *g = QRandomGenerator::system();
    for (int i = 0; i < n; ++i)
        b[i] = char(g->bounded(256));
    return b;
}

// The key, made on first use. Empty when the file cannot be kept private.
QByteArray loadKey(const QString &keyFile)
{
    // The random bytes are only the content offered for the file; the key used is whatever is read
    // back from it below.
    if (!privatefile::ensure(keyFile, randomBytes(32).toHex() + '\n'))
        return {};
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = QByteArray::fromHex(f.readLine().trimmed());
    // Fewer than 16 decoded bytes (32 hex digits) count as no key, so an empty or cut-off file
    // makes both callers fail.
    return key.size() >= 16 ? key : QByteArray();
}

QByteArray subKey(const QByteArray &key, const char *purpose)
{
    // Separate keys per purpose keep stream blocks and tags from ever being computed under the
    // same key.
    return QMessageAuthenticationCode::hash(purpose, key, QCryptographicHash::Sha256);
}

// HMAC-SHA256 in counter mode as the key stream.
QByteArray crypt(const QByteArray &key, const QByteArray &nonce, const QByteArray &data)
{
    const QByteArray k = subKey(key, "stream");
    QByteArray out = data;
    QByteArray block;
    for (int i = 0; i < out.size(); ++i) {
        // One HMAC result covers 32 bytes, and its big-endian block number makes each block
        // differ: byte 70 uses block 2, position 6. As the step is an exclusive-or, the same
        // function encrypts and decrypts.
        if (i % 32 == 0) {
            QByteArray counter(4, '\0');
            const quint32 n = quint32(i / 32);
            counter[0] = char(n >> 24);
            counter[1] = char(n >> 16);
            counter[2] = char(n >> 8);
            counter[3] = char(n);
            block = QMessageAuthenticationCode::hash(nonce + counter, k, QCryptographicHash::Sha256);
        }
        out[i] = char(out[i] ^ block[i % 32]);
    }
    return out;
}

QByteArray tagOf(const QByteArray &key, const QByteArray &nonce, const QByteArray &cipher)
{
    return QMessageAuthenticationCode::hash(nonce + cipher, subKey(key, "tag"), QCryptographicHash::Sha256).left(16);
}

} // namespace

QString protectText(const QString &clear, const QString &keyFile)
{
    const QByteArray key = loadKey(keyFile);
    if (key.isEmpty())
        return QString();
    // A fresh nonce for each call, since a repeated one would repeat the key stream under the same
    // key.
    const QByteArray nonce = randomBytes(16);
    const QByteArray cipher = crypt(key, nonce, clear.toUtf8());
    return QLatin1String(ProtectedPrefix)
        + QString::fromLatin1((nonce + cipher + tagOf(key, nonce, cipher)).toBase64());
}

QString unprotectText(const QString &stored, const QString &keyFile, bool *wasProtected, bool *ok)
{
    const bool prot = stored.startsWith(QLatin1String(ProtectedPrefix));
    if (wasProtected)
        *wasProtected = prot;
    if (ok)
        *ok = true;
    if (!prot)
        return stored;
    auto fail = [&] {
        if (ok)
            *ok = false;
        return QString();
    };
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(qstrlen(ProtectedPrefix))).toLatin1());
    // 16 bytes of nonce plus 16 of tag is the minimum; exactly 32 bytes is a protected empty text.
    if (raw.size() < 32)
        return fail();
    const QByteArray key = loadKey(keyFile);
    if (key.isEmpty())
        return fail();
    const QByteArray nonce = raw.left(16);
    const QByteArray cipher = raw.mid(16, raw.size() - 32);
    const QByteArray tag = raw.right(16);
    // Decryption yields some bytes under any key, so only this comparison notices a wrong key or
    // an altered value.
    if (tagOf(key, nonce, cipher) != tag)
        return fail();
    return QString::fromUtf8(crypt(key, nonce, cipher));
}

} // namespace face
