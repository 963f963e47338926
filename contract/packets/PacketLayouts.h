#pragma once
// Which layout each packet parameter of the writing methods is sent in.
// The sizes of the layouts' text fields are what the server holds a packet
// to and what the screens' boxes take at most: one source for both ends.

#include "platform/base/data/Packet.h"

#include <QString>

namespace packets {

// One packet parameter of a method and the layouts it may come in (the
// goods packet, for one, in the dialog's and in the import's).
struct ParamLayout {
    const char *method;
    const char *param;
    QVector<QVector<FieldDef> (*)()> layouts;
};
const QVector<ParamLayout> &paramLayouts();

// The declared fields of `method`'s parameter `param`, each name once at
// the largest size any of its layouts gives it; empty when none is declared.
QVector<FieldDef> declaredFields(const QString &method, const QString &param);

// The size of the text field `name` in `fields`; 0 when it is none. `hint`
// is where it most likely stands (see fieldIndexIn).
int declaredSize(const QVector<FieldDef> &fields, const QString &name, qsizetype hint = -1);

// The first text of `p` longer than its field's declared size, as the
// refusal that names the field and its size; empty when every text fits.
// Fields the declaration does not know are not read by the server and pass.
QString oversizeRefusal(const Packet &p, const QVector<FieldDef> &declared);

} // namespace packets
