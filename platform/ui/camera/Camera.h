#pragma once
// Video capture for the photo dialog: the list of video input devices, a
// live preview of one of them and the current frame. The dialog works with
// this interface only; the Qt Multimedia backend serves the programs, a
// simulated camera serves tests (no device needed).

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class Camera : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Camera() override;

    // Friendly names, in the order the system lists them.
    virtual QStringList deviceNames() const = 0;
    // Stops any running preview and starts device `index`; false when it
    // is outside the list or cannot be opened.
    virtual bool start(int index) = 0;
    virtual void stop() = 0;
    virtual int activeIndex() const = 0; // -1 while stopped
    // The newest frame of the running preview; null when none arrived.
    virtual QImage currentFrame() const = 0;

Q_SIGNALS:
    void frameChanged(const QImage &frame);
};

// Shows the frames of a camera, scaled to fit with the aspect kept.
class CameraPreview : public QWidget
{
    Q_OBJECT
public:
    explicit CameraPreview(QWidget *parent = nullptr);
    void setCamera(Camera *camera);
    QImage frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_frame;
    QMetaObject::Connection m_conn;
};

// A camera with fixed device names whose frames are drawn pictures
// (device name and a counter), for tests and machines without a camera.
class SimulatedCamera : public Camera
{
    Q_OBJECT
public:
    explicit SimulatedCamera(QStringList names, QObject *parent = nullptr);
    QStringList deviceNames() const override { return m_names; }
    bool start(int index) override;
    void stop() override;
    int activeIndex() const override { return m_active; }
    QImage currentFrame() const override { return m_frame; }

    // Delivers one new frame to the running preview.
    void pushFrame();
    QList<int> starts; // every index started, in order

private:
    QStringList m_names;
    int m_active = -1;
    int m_counter = 0;
    QImage m_frame;
};

// Makes the camera of the running program. Tests install a factory that
// gives a simulated camera; by default it is the Qt Multimedia camera.
using CameraFactory = std::function<std::unique_ptr<Camera>()>;
void setCameraFactory(CameraFactory factory);
std::unique_ptr<Camera> createCamera();
std::unique_ptr<Camera> createMultimediaCamera();
