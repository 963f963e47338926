// The template receipts with the shipped templates: every receipt renders
// to PDF with its variables filled, and every field a template asks for is
// one its routine sets.

#include "core/public/AppPaths.h"
#include "core/receipts/U_Receipts.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/report/Report.h"

#include <QPageSize>
#include "tests/support/TestServer.h"

#include <QtTest>

#include <functional>

using Receipt = std::function<void()>;
// Lets a std::function be stored in a test table column and fetched again with QFETCH, which both
// work through QVariant.
Q_DECLARE_METATYPE(Receipt)

namespace {

QString sourceReportDir()
{
    return TestServer::sourcePath(QStringLiteral("report"));
}

// One locker record shared by the return, renewal and rental receipts. The same field appears
// under different labels: rq is the return date on one, the renewal date on another and the rental
// date on the third.
TPrint_Ygcz locker()
{
    TPrint_Ygcz p;
    p.hykh = QStringLiteral("C001");
    p.hymc = QStringLiteral("张三");
    p.hylx = QStringLiteral("年卡");
    p.ygbh = QStringLiteral("A-12");
    p.ygmc = QStringLiteral("男更衣室");
    p.yj = QStringLiteral("50元");
    p.zj = QStringLiteral("120元");
    p.zje = QStringLiteral("175元");
    p.znj = QStringLiteral("5元");
    p.rq_Begin = QStringLiteral("2026-01-01");
    p.rq_End = QStringLiteral("2026-12-31");
    p.fkfs = QStringLiteral("现金");
    p.rq = QStringLiteral("2026-03-08");
    // The ampersand and angle brackets are there on purpose: valuesAreEscaped looks for this
    // remark in its escaped form.
    p.bz = QStringLiteral("R&D <备注>");
    p.zt = QStringLiteral("长期租用");
    p.u_name = QStringLiteral("前台小王");
    return p;
}

} // namespace

// Each receipt routine is called with a filled record, and the report it builds is caught by the
// output hook. No server is involved, since the records already carry all that the receipts show.
class TstReceiptsTemplates : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;
    // Copy of one report, taken inside the hook. Beside the variables that the routine set, it
    // keeps the fields that the template asks for, so the two lists can be compared after the
    // routine has returned.
    struct Run {
        QString file;
        QHash<QString, QString> vars;
        QStringList fields;
        QString html;
        QPageLayout layout;
        QString pdf;
        bool preview = false;
    };
    QVector<Run> runs;

