// The .xls writer read back by an independent reader (libfreexl): texts
// (CJK, quotes, empty, very long), numbers with their formats, several
// sheets, a shared string table long enough to need CONTINUE records, and
// a file large enough that the compound file needs DIFAT sectors. A small
// record walker checks the record limits the reader would forgive.

#include "platform/base/xls/XlsWriter.h"

#include <QtTest>
#include <freexl.h>

namespace {

// Builds workbooks in memory with xls::Workbook and checks them from two sides: recordsWellFormed
// and sharedStrings read the raw bytes of biffStream, while XlsFile opens the saved file through
// libfreexl and turns its cells into QVariant. An XlsFile keeps one freexl handle from
// construction to destruction. Test h before using it, and call select before dims or cell,
// because those two answer for the active worksheet. Rows, columns and sheets count from 0.
struct XlsFile {
    const void *h = nullptr;
    explicit XlsFile(const QString &path)
    {
        // The member initialisers have run before this body, so rc can be set here although it is
        // declared further down. On failure h goes back to null, which keeps the destructor from
        // closing a handle that never opened.
        rc = freexl_open(QFile::encodeName(path).constData(), &h);
        if (rc != FREEXL_OK)
            h = nullptr;
    }
    int rc = 0;
    ~XlsFile()
    {
        if (h)
            freexl_close(h);
    }
    unsigned info(unsigned short what) const
    {
        unsigned v = 0;
        freexl_get_info(h, what, &v);
        return v;
    }
    bool select(int sheet) const { return freexl_select_active_worksheet(h, sheet) == FREEXL_OK; }
    QPair<unsigned, unsigned short> dims() const
    {
        // Both are counts, one more than the last used index: a last cell at row 3, column 4 gives
        // 4 and 5.
        unsigned rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(h, &rows, &cols);
        return {rows, cols};
    }
    QVariant cell(int r, int c) const
    {
        FreeXL_CellValue v;
        // An error gives a valid QVariant, so it cannot be mistaken for a blank cell, which gives
        // an invalid one.
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
            return QStringLiteral("<error>");
        switch (v.type) {
        // A whole number may be stored as an integer or as a double; widening it lets a test
        // compare with -7.0 without knowing which was used.
        case FREEXL_CELL_INT: return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE: return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
        case FREEXL_CELL_NULL: return QVariant();
        default: return QStringLiteral("<type %1>").arg(v.type);
        }
    }
    QString sheetName(int i) const
    {
        const char *name = nullptr;
        freexl_get_worksheet_name(h, i, &name);
        return QString::fromUtf8(name);
    }
};

// Little-endian: the bytes 09 08 give 0x0809. The casts to quint8 matter where char is signed,
// since 0xFF would otherwise widen to -1 and set every higher bit. The caller must make sure that
// at + 1 is inside the array.
quint16 rd16(const QByteArray &a, qsizetype at) { return quint8(a[at]) | quint16(quint8(a[at + 1]) << 8); }

// Walks the BIFF records; false when a record is longer than the format
// allows or a substream does not end with EOF.
bool recordsWellFormed(const QByteArray &biff, QString *why)
{
    qsizetype p = 0;
    int depth = 0;
    while (p + 4 <= biff.size()) {
        const quint16 id = rd16(biff, p), len = rd16(biff, p + 2);
        // Zeros count as padding only between substreams; inside one they are walked as an empty
        // record, so a missing EOF is still noticed.
        if (id == 0 && len == 0 && depth == 0)
            return true; // padding after the last substream
        if (len > 8224) {
            *why = QStringLiteral("record %1 has %2 bytes").arg(id, 0, 16).arg(len);
            return false;
        }
        if (id == 0x0809)
            ++depth;
        if (id == 0x000A)
            --depth;
        // Substreams may follow one another but not nest: a second BOF before the EOF makes depth
        // 2, an EOF without a BOF makes it -1.
        if (depth < 0 || depth > 1) {
            *why = QStringLiteral("unbalanced BOF/EOF at %1").arg(p);
            return false;
        }
        p += 4 + len;
    }
    if (depth != 0)
        *why = QStringLiteral("missing EOF");
    // A last record whose length runs past the data leaves p beyond the size, so a cut-off stream
    // fails here even when BOF and EOF balance.
    return depth == 0 && p == biff.size();
}


// The strings of the shared string table, joined across CONTINUE records
// (each continued piece starts with its own flags byte).
QStringList sharedStrings(const QByteArray &biff)
{
    QVector<QByteArray> parts;
    qsizetype p = 0;
    while (p + 4 <= biff.size()) {
        const quint16 id = rd16(biff, p), len = rd16(biff, p + 2);
        // A CONTINUE record belongs to the string table only once the table has begun. The pieces
        // stay separate because the reader below has to know where each one starts.
        if (id == 0x00FC || (id == 0x003C && !parts.isEmpty()))
            parts << biff.mid(p + 4, len);
        else if (!parts.isEmpty())
            break;
        p += 4 + len;
    }
    QStringList out;
    if (parts.isEmpty())
        return out;
    int part = 0;
    // The strings start after two 4-byte counters; the second, at offset 4, is the number of
    // distinct strings and drives the loop.
    qsizetype at = 8;
    const quint32 count = quint32(rd16(parts[0], 4)) | quint32(rd16(parts[0], 6)) << 16;
    for (quint32 i = 0; i < count; ++i) {
        // A string that begins exactly at the start of a CONTINUE record has its own header there
        // and no extra flags byte, hence 0 and not 1.
        if (at >= parts[part].size()) {
            ++part;
            at = 0;
        }
        int cch = rd16(parts[part], at);
        // Bit 0 chooses two bytes or one byte per character. No other flag is looked at, so the
        // table must hold plain strings without formatting runs.
        bool wide = parts[part][at + 2] & 1;
        at += 3;
        QString s;
        while (cch > 0) {
            if (at >= parts[part].size()) {
                ++part;
                // The width can change at a cut, so it is taken again from the flags byte of the
                // new piece.
                wide = parts[part][0] & 1;
                at = 1;
            }
            const QByteArray &d = parts[part];
            // Takes what is left of the string or what fits in this piece, whichever is less: with
            // 20000 wide characters to go and 8222 bytes left, n is 4111.
            const int n = std::min<qsizetype>(cch, (d.size() - at) / (wide ? 2 : 1));
            for (int k = 0; k < n; ++k)
                s += wide ? QChar(rd16(d, at + 2 * k)) : QChar(quint8(d[at + k]));
            at += n * (wide ? 2 : 1);
            cch -= n;
        }
        out << s;
    }
    return out;
}

} // namespace

