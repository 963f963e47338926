/*
 * Writes a test's rows of values to a spreadsheet file, either by handing them straight to the
 * .xlsx writer or by filling a one-sheet .xls workbook cell by cell and saving it.
 */
#include "tests/support/SheetFiles.h"

#include "platform/base/xls/XlsWriter.h"
#include "platform/base/xls/XlsxWriter.h"

namespace {

// Other types, bool and unsigned integers included, go into the .xls as text.
bool isNumber(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::LongLong;
}

} // namespace

bool writeXlsx(const QString &path, const SheetRows &rows, QString *error)
{
    return xls::writeXlsx(path, rows, error);
}

bool writeXls(const QString &path, const SheetRows &rows, QString *error)
{
    xls::Workbook book;
    const int s = book.addSheet(QStringLiteral("Sheet1"));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // Column numbers still advance: {1, invalid, "x"} fills columns 0 and 2.
            if (!v.isValid())
                continue;
            if (isNumber(v))
                book.setNumber(s, r, c, v.toDouble(), xls::Style::Normal);
            else
                book.setText(s, r, c, v.toString(), xls::Style::Normal);
        }
    QString why;
    if (!book.save(path, &why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}
