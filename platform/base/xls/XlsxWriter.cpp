/*
 * Turns a table of variants into a one-sheet .xlsx package. The cells are first rendered to
 * worksheet XML in memory while their distinct texts gather in a string list; that list then
 * becomes the shared-string part, and libzip packs both with four fixed parts that link them.
 * Nothing touches the disk until all the XML is built.
 */
#include "platform/base/xls/XlsxWriter.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <zip.h>

namespace xls {

namespace {

// Bijective base 26, since the letters have no zero digit: c is made 1-based and each round takes
// off one before dividing. For c = 27 it starts at 28, prepends B (27 % 26 = 1), goes on with 27 /
// 26 = 1, prepends A and stops: "AB". c = 25 gives "Z", c = 26 "AA".
QString columnName(int c)
{
    QString s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

// Replaces &, <, > and the double quote with entities that XML shares with HTML.
QString escaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// The types written as number cells; a valid value of another type, such as a bool, goes through
// toString() into the string table.
bool isNumber(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::LongLong;
}

} // namespace

bool writeXlsx(const QString &path, const QVector<QVector<QVariant>> &rows, QString *error)
{
    QStringList strings;
    // Maps a text to its position in strings; both must grow together, because cells store that
    // position.
    QHash<QString, int> index;
    QString sheet = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < rows.size(); ++r) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // A skipped cell leaves a gap without shifting its neighbours, since each reference
            // comes from c and r.
            if (!v.isValid())
                continue;
            const QString ref = columnName(c) + QString::number(r + 1);
            if (isNumber(v)) {
                // 17 significant digits are enough for a double to read back unchanged.
                sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17));
            } else {
                const QString text = v.toString();
                // Texts "a", "b", "a" get the indexes 0, 1, 0 and two table entries.
                if (!index.contains(text)) {
                    index.insert(text, int(strings.size()));
                    strings << text;
                }
                sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(index.value(text));
            }
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    QString shared = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"%1\">")
                         .arg(strings.size());
    for (const QString &s : strings)
        shared += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(s));
    shared += QStringLiteral("</sst>");

    // The sheet's r:id in workbook.xml must match the worksheet Id in workbook.xml.rels (rId7),
    // and part names must agree with the content types and targets.
    const QList<QPair<const char *, QByteArray>> entries = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
         "</Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet.toUtf8()},
        {"xl/sharedStrings.xml", shared.toUtf8()},
    };
    // An existing file is gone from here on, even if a later step fails.
    QFile::remove(path);
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        if (error)
            *error = QStringLiteral("zip_open failed: %1").arg(code);
        return false;
    }
    for (const auto &e : entries) {
        // The final 0 leaves the bytes owned by entries; libzip only borrows them.
        zip_source_t *src = zip_source_buffer(z, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        if (!src || zip_file_add(z, e.first, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            // A successful zip_file_add takes over the source; after a failure it still belongs to
            // this function.
            if (src)
                zip_source_free(src);
            // The message must be copied before zip_discard, which frees the archive that holds
            // it.
            if (error)
                *error = QString::fromUtf8(zip_strerror(z));
            zip_discard(z);
            return false;
        }
    }
    // The buffers above live until the archive is written here.
    if (zip_close(z) != 0) {
        if (error)
            *error = QString::fromUtf8(zip_strerror(z));
        // A failed zip_close leaves the handle open, so it has to be discarded; a successful one
        // frees it.
        zip_discard(z);
        return false;
    }
    return true;
}

} // namespace xls
