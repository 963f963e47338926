// The door's window follows the parameters as the desk's frames do: made
// after they were loaded it shows them, and it follows each announced
// change, the one its own settings dialog makes included. No server.

#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
#include "core/state/AppState.h"
#include "gate/GateWindow.h"
#include "gate/TF_Xtcs.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TstGateParams : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;

    static QString caption(QWidget *w) { return control<QLabel>(w, "Label_Cx")->text(); }
    static bool swipeOnly(QWidget *w)
    {
        return control<QLineEdit>(w, "AdvEdit_Cx")->contextMenuPolicy() == Qt::NoContextMenu;
    }

    // The settings dialog through the window's "系统参数", saved with the
    // card reader on or off.
    void saveSettings(gate::TForm1 &w, bool cardReader)
    {
        bool saved = false;
        onModal<gate::TF_Xtcs>([&](gate::TF_Xtcs *d) {
            auto *printers = control<QComboBox>(d, "AdvComboBox_Dyj");
            printers->addItem(QStringLiteral("POS58"));
            printers->setCurrentIndex(printers->count() - 1);
            control<QCheckBox>(d, "CheckBox_Ic")->setChecked(cardReader);
            control<QComboBox>(d, "ComboBox_IC")->setCurrentIndex(0);
            control<QLineEdit>(d, "Edit_Mm")->setText(QStringLiteral("123456"));
            QTest::mouseClick(control<QPushButton>(d, "Button1"), Qt::LeftButton);
            saved = d->result() == QDialog::Accepted;
        });
        QTest::mouseClick(control<QPushButton>(&w, "Button1"), Qt::LeftButton);
        QVERIFY(saved);
        QCOMPARE(sink.texts().last(), QStringLiteral("保存成功！"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
    }
    void cleanupTestCase() { setMessageSink(nullptr); }

    void followsEachAnnouncedChange_data()
    {
        QTest::addColumn<bool>("hyznsk");
        QTest::addColumn<bool>("icReader");
        QTest::addColumn<bool>("fingerprint");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << false << false << false << "会员刷卡：";
        QTest::newRow("swipe only") << true << false << false << "请刷卡：";
        QTest::newRow("card reader") << false << true << false << "按F12读卡：";
        QTest::newRow("swipe only, card reader") << true << true << false << "按F12读卡：";
        QTest::newRow("fingerprint reader") << false << false << true << "会员刷卡：";
    }
    void followsEachAnnouncedChange()
    {
        QFETCH(bool, hyznsk);
        QFETCH(bool, icReader);
        QFETCH(bool, fingerprint);
        QFETCH(QString, shown);
        gate::TForm1 w;
        w.show();
        {
            ClientStateFixture keep;
            Xtcs_Hyznsk = hyznsk;
            Xtsc_ICzt = icReader;
            Xtsc_Zw = fingerprint;
            QCOMPARE(caption(&w), QStringLiteral("会员刷卡：")); // nothing announced yet
            appState().params().announce();
            QCOMPARE(caption(&w), shown);
            QCOMPARE(swipeOnly(&w), hyznsk);
            QCOMPARE(control<QPushButton>(&w, "Button3")->isVisible(), fingerprint);
        }
        // The fixture's restore is announced too: the window follows it back.
        QCOMPARE(caption(&w), QStringLiteral("会员刷卡："));
        QVERIFY(!swipeOnly(&w));
        QVERIFY(!control<QPushButton>(&w, "Button3")->isVisible());
    }

    void madeAfterTheParametersShowsThem()
    {
        ClientStateFixture keep;
        Xtcs_Hyznsk = true;
        gate::TForm1 w;
        QCOMPARE(caption(&w), QStringLiteral("请刷卡："));
        QVERIFY(swipeOnly(&w));
    }

    // The card reader switched on and off again in the settings dialog: the
    // caption follows both ways.
    void followsItsSettingsDialog()
    {
        ClientStateFixture keep;
        gate::TForm1 w;
        w.show();
        saveSettings(w, true);
        QVERIFY(Xtsc_ICzt);
        QCOMPARE(caption(&w), QStringLiteral("按F12读卡："));
        saveSettings(w, false);
        QVERIFY(!Xtsc_ICzt);
        QCOMPARE(caption(&w), QStringLiteral("会员刷卡："));
    }
};

QTEST_MAIN(TstGateParams)
#include "tst_gate_params.moc"
