#include "server/db/Database.h"
#include "server/db/Binding.h"

#include "platform/base/wire/Cbor.h"
#include "platform/base/wire/Codec.h"
#include "server/sql/MsSqlDialect.h"

#include <QRegularExpression>
#include <sqlite3.h>

#include <cstring>

namespace {

QString lastError(sqlite3 *db)
{
    return StatementLimits::errorText(db);
}

QVariant columnValue(sqlite3_stmt *stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, c));
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
    case SQLITE_BLOB: {
        const void *p = sqlite3_column_blob(stmt, c);
        return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt, c));
    }
    default: return QVariant();
    }
}

// Writes every row of a prepared statement as a CBOR packet, while SQLite
// steps them and without a QVariant in between. Declared columns are
// converted to their field type; expression columns are written as SQLite
// holds them and typed from what they held (the reader accepts numbers
// where text is expected). The rows go into one buffer behind room for
// the packet's head, which is written in front of them at the end, so the
// rows are never copied. Each cell is read through its sqlite3_value: one
// call into SQLite where the column_* functions take three (the value is
// the statement's own and this connection is used by one thread at a time).
bool encodeRows(sqlite3 *db, sqlite3_stmt *stmt, frame::Body *out, QString *error, bool *hasColumns,
                const StatementLimits &limits, qsizetype expectedBytes)
{
    const int n = sqlite3_column_count(stmt);
    *hasColumns = n > 0;
    QVector<FieldDef> fields;
    QVector<bool> inferred(n, false);
    qsizetype headRoom = 1 + 7 + 9 + 5 + 9;
    for (int c = 0; c < n; ++c) {
        const char *decl = sqlite3_column_decltype(stmt, c);
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        if (decl) {
            fields.append(fieldForDeclType(name, QString::fromUtf8(decl)));
        } else {
            fields.append(FieldDef{name, FieldType::String, 0});
            inferred[c] = true;
        }
        headRoom += 1 + 9 + 3 * name.size() + 1 + 9;
    }
    QVector<int> seen(n, 0);
    QVector<int> maxLen(n, 0);
    // Read once here: the row loop below runs for every cell.
    QVector<FieldType> types(n);
    for (int c = 0; c < n; ++c)
        types[c] = fields[c].type;
    const bool *isInferred = inferred.constData();
    const FieldType *type = types.constData();
    int *seenAs = seen.data();
    int *longest = maxLen.data();
    QByteArray packet;
    CborBufferWriter w(packet, headRoom, expectedBytes);
    quint64 count = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            if (error)
                *error = lastError(db);
            return false;
        }
        if (limits.resultCap() > 0 && w.written() > limits.resultCap()) {
            if (error)
                *error = limits.resultTooLarge();
            return false;
        }
        if (w.refused()) {
            if (error)
                *error = GrowthBudget::current()->refusal();
            // Refused for want of memory: what was written goes back at once.
            frame::Body written(std::move(packet));
            for (const QByteArray &rows : w.finish())
                written.append(rows);
            written.discard();
            return false;
        }
        ++count;
        w.arrayHead(quint64(n));
        for (int c = 0; c < n; ++c) {
            sqlite3_value *v = sqlite3_column_value(stmt, c);
            const int st = sqlite3_value_type(v);
            if (st == SQLITE_NULL) {
                w.null();
                continue;
            }
            if (isInferred[c]) {
                switch (st) {
                case SQLITE_INTEGER: seenAs[c] |= 1; w.integer(sqlite3_value_int64(v)); break;
                case SQLITE_FLOAT: seenAs[c] |= 2; w.dbl(sqlite3_value_double(v)); break;
                case SQLITE_TEXT: {
                    seenAs[c] |= 4;
                    const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
                    const int bytes = sqlite3_value_bytes(v);
                    // A text has no more characters than bytes: only one
                    // longer in bytes than the longest yet can be longer.
                    if (bytes > longest[c]) {
                        int chars = 0;
                        for (int i = 0; i < bytes; ++i)
                            chars += (uchar(t[i]) & 0xC0) != 0x80;
                        longest[c] = qMax(longest[c], chars);
                    }
                    w.text(t, bytes);
                    break;
                }
                default: {
                    seenAs[c] |= 8;
                    const char *b = static_cast<const char *>(sqlite3_value_blob(v));
                    w.bytes(b, sqlite3_value_bytes(v));
                    break;
                }
                }
                continue;
            }
            switch (type[c]) {
            case FieldType::String:
            case FieldType::Memo: {
                const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
                w.text(t, sqlite3_value_bytes(v));
                break;
            }
            case FieldType::Integer:
            case FieldType::AutoInc:
                w.integer(qBound(qint64(INT32_MIN), qint64(sqlite3_value_int64(v)), qint64(INT32_MAX)));
                break;
            case FieldType::Float: w.dbl(sqlite3_value_double(v)); break;
            case FieldType::Currency: w.integer(std::llround(sqlite3_value_double(v) * 10000.0)); break;
            case FieldType::Boolean: w.boolean(sqlite3_value_int64(v) != 0); break;
            case FieldType::Blob: {
                const char *b = static_cast<const char *>(sqlite3_value_blob(v));
                w.bytes(b, sqlite3_value_bytes(v));
                break;
            }
            }
        }
    }
    const QList<QByteArray> more = w.finish();
    for (int c = 0; c < n; ++c) {
        if (!inferred[c])
            continue;
        FieldDef &f = fields[c];
        if (seen[c] & 8) f.type = FieldType::Blob;
        else if (seen[c] & 4) { f.type = FieldType::String; f.size = qMax(maxLen[c], 1); }
        else if (seen[c] & 2) f.type = FieldType::Float;
        else if (seen[c] & 1) f.type = FieldType::Integer;
        else { f.type = FieldType::String; f.size = 1; }
    }
    QByteArray head;
    head.reserve(headRoom);
    CborWriter p(head);
    p.mapHead(2);
    p.text("fields", 6);
    p.arrayHead(quint64(n));
    for (const FieldDef &f : fields) {
        p.arrayHead(3);
        p.text(f.name);
        p.integer(int(f.type));
        p.integer(f.size);
    }
    p.text("rows", 4);
    p.arrayHead(count);
    Q_ASSERT(head.size() <= headRoom);
    // The head goes just before the rows; the room left in front of it is
    // dropped without moving the rows.
    std::memcpy(packet.data() + headRoom - head.size(), head.constData(), size_t(head.size()));
    packet.remove(0, headRoom - head.size());
    *out = frame::Body(std::move(packet));
    for (const QByteArray &rows : more)
        out->append(rows);
    return true;
}

} // namespace

