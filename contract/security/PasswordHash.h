#pragma once
// Stored passwords of operators and members: salted PBKDF2-SHA256 in a
// self-describing text form
//     pbkdf2-sha256$<iterations>$<salt, base64>$<key, base64>
// A stored value not in that form was written before hashing existed and
// is compared with the typed text as it stands; callers store the hashed
// form the next time the password changes.

#include <QString>

namespace security {

constexpr int kPasswordIterations = 60000;

// A fresh random salt each call, so two equal passwords store differently.
QString hashPassword(const QString &plain, int iterations = kPasswordIterations);
// True when the stored value has the hashed form (whatever its parameters).
bool isHashedPassword(const QString &stored);
// Hashed form: recompute with the stored salt and iterations and compare in
// constant time. Any other value: exact text comparison. A malformed
// hashed value never matches.
bool verifyPassword(const QString &plain, const QString &stored);

} // namespace security
