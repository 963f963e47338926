/*
 * Builds an Excel 97-2003 workbook in memory and writes it out. Cells are kept in maps ordered by
 * row and column until toXls is called; biffStream then turns them into one run of BIFF8 records,
 * and compoundFile wraps that run in the OLE container that Excel expects around it. Inside
 * biffStream the order matters: texts are numbered first, the workbook globals follow with blank
 * sheet positions, and each position is filled in when its sheet is appended. Bytes and Stream
 * underlie all of this, the one writing little-endian fields, the other putting a header before
 * each record.
 */
#include "platform/base/xls/XlsWriter.h"

#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace xls {

namespace {

// Record data is limited to 8224 bytes; longer content continues in
// CONTINUE records.
constexpr int MaxRecordData = 8224;

// Record numbers, the first two bytes of a record's header. Stream::record writes them low byte
// first, so R_BOF goes out as 09 08.
constexpr quint16 R_EOF = 0x000A, R_CALCCOUNT = 0x000C, R_CALCMODE = 0x000D, R_PRECISION = 0x000E,
                  R_REFMODE = 0x000F, R_DELTA = 0x0010, R_ITERATION = 0x0011, R_PROTECT = 0x0012,
                  R_PASSWORD = 0x0013, R_WINDOWPROTECT = 0x0019, R_DATEMODE = 0x0022,
                  R_PRINTHEADERS = 0x002A, R_PRINTGRIDLINES = 0x002B, R_FONT = 0x0031, R_CONTINUE = 0x003C,
                  R_WINDOW1 = 0x003D, R_BACKUP = 0x0040, R_CODEPAGE = 0x0042, R_DEFCOLWIDTH = 0x0055,
                  R_WRITEACCESS = 0x005C, R_SAVERECALC = 0x005F, R_COLINFO = 0x007D, R_GUTS = 0x0080,
                  R_WSBOOL = 0x0081, R_GRIDSET = 0x0082, R_BOUNDSHEET = 0x0085, R_COUNTRY = 0x008C,
                  R_HIDEOBJ = 0x008D, R_FNGROUPCOUNT = 0x009C, R_MMS = 0x00C1, R_BOOKBOOL = 0x00DA,
                  R_XF = 0x00E0, R_INTERFACEHDR = 0x00E1, R_INTERFACEEND = 0x00E2, R_SST = 0x00FC,
                  R_LABELSST = 0x00FD, R_EXTSST = 0x00FF, R_TABID = 0x013D, R_DSF = 0x0161,
                  R_PROT4REV = 0x01AF, R_REFRESHALL = 0x01B7, R_PROT4REVPASS = 0x01BC, R_DIMENSIONS = 0x0200,
                  R_NUMBER = 0x0203, R_ROW = 0x0208, R_DEFAULTROWHEIGHT = 0x0225, R_WINDOW2 = 0x023E,
                  R_STYLE = 0x0293, R_BOF = 0x0809;

// Cell format records: 15 style formats, the default cell format 15 and
// one cell format per Style after it.
constexpr int XfNormal = 15;
// The result is the position of an XF record in the stream, so these numbers hold only while
// biffStream writes its XF records in the same order. A style without a case here gets the default
// cell format.
int xfOf(Style s)
{
    switch (s) {
    case Style::Bold: return 16;
    case Style::Integer: return 17;
    case Style::Fixed2: return 18;
    default: return XfNormal;
    }
}

// An append-only buffer of little-endian fields, used for record contents as well as for the
// container's header and tables.
class Bytes
{
public:
    QByteArray data;
    // Only the low 8 bits are kept; the wider writers rely on that to cut a value into bytes,
    // 0x0809 becoming 09 08.
    void u8(int v) { data.append(char(v & 0xFF)); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }
    // Stores the bit pattern of the double, low half first: 1.0, which is 3FF0000000000000 in hex,
    // ends in F0 3F.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(quint32(bits & 0xFFFFFFFFu));
        u32(quint32(bits >> 32));
    }
    // Writes bare UTF-16 units with neither length nor terminator. A character outside the basic
    // plane counts as two units here and in QString::size(), so lengths written from size() agree
    // with the data.
    void utf16(const QString &s)
    {
        for (const QChar c : s)
            u16(c.unicode());
    }
    void zeros(int n) { data.append(QByteArray(n, '\0')); }
    int size() const { return int(data.size()); }
};

