// The report-template engine: fields, the detail band, page setup, PDF
// output, and the template editor with its live preview.

#include "platform/base/data/DataSet.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/report/Report.h"
#include "platform/ui/report/ReportEditor.h"

#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Covers the cases the engine must tell apart: a plain field, one with spaces inside the braces,
// one that is never set, and a band between the detail markers. In the band, {{#}} is the row
// number, two names are dataset fields, and 收银员 is no column and has to come from the variables.
const QString Tpl = QStringLiteral(
    "<html><head><meta name=\"page-size\" content=\"A5\"><meta name=\"orientation\" content=\"landscape\">"
    "<meta name=\"margins\" content=\"5 6 7 8\"></head><body><h2>{{标题}}</h2>"
    "<table><tr><th>#</th><th>名称</th></tr><!--detail--><tr><td>{{#}}</td><td>{{Goods_Mc}}</td><td>{{zje}}</td>"
    "<td>{{收银员}}</td></tr><!--/detail--></table><p>{{ 合计 }}</p><p>{{未设}}</p></body></html>");

// Two records, one with an ampersand to show escaping. The amounts 3.0 and 12.5 show that currency
// values print without trailing zeros.
void lines(DataSet &ds)
{
    ds.createDataSet({{QStringLiteral("Goods_Mc"), FieldType::String, 50}, {QStringLiteral("zje"), FieldType::Currency, 0}});
    ds.appendRecord({QStringLiteral("水"), 3.0});
    ds.appendRecord({QStringLiteral("A&B"), 12.5});
}

} // namespace

// The cases share one temporary folder and one message sink. Each builds its own Report or editor,
// so only the sink and the static output hook could carry anything over from one case to the next.
class TstReport : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;

