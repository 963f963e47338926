#pragma once
// A writer of Excel 97-2003 workbooks (.xls): the BIFF8 record stream
// "Workbook" inside an OLE2 compound file, written without any library.
//
// It writes what spreadsheet programs expect of a plain workbook (the
// globals substream with fonts, the 16 style formats, the shared string
// table with its index, one substream per sheet with dimensions, rows,
// cells, column widths and its window), so that Excel, LibreOffice and
// readers such as libfreexl open the file without a repair warning.
//
//   xls::Workbook book;
//   const int s = book.addSheet(QStringLiteral("Sheet1"));
//   book.setText(s, 0, 0, QStringLiteral("会员卡号"), xls::Style::Bold);
//   book.setNumber(s, 1, 1, 12.5, xls::Style::Fixed2);
//   QString error;
//   if (!book.save(path, &error)) ...
//
// Limits of the format: 65536 rows and 256 columns per sheet, 32767
// characters per cell (longer texts are cut to that), 31 characters per
// sheet name. Texts are written as UTF-16; a text longer than about 4100
// characters spans more than two records of the string table, which Excel
// and LibreOffice read but libfreexl (the import side) does not.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace xls {

constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
constexpr int MaxTextLength = 32767;

// Cell formats: font and number format together.
enum class Style {
    Normal,   // general number format
    Bold,     // bold, general (title rows)
    Integer,  // "0"
    Fixed2,   // "0.00"
};

class Workbook
{
public:
    // Adds a sheet and returns its number (0-based). Characters a sheet
    // name may not hold ([]:*?/\) become "_"; an empty name becomes
    // "SheetN"; a name is cut to 31 characters.
    int addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }

    // Cells outside the format's limits or of an unknown sheet are
    // refused (false). An empty text leaves the cell blank.
    bool setText(int sheet, int row, int column, const QString &text, Style style = Style::Normal);
    bool setNumber(int sheet, int row, int column, double value, Style style = Style::Normal);
    // Width in characters of the default font (as Excel shows it).
    bool setColumnWidth(int sheet, int column, double characters);

    // The BIFF8 "Workbook" stream.
    QByteArray biffStream() const;
    // The complete .xls file.
    QByteArray toXls() const;
    // Writes the file (atomically); false with a readable reason on failure.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    struct Cell {
        bool number = false;
        QString text;
        double value = 0;
        Style style = Style::Normal;
    };
    struct Sheet {
        QString name;
        QMap<int, QMap<int, Cell>> rows; // row -> column -> cell
        QMap<int, double> widths;        // column -> characters
    };
    QVector<Sheet> m_sheets;
};

// An OLE2 compound file (version 3, 512-byte sectors) holding one stream of
// the given name. Streams shorter than the mini-stream cutoff (4096 bytes)
// are padded with zero bytes to that size, so that the file needs no mini
// stream; a BIFF reader stops at the last EOF record and never sees them.
QByteArray compoundFile(const QString &streamName, const QByteArray &stream);

} // namespace xls
