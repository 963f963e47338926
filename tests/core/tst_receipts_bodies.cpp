// The receipt-printer bodies, byte for byte, with their conditional lines,
// and the dispatchers' choice between receipt printer and template.

#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/U_Print.h"
#include "core/receipts/U_Receipts.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/report/Report.h"
#include "tests/support/ClientStateFixture.h"

#include <QtTest>

#include <functional>

using Receipt = std::function<void()>;
// QTest keeps data columns in QVariant, so the function type has to be registered before
// addColumn<Receipt> and QFETCH can carry it. The macro belongs at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(Receipt)

namespace {

// Each rule carries its own line feed, so expected texts are built by plain concatenation.
const QString Star = QStringLiteral("********************************\n");
const QString Dash = QStringLiteral("--------------------------------\n");

// Expected heading of a body: rule, title, rule. The indent is the same for every title, and the
// space after the title belongs to the expected bytes.
QString head(const QString &rule, const QString &title)
{
    return rule + QStringLiteral("            ") + title + QStringLiteral(" \n") + rule;
}

// Builds the one record shared by the locker return, renewal and rental rows. The amounts are
// ready-made text with their unit, and the bodies print them as they stand. An empty znj stands
// for "no late fee".
TPrint_Ygcz locker(const QString &znj)
{
    TPrint_Ygcz p;
    p.hykh = QStringLiteral("C001");
    p.hymc = QStringLiteral("张三");
    p.hylx = QStringLiteral("年卡");
    p.lxdh = QStringLiteral("13900000000");
    p.ygbh = QStringLiteral("A-12");
    p.ygmc = QStringLiteral("男更衣室");
    p.yj = QStringLiteral("50元");
    p.zj = QStringLiteral("120元");
    p.zje = QStringLiteral("170元");
    p.znj = znj;
    p.rq_Begin = QStringLiteral("2026-01-01");
    p.rq_End = QStringLiteral("2026-12-31");
    p.fkfs = QStringLiteral("现金");
    p.rq = QStringLiteral("2026-01-01 09:30:00");
    p.bz = QStringLiteral("无");
    p.zt = QStringLiteral("长期租用");
    p.u_name = QStringLiteral("前台小王");
    return p;
}

// The three lines that follow the heading, or the serial number on the membership receipt. The
// phone number is kept out because only some bodies print it, and only when the setting asks for
// it.
const QString Member = QStringLiteral("会员卡号：C001\n会员姓名：张三\n会员类型：年卡\n");

} // namespace

