#include "core/logic/PrinterName.h"

namespace printing {

QString printerNameToSave(const QString &entry)
{
    const int at = entry.indexOf(QLatin1String(" on "));
    return at < 0 ? entry : entry.mid(at + 4);
}

} // namespace printing