bool bindParams(sqlite3_stmt *stmt, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        const int ix = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, ix);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(stmt, ix, v.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short: rc = sqlite3_bind_int64(stmt, ix, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(stmt, ix, v.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt, ix, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, ix, s.constData(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

namespace {
FieldDef fieldForDeclTypeUncached(const QString &name, const QString &declType);
}

// Every query maps each column's declared type; a table has few distinct
// ones, so their mapping is kept (per thread: sessions share nothing).
FieldDef fieldForDeclType(const QString &name, const QString &declType)
{
    struct Mapped {
        FieldType type;
        int size;
    };
    thread_local QHash<QString, Mapped> known;
    const auto it = known.constFind(declType);
    if (it != known.constEnd())
        return FieldDef{name, it->type, it->size};
    const FieldDef f = fieldForDeclTypeUncached(name, declType);
    if (known.size() < 4096)
        known.insert(declType, Mapped{f.type, f.size});
    return f;
}

namespace {
FieldDef fieldForDeclTypeUncached(const QString &name, const QString &declType)
{
    const QString t = declType.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("^n?(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"));
    const auto m = sized.match(t);
    if (m.hasMatch())
        return FieldDef{name, FieldType::String, m.captured(1).toInt()};
    if (t == QLatin1String("integer"))
        return FieldDef{name, FieldType::AutoInc, 0};
    if (t.startsWith(QLatin1String("int")) || t == QLatin1String("smallint") || t == QLatin1String("tinyint")
        || t == QLatin1String("bigint"))
        return FieldDef{name, FieldType::Integer, 0};
    if (t.startsWith(QLatin1String("money")) || t.startsWith(QLatin1String("decimal")) || t.startsWith(QLatin1String("numeric")))
        return FieldDef{name, FieldType::Currency, 0};
    if (t == QLatin1String("bit") || t == QLatin1String("boolean"))
        return FieldDef{name, FieldType::Boolean, 0};
    if (t.startsWith(QLatin1String("float")) || t == QLatin1String("real") || t == QLatin1String("double"))
        return FieldDef{name, FieldType::Float, 0};
    if (t == QLatin1String("image") || t == QLatin1String("blob") || t.startsWith(QLatin1String("varbinary")))
        return FieldDef{name, FieldType::Blob, 0};
    return FieldDef{name, FieldType::Memo, 0};
}
} // namespace

QString maskLiterals(const QString &sql)
{
    static const QRegularExpression lit(QStringLiteral("N?'(?:[^']|'')*'?|\\b\\d+(?:\\.\\d+)?\\b"));
    QString s = sql;
    s.replace(lit, QStringLiteral("?"));
    return s.simplified().left(400);
}

QString maskErrorText(const QString &error)
{
    // An error text quotes a value as it came, without doubling a quote
    // inside it ('O'Brien'), so the statement's rule would leave part of it:
    // everything from the first quote to the last goes, to the end where
    // one is unpaired.
    QString s = error;
    const qsizetype first = s.indexOf(QLatin1Char('\''));
    if (first >= 0) {
        const qsizetype last = s.lastIndexOf(QLatin1Char('\''));
        s.replace(first, (last > first ? last + 1 : s.size()) - first, QStringLiteral("?"));
    }
    return maskLiterals(s);
}

Database::~Database()
{
    close();
}

namespace {
// SQLite's memory statistics take one process-wide mutex on every
// allocation and free: with many sessions at once their threads queue on
// it. They must be turned off before the library's first use.
void configureLibraryOnce()
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
        return true;
    }();
    (void)done;
}
} // namespace

bool Database::open(const QString &path, std::function<QDateTime()> now, QString *error)
{
    configureLibraryOnce();
    close();
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        if (error)
            *error = m_db ? lastError(m_db) : QStringLiteral("cannot open database");
        close();
        return false;
    }
    sqlite3_busy_timeout(m_db, 30000);
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, kMapPragma, nullptr, nullptr, nullptr);
    if (!mssql::registerFunctions(m_db, std::move(now))) {
        if (error)
            *error = QStringLiteral("cannot register SQL functions");
        close();
        return false;
    }
    return true;
}

