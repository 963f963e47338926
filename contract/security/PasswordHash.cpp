/*
 * Turns a password into one storable text, pbkdf2-sha256$iterations$salt$key with salt and key in
 * Base64, and checks a typed password against it. The count and salt travel inside the text, so
 * verifyPassword can repeat the derivation even after new hashes use another count. A stored value
 * without the prefix is compared as it stands.
 */
#include "contract/security/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace security {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Guards against a stored value that would make a login take minutes.
constexpr int kMaxIterations = 5000000;

QByteArray derive(const QString &plain, const QByteArray &salt, int iterations, int keyBytes)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt, iterations, keyBytes);
}

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length with no early exit, so the time taken does
    // not show where the first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashPassword(const QString &plain, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // A fresh salt per call makes two hashes of one password differ, so hashes can be matched only
    // through verifyPassword.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(plain, salt, iterations, kKeyBytes);
    return kPrefix + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(key.toBase64());
}

bool isHashedPassword(const QString &stored)
{
    return stored.startsWith(kPrefix + QLatin1Char('$'));
}

bool verifyPassword(const QString &plain, const QString &stored)
{
    if (!isHashedPassword(stored))
        return plain == stored;
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 has no '$', so a well-formed text splits into exactly four parts.
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty key must fail here, since deriving zero bytes would match it for any password.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.isEmpty() || key.decoded.size() > 64)
        return false;
    return equalConstantTime(derive(plain, salt.decoded, iterations, int(key.decoded.size())), key.decoded);
}

} // namespace security
