/*
 * Chooses the fingerprint engine for a setting value. Where no known engine is named, callers get
 * one that refuses to start, save, decode or match, so they can make the same calls without
 * testing for a null pointer.
 */
#include "platform/base/devices/fingerprint/FingerprintEngine.h"

#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"

FingerprintEngine::~FingerprintEngine() = default;

namespace {

// No reader attached: the engine never starts and no event ever comes.
class NoFingerprintEngine : public FingerprintEngine
{
public:
    using FingerprintEngine::FingerprintEngine;
    void SetImageDirection(bool) override {}
    int InitEngine() override { return -1; }
    void setEnrollCount(int presses) override { m_count = presses; }
    int EnrollCount() const override { return m_count; }
    void BeginEnroll() override {}
    void CancelEnroll() override {}
    bool IsRegister() const override { return false; }
    bool SaveTemplate(const QString &, const QByteArray &) override { return false; }
    QString EncodeTemplate1(const QByteArray &) const override { return QString(); }
    QByteArray DecodeTemplate1(const QString &) const override { return QByteArray(); }
    bool VerRegFingerFile(const QString &, const QByteArray &, bool, bool *changed) override
    {
        // Outputs are filled in even on refusal, so a caller never reads an unset variable.
        if (changed)
            *changed = false;
        return false;
    }
    QByteArray imageGrey(int *w, int *h) const override
    {
        if (w)
            *w = 0;
        if (h)
            *h = 0;
        return QByteArray();
    }

private:
    int m_count = 1;
};

} // namespace

std::unique_ptr<FingerprintEngine> createFingerprintEngine(const QString &kind, QObject *parent)
{
    // Blanks and case are ignored, so " Simulated " matches; an empty or misspelt value ends at
    // the engine without a reader.
    if (kind.trimmed().compare(QLatin1String("simulated"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedFingerprintEngine>(parent);
    // If a parent is given, the returned pointer must be destroyed before it, because a QObject
    // parent also deletes its remaining children.
    return std::make_unique<NoFingerprintEngine>(parent);
}
