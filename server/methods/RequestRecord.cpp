#include "server/methods/RequestRecord.h"

#include "platform/base/wire/Codec.h"

#include <QCryptographicHash>
#include <sqlite3.h>

namespace requests {

namespace {

// What a repeat gets back: the var parameters (Result_Str first), then the status.
QByteArray encodeAnswer(const MethodSpec &spec, const QVector<WireValue> &params, int status)
{
    QVector<WireValue> kept;
    for (int i = 0; i < spec.params.size() && i < params.size(); ++i)
        if (spec.params[i].isVar)
            kept.append(params[i]);
    kept.append(WireValue::ofInt(status));
    QByteArray b;
    CborWriter w(b);
    codec::writeValues(w, kept);
    return b;
}

bool decodeAnswer(const MethodSpec &spec, const QByteArray &bytes, QVector<WireValue> &params, int *status, QString *error)
{
    QVector<WireValue> kept;
    CborReader r(bytes);
    if (!codec::readValues(r, &kept, error) || !r.atEnd() || kept.isEmpty() || kept.last().type != WireType::Integer) {
        *error = QStringLiteral("the recorded answer is damaged");
        return false;
    }
    int k = 0;
    for (int i = 0; i < spec.params.size() && i < params.size(); ++i) {
        if (!spec.params[i].isVar)
            continue;
        if (k >= kept.size() - 1 || kept[k].type != spec.params[i].type) {
            *error = QStringLiteral("the recorded answer does not fit the method");
            return false;
        }
        params[i] = kept[k++];
    }
    *status = kept.last().integer;
    return true;
}

} // namespace

QByteArray digest(const QVector<WireValue> &params)
{
    QByteArray b;
    CborWriter w(b);
    codec::writeValues(w, params.mid(1));
    return QCryptographicHash::hash(b, QCryptographicHash::Sha256);
}

Seen replay(Database &db, const QString &appId, quint64 id, const MethodSpec &spec, const QByteArray &digest,
            QVector<WireValue> &params, int *status, QString *error)
{
    Seen seen = Seen::New;
    const bool ok = db.eachRow(
        QStringLiteral("SELECT Method, Reply, Digest FROM Srv_Request WHERE AppID = ? AND Seq = ?"), {appId, qint64(id)},
        [&](sqlite3_stmt *st) {
            const QString method = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            if (method != QLatin1String(spec.name)) {
                seen = Seen::Other;
                return;
            }
            const QByteArray sent(static_cast<const char *>(sqlite3_column_blob(st, 2)), sqlite3_column_bytes(st, 2));
            if (sent != digest) {
                seen = Seen::Changed;
                return;
            }
            const QByteArray reply(static_cast<const char *>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
            seen = decodeAnswer(spec, reply, params, status, error) ? Seen::Answered : Seen::Failed;
        },
        error);
    return ok ? seen : Seen::Failed;
}

namespace {

// The method of a settled id that was never booked: no method has this name.
const char kMark[] = "-";

// Raises the identity's mark of how far its record has been let go: ids up
// to it that have no row may have been booked, and nobody can tell now.
// `select` yields (AppID, highest Seq let go) rows.
bool raisePruned(Database &db, const QString &select, const QVariantList &binds, QString *error)
{
    return db.exec(QStringLiteral("INSERT INTO Srv_Request_Pruned (AppID, Below) %1 "
                                  "ON CONFLICT (AppID) DO UPDATE SET Below = max(Below, excluded.Below)")
                       .arg(select),
                   binds, error);
}

// One row of the record and the pruning that goes with every new one. An
// identity keeps the booked rows of its highest ids, so that an id far
// ahead costs it one row, not every row below it; the marks of settled ids
// count against nothing but their age, so that no settling pushes a booked
// row out. What goes is remembered as how far the identity was pruned.
bool insertRow(Database &db, const QString &appId, quint64 id, const QString &method, const QByteArray &digest,
               const QByteArray &reply, qint64 nowSecs, QString *error)
{
    if (!db.exec(QStringLiteral("INSERT INTO Srv_Request (AppID, Seq, Method, Digest, Reply, Done_At) VALUES (?, ?, ?, ?, ?, ?)"),
                 {appId, qint64(id), method, digest, reply, nowSecs}, error))
        return false;
    // The lowest of the identity's 1,000 highest booked ids: the booked rows
    // below it go.
    QVariant lowestKept;
    if (!db.value(QStringLiteral("SELECT Seq FROM Srv_Request WHERE AppID = ? AND Method <> '%1' "
                                 "ORDER BY Seq DESC LIMIT 1 OFFSET %2")
                      .arg(QLatin1String(kMark))
                      .arg(kKeptPerIdentity - 1),
                  {appId}, &lowestKept, error))
        return false;
    if (lowestKept.isValid()) {
        const QString below = QStringLiteral("FROM Srv_Request WHERE AppID = ?1 AND Method <> '%1' AND Seq < ?2").arg(QLatin1String(kMark));
        const QVariantList binds{appId, lowestKept};
        if (!raisePruned(db, QStringLiteral("SELECT ?1, max(Seq) %1 HAVING max(Seq) IS NOT NULL").arg(below), binds, error)
            || !db.exec(QStringLiteral("DELETE %1").arg(below), binds, error))
            return false;
    }
    return raisePruned(db, QStringLiteral("SELECT AppID, max(Seq) FROM Srv_Request WHERE Done_At < ?1 GROUP BY AppID"),
                       {nowSecs - kKeptSeconds}, error)
        && db.exec(QStringLiteral("DELETE FROM Srv_Request WHERE Done_At < ?"), {nowSecs - kKeptSeconds}, error);
}

} // namespace

bool record(Database &db, const QString &appId, quint64 id, const MethodSpec &spec, const QByteArray &digest,
            const QVector<WireValue> &params, int status, qint64 nowSecs, QString *error)
{
    return insertRow(db, appId, id, QString::fromLatin1(spec.name), digest, encodeAnswer(spec, params, status), nowSecs,
                     error);
}

bool settle(Database &db, const QString &appId, quint64 id, qint64 nowSecs, int marksLeft, Outcome *outcome,
            QString *error)
{
    *outcome = Outcome();
    bool found = false, damaged = false;
    const bool ok = db.eachRow(
        QStringLiteral("SELECT Method, Reply FROM Srv_Request WHERE AppID = ? AND Seq = ?"), {appId, qint64(id)},
        [&](sqlite3_stmt *st) {
            found = true;
            // The mark of an earlier settling: not booked.
            if (QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))) == kMark)
                return;
            const QByteArray reply(static_cast<const char *>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
            QVector<WireValue> kept;
            CborReader r(reply);
            QString ignored;
            // What every status method keeps: Result_Str first, the status last.
            if (!codec::readValues(r, &kept, &ignored) || kept.size() < 2 || kept.first().type != WireType::Text
                || kept.last().type != WireType::Integer) {
                damaged = true;
                return;
            }
            outcome->booked = true;
            outcome->text = kept.first().text;
            outcome->status = kept.last().integer;
        },
        error);
    if (!ok)
        return false;
    if (damaged) {
        *error = QStringLiteral("the recorded answer is damaged");
        return false;
    }
    if (found)
        return true;
    // No row: never booked, unless the id lies where the record was let go.
    // An id far above anything the identity booked is none it could have
    // sent and waited for; no mark is planted for it either.
    QVariant pruned, highest;
    if (!db.value(QStringLiteral("SELECT Below FROM Srv_Request_Pruned WHERE AppID = ?"), {appId}, &pruned, error)
        || !db.value(QStringLiteral("SELECT max(Seq) FROM Srv_Request WHERE AppID = ? AND Method <> '%1'").arg(QLatin1String(kMark)),
                     {appId}, &highest, error))
        return false;
    const qint64 below = pruned.isValid() ? pruned.toLongLong() : 0;
    const qint64 top = qMax(below, highest.isValid() ? highest.toLongLong() : 0);
    if (qint64(id) <= below || qint64(id) > top + kSettleAhead) {
        outcome->unknown = true;
        return true;
    }
    if (marksLeft <= 0) {
        outcome->overMarks = true;
        return true;
    }
    outcome->marked = true;
    return insertRow(db, appId, id, QLatin1String(kMark), QByteArray(kMark), QByteArray(kMark), nowSecs, error);
}

} // namespace requests
