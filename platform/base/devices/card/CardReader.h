#pragma once
// Card-reader libraries: the contact reader for SLE4442 memory cards (the
// calls of its vendor library, statuses 0 = success) and the contactless
// M1 reader (one call giving the card number). The programs talk to these
// interfaces only; which backend serves them is a setting.
//
// Backends:
//  - "simulated": a reader whose card, security code and faults tests set;
//    every call is journaled.
//  - "serial": the reader on a serial line, opened with POSIX termios at
//    the given baud rate. The 4442 port numbers of the settings list map to
//    devices: 0 COM1 -> /dev/ttyS0, 1 COM2 -> /dev/ttyS1, 2 COM3 ->
//    /dev/ttyS2, 3 USB -> /dev/ttyUSB0 (a USB reader with a serial
//    converter); each mapping can be replaced in the settings. The card
//    commands need the reader vendor's frame protocol, which is plugged in
//    through Protocol4442; without one they report failure (status -1), so
//    a missing driver reads no card instead of a wrong one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cardreader {

class Mwic32
{
public:
    virtual ~Mwic32();
    // Opens the reader; > 0 handle on success.
    virtual int auto_init(short port, int baud) = 0;
    virtual short ic_exit(int icdev) = 0;
    // 0 when a 4442 card is in the reader.
    virtual short chk_4442(int icdev) = 0;
    // Presents the security code (PSC).
    virtual short csc_4442(int icdev, short len, const unsigned char *code) = 0;
    // Reads main memory into buffer.
    virtual short srd_4442(int icdev, short offset, short len, unsigned char *buffer) = 0;
    virtual short dv_beep(int icdev, short msec) = 0;
    // Hexadecimal text to bytes (two characters per byte). Non-zero when
    // the text is not `count` bytes of hexadecimal.
    virtual short asc_hex(const QByteArray &hex, unsigned char *bytes, short count);
};

class M1Reader
{
public:
    virtual ~M1Reader();
    // The number of the card on the reader; empty when none was read.
    virtual QString Read_M1() = 0;
};

// The SLE4442 chip's factory security code.
inline constexpr char FactoryPsc4442[] = "FFFFFF";

class Simulated4442 : public Mwic32
{
public:
    Simulated4442();

    enum class Fault { None, Open, NoCard, Read };
    Fault fault = Fault::None;
    QByteArray memory;                  // 256 bytes of main memory
    QByteArray psc = QByteArray::fromHex("FFFFFF");
    QStringList journal;                // "auto_init 3 9600", "chk_4442", "csc_4442 FFFFFF", ...

    // Writes a card number at address 32 as UTF-16LE, at most ten characters,
    // the rest of the 20 bytes zero.
    void putCardNumber(const QString &number);

    int auto_init(short port, int baud) override;
    short ic_exit(int icdev) override;
    short chk_4442(int icdev) override;
    short csc_4442(int icdev, short len, const unsigned char *code) override;
    short srd_4442(int icdev, short offset, short len, unsigned char *buffer) override;
    short dv_beep(int icdev, short msec) override;

private:
    int m_open = 0;
};

class SimulatedM1 : public M1Reader
{
public:
    QString number;       // the card on the reader (empty: none)
    int reads = 0;
    QString Read_M1() override
    {
        ++reads;
        return number;
    }
};

// A serial line in raw 8N1 mode. Used by the serial backends.
class SerialLine
{
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    bool open(const QString &device, int baud, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    qint64 write(const QByteArray &data);
    // Reads what arrives within timeoutMs (up to maxBytes).
    QByteArray read(qint64 maxBytes, int timeoutMs);
    // Reads until a line end or the time-out; the line without its end.
    QByteArray readLine(int timeoutMs);

private:
    int m_fd = -1;
};

// The frame protocol of a particular 4442 reader, over an open line.
class Protocol4442
{
public:
    virtual ~Protocol4442();
    virtual short chk(SerialLine &line) = 0;
    virtual short csc(SerialLine &line, const QByteArray &code) = 0;
    virtual short srd(SerialLine &line, short offset, short len, unsigned char *buffer) = 0;
    virtual short beep(SerialLine &line, short msec) = 0;
};

struct SerialMap {
    QStringList ports4442 = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2"),
                             QStringLiteral("/dev/ttyUSB0")};
    QString m1Device = QStringLiteral("/dev/ttyACM0");
    int m1Baud = 9600;
};

class Serial4442 : public Mwic32
{
public:
    Serial4442(SerialMap map, std::unique_ptr<Protocol4442> protocol);
    int auto_init(short port, int baud) override;
    short ic_exit(int icdev) override;
    short chk_4442(int icdev) override;
    short csc_4442(int icdev, short len, const unsigned char *code) override;
    short srd_4442(int icdev, short offset, short len, unsigned char *buffer) override;
    short dv_beep(int icdev, short msec) override;

private:
    bool usable(int icdev) const;
    SerialMap m_map;
    std::unique_ptr<Protocol4442> m_protocol;
    SerialLine m_line;
    int m_handle = 0;
};

// An M1 reader that sends each card number as one line on a serial line.
class SerialM1 : public M1Reader
{
public:
    explicit SerialM1(SerialMap map) : m_map(std::move(map)) {}
    QString Read_M1() override;

private:
    SerialMap m_map;
};

// The registered 4442 protocol, if any (for a real reader driver).
void registerProtocol4442(std::function<std::unique_ptr<Protocol4442>()> factory);
std::unique_ptr<Protocol4442> makeProtocol4442();

} // namespace cardreader
