// The receipts that read from the server: the member sale (receipt printer
// and template) and the joining registration form, against a real
// Pranaserver.

#include "core/logic/UpperMoney.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/receipts/U_Print.h"
#include "core/receipts/U_Receipts.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/report/Report.h"
#include "tests/support/ClientSession.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {
const QString Star = QStringLiteral("********************************\n");
const QString Dash = QStringLiteral("--------------------------------\n");
// The quote inside the bill number makes every lookup by bill depend on proper SQL quoting. A
// routine that pastes the number in unescaped would break its statement on this bill.
const QString Bill = QStringLiteral("B'001");

QString sourceReportDir()
{
    return TestServer::sourcePath(QStringLiteral("report"));
}
} // namespace

// The server is filled once, in initTestCase, and the tests share its rows, so the figures they
// expect hold only while no test changes the seeded member, bills or goods. What a receipt puts
// out lands in three recorders: sink for messages, printer for raw jobs and runs for template
// reports. init empties all three before each test.
class TstReceiptsSale : public QObject {
    Q_OBJECT
    TestServer server;
    // Base directory of the client during the tests. It holds the copied templates under report/
    // and receives the PDF files, and it is deleted together with the test object.
    QTemporaryDir tmp;
    RecordingSink sink;
    RecordingRawPrinter printer;
    // What the output hook keeps of one template report. The values are copied out because the
    // Report is only lent to the hook for the length of the call.
    struct Run {
        QString file;
        QHash<QString, QString> vars;
        QString html;
        bool preview = false;
    };
    QVector<Run> runs;

