// The receipt-printer primitives: settings, titles, footers, feeds, the
// bit-image document of a picture and the frame of one receipt job.

#include "core/public/AppPaths.h"
#include "core/receipts/PrintBmp.h"
#include "core/receipts/U_Print.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QImage>
#include <QtTest>

namespace {

// Expected indent of a title. Zero gives an empty array, which suits titles too long to be
// indented.
QByteArray sp(int n) { return QByteArray(n, ' '); }

// A 384x50 picture: columns 0-191 black, 192-383 white (edges on JPEG
// block boundaries, so compression keeps every pixel on its side).
QImage halfBlack(int w = 384, int h = 50)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the white half has to be painted as well.
    img.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

} // namespace

// Tests the building blocks one by one on a local recorder, then whole jobs through PrintXpReceipt
// on the shared one. Settings go through a real ini file in a temporary directory, and messages
// end up in sink.
class TstReceiptsPrimitives : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;
    RecordingRawPrinter printer;

    IniFile ini() const { return IniFile(apppaths::sysSetupIni()); }
    void setXp(const QString &key, const QString &value) { QVERIFY(ini().writeString(QStringLiteral("xp"), key, value)); }

private Q_SLOTS:
    void initTestCase()
    {
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        rawprint::useRecorder(&printer);
    }
    // No key is preset, not even the printer name, so a test sees the defaults for whatever it
    // does not write itself.
    void init()
    {
        QFile::remove(apppaths::sysSetupIni());
        sink.clear();
        printer.clear();
    }
    void cleanupTestCase()
    {
        rawprint::setFactory({});
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // The first title is centred in 16 columns and the second in 32, with half columns rounded up:
    // 15 bytes give (16 - 15) / 2 = 0.5, so 1, and (32 - 15) / 2 = 8.5, so 9. Longer titles get
    // indent 0 and are not cut. An indent of -1 means that nothing is written.
    void titles_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("firstIndent");
        QTest::addColumn<int>("secondIndent");
        QTest::newRow("empty") << 0 << -1 << -1;
        QTest::newRow("10 bytes") << 10 << 3 << 11;
        QTest::newRow("15 bytes") << 15 << 1 << 9;
        QTest::newRow("16 bytes") << 16 << 0 << 8;
        QTest::newRow("31 bytes") << 31 << 0 << 1;
        QTest::newRow("32 bytes") << 32 << 0 << 0;
    }
    void titles()
    {
        QFETCH(int, length);
        QFETCH(int, firstIndent);
        QFETCH(int, secondIndent);
        const QByteArray title(length, 'T');
        RecordingRawPrinter p;
        QVERIFY(p.open(QStringLiteral("X")));
        p.beginDoc(QStringLiteral("POS_Print"));
        // One title per call, the other left empty, so each is seen to work alone and an empty one
        // to add no bytes.
        Print_Bt(p, title, QByteArray());
        Print_Bt(p, QByteArray(), title);
        p.endDoc();
        QByteArray expected;
        // Only the first title is wrapped in commands: ESC ! 0x30 switches to double width and
        // height, which is why it has 16 columns, and ESC ! 0x00 switches back after the line
        // feed.
        if (firstIndent >= 0)
            expected += QByteArray("\x1B\x21\x30", 3) + sp(firstIndent) + title + '\n' + QByteArray("\x1B\x21\x00", 3);
        if (secondIndent >= 0)
            expected += sp(secondIndent) + title + '\n';
        QCOMPARE(p.jobs().value(0).data, expected);
    }

    // Centring must count bytes, as a Chinese character takes two columns. Four characters are 8
    // bytes, so the indents are (16 - 8) / 2 = 4 and (32 - 8) / 2 = 12. Counting characters would
    // give 6 and 14.
    void chineseTitleCountsGbkBytes()
    {
        RecordingRawPrinter p;
        QVERIFY(p.open(QStringLiteral("X")));
        p.beginDoc(QStringLiteral("POS_Print"));
        const QByteArray bt = gbk::toAnsi(QStringLiteral("健身会所")); // 8 bytes
        Print_Bt(p, bt, bt);
        QCOMPARE(p.jobs()[0].data, QByteArray("\x1B\x21\x30", 3) + sp(4) + bt + "\n" + QByteArray("\x1B\x21\x00", 3) + sp(12) + bt + "\n");
    }

    void settingsDefaultsAndValues()
    {
        TPrint_Record r;
        // Starts from values that differ from the defaults, so the checks prove that
        // Get_Print_Record assigns these fields even when the keys are missing.
        r.fs = 99;
        r.XP_KH = 99;
        r.qx = false;
        Get_Print_Record(r);
        QCOMPARE(r.fs, 1);
        QCOMPARE(r.XP_KH, 8);
        QVERIFY(r.qx);
        QVERIFY(!r.P_lxdh);
        QVERIFY(!r.XP_Image1);
        QVERIFY(!r.XP_Image2);
        QVERIFY(r.P_Name.isEmpty());

        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        setXp(QStringLiteral("fs"), QStringLiteral("3"));
        setXp(QStringLiteral("kh"), QStringLiteral("10"));
        setXp(QStringLiteral("qx"), QStringLiteral("0"));
        setXp(QStringLiteral("CheckBox_Dylxdh"), QStringLiteral("1"));
        setXp(QStringLiteral("CheckBox_Image1"), QStringLiteral("1")); // the tick alone does not print a logo
        // A path without its tick is enough to switch the second picture on. Reading the settings
        // does not require the file to exist.
        setXp(QStringLiteral("AdvEdit_Image2"), QStringLiteral("/x/qr.bmp"));
        Get_Print_Record(r);
        QCOMPARE(r.P_Name, QStringLiteral("POS58"));
        QCOMPARE(r.fs, 3);
        QCOMPARE(r.XP_KH, 10);
        QVERIFY(!r.qx);
        QVERIFY(r.P_lxdh);
        QVERIFY(!r.XP_Image1);
        QVERIFY(r.XP_Image2);
        QCOMPARE(r.Image_Str2, QStringLiteral("/x/qr.bmp"));

        // Text that is not a number raises ReceiptError. The default of 1 is only for a missing
        // key.
        setXp(QStringLiteral("fs"), QStringLiteral("zwei"));
        QVERIFY_THROWS_EXCEPTION(ReceiptError, Get_Print_Record(r));
    }

    void feedsAndFooters()
    {
        RecordingRawPrinter p;
        QVERIFY(p.open(QStringLiteral("X")));
        p.beginDoc(QStringLiteral("POS_Print"));
        Print_kh(p, 0);
        Print_kh(p, -2);
        // Checked before the next call because writeCount() keeps adding up. Zero and negative
        // feeds must write nothing.
        QCOMPARE(p.writeCount(), 0);
        Print_kh(p, 3);
        QCOMPARE(p.writeCount(), 3); // one one-byte write per feed
        // An empty footer line is skipped altogether and leaves no blank line, whichever of the
        // two it is.
        Print_Jz(p, QString(), QStringLiteral("谢谢惠顾"));
        Print_Jz(p, QStringLiteral("A"), QString());
        QCOMPARE(p.jobs()[0].data, QByteArray("\n\n\n") + gbk::toAnsi(QStringLiteral("谢谢惠顾")) + "\nA\n");
    }

    // The two halves follow from weights of 0.59 for green and 0.11 for blue: 103.84 + 22.66 =
    // 126.5 and 105.61 + 21.89 = 127.5. Rounding to even matters for the first, as 127 would
    // already count as white.
    void luminanceRoundsHalfToEven()
    {
        QCOMPARE(TPosPrintBmp::luminance(127, 127, 127), 127);
        QCOMPARE(TPosPrintBmp::luminance(0, 176, 206), 126); // 126.5
        QCOMPARE(TPosPrintBmp::luminance(0, 179, 199), 128); // 127.5
        QCOMPARE(TPosPrintBmp::luminance(255, 255, 255), 255);
    }

    void thresholdOnABitmap()
    {
        // One row: 127 grey (white), 126 grey (black), 126.5 (black), 127.5 (white).
        QImage img(4, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, qRgb(127, 127, 127));
        img.setPixel(1, 0, qRgb(126, 126, 126));
        img.setPixel(2, 0, qRgb(0, 176, 206));
        img.setPixel(3, 0, qRgb(0, 179, 199));
        const QString path = tmp.filePath(QStringLiteral("grey.bmp"));
        // BMP keeps the pixel values exact. JPEG could shift a grey across the threshold.
        QVERIFY(img.save(path, "BMP"));
        TPosPrintBmp bmp(path);
        const TData d = bmp.GetBitmapData(path);
        QCOMPARE(d.Width, 4);
        QCOMPARE(d.Height, 1);
        // True means a black dot, that is, a luminance below 127.
        QCOMPARE(d.Dots, (QVector<bool>{false, true, true, false}));
        // One band: 1B 40 0A 1B 33 18 1B 2A 21 04 00, 4 columns x 3 bytes, 1B 33 1E 0A.
        const QByteArray doc = bmp.GetDocument();
        // Six bytes of preamble, five of band header, 4 x 3 of column data and four of trailer
        // make 27.
        QCOMPARE(bmp.FLen, 6 + 5 + 12 + 4);
        // The top row is the highest bit of a column's first byte, so a black dot in row 0 gives
        // 80 00 00. The explicit length is needed because the literal contains zero bytes.
        QCOMPARE(doc, QByteArray("\x1B\x40\x0A\x1B\x33\x18\x1B\x2A\x21\x04\x00"
                                 "\x00\x00\x00\x80\x00\x00\x80\x00\x00\x00\x00\x00"
                                 "\x1B\x33\x1E\x0A", 27));
    }

    void jpegDocumentOf384By50()
    {
        // The upper-case extension is intended: it must select the JPEG decoder just as ".jpg"
        // does.
        const QString path = tmp.filePath(QStringLiteral("logo.JPG"));
        QVERIFY(halfBlack().save(path, "JPEG", 100));
        TPosPrintBmp bmp(path);
        const QByteArray doc = bmp.GetDocument();
        // 50 rows need three bands of 24. Each has 5 + 3 x 384 = 1157 bytes, two line feeds
        // separate them, and with preamble and trailer that is 6 + 3471 + 2 + 4 = 3483.
        QCOMPARE(doc.size(), 3483);
        QCOMPARE(bmp.FLen, 3483);
        QCOMPARE(doc.left(6), QByteArray("\x1B\x40\x0A\x1B\x33\x18"));
        // The last two bytes are the width, low byte first: 384 is 0x0180, so 80 01.
        const QByteArray header("\x1B\x2A\x21\x80\x01", 5);
        const int band = 5 + 3 * 384;
        for (int b = 0; b < 3; ++b) {
            // Bands start at 6, 1164 and 2322, the extra byte being the line feed between them.
            // The last band has none of its own and is ended by the trailer.
            const int at = 6 + b * (band + 1);
            QCOMPARE(doc.mid(at, 5), header);
            if (b < 2)
                QCOMPARE(doc.at(at + band), '\n');
        }
        QCOMPARE(doc.right(4), QByteArray("\x1B\x33\x1E\x0A"));
        // Full bands: a black column is FF FF FF, a white one 00 00 00.
        const int first = 6 + 5;
        QCOMPARE(doc.mid(first, 3), QByteArray("\xFF\xFF\xFF"));
        QCOMPARE(doc.mid(first + 3 * 383, 3), QByteArray(3, '\0'));
        // Last band: rows 48 and 49 are the picture, rows 50-71 are white.
        const int last = 6 + 2 * (band + 1) + 5;
        // Rows 48 and 49 fill the two highest bits of the first byte, which gives C0. The padding
        // below the picture must stay white, or a black bar would be printed.
        QCOMPARE(doc.mid(last, 3), QByteArray("\xC0\x00\x00", 3));
        QCOMPARE(doc.mid(last + 3 * 200, 3), QByteArray(3, '\0'));
    }

    void extensionDecidesTheDecoder()
    {
        // JPEG data named ".jpeg" is read as a Windows bitmap, and fails.
        const QString jpeg = tmp.filePath(QStringLiteral("logo.jpeg"));
        QVERIFY(halfBlack(16, 8).save(jpeg, "JPEG"));
        TPosPrintBmp bad(jpeg);
        QVERIFY_THROWS_EXCEPTION(PrintBmpError, bad.GetDocument());
        const QString lower = tmp.filePath(QStringLiteral("logo.jpg"));
        QVERIFY(halfBlack(16, 8).save(lower, "JPEG", 100));
        TPosPrintBmp ok(lower);
        QCOMPARE(ok.GetBitmapData(lower).Width, 16);
        // The constructor accepts a path that does not exist. The error comes only when the
        // document is requested.
        TPosPrintBmp missing(tmp.filePath(QStringLiteral("none.bmp")));
        QVERIFY_THROWS_EXCEPTION(PrintBmpError, missing.GetDocument());
    }

    void threeCopiesInOneJob()
    {
        const QString logo = tmp.filePath(QStringLiteral("l.bmp"));
        const QString qr = tmp.filePath(QStringLiteral("q.bmp"));
        QVERIFY(halfBlack(8, 4).save(logo, "BMP"));
        // 30 rows are more than one band of 24, so this picture also takes a multi-band document
        // through the job.
        QVERIFY(halfBlack(4, 30).save(qr, "BMP"));
        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        setXp(QStringLiteral("fs"), QStringLiteral("3"));
        setXp(QStringLiteral("bt1"), QStringLiteral("健身"));
        setXp(QStringLiteral("bt2"), QStringLiteral("欢迎"));
        setXp(QStringLiteral("jz1"), QStringLiteral("谢谢"));
        setXp(QStringLiteral("AdvEdit_Image1"), logo);
        setXp(QStringLiteral("AdvEdit_Image2"), qr);
        // With -1 the number of copies comes from fs, here 3. The callback supplies only the body,
        // and the frame around it comes from the settings.
        QVERIFY(PrintXpReceipt(-1, [](XpWriter &w) { w.line(QStringLiteral("正文")); }));
        QCOMPARE(printer.jobs().size(), 1);
        const RecordedRawJob job = printer.jobs()[0];
        QCOMPARE(job.printer, QStringLiteral("POS58"));
        QCOMPARE(job.docName, QStringLiteral("POS_Print"));
        QVERIFY(job.ended);
        TPosPrintBmp l(logo), q(qr);
        // Order within a copy: first picture, both titles, body, footer, second picture, feeds.
        // The picture bytes come from the class under test, so this checks the frame and not the
        // pixels. The indents are (16 - 4) / 2 = 6 and (32 - 4) / 2 = 14, and the eight feeds are
        // the default for the missing kh.
        const QByteArray copy = l.GetDocument() + QByteArray("\x1B\x21\x30", 3) + sp(6) + gbk::toAnsi(QStringLiteral("健身")) + "\n"
                                + QByteArray("\x1B\x21\x00", 3) + sp(14) + gbk::toAnsi(QStringLiteral("欢迎")) + "\n"
                                + gbk::toAnsi(QStringLiteral("正文\n谢谢\n")) + q.GetDocument() + QByteArray(8, '\n');
        QCOMPARE(job.data, copy + copy + copy);
        QCOMPARE(sink.count(), 0);
    }

    // Zero copies still open and end a job, but neither the body nor the closing feeds are written
    // to it.
    void zeroCopiesGiveAnEmptyDocument()
    {
        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        setXp(QStringLiteral("fs"), QStringLiteral("0"));
        PrintXpReceipt(-1, [](XpWriter &w) { w.line(QStringLiteral("x")); });
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(printer.jobs()[0].ended);
        QVERIFY(printer.jobs()[0].data.isEmpty());
    }

    void printerThatCannotBeOpened()
    {
        // This recorder knows only the listed printer, so opening "Gone" fails.
        RecordingRawPrinter only({QStringLiteral("POS58")});
        rawprint::useRecorder(&only);
        setXp(QStringLiteral("Print_Name"), QStringLiteral("Gone"));
        QVERIFY(!PrintXpReceipt(-1, [](XpWriter &w) { w.line(QStringLiteral("x")); }));
        QVERIFY(only.jobs().isEmpty());
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("打印失败:打印机驱动出错")});
        QCOMPARE(sink.last().icon, MsgIcon::None);
        // The shared recorder has to be back in place before the local one goes out of scope, as
        // later tests print through it.
        rawprint::useRecorder(&printer);
    }

    void unreadablePictureCancelsTheJob()
    {
        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        setXp(QStringLiteral("fs"), QStringLiteral("2"));
        setXp(QStringLiteral("AdvEdit_Image2"), tmp.filePath(QStringLiteral("missing.bmp")));
        int bodies = 0;
        QVERIFY(!PrintXpReceipt(-1, [&](XpWriter &w) {
            ++bodies;
            w.line(QStringLiteral("x"));
        }));
        // The second picture comes after the body, so the body has already run once when the
        // picture fails. The second copy must not start.
        QCOMPARE(bodies, 1);
        QCOMPARE(printer.jobs().size(), 1);
        // The job was already open, so it stays in the record, but as cancelled and not as ended.
        QVERIFY(printer.jobs()[0].cancelled);
        QVERIFY(!printer.jobs()[0].ended);
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("打印失败:")));
    }

    void badCopyCountPrintsNothing()
    {
        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        // The unreadable value is the feed count, while fs stays at its default. Settings are read
        // before the printer is opened, hence the open count of zero, and the message must name
        // the key.
        setXp(QStringLiteral("kh"), QStringLiteral("eight"));
        QVERIFY(!PrintXpReceipt(-1, [](XpWriter &w) { w.line(QStringLiteral("x")); }));
        QCOMPARE(printer.openCount(), 0);
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.contains(QStringLiteral("kh")));
    }
};

QTEST_MAIN(TstReceiptsPrimitives)
#include "tst_receipts_primitives.moc"
