#pragma once
// A writer of minimal Office Open XML workbooks (.xlsx): one sheet, texts
// in the shared-string table, numbers as number cells. For tests and
// benchmarks that need files of the kind the imports read; the program's
// own exports write .xls (XlsWriter.h).

#include <QString>
#include <QVariant>
#include <QVector>

namespace xls {

// Each row's cells in order: a QString a text cell, an int or double a
// number cell, an invalid QVariant no cell.
bool writeXlsx(const QString &path, const QVector<QVector<QVariant>> &rows, QString *error = nullptr);

} // namespace xls
