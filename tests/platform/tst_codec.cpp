// Packet and value codec, and the framing, as both ends use them.

#include "platform/base/config/ProcStatus.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"
#include "platform/base/wire/PacketFrame.h"
#include "tests/support/OneCellRows.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QtTest>
#include <sys/socket.h>
#include <unistd.h>

// Test data columns hold their cells as meta-type values; the declaration lets
// packetInWireFormIsTheSamePacket_data() have a column of type Packet and QFETCH take it out
// again.
Q_DECLARE_METATYPE(Packet)

namespace {

// Gives the bare bytes of a packet, without the type number that stands before it in a value. A
// null packet becomes a CBOR null, so the "no packet" row has bytes for the readers too.
QByteArray wireOf(const Packet &p)
{
    QByteArray b;
    CborWriter w(b);
    if (p.isNull())
        w.null();
    else
        codec::writePacket(w, p);
    return b;
}

// Sets the peak resident size back to the present one and returns that;
// -1 when this system cannot.
qint64 resetPeak()
{
    // On Linux, writing 5 here sets the peak (VmHWM) back to the resident size of the moment.
    // Without that, an earlier test's higher peak would hide what the decoder under test takes.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    // QFile buffers the written byte. Closing hands it to the kernel before the figures below are
    // read.
    clear.close();
    // VmHWM is tried here because the callers read it after their work; if it is missing, they
    // must skip. The value returned is VmRSS, the baseline they subtract from the later peak.
    return procstatus::bytes("VmHWM") < 0 ? -1 : procstatus::bytes("VmRSS");
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data runs first and fills
// the table for the test of the same name, which then runs once per row.
class TstCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packetRoundTripKeepsEveryTypeAndNulls()
    {
        Packet p;
        p.fields = {{"M_Hykh", FieldType::String, 20}, {"M_Cs", FieldType::Integer, 0}, {"M_Xfje", FieldType::Float, 0},
                    {"M_Money", FieldType::Currency, 0}, {"Hylx_zt", FieldType::Boolean, 0}, {"M_Bz", FieldType::Memo, 0},
                    {"M_Image", FieldType::Blob, 0}, {"ID", FieldType::AutoInc, 0}};
        // The blob bytes ff d8 are not valid UTF-8, so they survive only if they travel as a byte
        // string. The text with an apostrophe and Chinese characters checks the opposite case.
        p.rows.append({QStringLiteral("0001"), -1, 12.75, 1234.5678, true, QStringLiteral("备注'"), QByteArray("\xff\xd8", 2), 7});
        p.rows.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        Packet back;
        QString error;
        // Going through toCbor() and fromCbor() makes the packet pass through real bytes;
        // comparing the in-memory CBOR value alone would not show what is lost in the encoding.
        QVERIFY2(codec::decodePacket(QCborValue::fromCbor(codec::encodePacket(p).toCbor()), &back, &error), qPrintable(error));
        QCOMPARE(back, p);
        // Field names are looked up without regard to case: "m_money" finds M_Money, the fourth
        // field, at index 3.
        QCOMPARE(back.fieldIndex("m_money"), 3);
    }

    void currencyTravelsAsTenThousandths()
    {
        // An amount is held as an integer count of ten-thousandths: 12.5 * 10000 = 125000. The
        // same integer is then found at position 1 of the encoded pair, after the type.
        const WireValue v = WireValue::ofCurrency(12.5);
        QCOMPARE(v.currency, qint64(125000));
        QCOMPARE(codec::encodeValue(v).toArray().at(1).toInteger(), qint64(125000));
        Packet p;
        p.fields = {{"je", FieldType::Currency, 0}};
        // As a double, 0.1 + 0.2 is 0.30000000000000004. The cell must still go out as the whole
        // number 3000, so binary noise does not reach the wire.
        p.rows = {{0.1 + 0.2}};
        QCOMPARE(codec::encodePacket(p).toMap().value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toInteger(), qint64(3000));
    }

    // Each row is a value in encoded form, mostly a pair of type and content. A 4 in front marks a
    // packet, and the middle number of a field entry is the field's type: here 1 is used for text,
    // 2 for integer and 4 for currency.
    void hostileInputIsRefusedNotCrashed_data()
    {
        QTest::addColumn<QByteArray>("cbor");
        auto enc = [](const QCborValue &v) { return v.toCbor(); };
        // One field is declared but the row brings two cells. Accepting it would break the rule
        // that a row's cells match the fields by position.
        QCborMap rowTooWide;
        rowTooWide.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 1, 10}});
        rowTooWide.insert(QStringLiteral("rows"), QCborArray{QCborArray{"x", "y"}});
        QCborMap wrongCell;
        wrongCell.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 2, 0}});
        wrongCell.insert(QStringLiteral("rows"), QCborArray{QCborArray{"text"}});
        QCborMap badType;
        badType.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 99, 0}});
        QTest::newRow("row wider than fields") << enc(QCborArray{4, rowTooWide});
        QTest::newRow("text in an integer field") << enc(QCborArray{4, wrongCell});
        QTest::newRow("unknown field type") << enc(QCborArray{4, badType});
        // Cells near the quick check's limits: the full check has the last word.
        QCborMap wideInteger;
        wideInteger.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 2, 0}});
        wideInteger.insert(QStringLiteral("rows"), QCborArray{QCborArray{qint64(1) << 40}});
        QTest::newRow("integer cell beyond 32 bits") << enc(QCborArray{4, wideInteger});
        // 2147483648 takes the same five CBOR bytes as INT32_MAX (1a 80 00 00 00 against 1a 7f ff
        // ff ff). A check on the encoded width alone lets it through; the value itself has to be
        // compared.
        QCborMap justPastInteger;
        justPastInteger.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 2, 0}});
        justPastInteger.insert(QStringLiteral("rows"), QCborArray{QCborArray{qint64(INT32_MAX) + 1}});
        QTest::newRow("integer cell one past 32 signed bits") << enc(QCborArray{4, justPastInteger});
        // Currency cells are integers on the wire, so 0.5 is the wrong kind of item even though it
        // would make a sensible amount.
        QCborMap fractionInCurrency;
        fractionInCurrency.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 4, 0}});
        fractionInCurrency.insert(QStringLiteral("rows"), QCborArray{QCborArray{0.5}});
        QTest::newRow("a fraction where an amount's integer goes") << enc(QCborArray{4, fractionInCurrency});
        // A QByteArray becomes a CBOR byte string, not a text string. The content "x" would be
        // valid text, so the refusal must come from the item's kind.
        QCborMap bytesInText;
        bytesInText.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 1, 10}});
        bytesInText.insert(QStringLiteral("rows"), QCborArray{QCborArray{QByteArray("x")}});
        QTest::newRow("bytes in a text field") << enc(QCborArray{4, bytesInText});
        QCborMap rowsFirst; // rows met before their fields are checked once the fields have come
        rowsFirst.insert(QStringLiteral("rows"), QCborArray{QCborArray{"text"}});
        rowsFirst.insert(QStringLiteral("fields"), QCborArray{QCborArray{"a", 2, 0}});
        QTest::newRow("rows before their fields, a wrong cell") << enc(QCborArray{4, rowsFirst});
        // The same 32-bit limit for a plain value outside a packet, where the decoder takes
        // another path than for cells.
        QTest::newRow("integer out of 32-bit range") << enc(QCborArray{1, qint64(1) << 40});
        QTest::newRow("unknown value type") << enc(QCborArray{9, 1});
        // A bare 5 is no array, so there is neither a type nor a content to look at.
        QTest::newRow("not a pair") << enc(QCborValue(5));
    }
    void hostileInputIsRefusedNotCrashed()
    {
        QFETCH(QByteArray, cbor);
        WireValue v;
        QString error;
        // Refusal has two parts that callers may rely on: a false result and a message that says
        // why.
        QVERIFY(!codec::decodeValue(QCborValue::fromCbor(cbor), &v, &error));
        QVERIFY(!error.isEmpty());
        // The packet kept in its wire form refuses the same packets.
        const QCborValue item = QCborValue::fromCbor(cbor);
        // Only the packet rows go on to PacketFrame. isArray() is asked first, as the row with the
        // bare 5 has no element to look at.
        if (item.isArray() && item.toArray().at(0).toInteger() == 4) {
            PacketFrame frame;
            // Cleared so that the message left by decodeValue() cannot satisfy the check on
            // PacketFrame's own message.
            error.clear();
            // PacketFrame reads a packet's bytes alone, so the type number is dropped and the
            // second element is encoded anew.
            QVERIFY(!frame.read(item.toArray().at(1).toCbor(), &error));
            QVERIFY(!error.isEmpty());
        }
    }

    // A packet kept in its wire form, its rows decoded on demand, is the
    // same packet as the one decoded at once, and loads the same dataset.
    void packetInWireFormIsTheSamePacket_data()
    {
        QTest::addColumn<Packet>("packet");
        const QVector<FieldDef> every = {{"M_Hykh", FieldType::String, 20}, {"M_Cs", FieldType::Integer, 0},
                                         {"M_Xfje", FieldType::Float, 0},   {"M_Money", FieldType::Currency, 0},
                                         {"Hylx_zt", FieldType::Boolean, 0}, {"M_Bz", FieldType::Memo, 0},
                                         {"M_Image", FieldType::Blob, 0},    {"ID", FieldType::AutoInc, 0}};
        Packet all;
        all.fields = every;
        all.rows.append({QStringLiteral("0001"), -1, 12.75, 1234.5678, true, QStringLiteral("备注'"), QByteArray("\xff\xd8", 2), 7});
        all.rows.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // Empty values must not turn into NULL, and the integers stand at both ends of the 32-bit
        // range. -0.0001 is the smallest negative amount, -1 on the wire.
        all.rows.append({QString(), INT32_MIN, -0.5, -0.0001, false, QString(), QByteArray(), INT32_MAX});
        QTest::newRow("every field type, NULLs, empty values") << all;
        Packet none;
        // Fields without rows: unlike the null packet below, this one still describes its columns.
        none.fields = every;
        QTest::newRow("an empty result") << none;
        QTest::newRow("no packet") << Packet();
        Packet list;
        list.fields = {{"Chain_ID", FieldType::String, 10}, {"n", FieldType::Integer, 0}, {"je", FieldType::Currency, 0}};
        // Texts repeat except in each seventh row, and each eleventh number is NULL. Row 77 meets
        // both: its own text 总店77, a NULL, and 77 / 4 = 19.25. The quarters are exact in
        // ten-thousandths, so no rounding blurs the comparison.
        for (int i = 0; i < 3000; ++i)
            list.rows.append({i % 7 ? QVariant(QStringLiteral("01")) : QVariant(QStringLiteral("总店%1").arg(i)),
                              i % 11 ? QVariant(i) : QVariant(), double(i) / 4});
        QTest::newRow("a list with repeated texts") << list;
    }
    void packetInWireFormIsTheSamePacket()
    {
        QFETCH(Packet, packet);
        const QByteArray bytes = wireOf(packet);
        QString error;
        // The packet decoded in full is the reference; the frame and the dataset built from wire
        // form are compared with it.
        CborReader r(bytes);
        Packet decoded;
        QVERIFY2(codec::readPacket(r, &decoded, &error), qPrintable(error));
        PacketFrame frame;
        QVERIFY2(frame.read(bytes, &error), qPrintable(error));
        QCOMPARE(frame.fields(), decoded.fields);
        QCOMPARE(frame.rowCount(), decoded.rows.size());
        QCOMPARE(frame.toPacket(), decoded);
        // toPacket() above covered the whole content; this samples single-cell access. 97 shares
        // no factor with 7 or 11, so in the long list the samples fall on repeated and single
        // texts, on numbers and on NULLs.
        for (int i = 0; i < frame.rowCount(); i += 97)
            for (int f = 0; f < frame.fields().size(); ++f)
                QCOMPARE(frame.cell(i, f), decoded.rows[i][f]);
        // As the call path reads a query's result: the packet arrives in
        // wire form and the dataset decodes rows as they are used.
        QByteArray value;
        {
            CborWriter w(value);
            w.arrayHead(2);
            w.integer(int(WireType::Packet));
            // The packet is already encoded, so its bytes are appended as they are and become the
            // second item of the array opened above.
            value.append(bytes);
        }
        WireValue v;
        {
            // The mode holds while this object lives, so the read must happen inside the block.
            // Without it readValue() would decode the rows at once.
            codec::KeepPacketsInWireForm wireForm;
            CborReader vr(value);
            QVERIFY2(codec::readValue(vr, &v, &error), qPrintable(error));
        }
        // In this mode the rows stay undecoded and the packet carries its wire form instead. With
        // no rows to put off, as for an empty result or no packet, wire is not set.
        QVERIFY(v.packet.rows.isEmpty());
        QCOMPARE(bool(v.packet.wire), decoded.rows.size() > 0);
        DataSet fromWire, fromDecoded;
        fromWire.loadPacket(v.packet);
        fromDecoded.loadPacket(decoded);
        QCOMPARE(fromWire.fields(), fromDecoded.fields());
        QCOMPARE(fromWire.recordCount(), fromDecoded.recordCount());
        for (int r = 0; r < fromWire.recordCount(); r += 89)
            for (int f = 0; f < fromWire.fieldCount(); ++f)
                QCOMPARE(fromWire.valueAt(r, f), fromDecoded.valueAt(r, f));
        QCOMPARE(fromWire.toPacket(), fromDecoded.toPacket());
        // The "no packet" row ends here, as it has no first field to sort, edit or filter by.
        if (fromWire.fieldCount() == 0)
            return;
        // The same work on both gives the same datasets: sorting, a
        // filter, a locate, an edit, a new row, a removal.
        const QString first = fromWire.fields().at(0).name;
        // Of the three rows in the "every field type" case, NULL sorts first, then the empty text,
        // then "0001". So last() picks "0001" for the edit, and first() later picks the NULL row
        // for removal. An empty result skips the edit and, with the new row alone, the removal.
        for (DataSet *ds : {&fromWire, &fromDecoded}) {
            ds->setIndexFieldNames(first);
            ds->last();
            if (!ds->isEmpty()) {
                ds->edit();
                ds->setValue(0, QStringLiteral("9"));
                ds->post();
            }
            ds->insert();
            ds->setValue(0, QStringLiteral("8"));
            ds->post();
            ds->first();
            if (ds->recordCount() > 1)
                ds->deleteRecord();
            ds->setFilter(QStringLiteral("%1 IS NOT NULL").arg(first));
            ds->setFiltered(true);
        }
        QCOMPARE(fromWire.recordCount(), fromDecoded.recordCount());
        QCOMPARE(fromWire.locate(first, QStringLiteral("8")), fromDecoded.locate(first, QStringLiteral("8")));
        // Both searches could succeed on different rows; equal record numbers show that they
        // stopped at the same place.
        QCOMPARE(fromWire.recNo(), fromDecoded.recNo());
        for (int r = 0; r < fromWire.recordCount(); ++r)
            for (int f = 0; f < fromWire.fieldCount(); ++f)
                QCOMPARE(fromWire.valueAt(r, f), fromDecoded.valueAt(r, f));
        QCOMPARE(fromWire.toPacket(), fromDecoded.toPacket());
    }

    // A packet shares the array it was read from, and copies bytes that
    // are only lent to it; rows placed before their fields read the same.
    void packetKeepsItsBytesWhateverTheirSource()
    {
        Packet p;
        p.fields = {{"M_Hykh", FieldType::String, 20}, {"M_Cs", FieldType::Integer, 0}};
        p.rows = {{QStringLiteral("0001"), 300000}, {QStringLiteral("会员"), -70000}};
        QByteArray owned = wireOf(p);
        PacketFrame lent;
        QString error;
        {
            QByteArray scratch = owned;
            // The assignment above only shares owned's memory. Without the detach, raw would point
            // into owned, fill() below would write to a fresh copy, and the test would pass even
            // if the frame had kept the lent pointer.
            scratch.detach();
            // fromRawData() wraps the memory without copying or owning it, so the bytes last only
            // as long as scratch leaves them alone.
            const QByteArray raw = QByteArray::fromRawData(scratch.constData(), scratch.size());
            QVERIFY2(lent.read(raw, &error), qPrintable(error));
            scratch.fill('\0');
        }
        QCOMPARE(lent.toPacket(), p);
        PacketFrame shared;
        QVERIFY2(shared.read(owned, &error), qPrintable(error));
        // The frame holds a reference to the same array, so implicit sharing makes fill() work on
        // a new copy and leaves the frame's bytes unchanged.
        owned.fill('\0'); // the packet's bytes stay as they were read
        QCOMPARE(shared.toPacket(), p);

        QCborMap rowsFirst;
        rowsFirst.insert(QStringLiteral("rows"), QCborArray{QCborArray{"0001", 300000}, QCborArray{QStringLiteral("会员"), -70000}});
        rowsFirst.insert(QStringLiteral("fields"), QCborArray{QCborArray{"M_Hykh", 1, 20}, QCborArray{"M_Cs", 2, 0}});
        PacketFrame reordered;
        QVERIFY2(reordered.read(rowsFirst.toCborValue().toCbor(), &error), qPrintable(error));
        QCOMPARE(reordered.toPacket(), p);

        // A last text cut short is refused, not read past the end.
        Packet text;
        text.fields = {{"M_Bz", FieldType::Memo, 0}};
        // Four Chinese characters are 12 bytes of UTF-8. After chop(2) the text's head still
        // announces 12, but 10 are left.
        text.rows = {{QStringLiteral("备注备注")}};
        QByteArray cut = wireOf(text);
        cut.chop(2);
        PacketFrame refused;
        QVERIFY(!refused.read(cut, &error));
    }

    // Many one-cell rows are the costliest packet to decode per byte: in
    // wire form the packet takes the frame's bytes and an offset a row.
    void oneCellRowsStayWithinFourTimesTheFrame()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("memory figures under AddressSanitizer count its shadow and quarantine, not the decoder");
