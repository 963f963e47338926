// Must not compile: a statement sent without the name of its save would
// carry no kept id. The CTest saves.kept_catch builds this file and passes
// only on the compiler's refusal of the unnamed Exec_SQL.

#include "core/net/CallPath.h"

bool saveWithoutName()
{
    return Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"));
}
