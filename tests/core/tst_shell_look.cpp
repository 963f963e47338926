// How the programs look to an operator: Qt's own dialogs speak Chinese,
// password boxes show "*", and a message box keeps the application's normal
// colours whatever window it opens over (the log-in paints white texts on
// blue; its wrong-password message must still be readable).

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/AppLook.h"
#include "core/shell/Login.h"
#include "core/public/ShellHooks.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/MessageBoxSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// What the next message box showed, read while it is up; then it is closed.
struct BoxColours {
    bool seen = false;
    QString text;
    QColor label, window;

    void probe(int tries = 200)
    {
        QTimer::singleShot(10, [this, tries] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible())
                    continue;
                seen = true;
                text = box->text();
                if (auto *l = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                    label = l->palette().color(l->foregroundRole());
                window = box->palette().color(QPalette::Window);
                box->button(QMessageBox::Ok)->click();
                return;
            }
            if (tries > 0)
                probe(tries - 1);
        });
    }
};

} // namespace

class TstShellLook : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;

    static void activate(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    static void expectNormalColours(const BoxColours &c)
    {
        QVERIFY(c.seen);
        QCOMPARE(c.label, QApplication::palette().color(QPalette::WindowText));
        QCOMPARE(c.window, QApplication::palette().color(QPalette::Window));
    }

    static QList<QWidget *> findWaitWindows()
    {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Wait"))
                found << w;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        shell::setTerminateHandler([](int) {});
        state.useDataModule(&cm);
        QVERIFY(connectClient(server));
        QVERIFY(Exec_SQL(QStringLiteral("update Users set U_Mm='right' where U_Name='admin'"), Saving::background()));
        shell::setUpApplication();
    }
    void cleanupTestCase()
    {
        shell::setTerminateHandler({});
        setMessageSink(nullptr);
    }

    void qtsOwnDialogsSpeakChinese()
    {
        QVERIFY2(shell::installQtTranslations(), qPrintable(shell::qtTranslationsDir()));
        QVERIFY(shell::installQtTranslations()); // a second call keeps the one catalogue
        QCOMPARE(QApplication::instance()->findChildren<QTranslator *>().size(), 1);
        // The standard buttons and the widget-drawn file dialog.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        for (const char *source : {"Look in:", "File &name:", "Files of type:"}) {
            const QString shown = QCoreApplication::translate("QFileDialog", source);
            QVERIFY2(shown != QLatin1String(source), source);
        }
    }

    void passwordBoxesShowStars()
    {
        TF_Login login(1);
        auto *edit = login.findChild<QLineEdit *>(QStringLiteral("AdvEdit1"));
        edit->setText(QStringLiteral("密码ab1"));
        QCOMPARE(edit->displayText(), QStringLiteral("*****"));
        TF_ChangePassword change;
        for (const char *name : {"AdvEdit2", "AdvEdit3", "AdvEdit4"}) {
            auto *e = change.findChild<QLineEdit *>(QString::fromLatin1(name));
            e->setText(QStringLiteral("xy"));
            QCOMPARE(e->displayText(), QStringLiteral("**"));
        }
    }

    // Setting up the application gives the widget-free call path its
    // waiting window: shown with its text, the one window that takes input,
    // its "停止等待" reaching the call path, gone when closed.
    void setUpGivesTheCallPathItsWaitingWindow()
    {
        const shell::Hooks &h = shell::hooks();
        QVERIFY(h.showWaitWindow && h.closeWaitWindow && h.ofWaitWindow && h.activeWindowTitle);
        QVERIFY(h.smsSendDialog && h.printCheckinTicket);
        bool stopped = false;
        h.showWaitWindow(QStringLiteral("已等待2秒"), [&stopped] { stopped = true; });
        h.showWaitWindow(QStringLiteral("已等待3秒"), [] {});
        const QList<QWidget *> windows = findWaitWindows();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->findChild<QLabel *>(QStringLiteral("Label_Wait"))->text(), QStringLiteral("已等待3秒"));
        auto *stop = windows.first()->findChild<QPushButton *>(QStringLiteral("Button_Stop"));
        QVERIFY(h.ofWaitWindow(stop));
        QDialog other;
        QVERIFY(!h.ofWaitWindow(&other));
        stop->click();
        QVERIFY(stopped); // the first wait's stop, kept while the window stays
        h.closeWaitWindow();
        QVERIFY(findWaitWindows().isEmpty());
    }

    // The real message boxes, over the log-in and over any dialog that
    // colours its labels with a style sheet.
    void wrongPasswordMessageKeepsTheNormalColours()
    {
        MessageBoxSink boxes;
        ScopedMessageSink scope(&boxes);
        TF_Login login(1);
        activate(&login);
        login.findChild<QComboBox *>(QStringLiteral("AdvComboBox1"))->setCurrentText(QStringLiteral("admin"));
        login.findChild<QLineEdit *>(QStringLiteral("AdvEdit1"))->setText(QStringLiteral("wrong"));
        BoxColours c;
        c.probe();
        login.Button1Click();
        QCOMPARE(c.text, QStringLiteral("密码错误，请重新输入！"));
        expectNormalColours(c);
        QVERIFY(login.isVisible());
        // The log-in's own texts are still white on its blue.
        const QColor white(Qt::white);
        QCOMPARE(login.findChild<QLabel *>(QStringLiteral("Label4"))->palette().color(QPalette::WindowText), white);
        login.reject();
    }

    // The pictures of docs/screenshots, written only when asked for:
    //   PRANA_SCREENSHOT_DIR=$PWD/docs/screenshots ctest -R core.tst_shell_look
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("PRANA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("PRANA_SCREENSHOT_DIR not set");
        QVERIFY(QDir().mkpath(dir));
        MessageBoxSink boxes;
        ScopedMessageSink scope(&boxes);

        // The log-in with its wrong-password message over it.
        TF_Login login(1);
        activate(&login);
        login.findChild<QComboBox *>(QStringLiteral("AdvComboBox1"))->setCurrentText(QStringLiteral("admin"));
        login.findChild<QLineEdit *>(QStringLiteral("AdvEdit1"))->setText(QStringLiteral("wrong"));
        QImage picture;
        QTimer::singleShot(50, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    QImage shot(login.size() + QSize(80, 80), QImage::Format_RGB32);
                    shot.fill(QColor(0x6d, 0x7b, 0x8a));
                    QPainter p(&shot);
                    p.drawPixmap(40, 40, login.grab());
                    const QPixmap b = box->grab();
                    p.setPen(QColor(0x40, 0x40, 0x40));
                    const QPoint at(40 + (login.width() - b.width()) / 2, 40 + (login.height() - b.height()) / 2);
                    p.drawRect(QRect(at - QPoint(1, 1), b.size() + QSize(1, 1)));
                    p.drawPixmap(at, b);
                    picture = shot;
                    box->button(QMessageBox::Ok)->click();
                }
        });
        login.Button1Click();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(dir + QStringLiteral("/login-wrong-password.png")));
        login.reject();

        // A file dialog of Qt's own, in Chinese (dates and sizes as a
        // Chinese desk's locale writes them).
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QTemporaryDir files;
        for (const char *name : {"会员名单.xlsx", "手机号.txt", "导入模板.xls"}) {
            QFile f(files.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog(nullptr, QStringLiteral("选择文件"), files.path(), QStringLiteral("Excel (*.xls *.xlsx);;*.txt (*.txt)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.resize(720, 440);
        activate(&dialog);
        QTest::qWait(300); // the folder's list fills in the background
        const bool saved = dialog.grab().save(dir + QStringLiteral("/file-dialog-chinese.png"));
        dialog.reject();
        QLocale::setDefault(before);
        QVERIFY(saved);
    }

    void boxOverAStyledWindowKeepsTheNormalColours()
    {
        MessageBoxSink boxes;
        ScopedMessageSink scope(&boxes);
        QDialog styled;
        styled.setStyleSheet(QStringLiteral("QDialog { background: #1d4f73; } QLabel { color: white; } "
                                            "QWidget { background: #1d4f73; }"));
        new QLabel(QStringLiteral("标题"), &styled);
        activate(&styled);
        BoxColours c;
        c.probe();
        msg::info(QStringLiteral("保存成功！"));
        QCOMPARE(c.text, QStringLiteral("保存成功！"));
        expectNormalColours(c);
    }
};

QTEST_MAIN(TstShellLook)
#include "tst_shell_look.moc"
