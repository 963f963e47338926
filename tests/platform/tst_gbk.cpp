// GBK text for the receipt printers: conversion both ways, widths in
// bytes, the lead-byte walk and the column fitter.

#include "platform/base/text/Gbk.h"

#include <QtTest>

class TstGbk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsBothWays()
    {
        const QString text = QStringLiteral("会员A1：张三");
        const QByteArray bytes = gbk::toAnsi(text);
        // 会 = BB E1, 员 = D4 B1, full-width colon = A3 BA
        QCOMPARE(bytes.left(4), QByteArray("\xBB\xE1\xD4\xB1"));
        QCOMPARE(bytes.mid(6, 2), QByteArray("\xA3\xBA"));
        QCOMPARE(bytes.size(), 12);
        QCOMPARE(gbk::byteLength(text), 12);
        QCOMPARE(gbk::fromAnsi(bytes), text);
        QCOMPARE(gbk::toAnsi(QString()), QByteArray());
    }

    void characterOutsideGbkBecomesQuestionMark()
    {
        // An emoji (outside the BMP) and a Korean syllable are not in GBK.
        const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("한b");
        QCOMPARE(gbk::toAnsi(text), QByteArray("a??b"));
    }

    void leadByteWalkFollowsTheTextFromTheStart()
    {
        // "A" then 会: bytes 41 BB E1. BB is a lead byte, E1 its trail,
        // although E1 alone would look like a lead byte too.
        const QByteArray b = gbk::toAnsi(QStringLiteral("A会会"));
        QVERIFY(!gbk::isLeadByte(b, 0));
        QVERIFY(gbk::isLeadByte(b, 1));
        QVERIFY(!gbk::isLeadByte(b, 2));
        QVERIFY(gbk::isLeadByte(b, 3));
        QVERIFY(!gbk::isLeadByte(b, 4));
        QVERIFY(!gbk::isLeadByte(b, 5));
        // A lone high byte at the end has no trail byte.
        QVERIFY(!gbk::isLeadByte(QByteArray("a\xBB"), 1));
    }

    void leftStrEx_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("expected");
        const QString eight = QStringLiteral("健身中心会员饮料"); // 16 bytes
        QTest::newRow("even cut keeps seven characters") << eight << 14 << gbk::toAnsi(eight.left(7));
        QTest::newRow("cut at a lead byte gives 12 bytes") << eight << 13 << gbk::toAnsi(eight.left(6));
        QTest::newRow("short price is padded") << QStringLiteral("12.50") << 7 << QByteArray("12.50  ");
        QTest::newRow("exact width unchanged") << QStringLiteral("1234567") << 7 << QByteArray("1234567");
        QTest::newRow("mixed cut after ascii") << QStringLiteral("A健身") << 4 << QByteArray("A\xBD\xA1");
        QTest::newRow("mixed cut inside") << QStringLiteral("AB健身") << 3 << QByteArray("AB");
        QTest::newRow("empty text padded") << QString() << 3 << QByteArray("   ");
    }

    void leftStrEx()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QByteArray, expected);
        QCOMPARE(LeftStrEx(gbk::toAnsi(text), count), expected);
    }
};

QTEST_GUILESS_MAIN(TstGbk)
#include "tst_gbk.moc"
