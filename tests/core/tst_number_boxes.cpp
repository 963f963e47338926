// The shared number boxes as an operator types into them: what each kind
// takes key by key, what it refuses on a save with which words, and the
// discount as a desk says it.

#include "core/lists/UiBuilder.h"
#include "core/logic/PublicText.h"
#include "platform/base/ui/MessageSink.h"

#include <QLineEdit>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Travels through the data rows as an int; make() turns it back into a box.
enum Kind { Amount, SignedAmount, Count, PositiveCount, Rate };

// Builds the box for one kind. SignedAmount differs from Amount by the flag that admits a minus,
// and PositiveCount from Count by a minimum of 1. A value not listed in the switch gets the rate
// box.
QLineEdit *make(QWidget *parent, int kind)
{
    switch (kind) {
    case Amount: return ui::amountBox(parent, "AdvEdit_Dj");
    case SignedAmount: return ui::amountBox(parent, "AdvEdit_Yhje", true);
    case Count: return ui::countBox(parent, "AdvEdit_Cs");
    case PositiveCount: return ui::countBox(parent, "AdvEdit_Sl", 1);
    default: return ui::rateBox(parent, "AdvEdit_Dzl");
    }
}

} // namespace

// The tests share one recording sink, which stands in for the message display. Because it is
// emptied before each test row, a test can compare the whole list of messages and so also notice
// one too many.
class TstNumberBoxes : public QObject {
    Q_OBJECT
    RecordingSink sink;

private Q_SLOTS:
    void initTestCase() { setMessageSink(&sink); }
    // Unhooks the sink while it still exists; it is a member and goes away with the test object.
    void cleanupTestCase() { setMessageSink(nullptr); }
    void init() { sink.clear(); }

