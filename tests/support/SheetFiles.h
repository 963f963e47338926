#pragma once
// Spreadsheet files for tests of the readers and the imports: an .xlsx
// written here (shared strings for texts, number cells for numbers) and an
// .xls through the program's own writer.

#include <QString>
#include <QVariant>
#include <QVector>

// Each row's cells in order; a QString cell is a text, a number a number
// cell, an invalid QVariant no cell at all.
using SheetRows = QVector<QVector<QVariant>>;

bool writeXlsx(const QString &path, const SheetRows &rows, QString *error = nullptr);
bool writeXls(const QString &path, const SheetRows &rows, QString *error = nullptr);
