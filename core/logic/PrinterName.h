#pragma once
// The receipt printer's name as the settings keep it. The printer boxes
// list the spooler's entries as "QUEUE on DEVICE"; the desk's print
// settings, its payment settings and the door's settings all store the
// same part of an entry.

#include <QString>

namespace printing {

// The text after the first " on " when there is one, else the entry whole.
QString printerNameToSave(const QString &entry);

} // namespace printing