    // Typed key by key into an emptied box: the box keeps every key, and a
    // save refuses what is not a value for it, naming the box.
    void typedAndChecked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // The test passes the caption 单价 for every kind of box, so counts and rates are also
        // refused under that name.
        const QString notANumber = QStringLiteral("单价“%1”不是有效的数字，请重新输入！");
        const QString rateRule = QStringLiteral("单价“%1”不正确：折扣率应大于0且不大于1（0.85即8.5折，1为无折扣）！");
        QTest::newRow("amount: letters") << int(Amount) << "abc" << notANumber.arg("abc");
        // Dropping the letters would leave 88.88, a valid amount the operator never typed. Keeping
        // every key and refusing the text prevents that.
        QTest::newRow("amount: letters among digits") << int(Amount) << "8a8.8x8" << notANumber.arg("8a8.8x8");
        // An ordinary conversion to a double would read this as 100000.
        QTest::newRow("amount: an exponent") << int(Amount) << "1e5" << notANumber.arg("1e5");
        QTest::newRow("amount: a comma") << int(Amount) << "1,5" << notANumber.arg("1,5");
        QTest::newRow("amount: three decimals") << int(Amount) << "12.345"
                                                << "单价“12.345”最多只能有两位小数，请重新输入！";
        QTest::newRow("amount: two points") << int(Amount) << "1.2.3" << notANumber.arg("1.2.3");
        QTest::newRow("amount: negative") << int(Amount) << "-3"
                                          << "单价不能为负数！";
        // The refusal shows the value as money with two decimals, not the text as typed.
        QTest::newRow("amount: ten digits") << int(Amount) << "1234567890"
                                            << "单价1234567890.00元超过了允许的最大金额99999999.99元！";
        QTest::newRow("amount: a lone point") << int(Amount) << "." << notANumber.arg(".");
        QTest::newRow("amount: empty") << int(Amount) << ""
                                       << "请输入单价！";
        QTest::newRow("amount: 2.5") << int(Amount) << "2.5"
                                     << "";
        QTest::newRow("signed amount: minus") << int(SignedAmount) << "-5.5"
                                              << "";
        QTest::newRow("count: a fraction") << int(Count) << "2.5"
                                           << "单价“2.5”不是整数，请输入整数！";
        // The text is judged as a number before it is judged as a whole one: "1.5x" is called no
        // number, while "2.5" above is called no integer.
        QTest::newRow("count: letters among digits") << int(Count) << "1.5x" << notANumber.arg("1.5x");
        // make() gives this box no upper limit, so 100000 is the one a count box has by itself.
        QTest::newRow("count: beyond the largest") << int(Count) << "999999"
                                                   << "单价“999999”超出范围：不能大于100000！";
        QTest::newRow("count: negative") << int(Count) << "-3"
                                         << "单价不能为负数！";
        QTest::newRow("count: empty") << int(Count) << ""
                                      << "请输入单价！";
        QTest::newRow("positive count: zero") << int(PositiveCount) << "0"
                                              << "单价“0”超出范围：不能小于1！";
        QTest::newRow("rate: letters") << int(Rate) << "x" << notANumber.arg("x");
        QTest::newRow("rate: five decimals") << int(Rate) << "0.85555"
                                             << "单价“0.85555”最多只能有四位小数，请重新输入！";
        // A rate is the fraction of the price still paid, above 0 and up to 1. A desk says 0.9 as
        // 9折, so a typed 9 has to be refused rather than taken as nine times the price.
        QTest::newRow("rate: above one") << int(Rate) << "9" << rateRule.arg("9");
        QTest::newRow("rate: zero") << int(Rate) << "0" << rateRule.arg("0");
        QTest::newRow("rate: one") << int(Rate) << "1"
                                   << "";
        QTest::newRow("rate: four decimals") << int(Rate) << "0.8555"
                                             << "";
    }
    void typedAndChecked()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QWidget w;
        QLineEdit *box = make(&w, kind);
        // Serves twice: as a box that is no number box, and as a place to put the focus before the
        // check.
        QLineEdit *other = ui::lineEdit(&w, "AdvEdit_Bz", ui::kNotSaved);
        w.show();
        QVERIFY(ui::isNumberBox(box));
        QVERIFY(!ui::isNumberBox(other));
        // Boxes start with a text such as 0.00, so it is removed first, by key as an operator
        // would do it. For the rows that type nothing this leaves the box empty.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
        // numberRefusal only returns the words, empty when the value is good. checkNumbers below
        // acts on them: it sends the message and moves the focus.
        QCOMPARE(ui::numberRefusal(box, QStringLiteral("单价")), refusal);
        // With the focus elsewhere beforehand, finding it in the box afterwards proves that the
        // check moved it.
        other->setFocus();
        QCOMPARE(ui::checkNumbers({{box, QStringLiteral("单价")}}), refusal.isEmpty());
        // A good value sends nothing, and a refused one sends exactly one message.
        QCOMPARE(sink.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!refusal.isEmpty()) {
            // The refused box takes the focus, its text selected for retyping.
            QCOMPARE(w.focusWidget(), box);
            QCOMPARE(box->selectedText(), box->text());
        }
    }

    // A box whose save keeps the whole part takes "2.5" as 2 and then shows 2.
    void wholePartIsShownAsSaved()
    {
        QWidget w;
        QLineEdit *box = ui::countBox(&w, "AdvEdit_sl", 1);
        // Without this call a count box refuses "2.5" as no integer, as the rows above show.
        ui::keepWholePart(box);
        for (const auto &[typed, shown] : {std::pair{"2.5", "2"}, {"3", "3"}, {"7.", "7"}}) {
            box->setText(QLatin1String(typed));
            QVERIFY(ui::checkNumbers({{box, QStringLiteral("消费数量")}}));
            // The check itself rewrites the box, so what is shown and what countOf returns agree
            // by the time a save reads it.
            QCOMPARE(box->text(), QLatin1String(shown));
            QCOMPARE(ui::countOf(box), QString::fromLatin1(shown).toInt());
        }
        // The whole part is 0, below the minimum of 1. The refusal quotes the text as typed, and
        // the box keeps it instead of changing to 0.
        box->setText(QStringLiteral("0.5"));
        QVERIFY(!ui::checkNumbers({{box, QStringLiteral("消费数量")}}));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("消费数量“0.5”超出范围：不能小于1！")});
        QCOMPARE(box->text(), QStringLiteral("0.5"));
    }

    // Readers take the box's own number form only: an exponent or a comma
    // that the text's own conversion would read is no number at all.
    void readersTakeNoOtherForm()
    {
        QWidget w;
        QLineEdit *amount = ui::amountBox(&w, "AdvEdit_Dj");
        QLineEdit *count = ui::countBox(&w, "AdvEdit_Sl");
        for (const char *text : {"1e5", "1,5", "0x10", "inf", ""}) {
            amount->setText(QLatin1String(text));
            count->setText(QLatin1String(text));
            // Zero stands for an unreadable text as well as for a real 0, so a reader cannot tell
            // them apart. A save needs the check to refuse bad text first.
            QCOMPARE(ui::amountOf(amount), 0.0);
            QCOMPARE(ui::countOf(count), 0);
        }
        // Spaces around the number are ignored by both the reader and the check.
        amount->setText(QStringLiteral(" 12.5 "));
        QCOMPARE(ui::amountOf(amount), 12.5);
        QCOMPARE(ui::numberRefusal(amount, QStringLiteral("单价")), QString());
    }

    // Every box says what it is called where it stands.
    void captionsFromTheLayout()
    {
        QWidget w;
        QLineEdit *inForm = ui::amountBox(&w, "AdvEdit_A");
        QLineEdit *inGrid = ui::countBox(&w, "AdvEdit_B");
        QLineEdit *inRow = ui::countBox(&w, "AdvEdit_C");
        QLineEdit *given = ui::rateBox(&w, "AdvEdit_D");
        // This box stands in a row without a label, so its caption is set by hand.
        ui::setNumberCaption(given, QStringLiteral("折扣率"));
        auto *v = ui::column({ui::form({{QStringLiteral("卡内存入金额："), inForm}}),
                              ui::grid({{ui::label(&w, QStringLiteral("售    价：")), 0, 0}, {inGrid, 0, 1}}),
                              ui::row({ui::label(&w, QStringLiteral("每天最多可使用 ")), inRow}), ui::row({given})});
        w.setLayout(v);
        // The caption comes from the label beside the box, without its closing colon. The next two
        // lines show that spaces inside the label (售    价) and at its end are dropped too.
        QCOMPARE(ui::numberCaption(inForm), QStringLiteral("卡内存入金额"));
        QCOMPARE(ui::numberCaption(inGrid), QStringLiteral("售价"));
        QCOMPARE(ui::numberCaption(inRow), QStringLiteral("每天最多可使用"));
        QCOMPARE(ui::numberCaption(given), QStringLiteral("折扣率"));
        // The window's check names the first box that holds no value.
        inGrid->clear();
        w.show();
        // The other boxes still hold their starting values, which are valid, so the emptied one is
        // the only one to be named.
        QVERIFY(!ui::checkNumberBoxes(&w));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("请输入售价！")});
        // A box the operator cannot type into is not checked.
        inGrid->setEnabled(false);
        sink.clear();
        // The disabled box is still empty, yet the check passes.
        QVERIFY(ui::checkNumberBoxes(&w));
    }

    // Spin boxes keep every key too, also when the focus leaves; value()
    // is a number only when the text is one.
    void spinBoxesKeepEveryKey_data()
    {
        QTest::addColumn<int>("decimals"); // -1: a whole-number spin box
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("whole: 2.5") << -1 << "2.5"
                                    << "份数“2.5”不是整数，请输入整数！";
        QTest::newRow("whole: 1,5") << -1 << "1,5"
                                    << "份数“1,5”不是有效的数字，请重新输入！";
        QTest::newRow("whole: -3") << -1 << "-3"
                                   << "份数不能为负数！";
        QTest::newRow("whole: empty") << -1 << ""
                                      << "请输入份数！";
        QTest::newRow("whole: 12") << -1 << "12"
                                   << "";
        QTest::newRow("one place: 2.5") << 1 << "2.5"
                                        << "";
        // The words follow the box's own number of places: one here, two for amounts and four for
        // rates.
        QTest::newRow("one place: 2.55") << 1 << "2.55"
                                         << "份数“2.55”最多只能有一位小数，请重新输入！";
        QTest::newRow("one place: 1e5") << 1 << "1e5"
                                        << "份数“1e5”不是有效的数字，请重新输入！";
    }
    void spinBoxesKeepEveryKey()
    {
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QWidget w;
        // The two kinds of spin box meet in their common base class, which has no value(). The
        // sign of decimals therefore also has to choose the cast when the value is read below.
        QAbstractSpinBox *spin = decimals < 0 ? static_cast<QAbstractSpinBox *>(ui::spinBox(&w, "AdvEdit_Dysl", 0, 99, 1))
                                              : ui::decimalSpinBox(&w, "AdvEdit_Gzr", decimals, 0, 99, 0.5);
        QLineEdit *other = ui::lineEdit(&w, "AdvEdit_Bz", ui::kNotSaved);
        w.setLayout(ui::row({spin, other}));
        w.show();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        // Qt's spin boxes normally tidy their text when editing ends, so the comparison has to
        // come after the focus has left.
        other->setFocus();
        QCOMPARE(spin->text(), typed);
        QCOMPARE(ui::numberRefusal(spin, QStringLiteral("份数")), refusal);
        // For a refused text value() means nothing, so it is compared only when the text was
        // accepted.
        if (refusal.isEmpty()) {
            const double value = decimals < 0 ? static_cast<QSpinBox *>(spin)->value() : static_cast<QDoubleSpinBox *>(spin)->value();
            QCOMPARE(value, typed.toDouble());
        }
    }

    // A composed total is refused beyond the largest amount, named with the limit.
    void composedTotals()
    {
        QWidget w;
        QLineEdit *rent = ui::amountBox(&w, "AdvEdit_Zj");
        // The largest amount itself is still allowed. The total is passed in separately: the box
        // keeps its starting 0.00 throughout, and the later calls are refused all the same.
        QVERIFY(ui::checkTotal(rent, QStringLiteral("金额合计"), rules::maxAmount()));
        QVERIFY(sink.texts().isEmpty());
        // 99999999 + 50 = 100000049, a sum of two amounts that would each be allowed alone.
        QVERIFY(!ui::checkTotal(rent, QStringLiteral("金额合计"), Money::yuan(99999999) + Money::yuan(50)));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("金额合计100000049.00元超过了允许的最大金额99999999.99元！")});
        sink.clear();
        // A total without a value is refused as too large as well, in words that give no figure
        // for it.
        QVERIFY(!ui::checkTotal(rent, QStringLiteral("金额合计"), std::nullopt));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("金额合计超过了允许的最大金额99999999.99元！")});
    }

    void readersAndRanges()
    {
        QWidget w;
        QLineEdit *amount = ui::amountBox(&w, "AdvEdit_Dj");
        QLineEdit *count = ui::countBox(&w, "AdvEdit_Sl");
        QLineEdit *rate = ui::rateBox(&w, "AdvEdit_Dzl");
        QCOMPARE(amount->text(), QStringLiteral("0.00"));
        QCOMPARE(count->text(), QStringLiteral("0"));
        // A rate starts at 1, meaning no discount, because 0 would be refused.
        QCOMPARE(rate->text(), QStringLiteral("1"));
        amount->setText(QStringLiteral("88.88"));
        count->setText(QStringLiteral("12"));
        rate->setText(QStringLiteral("0.85"));
        QCOMPARE(ui::amountOf(amount), 88.88);
        QCOMPARE(ui::countOf(count), 12);
        QCOMPARE(ui::rateOf(rate), 0.85);
        // A screen narrows an amount: a payment of at most what is owed.
        ui::setNumberRange(amount, 0, 50);
        // 88.88 was within the box's first limits. The narrower range replaces them, and the
        // message quotes the new limit of 50.00.
        QCOMPARE(ui::numberRefusal(amount, QStringLiteral("还款金额")), QStringLiteral("还款金额88.88元超过了允许的最大金额50.00元！"));
        // An amount a screen sets itself beyond what typing allows is refused on a save.
        QLineEdit *total = ui::amountBox(&w, "AdvEdit_Hjje");
        // Setting the text from code does not limit it, so the check is what stops the amount.
        total->setText(QStringLiteral("123456789.00"));
        QCOMPARE(ui::numberRefusal(total, QStringLiteral("消费合计")),
                 QStringLiteral("消费合计123456789.00元超过了允许的最大金额%1元！").arg(ui::maxAmountText()));
    }

    void discountAsADeskSaysIt_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        // The spoken figure is ten times the rate, without trailing zeros: 0.85 gives 8.5 and 0.9
        // gives 9.
        QTest::newRow("0.9") << 0.9 << "9折";
        QTest::newRow("0.85") << 0.85 << "8.5折";
        QTest::newRow("0.885") << 0.885 << "8.85折";
        // Stored rates can carry floating-point noise, which is rounded away before the text is
        // made.
        QTest::newRow("0.95 stored as 0.9500000001") << 0.9500000001 << "9.5折";
        QTest::newRow("0.5") << 0.5 << "5折";
        QTest::newRow("0.05") << 0.05 << "0.5折";
        QTest::newRow("1") << 1.0 << "无折扣";
        // Rounding comes before the comparison with 1, so this reads as no discount and not as
        // 10折.
        QTest::newRow("0.99995 rounds to 1") << 0.99995 << "无折扣";
    }
    void discountAsADeskSaysIt()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(DiscountText(rate), text);
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstNumberBoxes)
#include "tst_number_boxes.moc"
