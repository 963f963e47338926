// The list grid: two-level titles, footers, sort markers, read-only and
// aligned columns, the layout round trip through an INI file (also across
// reloads of the dataset), the export read back with libfreexl and the
// printed pages.

#include "platform/base/ini/IniFile.h"
#include "platform/base/xls/XlsWriter.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/GridPrinter.h"

#include <QtTest>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <freexl.h>

namespace {

Packet members(int n)
{
    Packet p;
    p.fields = {{QStringLiteral("M_Hykh"), FieldType::String, 20},
                {QStringLiteral("M_Hymc"), FieldType::String, 20},
                {QStringLiteral("M_Money"), FieldType::Currency, 0},
                {QStringLiteral("M_Skcs"), FieldType::Integer, 0},
                {QStringLiteral("M_Bz"), FieldType::Memo, 0}};
    for (int i = 0; i < n; ++i)
        p.rows << PacketRow{QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                            12.5 * (i + 1), i, QStringLiteral("备注'%1").arg(i)};
    return p;
}

// A grid as a list page builds it.
void buildColumns(DataGrid &g)
{
    g.setObjectName(QStringLiteral("DBGridEh1"));
    const int kh = g.addColumn(QStringLiteral("M_Hykh"), QStringLiteral("会员|卡号"), 90);
    const int mc = g.addColumn(QStringLiteral("M_Hymc"), QStringLiteral("会员|姓名"), 80);
    const int je = g.addColumn(QStringLiteral("M_Money"), QStringLiteral("卡内余额"), 70);
    g.addColumn(QStringLiteral("M_Skcs"), QStringLiteral("健身次数"), 60);
    g.addColumn(QStringLiteral("M_Bz"), QStringLiteral("备注"), 120);
    g.setFooterText(kh, QStringLiteral("记录数："));
    g.setFooterCount(mc);
    g.setFooterSum(je);
}

QString readCell(const void *h, int r, int c)
{
    FreeXL_CellValue v;
    if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
        return QStringLiteral("<error>");
    switch (v.type) {
    case FREEXL_CELL_INT: return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE: return QString::number(v.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: return QString::fromUtf8(v.value.text_value);
    case FREEXL_CELL_NULL: return QString();
    default: return QStringLiteral("<type>");
    }
}

// How far the dark pixels drawn in a cell stay from its left and its right
// edge.
// The leftmost pixel, between x0 and x1 (cell borders kept out), of any
// text in the upper half of a printed page; pixel rows that are ruled
// lines are skipped.
int leftmostText(const QImage &page, double x0, double x1)
{
    const int from = int(x0) + 3, to = int(x1) - 3;
    int leftmost = to;
    for (int y = 0; y < page.height() / 2; ++y) { // above the page footer
        int inked = 0, first = to;
        for (int x = from; x < to; ++x)
            if (qGray(page.pixel(x, y)) < 160) {
                ++inked;
                first = qMin(first, x);
            }
        if (inked > 0 && inked < (to - from) * 8 / 10)
            leftmost = qMin(leftmost, first);
    }
    return leftmost;
}

QPair<int, int> inkMargins(QTableView *view, const QModelIndex &at)
{
    const QImage shot = view->viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    const QRect cell = view->visualRect(at).adjusted(2, 2, -3, -3);
    int first = -1, last = -1;
    for (int x = int(cell.left() * dpr); x <= int(cell.right() * dpr); ++x)
        for (int y = int(cell.top() * dpr); y <= int(cell.bottom() * dpr); ++y)
            if (qGray(shot.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    if (first < 0)
        return {-1, -1};
    return {int(first / dpr) - cell.left(), cell.right() - int(last / dpr)};
}

} // namespace

class TstGrid : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void titlesFootersAndAutoColumns()
    {
        DataSet ds;
        ds.loadPacket(members(3));
        DataGrid g;
        g.setDataSet(&ds);
        QCOMPARE(g.columnCount(), 5); // no columns given: every field
        QCOMPARE(g.columnTitle(0), QStringLiteral("M_Hykh"));
        QVERIFY(!g.header()->twoLevel());
        const int oneLevel = g.header()->sizeHint().height();

        DataGrid t;
        buildColumns(t);
        t.setDataSet(&ds);
        QVERIFY(t.header()->twoLevel());
        QVERIFY(t.header()->sizeHint().height() >= 2 * oneLevel - 1);
        // Three levels: the day over its weekday under a spanning title.
        DataGrid days;
        days.setDataSet(&ds);
        days.clearColumns();
        days.addColumn(QStringLiteral("M_Hykh"), QStringLiteral("姓名"), 60);
        days.addColumn(QStringLiteral("M_Hymc"), QStringLiteral("考勤表|10|四"), 30);
        days.addColumn(QStringLiteral("M_Skcs"), QStringLiteral("考勤表|11|五"), 30);
        QCOMPARE(days.header()->levels(), 3);
        QVERIFY(days.header()->sizeHint().height() >= 3 * oneLevel - 2);
        QCOMPARE(t.footerValue(0), QStringLiteral("记录数："));
        QCOMPARE(t.footerValue(1), QStringLiteral("3"));
        QCOMPARE(t.footerValue(2), QStringLiteral("75.00"));
        QCOMPARE(t.footerValue(3), QString());
        ds.appendRecord({QStringLiteral("x"), QStringLiteral("y"), 0.015});
        QCOMPARE(t.footerValue(1), QStringLiteral("4"));
        QCOMPARE(t.footerValue(2), QStringLiteral("75.02"));
        ds.setFilter(QStringLiteral("M_Skcs >= 1"));
        ds.setFiltered(true);
        QCOMPARE(t.footerValue(1), QStringLiteral("2")); // visible rows only
        QCOMPARE(t.footerValue(2), QStringLiteral("62.50"));
        // Painting the merged upper titles, the markers and the footer.
        t.resize(520, 220);
        t.setSortMarker(1, SortMarker::Down);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        const QImage shot = t.grab().toImage();
        QVERIFY(!shot.isNull());
        if (qEnvironmentVariableIsSet("PRANA_GRID_SHOT"))
            shot.save(qEnvironmentVariable("PRANA_GRID_SHOT"));
    }

    // A block of rows of one name shows the name once; a sort that splits
    // the block shows it again where it starts anew.
    // Every cell of a number column and its sum read with the decimals
    // the column needs: money two, counts none, a Float field as many as
    // its cells need.
    void numbersReadWithTheirColumnsDecimals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("sum");
        QTest::newRow("float money beside a whole amount")
            << int(FieldType::Float) << QVariantList{0.0, 88.09} << QStringList{"0.00", "88.09"} << "88.09";
        QTest::newRow("float quantities, all whole")
            << int(FieldType::Float) << QVariantList{24.0, 5.0} << QStringList{"24", "5"} << "29";
        QTest::newRow("float with a binary tail")
            << int(FieldType::Float) << QVariantList{0.1 + 0.2, 1.5} << QStringList{"0.3", "1.5"} << "1.8";
        QTest::newRow("integer quantities")
            << int(FieldType::Integer) << QVariantList{24, 5} << QStringList{"24", "5"} << "29";
        QTest::newRow("currency")
            << int(FieldType::Currency) << QVariantList{3.0, 1.5} << QStringList{"3.00", "1.50"} << "4.50";
    }
    void numbersReadWithTheirColumnsDecimals()
    {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, cells);
        QFETCH(QString, sum);
        Packet p;
        p.fields = {{QStringLiteral("Name"), FieldType::String, 20}, {QStringLiteral("Amount"), FieldType(type), 0}};
        for (const QVariant &v : values)
            p.rows << PacketRow{QStringLiteral("x"), v};
        DataSet ds;
        ds.loadPacket(p);
        DataGrid g;
        g.setDataSet(&ds);
        g.addColumn(QStringLiteral("Name"), QStringLiteral("名称"));
        const int amount = g.addColumn(QStringLiteral("Amount"), QStringLiteral("数量"));
        g.setFooterSum(amount); // two decimals asked: the column's own win
        QStringList shown;
        for (int r = 0; r < g.rowCount(); ++r)
            shown << g.displayText(r, amount);
        QCOMPARE(shown, cells);
        QCOMPARE(g.footerValue(amount), sum);
        // A row added later that needs more decimals changes the whole column.
        if (type == int(FieldType::Float)) {
            ds.append();
            ds.setValue(QStringLiteral("Amount"), 0.125);
            ds.post();
            QCOMPARE(g.displayText(0, amount).section(QLatin1Char('.'), 1).size(), 3);
            QCOMPARE(g.footerValue(amount).section(QLatin1Char('.'), 1).size(), 3);
        }
    }

