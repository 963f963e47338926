// The photo dialog with a simulated camera: the remembered device, the
// index written on every choice, and "保存" before and after "采集".

#include "core/devices/TF_Picture.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/camera/Camera.h"
#include "tests/support/DialogDriving.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TstDevicesCamera : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    QStringList names;

    IniFile ini() const { return IniFile(apppaths::sysSetupIni()); }
    int remembered() const { return ini().readInteger(QStringLiteral("F_Picture"), QStringLiteral("ComboBox1"), -99); }
    static SimulatedCamera *sim(TF_Picture &d) { return static_cast<SimulatedCamera *>(d.camera()); }

private Q_SLOTS:
    void initTestCase()
    {
        apppaths::setBaseDir(tmp.path());
        setCameraFactory([this] { return std::make_unique<SimulatedCamera>(names); });
    }
    void init()
    {
        QFile::remove(apppaths::sysSetupIni());
        names = {QStringLiteral("USB Camera"), QStringLiteral("HD Webcam")};
    }
    void cleanupTestCase() { setCameraFactory(nullptr); }

    void rememberedDevice_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("stored"); // empty: key missing
        QTest::addColumn<int>("selected");
        QTest::newRow("second camera") << QStringList{"A", "B"} << "1" << 1;
        QTest::newRow("key missing: first") << QStringList{"A", "B"} << "" << 0;
        QTest::newRow("camera removed") << QStringList{"A"} << "1" << -1;
        QTest::newRow("negative") << QStringList{"A", "B"} << "-1" << -1;
        QTest::newRow("no camera") << QStringList{} << "0" << -1;
    }
    void rememberedDevice()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, stored);
        QFETCH(int, selected);
        names = devices;
        if (!stored.isEmpty())
            ini().writeString(QStringLiteral("F_Picture"), QStringLiteral("ComboBox1"), stored);
        TF_Picture d;
        QCOMPARE(control<QComboBox>(&d, "ComboBox1")->count(), devices.size());
        QCOMPARE(control<QComboBox>(&d, "ComboBox1")->currentIndex(), selected);
        QCOMPARE(d.camera()->activeIndex(), selected);
        QCOMPARE(sim(d)->starts, selected >= 0 ? QList<int>{selected} : QList<int>{});
        if (selected < 0)
            QCOMPARE(remembered(), stored.isEmpty() ? -99 : stored.toInt()); // left as it was
    }

    void choosingWritesTheIndexAtOnce()
    {
        {
            TF_Picture d;
            d.show();
            control<QComboBox>(&d, "ComboBox1")->setCurrentIndex(1);
            QCOMPARE(d.camera()->activeIndex(), 1);
            QCOMPARE(remembered(), 1);
            control<QPushButton>(&d, "Button_Exit")->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QCOMPARE(d.camera()->activeIndex(), -1); // preview stopped on close
        }
        TF_Picture again;
        QCOMPARE(control<QComboBox>(&again, "ComboBox1")->currentIndex(), 1);
    }

    void saveNeedsAGrabbedPicture()
    {
        names.clear();
        TF_Picture none;
        none.show();
        control<QPushButton>(&none, "Button_Grab")->click(); // no preview: nothing happens, still usable
        control<QPushButton>(&none, "Button_Save")->click();
        QVERIFY(none.isVisible());
        QVERIFY(none.jpeg().isEmpty());

        names = {QStringLiteral("USB Camera")};
        TF_Picture d;
        d.show();
        control<QPushButton>(&d, "Button_Save")->click();
        QVERIFY(d.isVisible());
        control<QPushButton>(&d, "Button_Grab")->click();
        const QByteArray first = d.jpeg();
        QVERIFY(first.startsWith("\xff\xd8")); // a JPEG
        QVERIFY(!control<QLabel>(&d, "Image1")->pixmap().isNull());
        QCOMPARE(d.picture().size(), QSize(320, 240));
        sim(d)->pushFrame();
        control<QPushButton>(&d, "Button_Grab")->click(); // each grab replaces the photo
        QVERIFY(d.jpeg() != first);
        control<QPushButton>(&d, "Button_Save")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.jpeg().isEmpty());
    }
};

QTEST_MAIN(TstDevicesCamera)
#include "tst_devices_camera.moc"
