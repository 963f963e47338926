/*
 * Turns the first worksheet of an Excel file into a grid of cell texts. readFirstSheet looks at
 * the leading bytes, then hands the path to readXls, which walks the cells through FreeXL, or to
 * readXlsx, which unpacks the archive members with libzip and parses their XML. Both put their
 * cells in place through setCell and format numbers with numberText, so the two formats give the
 * same text for the same number. The helpers write to the error string without testing it and may
 * leave a half-filled sheet behind; readFirstSheet deals with both.
 */
#include "platform/base/xls/SpreadsheetReader.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QXmlStreamReader>

#include <cmath>
#include <freexl.h>
#include <zip.h>

namespace xls {

namespace {

// Grows the grid only as far as a text needs: a first text in row 5, column 2 makes six rows, five
// of them empty, and three cells in the last. An empty text stores nothing, since Sheet::cell
// already answers "" outside the stored cells.
void setCell(Sheet *sheet, int row, int column, const QString &text)
{
    if (text.isEmpty() || row < 0 || column < 0)
        return;
    if (sheet->rows.size() <= row)
        sheet->rows.resize(row + 1);
    QStringList &r = sheet->rows[row];
    while (r.size() <= column)
        r << QString();
    r[column] = text;
}

// Reads by the dimensions of the active worksheet, so the first one has to be selected before they
// are asked for; the && chain keeps that order. A failure inside the loops clears ok, which ends
// the outer loop and still reaches freexl_close.
bool readXls(const QString &path, Sheet *sheet, QString *error)
{
    const void *h = nullptr;
    // A failed open can still have set the handle, which then has to be closed as well.
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (h)
            freexl_close(h);
        *error = QStringLiteral("无法读取Excel文件");
        return false;
    }
    unsigned int sheets = 0;
    unsigned int rows = 0;
    unsigned short columns = 0;
    bool ok = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK && sheets > 0
        && freexl_select_active_worksheet(h, 0) == FREEXL_OK
        && freexl_worksheet_dimensions(h, &rows, &columns) == FREEXL_OK;
    if (!ok)
        *error = QStringLiteral("Excel文件中没有工作表");
    for (unsigned int r = 0; ok && r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) {
                *error = QStringLiteral("读取单元格失败（第%1行第%2列）").arg(r + 1).arg(c + 1);
                ok = false;
                break;
            }
            switch (v.type) {
            case FREEXL_CELL_INT: setCell(sheet, int(r), c, QString::number(v.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: setCell(sheet, int(r), c, numberText(v.value.double_value)); break;
            // Dates and times arrive from FreeXL as ready-made text, so they share the text
            // branch. fromUtf8 copies the characters before the handle that owns them is closed.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME: setCell(sheet, int(r), c, QString::fromUtf8(v.value.text_value)); break;
            default: break;
            }
        }
    }
    freexl_close(h);
    return ok;
}

// One member of the archive; false when it is missing or unreadable.
bool zipEntry(zip_t *z, const char *name, QByteArray *out)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return false;
    zip_file_t *f = zip_fopen(z, name, 0);
    if (!f)
        return false;
    out->resize(qsizetype(st.size));
    // An empty member skips the read and succeeds with an empty array; a read shorter than the
    // announced size counts as a failure.
    const zip_int64_t n = st.size ? zip_fread(f, out->data(), st.size) : 0;
    zip_fclose(f);
    return n == zip_int64_t(st.size);
}

// "BC12" -> column 54 (from 0), row 11 (from 0); false for a malformed reference.
bool parseReference(QStringView ref, int *row, int *column)
{
    // Letters are digits of a base-26 number that runs from A = 1 to Z = 26. For "BC" that is 2,
    // then 2 * 26 + 3 = 55, and one less gives column 54.
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (i == 0 || !ok || r < 1)
        return false;
    *row = r - 1;
    *column = c - 1;
    return true;
}