    // A Float column a screen shows as money: its sum reads as money too.
    void footerFollowsAColumnShownAsMoney()
    {
        Packet p;
        p.fields = {{QStringLiteral("Paid"), FieldType::Float, 0}};
        p.rows << PacketRow{0.0} << PacketRow{88.0};
        DataSet ds;
        ds.loadPacket(p);
        DataGrid g;
        g.setDataSet(&ds);
        const int paid = g.addColumn(QStringLiteral("Paid"), QStringLiteral("实收"));
        g.setFooterSum(paid);
        QCOMPARE(g.footerValue(paid), QStringLiteral("88"));
        g.dataModel()->setDisplayFunction([](const FieldDef &, const QVariant &v, int role) -> QVariant {
            return role == Qt::DisplayRole ? QVariant(QString::number(v.toDouble(), 'f', 2)) : QVariant();
        });
        QCOMPARE(g.displayText(1, paid), QStringLiteral("88.00"));
        QCOMPARE(g.footerValue(paid), QStringLiteral("88.00"));
    }

    // A column is at least as wide as its title, its widest cell and its
    // footer, whatever width the page gave it; a wider one stays as it is.
    void columnsFitTheirTexts()
    {
        Packet p;
        p.fields = {{QStringLiteral("Phone"), FieldType::String, 20},
                    {QStringLiteral("PaidAt"), FieldType::String, 20},
                    {QStringLiteral("Note"), FieldType::String, 20},
                    {QStringLiteral("Wide"), FieldType::String, 20}};
        p.rows << PacketRow{QStringLiteral("13800000000"), QStringLiteral("2026-12-16 20:47:31"), QStringLiteral("a"), QStringLiteral("b")};
        DataSet ds;
        ds.loadPacket(p);
        DataGrid g;
        g.setDataSet(&ds);
        const int phone = g.addColumn(QStringLiteral("Phone"), QStringLiteral("联系电话"), 40);
        const int paid = g.addColumn(QStringLiteral("PaidAt"), QStringLiteral("付款时间"), 60);
        const int note = g.addColumn(QStringLiteral("Note"), QStringLiteral("会员消费备注说明"), 20);
        const int wide = g.addColumn(QStringLiteral("Wide"), QStringLiteral("宽"), 300);
        g.resize(1600, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCoreApplication::processEvents();
        const QFontMetrics cell = g.view()->fontMetrics();
        const QFontMetrics title = g.header()->fontMetrics();
        auto shown = [&](int l) { return g.header()->sectionSize(l); };
        QVERIFY2(shown(phone) > cell.horizontalAdvance(QStringLiteral("13800000000")), qPrintable(QString::number(shown(phone))));
        QVERIFY(shown(paid) > cell.horizontalAdvance(QStringLiteral("2026-12-16 20:47:31")));
        QVERIFY(shown(note) > title.horizontalAdvance(QStringLiteral("会员消费备注说明")));
        QCOMPARE(shown(wide), 300);
        QCOMPARE(g.columnWidth(phone), shown(phone));
        // A longer value that arrives later widens the column again.
        ds.edit();
        ds.setValue(QStringLiteral("Phone"), QStringLiteral("+86 138 0000 0000 转 8021"));
        ds.post();
        QCoreApplication::processEvents();
        QVERIFY(shown(phone) > cell.horizontalAdvance(QStringLiteral("+86 138 0000 0000 转 8021")));
    }

    // A column the operator narrowed by dragging its title's edge, and the
    // widths a saved layout brings back, stay as they are when the rows
    // change; a column sized only by the program still widens to its text.
    void widthsSetByHandOrRestoredStay()
    {
        Packet p;
        p.fields = {{QStringLiteral("Name"), FieldType::String, 40}, {QStringLiteral("Note"), FieldType::String, 40}};
        p.rows << PacketRow{QStringLiteral("会员甲的名字相当长"), QStringLiteral("备注说明也相当长的一段")};
        DataSet ds;
        ds.loadPacket(p);
        auto build = [&ds](DataGrid &g) {
            g.setObjectName(QStringLiteral("DBGridEh1"));
            g.setDataSet(&ds);
            g.addColumn(QStringLiteral("Name"), QStringLiteral("姓名"), 40);
            g.addColumn(QStringLiteral("Note"), QStringLiteral("备注"), 40);
            g.resize(900, 240);
            g.show();
        };
        auto longer = [&ds](const QString &tail) {
            ds.edit();
            ds.setValue(QStringLiteral("Name"), ds.asString(QStringLiteral("Name")) + tail);
            ds.setValue(QStringLiteral("Note"), ds.asString(QStringLiteral("Note")) + tail);
            ds.post();
            ds.appendRecord({QStringLiteral("新会员") + tail, tail});
            QCoreApplication::processEvents();
        };
        const QString path = tmp.filePath(QStringLiteral("GridKept.ini"));
        int narrowed = 0, programmed = 0;
        {
            DataGrid g;
            build(g);
            QVERIFY(QTest::qWaitForWindowExposed(&g));
            QCoreApplication::processEvents();
            GridHeader *h = g.header();
            const int fitted = h->sectionSize(0);
            QVERIFY(fitted > 100);
            // The operator drags the right edge of 姓名 60 pixels to the left.
            QWidget *titles = h->viewport();
            const int edge = h->sectionViewportPosition(0) + fitted - 1;
            const int y = titles->height() / 2;
            QTest::mousePress(titles, Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
            QTest::mouseMove(titles, QPoint(edge - 30, y));
            QTest::mouseMove(titles, QPoint(edge - 60, y));
            QTest::mouseRelease(titles, Qt::LeftButton, Qt::NoModifier, QPoint(edge - 60, y));
            QCOMPARE(h->sectionSize(0), fitted - 60);
            QCOMPARE(g.columnWidth(0), fitted - 60);
            // The program narrows 备注: that is no choice of the operator's.
            g.setColumnWidth(1, 30);
            longer(QStringLiteral("，又加了几个字"));
            QCOMPARE(h->sectionSize(0), fitted - 60);
            QVERIFY(h->sectionSize(1) > g.view()->fontMetrics().horizontalAdvance(ds.asString(QStringLiteral("Note"))));
            narrowed = g.columnWidth(0);
            programmed = g.columnWidth(1);
            IniFile ini(path);
            QVERIFY(g.saveLayout(ini, QStringLiteral("F_Test")));
        }
        // Restored from the saved layout: both widths are as saved, however
        // long the rows grow.
        DataGrid g;
        build(g);
        g.restoreLayout(IniFile(path), QStringLiteral("F_Test"));
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        longer(QStringLiteral("，再加上更多更多的字"));
        QCOMPARE(g.header()->sectionSize(0), narrowed);
        QCOMPARE(g.header()->sectionSize(1), programmed);
    }

    void repeatedValuesHiddenWhereAsked()
    {
        DataSet ds;
        ds.loadPacket(Packet{{{QStringLiteral("name"), FieldType::String, 10}, {QStringLiteral("day"), FieldType::Integer, 0}},
                             {{QStringLiteral("王"), 1}, {QStringLiteral("王"), 1}, {QStringLiteral("李"), 2}, {QStringLiteral("王"), 2}}});
        DataGrid g;
        g.setDataSet(&ds);
        g.setHideRepeats(0, true);
        const auto column = [&](int c) {
            QStringList out;
            for (int r = 0; r < ds.recordCount(); ++r)
                out << g.shownText(r, c);
            return out.join(QLatin1Char(','));
        };
        QCOMPARE(column(0), QStringLiteral("王,,李,王"));
        QCOMPARE(column(1), QStringLiteral("1,1,2,2")); // not asked
        g.setHideRepeats(0, false);
        QCOMPARE(column(0), QStringLiteral("王,王,李,王"));
    }

    // An editable grid with a column it must not edit (text and check box)
    // and a centred one.
    void readOnlyAndAlignedColumns()
    {
        DataSet ds;
        ds.loadPacket(Packet{{{QStringLiteral("name"), FieldType::String, 10},
                              {QStringLiteral("mark"), FieldType::String, 10},
                              {QStringLiteral("flag"), FieldType::Boolean, 0}},
                             {{QStringLiteral("normal"), QStringLiteral("v"), true},
                              {QStringLiteral("late"), QStringLiteral("L"), false}}});
        DataGrid g;
        const int name = g.addColumn(QStringLiteral("name"), QStringLiteral("name"), 100);
        const int mark = g.addColumn(QStringLiteral("mark"), QStringLiteral("mark"), 100);
        const int flag = g.addColumn(QStringLiteral("flag"), QStringLiteral("flag"), 60);
        g.setDataSet(&ds);
        g.setEditable(true);
        g.setColumnReadOnly(name, true);
        g.setColumnReadOnly(flag, true);
        g.setColumnAlignment(mark, Qt::AlignHCenter);
        QTableView *view = g.view();
        const auto cell = [&](int row, int column) { return view->model()->index(row, column); };
        // Types into a cell's editor; false when none opens.
        const auto type = [&](int row, int column, const QString &text) {
            view->setCurrentIndex(cell(row, column));
            view->edit(cell(row, column));
            auto *editor = view->viewport()->findChild<QLineEdit *>();
            if (!editor)
                return false;
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            return true;
        };
        QVERIFY(!type(0, name, QStringLiteral("x")));
        QVERIFY(type(0, mark, QStringLiteral("M")));
        QTRY_COMPARE(ds.valueAt(0, 1).toString(), QStringLiteral("M"));
        QCOMPARE(ds.valueAt(0, 0).toString(), QStringLiteral("normal"));
        // Space toggles a check box only where the column may be edited.
        view->setCurrentIndex(cell(1, flag));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ds.valueAt(1, 2).toBool(), false);
        g.setColumnReadOnly(flag, false);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(ds.valueAt(1, 2).toBool(), true);

        // The centred column keeps its text in the middle, the others at
        // the left; an empty alignment goes back to the field's.
        g.resize(360, 160);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const auto [nameLeft, nameRight] = inkMargins(view, cell(0, name));
        QVERIFY2(nameLeft >= 0 && nameLeft < 8 && nameRight > nameLeft + 20, qPrintable(QStringLiteral("%1 %2").arg(nameLeft).arg(nameRight)));
        const auto [markLeft, markRight] = inkMargins(view, cell(0, mark));
        QVERIFY2(markLeft > 20 && qAbs(markLeft - markRight) <= 4, qPrintable(QStringLiteral("%1 %2").arg(markLeft).arg(markRight)));

        // Printed, the rows keep the same places: the centred column's
        // texts lie in the middle of its cells, the name's at their left.
        GridPrinter printer(&g);
        QImage page(600, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            printer.renderPage(p, page.width(), page.height(), 0);
        }
        // The columns share the page by their widths (100, 100, 60).
        const double nameEnd = 600.0 * 100 / 260, markEnd = 600.0 * 200 / 260;
        QCOMPARE(leftmostText(page, 0, nameEnd) < 10, true);
        const int markText = leftmostText(page, nameEnd, markEnd);
        QVERIFY2(markText > nameEnd + 60, qPrintable(QString::number(markText)));
        // Check boxes print centred, as they show.
        const int flagText = leftmostText(page, markEnd, 600);
        QVERIFY2(flagText > markEnd + 30, qPrintable(QString::number(flagText)));

        g.setColumnAlignment(mark, {});
        QVERIFY(inkMargins(view, cell(0, mark)).first < 8);
    }

    void sortMarkersFollowClicks()
    {
        DataSet ds;
        ds.loadPacket(members(3));
        DataGrid g;
        buildColumns(g);
        g.setDataSet(&ds);
        QSignalSpy clicks(&g, &DataGrid::titleClicked);
        g.clickTitle(2);
        QCOMPARE(g.sortMarker(2), SortMarker::Down);
        g.clickTitle(2);
        QCOMPARE(g.sortMarker(2), SortMarker::Up);
        g.clickTitle(2);
        QCOMPARE(g.sortMarker(2), SortMarker::Down);
        g.clickTitle(0);
        QCOMPARE(g.sortMarker(0), SortMarker::Down);
        QCOMPARE(g.sortMarker(2), SortMarker::None);
        g.clickTitle(4); // memo: no marker, the old one stays
        QCOMPARE(g.sortMarker(4), SortMarker::None);
        QCOMPARE(g.sortMarker(0), SortMarker::Down);
        QCOMPARE(clicks.count(), 5);
        // The mouse goes the same way.
        QSignalSpy sections(g.header(), &QHeaderView::sectionClicked);
        emit g.header()->sectionClicked(1);
        QCOMPARE(g.sortMarker(1), SortMarker::Down);
        // A reload in server order clears the markers.
        ds.addIndex(QStringLiteral("px"), QStringLiteral("M_Hymc"));
        ds.setIndexName(QStringLiteral("px"));
        QCOMPARE(g.sortMarker(1), SortMarker::Down);
        ds.setIndexName(QString());
        ds.loadPacket(members(2));
        QCOMPARE(g.sortMarker(1), SortMarker::None);
    }

    void layoutRoundTripSurvivesReloadsAndNewGrids()
    {
        const QString path = tmp.filePath(QStringLiteral("Grid.ini"));
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("F_Test"), QStringLiteral("Other"), QStringLiteral("keep")));
        DataSet ds;
        ds.loadPacket(members(3));
        {
            DataGrid g;
            buildColumns(g);
            g.setDataSet(&ds);
            g.setColumnVisible(3, false);
            g.moveColumn(2, 0);
            g.setColumnWidth(1, 155);
            g.setRowHeight(22);
            g.setDropDown(0, 12, 200);
            g.setSortMarker(2, SortMarker::Down);
            ds.loadPacket(members(4)); // a new query keeps the layout
            QCOMPARE(g.visualOrder(), (QVector<int>{2, 0, 1, 3, 4}));
            QVERIFY(!g.isColumnVisible(3));
            QVERIFY(g.header()->isSectionHidden(3));
            QCOMPARE(g.header()->sectionSize(1), 155);
            QCOMPARE(g.header()->visualIndex(2), 0);
            QVERIFY(g.saveLayout(ini, QStringLiteral("F_Test")));
        }
        QCOMPARE(ini.readString(QStringLiteral("F_Test"), QStringLiteral("Other")), QStringLiteral("keep"));

