/*
 * Tests message output through replaceable sinks, and a clock that can be fixed or shifted. The
 * msg helpers reach whichever sink is installed: a recording sink answers from a queue without
 * opening windows, while the message box sink opens real boxes. For those, a probe is armed first
 * and then polls from the event loop, records the box and clicks a button, since the call under
 * test blocks until the box closes. Sink, titles and clock are global state, so tests put them
 * back when done.
 */
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/MessageBoxSink.h"
#include "platform/ui/WindowTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the next message box that opens by pressing the button with the
// given caption, after recording what it showed.
struct BoxProbe {
    QString title, text, defaultCaption;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList captions;
    bool seen = false;
    int width = 0, titleRoom = 0;

    // Call this before opening the box. The timer fires inside the box's own event loop, and it
    // captures this object, so the probe must outlive the wait.
    void answerNext(const QString &caption)
    {
        QTimer::singleShot(0, [this, caption] { poll(caption); });
    }
    // Looks for a visible message box and tries again every 10 ms until one appears. The first one
    // found ends the polling, so one call handles one box.
    void poll(const QString &caption)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            seen = true;
            title = box->windowTitle();
            width = box->width();
            titleRoom = wintitle::neededWidth(box, title);
            text = box->text();
            format = box->textFormat();
            icon = box->icon();
            defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton *b : box->buttons()) {
                // Captions are appended, not reset, so a count of them is right for a probe used
                // once.
                captions << b->text();
                // The match is exact and includes the mnemonic, as in "否(&N)". Without a match
                // nothing is clicked and the box stays open.
                if (b->text() == caption)
                    b->click();
            }
            return;
        }
        QTimer::singleShot(10, [this, caption] { poll(caption); });
    }
};

} // namespace

class TestMessageSink : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, failed ones included, so no test inherits a sink from the one before.
    void cleanup() { setMessageSink(nullptr); }
    void recordingSinkAnswersQuestionsFromQueue();
    void helpersUseTheirTitlesAndButtons();
    void messageBoxShowsTextExactly();
    void workerThreadDoesNotWait();
    void clockCanBeFixedAndShifted();
};

void TestMessageSink::recordingSinkAnswersQuestionsFromQueue()
{
    RecordingSink sink;
    ScopedMessageSink scope(&sink);
    // Two answers serve four boxes: the info box takes none, the first question takes Yes, the
    // warning takes Cancel, and the last question finds the queue empty.
    sink.pushAnswers({MsgYes, MsgCancel});

    msg::info("保存成功！"); // OK-only boxes leave the queue alone
    QVERIFY(msg::ask("是否要删除该会员信息?"));
    QCOMPARE(msg::box(MsgIcon::Warning, "t", "x", MsgOk | MsgCancel, MsgOk), int(MsgCancel));
    QVERIFY(!msg::ask("again?")); // queue empty: the default, No
    QCOMPARE(sink.pendingAnswers(), 0);

    QCOMPARE(sink.count(), 4);
    const QVector<MessageRecord> r = sink.records();
    QCOMPARE(r[0].answer, int(MsgOk));
    QCOMPARE(r[1].buttons, MsgYes | MsgNo);
    QCOMPARE(r[1].defaultButton, int(MsgNo));
    QCOMPARE(r[3].answer, int(MsgNo));
    QVERIFY(sink.containsText(QStringLiteral("保存成功！")));
    sink.clear();
    QCOMPARE(sink.count(), 0);
    // With no records left, last() still returns a record, one with empty text.
    QCOMPARE(sink.last().text, QString());
}

void TestMessageSink::helpersUseTheirTitlesAndButtons()
{
    RecordingSink sink;
    ScopedMessageSink scope(&sink);
    msg::setApplicationTitle(QStringLiteral("澜岳瑜伽会所"));
    msg::info("a");
    // The third argument makes Yes the default; as no answers are queued, the default is what
    // comes back.
    msg::ask("b", QStringLiteral("提示信息"), true);
    msg::error("c");
    msg::showMessage("d");
    msg::box(MsgIcon::Question, "t", "e", MsgYes | MsgNo | MsgCancel, MsgOk); // default not offered: first button
    const QVector<MessageRecord> r = sink.records();
    QCOMPARE(r[0].title, QStringLiteral("系统信息"));
    QCOMPARE(r[0].icon, MsgIcon::Information);
    QCOMPARE(r[1].title, QStringLiteral("提示信息"));
    QCOMPARE(r[1].answer, int(MsgYes));
    QCOMPARE(r[2].title, QStringLiteral("系统提示"));
    QCOMPARE(r[2].icon, MsgIcon::Critical);
    QCOMPARE(r[3].title, QStringLiteral("澜岳瑜伽会所"));
    QCOMPARE(r[3].icon, MsgIcon::None);
    QCOMPARE(r[4].answer, int(MsgYes));
    // The application title outlives the sink, so it is cleared for later tests.
    msg::setApplicationTitle(QString());
}

