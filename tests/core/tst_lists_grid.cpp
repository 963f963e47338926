// The list-page kit on a page: the grid kinds of SetDBGrid, the title-click
// sort through DsSort (and a reload from the server in server order), the
// column chooser, the layout kept in Grid.ini across closing and opening the
// page, export and print preview (and that an empty list does neither).

#include "core/lists/ListKit.h"
#include "core/lists/p_SeTtitle.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/TestServer.h"

#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTabWidget>
#include <QtTest>
#include <freexl.h>

namespace {

// Two strings, a currency and a memo, so tests can sort by text and by number and click a title
// that does not sort. The cards come as 003, 001, 002, neither rising nor falling, so a sorted
// list cannot be mistaken for the loaded one. The tests address these columns as 0 to 3.
Packet rows()
{
    Packet p;
    p.fields = {{QStringLiteral("M_Hykh"), FieldType::String, 20},
                {QStringLiteral("M_Hymc"), FieldType::String, 20},
                {QStringLiteral("M_Money"), FieldType::Currency, 0},
                {QStringLiteral("M_Bz"), FieldType::Memo, 0}};
    p.rows = {{QStringLiteral("003"), QStringLiteral("王五"), 30.0, QStringLiteral("c")},
              {QStringLiteral("001"), QStringLiteral("张三"), 10.0, QStringLiteral("a")},
              {QStringLiteral("002"), QStringLiteral("李四"), 20.5, QStringLiteral("b")}};
    return p;
}

// A list page as the later screens build them.
class TestPage : public TListPage
{
public:
    DataSet CDS;
    DataGrid *grid;
    explicit TestPage(int tag = 0) : TListPage(QStringLiteral("F_Test_List"))
    {
        grid = new DataGrid(this);
        grid->setObjectName(QStringLiteral("DBGridEh1"));
        // Has to come before SetDBGrid at the end of this constructor, which turns the tag into
        // the grid's kind.
        grid->setTag(tag);
        grid->setDataSet(&CDS);
        // addColumn hands back the new column's index and the footer setters take it, so a column
        // and its footer are made in one step. The order of these calls gives the numbers the
        // tests use: clickTitle(2) means M_Money.
        grid->setFooterText(grid->addColumn(QStringLiteral("M_Hykh"), QStringLiteral("会员卡号"), 80), QStringLiteral("记录数："));
        grid->setFooterCount(grid->addColumn(QStringLiteral("M_Hymc"), QStringLiteral("会员姓名"), 80));
        grid->setFooterSum(grid->addColumn(QStringLiteral("M_Money"), QStringLiteral("卡内余额"), 70));
        grid->addColumn(QStringLiteral("M_Bz"), QStringLiteral("备注"), 100);
        AddGridMenu(grid, [] { return QStringLiteral("会员列表"); });
        SetDBGrid(this);
    }
    // Walks from first() to eof, so the values come in the order of the index in force. The walk
    // moves the data set's own cursor and leaves it at the end.
    QList<double> money()
    {
        QList<double> out;
        for (CDS.first(); !CDS.eof(); CDS.next())
            out << CDS.asFloat(QStringLiteral("M_Money"));
        return out;
    }
    QStringList column(const QString &field)
    {
        QStringList out;
        for (CDS.first(); !CDS.eof(); CDS.next())
            out << CDS.asString(field);
        return out;
    }
};

} // namespace