class TstXls : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void textsNumbersAndSheetsReadBack()
    {
        xls::Workbook book;
        const int s0 = book.addSheet(QStringLiteral("会员列表"));
        // Contains two characters that a sheet name may not have; the name is expected back as
        // a_b_c.
        const int s1 = book.addSheet(QStringLiteral("a/b:c"));
        // The index in this list is also the column. 000123 would lose its zeros if it were
        // written as a number.
        const QStringList texts = {QStringLiteral("会员卡号"), QStringLiteral("O'Neil \"x\""), QString(),
                                   QStringLiteral("000123"), QStringLiteral("第1行\r\n第2行")};
        for (int c = 0; c < texts.size(); ++c)
            QVERIFY(book.setText(s0, 0, c, texts[c], c == 0 ? xls::Style::Bold : xls::Style::Normal));
        QVERIFY(book.setNumber(s0, 1, 0, 12.5, xls::Style::Fixed2));
        QVERIFY(book.setNumber(s0, 1, 1, -7, xls::Style::Integer));
        QVERIFY(book.setNumber(s0, 1, 2, 1e-9));
        QVERIFY(book.setText(s0, 3, 4, QStringLiteral("会员卡号"))); // the same text again, shared
        QVERIFY(book.setColumnWidth(s0, 0, 14));
        QVERIFY(book.setText(s1, 70, 9, QStringLiteral("远处")));
        // The limits are exclusive, so MaxRows and MaxColumns are the first indexes refused; sheet
        // 5 does not exist. The size check of 4 by 5 below also shows that the refused cells left
        // nothing behind.
        QVERIFY(!book.setText(s0, xls::MaxRows, 0, QStringLiteral("x")));
        QVERIFY(!book.setNumber(s0, 0, xls::MaxColumns, 1));
        QVERIFY(!book.setText(5, 0, 0, QStringLiteral("x")));

        QString why;
        QVERIFY2(recordsWellFormed(book.biffStream(), &why), qPrintable(why));
        const QString path = tmp.filePath(QStringLiteral("a.xls"));
        QVERIFY(book.save(path));

        XlsFile f(path);
        QVERIFY2(f.h, qPrintable(QString::number(f.rc)));
        QCOMPARE(f.info(FREEXL_BIFF_VERSION), unsigned(FREEXL_BIFF_VER_8));
        QCOMPARE(f.info(FREEXL_BIFF_SHEET_COUNT), 2u);
        QCOMPARE(f.info(FREEXL_BIFF_CODEPAGE), unsigned(FREEXL_BIFF_UTF16LE));
        QCOMPARE(f.info(FREEXL_BIFF_PASSWORD), unsigned(FREEXL_BIFF_PLAIN));
        QCOMPARE(f.sheetName(0), QStringLiteral("会员列表"));
        QCOMPARE(f.sheetName(1), QStringLiteral("a_b_c"));
        QVERIFY(f.select(0));
        QCOMPARE(f.dims().first, 4u);
        QCOMPARE(int(f.dims().second), 5);
        for (int c = 0; c < texts.size(); ++c)
            QCOMPARE(f.cell(0, c).toString(), texts[c]);
        QVERIFY(!f.cell(0, 2).isValid()); // the empty text is a blank cell
        QCOMPARE(f.cell(1, 0).toDouble(), 12.5);
        QCOMPARE(f.cell(1, 1).toDouble(), -7.0);
        QCOMPARE(f.cell(1, 2).toDouble(), 1e-9);
        QVERIFY(!f.cell(2, 0).isValid());
        QCOMPARE(f.cell(3, 4).toString(), QStringLiteral("会员卡号"));
        // Four non-empty texts in row 0 and one on the second sheet. The repeated card heading
        // adds no entry, nor does the empty text.
        QCOMPARE(f.info(FREEXL_BIFF_STRING_COUNT), 5u);
        QVERIFY(f.select(1));
        QCOMPARE(f.dims().first, 71u);
        QCOMPARE(f.cell(70, 9).toString(), QStringLiteral("远处"));
    }

    void stringTableSpanningContinueRecords()
    {
        // Many strings: the string table is cut into CONTINUE records, also
        // inside a string. libfreexl reads a string cut once; a string cut
        // several times (Excel allows 32767 characters) is checked with the
        // table reader of this test.
        xls::Workbook book;
        const int s = book.addSheet(QStringLiteral("S"));
        // The row number makes every text different, and r % 13 varies the length so that record
        // cuts fall at different places: row 14 ends in 'x', row 13 in empty quotes.
        auto text = [](int r) { return QStringLiteral("第%1行的文字'%2'").arg(r).arg(QString(r % 13, QLatin1Char('x'))); };
        for (int r = 1; r <= 3000; ++r)
            QVERIFY(book.setText(s, r, r % 7, text(r)));
        // 4001 characters take 8002 bytes, less than one record holds, so this string is cut at
        // most once. The different last character shows that the end survived.
        const QString cutOnce = QString(4000, QChar(0x4E2D)) + QStringLiteral("尾");
        QVERIFY(book.setText(s, 3001, 0, cutOnce));
        // At two bytes each, 20001 characters need at least five records of 8224 bytes.
        const QString cutOften = QString(20000, QChar(0x4E2E)) + QStringLiteral("尾");
        QVERIFY(book.setText(s, 3002, 0, cutOften));
        QVERIFY(book.setText(s, 3003, 0, QString(40000, QLatin1Char('y')))); // cut to the cell limit
        const QByteArray biff = book.biffStream();
        QString why;
        QVERIFY2(recordsWellFormed(biff, &why), qPrintable(why));
        const QStringList table = sharedStrings(biff);
        QCOMPARE(table.size(), 3003);
        // The table keeps the order of first use: row 1 is entry 0, and the three long strings
        // follow the 3000 short ones as entries 3000 to 3002.
        QCOMPARE(table[0], text(1));
        QCOMPARE(table[3000], cutOnce);
        QCOMPARE(table[3001], cutOften);
        QCOMPARE(table[3002], QString(xls::MaxTextLength, QLatin1Char('y')));

        xls::Workbook readable; // the same without the strings freexl cannot read
        const int t = readable.addSheet(QStringLiteral("S"));
        for (int r = 1; r <= 3000; ++r)
            readable.setText(t, r, r % 7, text(r));
        readable.setText(t, 3001, 0, cutOnce);
        const QString path = tmp.filePath(QStringLiteral("sst.xls"));
        QVERIFY(readable.save(path));
        XlsFile f(path);
        QVERIFY2(f.h, qPrintable(QString::number(f.rc)));
        QVERIFY(f.select(0));
        for (int r : {1, 2, 500, 1234, 2999, 3000})
            QCOMPARE(f.cell(r, r % 7).toString(), text(r));
        QCOMPARE(f.cell(3001, 0).toString(), cutOnce);
    }

    void largeFileUsesDifatSectors()
    {
        // Over 109 FAT sectors (about 7 MB): the FAT list continues in
        // DIFAT sectors.
        xls::Workbook book;
        const int s = book.addSheet(QStringLiteral("大表"));
        for (int r = 0; r < 60000; ++r) {
            // The row number in front keeps the texts distinct; equal ones would be shared and the
            // file would stay small.
            book.setText(s, r, 0, QStringLiteral("%1-%2").arg(r, 6, 10, QLatin1Char('0')).arg(QString(60, QChar(0x4F1A))));
            book.setNumber(s, r, 1, r * 0.25, xls::Style::Fixed2);
        }
        const QByteArray file = book.toXls();
        // The header lists 109 FAT sectors of 128 entries, each for a 512-byte sector: 109 * 128 *
        // 512 = 7143424 bytes, just under this bound of 7340032.
        QVERIFY(file.size() > 7 * 1024 * 1024);
        // Offset 0x48 of the compound file header holds the number of DIFAT sectors; its low 16
        // bits are enough here.
        const quint32 difatCount = quint8(file[0x48]) | quint32(quint8(file[0x49])) << 8;
        QVERIFY(difatCount >= 1);
        const QString path = tmp.filePath(QStringLiteral("big.xls"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closed before the reader opens the path, so that no buffered bytes are missing.
        out.close();

        XlsFile f(path);
        QVERIFY2(f.h, qPrintable(QString::number(f.rc)));
        QVERIFY(f.select(0));
        QCOMPARE(f.dims().first, 60000u);
        // The first and last rows, and those around 32, where BIFF starts a new block of rows.
        for (int r : {0, 1, 31, 32, 33, 29999, 59999}) {
            QCOMPARE(f.cell(r, 0).toString(), QStringLiteral("%1-%2").arg(r, 6, 10, QLatin1Char('0')).arg(QString(60, QChar(0x4F1A))));
            QCOMPARE(f.cell(r, 1).toDouble(), r * 0.25);
        }
    }

    void emptyWorkbookStillOpens()
    {
        const QString path = tmp.filePath(QStringLiteral("empty.xls"));
        QVERIFY(xls::Workbook().save(path));
        XlsFile f(path);
        QVERIFY2(f.h, qPrintable(QString::number(f.rc)));
        // No sheet was added, yet the file must have one, since a workbook without sheets is not
        // valid.
        QCOMPARE(f.info(FREEXL_BIFF_SHEET_COUNT), 1u);
        QVERIFY(f.select(0));
        QCOMPARE(f.dims().first, 0u);
    }

    void saveToAnUnwritablePlaceFails()
    {
        QString error;
        // The parent folders do not exist, so the file cannot be created; save has to return false
        // and fill in the error text.
        QVERIFY(!xls::Workbook().save(tmp.filePath(QStringLiteral("no/such/folder/x.xls")), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstXls)
#include "tst_xls.moc"
