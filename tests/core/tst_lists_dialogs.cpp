// The small shared dialogs against a real server: the list editor stores
// and reads back its lists (apostrophes, empty lists, line breaks), the
// log viewer filters by dates and operator and deletes only after Yes, and
// the picture viewer closes on a double click.

#include "backoffice/settings/p_Log.h"
#include "contract/packets/FieldBounds.h"
#include "core/lists/p_Image.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/deskshell/p_Ys_Set.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Gives -1 when the query fails, a value no real count can have, so a comparison with 0 or with an
// earlier count can't pass by accident.
int logRows()
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select count(*) as n from UseLog"), ds))
        return -1;
    return ds.asInteger(QStringLiteral("n"));
}

// QuotedStr lets a name such as O'Neil go into the statement. The three values are filled in by
// one arg call, so a percent sign followed by a digit inside a value is not taken for a
// placeholder. A failing QVERIFY marks the test as failed but returns from this helper only.
void addLog(const QString &user, const QString &at, const QString &content)
{
    QVERIFY(Exec_SQL(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values (%1, %2, %3)")
                         .arg(QuotedStr(user), QuotedStr(at), QuotedStr(content)), Saving::background()));
}

} // namespace

// Holds one server and one client connection for the whole run, so rows written by one test are
// still there for the next. Tests therefore set up their column, clear the log table or count its
// rows before they compare. The dialogs' messages go to the sink, which also supplies the answers
// queued for their questions.
class TstListsDialogs : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        QVERIFY(connectClient(server));
        // Stays fixed for all tests; the log viewer's two date pickers start on this day.
        Clock::setFixed(QDateTime(QDate(2024, 3, 31), QTime(10, 0)));
    }
    // Lets each test and data row count its messages from zero.
    void init() { sink.clear(); }
    void cleanupTestCase()
    {
        Clock::reset();
        // The sink is a member and goes away with the test object, so the global pointer to it
        // must be dropped first.
        setMessageSink(nullptr);
    }

    void listEditorStoresAndReadsBack_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("typed");
        // Differs from the typed text in the trimmed row alone: the outer blank lines and spaces
        // go, the line break between the two entries stays.
        QTest::addColumn<QString>("shown");
        QTest::newRow("apostrophe") << 1 << QStringLiteral("教练\nO'Neil's 会籍顾问\n前台") << QStringLiteral("教练\nO'Neil's 会籍顾问\n前台");
        QTest::newRow("trimmed") << 2 << QStringLiteral("\n  个\n瓶\n\n") << QStringLiteral("个\n瓶");
        QTest::newRow("quotes and semicolon") << 3 << QStringLiteral("现金\n微信'; drop table Xtcs --\n\"卡\"") << QStringLiteral("现金\n微信'; drop table Xtcs --\n\"卡\"");
        QTest::newRow("empty list") << 4 << QString() << QString();
        QTest::newRow("fifth list") << 5 << QStringLiteral("朋友介绍") << QStringLiteral("朋友介绍");
    }

    void listEditorStoresAndReadsBack()
    {
        QFETCH(int, tag);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const QString column = TF_Ys_Set::columnOfTag(tag);
        // A known old value makes sure that the text read back comes from this save. It matters
        // most for the empty list, which must really overwrite what was there.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set %1 = 'old'").arg(column), Saving::background()));
        {
            TF_Ys_Set dlg({tag});
            // Called directly, so the stored list is loaded without putting the dialog on the
            // screen.
            dlg.FormShow();
            QCOMPARE(control<QPlainTextEdit>(&dlg, "Memo1")->toPlainText(), QStringLiteral("old"));
            control<QPlainTextEdit>(&dlg, "Memo1")->setPlainText(typed);
            dlg.SpeedButton5Click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // This is the text before trimming: in the trimmed row it still has the blank lines
            // that the stored value lacks.
            QCOMPARE(dlg.outcome().text, typed); // what the opener refills its list from
            QCOMPARE(sink.count(), 1);
            QCOMPARE(sink.last().text, QStringLiteral("保存成功！"));
            QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        }
        DataSet ds;
        QVERIFY(Select_SQL(QStringLiteral("select %1 from Xtcs").arg(column), ds));
        QCOMPARE(ds.recordCount(), 1);
        QString stored = shown;
        stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); // lines as the lists keep them
        QCOMPARE(ds.asString(column), stored);
        // A fresh dialog has to take the list from the server, and its editor shows the stored CR
        // LF as plain line breaks again.
        TF_Ys_Set again({tag});
        again.FormShow();
        QCOMPARE(control<QPlainTextEdit>(&again, "Memo1")->toPlainText(), shown);
    }

    void listEditorWithoutAListDoesNothing()
    {
        TF_Ys_Set dlg; // Tag 0: no list
        dlg.FormShow();
        QVERIFY(control<QPlainTextEdit>(&dlg, "Memo1")->toPlainText().isEmpty());
        control<QPlainTextEdit>(&dlg, "Memo1")->setPlainText(QStringLiteral("x"));
        // With no list to write to, the click neither reports a save nor closes the dialog; result
        // 0 means it was not accepted.
        dlg.SpeedButton5Click();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(dlg.result(), 0);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("设置员工职务"));
        QCOMPARE(control<QLabel>(&dlg, "Label5")->text(), QStringLiteral("编辑基本配置"));

        // The opener's texts; "\r\n" in them breaks the line.
        TF_Ys_Set payments({3, QStringLiteral("编辑付款方式"), QStringLiteral("编辑付款方式"),
                            QStringLiteral("请在左边框中\r\n编辑，每个付\r\n款写成一行。")});
        QCOMPARE(payments.windowTitle(), QStringLiteral("编辑付款方式"));
        QCOMPARE(control<QLabel>(&payments, "Label5")->text(), QStringLiteral("编辑付款方式"));
        QCOMPARE(control<QLabel>(&payments, "Label6")->text(), QStringLiteral("请在左边框中\n编辑，每个付\n款写成一行。"));
    }

    // A list longer than its column holds is refused by its caption before
    // anything is sent (the server's refusal would come with its prefix);
    // the dialog stays open with the list as typed and the stored one stays.
    void listEditorRefusesAListOverItsSize()
    {
        const QString column = TF_Ys_Set::columnOfTag(3);
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set %1 = 'old'").arg(column), Saving::background()));
        TF_Ys_Set dlg({3});
        dlg.FormShow();
        const int size = columns::sizeOf("Xtcs", "Fkfs");
        // The first line alone fills the column exactly, so the line break and the two characters
        // after it are what exceed it.
        const QString typed = QString(size, QLatin1Char('x')) + QStringLiteral("\n现金");
        control<QPlainTextEdit>(&dlg, "Memo1")->setPlainText(typed);
        // Clicks the button itself instead of calling its handler, so the connection between them
        // is tested too.
        QTest::mouseClick(control<QPushButton>(&dlg, "SpeedButton5"), Qt::LeftButton);
        QCOMPARE(dlg.result(), 0);
        // Stored with CR LF between the lines: that is the length held.
        QCOMPARE(sink.texts(), QStringList{packets::textSizeRefusal(QStringLiteral("付款方式"), size + 4, size)});
        QCOMPARE(control<QPlainTextEdit>(&dlg, "Memo1")->toPlainText(), typed);
        DataSet ds;
        QVERIFY(Select_SQL(QStringLiteral("select %1 from Xtcs").arg(column), ds));
        QCOMPARE(ds.asString(column), QStringLiteral("old"));
    }

    void listEditorStaysOpenWhenTheSaveFails()
    {
        TF_Ys_Set dlg({1});
        // Stopped after the dialog is built and before the save, so it is the save that meets the
        // dead connection.
        server.stop();
        control<QPlainTextEdit>(&dlg, "Memo1")->setPlainText(QStringLiteral("教练"));
        dlg.SpeedButton5Click();
        // Comes before the checks because a failed check leaves the function at once, and the
        // tests after this one need the server back.
        QVERIFY(reconnectClient(server));
        QCOMPARE(dlg.result(), 0);
        QVERIFY(!sink.containsText(QStringLiteral("保存成功！")));
        QVERIFY(sink.count() >= 1); // the call path's message
    }

    void logViewerFiltersByDateAndOperator()
    {
        // Rows of earlier tests would otherwise turn up in the filtered lists below.
        QVERIFY(Exec_SQL(QStringLiteral("delete from UseLog"), Saving::background()));
        QVERIFY(Exec_SQL(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) "
                                        "values ('02', 'O''Neil', '01', 'x', '', '系统管理员')"), Saving::background()));
        // The four rows sit on the edges of the day: a is one second before 31 March, d is the
        // first second of 1 April. A filter from 31 March to 31 March must give b and c.
        addLog(QStringLiteral("admin"), QStringLiteral("2024-03-30 23:59:59"), QStringLiteral("a"));
        addLog(QStringLiteral("admin"), QStringLiteral("2024-03-31 08:00:00"), QStringLiteral("b"));
        addLog(QStringLiteral("O'Neil"), QStringLiteral("2024-03-31 09:00:00"), QStringLiteral("c"));
        addLog(QStringLiteral("O'Neil"), QStringLiteral("2024-04-01 00:00:00"), QStringLiteral("d"));

        TF_Log dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("查看日志"));
        QCOMPARE(control<QDateEdit>(&dlg, "DateTimePicker1")->date(), QDate(2024, 3, 31));
        QCOMPARE(control<QDateEdit>(&dlg, "DateTimePicker2")->date(), QDate(2024, 3, 31));
        // The entry for all operators comes first, followed by admin and the O'Neil added above.
        QCOMPARE(control<QComboBox>(&dlg, "ComboBox1")->count(), 3);
        QCOMPARE(control<QComboBox>(&dlg, "ComboBox1")->itemText(0), TF_Log::allOperators());
        QCOMPARE(control<QComboBox>(&dlg, "ComboBox1")->itemText(1), QStringLiteral("admin"));
        QCOMPARE(control<QComboBox>(&dlg, "ComboBox1")->currentIndex(), 0);

        // Walks the dialog's own data set and leaves it at the end; each call starts again from
        // the first row.
        auto contents = [&dlg] {
            QStringList out;
            for (dlg.CDS_Log.first(); !dlg.CDS_Log.eof(); dlg.CDS_Log.next())
                out << dlg.CDS_Log.asString(QStringLiteral("Content"));
            return out;
        };
        control<QPushButton>(&dlg, "BitBtn1")->click();
        QCOMPARE(contents(), (QStringList{"b", "c"}));
        QCOMPARE(control<DataGrid>(&dlg, "DBGridEh1")->footerValue(1), QStringLiteral("2"));
        QCOMPARE(control<DataGrid>(&dlg, "DBGridEh1")->footerValue(0), QStringLiteral("记录数："));
        control<QComboBox>(&dlg, "ComboBox1")->setCurrentIndex(1); // the first operator alone
        control<QPushButton>(&dlg, "BitBtn1")->click();
        // Both filters apply together: a is also by admin but falls on the day before.
        QCOMPARE(contents(), (QStringList{"b"}));
        control<QComboBox>(&dlg, "ComboBox1")->setCurrentIndex(2);
        control<QDateEdit>(&dlg, "DateTimePicker1")->setDate(QDate(2000, 1, 1));
        control<QDateEdit>(&dlg, "DateTimePicker2")->setDate(QDate(2024, 4, 1));
        control<QPushButton>(&dlg, "BitBtn1")->click();
        // The end day counts in full, so d at midnight on 1 April is included. The operator's
        // apostrophe must also survive the query.
        QCOMPARE(contents(), (QStringList{"c", "d"}));
        control<QComboBox>(&dlg, "ComboBox1")->setCurrentIndex(0);
        control<QDateEdit>(&dlg, "DateTimePicker1")->setDate(QDate(2024, 4, 1)); // from after to
        control<QDateEdit>(&dlg, "DateTimePicker2")->setDate(QDate(2024, 3, 30));
        control<QPushButton>(&dlg, "BitBtn1")->click();
        // A reversed range is an ordinary query without rows, and the sink check below confirms
        // that no message is shown.
        QVERIFY(contents().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void logDeletionAsksFirst()
    {
        addLog(QStringLiteral("admin"), QStringLiteral("2024-03-31 10:00:00"), QStringLiteral("keep"));
        // Counted rather than assumed, since the number depends on what earlier tests left behind.
        const int before = logRows();
        QVERIFY(before > 0);
        TF_Log dlg;
        control<QPushButton>(&dlg, "BitBtn1")->click();
        const int shown = dlg.CDS_Log.recordCount();
        QVERIFY(shown > 0);

        // The answer is queued first, because the question is asked and answered while the key
        // press is still being handled.
        sink.pushAnswer(MsgNo);
        QTest::keyClick(&dlg, Qt::Key_F2);
        QCOMPARE(sink.count(), 1);
        const MessageRecord q = sink.last();
        QCOMPARE(q.text, QStringLiteral("是否要删除所有日志吗?"));
        QCOMPARE(q.title, QStringLiteral("系统提示"));
        QCOMPARE(q.buttons, MsgYes | MsgNo);
        // No is the default button, so confirming without choosing deletes nothing.
        QCOMPARE(effectiveDefaultButton(q.buttons, q.defaultButton), int(MsgNo));
        // After No, neither the table nor the rows already shown may change.
        QCOMPARE(logRows(), before);
        QCOMPARE(dlg.CDS_Log.recordCount(), shown);

        sink.pushAnswer(MsgYes);
        control<QPushButton>(&dlg, "SpeedButton8")->click();
        // Counts the whole table, so Yes must also delete rows outside the dates and operator
        // chosen in the dialog.
        QCOMPARE(logRows(), 0);
        QCOMPARE(dlg.CDS_Log.recordCount(), 0);
        // The data set stays open with its columns, so the grid is empty but keeps its layout.
        QVERIFY(dlg.CDS_Log.active());
        QCOMPARE(dlg.CDS_Log.fieldIndex(QStringLiteral("Content")) >= 0, true);
    }

    void logDeletionBeforeAnyQueryShowsTheEmptyColumns()
    {
        addLog(QStringLiteral("admin"), QStringLiteral("2024-03-31 10:00:00"), QStringLiteral("x"));
        TF_Log dlg;
        // Opening the dialog runs no query, so deletion has to supply the empty columns itself, as
        // the checks after it show.
        QVERIFY(!dlg.CDS_Log.active());
        sink.pushAnswer(MsgYes);
        dlg.SpeedButton8Click();
        QCOMPARE(logRows(), 0);
        QVERIFY(dlg.CDS_Log.active());
        QCOMPARE(dlg.CDS_Log.recordCount(), 0);
        QCOMPARE(control<DataGrid>(&dlg, "DBGridEh1")->footerValue(1), QStringLiteral("0"));
    }

    void pictureViewerClosesOnDoubleClick()
    {
        // Twice as wide as high, so that scaling to the label's width must give half that width as
        // the height.
        QPixmap pic(400, 200);
        pic.fill(Qt::red);
        TF_Image dlg(pic);
        dlg.show();
        // The label gets its final size once the window is really shown, and the picture's size is
        // compared with it below.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("浏览图片"));
        QCOMPARE(control<QLabel>(&dlg, "Image1")->toolTip(), QStringLiteral("双击关闭窗口"));
        const QPixmap shown = control<QLabel>(&dlg, "Image1")->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.width(), control<QLabel>(&dlg, "Image1")->width()); // wider than high: fits the width
        QCOMPARE(shown.height(), control<QLabel>(&dlg, "Image1")->width() / 2);
        // Sent to the picture label, which covers the case of a user clicking on the picture
        // rather than on the dialog around it.
        QTest::mouseDClick(control<QLabel>(&dlg, "Image1"), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TstListsDialogs)
#include "tst_lists_dialogs.moc"