#endif
        constexpr int kRows = 3000000;
        const QByteArray bytes = oneCellRows(kRows);
        // Taken once the input exists, so the input's own memory is in the baseline and the
        // difference shows what reading adds.
        const qint64 before = resetPeak();
        if (before < 0)
            QSKIP("the peak resident size cannot be reset here");
        PacketFrame frame;
        QString error;
        QVERIFY2(frame.read(bytes, &error), qPrintable(error));
        const qint64 peak = procstatus::bytes("VmHWM") - before;
        QCOMPARE(frame.rowCount(), kRows);
        // Rows found through their offsets near the start, at the end and at the start itself,
        // which is NULL: a wrong offset would give another row's text.
        QCOMPARE(frame.row(1).value(0), QVariant(QStringLiteral("1")));
        QCOMPARE(frame.row(kRows - 1).value(0), QVariant(QStringLiteral("a")));
        QVERIFY(!frame.row(0).value(0).isValid());
        QVERIFY2(peak <= 4 * bytes.size(), qPrintable(QStringLiteral("peak %1 bytes for a frame of %2").arg(peak).arg(bytes.size())));
    }

    // Decoded in full, the same rows take some forty times the frame: under
    // a budget the decoder stops where the budget ends, not after the heap
    // has been filled.
    void decodeBudgetStopsFullDecoding()
    {
        const QByteArray small = oneCellRows(300);
        {
            // A budget applies to the reads made while it lives, and a budget made inside its
            // block takes its place until that one ends. 1 << 20 is ample for 300 one-cell rows.
            codec::DecodeBudget roomy(1 << 20);
            CborReader r(small);
            Packet p;
            QString error;
            QVERIFY2(codec::readPacket(r, &p, &error), qPrintable(error));
            QCOMPARE(p.rows.size(), 300);
            {
                // Too small for the rows; the outer budget is back after it.
                codec::DecodeBudget tight(1000);
                CborReader again(small);
                QVERIFY(!codec::readPacket(again, &p, &error));
                QCOMPARE(error, QStringLiteral("packet too large to decode"));
            }
            // The same bytes again, after the tight budget is gone: this read fails if the limit
            // of 1000 outlives its block.
            CborReader third(small);
            QVERIFY2(codec::readPacket(third, &p, &error), qPrintable(error));
        }

        const QByteArray bytes = oneCellRows(3000000);
        const qint64 before = resetPeak();
        {
            // Three times the frame is far below the forty or so that full decoding takes, so the
            // refusal is certain. It also leaves one frame's size of slack under the limit of four
            // checked below.
            codec::DecodeBudget budget(3 * qint64(bytes.size()));
            CborReader r(bytes);
            Packet p;
            QString error;
            QVERIFY(!codec::readPacket(r, &p, &error));
            QCOMPARE(error, QStringLiteral("packet too large to decode"));
        }
#if defined(__SANITIZE_ADDRESS__)
        // This skip, and the one after it, stand behind the refusal, so that part is still checked
        // where memory cannot be measured.
        QSKIP("memory figures under AddressSanitizer count its shadow and quarantine, not the decoder");
#endif
        if (before < 0)
            QSKIP("the peak resident size cannot be reset here");
        // The packet is freed by now, but VmHWM is a high-water mark and still shows the most that
        // was held during the read.
        const qint64 peak = procstatus::bytes("VmHWM") - before;
        QVERIFY2(peak <= 4 * bytes.size(), qPrintable(QStringLiteral("peak %1 bytes for a frame of %2").arg(peak).arg(bytes.size())));
    }

    void frameParserHonoursLengthAndCap()
    {
        QCborMap m;
        m.insert(QStringLiteral("call"), QStringLiteral("TServerMethods1.EchoString"));
        m.insert(QStringLiteral("params"), codec::encodeValues({WireValue::ofText(QString())}));
        // A frame is four bytes of length, highest byte first, and then the body. 00 00 00 2d
        // announces 45 bytes, counted from a2, the head of a map with two entries.
        const QByteArray f = frame::encode(m);
        // The example frame of docs/protocol.md.
        QCOMPARE(f.toHex(' '), QByteArray("00 00 00 2d a2 64 63 61 6c 6c 78 1a 54 53 65 72 76 65 72 4d 65 74 68 6f 64 73 31 2e 45 63 68 6f 53 74 72 69 6e 67 66 70 61 72 61 6d 73 81 82 00 60"));
        QCborValue out;
        qsizetype used = 0;
        // Ten bytes hold the length and the start of the body. That is no error: the caller keeps
        // them and tries again when more has come.
        QCOMPARE(frame::parse(f.left(10), frame::kDefaultCap, &out, &used), frame::Result::NeedMore);
        // Bytes after the frame may belong to the next one. They must not disturb the parse, and
        // used tells the caller how many to drop: 49 here, not 52.
        QCOMPARE(frame::parse(f + "xyz", frame::kDefaultCap, &out, &used), frame::Result::Ok);
        QCOMPARE(used, f.size());
        // The announced 45 bytes exceed a cap of 10. The frame is refused for its length, whatever
        // the body holds.
        QCOMPARE(frame::parse(f, 10, &out, &used), frame::Result::TooLarge);
        // The length of 3 is right, but ff is CBOR's break code, which cannot begin an item.
        QByteArray garbage = QByteArray::fromHex("00000003ffffff");
        QCOMPARE(frame::parse(garbage, frame::kDefaultCap, &out, &used), frame::Result::BadCbor);
        // Two items in one frame are not one item.
        QByteArray two = QByteArray::fromHex("000000020101");
        QCOMPARE(frame::parse(two, frame::kDefaultCap, &out, &used), frame::Result::BadCbor);
    }

    void longReplyGoesOutInPiecesAsOneFrame()
    {
        // A long result's rows stay where the database wrote them: the
        // reply is the bytes before them, them, and the bytes after. Sent
        // into a small socket buffer, taken a little at a time, it is still
        // the one frame it would be if it were joined.
        Packet p;
        p.fields = {FieldDef{QStringLiteral("note"), FieldType::String, 50}};
        for (int i = 0; i < 4000; ++i)
            p.rows.append({QStringLiteral("第%1行的备注").arg(i)});
        WireValue rows;
        rows.type = WireType::Packet;
        rows.encodedPacket = wireOf(p);
        // Far more than the send buffer asked for below, so one write cannot take the reply and
        // the resuming is really exercised.
        QVERIFY(rows.encodedPacket.size() > 64 * 1024);
        const QVector<WireValue> values = {WireValue::ofText(QStringLiteral("前")), rows, WireValue::ofInt(7)};
        const frame::Body body = messages::encodeReply(values);
        QCOMPARE(body.pieces().size(), 3);
        // Equal addresses show that the middle piece shares the packet's memory.
        QVERIFY(body.pieces()[1].constData() == rows.encodedPacket.pieces()[0].constData()); // not copied

        int fds[2];
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
        const int small = 4096;
        ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        QByteArray got;
        qsizetype sent = 0;
        // The 4 is the length in front of the body; sent counts those bytes too.
        while (sent < body.size() + 4) {
            // Goes on from the position reached and returns the new one, negative on failure. It
            // must not wait for room: this same thread empties the other end, so a blocking write
            // would never return.
            sent = frame::writeBodyNow(fds[0], body, sent);
            QVERIFY(sent >= 0);
            char chunk[1000];
            // MSG_DONTWAIT because nothing may have arrived yet; -1 then just means another turn.
            // Taking at most 1000 bytes keeps the buffer nearly full, so writes stop at odd places
            // within a piece.
            const ssize_t n = ::recv(fds[1], chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                got.append(chunk, n);
        }
        ::close(fds[0]);
        // The writing end is closed, so recv() gives what is still queued and then 0, which ends
        // the loop.
        for (char chunk[4096];;) {
            const ssize_t n = ::recv(fds[1], chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        ::close(fds[1]);
        QCOMPARE(got, frame::encodeBody(body.joined()));
        QVector<WireValue> back;
        // Starts as true so that the check below passes only if decodeReply() sets it.
        bool isError = true;
        QString serverError, error;
        // mid(4) leaves out the length; decodeReply() takes the body alone.
        QVERIFY2(messages::decodeReply(got.mid(4), &back, &isError, &serverError, &error), qPrintable(error));
        QVERIFY(!isError);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back[0].text, QStringLiteral("前"));
        QCOMPARE(back[2].integer, 7);
        DataSet ds;
        ds.loadPacket(back[1].packet);
        QCOMPARE(ds.recordCount(), 4000);
        ds.last();
        QCOMPARE(ds.value(QStringLiteral("note")).toString(), QStringLiteral("第3999行的备注"));
    }
};

QTEST_GUILESS_MAIN(TstCodec)
#include "tst_codec.moc"