// Overwrites four bytes that are already there, low byte first; used for values known only after
// the space for them was written.
void putU32(QByteArray &a, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        a[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A run of records, each a 2-byte number and a 2-byte data length ahead of the data. pos() is
// where the next header will start.
class Stream
{
public:
    QByteArray out;
    // Does not split long data: the caller keeps it within MaxRecordData, as SharedStrings::write
    // does with its CONTINUE records.
    void record(quint16 id, const QByteArray &data)
    {
        Q_ASSERT(data.size() <= MaxRecordData);
        Bytes h;
        h.u16(id);
        h.u16(int(data.size()));
        out += h.data;
        out += data;
    }
    void record(quint16 id, const Bytes &b) { record(id, b.data); }
    void u16Record(quint16 id, int v)
    {
        Bytes b;
        b.u16(v);
        record(id, b);
    }
    int pos() const { return int(out.size()); }
};

// The record that opens a substream: biffStream writes one for the workbook globals and one for
// each worksheet, and closes each substream with R_EOF.
QByteArray bof(int type)
{
    Bytes b;
    b.u16(0x0600); // BIFF8
    b.u16(type);   // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0);      // file history
    b.u32(0x06);   // lowest version that can read the file
    return b.data;
}

// The font's name is preceded by its length in UTF-16 units, 2 here, and by a flag byte that marks
// two-byte characters.
QByteArray font(bool bold)
{
    Bytes b;
    b.u16(200);    // 10 points, in twips
    b.u16(0);      // no italic, no strike-out
    b.u16(0x7FFF); // automatic colour
    b.u16(bold ? 700 : 400);
    b.u16(0);      // no super/subscript
    b.u8(0);       // no underline
    b.u8(0);       // family
    b.u8(134);     // GB2312 character set: the fonts of a Chinese system
    b.u8(0);
    const QString name = QStringLiteral("宋体");
    b.u8(int(name.size()));
    b.u8(1); // UTF-16
    b.utf16(name);
    return b.data;
}

// fontIndex is the font's place among the FONT records, and format the number of a built-in number
// format. In the cell formats usedAttributes marks what differs from the parent style: 0x08 the
// font, 0x04 the number format.
QByteArray xf(int fontIndex, int format, bool style, int usedAttributes)
{
    Bytes b;
    b.u16(fontIndex);
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001); // locked; style formats have no parent
    b.u8(0x20);                     // general horizontal, bottom vertical alignment
    b.u8(0);                        // no rotation
    b.u8(0);                        // no indent
    b.u8(usedAttributes);
    b.u32(0);      // no borders
    b.u32(0);      // no pattern
    b.u16(0x20C0); // pattern colours: system foreground and background
    return b.data;
}

// Makes a name that Excel takes for a sheet: " a/b " becomes "a_b" and "'x" becomes "_x". Control
// characters are replaced before the trimming, so a leading tab turns into an underscore instead
// of vanishing. A name of nothing but spaces ends as "Sheet" and the number. The cut to 31 also
// keeps the length within the single byte BOUNDSHEET has for it.
QString cleanSheetName(const QString &name, int number)
{
    QString s = name;
    for (QChar &c : s) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    s = s.trimmed();
    if (s.startsWith(QLatin1Char('\'')))
        s[0] = QLatin1Char('_');
    if (s.isEmpty())
        s = QStringLiteral("Sheet%1").arg(number);
    return s.left(31);
}

// The shared string table and its index, as SST and CONTINUE records that
// start at stream position `base`.
struct SharedStrings {
    // In order of first use. A string's place in this list is the number that text cells store, so
    // nothing may be reordered or removed once add has handed out numbers.
    QStringList strings;
    QHash<QString, int> index;
    // Counts uses, repeats included, whereas strings holds each text once; the table's header
    // gives both counts.
    quint32 references = 0;

    // Adding "A", "B", "A" returns 0, 1, 0 and leaves two strings and three references.
    int add(const QString &s)
    {
        ++references;
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return *it;
        const int i = int(strings.size());
        strings << s;
        index.insert(s, i);
        return i;
    }

    // Fills one record at a time in cur and flushes it when the next piece does not fit. The
    // stream must be the one that opens the workbook stream, since the index written at the end
    // holds absolute positions taken from st.pos().
    void write(Stream &st) const
    {
        // Keeps the index to at most 128 buckets, so that it fits one record. 10000 strings give
        // 78 + 1 = 79 per bucket, hence 127 buckets and 2 + 127 * 8 = 1018 bytes.
        const int perBucket = std::max(8, int(strings.size()) / 128 + 1);
        // Where a bucket's first string starts: counted from the start of the stream, and from the
        // header of the record it lies in.
        struct Bucket {
            quint32 streamPos;
            int recordOffset;
        };
        QVector<Bucket> buckets;

        QByteArray cur; // data of the record being filled
        bool first = true;
        Bytes head;
        head.u32(references);
        head.u32(quint32(strings.size()));
        cur = head.data;
        // The first record written is the SST itself, those after it its continuations.
        auto flush = [&] {
            st.record(first ? R_SST : R_CONTINUE, cur);
            first = false;
            cur.clear();
        };
        for (int i = 0; i < strings.size(); ++i) {
            const QString &s = strings[i];
            // The string's header (length and flags) and its first
            // character are never split from each other.
            const int need = 3 + (s.isEmpty() ? 0 : 2);
            // At 8219 bytes the 5 still fit exactly; at 8220 the record goes out first. This has
            // to come before the bucket is noted, whose position must be in the record the string
            // really lands in. A continuation that begins with a new string needs no repeated
            // flags byte.
            if (cur.size() + need > MaxRecordData)
                flush();
            // cur is not in the stream yet: it will start at st.pos(), behind a 4-byte header. The
            // very first string follows the two counts, so its offset in the record is 4 + 8 = 12.
            if (i % perBucket == 0)
                buckets.append({quint32(st.pos() + 4 + cur.size()), int(4 + cur.size())});
            Bytes h;
            h.u16(int(s.size()));
            h.u8(1); // UTF-16 characters
            cur += h.data;
            int done = 0;
            while (done < s.size()) {
                // Counted in whole characters; an odd byte at the end stays unused, so no UTF-16
                // unit is cut in two. A first string of 5000 characters finds (8224 - 11) / 2 =
                // 4106 places, and the other 894 go into a continuation.
                const int room = (MaxRecordData - int(cur.size())) / 2;
                if (room <= 0) {
                    flush();
                    cur.append(char(1)); // a continued string repeats its flags
                    continue;
                }
                const int n = std::min(room, int(s.size()) - done);
                Bytes chars;
                chars.utf16(s.mid(done, n));
                cur += chars.data;
                done += n;
            }
        }
        // Writes the last record, and for a workbook without texts the only one, holding just two
        // zero counts.
        flush();

        Bytes ext;
        ext.u16(perBucket);
        for (const Bucket &b : buckets) {
            ext.u32(b.streamPos);
            ext.u16(b.recordOffset);
            ext.u16(0);
        }
        st.record(R_EXTSST, ext);
    }
};

} // namespace

