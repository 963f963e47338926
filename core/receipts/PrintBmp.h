#pragma once
// A logo or QR picture as an ESC/POS 24-dot bit image. One pixel is one
// printer dot; a pixel is black when its luminance is below the threshold.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <stdexcept>

// The command bytes the document is built from.
namespace posbmp {
constexpr char Escape = 0x1B;
constexpr char Newline = 0x0A;
constexpr char Sat = 0x40;  // ESC @: initialise
constexpr char S3 = 0x33;   // ESC 3 n: line spacing n dots
constexpr char Sx = 0x2A;   // ESC * m nL nH: bit image
constexpr char S24 = 0x18;  // 24 dots
constexpr char S33 = 0x21;  // mode 33: 24-dot double density
constexpr char S30 = 0x1E;  // 30 dots
constexpr int threshold = 127;
} // namespace posbmp

// The picture file could not be read.
class PrintBmpError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TData {
    QVector<bool> Dots; // one per pixel, rows top to bottom, each left to right
    int Height = 0;
    int Width = 0;
};

class TPosPrintBmp
{
public:
    explicit TPosPrintBmp(const QString &AFileName);

    // Reads the picture: a file whose extension is ".JPG" (any case) as a
    // JPEG, every other file as a Windows bitmap. Throws PrintBmpError when
    // it cannot be read.
    TData GetBitmapData(const QString &PicName) const;
    // Appends the bands of the picture to the stream.
    void RenderLogo(QByteArray &stream);
    // The whole document (initialise, bands, line feed); sets FLen. A
    // picture taller than the printers' 32 KiB buffer is still sent whole:
    // the spooler streams it and the printers print band by band.
    QByteArray GetDocument();

    // Luminance 0.3 R + 0.59 G + 0.11 B rounded to the nearest integer,
    // halves to even (exact, in hundredths).
    static int luminance(int r, int g, int b);

    QString FPicName;
    int FLen = 0;

private:
    static void renderData(const TData &data, QByteArray &stream);
};
