// The spreadsheet reader on files of both kinds made here: texts, numbers
// as their shortest text, gaps, the first sheet only, and files it cannot
// read.

#include "platform/base/xls/SpreadsheetReader.h"
#include "tests/support/SheetFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Checks that .xls and .xlsx files give the same cell texts, and that files which are no workbook
// are refused. The good files are written by the test's own helpers from one table of rows, then
// read back through readFirstSheet and compared cell by cell. The number format is tested on its
// own first, since cells with numbers are compared as text. All files go into one temporary
// folder, and each case uses its own file names, so the order of the cases does not matter.
class TstSpreadsheet : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1001.0 << "1001";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("fraction") << 12.5 << "12.5";
        // 0.1 has no exact binary form; the shortest text that still means the same double is
        // expected, not a long row of digits.
        QTest::newRow("binary fraction") << 0.1 << "0.1";
        // Long codes are often stored as numbers. They must keep all twelve digits and not turn
        // into exponent form.
        QTest::newRow("long number") << 690123456789.0 << "690123456789";
    }
    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(xls::numberText(value), text);
    }

    void bothKinds_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void bothKinds()
    {
        QFETCH(QString, suffix);
        // Row 2 has a gap in the middle, row 3 is empty, and row 4 has a value only in its fourth
        // column. Later cells must keep their place in spite of these gaps.
        const SheetRows rows = {
            {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("销售单价")},
            {1001, QStringLiteral("矿泉水 & <冰>"), 3.5},
            {QStringLiteral("A-02"), QVariant(), QStringLiteral("abc")},
            {},
            {QVariant(), QVariant(), QVariant(), 7},
        };
        // The kind is told by the content: a misleading name still reads.
        const QString path = dir.filePath(QStringLiteral("goods-%1.bin").arg(suffix));
        QString error;
        QVERIFY2(suffix == QLatin1String("xls") ? writeXls(path, rows, &error) : writeXlsx(path, rows, &error), qPrintable(error));
        xls::Sheet sheet;
        QVERIFY2(xls::readFirstSheet(path, &sheet, &error), qPrintable(error));
        QCOMPARE(sheet.cell(0, 0), QStringLiteral("商品编码"));
        QCOMPARE(sheet.cell(0, 2), QStringLiteral("销售单价"));
        QCOMPARE(sheet.cell(1, 0), QStringLiteral("1001"));
        // These characters have to be escaped in the XML of an .xlsx file and must come back
        // unchanged.
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("矿泉水 & <冰>"));
        QCOMPARE(sheet.cell(1, 2), QStringLiteral("3.5"));
        QCOMPARE(sheet.cell(2, 1), QString());
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("abc"));
        QCOMPARE(sheet.cell(3, 0), QString());
        QCOMPARE(sheet.cell(4, 3), QStringLiteral("7"));
        // The empty row counts too, because a filled one follows it.
        QCOMPARE(sheet.rowCount(), 5);
        // Asking outside the sheet gives an empty text, so callers need no range check.
        QCOMPARE(sheet.cell(99, 99), QString());
    }

    void unreadableFiles()
    {
        xls::Sheet sheet;
        QString error;
        QVERIFY(!xls::readFirstSheet(dir.filePath(QStringLiteral("missing.xls")), &sheet, &error));
        QVERIFY(!error.isEmpty());

        const QString text = dir.filePath(QStringLiteral("text.xls"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Plain text under an .xls name: the content decides, so the name does not help.
        f.write("Goods_ID,Goods_Mc\n");
        f.close();
        QVERIFY(!xls::readFirstSheet(text, &sheet, &error));
        QCOMPARE(error, QStringLiteral("不是Excel文件"));

        // A zip archive that is no workbook.
        const QString zip = dir.filePath(QStringLiteral("broken.xlsx"));
        QFile z(zip);
        QVERIFY(z.open(QIODevice::WriteOnly));
        // Starts with the signature of a zip file, so it gets past the check of the file kind and
        // fails only when the archive is opened.
        z.write("PK\x03\x04 not really a zip");
        z.close();
        QVERIFY(!xls::readFirstSheet(zip, &sheet, &error));
        // After a failed read the sheet holds no rows.
        QCOMPARE(sheet.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
