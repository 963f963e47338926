#pragma once
// The record of saving calls carried out, by the connection identity and
// the request id the client gave: a call whose reply was lost is sent
// again with the same id, and is answered from here instead of being
// booked twice. The record lives in the database (Srv_Request), written in
// the call's own transaction, so that it holds across a restart and for
// every server on the database.

#include "contract/ServerMethodTable.h"
#include "server/db/Database.h"

#include <QString>
#include <QVector>

namespace requests {

// Per identity, the booked rows kept (its highest ids: the ids of one
// client run only grow, so they are its newest), and the age after which
// any row is let go. How far an identity's record was let go is kept
// (Srv_Request_Pruned), so that a question about an id below it is
// answered "unknown", never "not booked".
constexpr int kKeptPerIdentity = 1000;
constexpr qint64 kKeptSeconds = 7 * 24 * 3600;
// How far above the identity's highest booked id (or where it was pruned)
// an id settled as never booked may lie: a client's ids only grow, and
// only its refused calls, which leave no row, lie between its booked ones.
constexpr qint64 kSettleAhead = 10 * kKeptPerIdentity;
// The marks of ids never booked that one connection may plant.
constexpr int kMarksPerConnection = 1000;

enum class Seen {
    New,      // not carried out before: carry it out
    Answered, // carried out: params and *status hold what was answered
    Other,    // the id was given to another method: refused
    Changed,  // the same id with other values: not the same save, refused
    Failed,   // the record could not be read (*error)
};

// What the call was asked to do: its values as sent but the message text
// (which a client sends as its last call left it). Taken before the
// handler runs.
QByteArray digest(const QVector<WireValue> &params);
// Within the saving call's transaction, before its handler runs.
Seen replay(Database &db, const QString &appId, quint64 id, const MethodSpec &spec, const QByteArray &digest,
            QVector<WireValue> &params, int *status, QString *error);
// Within the same transaction, before it commits: the call's answer (its
// var parameters and status), and the pruning of old ids.
bool record(Database &db, const QString &appId, quint64 id, const MethodSpec &spec, const QByteArray &digest,
            const QVector<WireValue> &params, int status, qint64 nowSecs, QString *error);

// What became of a save the client could not hear the answer of.
struct Outcome {
    bool booked = false;
    int status = 0;  // as answered, when booked
    QString text;    // its Result_Str, when booked
    // When not booked, one of: nobody can tell any more (unknown: the
    // record of the id was let go, or the id lies far above any the
    // identity sent; nothing written); a mark was needed and `marksLeft`
    // was 0 (overMarks; nothing written); or never booked, and marked so
    // (marked: the mark planted by this call).
    bool unknown = false;
    bool overMarks = false;
    bool marked = false;
};
// Within a writing transaction (under the write lock, so that a call of
// that id still running or waiting in line has finished or never will): the
// recorded answer of `id`, or, when there is none and the id lies above
// where the record was let go, a mark in its place, so that the call
// arriving later is refused as another's and "not booked" stays true.
// Asked again, the same answer.
bool settle(Database &db, const QString &appId, quint64 id, qint64 nowSecs, int marksLeft, Outcome *outcome,
            QString *error);

} // namespace requests