// Runs the real print functions against a temporary directory and records what comes out: raw jobs
// in printer, opened templates in reports, messages in sink. A case writes its settings to the ini
// file first and prints afterwards. The recorders are cleared before each test function and each
// data row.
class TstReceiptsBodies : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;
    ClientStateFixture state;
    RecordingRawPrinter printer;
    QStringList reports; // template files the template variants opened

    // Writes one key of the [xp] section. A failing QVERIFY marks the test as failed but returns
    // only from this helper, so the caller carries on.
    void setXp(const QString &key, const QString &value)
    {
        QVERIFY(IniFile(apppaths::sysSetupIni()).writeString(QStringLiteral("xp"), key, value));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first because the report directory and the templates created below must lie where
        // the program will look for them.
        apppaths::setBaseDir(tmp.path());
        QDir().mkpath(tmp.filePath(QStringLiteral("report")));
        // One template for each of the seven dispatchers tested below. The check-in receipt has
        // none here, as it is only tested on the receipt printer.
        for (const char *name : {"Sjxf.mtf", "Ygth.mtf", "Ygxf.mtf", "Ygcz.mtf", "Gmsj.mtf", "Hjjf.mtf", "Czjf.mtf"}) {
            QFile f(tmp.filePath(QStringLiteral("report/") + QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A single placeholder is enough content, since the tests look at which template was
            // opened and not at its output. The file is closed when f leaves scope at the end of
            // each round.
            f.write("<p>{{会员卡号}}</p>");
        }
        setMessageSink(&sink);
        rawprint::useRecorder(&printer);
        // Stands in for the real output and notes only the bare file name, so the comparisons do
        // not depend on the temporary path.
        Report::setOutputHook([this](const Report &r, bool) { reports.append(QFileInfo(r.fileName()).fileName()); });
        // The check-in receipt prints the current time, so the clock must stand still for a byte
        // comparison. Single-digit month, day, minute and second also prove the zero padding:
        // 2026-03-08 18:05:09.
        Clock::setFixed(QDateTime(QDate(2026, 3, 8), QTime(18, 5, 9)));
        // The check-in receipt takes its operator from this global. The other bodies print the
        // name stored in their record, which is deliberately a different one here.
        U_Name = QStringLiteral("管理员");
    }
    // QTest calls this before every test function and every data row, so no switch or job is
    // carried over from one row to the next.
    void init()
    {
        QFile::remove(apppaths::sysSetupIni());
        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        // Sets the paper feed after each copy to zero. With the key missing the default of 8
        // applies, and each expected body would need eight more line feeds.
        setXp(QStringLiteral("kh"), QStringLiteral("0"));
        sink.clear();
        printer.clear();
        reports.clear();
    }
    // The sink, the recorder and the hook all refer to members of this object, so they are
    // detached before it is destroyed.
    void cleanupTestCase()
    {
        Report::setOutputHook({});
        rawprint::setFactory({});
        setMessageSink(nullptr);
        Clock::reset();
        apppaths::setBaseDir(QString());
    }

    // The lambdas are only stored here and run later in bodies(), after the row's settings are
    // written. They capture their records by value because these locals are gone by then.
    void bodies_data()
    {
        QTest::addColumn<Receipt>("print");
        QTest::addColumn<bool>("phoneOn");
        QTest::addColumn<QString>("expected");

        TPrint_Jsdj js;
        js.hykh = QStringLiteral("C001");
        js.hymc = QStringLiteral("张三");
        js.hylx = QStringLiteral("年卡");
        js.lxdh = QStringLiteral("13900000000");
        js.sycs = QStringLiteral("不限次");
        js.dqrq = QStringLiteral("2026-12-31");
        // Number of copies for the check-in receipt, carried by the record itself: the row below
        // with 2 expects the text twice although the ini file has no fs key.
        js.P_sl = 1;
        const QString jsBody = head(Star, QStringLiteral("健身登记小票")) + Member + QStringLiteral("剩余次数：不限次\n");
        const QString jsTail = QStringLiteral("打印时间：2026-03-08 18:05:09\n操作员：管理员\n") + Dash;
        QTest::newRow("check-in with expiry, phone never printed")
            << Receipt([js] { PrintJsdj_Xp(js); }) << true << jsBody + QStringLiteral("到期日期：2026-12-31\n") + jsTail;
        TPrint_Jsdj noExpiry = js;
        // An empty expiry date removes the whole line, label included.
        noExpiry.dqrq.clear();
        noExpiry.P_sl = 2;
        // Both copies must arrive in a single job, because bodies() accepts exactly one.
        QTest::newRow("check-in without expiry, two copies")
            << Receipt([noExpiry] { PrintJsdj_Xp(noExpiry); }) << false << (jsBody + jsTail).repeated(2);

        TPrint_Sjxf sj;
        sj.hykh = QStringLiteral("C001");
        sj.hymc = QStringLiteral("张三");
        sj.hylx = QStringLiteral("年卡");
        sj.lxdh = QStringLiteral("13900000000");
        sj.jlmc = QStringLiteral("李教练");
        sj.xmmc = QStringLiteral("普拉提");
        sj.sl = QStringLiteral("1");
        sj.sysl = QStringLiteral("9");
        sj.rq = QStringLiteral("2026-03-08");
        // An empty remark still prints its label, "备注：", unlike an empty expiry date or late fee,
        // whose lines disappear.
        sj.bz = QString();
        sj.u_name = QStringLiteral("前台小王");
        // Here the title stands between dashes instead of stars, and the phone number stays out
        // although the setting is on. The blank lines after "会员签字：" leave room for the signature.
        QTest::newRow("lesson use")
            << Receipt([sj] { PrintSjxf_Xp(sj); }) << true
            << head(Dash, QStringLiteral("私教消费")) + Member + Dash
                   + QStringLiteral("教练名称：李教练\n项目名称：普拉提\n消费次数：1\n剩余次数：9\n") + Dash
                   + QStringLiteral("消费日期：2026-03-08\n操作员：前台小王\n备注：\n") + Dash
                   + QStringLiteral("会员签字：\n\n\n请会员确认无误后签字，谢谢！\n");

        const QString lockerLine = QStringLiteral("衣柜编号：A-12 衣柜名称：男更衣室\n");
        // With znj empty there is no late-fee line between rent and total. The phone setting is
        // on, yet the locker body prints no number.
        QTest::newRow("locker return without late fee")
            << Receipt([] { PrintYgtg_Xp(locker(QString())); }) << true
            << head(Star, QStringLiteral("衣柜退费")) + Member + Dash + lockerLine
                   + QStringLiteral("应退押金：50元\n应退租金：120元\n总金额：170元\n付款方式：现金\n") + Dash
                   + QStringLiteral("退费日期：2026-01-01 09:30:00\n操作员：前台小王\n备注：无\n");
        // The total stays at 170元 despite the 5元 late fee: the body copies zje and does no sum of
        // its own.
        QTest::newRow("locker return with late fee")
            << Receipt([] { PrintYgtg_Xp(locker(QStringLiteral("5元"))); }) << false
            << head(Star, QStringLiteral("衣柜退费")) + Member + Dash + lockerLine
                   + QStringLiteral("应退押金：50元\n应退租金：120元\n滞纳金：5元\n总金额：170元\n付款方式：现金\n") + Dash
                   + QStringLiteral("退费日期：2026-01-01 09:30:00\n操作员：前台小王\n备注：无\n");
        // The same record read differently: zj is now the renewal amount, rq_End the closing date,
        // and the deposit in yj does not appear.
        QTest::newRow("locker renewal with late fee")
            << Receipt([] { PrintYgxf_Xp(locker(QStringLiteral("5元"))); }) << false
            << head(Star, QStringLiteral("衣柜续费")) + Member + Dash + lockerLine
                   + QStringLiteral("续费金额：120元\n滞纳金：5元\n总金额：170元\n付款方式：现金\n截止日期：2026-12-31\n") + Dash
                   + QStringLiteral("续费日期：2026-01-01 09:30:00\n操作员：前台小王\n备注：无\n");
        // Deposit and rent share one line here, and the two dates are joined by 至.
        QTest::newRow("locker rental")
            << Receipt([] { PrintYgcz_Xp(locker(QString())); }) << true
            << head(Star, QStringLiteral("衣柜出租")) + Member + Dash + lockerLine
                   + QStringLiteral("押金：50元 租金：120元\n总金额：170元\n付款方式：现金\n租用日期：2026-01-01至2026-12-31\n出租类型：长期租用\n")
                   + Dash + QStringLiteral("出租日期：2026-01-01 09:30:00\n操作员：前台小王\n备注：无\n");

        TPrint_Gmsj gm;
        gm.hykh = QStringLiteral("C001");
        gm.hymc = QStringLiteral("张三");
        gm.hylx = QStringLiteral("年卡");
        gm.lxdh = QStringLiteral("13900000000");
        gm.jlmc = QStringLiteral("李教练");
        gm.xmmc = QStringLiteral("普拉提");
        gm.dj = QStringLiteral("200");
        gm.sl = QStringLiteral("10");
        gm.zje = QStringLiteral("2000");
        // A number, unlike the text amounts around it. The body formats it without padding zeros
        // and adds the unit itself: 1999.5 becomes "1999.5元".
        gm.ssje = 1999.5;
        gm.fkfs = QStringLiteral("微信");
        gm.rq = QStringLiteral("2026-03-08");
        gm.bz = QStringLiteral("活动价");
        gm.dqrq = QStringLiteral("2026-09-08");
        gm.u_name = QStringLiteral("前台小王");
        // Shared by both purchase rows, so they can differ only in the phone line that comes
        // before it.
        const QString gmRest = Dash + QStringLiteral("教练名称：李教练\n项目名称：普拉提\n数量：10 单价：200 总金额：2000\n实收金额：1999.5元\n"
                                                     "付款方式：微信\n到期日期：2026-09-08\n")
                               + Dash + QStringLiteral("购买日期：2026-03-08\n操作员：前台小王\n备注：活动价\n");
        QTest::newRow("lesson purchase, phone on") << Receipt([gm] { PrintGmsj_Xp(gm); }) << true
                                                   << head(Star, QStringLiteral("购买私教")) + Member + QStringLiteral("联系电话：13900000000\n") + gmRest;
        QTest::newRow("lesson purchase, phone off") << Receipt([gm] { PrintGmsj_Xp(gm); }) << false
                                                    << head(Star, QStringLiteral("购买私教")) + Member + gmRest;

        TPrint_Hjjf hj;
        hj.hykh = QStringLiteral("C001");
        hj.hymc = QStringLiteral("张三");
        hj.hylx = QStringLiteral("年卡");
        hj.lxdh = QStringLiteral("13900000000");
        hj.ts = QStringLiteral("365");
        hj.cs = QStringLiteral("0");
        hj.kkrq = QStringLiteral("2026-03-08");
        hj.dqrq = QStringLiteral("2027-03-07");
        hj.ysje = 1200;
        hj.ssje = 1000;
        // Set, but expected nowhere in the membership text: that receipt shows only the amount due
        // and the amount paid.
        hj.yhje = 200;
        hj.fkfs = QStringLiteral("现金");
        hj.bz = QString();
        hj.rq = QStringLiteral("2026-03-08 10:00:00");
        hj.u_name = QStringLiteral("前台小王");
        hj.ID = QStringLiteral("57");
        QTest::newRow("membership fee, phone on")
            << Receipt([hj] { PrintHjjf_XP(hj); }) << true
            << head(Star, QStringLiteral("会籍交费")) + QStringLiteral("流水号：57\n") + Member + QStringLiteral("联系电话：13900000000\n") + Dash
                   + QStringLiteral("应收金额：1200元\n实收金额：1000元\n付款方式：现金\n可用天数：365\n可用次数：0\n开卡日期：2026-03-08\n到期日期：2027-03-07\n")
                   + Dash + QStringLiteral("交费日期：2026-03-08 10:00:00\n操作员：前台小王\n备注：\n");

        TPrint_Czjf cz;
        cz.hykh = QStringLiteral("C001");
        cz.hymc = QStringLiteral("张三");
        cz.hylx = QStringLiteral("年卡");
        cz.lxdh = QStringLiteral("13900000000");
        // No discount is set in this record, yet the text expects 200元. It is the amount credited
        // less the amount paid, 1200 - 1000.
        cz.crje = 1200;
        cz.sfje = 1000;
        cz.fkfs = QStringLiteral("支付宝");
        cz.jfrq = QStringLiteral("2026-03-08");
        cz.czy = QStringLiteral("收银员甲");
        cz.bz = QStringLiteral("充一千送二百");
        QTest::newRow("top-up, phone on")
            << Receipt([cz] { PrintCzjf_XP(cz); }) << true
            << head(Star, QStringLiteral("储值交费")) + Member + QStringLiteral("联系电话：13900000000\n") + Dash
                   + QStringLiteral("卡内存入金额：1200元\n实际交费金额：1000元\n优惠金额：200元\n付款方式：支付宝\n") + Dash
                   + QStringLiteral("交费日期：2026-03-08\n操作员：收银员甲\n备注：充一千送二百\n");
    }

    void bodies()
    {
        QFETCH(Receipt, print);
        QFETCH(bool, phoneOn);
        QFETCH(QString, expected);
        // Written before print() runs, since the setting must be in the file when the receipt
        // reads it. Off is an explicit "0" here, not a missing key.
        setXp(QStringLiteral("CheckBox_Dylxdh"), phoneOn ? QStringLiteral("1") : QStringLiteral("0"));
        print();
        // Messages are compared first, so a failed print shows its error text instead of a bare
        // wrong job count.
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(printer.jobs()[0].ended);
        // Comparing decoded text first gives a readable difference. The raw comparison after it
        // catches bytes that decoding could hide.
        QCOMPARE(gbk::fromAnsi(printer.jobs()[0].data), expected);
        QCOMPARE(printer.jobs()[0].data, gbk::toAnsi(expected)); // every byte GBK, LF only
    }

    // The check-in receipt prints whether CheckBox_Dyxp is missing or "0", and with a radio value
    // that sends the other receipts to a template. Hence two calls and two jobs.
    void checkInIgnoresTheReceiptSwitch()
    {
        TPrint_Jsdj js;
        js.hykh = QStringLiteral("C9");
        PrintJsdj_Xp(js); // CheckBox_Dyxp missing
        setXp(QStringLiteral("CheckBox_Dyxp"), QStringLiteral("0"));
        setXp(QStringLiteral("RadioButton_Xp"), QStringLiteral("1"));
        PrintJsdj_Xp(js);
        QCOMPARE(printer.jobs().size(), 2);
    }

    void dispatchers_data()
    {
        QTest::addColumn<QString>("dyxp");  // empty: key missing
        QTest::addColumn<QString>("radio"); // empty: key missing
        // The seven dispatchers read the same two settings, so a row expects seven jobs, seven
        // templates or nothing.
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("templates");
        // The radio value already selects the receipt printer in both "switch" rows, so only the
        // switch can be what stops the printing.
        QTest::newRow("switch missing") << QString() << QStringLiteral("0") << 0 << 0;
        QTest::newRow("switch off") << QStringLiteral("0") << QStringLiteral("0") << 0 << 0;
        QTest::newRow("receipt printer") << QStringLiteral("1") << QStringLiteral("0") << 7 << 0;
        QTest::newRow("radio missing: template") << QStringLiteral("1") << QString() << 0 << 7;
        QTest::newRow("radio 2: template") << QStringLiteral("1") << QStringLiteral("2") << 0 << 7;
    }
    void dispatchers()
    {
        QFETCH(QString, dyxp);
        QFETCH(QString, radio);
        QFETCH(int, jobs);
        QFETCH(int, templates);
        // An empty column leaves the key unwritten, which tests the default and not an empty
        // value.
        if (!dyxp.isEmpty())
            setXp(QStringLiteral("CheckBox_Dyxp"), dyxp);
        if (!radio.isEmpty())
            setXp(QStringLiteral("RadioButton_Xp"), radio);
        // Printed, or none asked for: true either way.
        QVERIFY(PrintSjxf(TPrint_Sjxf(), false));
        QVERIFY(PrintYgtg(locker(QString()), false));
        QVERIFY(PrintYgxf(locker(QString()), false));
        QVERIFY(PrintYgcz(locker(QString()), false));
        QVERIFY(PrintGmsj(TPrint_Gmsj(), false));
        QVERIFY(PrintHjjf(TPrint_Hjjf(), false));
        QVERIFY(PrintCzjf(TPrint_Czjf(), false));
        QCOMPARE(printer.jobs().size(), jobs);
        QCOMPARE(reports.size(), templates);
        // Also checks the order, which follows the calls above. PrintYgtg opens Ygth.mtf, so its
        // template does not share its name.
        if (templates)
            QCOMPARE(reports, (QStringList{QStringLiteral("Sjxf.mtf"), QStringLiteral("Ygth.mtf"), QStringLiteral("Ygxf.mtf"),
                                           QStringLiteral("Ygcz.mtf"), QStringLiteral("Gmsj.mtf"), QStringLiteral("Hjjf.mtf"),
                                           QStringLiteral("Czjf.mtf")}));
        QCOMPARE(sink.count(), 0);
    }

    // RadioButton_Xp is left unwritten, which sends PrintSjxf to its template. With the file moved
    // away it must return false, open no report and show exactly one message.
    void missingTemplateIsReportedAndNothingElseHappens()
    {
        setXp(QStringLiteral("CheckBox_Dyxp"), QStringLiteral("1"));
        QVERIFY(QFile::rename(tmp.filePath(QStringLiteral("report/Sjxf.mtf")), tmp.filePath(QStringLiteral("report/Sjxf.bak"))));
        QVERIFY(!PrintSjxf(TPrint_Sjxf(), true));
        // Put back before the results are checked, because the templates are created only once for
        // the whole class.
        QVERIFY(QFile::rename(tmp.filePath(QStringLiteral("report/Sjxf.bak")), tmp.filePath(QStringLiteral("report/Sjxf.mtf"))));
        QCOMPARE(reports.size(), 0);
        QCOMPARE(sink.count(), 1);
        // Only the prefix and the file name are fixed, so the wording between them may change
        // freely.
        QVERIFY(sink.last().text.startsWith(QStringLiteral("打印失败:")));
        QVERIFY(sink.last().text.contains(QStringLiteral("Sjxf.mtf")));
    }
};

QTEST_MAIN(TstReceiptsBodies)
#include "tst_receipts_bodies.moc"
