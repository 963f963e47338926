// The two payment prompts: the difference prompt's texts and its default
// choice, the charge confirmation's amounts and total, and that only
// "保存" continues the caller's save.

#include "members/pickers/p_Fkts.h"
#include "members/pickers/p_Sfts.h"
#include "tests/support/DialogDriving.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
QString text(QObject *dialog, const char *label)
{
    return control<QLabel>(dialog, label)->text();
}
} // namespace

// Both prompts get their amounts through the constructor and need no server. They are not shown:
// the tests read the labels, outcome() and result(), and click the buttons directly.
class TstPickersPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void differenceTexts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("difference");
        // The difference is price minus paid, 1000 - 800 = 200, so it turns negative when more was
        // paid than asked: 100 - 120.5 = -20.50.
        QTest::newRow("paid less") << 1000.0 << 800.0 << QStringLiteral("200.00") << 200.0;
        QTest::newRow("cents") << 99.9 << 0.05 << QStringLiteral("99.85") << 99.85;
        QTest::newRow("paid more") << 100.0 << 120.5 << QStringLiteral("-20.50") << -20.5;
        // In binary 0.1 + 0.2 lies slightly above 0.3, and plain subtraction leaves about 5.6e-17.
        // QCOMPARE compares doubles relative to their size, so nothing but a true zero equals 0.0:
        // the dialog has to round the difference itself, not just its text.
        QTest::newRow("no difference, no minus sign") << 0.1 + 0.2 << 0.3 << QStringLiteral("0.00") << 0.0;
    }

    void differenceTexts()
    {
        QFETCH(double, price);
        QFETCH(double, paid);
        QFETCH(QString, amount);
        QFETCH(double, difference);
        TF_Fkts dlg({price, paid});
        QCOMPARE(dlg.windowTitle(), QStringLiteral("付款提示"));
        QCOMPARE(text(&dlg, "Label1"), QStringLiteral("原价与实收金额相差") + amount + QStringLiteral("元，差额处理办法为："));
        QCOMPARE(text(&dlg, "Label2"), amount + QStringLiteral("元"));
        QCOMPARE(text(&dlg, "Label3"), amount + QStringLiteral("元"));
        QCOMPARE(dlg.outcome().difference, difference);
    }

    void differenceChoice()
    {
        TF_Fkts dlg({});
        auto *discount = control<QRadioButton>(&dlg, "RadioButton1");
        auto *debt = control<QRadioButton>(&dlg, "RadioButton2");
        QVERIFY(discount->isChecked()); // 该客户优惠 when it opens
        QVERIFY(dlg.outcome().discount);
        QCOMPARE(discount->text(), QStringLiteral("该客户优惠"));
        QCOMPARE(debt->text(), QStringLiteral("该客户欠款"));
        // outcome() follows the radio buttons at once, without waiting for a button to close the
        // dialog.
        debt->click();
        QVERIFY(!dlg.outcome().discount);
        // One dialog serves for both buttons, as a later accept replaces the result of the earlier
        // reject.
        control<QPushButton>(&dlg, "Button2")->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        control<QPushButton>(&dlg, "Button1")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void chargeAmounts_data()
    {
        QTest::addColumn<QList<double>>("amounts"); // paid, rent, deposit, debt, discount
        QTest::addColumn<QStringList>("labels");    // card, locker, debt, discount, total
        QTest::newRow("card only") << QList<double>{1200, 0, 0, 0, 0}
                                   << QStringList{"1200.00元", "0.00元", "0.00元", "0.00元", "1200.00元"};
        // The locker label adds rent and deposit, 100 + 50.5 = 150.50, and the total adds the card
        // payment, 800 + 150.5 = 950.50. The debt of 150 and the discount of 50 are shown but do
        // not enter the total.
        QTest::newRow("locker, debt and discount")
            << QList<double>{800, 100, 50.5, 150, 50}
            << QStringList{"800.00元", "150.50元", "150.00元", "50.00元", "950.50元"};
        // A debt alone leaves the total at 0.00, since no money is taken now.
        QTest::newRow("nothing paid") << QList<double>{0, 0, 0, 300, 0}
                                      << QStringList{"0.00元", "0.00元", "300.00元", "0.00元", "0.00元"};
    }

    void chargeAmounts()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, labels);
        // The amounts go in by position: paid, rent, deposit, debt, discount. Swapping debt and
        // discount would still compile and would exchange two labels.
        TF_Sfts dlg({amounts[0], amounts[1], amounts[2], amounts[3], amounts[4]});
        QCOMPARE(dlg.windowTitle(), QStringLiteral("收费确认"));
        QCOMPARE((QStringList{text(&dlg, "Label_Hykje"), text(&dlg, "Label_Ygje"), text(&dlg, "Label_Qkje"),
                              text(&dlg, "Label_Yhje"), text(&dlg, "Label_Ssje")}),
                 labels);
    }

    void chargeConfirmation()
    {
        TF_Sfts dlg({});
        // Escape has to count as a refusal, because the caller goes on with its save when the
        // prompt is accepted.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        control<QPushButton>(&dlg, "Button1")->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstPickersPrompts)
#include "tst_pickers_prompts.moc"
