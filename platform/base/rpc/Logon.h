#pragma once
// Challenge-response log-on: the server sends a random nonce, the client
// proves it knows the connection password with an HMAC of that nonce.
// The password itself never travels.

#include <QByteArray>
#include <QString>

namespace logon {

QByteArray makeNonce();
QByteArray proof(const QByteArray &nonce, const QString &password);
bool verify(const QByteArray &nonce, const QString &password, const QByteArray &proof);

// The connection identity a client logs on with: "vemrix-" and the 32
// upper-case hexadecimal digits of a GUID made for the run. The server
// keeps a client's request ids and sign-in under it, so it takes no other
// form (none empty, cut or shared by chance).
inline constexpr char kIdentityPrefix[] = "vemrix-";
inline constexpr int kIdentitySize = int(sizeof kIdentityPrefix) - 1 + 32;
bool isIdentity(const QString &identity);

// Message keys shared by both ends (docs/protocol.md).
inline constexpr char kHello[] = "hello";
inline constexpr char kNonce[] = "nonce";
inline constexpr char kUser[] = "user";
inline constexpr char kProof[] = "proof";
inline constexpr char kLogon[] = "logon";
// With a granted log-on: the server's limits, in milliseconds (0 = none).
inline constexpr char kLimits[] = "limits";
inline constexpr char kStatementMs[] = "statement_ms";
inline constexpr char kWriteWaitMs[] = "write_wait_ms";
inline constexpr char kWriteLockMs[] = "write_lock_ms";
// With a granted log-on: how many calls the server takes ahead of their
// replies (absent: one at a time).
inline constexpr char kAhead[] = "ahead";
inline constexpr char kCall[] = "call";
inline constexpr char kParams[] = "params";
inline constexpr char kError[] = "error";

} // namespace logon
