// Card types against a real server: the packet the dialog sends for the
// combinations of its controls (and what the server stored from it), the
// checks before sending with the discount bound, a stored type loaded back
// into the dialog, the list page's query, add and change, and a delete
// refused while a member holds the type (also when the member arrives
// between the page's count and the delete).

#include "backoffice/backoffice.h"
#include "backoffice/settings/p_Xtsz_Hyklx.h"
#include "backoffice/settings/p_Xtsz_HyklxAdd.h"
#include "contract/packets/CardTypePacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Runs a hook when the first question is asked, then answers as recorded.
class HookSink : public RecordingSink
{
public:
    // Armed by a test just before the click that asks. While it is empty, the sink only records
    // and answers.
    std::function<void()> onQuestion;
    // Every call ends in RecordingSink::show, so the counts, texts and queued answers work the
    // same with or without a hook.
    int show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton) override
    {
        // Only a box that offers Yes counts as a question, so an information message leaves the
        // hook armed for a later one.
        if ((buttons & MsgYes) && onQuestion) {
            // The hook is taken out and the member cleared before the call, so a question asked
            // from inside the hook cannot start it again. A moved-from std::function has no
            // specified content, hence the explicit nullptr.
            auto hook = std::move(onQuestion);
            onQuestion = nullptr;
            hook();
        }
        // The question is recorded after the hook has run, so whatever the hook did is finished
        // before the caller gets its answer.
        return RecordingSink::show(icon, title, text, buttons, defaultButton);
    }
};

void exec(const QString &sql)
{
    // QVERIFY2 returns only from this helper. A failing statement marks the test as failed, but
    // the calling test function carries on with its next line.
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

bool loadType(const QString &id, DataSet &ds)
{
    // True needs a query that worked and exactly one row, so false covers a failed query as well
    // as a missing type.
    return Select_SQL(QStringLiteral("select * from Hylx where Hylx_ID=%1").arg(QuotedStr(id)), ds) && ds.recordCount() == 1;
}

QStringList ids(DataSet &ds)
{
    QStringList out;
    // Reading walks the data set's own cursor. The current row is what the page's change and
    // delete work on, so it is put back at the end, otherwise a mere look at the list would leave
    // the cursor on the last row.
    const int keep = ds.currentRow();
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        out << ds.asString(QStringLiteral("Hylx_ID"));
    }
    ds.moveTo(keep);
    return out;
}

// CheckBox_z1 (星期一) .. CheckBox_z7 (星期天).
QCheckBox *weekDay(QObject *dialog, int i)
{
    // i counts from 0 and the control names from 1: i = 0 finds CheckBox_z1, i = 6 finds
    // CheckBox_z7. It is the same position as in the seven-character week string.
    return dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox_z%1").arg(i + 1));
}

} // namespace

