/*
 * Keeps the SMS password sealed in the database while statements that name SMS_SYS go on reading
 * and writing clear text. Sealing encrypts with an HMAC-SHA256 key stream and adds an
 * authentication tag; opening checks the tag before it decrypts. Both are registered as the SQL
 * functions sms_seal and sms_open with a key read from a file. The generated DDL moves the rows to
 * SMS_SYS_Store and puts a view with triggers in front that call these functions, so they must be
 * registered on the connection before those statements run.
 */
#include "server/db/SmsSecret.h"

#include "platform/base/config/PrivateFile.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QVector>

#include <sqlite3.h>

namespace {

// Stored text is this marker followed by base64url of nonce, cipher and tag. The last UPDATE in
// smsSecretDdl repeats the marker and its length 5 as SQL literals, so they must change together.
const char kMarker[] = "sms1:";
constexpr int kNonceSize = 16;
constexpr int kTagSize = 16;

QByteArray hmac(const QByteArray &key, const QByteArray &data)
{
    // Qt takes the message first and the key second; both are QByteArray, so swapped arguments
    // would still compile.
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// Derives separate keys for encryption and for the tag from the one file key, so neither use
// shares key material directly with the other.
QByteArray subKey(const QByteArray &key, const char *purpose)
{
    return hmac(key, QByteArray(purpose));
}

// Counter mode: block n is the HMAC of the nonce followed by n, 32 bytes each. For a length of 40
// the loop makes two blocks, 64 bytes, and the result is cut to 40.
QByteArray keyStream(const QByteArray &encKey, const QByteArray &nonce, int length)
{
    QByteArray out;
    out.reserve(length + 32);
    for (quint32 block = 0; out.size() < length; ++block) {
        // The counter is written high byte first whatever the machine's byte order, so a database
        // opens the same on another platform.
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        out += hmac(encKey, nonce + counter);
    }
    out.truncate(length);
    return out;
}

// The tag covers the marker and nonce as well as the cipher, so a change to any of them makes
// opening fail.
QByteArray tagOf(const QByteArray &macKey, const QByteArray &nonce, const QByteArray &cipher)
{
    return hmac(macKey, QByteArray(kMarker) + nonce + cipher).left(kTagSize);
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered without leaving the loop early, so the time taken does not tell how
    // many leading bytes matched.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct KeyHolder {
    QByteArray key;
};

QString valueText(sqlite3_value *v)
{
    // The text call comes before sqlite3_value_bytes because it may convert the value, and the
    // byte count must belong to the converted UTF-8.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone when this function returns.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void sealFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL stays NULL; passing it on would turn it into an empty string.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto *holder = static_cast<KeyHolder *>(sqlite3_user_data(ctx));
    resultText(ctx, smsSealSecret(holder->key, valueText(argv[0])));
}

void openFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const auto *holder = static_cast<KeyHolder *>(sqlite3_user_data(ctx));
    resultText(ctx, smsOpenSecret(holder->key, valueText(argv[0])));
}

QString quoteName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// type of the schema object of that name ("table", "view") or empty.
QString objectType(sqlite3 *db, const char *name)
{
    sqlite3_stmt *st = nullptr;
    QString type;
    if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE AND type IN ('table','view')",
                           -1, &st, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return type;
}

struct Column {
    QString name;
    QString defaultSql; // the column's DEFAULT expression, or empty
};

QVector<Column> columnsOf(sqlite3 *db, const char *table)
{
    QVector<Column> cols;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "PRAGMA table_info(" + QByteArray(table) + ")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            Column c;
            c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            if (sqlite3_column_type(st, 4) != SQLITE_NULL)
                c.defaultSql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)));
            cols << c;
        }
    }
    sqlite3_finalize(st);
    return cols;
}

} // namespace