void Database::afterCall(qint64 elapsedUs)
{
    m_mappedWorkUs += elapsedUs;
    const auto now = std::chrono::steady_clock::now();
    if (!m_db || m_depth > 0 || m_mappedWorkUs < kMapWorkUs || now - m_mapDroppedAt < std::chrono::milliseconds(kMapKeepMs))
        return;
    m_mappedWorkUs = 0;
    m_mapDroppedAt = now;
    // No statement holds a page between calls: the map goes at once.
    sqlite3_exec(m_db, "PRAGMA mmap_size=0;", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, kMapPragma, nullptr, nullptr, nullptr);
}

void Database::setLimits(const StatementLimitSettings &limits)
{
    if (m_db)
        m_limits.install(m_db, limits);
}

void Database::close()
{
    m_statements.forEach([](sqlite3_stmt *st) { sqlite3_finalize(st); });
    m_statements.clear();
    m_kept.clear();
    m_inUse.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_depth = 0;
}

// Prepared statements are kept per connection, keyed by their text: the
// handlers' statements are fixed texts with bound parameters, and clients
// repeat theirs. A kept statement is reset (and its parameters cleared)
// when it is handed back, so that it holds no read snapshot. One that is
// still running (a statement used again from inside itself) is not shared:
// that use gets a statement of its own.
bool Database::prepare(const QString &sql, const QVariantList &params, sqlite3_stmt **stmt, QString *error)
{
    *stmt = nullptr;
    sqlite3_stmt **kept = m_statements.find(sql);
    if (kept && !m_inUse.contains(*kept) && !sqlite3_stmt_busy(*kept)) {
        *stmt = *kept;
    } else {
        const QByteArray s = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, s.constData(), int(s.size()), stmt, nullptr) != SQLITE_OK) {
            if (error)
                *error = lastError(m_db);
            return false;
        }
        if (!kept && *stmt) {
            m_kept.insert(*stmt, 0);
            // One let go while a use further out holds it is finalized
            // when that use hands it back.
            if (const std::optional<sqlite3_stmt *> dropped = m_statements.insert(sql, *stmt)) {
                m_kept.remove(*dropped);
                if (!m_inUse.contains(*dropped))
                    sqlite3_finalize(*dropped);
            }
        }
    }
    if (*stmt)
        m_inUse.insert(*stmt);
    if (!m_writesAllowed && !sqlite3_stmt_readonly(*stmt)) {
        m_wantedToWrite = true;
        if (error)
            *error = QStringLiteral("该语句需要写入，只读调用不能执行");
        release(*stmt);
        *stmt = nullptr;
        return false;
    }
    // A transaction past its time with the write lock starts nothing more.
    if (m_depth > 0 && m_writesAllowed && m_limits.lockOverdue(error)) {
        release(*stmt);
        *stmt = nullptr;
        return false;
    }
    if (!bindParams(*stmt, params)) {
        if (error)
            *error = lastError(m_db);
        release(*stmt);
        *stmt = nullptr;
        return false;
    }
    return true;
}

