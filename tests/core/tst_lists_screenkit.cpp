// The setters every screen's render() uses: a control that already shows
// the value is left alone (the cursor of a box being typed in stays, no
// change signal fires), a drop-down list selects by text, and an
// unreadable date leaves the picker.

#include "core/lists/ScreenKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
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
        QCOMPARE(box.cursorPosition(), 3);
        QCOMPARE(changed.count(), 0);
        screen::setText(&box, QStringLiteral("139"));
        QCOMPARE(box.text(), QStringLiteral("139"));
    }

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
        screen::setDateText(&picker, QStringLiteral("not a date"));
        QCOMPARE(picker.date(), QDate(2026, 3, 10));
        QCheckBox tick;
        QSignalSpy toggled(&tick, &QCheckBox::toggled);
        screen::setChecked(&tick, false);
        QCOMPARE(toggled.count(), 0);
        screen::setChecked(&tick, true);
        QVERIFY(tick.isChecked());
    }
};

QTEST_MAIN(TstListsScreenKit)
#include "tst_lists_screenkit.moc"