// The result is the index that the setters take as `sheet`. The number passed for an unnamed sheet
// counts from 1.
int Workbook::addSheet(const QString &name)
{
    Sheet s;
    s.name = cleanSheetName(name, int(m_sheets.size()) + 1);
    m_sheets.append(s);
    return int(m_sheets.size()) - 1;
}

// False only for a position outside the workbook; a text longer than MaxTextLength is cut and
// still counts as set. Clearing a cell leaves an entry for its row, possibly with no cells in it,
// and biffStream has to cope with such rows.
bool Workbook::setText(int sheet, int row, int column, const QString &text, Style style)
{
    if (sheet < 0 || sheet >= m_sheets.size() || row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    if (text.isEmpty()) {
        // An empty text is a blank cell; readers reject empty strings in
        // the shared string table.
        m_sheets[sheet].rows[row].remove(column);
        return true;
    }
    Cell c;
    c.text = text.left(MaxTextLength);
    c.style = style;
    m_sheets[sheet].rows[row][column] = c;
    return true;
}

// Replaces whatever the cell held, a text included, since a fresh Cell is stored.
bool Workbook::setNumber(int sheet, int row, int column, double value, Style style)
{
    if (sheet < 0 || sheet >= m_sheets.size() || row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    Cell c;
    c.number = true;
    c.value = value;
    c.style = style;
    m_sheets[sheet].rows[row][column] = c;
    return true;
}

bool Workbook::setColumnWidth(int sheet, int column, double characters)
{
    if (sheet < 0 || sheet >= m_sheets.size() || column < 0 || column >= MaxColumns)
        return false;
    // In biffStream the width is stored in 1/256 of a character in 16 bits; the limit of 255 gives
    // 65280, which still fits.
    m_sheets[sheet].widths[column] = std::clamp(characters, 0.0, 255.0);
    return true;
}

// Returns the whole workbook stream: the globals, then the sheets in the order they were added.
// Readers expect the records in a set order, so a new one cannot go just anywhere.
QByteArray Workbook::biffStream() const
{
    QVector<Sheet> sheets = m_sheets;
    if (sheets.isEmpty()) { // a workbook has at least one sheet
        Sheet s;
        s.name = QStringLiteral("Sheet1");
        sheets.append(s);
    }

    // The texts of every sheet have to be numbered before the globals are written, because the
    // table goes out there, ahead of the sheets, and starts with its counts.
    SharedStrings sst;
    QVector<QMap<int, QMap<int, int>>> sstIndex(sheets.size()); // text cell -> string number
    for (int i = 0; i < sheets.size(); ++i) {
        for (auto r = sheets[i].rows.cbegin(); r != sheets[i].rows.cend(); ++r)
            for (auto c = r->cbegin(); c != r->cend(); ++c)
                if (!c->number)
                    sstIndex[i][r.key()][c.key()] = sst.add(c->text);
    }

    // --- workbook globals ---------------------------------------------------
    Stream g;
    g.record(R_BOF, bof(0x0005));
    g.u16Record(R_INTERFACEHDR, 0x04B0);
    g.u16Record(R_MMS, 0);
    g.record(R_INTERFACEEND, QByteArray());
    {
        Bytes w;
        const QString user = QStringLiteral("Pranasuite");
        w.u16(int(user.size()));
        w.u8(0);
        w.data += user.toLatin1();
        // The field has a fixed length of 112 bytes: 3 for length and flag, 10 for the name, and
        // 99 spaces.
        w.data += QByteArray(112 - w.size(), ' ');
        g.record(R_WRITEACCESS, w);
    }
    g.u16Record(R_CODEPAGE, 0x04B0); // UTF-16
    g.u16Record(R_DSF, 0);
    {
        Bytes t;
        for (int i = 0; i < sheets.size(); ++i)
            t.u16(i + 1);
        g.record(R_TABID, t);
    }
    g.u16Record(R_FNGROUPCOUNT, 0x000E);
    g.u16Record(R_WINDOWPROTECT, 0);
    g.u16Record(R_PROTECT, 0);
    g.u16Record(R_PASSWORD, 0);
    g.u16Record(R_PROT4REV, 0);
    g.u16Record(R_PROT4REVPASS, 0);
    g.u16Record(R_BACKUP, 0);
    g.u16Record(R_HIDEOBJ, 0);
    {
        Bytes w;
        w.u16(0x01E0); // position and size in twips
        w.u16(0x005A);
        w.u16(0x3FCF);
        w.u16(0x2A4E);
        w.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        w.u16(0);      // active sheet
        w.u16(0);      // first visible tab
        w.u16(1);      // selected tabs
        w.u16(0x0258); // tab bar width
        g.record(R_WINDOW1, w);
    }
    g.u16Record(R_DATEMODE, 0);
    g.u16Record(R_PRECISION, 1);
    g.u16Record(R_REFRESHALL, 0);
    g.u16Record(R_BOOKBOOL, 0);
    // Font 4 does not exist in this format: four records are fonts 0-3.
    g.record(R_FONT, font(false));
    // Second among the font records and so font 1, the one the bold cell format names.
    g.record(R_FONT, font(true));
    g.record(R_FONT, font(false));
    g.record(R_FONT, font(false));
    // This record and the 14 of the loop take numbers 0 to 14. One more or fewer would shift the
    // cell formats away from the numbers xfOf returns.
    g.record(R_XF, xf(0, 0, true, 0x00));
    for (int i = 1; i < 15; ++i)
        g.record(R_XF, xf(0, 0, true, 0xF4));
    g.record(R_XF, xf(0, 0, false, 0x00)); // 15: default cell format
    g.record(R_XF, xf(1, 0, false, 0x08)); // 16: bold
    g.record(R_XF, xf(0, 1, false, 0x04)); // 17: "0"
    g.record(R_XF, xf(0, 2, false, 0x04)); // 18: "0.00"
    {
        Bytes s;
        s.u16(0x8000); // built-in style on format 0
        s.u8(0);       // "Normal"
        s.u8(0xFF);
        g.record(R_STYLE, s);
    }
    QVector<int> sheetPosAt;
    for (const Sheet &sh : sheets) {
        Bytes b;
        // The record is not written yet, so its data will start 4 bytes past the current end,
        // after the header. The position field is the first thing in that data.
        sheetPosAt << g.pos() + 4;
        b.u32(0); // stream position of the sheet's BOF, set below
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.u8(int(sh.name.size()));
        b.u8(1);
        b.utf16(sh.name);
        g.record(R_BOUNDSHEET, b);
    }
    {
        Bytes c;
        c.u16(86); // user interface: China
        c.u16(86); // system settings: China
        g.record(R_COUNTRY, c);
    }
    // Goes into the globals stream directly, whose positions are also those of the finished
    // stream, as nothing precedes it.
    sst.write(g);
    g.record(R_EOF, QByteArray());

    // --- worksheets -------------------------------------------------------------
    QByteArray out = g.out;
    for (int i = 0; i < sheets.size(); ++i) {
        const Sheet &sh = sheets[i];
        // The sheet is appended at the present end of out, so its BOF will stand exactly here. The
        // offsets noted in the globals still hold, because out began as a copy of them.
        putU32(out, sheetPosAt[i], quint32(out.size()));
        Stream w;
        w.record(R_BOF, bof(0x0010));
        w.u16Record(R_CALCMODE, 1);
        w.u16Record(R_CALCCOUNT, 100);
        w.u16Record(R_REFMODE, 1);
        w.u16Record(R_ITERATION, 0);
        {
            Bytes d;
            d.f64(0.001);
            w.record(R_DELTA, d);
        }
        w.u16Record(R_SAVERECALC, 1);
        w.u16Record(R_PRINTHEADERS, 0);
        w.u16Record(R_PRINTGRIDLINES, 0);
        w.u16Record(R_GRIDSET, 1);
        {
            Bytes gu;
            gu.zeros(8);
            w.record(R_GUTS, gu);
        }
        {
            Bytes d;
            d.u16(0);
            d.u16(0x00FF);
            w.record(R_DEFAULTROWHEIGHT, d);
        }
        w.u16Record(R_WSBOOL, 0x04C1);
        w.u16Record(R_DEFCOLWIDTH, 8);
        // One record per column with a width of its own: the first and last column of the range
        // are the same.
        for (auto it = sh.widths.cbegin(); it != sh.widths.cend(); ++it) {
            Bytes c;
            c.u16(it.key());
            c.u16(it.key());
            // Adding a half rounds to the nearest 1/256: a width of 12.5 becomes 3200.
            c.u16(int(it.value() * 256 + 0.5) & 0xFFFF);
            c.u16(XfNormal);
            c.u16(0);
            c.u16(0);
            w.record(R_COLINFO, c);
        }
        // These starting values describe a sheet without cells: with the + 1 below, both ends of
        // the row range come to 0, and the same holds for the columns once firstCol is reset.
        int firstRow = 0, lastRow = -1, firstCol = MaxColumns, lastCol = -1;
        if (!sh.rows.isEmpty()) {
            firstRow = sh.rows.firstKey();
            lastRow = sh.rows.lastKey();
            for (const auto &r : sh.rows) {
                // Rows emptied by setText are still in the map, and an empty map has no first or
                // last key to ask for.
                if (r.isEmpty())
                    continue;
                firstCol = std::min(firstCol, r.firstKey());
                lastCol = std::max(lastCol, r.lastKey());
            }
        }
        if (lastCol < 0)
            firstCol = 0;
        {
            // Ends are one past the last used row and column: with texts in B3 and D10 the record
            // holds rows 2 to 10 and columns 1 to 4.
            Bytes d;
            d.u32(quint32(firstRow));
            d.u32(quint32(lastRow + 1));
            d.u16(firstCol);
            d.u16(lastCol + 1);
            d.u16(0);
            w.record(R_DIMENSIONS, d);
        }
        // Rows go in blocks of 32: the row records of a block, then its cells.
        const QList<int> rowNumbers = sh.rows.keys();
        // The keys come in ascending order, so the rows of a block lie side by side. Blocks go by
        // row number, not by count: rows 0, 31 and 32 make two blocks, the second holding only row
        // 32. Row b itself matches its block, so e moves on at least once and the loop ends.
        for (int b = 0; b < rowNumbers.size();) {
            const int blockStart = rowNumbers[b] / 32;
            int e = b;
            while (e < rowNumbers.size() && rowNumbers[e] / 32 == blockStart)
                ++e;
            for (int k = b; k < e; ++k) {
                const auto &cells = sh.rows[rowNumbers[k]];
                Bytes r;
                r.u16(rowNumbers[k]);
                // The first used column and one past the last; a row without cells gives 0 for
                // both.
                r.u16(cells.isEmpty() ? 0 : cells.firstKey());
                r.u16(cells.isEmpty() ? 0 : cells.lastKey() + 1);
                r.u16(0x00FF); // default height
                r.u16(0);
                r.u16(0);
                r.u32(0x000F0100);
                w.record(R_ROW, r);
            }
            for (int k = b; k < e; ++k) {
                const int row = rowNumbers[k];
                const auto &cells = sh.rows[row];
                for (auto c = cells.cbegin(); c != cells.cend(); ++c) {
                    Bytes d;
                    d.u16(row);
                    d.u16(c.key());
                    d.u16(xfOf(c->style));
                    if (c->number) {
                        d.f64(c->value);
                        w.record(R_NUMBER, d);
                    } else {
                        // The number is there for each text cell, because the pass that filled
                        // sstIndex went over this same copy of the sheets.
                        d.u32(quint32(sstIndex[i][row][c.key()]));
                        w.record(R_LABELSST, d);
                    }
                }
            }
            b = e;
        }
        {
            Bytes d;
            d.u16(i == 0 ? 0x06B6 : 0x00B6); // grid lines, headers, zeros, outline; the first sheet selected
            d.u16(0);
            d.u16(0);
            d.u32(0x40); // grid line colour: automatic
            d.u16(0);
            d.u16(0);
            d.u32(0);
            w.record(R_WINDOW2, d);
        }
        w.record(R_EOF, QByteArray());
        out += w.out;
    }
    return out;
}

// "Workbook" is the stream name under which Excel looks for BIFF8 data.
QByteArray Workbook::toXls() const
{
    return compoundFile(QStringLiteral("Workbook"), biffStream());
}

// QSaveFile writes to a temporary file and puts it in place of the target only at commit, so when
// opening or writing fails, a file already at the path stays as it was.
bool Workbook::save(const QString &path, QString *error) const
{
    const QByteArray data = toXls();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Lays out a compound file with a single stream: a 512-byte header, then the sectors of the
// stream, the directory, the FAT and, for large files, the DIFAT. Sector numbers start after the
// header, so sector n lies at byte (n + 1) * 512 and the stream begins at sector 0.
QByteArray compoundFile(const QString &streamName, const QByteArray &streamIn)
{
    constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC;
    constexpr int SectorSize = 512, MiniCutoff = 4096, HeaderDifat = 109;

    QByteArray stream = streamIn;
    // A stream under 4096 bytes would belong in the mini stream, which is not written here. A
    // short one is therefore declared as 4096 bytes and filled with zeros: 1000 bytes take 8
    // sectors. A stream of 5000 keeps its size and is padded to 10 sectors.
    const quint32 streamSize = quint32(std::max<qsizetype>(stream.size(), MiniCutoff));
    stream.resize(((streamSize + SectorSize - 1) / SectorSize) * SectorSize, '\0');
    const int streamSectors = int(stream.size() / SectorSize);

    // Sectors: the stream, one directory sector, the FAT, the DIFAT.
    const int dirSector = streamSectors;
    int fat = 1, difat = 0;
    // The FAT also covers its own sectors and those of the DIFAT, so the counts are raised until
    // they agree. With 127 stream sectors the total is 129, which needs a second FAT sector; the
    // total of 130 then still fits two.
    for (;;) {
        const int total = streamSectors + 1 + fat + difat;
        const int needFat = (total + 127) / 128;
        // The header lists the first 109 FAT sectors; a DIFAT sector lists 127 more and links to
        // the next with its last entry. 110 FAT sectors thus need one.
        const int needDifat = needFat > HeaderDifat ? (needFat - HeaderDifat + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    const int firstFat = dirSector + 1;
    const int firstDifat = firstFat + fat;

    // Entry n names the sector that follows sector n in its chain. The table is a whole number of
    // sectors long, and entries past the end of the file stay marked free.
    QVector<quint32> table(fat * 128, FreeSect);
    for (int i = 0; i < streamSectors; ++i)
        table[i] = i + 1 < streamSectors ? quint32(i + 1) : EndOfChain;
    table[dirSector] = EndOfChain;
    for (int i = 0; i < fat; ++i)
        table[firstFat + i] = FatSect;
    for (int i = 0; i < difat; ++i)
        table[firstDifat + i] = DifSect;

    Bytes h;
    h.data += QByteArray::fromHex("D0CF11E0A1B11AE1");
    h.zeros(16);     // class id
    h.u16(0x003E);   // minor version
    h.u16(0x0003);   // major version: 512-byte sectors
    h.u16(0xFFFE);   // little-endian
    h.u16(9);        // sector size 2^9
    h.u16(6);        // mini sector size 2^6
    h.zeros(6);
    h.u32(0);        // directory sectors (always 0 in version 3)
    h.u32(quint32(fat));
    h.u32(quint32(dirSector));
    h.u32(0);        // transactions
    h.u32(MiniCutoff);
    h.u32(EndOfChain); // no mini FAT
    h.u32(0);
    h.u32(difat ? quint32(firstDifat) : EndOfChain);
    h.u32(quint32(difat));
    // 76 bytes are written so far; 109 entries of 4 bytes bring the header to exactly 512. Unused
    // entries are marked free.
    for (int i = 0; i < HeaderDifat; ++i)
        h.u32(i < fat ? quint32(firstFat + i) : FreeSect);
    Q_ASSERT(h.size() == SectorSize);

    // Appends one directory entry of 128 bytes, so four of them fill the directory sector.
    auto dirEntry = [](Bytes &d, const QString &name, int type, quint32 child, quint32 start, quint32 size) {
        const int at = d.size();
        d.utf16(name);
        // Measured from the start of this entry, as d already holds the earlier ones.
        d.zeros(64 - (d.size() - at));
        // Length in bytes with the terminating zero: 18 for "Workbook". Cutting the stream's name
        // to 31 characters leaves room for that zero in the 64 bytes.
        d.u16(name.isEmpty() ? 0 : int(name.size() + 1) * 2);
        d.u8(type);
        d.u8(type ? 1 : 0); // black
        d.u32(0xFFFFFFFF);  // left sibling
        d.u32(0xFFFFFFFF);  // right sibling
        d.u32(child);
        d.zeros(16);        // class id
        d.u32(0);           // state
        d.zeros(16);        // creation and modification times
        d.u32(start);
        d.u32(size);
        d.u32(0);
    };
    Bytes dir;
    // The root points to entry 1, the stream, as its child. It has no sectors of its own, since
    // there is no mini stream.
    dirEntry(dir, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    dirEntry(dir, streamName.left(31), 2, 0xFFFFFFFF, 0, streamSize);
    // Two unused entries fill up the sector.
    dirEntry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);
    dirEntry(dir, QString(), 0, 0xFFFFFFFF, 0, 0);
    Q_ASSERT(dir.size() == SectorSize);

    QByteArray out = h.data;
    out.reserve(SectorSize * (1 + streamSectors + 1 + fat + difat));
    out += stream;
    out += dir.data;
    Bytes fatBytes;
    for (quint32 v : table)
        fatBytes.u32(v);
    out += fatBytes.data;
    // Carries on where the header's list stopped: the first entry of the first sector is FAT
    // sector number 109, counted from 0. The loop does not run while the header has room for the
    // whole list.
    for (int i = 0; i < difat; ++i) {
        Bytes d;
        for (int k = 0; k < 127; ++k) {
            const int n = HeaderDifat + i * 127 + k;
            d.u32(n < fat ? quint32(firstFat + n) : FreeSect);
        }
        d.u32(i + 1 < difat ? quint32(firstDifat + i + 1) : EndOfChain);
        out += d.data;
    }
    return out;
}

} // namespace xls
