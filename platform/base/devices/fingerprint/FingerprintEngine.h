#pragma once
// The fingerprint reader as the programs use it: one engine per program,
// with the reader's operations and its four events. A template is opaque
// bytes; only the engine that made it reads it back (files written by
// SaveTemplate, text made by EncodeTemplate1).
//
// Backends: "simulated" (driven by tests and demonstrations) and "none"
// (no reader: InitEngine fails). A real reader's backend implements the
// same class.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class FingerprintEngine : public QObject
{
    Q_OBJECT
public:
    explicit FingerprintEngine(QObject *parent = nullptr) : QObject(parent) {}
    ~FingerprintEngine() override;

    virtual void SetImageDirection(bool direction) = 0;
    // 0 when the reader is ready.
    virtual int InitEngine() = 0;
    virtual void setEnrollCount(int presses) = 0;
    virtual int EnrollCount() const = 0;
    virtual void BeginEnroll() = 0;
    // Ends any enrolment under way; harmless when none is.
    virtual void CancelEnroll() = 0;
    virtual bool IsRegister() const = 0;

    // Writes the template as a ".tpl" file; false when it cannot be written.
    virtual bool SaveTemplate(const QString &fileName, const QByteArray &tpl) = 0;
    virtual QString EncodeTemplate1(const QByteArray &tpl) const = 0;
    // Empty when the text is not a template of this engine.
    virtual QByteArray DecodeTemplate1(const QString &text) const = 0;
    // True when the captured template matches the template file. With
    // adapt the engine may improve the stored file; *changed says it did.
    virtual bool VerRegFingerFile(const QString &fileName, const QByteArray &captured, bool adapt, bool *changed) = 0;

    // The finger image last received: 8-bit grey, row after row (empty
    // when none). The UI layer draws it (PrintImageAt).
    virtual QByteArray imageGrey(int *width, int *height) const = 0;

signals:
    void OnCapture(bool ok, const QByteArray &tpl);
    void OnEnroll(bool ok, const QByteArray &tpl);
    void OnFeatureInfo(int quality);
    void OnImageReceived(bool imageValid);
};

// The engine named by a setting value: "simulated", or anything else for
// no reader.
std::unique_ptr<FingerprintEngine> createFingerprintEngine(const QString &kind, QObject *parent = nullptr);