private Q_SLOTS:
    // The sink is a member of this object, so cleanupTestCase takes it out again before it is
    // destroyed.
    void initTestCase() { setMessageSink(&sink); }
    // Runs before each case, so a count of messages covers that case alone.
    void init() { sink.clear(); }
    void cleanupTestCase() { setMessageSink(nullptr); }

    void fillsFieldsAndRepeatsTheBand()
    {
        Report r;
        r.loadFromText(Tpl);
        r.setVariable(QStringLiteral("标题"), QStringLiteral("消费<单>"));
        r.setVariable(QStringLiteral("合计"), QStringLiteral("15.5元"));
        r.setVariable(QStringLiteral("收银员"), QStringLiteral("甲"));
        DataSet ds;
        lines(ds);
        // Puts the cursor on record 2, away from the start, so that the recNo check below would
        // notice a render that left it elsewhere.
        ds.last();
        r.setDetailData(&ds);
        const QString html = r.renderHtml();
        QVERIFY(html.contains(QStringLiteral("<h2>消费&lt;单&gt;</h2>")));
        QVERIFY(html.contains(QStringLiteral("<tr><td>1</td><td>水</td><td>3</td><td>甲</td></tr>"
                                             "<tr><td>2</td><td>A&amp;B</td><td>12.5</td><td>甲</td></tr>")));
        // Spaces inside the braces do not matter, and a field without a value prints as nothing.
        QVERIFY(html.contains(QStringLiteral("<p>15.5元</p><p></p>")));
        QVERIFY(!html.contains(QStringLiteral("detail-->")));
        QCOMPARE(ds.recNo(), 2); // the band does not move the dataset
        // Lists only the fields outside the band, in template order. 收银员 is missing although it is
        // filled from a variable, because it stands inside the band.
        QCOMPARE(r.templateFields(), (QStringList{QStringLiteral("标题"), QStringLiteral("合计"), QStringLiteral("未设")}));

        // Without data the band prints no row at all. The heading row uses th, so any td left over
        // would come from the band.
        r.setDetailData(nullptr);
        QVERIFY(!r.renderHtml().contains(QStringLiteral("<td>")));
    }

    void pageSetupFromTheTemplate()
    {
        Report r;
        r.loadFromText(Tpl);
        QPageLayout l = r.pageLayout();
        QCOMPARE(l.pageSize().id(), QPageSize::A5);
        QCOMPARE(l.orientation(), QPageLayout::Landscape);
        // The template gives margins as top, right, bottom, left, while QMarginsF takes left, top,
        // right, bottom. So "5 6 7 8" becomes (8, 5, 6, 7).
        QCOMPARE(l.margins(), QMarginsF(8, 5, 6, 7));
        // A size may also be width x height in millimetres. Without an orientation the page is
        // portrait.
        r.loadFromText(QStringLiteral("<meta name=\"page-size\" content=\"80x200\"><p>x</p>"));
        l = r.pageLayout();
        QCOMPARE(l.pageSize().size(QPageSize::Millimeter), QSizeF(80, 200));
        QCOMPARE(l.orientation(), QPageLayout::Portrait);
        // Loading again starts from the defaults: nothing of the 80x200 page stays behind.
        r.loadFromText(QStringLiteral("<p>plain</p>"));
        QCOMPARE(r.pageLayout().pageSize().id(), QPageSize::A4);
        QCOMPARE(r.pageLayout().margins(), QMarginsF(15, 15, 15, 15));
    }

    void missingFileRaisesAndKeepsTheTemplate()
    {
        Report r;
        r.loadFromText(Tpl, QStringLiteral("old.mtf"));
        // A failed load must leave the report as it was, here shown by the file name.
        QVERIFY_THROWS_EXCEPTION(ReportError, r.loadFromFile(tmp.filePath(QStringLiteral("none.mtf"))));
        QCOMPARE(r.fileName(), QStringLiteral("old.mtf"));
        const QString path = tmp.filePath(QStringLiteral("t.mtf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Tpl.toUtf8());
        // Closing flushes the text to disk, so the load below reads all of it.
        f.close();
        r.loadFromFile(path);
        QCOMPARE(r.source(), Tpl);
    }

    void exportsPdfAndPassesJobsToTheHook()
    {
        Report r;
        r.loadFromText(Tpl, QStringLiteral("Hyxf.mtf"));
        DataSet ds;
        lines(ds);
        r.setDetailData(&ds);
        const QString pdf = tmp.filePath(QStringLiteral("out.pdf"));
        QVERIFY(r.exportPdf(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // A5 landscape is 595 x 420 points.
        QVERIFY(bytes.contains("/MediaBox [0 0 595"));

        QVector<bool> seen;
        // With a hook set, run hands it the job along with the preview flag. The hook is static
        // and holds a reference to seen, so it has to be cleared before this function returns.
        Report::setOutputHook([&](const Report &job, bool preview) {
            QCOMPARE(job.fileName(), QStringLiteral("Hyxf.mtf"));
            seen.append(preview);
        });
        QVERIFY(r.run(true));
        QVERIFY(r.run(false));
        Report::setOutputHook({});
        QCOMPARE(seen, (QVector<bool>{true, false}));
    }

    void editorPreviewFollowsTheSource()
    {
        ReportEditor ed;
        const QString path = tmp.filePath(QStringLiteral("edit.mtf"));
        // The file does not exist yet: opening succeeds with an empty source, and save creates it.
        QVERIFY(ed.openFile(path)); // a new template
        QCOMPARE(ed.sourceText(), QString());
        // Inserting through the edit control takes the same way as typing, so it sets the modified
        // mark and triggers the preview.
        ed.findChild<QPlainTextEdit *>(QStringLiteral("Memo_Source"))->insertPlainText(QStringLiteral("<p>{{会员卡号}}</p><meta name=\"page-size\" content=\"A5\">"));
        QVERIFY(ed.isModified());
        // The preview catches up shortly after typing stops.
        QTRY_COMPARE(ed.previewReport().variable(QStringLiteral("会员卡号")), QStringLiteral("[会员卡号]"));
        QCOMPARE(ed.previewReport().pageLayout().pageSize().id(), QPageSize::A5);
        QVERIFY(ed.save());
        QVERIFY(!ed.isModified());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).startsWith(QStringLiteral("<p>{{会员卡号}}</p>")));
        QCOMPARE(sink.count(), 0);
    }

    void editorSaveFailureIsShown()
    {
        ReportEditor ed;
        // Opening works as for any new template; only saving fails, since the folder is not there.
        QVERIFY(ed.openFile(tmp.filePath(QStringLiteral("no/such/folder/x.mtf"))));
        ed.setSourceText(QStringLiteral("<p>x</p>"));
        QVERIFY(!ed.save());
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("保存失败")));
    }
};

// The editor is a widget, so this test needs the full application object and not the guiless one.
QTEST_MAIN(TstReport)
#include "tst_report.moc"