// The text of a string item (<si> or <is>): its <t> pieces, rich-text runs
// included, phonetic hints (<rPh>) left out.
QString stringItem(QXmlStreamReader &x)
{
    // Copied, because the reader's own name changes with every step. The reader must stand on the
    // item's start tag and is left on its matching end tag, from where the caller reads on.
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// The archive path of the first worksheet, through the workbook and its relations.
QString firstSheetPath(zip_t *z)
{
    QByteArray workbook, rels;
    if (!zipEntry(z, "xl/workbook.xml", &workbook) || !zipEntry(z, "xl/_rels/workbook.xml.rels", &rels))
        return QString();
    // The workbook names its sheets by relationship id; the first <sheet> in document order wins,
    // and its id is then looked up in the relations to find the file.
    QString relId;
    QXmlStreamReader w(workbook);
    while (!w.atEnd() && relId.isEmpty())
        if (w.readNext() == QXmlStreamReader::StartElement && w.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute &a : w.attributes())
                if (a.name() == QLatin1String("id") && a.prefix() == QLatin1String("r"))
                    relId = a.value().toString();
    QXmlStreamReader r(rels);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")
            && r.attributes().value(QLatin1String("Id")) == relId) {
            QString target = r.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash counts from the archive's root, where member names
            // carry no slash. Others are relative to xl/: "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml".
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    return QString();
}

// Copies the needed members into memory and closes the archive before parsing, so the later
// returns have nothing to release. The shared strings are collected ahead of the cells, which
// refer to them by number.
bool readXlsx(const QString &path, Sheet *sheet, QString *error)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z) {
        *error = QStringLiteral("无法读取Excel文件");
        return false;
    }
    const QString sheetPath = firstSheetPath(z);
    QByteArray strings, data;
    const bool found = !sheetPath.isEmpty() && zipEntry(z, sheetPath.toUtf8().constData(), &data);
    zipEntry(z, "xl/sharedStrings.xml", &strings); // a workbook without texts has none
    zip_close(z);
    if (!found) {
        *error = QStringLiteral("Excel文件中没有工作表");
        return false;
    }

    QStringList shared;
    QXmlStreamReader s(strings);
    // Empty items are kept too: a string's place in the list is the number cells use, and leaving
    // one out would shift those after it.
    while (!strings.isEmpty() && !s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("si"))
            shared << stringItem(s);

    QXmlStreamReader x(data);
    int nextRow = 0, nextColumn = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            // Row numbers in the file count from 1: r="5" sets nextRow to 4.
            nextRow = ok && r > 0 ? r - 1 : nextRow;
            nextColumn = 0;
            continue;
        }
        if (x.name() != QLatin1String("c"))
            continue;
        // A cell without a reference takes the running position, which is one column right of the
        // cell before it: after C4 comes D4.
        int row = nextRow, column = nextColumn;
        const QStringView ref = x.attributes().value(QLatin1String("r"));
        if (!ref.isEmpty() && !parseReference(ref, &row, &column)) {
            *error = QStringLiteral("单元格引用不正确：%1").arg(ref.toString());
            return false;
        }
        const QString type = x.attributes().value(QLatin1String("t")).toString();
        QString value;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == QLatin1String("c"))
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("v"))
                value = x.readElementText();
            else if (x.name() == QLatin1String("is"))
                value = stringItem(x);
        }
        QString text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            // QStringList::value gives an empty string for a number outside the list, so such a
            // cell stays blank.
            text = ok ? shared.value(i) : QString();
        } else if (type == QLatin1String("b")) {
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            // Going through a double evens out the spelling in the file: "1E3" becomes "1000" and
            // "12.50" becomes "12.5". Text that is no number is kept as it stands.
            text = ok ? numberText(d) : value;
        } else {
            text = value; // inline and formula strings, errors
        }
        setCell(sheet, row, column, text);
        nextRow = row;
        nextColumn = column + 1;
    }
    // A parse error also ends the loop above, so it is told from a normal end only here.
    if (x.hasError()) {
        *error = QStringLiteral("工作表格式不正确：") + x.errorString();
        return false;
    }
    return true;
}

} // namespace

QString numberText(double v)
{
    if (!std::isfinite(v))
        return QString();
    // Below 1e15 a whole double is exact and fits a qint64, so the cast loses nothing. From there
    // on the general format takes over, and 1e15 itself comes out as "1e+15".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

bool readFirstSheet(const QString &path, Sheet *sheet, QString *error)
{
    *sheet = Sheet();
    // The readers write their reason here, because the caller's error pointer may be null.
    QString why;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray magic = f.read(8);
    f.close();
    bool ok = false;
    if (magic.startsWith("PK\x03\x04"))
        ok = readXlsx(path, sheet, &why);
    else if (magic.startsWith("\xD0\xCF\x11\xE0"))
        ok = readXls(path, sheet, &why);
    else
        why = QStringLiteral("不是Excel文件");
    if (!ok) {
        *sheet = Sheet();
        if (error)
            *error = why;
    }
    return ok;
}

} // namespace xls