void Database::release(sqlite3_stmt *stmt)
{
    if (!stmt)
        return;
    m_inUse.remove(stmt);
    if (m_kept.contains(stmt)) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return;
    }
    sqlite3_finalize(stmt);
}

bool Database::exec(const QString &sql, const QVariantList &params, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (!prepare(sql, params, &stmt, error))
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok && error)
        *error = lastError(m_db);
    release(stmt);
    return ok;
}

bool Database::query(const QString &sql, const QVariantList &params, Packet *out, QString *error)
{
    // One reader of result rows: the wire form, decoded.
    frame::Body encoded;
    if (!queryEncoded(sql, params, &encoded, error))
        return false;
    *out = Packet();
    if (encoded.isEmpty())
        return true;
    const QByteArray whole = encoded.joined();
    CborReader r(whole);
    return codec::readPacket(r, out, error);
}

bool Database::eachRow(const QString &sql, const QVariantList &params, const std::function<void(sqlite3_stmt *)> &row,
                       QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (!prepare(sql, params, &stmt, error))
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(stmt);
    const bool ok = rc == SQLITE_DONE;
    if (!ok && error)
        *error = lastError(m_db);
    release(stmt);
    return ok;
}

bool Database::value(const QString &sql, const QVariantList &params, QVariant *out, QString *error)
{
    *out = QVariant();
    sqlite3_stmt *stmt = nullptr;
    if (!prepare(sql, params, &stmt, error))
        return false;
    const int rc = sqlite3_step(stmt);
    bool ok = true;
    if (rc == SQLITE_ROW) {
        *out = columnValue(stmt, 0);
    } else if (rc != SQLITE_DONE) {
        if (error)
            *error = lastError(m_db);
        ok = false;
    }
    release(stmt);
    return ok;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params, QString *error)
{
    QVariant v;
    value(sql, params, &v, error);
    return v;
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

bool Database::begin(QString *error)
{
    if (m_depth == 0) {
        if (sqlite3_exec(m_db, m_writesAllowed ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (error)
                *error = lastError(m_db);
            return false;
        }
        if (m_writesAllowed)
            m_limits.lockTaken();
        m_failed = false;
    }
    ++m_depth;
    return true;
}

bool Database::commit(QString *error)
{
    if (m_depth == 0)
        return false;
    if (--m_depth > 0)
        return true;
    m_limits.lockReleased();
    if (m_failed) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (error)
            *error = QStringLiteral("transaction rolled back");
        return false;
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error)
            *error = lastError(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_failed = true; // the outermost level will roll back
        return;
    }
    m_limits.lockReleased();
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::queryEncoded(const QString &sql, const QVariantList &params, frame::Body *out, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (!prepare(sql, params, &stmt, error))
        return false;
    bool hasColumns = false;
    const auto kept = m_kept.find(stmt);
    // A result a little larger than the last still fits.
    const qsizetype expected = kept != m_kept.end() ? *kept + *kept / 8 : 0;
    const bool ok = encodeRows(m_db, stmt, out, error, &hasColumns, m_limits, expected);
    if (ok && kept != m_kept.end())
        *kept = out->size();
    release(stmt);
    if (ok && !hasColumns)
        out->clear();
    return ok;
}

void Database::translateAhead(const QString &mssql)
{
    TranslatedAhead ahead;
    ahead.text = mssql;
    ahead.ok = mssql::translateBatchBound(mssql, &ahead.statements, &ahead.error);
    m_ahead = std::move(ahead);
}

bool Database::translated(const QString &mssql, QList<mssql::BoundStatement> *statements, QString *error)
{
    std::optional<TranslatedAhead> ahead;
    ahead.swap(m_ahead);
    if (!ahead || ahead->text != mssql)
        return mssql::translateBatchBound(mssql, statements, error);
    *statements = std::move(ahead->statements);
    if (!ahead->ok && error)
        *error = ahead->error;
    return ahead->ok;
}

bool Database::runClientBatch(const QString &mssql, Packet *out, frame::Body *encoded, QString *error)
{
    QList<mssql::BoundStatement> statements;
    if (!translated(mssql, &statements, error))
        return false;
    if (statements.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有要执行的语句");
        return false;
    }
    auto runOne = [&](const mssql::BoundStatement &s) {
        if (encoded) {
            frame::Body b;
            if (!queryEncoded(s.sql, s.params, &b, error))
                return false;
            if (!b.isEmpty())
                *encoded = std::move(b);
            return true;
        }
        if (out) {
            Packet p;
            if (!query(s.sql, s.params, &p, error))
                return false;
            if (!p.fields.isEmpty())
                *out = std::move(p);
            return true;
        }
        return exec(s.sql, s.params, error);
    };
    const bool ok = statements.size() == 1 && !inTransaction() ? runOne(statements.first()) : ::inTransaction(*this, [&] {
        for (const mssql::BoundStatement &s : statements)
            if (!runOne(s))
                return false;
        return true;
    }, error);
    // A reading call that met a write is run again where writes wait:
    // its translation goes with it.
    if (!ok && m_wantedToWrite)
        m_ahead = TranslatedAhead{mssql, std::move(statements), QString(), true};
    return ok;
}

bool Database::execClientSql(const QString &mssql, QString *error)
{
    return runClientBatch(mssql, nullptr, nullptr, error);
}

bool Database::queryClientSql(const QString &mssql, Packet *out, QString *error)
{
    *out = Packet();
    return runClientBatch(mssql, out, nullptr, error);
}

bool Database::queryClientSqlEncoded(const QString &mssql, frame::Body *out, QString *error)
{
    out->clear();
    return runClientBatch(mssql, nullptr, out, error);
}

bool inTransaction(Database &db, const std::function<bool()> &body, QString *error)
{
    if (!db.begin(error))
        return false;
    try {
        if (!body()) {
            db.rollback();
            return false;
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    return db.commit(error);
}