// Qt Test runs the private slots in the order they stand, with init() and cleanup() around each
// test. The connection, the message sink and the temporary folder are shared; pages are built anew
// in each test that needs one, so data and sort order do not carry over, while files in the folder
// do.
class TstListsGrid : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
    }
    void init() { sink.clear(); }
    // Several runners and choosers capture local variables of their test by reference, so they
    // must be gone before the next test starts. cleanup() runs even when a failed check ended the
    // test halfway.
    void cleanup()
    {
        lists::setDialogRunner({});
        lists::setSaveNameChooser({});
    }
    void cleanupTestCase()
    {
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // A page's row actions sit between the column chooser and the export,
    // in their order, and run what they were given.
    void rowActionsSitBeforeTheExport()
    {
        DataGrid grid;
        QMenu *menu = AddGridMenu(&grid, [] { return QStringLiteral("t"); });
        int added = 0;
        InsertRowActions(menu, {{QStringLiteral("添加"), [&added] { ++added; }}, {QStringLiteral("删除"), [] {}}});
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, QStringList({"设置显示列", "添加", "删除", "导出", "打印"}));
        menu->actions().at(1)->trigger();
        QCOMPARE(added, 1);
    }

    // A new page is made for each tag because the kind is set in its constructor. Tag 0 gives a
    // read-only grid with row selection and title sort, 1 an editable grid with cell selection and
    // no sort, 2 title sort with hints; 7 stands for a number without a kind of its own.
    void gridKindsFollowTheTag()
    {
        for (int tag : {0, 1, 2, 7}) {
            TestPage page(tag);
            page.CDS.loadPacket(rows());
            QTableView *view = page.grid->view();
            QCOMPARE(view->palette().color(QPalette::Base), QColor(231, 245, 251));
            QVERIFY(!view->verticalHeader()->isHidden());
            QVERIFY(page.grid->header()->sectionsClickable());
            page.grid->clickTitle(1);
            // The sort builds an index named px, so the name tells whether the click sorted. The
            // header stays clickable for all four tags; with 1 and 7 the click simply leaves no
            // index behind.
            const bool sorted = page.CDS.indexName() == QStringLiteral("px");
            switch (tag) {
            case 0:
                QVERIFY(!page.grid->editable());
                QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
                QVERIFY(sorted);
                break;
            case 1:
                QVERIFY(page.grid->editable());
                QVERIFY(page.grid->dataModel()->flags(page.grid->dataModel()->index(0, 0)) & Qt::ItemIsEditable);
                QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectItems);
                QVERIFY(!sorted);
                QCOMPARE(page.grid->sortMarker(1), SortMarker::None);
                break;
            case 2:
                QVERIFY(sorted);
                QVERIFY(page.grid->property("showHints").toBool());
                break;
            default:
                QVERIFY(!sorted); // options as the page made them
                break;
            }
        }
    }

    void titleClicksSortAndAReloadShowsServerOrder()
    {
        TestPage page;
        page.CDS.loadPacket(rows());
        page.grid->clickTitle(0);
        QCOMPARE(page.column(QStringLiteral("M_Hykh")), (QStringList{"001", "002", "003"}));
        // The first click turned 003, 001, 002 into 001, 002, 003; a second one on the same title
        // reverses that.
        page.grid->clickTitle(0);
        QCOMPARE(page.column(QStringLiteral("M_Hykh")), (QStringList{"003", "002", "001"}));
        page.grid->clickTitle(2); // another column replaces the index, ascending first
        QCOMPARE(page.money(), (QList<double>{10.0, 20.5, 30.0}));
        // The index is called px whatever column it sorts by, so the name cannot tell which one is
        // in force; the markers below do. Down is the marker of an ascending order here.
        QCOMPARE(page.CDS.indexName(), QStringLiteral("px"));
        QCOMPARE(page.grid->sortMarker(0), SortMarker::None);
        QCOMPARE(page.grid->sortMarker(2), SortMarker::Down);
        page.grid->clickTitle(3); // memo: the order stays
        QCOMPARE(page.money(), (QList<double>{10.0, 20.5, 30.0}));
        QCOMPARE(page.grid->sortMarker(2), SortMarker::Down);
        // A click on the title itself, through the header.
        emit page.grid->header()->sectionClicked(1);
        // The expected order is that of pinyin: Li, Wang, Zhang puts 李四 first. By code point (张
        // 5F20, 李 674E, 王 738B) 张三 would stand there.
        QCOMPARE(page.column(QStringLiteral("M_Hymc")).first(), QStringLiteral("李四"));

        // A new query from the server comes in server order, without marker.
        QVERIFY(Select_SQL(QStringLiteral("select 'b' as M_Hykh, 'x' as M_Hymc, 1.0 as M_Money, '' as M_Bz "
                                          "union all select 'c', 'y', 2.0, '' union all select 'a', 'z', 3.0, ''"),
                           page.CDS));
        QCOMPARE(page.column(QStringLiteral("M_Hykh")), (QStringList{"b", "c", "a"}));
        // The names x, y, z already rise in server order, so a sort by that title would give b, c,
        // a as well. It is the missing marker that shows the old sort is over.
        QCOMPARE(page.grid->sortMarker(1), SortMarker::None);
        page.grid->clickTitle(0);
        QCOMPARE(page.column(QStringLiteral("M_Hykh")), (QStringList{"a", "b", "c"}));
    }

    void chooserHiddenMovedAndResizedColumnsStayAfterReopening()
    {
        QFile::remove(apppaths::gridIni());
        {
            // The block ends this page's life before the second page is made, so the layout the
            // second one shows has to come from Grid.ini.
            TestPage page;
            page.show();
            page.CDS.loadPacket(rows());
            page.restoreLayouts(); // nothing saved yet
            QStringList offered;
            QString caption;
            // Runs in place of the modal dialog: it reads and changes the controls as a user
            // would, and its return value counts as the dialog's result. A dialog of another kind
            // is rejected, and the checks on caption and offered then fail.
            lists::setDialogRunner([&offered, &caption](QDialog *d) {
                auto *chooser = qobject_cast<TF_SeTtitle *>(d);
                if (!chooser)
                    return int(QDialog::Rejected);
                caption = chooser->windowTitle();
                auto *ticks = chooser->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
                for (int i = 0; i < ticks->count(); ++i)
                    offered << ticks->item(i)->text();
                ticks->item(1)->setCheckState(Qt::Unchecked); // 会员姓名
                return int(QDialog::Accepted);
            });
            SeTtitle(page.grid);
            QCOMPARE(caption, QStringLiteral("设置显示列"));
            QCOMPARE(offered, (QStringList{QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("卡内余额"), QStringLiteral("备注")}));
            QVERIFY(!page.grid->isColumnVisible(1));
            // moveSection takes visual positions, so the place of column 3 is looked up first.
            // Moving it to the front turns 0, 1, 2, 3 into 3, 0, 1, 2; the hidden column 1 keeps
            // its place in that order.
            page.grid->header()->moveSection(page.grid->header()->visualIndex(3), 0); // as a drag does
            // resizeSection takes the logical index, unlike moveSection. Column 2 was made with
            // 70, so a restored 133 cannot be the default.
            page.grid->header()->resizeSection(2, 133);
            QCOMPARE(page.grid->visualOrder(), (QVector<int>{3, 0, 1, 2}));
            page.close(); // saves
        }
        QVERIFY(IniFile(apppaths::gridIni()).sectionExists(QStringLiteral("F_Test_List")));
        // The chooser cancelled changes nothing.
        TestPage page;
        page.CDS.loadPacket(rows());
        page.restoreLayouts();
        QVERIFY(!page.grid->isColumnVisible(1));
        QVERIFY(page.grid->header()->isSectionHidden(1));
        QCOMPARE(page.grid->visualOrder(), (QVector<int>{3, 0, 1, 2}));
        QCOMPARE(page.grid->header()->visualIndex(3), 0);
        QCOMPARE(page.grid->header()->sectionSize(2), 133);
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        SeTtitle(page.grid);
        QVERIFY(!page.grid->isColumnVisible(1));
        QVERIFY(page.grid->isColumnVisible(0));
    }

    void exportAppendsTheExtensionOnlyWhenMissing()
    {
        TestPage page;
        int asked = 0;
        QString answer;
        // Answers in place of the file dialog. answer is captured by reference, so assigning it
        // before SaveExcel decides the name that call gets; asked shows whether a name was wanted
        // at all.
        lists::setSaveNameChooser([&](QWidget *, const QString &filter) {
            ++asked;
            // QVERIFY leaves with a plain return when it fails, which does not compile in a lambda
            // that returns a QString; the inner lambda returns void for its sake.
            [&] { QVERIFY(filter.contains(QStringLiteral("*.xls"))); }();
            return answer;
        });
        SaveExcel(page.grid); // never loaded
        page.CDS.createDataSet(rows().fields);
        SaveExcel(page.grid); // empty
        QCOMPARE(asked, 0);
        QCOMPARE(sink.count(), 0);

        page.CDS.loadPacket(rows());
        answer = QString(); // cancelled
        SaveExcel(page.grid);
        QCOMPARE(sink.count(), 0);

        answer = tmp.filePath(QStringLiteral("会员"));
        SaveExcel(page.grid);
        QCOMPARE(sink.last().text, QStringLiteral("导出完成！"));
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QVERIFY(QFile::exists(answer + QStringLiteral(".xls")));
        QVERIFY(!QFile::exists(answer));

        answer = tmp.filePath(QStringLiteral("Upper.XLS"));
        SaveExcel(page.grid);
        QVERIFY(QFile::exists(answer));
        // The extension is recognised in capitals too: Upper.XLS stays as it is and does not
        // become Upper.XLS.xls.
        QVERIFY(!QFile::exists(answer + QStringLiteral(".xls")));

        const void *h = nullptr;
        QCOMPARE(freexl_open(QFile::encodeName(answer).constData(), &h), FREEXL_OK);
        QVERIFY(h);
        QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
        FreeXL_CellValue v;
        // FreeXL counts from 0. Row 1 is the first record, with one row above it, and column 1 is
        // M_Hymc; it holds 王五 because the list was not sorted and still runs 003, 001, 002.
        QCOMPARE(freexl_get_cell_value(h, 1, 1, &v), FREEXL_OK);
        QCOMPARE(QString::fromUtf8(v.value.text_value), QStringLiteral("王五"));
        freexl_close(h);

        answer = tmp.filePath(QStringLiteral("no/such/folder/x"));
        SaveExcel(page.grid);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("导出失败：")));
    }

    // The workbook's sheet is named after the page the grid is on, also
    // when the grid sits on one of the page's tabs; a page without a title
    // gives the spreadsheet's own "Sheet1", never the grid's inner name.
    void exportNamesTheSheetAfterThePage()
    {
        // A file that cannot be opened gives <unreadable> and a failed name query a null string,
        // so a failed comparison tells the two apart. The name belongs to the handle and is copied
        // before the close.
        const auto sheetName = [](const QString &path) {
            const void *h = nullptr;
            if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
                return QStringLiteral("<unreadable>");
            const char *name = nullptr;
            const QString out = freexl_get_worksheet_name(h, 0, &name) == FREEXL_OK ? QString::fromUtf8(name) : QString();
            freexl_close(h);
            return out;
        };
        // path is captured by value because the chooser outlives this call. Each call needs a file
        // name of its own: if the menu entry is not found nothing is written, and an older file
        // under that name would be read instead of giving <unreadable>.
        const auto exportFrom = [&](TestPage &page, const QString &file) {
            const QString path = tmp.filePath(file);
            lists::setSaveNameChooser([path](QWidget *, const QString &) { return path; });
            auto *menu = page.grid->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
            for (QAction *a : menu ? menu->actions() : QList<QAction *>())
                if (a->text() == QStringLiteral("导出"))
                    a->trigger();
            return sheetName(path + QStringLiteral(".xls"));
        };
        TestPage page;
        page.CDS.loadPacket(rows());
        QCOMPARE(exportFrom(page, QStringLiteral("untitled")), QStringLiteral("Sheet1"));
        page.setWindowTitle(QStringLiteral("会员列表"));
        QCOMPARE(exportFrom(page, QStringLiteral("titled")), QStringLiteral("会员列表"));
        auto *tabs = new QTabWidget(&page);
        auto *tab = new QWidget;
        tabs->addTab(tab, QStringLiteral("明细记录"));
        page.grid->setParent(tab);
        QCOMPARE(exportFrom(page, QStringLiteral("tab")), QStringLiteral("会员列表"));
    }

    void printPreviewRendersThePages()
    {
        TestPage page;
        int shown = 0;
        const QString pdf = tmp.filePath(QStringLiteral("preview.pdf"));
        lists::setDialogRunner([&](QDialog *d) {
            ++shown;
            auto *dlg = qobject_cast<QPrintPreviewDialog *>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            [&] {
                QCOMPARE(dlg->windowTitle(), QStringLiteral("会员列表"));
                auto *preview = dlg->findChild<QPrintPreviewWidget *>();
                QVERIFY(preview);
                QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
                // With PDF output print() writes to a file, so the test needs no printer and has
                // something to read back.
                dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
                dlg->printer()->setOutputFileName(pdf);
                preview->print();
            }();
            return int(QDialog::Accepted);
        });
        PrintGrid(page.grid, QStringLiteral("会员列表")); // never loaded
        page.CDS.createDataSet(rows().fields);
        PrintGrid(page.grid, QStringLiteral("会员列表")); // empty
        QCOMPARE(shown, 0);
        page.CDS.loadPacket(rows());
        PrintGrid(page.grid, QStringLiteral("会员列表"));
        QCOMPARE(shown, 1);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("%PDF"));
        QCOMPARE(sink.count(), 0);
    }
};

QTEST_MAIN(TstListsGrid)
#include "tst_lists_grid.moc"
