// The setters every screen's render() uses: a control that already shows
// the value is left alone (the cursor of a box being typed in stays, no
// change signal fires), a drop-down list selects by text, and an
// unreadable date leaves the picker. A box of several lines takes no more
// than its column holds, however the text comes in.

#include "core/lists/ScreenKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

class TstListsScreenKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unchangedTextKeepsTheCursor()
    {
        QLineEdit box;
        box.setText(QStringLiteral("13800000000"));
        box.setCursorPosition(3);
        QSignalSpy changed(&box, &QLineEdit::textChanged);
        screen::setText(&box, QStringLiteral("13800000000"));
        // QLineEdit::setText would send the cursor to the end, position 11, even for the same
        // text; still finding it at 3 shows that the box was not written to.
        QCOMPARE(box.cursorPosition(), 3);
        QCOMPARE(changed.count(), 0);
        screen::setText(&box, QStringLiteral("139"));
        QCOMPARE(box.text(), QStringLiteral("139"));
    }

    // The box holds 现金 at 0 and 微信 at 1. A text that is not in a plain list ends at index -1 with
    // nothing shown, and the old choice does not stay. The index in the free text row is not
    // compared, as an editable box is judged by its text alone.
    void comboByTextWithoutSignals_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("list: an item") << false << QStringLiteral("微信") << 1 << QStringLiteral("微信");
        QTest::newRow("list: no such item") << false << QStringLiteral("支票") << -1 << QString();
        QTest::newRow("list: empty") << false << QString() << -1 << QString();
        QTest::newRow("free text") << true << QStringLiteral("减脂") << 0 << QStringLiteral("减脂");
    }
    void comboByTextWithoutSignals()
    {
        QFETCH(bool, editable);
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, shown);
        QComboBox box;
        box.setEditable(editable);
        box.addItems({QStringLiteral("现金"), QStringLiteral("微信")});
        // The spy comes after addItems, because the first item put into an empty box becomes
        // current and fires the signal. The box therefore starts at 0, and it is the move to 1 or
        // -1 that must stay silent.
        QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
        screen::setComboText(&box, text);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(box.currentText(), shown);
        if (!editable)
            QCOMPARE(box.currentIndex(), index);
    }

    void datesAndTicks()
    {
        QDateEdit picker(QDate(1980, 1, 1));
        screen::setDateText(&picker, QStringLiteral("2026-03-10 08:00:00"));
        QCOMPARE(picker.date(), QDate(2026, 3, 10));
        // The picker still holds the date read above, from a text whose time part was dropped, and
        // that date must survive.
        screen::setDateText(&picker, QStringLiteral("not a date"));
        QCOMPARE(picker.date(), QDate(2026, 3, 10));
        QCheckBox tick;
        QSignalSpy toggled(&tick, &QCheckBox::toggled);
        screen::setChecked(&tick, false);
        QCOMPARE(toggled.count(), 0);
        screen::setChecked(&tick, true);
        QVERIFY(tick.isChecked());
    }

    // Typed keys stop at the size; a paste is cut where it came in, so the
    // text after the cursor stays; a text set longer loses its end.
    void plainTextStopsAtItsSize_data()
    {
        // These rows run against a size of 5. In abcd with the cursor after the a there is room
        // for one character, so of XYZ the X goes in and bcd stays: aXbcd, not aXYZb. A line break
        // counts as one character, which makes ab, break, cd exactly 5.
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("after");
        QTest::newRow("keys past the end") << QStringLiteral("abc") << 3 << QStringLiteral("defgh") << false
                                           << QStringLiteral("abcde");
        QTest::newRow("paste at the end") << QStringLiteral("abc") << 3 << QStringLiteral("XYZW") << true
                                          << QStringLiteral("abcXY");
        QTest::newRow("paste in the middle") << QStringLiteral("abcd") << 1 << QStringLiteral("XYZ") << true
                                             << QStringLiteral("aXbcd");
        QTest::newRow("two lines count their break") << QStringLiteral("ab") << 2 << QStringLiteral("\ncde") << true
                                                     << QStringLiteral("ab\ncd");
        QTest::newRow("within the size") << QStringLiteral("ab") << 2 << QStringLiteral("cd") << true
                                         << QStringLiteral("abcd");
    }

    void plainTextStopsAtItsSize()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, after);
        QPlainTextEdit box;
        screen::limitTo(&box, 5);
        box.setPlainText(before);
        // textCursor() hands out a copy, so the moved cursor has to be set back on the box.
        QTextCursor c = box.textCursor();
        c.setPosition(cursor);
        box.setTextCursor(c);
        // insertPlainText brings the text in as one piece, as a paste does, and the piece is cut
        // to fit; keyClicks sends key after key, and those past the size are refused.
        if (paste)
            box.insertPlainText(typed);
        else
            QTest::keyClicks(&box, typed);
        QCOMPARE(box.toPlainText(), after);
    }

    void plainTextSetLongerKeepsItsStart()
    {
        QPlainTextEdit box;
        screen::limitTo(&box, 4);
        // The whole text is replaced, so there is nothing after a cursor to protect and the cut
        // falls on the end.
        screen::setText(&box, QStringLiteral("123456"));
        QCOMPARE(box.toPlainText(), QStringLiteral("1234"));
    }
};

QTEST_MAIN(TstListsScreenKit)
#include "tst_lists_screenkit.moc"
