#pragma once
// Method packets for tests that call the server directly, built the way
// the screens build theirs: through a client dataset, so that every value
// arrives in its field's type.

#include "platform/base/data/Packet.h"

#include <QList>
#include <QPair>
#include <QVariantList>
#include <QVariantMap>

// A packet of the given layout with these rows, each row's values in field
// order; no rows: "nothing of this kind" (no locker, no commissions).
Packet packetOf(const QVector<FieldDef> &fields, const QList<QVariantList> &rows = {});
// One row given by field name; the fields not named stay NULL.
Packet packetByName(const QVector<FieldDef> &fields, const QVariantMap &values);

// The commission rows of a save: staff name and amount. Staff are keyed by
// name, so the name goes into Personnel_ID as well.
Packet commissionPacket(const QList<QPair<QString, double>> &rows);

// A front-desk check-in of `card` by admin at the head office, with this
// coach.
Packet checkinPacket(const QString &card, const QString &coach = QString());
