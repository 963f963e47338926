/*
 * Turns the engine's packed grey bytes into a QImage and stretches it over a label, clearing the
 * label when there is no usable image.
 */
#include "platform/ui/devices/fingerprint/FingerprintImage.h"

#include <QLabel>
#include <QPixmap>

QImage fingerprintImage(const FingerprintEngine &engine)
{
    int w = 0, h = 0;
    const QByteArray grey = engine.imageGrey(&w, &h);
    if (w <= 0 || h <= 0 || grey.size() < qsizetype(w) * h)
        return QImage();
    QImage img(w, h, QImage::Format_Grayscale8);
    // QImage pads each line to four bytes, so rows are copied singly: width 90 takes 92 bytes per
    // line.
    for (int y = 0; y < h; ++y)
        memcpy(img.scanLine(y), grey.constData() + qsizetype(y) * w, size_t(w));
    return img;
}

void PrintImageAt(const FingerprintEngine &engine, QLabel *picture)
{
    if (!picture)
        return;
    const QImage img = fingerprintImage(engine);
    if (img.isNull()) {
        picture->clear();
        return;
    }
    const QSize size = picture->size().isEmpty() ? img.size() : picture->size();
    picture->setPixmap(QPixmap::fromImage(img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
