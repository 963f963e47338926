// What each maker of the widget builder sets on the control it makes.
//
// The header comes first and alone: the layout calls below (nesting, adding
// to and handing back the layouts it makes, writing the controls it makes
// into a row and calling their own members) compile with nothing else
// included, as a screen's would.
#include "core/lists/UiBuilder.h"

namespace {

// Returns a layout that has no widget yet, built from controls without a parent; they get one when
// the caller sets the layout on a widget. The function has to stay above the other includes, or a
// type missing from the builder's header would go unnoticed.
QLayout *layoutsWithTheBuilderAlone()
{
    QGridLayout *grid = ui::captionGrid(nullptr, {});
    grid->setColumnStretch(2, 1);
    QFormLayout *f = ui::form({{QString(), ui::row({ui::stretch()})}});
    f->setSpacing(4);
    QHBoxLayout *bar = ui::row({ui::spacing(8), ui::stretch()});
    bar->addSpacing(8);
    QPushButton *save = ui::button(nullptr, "Button1", QStringLiteral("保存"));
    save->setEnabled(false);
    QHBoxLayout *controls = ui::row({ui::label(nullptr, QStringLiteral("卡号：")), ui::lineEdit(nullptr, "AdvEdit1", 20),
                                     ui::speedButton(nullptr, "SpeedButton1", QStringLiteral("...")), save});
    QGroupBox *box = ui::group(nullptr, QString(), controls);
    // column() takes layouts and a widget side by side. With the stretch added next the page holds
    // five items: caption grid, form, bar, group box, stretch.
    QVBoxLayout *page = ui::column({grid, f, bar, box});
    ui::add(page, {ui::stretch()});
    return page;
}

} // namespace

#include <QMenu>
#include <QRegularExpressionValidator>
#include <QtTest>

