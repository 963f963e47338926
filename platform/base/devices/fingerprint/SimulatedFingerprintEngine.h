#pragma once
// A fingerprint engine without hardware. A "finger" is a text naming it
// (e.g. "alice-left"); placing it produces the events a reader would. The
// template is derived from the finger's name, so the same finger matches
// its own template files and no other.

#include "platform/base/devices/fingerprint/FingerprintEngine.h"

class SimulatedFingerprintEngine : public FingerprintEngine
{
    Q_OBJECT
public:
    explicit SimulatedFingerprintEngine(QObject *parent = nullptr);

    void SetImageDirection(bool direction) override { m_direction = direction; }
    int InitEngine() override;
    void setEnrollCount(int presses) override { m_enrollCount = presses < 1 ? 1 : presses; }
    int EnrollCount() const override { return m_enrollCount; }
    void BeginEnroll() override;
    void CancelEnroll() override;
    bool IsRegister() const override { return m_enrolling; }

    bool SaveTemplate(const QString &fileName, const QByteArray &tpl) override;
    QString EncodeTemplate1(const QByteArray &tpl) const override;
    QByteArray DecodeTemplate1(const QString &text) const override;
    bool VerRegFingerFile(const QString &fileName, const QByteArray &captured, bool adapt, bool *changed) override;
    QByteArray imageGrey(int *width, int *height) const override;

    // --- driving the simulation ---------------------------------------------
    // InitEngine's answer (0 = ready).
    void setInitResult(int result) { m_initResult = result; }
    bool initialised() const { return m_ready; }
    // Places a finger: image, then during an enrolment the quality and,
    // after EnrollCount presses, the enrolment's end (a press of quality
    // other than 0 still counts; a failed enrolment needs failEnrollment);
    // outside an enrolment a capture. Nothing happens before InitEngine
    // succeeded.
    void placeFinger(const QString &finger, int quality = 0);
    // Ends the enrolment under way as failed (finger lifted too early).
    void failEnrollment();
    // The template this engine makes for a finger.
    static QByteArray templateFor(const QString &finger);

private:
    QByteArray makeImage(const QString &finger);

    int m_initResult = 0;
    bool m_ready = false;
    bool m_direction = false;
    int m_enrollCount = 1;
    int m_pressesLeft = 0;
    bool m_enrolling = false;
    QByteArray m_image;
    int m_imageW = 0;
    int m_imageH = 0;
};