// QtTest runs the slots in the order they are declared, and all of them share one server database.
// Later tests rely on rows left by earlier ones: C04 from checksBeforeSending is the number
// already taken, T01 and T02 from packetTable and L01 from storedTypeLoadsBack appear on the list
// page. Moving a slot, or running one alone, takes those rows away.
class TstCardTypes : public QObject {
    Q_OBJECT
    TestServer server;
    // Installed globally by pointer in initTestCase, so it has to be a member that lives as long
    // as the whole run.
    HookSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        // A failure here makes QtTest skip all the test functions, which could do nothing without
        // the server, and it returns before the sign-in.
        QVERIFY(connectClient(server));
        state.signInAdmin();
    }
    // Runs before each test function and before each data row, so every row counts its messages
    // from zero.
    void init() { sink.clear(); }
    // Runs after a failed test too, so a dialog runner set by the list page test cannot reach the
    // next one.
    void cleanup() { lists::setDialogRunner({}); }
    void cleanupTestCase()
    {
        // The base directory and the sink both refer to members of this object, so the global
        // settings are reset before those members are destroyed.
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void packetTable_data()
    {
        // "input" holds only the controls a row touches; a missing key leaves the dialog's default
        // in place. "sent" holds only the fields a row checks, so a field not named there is not
        // compared.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariantMap>("input");
        QTest::addColumn<QVariantMap>("sent");
        // The discount and the time limit are left alone, so this row also pins their defaults:
        // discount 1.0, no limit, kind 1, both times 00:00 and a count of 0. Unlimited visits are
        // sent as 0.
        QTest::newRow("unlimited visits, 30 days")
            << QStringLiteral("T01")
            << QVariantMap{{"csUnlimited", true}, {"ts", "30"}, {"sj", "1200.5"}}
            << QVariantMap{{"Hylx_Cs", 0}, {"Hylx_Ts", 30}, {"Hylx_Sj", 1200.5}, {"Hylx_Dzl", 1.0},
                           {"Hylx_Sd", false}, {"Hylx_Sdzt", 1}, {"Hylx_Sd_Rq1", "00:00"}, {"Hylx_Sd_Rq2", "00:00"},
                           {"Hylx_Sd_Rq3", ""}, {"Hylx_Sd_Cs", 0}, {"Hylx_zt", true}, {"zt", true}};
        // The end time is entered as 21:30:59 and expected as 21:30: the seconds are cut off, not
        // rounded up to 21:31. listPageAddsAndChanges disables this type later and expects the
        // same 21:30.
        QTest::newRow("by day 09:00 to 21:30, once a day")
            << QStringLiteral("T02")
            << QVariantMap{{"cs", "100"}, {"tsUnlimited", true}, {"sd", true}, {"rq1", QTime(9, 0)},
                           {"rq2", QTime(21, 30, 59)}, {"sdcs1", "1"}, {"dzl", "0.85"}}
            << QVariantMap{{"Hylx_Cs", 100}, {"Hylx_Ts", 0}, {"Hylx_Dzl", 0.85}, {"Hylx_Sd", true}, {"Hylx_Sdzt", 1},
                           {"Hylx_Sd_Rq1", "09:00"}, {"Hylx_Sd_Rq2", "21:30"}, {"Hylx_Sd_Rq3", ""}, {"Hylx_Sd_Cs", 1}};
        // The string runs from Monday to Sunday, so 0000011 ticks the sixth and seventh boxes.
        // With kind 2 the two times are sent empty, and the count comes from the second count
        // field.
        QTest::newRow("by week, Saturday and Sunday")
            << QStringLiteral("T03")
            << QVariantMap{{"sd", true}, {"week", "0000011"}, {"sdcs2", "2"}, {"dzl", "1.000"}}
            << QVariantMap{{"Hylx_Sd", true}, {"Hylx_Sdzt", 2}, {"Hylx_Sd_Rq1", ""}, {"Hylx_Sd_Rq2", ""},
                           {"Hylx_Sd_Rq3", "0000011"}, {"Hylx_Sd_Cs", 2}, {"Hylx_Dzl", 1.0}};
        // Index 1 of the state box has to arrive as Hylx_zt false. The remark's apostrophes and
        // Chinese character have to come through both the packet and the database unchanged.
        QTest::newRow("points, disabled, remark with a quote")
            << QStringLiteral("T04")
            << QVariantMap{{"mrdjhy", "10"}, {"mrdjhy_jf", "5"}, {"hybk_jf", "100"}, {"hyxf_je", "50.25"},
                           {"lxzt", 1}, {"bz", "O'Neil's 卡"}}
            << QVariantMap{{"Hylx_Mtdjhy", 10}, {"Hylx_Mtdjhy_jf", 5}, {"Hylx_Hybk_jf", 100}, {"Hylx_Hyxf_je", 50.25},
                           {"Hylx_zt", false}, {"Hylx_bz", "O'Neil's 卡"}};
    }

    void packetTable()
    {
        QFETCH(QString, id);
        QFETCH(QVariantMap, input);
        QFETCH(QVariantMap, sent);
        TF_Xtsz_HyklxAdd dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("添加会员类型"));
        // The blanks around the number, and the one before the name, have to be gone from the
        // packet: "  T01 " is expected back as "T01".
        control<QLineEdit>(&dlg, "AdvEdit_ID")->setText(QStringLiteral("  ") + id + QStringLiteral(" "));
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QStringLiteral(" 类型") + id);
        // Writes a field only when the row names it, so an absent key keeps the default rather
        // than emptying the field.
        auto text = [&](const char *key, QLineEdit *e) {
            if (input.contains(key))
                e->setText(input[key].toString());
        };
        // click() rather than setChecked(), so that the dialog reacts as it does to a user. A
        // click toggles, so this counts on the box starting unticked in a new dialog.
        if (input.value("csUnlimited").toBool())
            control<QCheckBox>(&dlg, "CheckBox_Cs")->click();
        if (input.value("tsUnlimited").toBool())
            control<QCheckBox>(&dlg, "CheckBox_Ts")->click();
        text("cs", control<QLineEdit>(&dlg, "AdvEdit_Cs"));
        text("ts", control<QLineEdit>(&dlg, "AdvEdit_Ts"));
        text("sj", control<QLineEdit>(&dlg, "AdvEdit_Sj"));
        text("dzl", control<QLineEdit>(&dlg, "AdvEdit_Dzl"));
        // Must come before the choice of day or week: without a limit the dialog disables those
        // controls, and click() on a disabled button does nothing.
        if (input.value("sd").toBool())
            control<QCheckBox>(&dlg, "CheckBox_Sd")->click();
        if (input.contains("rq1")) {
            // A row that gives rq1 must give rq2 as well, since both times are set together.
            control<QTimeEdit>(&dlg, "Hylx_Sd_Rq1")->setTime(input["rq1"].toTime());
            control<QTimeEdit>(&dlg, "Hylx_Sd_Rq2")->setTime(input["rq2"].toTime());
        }
        // Each kind of limit has its own count field, but both end in Hylx_Sd_Cs: T02 fills this
        // one and T03 the one for the week.
        text("sdcs1", control<QLineEdit>(&dlg, "AdvEdit_Sd_Cs1"));
        if (input.contains("week")) {
            control<QRadioButton>(&dlg, "RadioButton_Sdz")->click();
            // Page 1 of the stack holds the week days, so this shows that the radio button
            // switched the page.
            QCOMPARE(control<QStackedWidget>(&dlg, "Panel_Sd")->currentIndex(), 1);
            const QString week = input["week"].toString();
            // Reads exactly seven characters, so a week value in the table must be that long.
            for (int i = 0; i < 7; ++i)
                weekDay(&dlg, i)->setChecked(week[i] == QLatin1Char('1'));
        }
        text("sdcs2", control<QLineEdit>(&dlg, "AdvEdit_Sd_Cs2"));
        text("mrdjhy", control<QLineEdit>(&dlg, "AdvEdit_Mrdjhy"));
        text("mrdjhy_jf", control<QLineEdit>(&dlg, "AdvEdit_Mrdjhy_jf"));
        text("hybk_jf", control<QLineEdit>(&dlg, "AdvEdit_Hybk_jf"));
        text("hyxf_je", control<QLineEdit>(&dlg, "AdvEdit_Hyxf_je"));
        text("bz", control<QLineEdit>(&dlg, "AdvEdit_Bz"));
        if (input.contains("lxzt"))
            control<QComboBox>(&dlg, "AdvComboBox_lxzt")->setCurrentIndex(input["lxzt"].toInt());

        // The save slot is called directly and no event loop runs, so the result and any messages
        // are complete when it returns.
        dlg.Button1Click();
        // Comparing the texts, not just the count, makes a failure print the message that stopped
        // the save.
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        // The packet: the fields in table order, then zt; one row.
        const Packet p = dlg.CDS.toPacket();
        // Names are compared as ordered lists, so a swapped, missing or extra field fails. Field
        // types are not compared here.
        QStringList names;
        for (const FieldDef &f : p.fields)
            names << f.name;
        QStringList expectedNames;
        for (const FieldDef &f : packets::cardTypeFields())
            expectedNames << f.name;
        QCOMPARE(names, expectedNames);
        QCOMPARE(p.rows.size(), 1);
        // Puts the cursor on the packet's single row before the fields are read by name.
        dlg.CDS.first();
        QCOMPARE(dlg.CDS.asString("Hylx_ID"), id);
        QCOMPARE(dlg.CDS.asString("Hylx_Mc"), QStringLiteral("类型") + id);
        // The failure text names the field and its actual value, because one loop serves all the
        // fields of a row.
        for (auto it = sent.cbegin(); it != sent.cend(); ++it)
            QVERIFY2(dlg.CDS.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + dlg.CDS.asString(it.key())));

        // The server stored what was sent.
        DataSet stored;
        QVERIFY(loadType(id, stored));
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            // zt tells the server whether the packet is an addition or a change. It belongs to the
            // packet, so it is not looked up in the stored row.
            if (it.key() == QLatin1String("zt"))
                continue;
            const QVariant v = stored.value(it.key());
            // The database may return another numeric type than the one sent, so texts are
            // compared as texts and the rest as doubles, with true as 1. Adding 1 to both sides is
            // needed because qFuzzyCompare is unreliable around 0: a sent 0 is compared as 1 with
            // 1, and 0.85 as 1.85 with 1.85.
            const bool same = it.value().typeId() == QMetaType::QString ? v.toString() == it.value().toString()
                                                                        : qFuzzyCompare(1 + v.toDouble(), 1 + it.value().toDouble());
            QVERIFY2(same, qPrintable(it.key() + QStringLiteral(" stored as ") + v.toString()));
        }
    }

    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dzl");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message"); // empty: saved
        // Two blanks count as no number: the check has to look at the trimmed text.
        QTest::newRow("no number") << QStringLiteral("  ") << QStringLiteral("x") << QStringLiteral("1.000")
                                   << QStringLiteral("0.00")
                                   << QStringLiteral("类型编号不能为空，请重新输入！");
        QTest::newRow("no name") << QStringLiteral("C01") << QStringLiteral(" ") << QStringLiteral("1.000")
                                 << QStringLiteral("0.00")
                                 << QStringLiteral("类型名称不能为空，请重新输入！");
        // The smallest step above the bound at three decimals. Together with the 1.000 row below
        // it shows that exactly 1 is still allowed.
        QTest::newRow("discount 1.001") << QStringLiteral("C02") << QStringLiteral("x") << QStringLiteral("1.001")
                                        << QStringLiteral("0.00")
                                        << QStringLiteral("请输入正确的折扣率，请重新输入！");
        QTest::newRow("discount empty") << QStringLiteral("C03") << QStringLiteral("x") << QString()
                                        << QStringLiteral("0.00")
                                        << QStringLiteral("请输入正确的折扣率，请重新输入！");
        // This row leaves C04 stored under the name "x", which the duplicate test further down
        // needs.
        QTest::newRow("discount 1.000") << QStringLiteral("C04") << QStringLiteral("x") << QStringLiteral("1.000")
                                        << QStringLiteral("0.00")
                                        << QString();
        QTest::newRow("discount 0.8") << QStringLiteral("C05") << QStringLiteral("x") << QStringLiteral("0.8")
                                      << QStringLiteral("0.00")
                                      << QString();
        // An emptied price is no price of 0.00; a typed one is taken as typed.
        QTest::newRow("price empty") << QStringLiteral("C06") << QStringLiteral("x") << QStringLiteral("1") << QString()
                                     << QStringLiteral("请输入售价！");
        QTest::newRow("price 1e5") << QStringLiteral("C07") << QStringLiteral("x") << QStringLiteral("1") << QStringLiteral("1e5")
                                   << QStringLiteral("售价“1e5”不是有效的数字，请重新输入！");
        QTest::newRow("price 2.5") << QStringLiteral("C08") << QStringLiteral("x") << QStringLiteral("1") << QStringLiteral("2.5")
                                   << QString();
    }

    void checksBeforeSending()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, dzl);
        QFETCH(QString, price);
        QFETCH(QString, message);
        TF_Xtsz_HyklxAdd dlg;
        // All four fields are set in every row, so only the value under test differs from an
        // acceptable entry.
        control<QLineEdit>(&dlg, "AdvEdit_Sj")->setText(price);
        control<QLineEdit>(&dlg, "AdvEdit_ID")->setText(id);
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(name);
        control<QLineEdit>(&dlg, "AdvEdit_Dzl")->setText(dzl);
        dlg.Button1Click();
        DataSet stored;
        // An empty message column marks a row that must be saved without any message.
        if (message.isEmpty()) {
            QCOMPARE(sink.count(), 0);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(loadType(id, stored));
            // The stored price is compared with the typed text as a number: "2.5" must come back
            // as 2.5.
            QCOMPARE(stored.asCurrency(QStringLiteral("Hylx_Sj")), price.toDouble());
            return;
        }
        // 0 is the result of a dialog that was never accepted, so the refused entry is still open
        // for correction.
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, message);
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QCOMPARE(sink.last().icon, MsgIcon::Information);
        // Queried directly instead of through loadType, so that a failed query is told apart from
        // the expected empty result.
        QVERIFY(Select_SQL(QStringLiteral("select * from Hylx where Hylx_ID=%1").arg(QuotedStr(id.trimmed())), stored));
        QCOMPARE(stored.recordCount(), 0);
    }

    void newTypeGetsTheServersNumberAndDuplicatesAreRefused()
    {
        TF_Xtsz_HyklxAdd dlg;
        // The dialog is never shown, so the step that fetches the proposed number is called by
        // hand. The other tests that add a type skip it and enter their own number.
        dlg.FormShow();
        const QString proposed = control<QLineEdit>(&dlg, "AdvEdit_ID")->text();
        QVERIFY(!proposed.isEmpty());
        DataSet none;
        QVERIFY(!loadType(proposed, none));

        // A number already taken comes back from the server; the dialog stays.
        control<QLineEdit>(&dlg, "AdvEdit_ID")->setText(QStringLiteral("C04"));
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QStringLiteral("重复"));
        dlg.Button1Click();
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(sink.count(), 1);
        // Only the fixed opening and the number are checked; the rest of the wording is left to
        // the server.
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
        QVERIFY(sink.last().text.contains(QStringLiteral("C04")));
        DataSet stored;
        QVERIFY(loadType(QStringLiteral("C04"), stored));
        // The name is still "x", so the refused save did not overwrite the existing type.
        QCOMPARE(stored.asString("Hylx_Mc"), QStringLiteral("x"));
    }

    void storedTypeLoadsBack()
    {
        // The values are picked so that each control has something to show: 20 visits but 0 days,
        // a weekly limit on Monday, Wednesday and Friday, and the disabled state.
        exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Dzl, Hylx_Sd, Hylx_Sdzt, "
                            "Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_Mtdjhy, Hylx_Mtdjhy_jf, Hylx_Hybk_jf, "
                            "Hylx_Hyxf_je, Hylx_zt, Hylx_bz) values ('L01', '次卡', 20, 0, 880.5, 0.9, 1, 2, '', '', "
                            "'1010100', 3, 5, 2, 50, 100, 0, '备注')"));
        DataSet row;
        QVERIFY(loadType(QStringLiteral("L01"), row));
        // The dialog gets a pointer to the row. The row is declared first and therefore outlives
        // the dialog.
        TF_Xtsz_HyklxAdd dlg({TF_Xtsz_HyklxAdd::Mode::Edit, &row});
        dlg.FormShow(); // a change asks for no number
        QCOMPARE(dlg.windowTitle(), QStringLiteral("修改会员类型"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_ID")->text(), QStringLiteral("L01"));
        // The number is the key of the stored type, so a change must not let it be edited.
        QVERIFY(!control<QLineEdit>(&dlg, "AdvEdit_ID")->isEnabled());
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Mc")->text(), QStringLiteral("次卡"));
        QVERIFY(!control<QCheckBox>(&dlg, "CheckBox_Cs")->isChecked());
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Cs")->text(), QStringLiteral("20"));
        // The stored 0 days comes back as a ticked "unlimited" box with its field locked at 0,
        // while the 20 visits above leave their box unticked.
        QVERIFY(control<QCheckBox>(&dlg, "CheckBox_Ts")->isChecked());
        QVERIFY(!control<QLineEdit>(&dlg, "AdvEdit_Ts")->isEnabled());
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Ts")->text(), QStringLiteral("0"));
        // Formatting is part of the check: 880.5 is shown with two decimals as 880.50, and the
        // discount 0.9 with three as 0.900.
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Sj")->text(), QStringLiteral("880.50"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Dzl")->text(), QStringLiteral("0.900"));
        QVERIFY(control<QCheckBox>(&dlg, "CheckBox_Sd")->isChecked());
        QVERIFY(control<QRadioButton>(&dlg, "RadioButton_Sdz")->isChecked());
        QVERIFY(control<QStackedWidget>(&dlg, "Panel_Sd")->isEnabled());
        QCOMPARE(control<QStackedWidget>(&dlg, "Panel_Sd")->currentIndex(), 1);
        QString week;
        // Rebuilds the seven characters from the boxes, the reverse of what packetTable does with
        // them.
        for (int i = 0; i < 7; ++i)
            week += weekDay(&dlg, i)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(week, QStringLiteral("1010100"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Sd_Cs2")->text(), QStringLiteral("3"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Mrdjhy")->text(), QStringLiteral("5"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Mrdjhy_jf")->text(), QStringLiteral("2"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Hybk_jf")->text(), QStringLiteral("50"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Hyxf_je")->text(), QStringLiteral("100.00"));
        QCOMPARE(control<QComboBox>(&dlg, "AdvComboBox_lxzt")->currentText(), QStringLiteral("禁用"));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Bz")->text(), QStringLiteral("备注"));

        // Saved unchanged, it is a change (zt false) and stores the same values.
        dlg.Button1Click();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        dlg.CDS.first();
        QCOMPARE(dlg.CDS.asBoolean("zt"), false);
        DataSet again;
        QVERIFY(loadType(QStringLiteral("L01"), again));
        // Goes through every column of the row read before the save, so a column that the change
        // blanked or altered is caught as well.
        for (const QString &f : row.fieldNames())
            QCOMPARE(again.asString(f), row.asString(f));
    }

    void typeWithoutTimeLimitShowsTheDefaults()
    {
        // The row carries times and a count although its limit is off; the dialog has to ignore
        // 09:00, 21:00 and 4 and show its defaults.
        exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_Sd_Cs) "
                            "values ('L02', '年卡', 0, 1, '09:00', '21:00', 4)"));
        DataSet row;
        QVERIFY(loadType(QStringLiteral("L02"), row));
        // FormShow is not called here: the controls are already filled when the constructor
        // returns.
        TF_Xtsz_HyklxAdd dlg({TF_Xtsz_HyklxAdd::Mode::Edit, &row});
        QVERIFY(!control<QCheckBox>(&dlg, "CheckBox_Sd")->isChecked());
        QVERIFY(!control<QStackedWidget>(&dlg, "Panel_Sd")->isEnabled());
        QVERIFY(!control<QRadioButton>(&dlg, "RadioButton_Sdt")->isEnabled());
        // The default is one second past midnight, which gives 00:00 once cut to hours and
        // minutes.
        QCOMPARE(control<QTimeEdit>(&dlg, "Hylx_Sd_Rq1")->time(), QTime(0, 0, 1));
        QCOMPARE(control<QTimeEdit>(&dlg, "Hylx_Sd_Rq2")->time(), QTime(0, 0, 1));
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Sd_Cs1")->text(), QStringLiteral("0"));
    }

    void listPageAddsAndChanges()
    {
        QVERIFY(shell::screenFactory(QStringLiteral("F_Xtsz_Hyklx")));
        TF_Xtsz_Hyklx page;
        QCOMPARE(page.objectName(), QStringLiteral("F_Xtsz_Hyklx")); // as the desk finds its tab
        QCOMPARE(page.windowTitle(), QStringLiteral("会员类型"));
        // L01 was stored as disabled by storedTypeLoadsBack, so the list must leave it out until
        // the box is ticked.
        QVERIFY(!ids(page.CDS_Hylx).contains(QStringLiteral("L01"))); // disabled
        QVERIFY(ids(page.CDS_Hylx).contains(QStringLiteral("T01")));
        control<QCheckBox>(&page, "CheckBox1")->click();
        QVERIFY(ids(page.CDS_Hylx).contains(QStringLiteral("L01")));
        // Back to types in use only; otherwise T02 would stay visible after it is disabled below.
        control<QCheckBox>(&page, "CheckBox1")->click();

        // 添加: after the save the new type is current.
        lists::setDialogRunner([](QDialog *d) {
            // The runner takes the place of the modal loop: the page hands it the dialog, it fills
            // in the fields, saves, and returns the result the page would get from a user.
            auto *dlg = qobject_cast<TF_Xtsz_HyklxAdd *>(d);
            control<QLineEdit>(dlg, "AdvEdit_ID")->setText(QStringLiteral("Z99"));
            control<QLineEdit>(dlg, "AdvEdit_Mc")->setText(QStringLiteral("新类型"));
            dlg->Button1Click();
            return dlg->result();
        });
        page.AddClick();
        QCOMPARE(page.CDS_Hylx.asString("Hylx_ID"), QStringLiteral("Z99"));
        // Z99 sorts behind the C, L and T numbers of the earlier tests, so the new type is
        // expected in the last row.
        QCOMPARE(page.CDS_Hylx.currentRow(), page.CDS_Hylx.recordCount() - 1);

        // 修改 to 禁用: gone from the list of types in use.
        QVERIFY(page.CDS_Hylx.locate(QStringLiteral("Hylx_ID"), QStringLiteral("T02")));
        lists::setDialogRunner([](QDialog *d) {
            auto *dlg = qobject_cast<TF_Xtsz_HyklxAdd *>(d);
            auto *number = control<QLineEdit>(dlg, "AdvEdit_ID");
            // QVERIFY cannot be used in a lambda that returns a value. Returning 0 leaves the type
            // unsaved, so a wrong dialog shows up below as T02 still being listed.
            if (number->isEnabled() || number->text() != QLatin1String("T02"))
                return 0;
            control<QComboBox>(dlg, "AdvComboBox_lxzt")->setCurrentIndex(1);
            dlg->Button1Click();
            return dlg->result();
        });
        page.EditClick();
        QCOMPARE(sink.count(), 0);
        QVERIFY(!ids(page.CDS_Hylx).contains(QStringLiteral("T02")));
        DataSet stored;
        QVERIFY(loadType(QStringLiteral("T02"), stored));
        QCOMPARE(stored.asBoolean("Hylx_zt"), false);
        // A field that was not touched has to survive the change: the end time is still the one
        // packetTable saved.
        QCOMPARE(stored.asString("Hylx_Sd_Rq2"), QStringLiteral("21:30"));
    }

    void deleteRefusedWhileAMemberHoldsTheType()
    {
        // One type for each case: D01 is held from the start, D02 stays free, and D03 gets its
        // member while the question is open.
        exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('D01', '有会员', 1), ('D02', '空类型', 1), "
                            "('D03', '将有会员', 1)"));
        exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, Chain_ID) values ('M001', '张三', 'D01', '01')"));
        TF_Xtsz_Hyklx page;
        // The page is built after the inserts, so this count includes all three types and serves
        // as the base for the checks below.
        const int rows = page.CDS_Hylx.recordCount();

        // Held by a member: refused without a question.
        QVERIFY(page.CDS_Hylx.locate(QStringLiteral("Hylx_ID"), QStringLiteral("D01")));
        page.DeleteClick();
        // One message in total means that no question was asked before the refusal.
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("该会员类型已经有会员在使用，不能删除！"));
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QCOMPARE(page.CDS_Hylx.recordCount(), rows);
        DataSet stored;
        QVERIFY(loadType(QStringLiteral("D01"), stored));

        // Free: asked (No by default), kept on No, deleted on Yes.
        sink.clear();
        QVERIFY(page.CDS_Hylx.locate(QStringLiteral("Hylx_ID"), QStringLiteral("D02")));
        // No answer is queued for this first attempt, and the type must still be there afterwards.
        page.DeleteClick();
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("是否要删除该会员类型信息?"));
        QCOMPARE(sink.last().title, QStringLiteral("系统提示"));
        QCOMPARE(sink.last().defaultButton, int(MsgNo));
        QVERIFY(loadType(QStringLiteral("D02"), stored));
        // Queued for the second attempt. The cursor is not moved in between, so this also relies
        // on the refused delete leaving D02 current.
        sink.pushAnswer(MsgYes);
        page.DeleteClick();
        QVERIFY(!loadType(QStringLiteral("D02"), stored));
        QCOMPARE(page.CDS_Hylx.recordCount(), rows - 1);
        QVERIFY(!ids(page.CDS_Hylx).contains(QStringLiteral("D02")));

        // A member who takes the type while the question is open keeps it.
        sink.clear();
        QVERIFY(page.CDS_Hylx.locate(QStringLiteral("Hylx_ID"), QStringLiteral("D03")));
        // Runs after the page has found no member and before it receives the Yes, so the page's
        // own count is already out of date when the delete is sent.
        sink.onQuestion = [] {
            exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, Chain_ID) values ('M002', '李四', 'D03', '01')"));
        };
        sink.pushAnswer(MsgYes);
        page.DeleteClick();
        // Only the check made with the delete itself can have kept the type, since the page had
        // already asked its question. The user sees the same text as for D01, as the last message
        // after the recorded question.
        QVERIFY(loadType(QStringLiteral("D03"), stored));
        QVERIFY(ids(page.CDS_Hylx).contains(QStringLiteral("D03")));
        QCOMPARE(sink.last().text, QStringLiteral("该会员类型已经有会员在使用，不能删除！"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstCardTypes)
#include "tst_cardtypes.moc"
