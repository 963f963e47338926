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

// One row of the record and the pruning that goes with every new one: the
// identity keeps its rows of the highest ids, so that an id far ahead costs
// it one row, not every row below it.
bool insertRow(Database &db, const QString &appId, quint64 id, const QString &method, const QByteArray &digest,
               const QByteArray &reply, qint64 nowSecs, QString *error)
{
    return db.exec(QStringLiteral("INSERT INTO Srv_Request (AppID, Seq, Method, Digest, Reply, Done_At) VALUES (?, ?, ?, ?, ?, ?)"),
                   {appId, qint64(id), method, digest, reply, nowSecs}, error)
        && db.exec(QStringLiteral("DELETE FROM Srv_Request WHERE AppID = ? AND Seq < (SELECT Seq FROM Srv_Request "
                                  "WHERE AppID = ? ORDER BY Seq DESC LIMIT 1 OFFSET %1)")
                       .arg(kKeptPerIdentity - 1),
                   {appId, appId}, error)
        && db.exec(QStringLiteral("DELETE FROM Srv_Request WHERE Done_At < ?"), {nowSecs - kKeptSeconds}, error);
}

} // namespace

bool record(Database &db, const QString &appId, quint64 id, const MethodSpec &spec, const QByteArray &digest,
            const QVector<WireValue> &params, int status, qint64 nowSecs, QString *error)
{
    return insertRow(db, appId, id, QString::fromLatin1(spec.name), digest, encodeAnswer(spec, params, status), nowSecs,
                     error);
}

bool settle(Database &db, const QString &appId, quint64 id, qint64 nowSecs, Outcome *outcome, QString *error)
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
    return found || insertRow(db, appId, id, QLatin1String(kMark), QByteArray(kMark), QByteArray(kMark), nowSecs, error);
}

} // namespace requests