void TestMessageSink::messageBoxShowsTextExactly()
{
    MessageBoxSink sink;
    ScopedMessageSink scope(&sink);
    BoxProbe probe;
    // Yes is clicked although No is the default, so a true result can only come from the click.
    probe.answerNext(QStringLiteral("是(&Y)"));
    // Markup and a lone carriage return would both be altered by rich text display; the box must
    // hand the string back unchanged.
    const QString text = QStringLiteral("<b>本地提示：</b>\r连接服务器失败！");
    QVERIFY(msg::ask(text));
    QVERIFY(probe.seen);
    QCOMPARE(probe.title, QStringLiteral("系统提示"));
    QCOMPARE(probe.text, text);
    QCOMPARE(probe.format, Qt::PlainText); // markup shown as typed
    QCOMPARE(probe.icon, QMessageBox::Question);
    QCOMPARE(probe.defaultCaption, QStringLiteral("否(&N)"));
    QCOMPARE(probe.captions.size(), 2);

    // A short text in a program with a display name: the box is wide
    // enough for the title as the title bar shows it.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("澜岳瑜伽会所门禁"));
    QCOMPARE(wintitle::shownTitle(QStringLiteral("系统信息")), QStringLiteral("系统信息 \u2014 澜岳瑜伽会所门禁"));
    // A title equal to the display name is not followed by it a second time.
    QCOMPARE(wintitle::shownTitle(QStringLiteral("澜岳瑜伽会所门禁")), QStringLiteral("澜岳瑜伽会所门禁"));
    BoxProbe ok;
    ok.answerNext(QStringLiteral("确定"));
    QCOMPARE(MessageBoxSink::exec(MsgIcon::Information, "系统信息", "完成", MsgOk, 0), int(MsgOk));
    QGuiApplication::setApplicationDisplayName(QString());
    QVERIFY(ok.seen);
    // The needed width must exceed the bare text width, leaving room for what else the title bar
    // holds.
    QVERIFY(ok.titleRoom > QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("系统信息 — 澜岳瑜伽会所门禁")));
    QVERIFY2(ok.width >= ok.titleRoom, qPrintable(QStringLiteral("%1 < %2").arg(ok.width).arg(ok.titleRoom)));
}

void TestMessageSink::workerThreadDoesNotWait()
{
    MessageBoxSink sink;
    ScopedMessageSink scope(&sink);
    // Starts at a value that is no button, so the later comparison proves that show() returned an
    // answer.
    int answer = -1;
    QThread *worker = QThread::create([&] { answer = messageSink()->show(MsgIcon::Warning, "短信", "发送失败", MsgYes | MsgNo, MsgNo); });
    worker->start();
    // The worker returns while the UI thread has not yet run its event loop.
    QVERIFY(worker->wait(30000));
    delete worker;
    // The worker gets the default button at once; a click on the box later cannot change that
    // answer.
    QCOMPARE(answer, int(MsgNo));

    // The box is shown on the UI thread once events are processed.
    BoxProbe probe;
    probe.answerNext(QStringLiteral("否(&N)"));
    // Processes events while waiting, which lets both the pending box and the probe's timer run.
    QTRY_VERIFY(probe.seen);
    QCOMPARE(probe.text, QStringLiteral("发送失败"));
    QCOMPARE(probe.title, QStringLiteral("短信"));
}

void TestMessageSink::clockCanBeFixedAndShifted()
{
    // A leap day 30 seconds before midnight; being fixed, the clock cannot roll over to the next
    // date during the test.
    const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 30));
    Clock::setFixed(fixed);
    QVERIFY(Clock::isFixed());
    QCOMPARE(Clock::now(), fixed);
    QCOMPARE(Clock::today(), QDate(2024, 2, 29));
    Clock::clearFixed();
    QVERIFY(!Clock::isFixed());

    Clock::setOffset(86400);
    const qint64 ahead = QDateTime::currentDateTime().secsTo(Clock::now());
    // One day is 86400 seconds. The two clock readings may fall on either side of a second, hence
    // the tolerance of one.
    QVERIFY(ahead >= 86399 && ahead <= 86401);
    Clock::reset();
    QCOMPARE(Clock::offset(), 0);
    QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(Clock::now())) <= 1);
}

QTEST_MAIN(TestMessageSink)
#include "tst_messagesink.moc"
