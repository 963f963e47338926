/*
 * Plays a fingerprint reader in memory by deriving templates and images from a finger's name.
 * After InitEngine() has succeeded, placeFinger() emits the reader's signals itself; BeginEnroll()
 * turns the following presses into enrolment steps until the count runs out or the enrolment is
 * cancelled or failed. Equal names give equal templates, so matching is a plain byte comparison
 * with the saved file.
 */
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Templates and their text form carry a marker, so that bytes from anywhere
// else are never taken for a template.
const QByteArray kMagic = QByteArrayLiteral("SIMFP1");
constexpr int kImageSide = 64;
} // namespace

SimulatedFingerprintEngine::SimulatedFingerprintEngine(QObject *parent) : FingerprintEngine(parent) {}

int SimulatedFingerprintEngine::InitEngine()
{
    // A non-zero result also takes back readiness gained by an earlier call.
    m_ready = m_initResult == 0;
    return m_initResult;
}

void SimulatedFingerprintEngine::BeginEnroll()
{
    if (!m_ready)
        return;
    m_enrolling = true;
    // The count is copied here, so a later setEnrollCount() affects only the next enrolment, and a
    // second BeginEnroll() starts the presses over.
    m_pressesLeft = m_enrollCount;
}

void SimulatedFingerprintEngine::CancelEnroll()
{
    // Ends silently, whereas failEnrollment() reports the end through OnEnroll.
    m_enrolling = false;
    m_pressesLeft = 0;
}

QByteArray SimulatedFingerprintEngine::templateFor(const QString &finger)
{
    // 6 marker bytes and a 32-byte digest make 38 bytes.
    return kMagic + QCryptographicHash::hash(finger.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray SimulatedFingerprintEngine::makeImage(const QString &finger)
{
    // A grey pattern that differs per finger, so a drawn image is visibly
    // the finger's own.
    const QByteArray seed = QCryptographicHash::hash(finger.toUtf8(), QCryptographicHash::Md5);
    QByteArray img(kImageSide * kImageSide, Qt::Uninitialized);
    for (int y = 0; y < kImageSide; ++y)
        for (int x = 0; x < kImageSide; ++x) {
            // The unsigned cast keeps the divisor between 8 and 15. At x=3, y=4 with a seed byte
            // of 10, the divisor is 10 and 25/10 is 2, which is even, so the pixel is light (220).
            const int ridge = ((x * x + y * y) / (8 + (static_cast<unsigned char>(seed[(x + y) % 16]) % 8))) % 2;
            img[y * kImageSide + x] = static_cast<char>(ridge ? 40 : 220);
        }
    m_imageW = kImageSide;
    m_imageH = kImageSide;
    return img;
}

void SimulatedFingerprintEngine::placeFinger(const QString &finger, int quality)
{
    if (!m_ready)
        return;
    // Stored before the signal, so that a slot can fetch it with imageGrey().
    m_image = makeImage(finger);
    emit OnImageReceived(true);
    if (m_enrolling) {
        emit OnFeatureInfo(quality);
        // With a count of 3 the presses leave 2, 1 and 0, and the third one ends the enrolment.
        if (--m_pressesLeft <= 0) {
            // Cleared before the signal, so a slot that calls BeginEnroll() at once keeps its new
            // enrolment.
            m_enrolling = false;
            emit OnEnroll(true, templateFor(finger));
        }
        return;
    }
    emit OnCapture(true, templateFor(finger));
}

void SimulatedFingerprintEngine::failEnrollment()
{
    if (!m_enrolling)
        return;
    m_enrolling = false;
    emit OnEnroll(false, QByteArray());
}

bool SimulatedFingerprintEngine::SaveTemplate(const QString &fileName, const QByteArray &tpl)
{
    if (!tpl.startsWith(kMagic))
        return false;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(tpl);
    // QSaveFile replaces the target only on a successful commit, so a failed write leaves an
    // existing template intact.
    return f.commit();
}

QString SimulatedFingerprintEngine::EncodeTemplate1(const QByteArray &tpl) const
{
    if (!tpl.startsWith(kMagic))
        return QString();
    return QString::fromLatin1(tpl.toBase64());
}

QByteArray SimulatedFingerprintEngine::DecodeTemplate1(const QString &text) const
{
    // Strict decoding rejects text with foreign characters instead of skipping them.
    const auto r = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r || !r.decoded.startsWith(kMagic))
        return QByteArray();
    return r.decoded;
}

bool SimulatedFingerprintEngine::VerRegFingerFile(const QString &fileName, const QByteArray &captured, bool, bool *changed)
{
    if (changed)
        *changed = false;
    QFile f(fileName);
    if (!captured.startsWith(kMagic) || !f.open(QIODevice::ReadOnly))
        return false;
    // The limit is far above a template's 38 bytes, so a file with extra bytes at its end does not
    // match. The file is never adapted.
    return f.read(4096) == captured;
}

QByteArray SimulatedFingerprintEngine::imageGrey(int *width, int *height) const
{
    if (width)
        *width = m_image.isEmpty() ? 0 : m_imageW;
    if (height)
        *height = m_image.isEmpty() ? 0 : m_imageH;
    return m_image;
}
