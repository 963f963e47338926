/*
 * Turns a picture file into the bytes of a printer document. GetDocument drives the whole path:
 * GetBitmapData reduces the file to black and white dots, and renderData packs them into bands of
 * 24 rows. FLen holds the size of the document built last.
 */
#include "core/receipts/PrintBmp.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

using namespace posbmp;

TPosPrintBmp::TPosPrintBmp(const QString &AFileName) : FPicName(AFileName) {}

int TPosPrintBmp::luminance(int r, int g, int b)
{
    // Integer hundredths keep the halves exact: r = 5 alone gives 150, and the odd 1 goes up to 2;
    // r = 15 gives 450, and the even 4 stays.
    const int hundredths = 30 * r + 59 * g + 11 * b;
    int q = hundredths / 100;
    const int rest = hundredths % 100;
    if (rest > 50 || (rest == 50 && (q % 2) == 1))
        ++q;
    return q;
}

TData TPosPrintBmp::GetBitmapData(const QString &PicName) const
{
    const QString ext = QFileInfo(PicName).suffix().toUpper();
    QImageReader reader(PicName, ext == QLatin1String("JPG") ? QByteArray("JPEG") : QByteArray("BMP"));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        throw PrintBmpError(QStringLiteral("无法读取图片 %1：%2").arg(PicName, reader.errorString()).toStdString());
    // The cast below needs 32-bit pixels, whatever depth the file had.
    img = img.convertToFormat(QImage::Format_RGB32);
    TData data;
    data.Width = img.width();
    data.Height = img.height();
    data.Dots.resize(data.Width * data.Height);
    for (int y = 0; y < data.Height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < data.Width; ++x) {
            const QRgb c = line[x];
            data.Dots[y * data.Width + x] = luminance(qRed(c), qGreen(c), qBlue(c)) < threshold;
        }
    }
    return data;
}

void TPosPrintBmp::renderData(const TData &data, QByteArray &stream)
{
    stream.append(Newline);
    // Line spacing equal to the band height makes the bands join without a gap.
    stream.append(Escape).append(S3).append(S24);
    const int w = data.Width;
    for (int top = 0; top < data.Height; top += 24) {
        stream.append(Escape).append(Sx).append(S33);
        // The width goes low byte first: 300 dots are 0x2C, 0x01.
        stream.append(char(w & 0xFF)).append(char((w >> 8) & 0xFF));
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                uchar slice = 0;
                for (int b = 0; b < 8; ++b) {
                    const int y = top + k * 8 + b;
                    // Rows below the picture stay white: at height 30 the second band has 6 real
                    // rows and 18 blank ones.
                    if (y < data.Height && data.Dots[y * w + x])
                        slice |= uchar(1u << (7 - b));
                }
                stream.append(char(slice));
            }
        }
        if (top + 24 < data.Height)
            stream.append(Newline);
    }
    stream.append(Escape).append(S3).append(S30);
}

void TPosPrintBmp::RenderLogo(QByteArray &stream)
{
    renderData(GetBitmapData(FPicName), stream);
}

QByteArray TPosPrintBmp::GetDocument()
{
    QByteArray doc;
    doc.append(Escape).append(Sat);
    RenderLogo(doc);
    doc.append(Newline);
    FLen = int(doc.size());
    return doc;
}
