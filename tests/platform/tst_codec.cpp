// Packet and value codec, and the framing, as both ends use them.

#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"

#include <QCborArray>
#include <QCborMap>
#include <QtTest>

class TstCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packetRoundTripKeepsEveryTypeAndNulls()
    {
        Packet p;
        p.fields = {{"M_Hykh", FieldType::String, 20}, {"M_Cs", FieldType::Integer, 0}, {"M_Xfje", FieldType::Float, 0},
                    {"M_Money", FieldType::Currency, 0}, {"Hylx_zt", FieldType::Boolean, 0}, {"M_Bz", FieldType::Memo, 0},
                    {"M_Image", FieldType::Blob, 0}, {"ID", FieldType::AutoInc, 0}};
        p.rows.append({QStringLiteral("0001"), -1, 12.75, 1234.5678, true, QStringLiteral("备注'"), QByteArray("\xff\xd8", 2), 7});
        p.rows.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        Packet back;
        QString error;
        QVERIFY2(codec::decodePacket(QCborValue::fromCbor(codec::encodePacket(p).toCbor()), &back, &error), qPrintable(error));
        QCOMPARE(back, p);
        QCOMPARE(back.fieldIndex("m_money"), 3);
    }

    void currencyTravelsAsTenThousandths()
    {
        const WireValue v = WireValue::ofCurrency(12.5);
        QCOMPARE(v.currency, qint64(125000));
        QCOMPARE(codec::encodeValue(v).toArray().at(1).toInteger(), qint64(125000));
        Packet p;
        p.fields = {{"je", FieldType::Currency, 0}};
        p.rows = {{0.1 + 0.2}};
        QCOMPARE(codec::encodePacket(p).toMap().value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toInteger(), qint64(3000));
    }

    void hostileInputIsRefusedNotCrashed_data()
    {
        QTest::addColumn<QByteArray>("cbor");
        auto enc = [](const QCborValue &v) { return v.toCbor(); };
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
        QTest::newRow("integer out of 32-bit range") << enc(QCborArray{1, qint64(1) << 40});
        QTest::newRow("unknown value type") << enc(QCborArray{9, 1});
        QTest::newRow("not a pair") << enc(QCborValue(5));
    }
    void hostileInputIsRefusedNotCrashed()
    {
        QFETCH(QByteArray, cbor);
        WireValue v;
        QString error;
        QVERIFY(!codec::decodeValue(QCborValue::fromCbor(cbor), &v, &error));
        QVERIFY(!error.isEmpty());
    }

    void frameParserHonoursLengthAndCap()
    {
        QCborMap m;
        m.insert(QStringLiteral("call"), QStringLiteral("TServerMethods1.EchoString"));
        m.insert(QStringLiteral("params"), codec::encodeValues({WireValue::ofText(QString())}));
        const QByteArray f = frame::encode(m);
        // The example frame of docs/protocol.md.
        QCOMPARE(f.toHex(' '), QByteArray("00 00 00 2d a2 64 63 61 6c 6c 78 1a 54 53 65 72 76 65 72 4d 65 74 68 6f 64 73 31 2e 45 63 68 6f 53 74 72 69 6e 67 66 70 61 72 61 6d 73 81 82 00 60"));
        QCborValue out;
        qsizetype used = 0;
        QCOMPARE(frame::parse(f.left(10), frame::kDefaultCap, &out, &used), frame::Result::NeedMore);
        QCOMPARE(frame::parse(f + "xyz", frame::kDefaultCap, &out, &used), frame::Result::Ok);
        QCOMPARE(used, f.size());
        QCOMPARE(frame::parse(f, 10, &out, &used), frame::Result::TooLarge);
        QByteArray garbage = QByteArray::fromHex("00000003ffffff");
        QCOMPARE(frame::parse(garbage, frame::kDefaultCap, &out, &used), frame::Result::BadCbor);
        // Two items in one frame are not one item.
        QByteArray two = QByteArray::fromHex("000000020101");
        QCOMPARE(frame::parse(two, frame::kDefaultCap, &out, &used), frame::Result::BadCbor);
    }
};

QTEST_GUILESS_MAIN(TstCodec)
#include "tst_codec.moc"
