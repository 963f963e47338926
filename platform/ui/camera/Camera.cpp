/*
 * Delivers camera pictures as QImages through Camera::frameChanged, either drawn by the simulated
 * camera or taken from Qt Multimedia. CameraPreview subscribes to one camera at a time and keeps
 * its own copy of the latest frame for painting. createCamera picks the backend through a
 * replaceable factory guarded by a mutex.
 */
#include "platform/ui/camera/Camera.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

Camera::~Camera() = default;

// ---- preview ----

CameraPreview::CameraPreview(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(160, 120);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CameraPreview::setCamera(Camera *camera)
{
    // The old camera is cut off before the frame is cleared, so the widget shows black until the
    // new camera delivers its first picture.
    disconnect(m_conn);
    m_frame = QImage();
    if (camera)
        m_conn = connect(camera, &Camera::frameChanged, this, [this](const QImage &f) {
            m_frame = f;
            update();
        });
    update();
}

void CameraPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // WA_OpaquePaintEvent means Qt does not erase the background, so the whole area is filled
    // here, including the bars beside the picture.
    p.fillRect(rect(), Qt::black);
    if (m_frame.isNull())
        return;
    // A 640x480 frame in a 400x240 widget is scaled to 320x240 and starts at x = 40.
    const QSize s = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.drawImage(target, m_frame);
}

// ---- simulated ----

SimulatedCamera::SimulatedCamera(QStringList names, QObject *parent) : Camera(parent), m_names(std::move(names)) {}

bool SimulatedCamera::start(int index)
{
    // Stopping first means a refused index leaves the camera stopped, not running on the former
    // device.
    stop();
    if (index < 0 || index >= m_names.size())
        return false;
    m_active = index;
    starts.append(index);
    pushFrame();
    return true;
}

void SimulatedCamera::stop()
{
    m_active = -1;
    m_frame = QImage();
}

void SimulatedCamera::pushFrame()
{
    if (m_active < 0)
        return;
    QImage img(320, 240, QImage::Format_RGB32);
    // The hue uses the counter before it is raised: device 1 at counter 0 has hue 97 and the text
    // "#1". stop() leaves the counter running.
    img.fill(QColor::fromHsv((m_active * 97 + m_counter * 13) % 360, 160, 200));
    QPainter p(&img);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("%1 #%2").arg(m_names.at(m_active)).arg(++m_counter));
    p.end();
    m_frame = img;
    Q_EMIT frameChanged(m_frame);
}

// ---- Qt Multimedia ----

namespace {

class MultimediaCamera : public Camera
{
public:
    MultimediaCamera()
    {
        m_devices = QMediaDevices::videoInputs();
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
            // A frame that cannot be converted is dropped and the last good one stays current.
            const QImage img = f.toImage();
            if (img.isNull())
                return;
            m_frame = img;
            Q_EMIT frameChanged(m_frame);
        });
    }
    ~MultimediaCamera() override { stop(); }

    QStringList deviceNames() const override
    {
        QStringList names;
        for (const QCameraDevice &d : m_devices)
            names.append(d.description());
        return names;
    }

    bool start(int index) override
    {
        stop();
        if (index < 0 || index >= m_devices.size())
            return false;
        // The device's default format is used.
        m_camera = std::make_unique<QCamera>(m_devices.at(index));
        m_session.setCamera(m_camera.get());
        m_camera->start();
        m_active = index;
        return true;
    }

    void stop() override
    {
        if (m_camera) {
            m_camera->stop();
            // The session lets go of the camera before the object is destroyed.
            m_session.setCamera(nullptr);
            m_camera.reset();
        }
        m_active = -1;
        m_frame = QImage();
    }

    int activeIndex() const override { return m_active; }
    QImage currentFrame() const override { return m_frame; }

private:
    QList<QCameraDevice> m_devices;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    std::unique_ptr<QCamera> m_camera;
    int m_active = -1;
    QImage m_frame;
};

QMutex g_factoryMutex;
CameraFactory g_factory;

} // namespace

std::unique_ptr<Camera> createMultimediaCamera()
{
    return std::make_unique<MultimediaCamera>();
}

void setCameraFactory(CameraFactory factory)
{
    QMutexLocker l(&g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<Camera> createCamera()
{
    CameraFactory f;
    {
        QMutexLocker l(&g_factoryMutex);
        // The factory is copied under the lock and called outside it, so a factory that itself
        // calls setCameraFactory does not deadlock.
        f = g_factory;
    }
    return f ? f() : createMultimediaCamera();
}