// The tests share no state: each parents its controls to a widget or dialog on its own stack,
// which deletes them at the end. None of these windows is shown; the simulated clicks reach hidden
// controls too.
class TstListsUiBuilder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutsNestWithTheHeaderAlone()
    {
        QWidget w;
        w.setLayout(layoutsWithTheBuilderAlone());
        QCOMPARE(w.layout()->count(), 5);
        // Button1 sits inside the group box. findChild searches the whole tree below w, so finding
        // it also shows that the controls made without a parent now have one.
        QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("Button1"))->isEnabled());
        QVERIFY(qobject_cast<QGridLayout *>(w.layout()->itemAt(0)->layout()));
        QVERIFY(qobject_cast<QFormLayout *>(w.layout()->itemAt(1)->layout()));
    }

    // A stretched widget keeps its share and alignment; a grid's cells land
    // where they are written, spans included, and a null cell is skipped.
    void stretchedWidgetsAndGridCells()
    {
        QWidget w;
        auto *edit = new QLineEdit(&w);
        auto *button = new QPushButton(&w);
        QHBoxLayout *row = ui::row({ui::stretched(edit, 2), ui::stretched(button, 0, Qt::AlignRight)});
        QCOMPARE(row->stretch(0), 2);
        QCOMPARE(row->stretch(1), 0);
        QCOMPARE(row->itemAt(1)->alignment(), Qt::AlignRight);

        // This row was never set on a widget, so nothing else would delete it. Deleting a layout
        // leaves its widgets alone; edit and button still belong to w.
        delete row;
        auto *field = new QLineEdit(&w);
        auto *note = new QLabel(&w);
        // The cast gives the null a widget type, so the cell is one whose widget is missing. Three
        // cells go in and two are placed. A cell written without spans takes 1 by 1; note covers
        // columns 0 to 2 of row 1.
        QGridLayout *grid = ui::grid({{field, 0, 1}, {static_cast<QWidget *>(nullptr), 0, 0}, {note, 1, 0, 1, 3, Qt::AlignTop}});
        w.setLayout(grid);
        QCOMPARE(grid->count(), 2);
        // -1 is no valid position or span, so a value that getItemPosition did not fill in would
        // show.
        int r = -1, c = -1, rs = -1, cs = -1;
        grid->getItemPosition(grid->indexOf(field), &r, &c, &rs, &cs);
        QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({0, 1, 1, 1}));
        grid->getItemPosition(grid->indexOf(note), &r, &c, &rs, &cs);
        QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({1, 0, 1, 3}));
        QCOMPARE(grid->itemAtPosition(1, 0)->alignment(), Qt::AlignTop);
    }

    // In a dialog a push button would be auto-default: an Enter typed in a
    // box would press it as well.
    void buttonsAreNamedAndNeverDefault()
    {
        // The parent must be a QDialog: Qt makes a push button auto-default by itself just when it
        // sits in a dialog, and under a plain QWidget the autoDefault check would pass without the
        // builder doing anything.
        QDialog d;
        int clicks = 0;
        QPushButton *b = ui::button(&d, "Button3", QStringLiteral("查询"), [&clicks] { ++clicks; });
        QCOMPARE(b->objectName(), QStringLiteral("Button3"));
        QCOMPARE(b->text(), QStringLiteral("查询"));
        QVERIFY(!b->autoDefault());
        QVERIFY(!b->isDefault());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(clicks, 1);

        QToolButton *t = ui::toolButton(&d, "ToolButton1", QStringLiteral("增加"));
        QCOMPARE(t->objectName(), QStringLiteral("ToolButton1"));
        QCOMPARE(t->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QCOMPARE(t->minimumWidth(), 60);

        // A speed button beside a box keeps the tool button's own size.
        int finds = 0;
        QToolButton *s = ui::speedButton(&d, "SpeedButton1", QStringLiteral("..."), QStringLiteral("查询会员"),
                                         [&finds] { ++finds; });
        QCOMPARE(s->objectName(), QStringLiteral("SpeedButton1"));
        QCOMPARE(s->text(), QStringLiteral("..."));
        QCOMPARE(s->toolTip(), QStringLiteral("查询会员"));
        QCOMPARE(s->minimumWidth(), 0);
        QTest::mouseClick(s, Qt::LeftButton);
        QCOMPARE(finds, 1);
        QVERIFY(ui::speedButton(&d, "SpeedButton2", QStringLiteral("…"))->toolTip().isEmpty());

        auto *menu = new QMenu(&d);
        QToolButton *m = ui::menuButton(&d, "SpeedButton_Date", QStringLiteral("▼"), menu);
        QCOMPARE(m->menu(), menu);
        // InstantPopup opens the menu on the press itself, and the button's own action is not
        // triggered in this mode.
        QCOMPARE(m->popupMode(), QToolButton::InstantPopup);

        // The one button that Enter presses on purpose says so.
        QPushButton *enter = ui::defaultButton(&d, "Button_Import", QStringLiteral("导入"));
        QCOMPARE(enter->objectName(), QStringLiteral("Button_Import"));
        QVERIFY(enter->autoDefault());
    }

    void footButtonsOnlyOkMayBeDefault()
    {
        QDialog d;
        ui::Foot plain;
        d.setLayout(ui::dialogFoot(&d, QStringLiteral("保存"), {}, &plain));
        QVERIFY(!plain.ok->autoDefault());
        QVERIFY(!plain.exit->autoDefault());
        QCOMPARE(plain.exit->text(), QStringLiteral("退出(Esc)"));

        QDialog e;
        ui::Foot enter;
        e.setLayout(ui::enterFoot(&e, QStringLiteral("确定"), {}, enter));
        // enterFoot makes both buttons auto-default, so Enter presses whichever of the two has the
        // focus. dialogFoot above leaves it off for both.
        QVERIFY(enter.ok->autoDefault());
        QVERIFY(enter.exit->autoDefault());
        QCOMPARE(enter.ok->objectName(), QStringLiteral("Button1"));
        QCOMPARE(enter.exit->objectName(), QStringLiteral("Button2"));
    }

    // negative goes to the maker, typed into the box, and taken tells whether numberRefusal lets
    // the value through. The limit is eight digits before the point and two after it: 12345678.99
    // passes, 123456789 and 1.234 do not, and a minus needs negative set.
    void amountBoxTakesWhatTheServerHolds_data()
    {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("eight digits, two decimals") << false << QStringLiteral("12345678.99") << true;
        QTest::newRow("nine digits") << false << QStringLiteral("123456789") << false;
        QTest::newRow("three decimals") << false << QStringLiteral("1.234") << false;
        QTest::newRow("minus refused") << false << QStringLiteral("-5") << false;
        QTest::newRow("minus allowed") << true << QStringLiteral("-5.50") << true;
    }

    void amountBoxTakesWhatTheServerHolds()
    {
        QFETCH(bool, negative);
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QWidget w;
        QLineEdit *box = ui::amountBox(&w, "AdvEdit_Je", negative);
        QCOMPARE(box->objectName(), QStringLiteral("AdvEdit_Je"));
        QCOMPARE(box->text(), QStringLiteral("0.00"));
        QVERIFY(box->alignment() & Qt::AlignRight);
        // QLineEdit does not validate a text given to setText, so an unfit value does get into the
        // box and numberRefusal has to judge it there. An empty answer means that the value may be
        // taken.
        box->setText(typed);
        QCOMPARE(ui::numberRefusal(box, QStringLiteral("金额")).isEmpty(), taken);
        box->setText(QStringLiteral("12.345"));
        // amountOf rounds to two decimals and does not cut them: 12.345 gives 12.35, not 12.34. It
        // reads the box on its own and does not refuse a third decimal as numberRefusal does.
        QCOMPARE(ui::amountOf(box), 12.35);
    }

    void numberAndTimeBoxes()
    {
        QWidget w;
        QSpinBox *plain = ui::spinBox(&w, "SpinEdit1");
        QCOMPARE(plain->objectName(), QStringLiteral("SpinEdit1"));
        QCOMPARE(plain->minimum(), 0);
        QCOMPARE(plain->maximum(), 99);
        QSpinBox *count = ui::spinBox(&w, "AdvEdit_Dysl", 1, 99, 1);
        QCOMPARE(count->minimum(), 1);
        QCOMPARE(count->value(), 1);
        // 50 lies above the maximum of 10 and is pulled down to it; the start value does not widen
        // the range.
        QSpinBox *clamped = ui::spinBox(&w, "AdvEdit_Dykh", 0, 10, 50);
        QCOMPARE(clamped->value(), 10);

        QTimeEdit *t = ui::timeBox(&w, "DateTimePicker1");
        QCOMPARE(t->objectName(), QStringLiteral("DateTimePicker1"));
        QCOMPARE(t->displayFormat(), QStringLiteral("HH:mm:ss"));
        // Without a time given the box starts at midnight and not at the current time.
        QCOMPARE(t->time(), QTime(0, 0));
        QTimeEdit *hm = ui::timeBox(&w, "DateTimePicker2", QStringLiteral("HH:mm"), QTime(8, 30));
        QCOMPARE(hm->text(), QStringLiteral("08:30"));

        QDateEdit *d = ui::datePicker(&w, "DateTimePicker3", QDate(2026, 2, 28));
        QCOMPARE(d->displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QVERIFY(d->calendarPopup());
        QCOMPARE(d->date(), QDate(2026, 2, 28));
    }

    void choicesAndTexts()
    {
        QWidget w;
        QRadioButton *r = ui::radioButton(&w, "RadioButton2", QStringLiteral("当月营业"), true);
        QCOMPARE(r->objectName(), QStringLiteral("RadioButton2"));
        QCOMPARE(r->text(), QStringLiteral("当月营业"));
        QVERIFY(r->isChecked());
        QVERIFY(!ui::radioButton(&w, "RadioButton3", QStringLiteral("自定义查询"))->isChecked());
        QCheckBox *c = ui::checkBox(&w, "CheckBox1", QStringLiteral("发短信"), true);
        QVERIFY(c->isChecked());
        QVERIFY(ui::comboBox(&w, "AdvComboBox1", true)->isEditable());
        QVERIFY(!ui::comboBox(&w, "AdvComboBox2")->isEditable());
        QCOMPARE(ui::lineEdit(&w, "AdvEdit_Hykh", 20)->maxLength(), 20);
        // kNotSaved stands where a column's size would, and the box keeps Qt's own maximum length.
        // Comparing with a fresh QLineEdit saves writing that number here.
        QCOMPARE(ui::lineEdit(&w, "AdvEdit_Bz", ui::kNotSaved)->maxLength(), QLineEdit().maxLength());
        QVERIFY(ui::label(&w, QStringLiteral("备注："))->objectName().isEmpty());
        QCOMPARE(ui::label(&w, QString(), "Label_Rq")->objectName(), QStringLiteral("Label_Rq"));

        // A combo in a grid cell or a filter bar, and a box of the local
        // settings file, are as wide as Qt makes them; the form boxes have
        // their floor.
        QComboBox *cell = ui::compactComboBox(&w, "Mapping1", true);
        QVERIFY(cell->isEditable());
        QCOMPARE(cell->minimumWidth(), 0);
        QVERIFY(ui::comboBox(&w, "AdvComboBox3")->minimumWidth() > 0);
        QLineEdit *setting = ui::settingEdit(&w, "AdvEdit_ZfbSpbt", QStringLiteral("澜岳软件消费"));
        QCOMPARE(setting->text(), QStringLiteral("澜岳软件消费"));
        QCOMPARE(setting->minimumWidth(), 0);
        QCOMPARE(setting->maxLength(), QLineEdit().maxLength());

        // A group filled later holds what is made inside it.
        QGroupBox *g = ui::groupBox(&w, QStringLiteral("会员信息"), "GroupBox1");
        QCOMPARE(g->title(), QStringLiteral("会员信息"));
        QCOMPARE(g->objectName(), QStringLiteral("GroupBox1"));
        // No layout is set yet, so the caller can still give the group one; Qt refuses a second
        // layout on a widget that already has one.
        QVERIFY(!g->layout());
        QVERIFY(ui::groupBox(&w)->objectName().isEmpty());
    }
};

// QTEST_MAIN makes the application object that widgets need and runs the class. As the Q_OBJECT
// class is defined in a .cpp, its moc output has to be included after it.
QTEST_MAIN(TstListsUiBuilder)
#include "tst_lists_uibuilder.moc"