    // Writes one setting to the xp section of the setup file. A QVERIFY that fails in here records
    // the failure but returns only from this helper, so the calling test still runs on.
    void setXp(const QString &key, const QString &value)
    {
        QVERIFY(IniFile(apppaths::sysSetupIni()).writeString(QStringLiteral("xp"), key, value));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The sink goes in before the connection is made, so messages raised while connecting or
        // seeding are recorded and can be quoted when a check fails.
        setMessageSink(&sink);
        QVERIFY(connectClient(server));
        apppaths::setBaseDir(tmp.path());
        QDir().mkpath(tmp.filePath(QStringLiteral("report")));
        for (const char *name : {"Hyxf.mtf", "Rhdj.mtf"})
            QVERIFY(QFile::copy(sourceReportDir() + QLatin1Char('/') + QLatin1String(name),
                                tmp.filePath(QStringLiteral("report/") + QLatin1String(name))));
        rawprint::useRecorder(&printer);
        // Takes the place of the real output of a report. The PDF is named after the template, so
        // Hyxf.mtf gives Hyxf.pdf and a later run of the same template overwrites it. If the
        // export fails, QVERIFY leaves the lambda before the append, and the test then also finds
        // too few runs.
        Report::setOutputHook([this](const Report &r, bool preview) {
            const QString pdf = tmp.filePath(QFileInfo(r.fileName()).completeBaseName() + QStringLiteral(".pdf"));
            QVERIFY(r.exportPdf(pdf));
            runs.append({QFileInfo(r.fileName()).fileName(), r.variables(), r.renderHtml(), preview});
        });

        // The main bill has three lines, 12.5 x 2 = 25, 3 x 1 = 3 and 20 x 1 x 0.9 = 18, which add
        // up to the 46 booked in Hyjfjl. Change a price, quantity or discount here and the journal
        // amount and the expected receipts must change with it.
        const QStringList sql = {
            QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Dzl) values ('T1', '金卡', 0.9)"),
            QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Jf, M_Lxdh, M_Xfje, M_Money, M_Jrrq, M_Fkfs, M_Zjhm, "
                           "M_Xb, M_Lxdz, M_Kkrq, M_Dqrq, M_Csrq, M_Ssje, M_Hjgw, M_Bz) values ('C001', '张三', 'T1', 120, "
                           "'13900000000', 1046, 954, '2026-01-02', '现金', '110101199001011234', '男', '人民路1号', "
                           "'2026-01-02', '2027-01-01', '1990-01-01', 1205.5, '王顾问', '<b>老会员</b>')"),
            QStringLiteral("insert into Goods (Goods_ID, Goods_Mc, Goods_dw) values ('G1', '蛋白粉巧克力味大桶装', '桶')"),
            QStringLiteral("insert into Goods (Goods_ID, Goods_Mc, Goods_dw) values ('G2', '矿泉水', '瓶')"),
            QStringLiteral("insert into Goods (Goods_ID, Goods_Mc, Goods_dw) values ('G3', '毛巾', '条')"),
            QStringLiteral("insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs, Hyjfjl_Bz, "
                           "Hyjfjl_djid, Hyjfjl_bcjf, U_Name) values ('C001', '2026-03-08 18:00:00', 9, 46, '会员卡', '', %1, 46, '收银员甲')")
                .arg(QuotedStr(Bill)),
            QStringLiteral("insert into Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                           "Consumption_dzl, Consumption_yg) values (%1, 'C001', 'G1', 12.5, 2, 1, '')").arg(QuotedStr(Bill)),
            QStringLiteral("insert into Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                           "Consumption_dzl, Consumption_yg) values (%1, 'C001', 'G2', 3, 1, 1, '')").arg(QuotedStr(Bill)),
            QStringLiteral("insert into Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                           "Consumption_dzl, Consumption_yg) values (%1, 'C001', 'G3', 20, 1, 0.9, '')").arg(QuotedStr(Bill)),
            // A bill charged 85.39 for a line of 85.392, and a return of one bottle.
            QStringLiteral("insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs, Hyjfjl_Bz, "
                           "Hyjfjl_djid, Hyjfjl_bcjf, U_Name) values ('C001', '2026-03-09 18:00:00', 9, 85.39, '现金', '', 'B003', 85, '收银员甲'),"
                           "('C001', '2026-03-10 18:00:00', 9, -3, '现金', '', 'B004', -3, '收银员甲')"),
            QStringLiteral("insert into Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                           "Consumption_dzl, Consumption_yg) values ('B003', 'C001', 'G3', 94.88, 1, 0.9, ''), "
                           "('B004', 'C001', 'G2', 3, -1, 1, '')"),
            // Another bill of the same member must not show up.
            QStringLiteral("insert into Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
                           "Consumption_dzl, Consumption_yg) values ('B002', 'C001', 'G2', 3, 5, 1, '')"),
        };
        // A statement that fails ends initTestCase with the recorded messages as the reason, and
        // Qt Test then runs none of the tests on half-filled tables.
        for (const QString &s : sql)
            QVERIFY2(Exec_SQL(s, Saving::background()), qPrintable(sink.texts().join(QLatin1Char('\n'))));
    }
    // Runs before each test. The setup file is deleted first so that a setting written by one
    // test, such as two copies, can't reach the next. Then come the common defaults, among them
    // the phone number line switched on.
    void init()
    {
        QFile::remove(apppaths::sysSetupIni());
        setXp(QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        setXp(QStringLiteral("kh"), QStringLiteral("0"));
        setXp(QStringLiteral("CheckBox_Dylxdh"), QStringLiteral("1"));
        sink.clear();
        printer.clear();
        runs.clear();
    }
    // The hook captures this, and sink and printer are members, so the global registrations have
    // to be undone here, before the test object and its members are destroyed.
    void cleanupTestCase()
    {
        Report::setOutputHook({});
        rawprint::setFactory({});
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // With these two settings PrintHyxf sends the sale to the receipt printer as one raw job, and
    // the whole text is compared, so a stray line from another bill would fail the test.
    void saleOnTheReceiptPrinter()
    {
        setXp(QStringLiteral("CheckBox_Dyxp"), QStringLiteral("1"));
        setXp(QStringLiteral("RadioButton_Xp"), QStringLiteral("0"));
        // The third argument is the change handed back. The receipt derives the amount paid from
        // it: 46 booked + 4 change = 50.
        QVERIFY(PrintHyxf(QStringLiteral("C001"), Bill, 4, false));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(printer.jobs().size(), 1);
        // Columns are measured in GBK bytes, where a Chinese character takes two. The name column
        // is 14 bytes wide: the long product name is cut after seven characters and the price
        // follows directly, while a three-character name (6 bytes) gets eight blanks.
        const QString expected =
            Star + QStringLiteral("            会员消费 \n") + Star
            + QStringLiteral("会员卡号：C001\n会员姓名：张三\n会员类型：金卡\n联系电话：13900000000\n当前积分：120\n"
                             "卡内余额：954元\n累计消费：1046元\n")
            + Dash + QStringLiteral("商品名称     单价   数量  总金额\n") + Dash
            + QStringLiteral("蛋白粉巧克力味12.5   2      25\n"
                             "矿泉水        3      1      3\n"
                             "毛巾          20     1      18\n")
            + Dash
            + QStringLiteral("消费合计：46元\n实收金额：50元\n找零金额：4元\n本次积分：46\n付款方式：会员卡\n") + Dash
            + QStringLiteral("消费时间：2026-03-08 18:00:00\n收银员：收银员甲\n备注：\n") + Dash;
        // The decoded text is compared first because a mismatch is readable that way. The byte
        // comparison after it pins the encoding sent to the printer.
        QCOMPARE(gbk::fromAnsi(printer.jobs()[0].data), expected);
        QCOMPARE(printer.jobs()[0].data, gbk::toAnsi(expected));
    }

    // Each amount as the bill booked it, to the cent; a return under its own title.
    void amountsAsBookedAndTheReturnTitled()
    {
        setXp(QStringLiteral("CheckBox_Dyxp"), QStringLiteral("1"));
        setXp(QStringLiteral("RadioButton_Xp"), QStringLiteral("0"));
        setXp(QStringLiteral("CheckBox_Dylxdh"), QStringLiteral("0"));
        // The line works out at 94.88 x 1 x 0.9 = 85.392, but the journal booked 85.39. The
        // receipt has to show the booked cents, and the amount paid is 85.39 + 0.61 = 86.
        QVERIFY(PrintHyxf(QStringLiteral("C001"), QStringLiteral("B003"), 0.61, false));
        // Quantity and booked amount are both -1 x 3 = -3 here. With no change the amount paid is
        // -3 as well, and the title line switches to the one for a return.
        QVERIFY(PrintHyxf(QStringLiteral("C001"), QStringLiteral("B004"), 0, false));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(printer.jobs().size(), 2);
        const QString head = Dash + QStringLiteral("商品名称     单价   数量  总金额\n") + Dash;
        const QString sale = gbk::fromAnsi(printer.jobs()[0].data);
        QVERIFY2(sale.startsWith(Star + QStringLiteral("            会员消费 \n") + Star), qPrintable(sale));
        QVERIFY2(sale.contains(head + QStringLiteral("毛巾          94.88  1      85.39\n") + Dash
                               + QStringLiteral("消费合计：85.39元\n实收金额：86元\n找零金额：0.61元\n本次积分：85\n")),
                 qPrintable(sale));
        QVERIFY(!sale.contains(QStringLiteral("85.392")));
        const QString back = gbk::fromAnsi(printer.jobs()[1].data);
        QVERIFY2(back.startsWith(Star + QStringLiteral("            会员退货 \n") + Star), qPrintable(back));
        QVERIFY2(back.contains(head + QStringLiteral("矿泉水        3      -1     -3\n") + Dash
                               + QStringLiteral("消费合计：-3元\n实收金额：-3元\n找零金额：0元\n本次积分：-3\n")),
                 qPrintable(back));
        QVERIFY(!back.contains(QStringLiteral("会员消费")));
        // The raw spooler gets the GBK bytes of the same text.
        QCOMPARE(printer.jobs()[1].data, gbk::toAnsi(back));

        // The template lists the lines to the cent too.
        QVERIFY(PrintHyxf_PT(QStringLiteral("C001"), QStringLiteral("B003"), 0.61, false));
        // A single run also proves that the two receipts above went to the printer alone, since a
        // template report from either would have been recorded too.
        QCOMPARE(runs.size(), 1);
        // The angle brackets tie the match to a complete table cell. Without them 85.392 would
        // also satisfy the search.
        QVERIFY2(runs[0].html.contains(QStringLiteral(">85.39<")), qPrintable(runs[0].html));
        QVERIFY(!runs[0].html.contains(QStringLiteral("85.392")));
    }

    void withoutChangeThePaidAmountIsTheJournalAmount()
    {
        setXp(QStringLiteral("CheckBox_Dylxdh"), QStringLiteral("0"));
        // Asks for two copies. They arrive as one job with the text repeated, which is why the
        // checks below expect one job and count each line twice.
        setXp(QStringLiteral("fs"), QStringLiteral("2"));
        // Calls the receipt printer routine directly, so the settings by which PrintHyxf picks an
        // output are not needed.
        PrintHyxf_XP(QStringLiteral("C001"), Bill, 0);
        QCOMPARE(printer.jobs().size(), 1);
        const QString text = gbk::fromAnsi(printer.jobs()[0].data);
        QCOMPARE(text.count(QStringLiteral("实收金额：46元\n")), 2);
        QCOMPARE(text.count(QStringLiteral("找零金额：0元\n")), 2);
        QVERIFY(!text.contains(QStringLiteral("联系电话")));
    }

    // A bill number without journal entry or lines is no error: the receipt still prints, with a
    // total of 0 and no message to the user.
    void unknownBillPrintsAnEmptyTable()
    {
        PrintHyxf_XP(QStringLiteral("C001"), QStringLiteral("nope"), 0);
        // value(0) yields an empty job if nothing was printed, so the test then fails on the text
        // check instead of reading past the end of the list.
        const QString text = gbk::fromAnsi(printer.jobs().value(0).data);
        QVERIFY(text.contains(QStringLiteral("消费合计：0元\n")));
        QCOMPARE(sink.count(), 0);
    }

    void saleOnTheTemplateListsTheLines()
    {
        QVERIFY(PrintHyxf_PT(QStringLiteral("C001"), Bill, 4, false));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(runs.size(), 1);
        const Run &r = runs[0];
        QCOMPARE(r.file, QStringLiteral("Hyxf.mtf"));
        QVERIFY(!r.preview);
        QCOMPARE(r.vars.value(QStringLiteral("会员卡号")), QStringLiteral("C001"));
        QCOMPARE(r.vars.value(QStringLiteral("会员类型")), QStringLiteral("金卡"));
        // Hylx_Dzl holds the price factor, 0.9, and the template shows it in the Chinese manner as
        // nine tenths of the price.
        QCOMPARE(r.vars.value(QStringLiteral("会员折扣")), QStringLiteral("9折"));
        QCOMPARE(r.vars.value(QStringLiteral("卡内余额")), QStringLiteral("954元"));
        QCOMPARE(r.vars.value(QStringLiteral("实收金额")), QStringLiteral("50元"));
        QCOMPARE(r.vars.value(QStringLiteral("找零金额")), QStringLiteral("4元"));
        QCOMPARE(r.vars.value(QStringLiteral("收银员")), QStringLiteral("收银员甲"));
        QCOMPARE(r.vars.value(QStringLiteral("消费日期")), QStringLiteral("2026-03-08 18:00:00"));
        // Unlike the receipt printer, the template shows the long product name uncut. The amounts
        // are searched with their cell borders so that 25 can't match inside another number.
        for (const QString &cell : {QStringLiteral("蛋白粉巧克力味大桶装"), QStringLiteral("矿泉水"), QStringLiteral("毛巾"),
                                    QStringLiteral(">25<"), QStringLiteral(">18<"), QStringLiteral(">12.5<")})
            QVERIFY2(r.html.contains(cell), qPrintable(cell));
        // Double braces mark template fields, so one left in the page means a field that was never
        // replaced.
        QVERIFY(!r.html.contains(QStringLiteral("{{")));
        QVERIFY(QFile(tmp.filePath(QStringLiteral("Hyxf.pdf"))).size() > 1000);
    }

    // The form for member C001 goes to the preview, where the sale above was printed directly. Its
    // fee comes from M_Ssje, 1205.5, and appears both in figures and in capitals.
    void registrationForm()
    {
        PrintRsdj(QStringLiteral("C001"));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(runs.size(), 1);
        const Run &r = runs[0];
        QCOMPARE(r.file, QStringLiteral("Rhdj.mtf"));
        QVERIFY(r.preview);
        QCOMPARE(r.vars.value(QStringLiteral("入会会费小写")), QStringLiteral("1205.5元"));
        QCOMPARE(r.vars.value(QStringLiteral("入会会费大写")), UpperMoney(1205.5));
        QCOMPARE(r.vars.value(QStringLiteral("性别")), QStringLiteral("男"));
        QCOMPARE(r.vars.value(QStringLiteral("会籍顾问")), QStringLiteral("王顾问"));
        // Both checks are needed: value() also returns an empty text for a missing name, so only
        // contains() shows that the age was set, and set to nothing.
        QVERIFY(r.vars.contains(QStringLiteral("年龄")));
        QVERIFY(r.vars.value(QStringLiteral("年龄")).isEmpty());
        // Values are text, never markup.
        QVERIFY(r.html.contains(QStringLiteral("&lt;b&gt;老会员&lt;/b&gt;")));
        QVERIFY(QFile(tmp.filePath(QStringLiteral("Rhdj.pdf"))).size() > 1000);
    }
};

QTEST_MAIN(TstReceiptsSale)
#include "tst_receipts_sale.moc"