// Empty and already marked text comes back unchanged, so sealing a sealed value does not wrap it
// twice.
QString smsSealSecret(const QByteArray &key, const QString &clear)
{
    if (clear.isEmpty() || clear.startsWith(QLatin1String(kMarker)))
        return clear;
    QByteArray nonce(kNonceSize, '\0');
    // A fresh nonce for each call keeps the key stream from repeating under the same key. The
    // count is in 32-bit words: 16 / 4 = 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), kNonceSize / 4);
    const QByteArray plain = clear.toUtf8();
    const QByteArray stream = keyStream(subKey(key, "sms-enc"), nonce, int(plain.size()));
    QByteArray cipher(plain.size(), '\0');
    for (int i = 0; i < plain.size(); ++i)
        cipher[i] = char(plain[i] ^ stream[i]);
    // An 8-byte password gives 16 + 8 + 16 = 40 bytes, which is 54 base64 characters without
    // padding, or 59 with the marker.
    const QByteArray blob = nonce + cipher + tagOf(subKey(key, "sms-mac"), nonce, cipher);
    return QLatin1String(kMarker) + QString::fromLatin1(blob.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Text that cannot be opened is returned as stored, still marked, instead of raising an error;
// unmarked text is taken as clear.
QString smsOpenSecret(const QByteArray &key, const QString &stored)
{
    if (!stored.startsWith(QLatin1String(kMarker)))
        return stored;
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(int(qstrlen(kMarker))).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return stored;
    const QByteArray &blob = decoded.decoded;
    const QByteArray nonce = blob.left(kNonceSize);
    const QByteArray cipher = blob.mid(kNonceSize, blob.size() - kNonceSize - kTagSize);
    const QByteArray tag = blob.right(kTagSize);
    if (!equalInConstantTime(tag, tagOf(subKey(key, "sms-mac"), nonce, cipher)))
        return stored; // not ours (another key, or a clear text that looks alike)
    const QByteArray stream = keyStream(subKey(key, "sms-enc"), nonce, int(cipher.size()));
    QByteArray plain(cipher.size(), '\0');
    for (int i = 0; i < cipher.size(); ++i)
        plain[i] = char(cipher[i] ^ stream[i]);
    return QString::fromUtf8(plain);
}

bool registerSmsSecretFunctions(sqlite3 *db, const QString &keyFilePath)
{
    if (!db || keyFilePath.isEmpty())
        return false;
    QByteArray fresh(32, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(fresh.data()), 8);
    if (!privatefile::ensure(keyFilePath, fresh.toHex() + '\n'))
        return false;
    // The key is what the file holds, not the fresh bytes above: 64 hex digits that decode to 32
    // bytes.
    const QByteArray key = QByteArray::fromHex(privatefile::readSecret(keyFilePath, QString()).toLatin1());
    if (key.size() != 32)
        return false; // a damaged key file must not silently become a new key

    // Each function gets its own holder because SQLite runs destroy for each registration; a
    // shared one would be deleted twice.
    auto *sealKey = new KeyHolder{key};
    auto *openKey = new KeyHolder{key};
    auto destroy = [](void *p) { delete static_cast<KeyHolder *>(p); };
    // Innocuous: usable from the view and its triggers even where the
    // schema is not trusted; neither function has side effects.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    // Only sms_open is marked deterministic: sms_seal draws a new nonce and returns different text
    // for the same input.
    const bool ok = sqlite3_create_function_v2(db, "sms_seal", 1, flags, sealKey, sealFn, nullptr, nullptr, destroy) == SQLITE_OK
                    && sqlite3_create_function_v2(db, "sms_open", 1, flags | SQLITE_DETERMINISTIC, openKey, openFn, nullptr,
                                                  nullptr, destroy)
                           == SQLITE_OK;
    return ok;
}

// Only builds the statements; the caller runs them in order. An empty list means there is nothing
// to change.
QStringList smsSecretDdl(sqlite3 *db)
{
    QStringList out;
    if (!db)
        return out;
    const QString sysType = objectType(db, "SMS_SYS");
    const bool storeExists = objectType(db, "SMS_SYS_Store") == QLatin1String("table");
    QVector<Column> cols;

    if (sysType == QLatin1String("table") && !storeExists) {
        // First time: the table becomes the store (its triggers follow it).
        cols = columnsOf(db, "SMS_SYS");
        out << QStringLiteral("ALTER TABLE SMS_SYS RENAME TO SMS_SYS_Store");
    } else if (storeExists && sysType != QLatin1String("table")) {
        // Rebuilding the view from the store's present columns lets it pick up columns added since
        // it was made.
        cols = columnsOf(db, "SMS_SYS_Store");
        if (sysType == QLatin1String("view"))
            out << QStringLiteral("DROP VIEW SMS_SYS"); // its triggers go with it
    } else {
        // No SMS_SYS, or both a table SMS_SYS and a store: leave it to a person.
        return out;
    }

    bool hasPass = false;
    QStringList select, names, insertValues, sets;
    for (const Column &c : cols) {
        const QString q = quoteName(c.name);
        const bool pass = c.name.compare(QLatin1String("SMS_Pass"), Qt::CaseInsensitive) == 0;
        hasPass = hasPass || pass;
        names << q;
        select << (pass ? QStringLiteral("sms_open(%1) AS %1").arg(q) : q);
        // A column left out of an INSERT on a view reaches the trigger as NULL, and the store's
        // own DEFAULT would not apply to it, so the default is written in here. An explicit NULL
        // gets the default too.
        const QString value = c.defaultSql.isEmpty() ? QStringLiteral("NEW.%1").arg(q)
                                                     : QStringLiteral("coalesce(NEW.%1, %2)").arg(q, c.defaultSql);
        insertValues << (pass ? QStringLiteral("sms_seal(%1)").arg(value) : value);
        // OLD and NEW hold the opened text. An update that leaves the password alone keeps the
        // stored cipher instead of sealing it again, and IS also matches NULL with NULL.
        sets << (pass ? QStringLiteral("%1 = CASE WHEN NEW.%1 IS OLD.%1 THEN %1 ELSE sms_seal(NEW.%1) END").arg(q)
                      : QStringLiteral("%1 = NEW.%1").arg(q));
    }
    // Returning a new empty list also discards the rename or drop already queued, so a table
    // without SMS_Pass stays as it is.
    if (!hasPass)
        return {};

    out << QStringLiteral("CREATE VIEW SMS_SYS AS SELECT %1 FROM SMS_SYS_Store").arg(select.join(QStringLiteral(", ")));
    // The table holds one row, so each trigger acts on the whole store.
    out << QStringLiteral("CREATE TRIGGER SMS_SYS_ins INSTEAD OF INSERT ON SMS_SYS BEGIN "
                          "INSERT INTO SMS_SYS_Store (%1) VALUES (%2); END")
               .arg(names.join(QStringLiteral(", ")), insertValues.join(QStringLiteral(", ")));
    out << QStringLiteral("CREATE TRIGGER SMS_SYS_upd INSTEAD OF UPDATE ON SMS_SYS BEGIN "
                          "UPDATE SMS_SYS_Store SET %1; END")
               .arg(sets.join(QStringLiteral(", ")));
    out << QStringLiteral("CREATE TRIGGER SMS_SYS_del INSTEAD OF DELETE ON SMS_SYS BEGIN "
                          "DELETE FROM SMS_SYS_Store; END");
    // Whatever is still in clear (older rows, restored backups) is sealed now.
    out << QStringLiteral("UPDATE SMS_SYS_Store SET SMS_Pass = sms_seal(SMS_Pass) "
                          "WHERE SMS_Pass <> '' AND substr(SMS_Pass, 1, 5) <> 'sms1:'");
    return out;
}
