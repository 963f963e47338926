#pragma once
// Reads the first worksheet of a spreadsheet file as cell texts: Excel
// 97-2003 workbooks (.xls) through libfreexl, Office Open XML workbooks
// (.xlsx) from their zip archive. The kind is told by the file's first
// bytes, not its name. Imports read their rows from here.
//
// A text cell gives its text; a number cell its shortest decimal text
// ("1001", "12.5"); a date cell of an .xls "yyyy-mm-dd" (an .xlsx keeps
// dates as numbers); a Boolean "TRUE"/"FALSE"; an empty cell "".

#include <QString>
#include <QStringList>
#include <QVector>

namespace xls {

struct Sheet {
    QVector<QStringList> rows; // rows[r][c], both from 0; rows may be shorter than others

    int rowCount() const { return int(rows.size()); }
    // The text of a cell; "" outside the used range.
    QString cell(int row, int column) const
    {
        if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
            return QString();
        return rows[row][column];
    }
    // The captions of the first row, left to right up to the first empty
    // cell, of at most 50 columns: what an import offers to map.
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < 50; ++c) {
            const QString h = cell(0, c);
            if (h.isEmpty())
                break;
            out << h;
        }
        return out;
    }
};

// False with a readable reason when the file cannot be read.
bool readFirstSheet(const QString &path, Sheet *sheet, QString *error);

// The shortest decimal text that reads back as `v`; whole numbers without
// a decimal point or exponent up to 15 digits.
QString numberText(double v);

} // namespace xls
