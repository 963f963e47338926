#pragma once
// The gateway password of SMS_SYS, protected at rest.
//
// The row lives in the table SMS_SYS_Store, whose SMS_Pass holds the
// password sealed ("sms1:" + base64 of nonce, cipher text and tag; an
// HMAC-SHA256 key stream with an HMAC-SHA256 tag, keyed from a key file
// that only the server's owner can read). SMS_SYS is a view over it that
// opens the password, with INSTEAD OF triggers that seal what the clients
// write, so that the clients' own "select * from SMS_SYS" and
// "update SMS_SYS set ..." work unchanged. A value that is not sealed (a
// row written before, a restored backup) reads as it stands and is sealed
// at the next start.
//
// Wiring, on every connection of the server (the one that prepares the
// schema and each session's):
//   1. registerSmsSecretFunctions(db.handle(), keyFilePath) right after
//      Database::open; a false result must stop the start (or the session).
//   2. On the preparing connection only, after schema::ddl() (before or
//      after the seed): run every statement of smsSecretDdl(db.handle()),
//      inside the same transaction.

#include <QString>
#include <QStringList>

struct sqlite3;

// Registers sms_seal(text) and sms_open(text). The key file is created with
// a new random key (owner-only) when missing. False when the key cannot be
// read or made, or the functions cannot be registered.
bool registerSmsSecretFunctions(sqlite3 *db, const QString &keyFilePath);

// The statements that bring SMS_SYS of this database to the protected form,
// judged from its current state: the first time they move the table to
// SMS_SYS_Store and make the view and its triggers; later they make view
// and triggers again (picking up the table's current columns) and seal any
// password still in clear. Empty when there is no SMS_SYS at all. Running
// them again and again is harmless.
QStringList smsSecretDdl(sqlite3 *db);

// The sealing itself, for tests and tools: seal gives "" for "", leaves a
// sealed value as it is; open gives back the clear text, or the value as it
// stands when it is not sealed with this key.
QString smsSealSecret(const QByteArray &key, const QString &clear);
QString smsOpenSecret(const QByteArray &key, const QString &stored);