private Q_SLOTS:
    void initTestCase()
    {
        // The base directory must point to the temporary folder before a receipt is printed,
        // because the templates are loaded from the copies made below.
        apppaths::setBaseDir(tmp.path());
        QDir().mkpath(tmp.filePath(QStringLiteral("report")));
        const QDir src(sourceReportDir());
        const QStringList files = src.entryList({QStringLiteral("*.mtf")}, QDir::Files);
        // Pins the number of shipped templates, so adding or removing one means changing this
        // count and, as a rule, the rows in receipts_data.
        QCOMPARE(files.size(), 9);
        for (const QString &f : files)
            QVERIFY(QFile::copy(src.filePath(f), tmp.filePath(QStringLiteral("report/") + f)));
        setMessageSink(&sink);
        // The report is valid only during the call, so everything the tests need is read here. The
        // run is appended last: when the PDF export fails, QVERIFY returns first and runs stays
        // empty, which the size check in the test reports.
        Report::setOutputHook([this](const Report &r, bool preview) {
            Run run;
            run.file = QFileInfo(r.fileName()).fileName();
            run.vars = r.variables();
            run.fields = r.templateFields();
            run.html = r.renderHtml();
            run.layout = r.pageLayout();
            run.pdf = tmp.filePath(QFileInfo(r.fileName()).completeBaseName() + QStringLiteral(".pdf"));
            run.preview = preview;
            QVERIFY(r.exportPdf(run.pdf));
            runs.append(run);
        });
    }
    void init()
    {
        sink.clear();
        runs.clear();
    }
    // The hook holds a pointer to this object and the message sink is one of its members, so both
    // are unregistered before the object goes away.
    void cleanupTestCase()
    {
        Report::setOutputHook({});
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // One row per receipt: a call ready to run, the template it must load, and the values that
    // must reach the page. Fields of a record that a row leaves unset stay at their defaults, yet
    // the routine still has to set every variable its template asks for.
    void receipts_data()
    {
        QTest::addColumn<Receipt>("print");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown"); // "name=value" that must be set and appear in the page

        TPrint_Sjxf sj;
        sj.hykh = QStringLiteral("C001");
        sj.hymc = QStringLiteral("张三");
        sj.hylx = QStringLiteral("年卡");
        sj.jlmc = QStringLiteral("李教练");
        sj.xmmc = QStringLiteral("普拉提");
        sj.sl = QStringLiteral("1");
        sj.sysl = QStringLiteral("9");
        sj.rq = QStringLiteral("2026-03-08");
        sj.bz = QStringLiteral("补录");
        sj.u_name = QStringLiteral("前台小王");
        // The record is captured by value because the call runs later, in receipts(), when the
        // local variables of this function are gone.
        QTest::newRow("lesson use") << Receipt([sj] { PrintSjxf_Pt(sj, false); }) << QStringLiteral("Sjxf.mtf")
                                    << QStringList{QStringLiteral("消费日期=2026-03-08"), QStringLiteral("教练名称=李教练"),
                                                   QStringLiteral("剩余次数=9"), QStringLiteral("操作员=前台小王")};
        QTest::newRow("locker return") << Receipt([] { PrintYgtg_Pt(locker(), false); }) << QStringLiteral("Ygth.mtf")
                                       << QStringList{QStringLiteral("退柜日期=2026-03-08"), QStringLiteral("应退押金=50元"),
                                                      QStringLiteral("滞纳金=5元"), QStringLiteral("衣柜名称=男更衣室")};
        QTest::newRow("locker renewal") << Receipt([] { PrintYgxf_Pt(locker(), true); }) << QStringLiteral("Ygxf.mtf")
                                        << QStringList{QStringLiteral("续费日期=2026-03-08"), QStringLiteral("开始日期=2026-01-01"),
                                                       QStringLiteral("截止日期=2026-12-31"), QStringLiteral("续费金额=120元")};
        QTest::newRow("locker rental") << Receipt([] { PrintYgcz_Pt(locker(), false); }) << QStringLiteral("Ygcz.mtf")
                                       << QStringList{QStringLiteral("出租日期=2026-03-08"), QStringLiteral("押金=50元"),
                                                      QStringLiteral("租金=120元"), QStringLiteral("出租类型=长期租用")};
        TPrint_Gmsj gm;
        gm.hykh = QStringLiteral("C001");
        gm.jlmc = QStringLiteral("李教练");
        gm.xmmc = QStringLiteral("普拉提");
        gm.dj = QStringLiteral("200");
        gm.sl = QStringLiteral("10");
        gm.zje = QStringLiteral("2000");
        // This amount is a number while the unit price and total are texts, so the row also checks
        // how it is formatted: 1999.5, without padding to two decimals.
        gm.ssje = 1999.5;
        gm.rq = QStringLiteral("2026-03-08");
        gm.dqrq = QStringLiteral("2026-09-08");
        QTest::newRow("lesson purchase") << Receipt([gm] { PrintGmsj_Pt(gm, false); }) << QStringLiteral("Gmsj.mtf")
                                         << QStringList{QStringLiteral("实收金额=1999.5"), QStringLiteral("单价=200"),
                                                        QStringLiteral("到期日期=2026-09-08"), QStringLiteral("购买日期=2026-03-08")};
        TPrint_Hjjf hj;
        hj.ID = QStringLiteral("57");
        hj.hykh = QStringLiteral("C001");
        hj.ysje = 1200;
        hj.ssje = 1000;
        hj.ts = QStringLiteral("365");
        hj.cs = QStringLiteral("0");
        hj.rq = QStringLiteral("2026-03-08");
        hj.kkrq = QStringLiteral("2026-03-08");
        hj.dqrq = QStringLiteral("2027-03-07");
        QTest::newRow("membership fee") << Receipt([hj] { PrintHjjf_PT(hj, false); }) << QStringLiteral("Hjjf.mtf")
                                        << QStringList{QStringLiteral("ID=57"), QStringLiteral("应收金额=1200"),
                                                       QStringLiteral("实收金额=1000"), QStringLiteral("可用天数=365")};
        // The discount is not part of the record. The routine derives it as credited less paid,
        // 1200 - 1000 = 200, and the row expects that result.
        TPrint_Czjf cz;
        cz.hykh = QStringLiteral("C001");
        cz.lxdh = QStringLiteral("13900000000");
        cz.crje = 1200;
        cz.sfje = 1000;
        cz.jfrq = QStringLiteral("2026-03-08");
        cz.czy = QStringLiteral("收银员甲");
        QTest::newRow("top-up") << Receipt([cz] { PrintCzjf_PT(cz, false); }) << QStringLiteral("Czjf.mtf")
                                << QStringList{QStringLiteral("卡内存入金额=1200"), QStringLiteral("实际交费金额=1000"),
                                               QStringLiteral("优惠金额=200"), QStringLiteral("联系电话=13900000000"),
                                               QStringLiteral("操作员=收银员甲")};
    }

    // Runs once for each row, with init clearing runs in between, so exactly one report may have
    // been recorded.
    void receipts()
    {
        QFETCH(Receipt, print);
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        print();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(runs.size(), 1);
        const Run &r = runs[0];
        QCOMPARE(r.file, file);
        // Compares the template with its routine: a field renamed or added on one side only fails
        // here, with the template and the field named in the message.
        for (const QString &f : r.fields)
            QVERIFY2(r.vars.contains(f), qPrintable(file + QStringLiteral(": template field not set: ") + f));
        for (const QString &pair : shown) {
            // Splits at the first equals sign only. The value takes all that follows, so it may
            // contain further equals signs itself.
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            const QString value = pair.section(QLatin1Char('='), 1);
            // Three separate conditions hold for a value: the routine set it, the template has a
            // field for it, and the rendered page contains it. The page holds escaped text, so the
            // value is escaped before the search.
            QCOMPARE(r.vars.value(name), value);
            QVERIFY2(r.fields.contains(name), qPrintable(file + QStringLiteral(" does not show ") + name));
            QVERIFY2(r.html.contains(value.toHtmlEscaped()), qPrintable(value));
        }
        QVERIFY(!r.html.contains(QStringLiteral("{{")));
        // A5 landscape, as a studio prints its slips.
        QCOMPARE(r.layout.pageSize().id(), QPageSize::A5);
        QCOMPARE(r.layout.orientation(), QPageLayout::Landscape);
        QFile pdf(r.pdf);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file starts with these five characters. The size check below only rules out a
        // file that is nearly empty.
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 1000);
    }

    void valuesAreEscaped()
    {
        // The remark from locker() must appear as text. Inserted raw, its angle brackets would be
        // read as a tag and the remark would vanish from the page.
        PrintYgtg_Pt(locker(), false);
        QCOMPARE(runs.size(), 1);
        QVERIFY(runs[0].html.contains(QStringLiteral("R&amp;D &lt;备注&gt;")));
    }
};

QTEST_MAIN(TstReceiptsTemplates)
#include "tst_receipts_templates.moc"
