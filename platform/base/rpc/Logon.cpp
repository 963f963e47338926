/*
 * Builds both ends of the log-on proof from one function: proof() keys an HMAC-SHA256 over the
 * nonce with the UTF-8 password, and verify() recomputes it from the same inputs and compares.
 */
#include "platform/base/rpc/Logon.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace logon {

QByteArray makeNonce()
{
    QByteArray n(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(n.data()),
                                         reinterpret_cast<quint32 *>(n.data() + n.size()));
    return n;
}

QByteArray proof(const QByteArray &nonce, const QString &password)
{
    return QMessageAuthenticationCode::hash(nonce, password.toUtf8(), QCryptographicHash::Sha256);
}

bool verify(const QByteArray &nonce, const QString &password, const QByteArray &given)
{
    const QByteArray expected = proof(nonce, password);
    if (given.size() != expected.size())
        return false;
    // Differences from all bytes are gathered instead of returning at the first, so the time taken
    // does not tell where a mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
    return diff == 0;
}

bool isIdentity(const QString &identity)
{
    if (identity.size() != kIdentitySize || !identity.startsWith(QLatin1String(kIdentityPrefix)))
        return false;
    // sizeof counts the closing zero, so less one it gives 7: indexes 7 to 38 must be digits.
    for (qsizetype i = qsizetype(sizeof kIdentityPrefix) - 1; i < identity.size(); ++i) {
        const QChar c = identity.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

} // namespace logon