        DataGrid g;
        buildColumns(g);
        g.setDataSet(&ds);
        g.restoreLayout(IniFile(path), QStringLiteral("F_Test"));
        QCOMPARE(g.visualOrder(), (QVector<int>{2, 0, 1, 3, 4}));
        QCOMPARE(g.header()->visualIndex(2), 0);
        QVERIFY(!g.isColumnVisible(3));
        QVERIFY(g.header()->isSectionHidden(3));
        QCOMPARE(g.columnWidth(1), 155);
        QCOMPARE(g.header()->sectionSize(1), 155);
        QCOMPARE(g.rowHeight(), 22);
        QCOMPARE(g.column(0).dropDownRows, 12);
        QCOMPARE(g.column(0).dropDownWidth, 200);
        QCOMPARE(g.sortMarker(2), SortMarker::None); // markers are not part of the layout
        QCOMPARE(g.displayedColumns(), (QVector<int>{2, 0, 1, 4}));

        // A page whose columns changed: unknown entries are ignored, new
        // columns stay where the page put them.
        DataGrid h;
        h.setObjectName(QStringLiteral("DBGridEh1"));
        h.addColumn(QStringLiteral("M_Skcs"), QStringLiteral("次数"));
        h.addColumn(QStringLiteral("New_Field"), QStringLiteral("新"));
        h.addColumn(QStringLiteral("M_Money"), QStringLiteral("余额"));
        h.setDataSet(&ds);
        h.restoreLayout(IniFile(path), QStringLiteral("F_Test"));
        QCOMPARE(h.visualOrder(), (QVector<int>{2, 0, 1}));
        QVERIFY(!h.isColumnVisible(0));
        // Another grid of the same page has its own keys.
        DataGrid other;
        other.setObjectName(QStringLiteral("DBGridEh2"));
        buildColumns(other);
        other.setObjectName(QStringLiteral("DBGridEh2"));
        other.setDataSet(&ds);
        other.restoreLayout(IniFile(path), QStringLiteral("F_Test"));
        QCOMPARE(other.visualOrder(), (QVector<int>{0, 1, 2, 3, 4}));
    }

    void exportGivesDisplayedColumnsAndTexts()
    {
        DataSet ds;
        ds.loadPacket(members(3));
        DataGrid g;
        buildColumns(g);
        g.setDataSet(&ds);
        g.setColumnVisible(4, false); // hidden columns are not exported
        g.moveColumn(3, 0);
        const QString path = tmp.filePath(QStringLiteral("grid.xls"));
        QString error;
        QVERIFY2(g.exportXls(path, &error), qPrintable(error));

        const void *h = nullptr;
        QCOMPARE(freexl_open(QFile::encodeName(path).constData(), &h), FREEXL_OK);
        QVERIFY(h);
        QCOMPARE(freexl_select_active_worksheet(h, 0), FREEXL_OK);
        unsigned rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(h, &rows, &cols);
        QCOMPARE(rows, 2u + 3u + 1u); // two title rows, three rows, the footer
        QCOMPARE(int(cols), 4);
        const QStringList top = {QStringLiteral("健身次数"), QStringLiteral("会员"), QStringLiteral("会员"), QStringLiteral("卡内余额")};
        const QStringList sub = {QString(), QStringLiteral("卡号"), QStringLiteral("姓名"), QString()};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(readCell(h, 0, c), top[c]);
            QCOMPARE(readCell(h, 1, c), sub[c]);
        }
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(readCell(h, 2 + r, 0), QString::number(r));
            QCOMPARE(readCell(h, 2 + r, 1), g.displayText(r, 0)); // "000001": text stays text
            QCOMPARE(readCell(h, 2 + r, 2), QStringLiteral("会员%1").arg(r));
            QCOMPARE(readCell(h, 2 + r, 3).toDouble(), g.displayText(r, 2).toDouble());
        }
        QCOMPARE(readCell(h, 2, 1), QStringLiteral("000001"));
        QCOMPARE(readCell(h, 5, 1), QStringLiteral("记录数："));
        QCOMPARE(readCell(h, 5, 2), QStringLiteral("3"));
        QCOMPARE(readCell(h, 5, 3), QStringLiteral("75"));
        freexl_close(h);
    }

    void exportRefusesMoreRowsThanASheetHolds()
    {
        DataSet ds;
        ds.createDataSet({{QStringLiteral("a"), FieldType::Integer, 0}});
        for (int i = 0; i < xls::MaxRows; ++i)
            ds.appendRecord({i});
        DataGrid g;
        g.setDataSet(&ds);
        QString error;
        QVERIFY(!g.exportXls(tmp.filePath(QStringLiteral("big.xls")), &error));
        QVERIFY(error.contains(QStringLiteral("65536")));
        QVERIFY(!QFile::exists(tmp.filePath(QStringLiteral("big.xls"))));
    }

    void printedPagesCarryTheirFooter()
    {
        DataSet ds;
        ds.loadPacket(members(120));
        DataGrid g;
        buildColumns(g);
        g.setDataSet(&ds);
        GridPrinter printer(&g);
        printer.setTitle(QStringLiteral("会员列表"));
        const QDateTime at(QDate(2024, 3, 31), QTime(9, 5, 7));
        printer.setPrintTime(at);
        QCOMPARE(GridPrinter::pageFooter(1, 3, at), QStringLiteral("第1页/共3页     打印时间：2024-03-31 09:05:07 "));

        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        const QString file = tmp.filePath(QStringLiteral("grid.pdf"));
        pdf.setOutputFileName(file);
        const int pages = printer.print(&pdf);
        QVERIFY(pages >= 3); // 120 rows and a footer row do not fit on two A4 pages
        const double scale = pdf.resolution() / 96.0;
        const QRect area = pdf.pageRect(QPrinter::DevicePixel).toRect();
        QCOMPARE(printer.pageCount(area.width() / scale, area.height() / scale), pages);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ")
                     + bytes.count("/Type /Page/")),
                 pages);
        // Read back with poppler. Without a CJK font the PDF holds no Chinese
        // glyphs and only the numbers come back; with Noto CJK the glyph of
        // 页 may come back as the radical U+2EDA.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (!tool.isEmpty()) {
            QProcess run;
            run.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
            QVERIFY(run.waitForFinished(30000));
            const QString text = QString::fromUtf8(run.readAllStandardOutput());
            for (int n = 1; n <= pages; ++n) {
                const QRegularExpression footer(QStringLiteral("第?\\s*%1\\s*[页\\x{2EDA}]?\\s*/\\s*共?\\s*%2\\s*[页\\x{2EDA}]?").arg(n).arg(pages));
                QVERIFY2(footer.match(text).hasMatch(), qPrintable(QString::number(n)));
            }
            QCOMPARE(int(text.count(QStringLiteral("2024-03-31 09:05:07"))), pages);
        }
        // The text drawn at the foot of each page, read from a recording.
        for (int n = 0; n < pages; ++n) {
            QPicture pic;
            QPainter p(&pic);
            printer.renderPage(p, area.width() / scale, area.height() / scale, n);
            p.end();
            const QString footer = GridPrinter::pageFooter(n + 1, pages, at);
            QByteArray utf16be;
            for (QChar c : footer)
                utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
            QVERIFY2(QByteArray(pic.data(), pic.size()).contains(utf16be), qPrintable(footer));
            QVERIFY(footer.startsWith(QStringLiteral("第%1页/共%2页").arg(n + 1).arg(pages)));
        }
    }
};

QTEST_MAIN(TstGrid)
#include "tst_grid.moc"
