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

enum Kind { Amount, SignedAmount, Count, PositiveCount, Rate };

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

class TstNumberBoxes : public QObject {
    Q_OBJECT
    RecordingSink sink;

private Q_SLOTS:
    void initTestCase() { setMessageSink(&sink); }
    void cleanupTestCase() { setMessageSink(nullptr); }
    void init() { sink.clear(); }

    // Typed key by key into an emptied box: what stays, and what a save says.
    void typedAndChecked_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("amount: letters") << int(Amount) << "abc" << "" << "请输入单价！";
        QTest::newRow("amount: letters among digits") << int(Amount) << "8a8.8x8" << "88.88" << "";
        QTest::newRow("amount: two decimals") << int(Amount) << "12.345" << "12.34" << "";
        QTest::newRow("amount: one point") << int(Amount) << "1.2.3" << "1.23" << "";
        QTest::newRow("amount: no sign") << int(Amount) << "-5" << "5" << "";
        QTest::newRow("amount: eight digits") << int(Amount) << "1234567890" << "12345678" << "";
        QTest::newRow("amount: a lone point") << int(Amount) << "." << "." << "单价“.”不是有效的数字，请重新输入！";
        QTest::newRow("signed amount: minus") << int(SignedAmount) << "-5.5" << "-5.5" << "";
        QTest::newRow("count: digits only") << int(Count) << "1.5x" << "15" << "";
        QTest::newRow("count: beyond the largest") << int(Count) << "999999" << "999999"
                                                   << "单价“999999”超出范围：不能大于100000！";
        QTest::newRow("count: no sign") << int(Count) << "-3" << "3" << "";
        QTest::newRow("positive count: zero") << int(PositiveCount) << "0" << "0" << "单价“0”超出范围：不能小于1！";
        QTest::newRow("rate: letters") << int(Rate) << "x" << "" << "请输入单价！";
        QTest::newRow("rate: four decimals") << int(Rate) << "0.85555" << "0.8555" << "";
        QTest::newRow("rate: above one") << int(Rate) << "9" << "9"
                                         << "单价“9”不正确：折扣率应大于0且不大于1（0.85即8.5折，1为无折扣）！";
        QTest::newRow("rate: zero") << int(Rate) << "0" << "0"
                                    << "单价“0”不正确：折扣率应大于0且不大于1（0.85即8.5折，1为无折扣）！";
        QTest::newRow("rate: one") << int(Rate) << "1" << "1" << "";
    }
    void typedAndChecked()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, refusal);
        QWidget w;
        QLineEdit *box = make(&w, kind);
        QLineEdit *other = ui::lineEdit(&w, "AdvEdit_Bz", ui::kNotSaved);
        w.show();
        QVERIFY(ui::isNumberBox(box));
        QVERIFY(!ui::isNumberBox(other));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), kept);
        QCOMPARE(ui::numberRefusal(box, QStringLiteral("单价")), refusal);
        other->setFocus();
        QCOMPARE(ui::checkNumbers({{box, QStringLiteral("单价")}}), refusal.isEmpty());
        QCOMPARE(sink.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        if (!refusal.isEmpty()) {
            // The refused box takes the focus, its text selected for retyping.
            QCOMPARE(w.focusWidget(), box);
            QCOMPARE(box->selectedText(), box->text());
        }
    }

    void readersAndRanges()
    {
        QWidget w;
        QLineEdit *amount = ui::amountBox(&w, "AdvEdit_Dj");
        QLineEdit *count = ui::countBox(&w, "AdvEdit_Sl");
        QLineEdit *rate = ui::rateBox(&w, "AdvEdit_Dzl");
        QCOMPARE(amount->text(), QStringLiteral("0.00"));
        QCOMPARE(count->text(), QStringLiteral("0"));
        QCOMPARE(rate->text(), QStringLiteral("1"));
        amount->setText(QStringLiteral("88.88"));
        count->setText(QStringLiteral("12"));
        rate->setText(QStringLiteral("0.85"));
        QCOMPARE(ui::amountOf(amount), 88.88);
        QCOMPARE(ui::countOf(count), 12);
        QCOMPARE(ui::rateOf(rate), 0.85);
        // A screen narrows an amount: a payment of at most what is owed.
        ui::setNumberRange(amount, 0, 50);
        QCOMPARE(ui::numberRefusal(amount, QStringLiteral("还款金额")), QStringLiteral("还款金额88.88元超过了允许的最大金额50.00元！"));
        // An amount a screen sets itself beyond what typing allows is refused on a save.
        QLineEdit *total = ui::amountBox(&w, "AdvEdit_Hjje");
        total->setText(QStringLiteral("123456789.00"));
        QCOMPARE(ui::numberRefusal(total, QStringLiteral("消费合计")),
                 QStringLiteral("消费合计123456789.00元超过了允许的最大金额%1元！").arg(ui::maxAmountText()));
    }

    void discountAsADeskSaysIt_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.9") << 0.9 << "9折";
        QTest::newRow("0.85") << 0.85 << "8.5折";
        QTest::newRow("0.885") << 0.885 << "8.85折";
        QTest::newRow("0.95 stored as 0.9500000001") << 0.9500000001 << "9.5折";
        QTest::newRow("0.5") << 0.5 << "5折";
        QTest::newRow("0.05") << 0.05 << "0.5折";
        QTest::newRow("1") << 1.0 << "无折扣";
        QTest::newRow("0.99995 rounds to 1") << 0.99995 << "无折扣";
    }
    void discountAsADeskSaysIt()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(DiscountText(rate), text);
    }
};

QTEST_MAIN(TstNumberBoxes)
#include "tst_number_boxes.moc"
