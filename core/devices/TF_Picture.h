#pragma once
// Photo dialog ("采集照片"): lists the video input devices, previews the
// chosen one, grabs its current frame as a JPEG picture. The caller shows
// it modally and, on OK, takes outcome().jpeg as the member's or staff
// member's photo. The chosen device is remembered in key ComboBox1 of section
// F_Picture of "SysSetup.ini".

#include <QByteArray>
#include <QDialog>
#include <QImage>

#include <memory>

class Camera;
class CameraPreview;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TF_Picture : public QDialog
{
    Q_OBJECT
public:
    // The grabbed photo: JPEG bytes (empty while none was grabbed) and
    // the picture they make, shown in Image1.
    struct State {
        QByteArray jpeg;
        QImage picture;
    };
    struct Result {
        QByteArray jpeg;
    };
    explicit TF_Picture(QWidget *parent = nullptr);
    ~TF_Picture() override;

    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.jpeg}; }
    QByteArray jpeg() const { return m_state.jpeg; }
    QImage picture() const { return m_state.picture; }
    Camera *camera() const { return m_camera.get(); }


public Q_SLOTS:
    void grab();   // "采集"
    void save();   // "保存"

    void done(int r) override;

private:
    QComboBox *ComboBox1;
    CameraPreview *VideoWindow;
    QLabel *Image1;
    QPushButton *Button_Grab, *Button_Save, *Button_Exit;

    void chooseDevice(int index);
    void render();

    std::unique_ptr<Camera> m_camera;
    State m_state;
};
