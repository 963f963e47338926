/*
 * Lets the user pick a camera, watch its preview and take one JPEG photo. Choosing a device
 * restarts the single camera object and stores the choice; grab() encodes the current frame into
 * m_state, and render() shows it. save() accepts the dialog only when a photo exists, so the
 * caller reads the bytes after an accepted run. Closing with either result passes through done(),
 * which stops the camera.
 */
#include "core/devices/TF_Picture.h"

#include "core/lists/UiBuilder.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/camera/Camera.h"

#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("F_Picture");
const QString Key = QStringLiteral("ComboBox1");
} // namespace

TF_Picture::TF_Picture(QWidget *parent) : QDialog(parent), m_camera(createCamera())
{
    setObjectName(QStringLiteral("F_Picture"));
    setWindowTitle(QStringLiteral("采集照片"));

    ComboBox1 = ui::comboBox(this, "ComboBox1");
    auto *top = new QHBoxLayout;
    top->addWidget(ui::label(this, QStringLiteral("选择摄像头驱动：")));
    top->addWidget(ComboBox1, 1);

    QGroupBox *previewBox = ui::groupBox(this, QStringLiteral("采集预览"));
    VideoWindow = new CameraPreview(previewBox);
    VideoWindow->setObjectName(QStringLiteral("VideoWindow"));
    VideoWindow->setMinimumSize(320, 240);
    (new QVBoxLayout(previewBox))->addWidget(VideoWindow);

    QGroupBox *photoBox = ui::groupBox(this, QStringLiteral("照片预览"));
    Image1 = ui::label(photoBox, QString(), "Image1");
    Image1->setMinimumSize(240, 240);
    Image1->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(photoBox))->addWidget(Image1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(previewBox, 1);
    middle->addWidget(photoBox, 1);

    Button_Grab = ui::button(this, "Button_Grab", QStringLiteral("采集"));
    Button_Save = ui::button(this, "Button_Save", QStringLiteral("保存"));
    Button_Exit = ui::button(this, "Button_Exit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Grab);
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Exit);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(middle, 1);
    v->addLayout(buttons);

    connect(Button_Grab, &QPushButton::clicked, this, &TF_Picture::grab);
    connect(Button_Save, &QPushButton::clicked, this, &TF_Picture::save);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);

    VideoWindow->setCamera(m_camera.get());
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->addItems(m_camera->deviceNames());
        // Adding items selects index 0 on its own. Without the reset, setCurrentIndex(0) below
        // would be no change, emit nothing and leave the camera off.
        ComboBox1->setCurrentIndex(-1);
    }
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_Picture::chooseDevice);
    if (ComboBox1->count() > 0) {
        const int remembered = IniFile(apppaths::sysSetupIni()).readInteger(Section, Key, 0);
        // Goes through chooseDevice(), which starts the preview. A stored index of 3 with two
        // devices fails the test, so nothing is selected; with no stored value the first device is
        // used.
        if (remembered >= 0 && remembered < ComboBox1->count())
            ComboBox1->setCurrentIndex(remembered);
    }
}

// Has to be defined where Camera is a complete type, because unique_ptr deletes it here and the
// header only declares it.
TF_Picture::~TF_Picture()
{
    if (m_camera)
        m_camera->stop();
}

void TF_Picture::chooseDevice(int index)
{
    if (index < 0)
        return;
    m_camera->stop();
    m_camera->start(index);
    IniFile(apppaths::sysSetupIni()).writeInteger(Section, Key, index);
}

void TF_Picture::grab()
{
    // Without a running preview there is no frame: nothing changes.
    const QImage frame = m_camera->currentFrame();
    if (frame.isNull())
        return;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (!frame.save(&buf, "JPG"))
        return;
    // Replaced only after encoding succeeded, so a failed grab keeps the previous photo. Decoding
    // the bytes again makes the preview show exactly what the caller receives, JPEG losses
    // included.
    m_state.jpeg = bytes;
    m_state.picture = QImage::fromData(m_state.jpeg, "JPG");
    render();
}

void TF_Picture::render()
{
    // Fits the photo into the label without distortion: 640x480 in a 240x240 label becomes
    // 240x180.
    if (!m_state.picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(m_state.picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TF_Picture::save()
{
    if (!m_state.jpeg.isEmpty())
        accept();
}

void TF_Picture::done(int r)
{
    m_camera->stop();
    QDialog::done(r);
}
