/*
 * Reads a card number through one of two kinds of reader, chosen by the IC settings, and hands it
 * over in a line edit or as a string. The 4442 path opens the reader, looks for a card, presents
 * the card code and then reads; each step needs the one before it, and they share the handle icdev
 * and the status st. The M1 path is a single library call. Both get their reader from an accessor
 * that returns either the simulated device or a serial one created on first use.
 */
#include "core/devices/IC4442.h"

#include "core/devices/DeviceKeys.h"
#include "core/logic/Scrambler.h"
#include "core/public/AppPaths.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QLineEdit>

#include <memory>

namespace IC4442 {
// References into the application state, so the handle outlasts a single read and other users of
// that state see the same value.
int &icdev = appState().run().devices.icdev;
short &st = appState().run().devices.icStatus;
} // namespace IC4442

namespace {

const QString Section = QStringLiteral("IC");

IniFile settings() { return IniFile(apppaths::sysSetup2Ini()); }

bool simulated() { return settings().readString(Section, QStringLiteral("Reader")).trimmed().toLower() == QLatin1String("simulated"); }

cardreader::SerialMap serialMap()
{
    IniFile ini = settings();
    cardreader::SerialMap m;
    const char *keys[] = {"Dev_COM1", "Dev_COM2", "Dev_COM3", "Dev_USB"};
    // Each field's preset value serves as its own default, so a missing entry leaves the map's
    // built-in port in place.
    for (int i = 0; i < 4; ++i)
        m.ports4442[i] = ini.readString(Section, QString::fromLatin1(keys[i]), m.ports4442[i]);
    m.m1Device = ini.readString(Section, QStringLiteral("Dev_M1"), m.m1Device);
    m.m1Baud = ini.readInteger(Section, QStringLiteral("M1_Baud"), m.m1Baud);
    return m;
}

// Built once with the port map of that moment. Later changes to the port entries do not reach an
// existing object, whereas the Reader entry is looked up at every access.
std::unique_ptr<cardreader::Mwic32> g_serial4442;
std::unique_ptr<cardreader::M1Reader> g_serialM1;

void say(const QString &text) { msg::info(text); }

} // namespace

cardreader::Simulated4442 &Simulated4442Reader()
{
    // One lasting instance, so a card set up through this function is the one that Mwic32Library
    // then reads.
    static cardreader::Simulated4442 r;
    return r;
}

cardreader::SimulatedM1 &SimulatedM1Reader()
{
    static cardreader::SimulatedM1 r;
    return r;
}

cardreader::Mwic32 &Mwic32Library()
{
    if (simulated())
        return Simulated4442Reader();
    if (!g_serial4442)
        g_serial4442 = std::make_unique<cardreader::Serial4442>(serialMap(), cardreader::makeProtocol4442());
    return *g_serial4442;
}

cardreader::M1Reader &M1Library()
{
    if (simulated())
        return SimulatedM1Reader();
    if (!g_serialM1)
        g_serialM1 = std::make_unique<cardreader::SerialM1>(serialMap());
    return *g_serialM1;
}

QString ReadCardPassword()
{
    // With nothing stored the result is empty; the factory code is filled in only by Pass_4442.
    const QString stored = settings().readString(Section, QStringLiteral("ICPWD"));
    return stored.isEmpty() ? QString() : UncrypStr(stored, CardPasswordKey());
}

bool WriteCardPassword(const QString &clear)
{
    // Encrypted with the key that the readers decrypt with; if that key changes, the stored
    // password no longer decodes to the same text.
    return settings().writeString(Section, QStringLiteral("ICPWD"), EncrypStr(clear, CardPasswordKey()));
}

bool Init_4442(QWidget *)
{
    using namespace IC4442;
    const int port = settings().readInteger(Section, QStringLiteral("ICdk"), 0);
    cardreader::Mwic32 &lib = Mwic32Library();
    // icdev may still hold the handle of the previous read, so that one is closed before the port
    // is opened again.
    lib.ic_exit(icdev);
    icdev = lib.auto_init(short(port), 9600);
    if (icdev <= 0) {
        say(QStringLiteral("打开读卡器失败！"));
        return false;
    }
    return true;
}

bool Test_4442(QWidget *)
{
    using namespace IC4442;
    st = Mwic32Library().chk_4442(icdev);
    if (st != 0) {
        say(QStringLiteral("没找到卡片，请插入4442卡！"));
        return false;
    }
    return true;
}

bool Pass_4442(QWidget *)
{
    using namespace IC4442;
    const QString stored = settings().readString(Section, QStringLiteral("ICPWD"));
    const QString code = stored.isEmpty() ? QString::fromLatin1(cardreader::FactoryPsc4442)
                                          : UncrypStr(stored, CardPasswordKey());
    cardreader::Mwic32 &lib = Mwic32Library();
    unsigned char psc[3] = {0, 0, 0};
    // A code that is not six hexadecimal digits is never presented: every
    // wrong presentation counts against the card's error counter.
    const QByteArray hex = code.trimmed().toLatin1();
    // Six digits make three bytes: "12AB34" becomes 0x12, 0xAB, 0x34. Any other length sets -1,
    // which skips csc_4442 and ends in the same error message.
    st = hex.size() == 6 ? lib.asc_hex(hex, psc, 3) : short(-1);
    if (st == 0)
        st = lib.csc_4442(icdev, 3, psc);
    if (st != 0) {
        say(QStringLiteral("卡片密码错误！"));
        return false;
    }
    return true;
}

bool Read_4442(QWidget *hwn, QString &T_Str)
{
    using namespace IC4442;
    // The first failing step stops the chain and has already told the operator; T_Str is then left
    // unchanged.
    if (!Init_4442(hwn) || !Test_4442(hwn) || !Pass_4442(hwn))
        return false;
    unsigned char buffer[len] = {};
    cardreader::Mwic32 &lib = Mwic32Library();
    st = lib.srd_4442(icdev, offset, len, buffer);
    if (st != 0) {
        say(QStringLiteral("读IC卡数据失败！"));
        return false;
    }
    QString number;
    // The number is stored as 16-bit characters, low byte first: 0x31 0x00 gives "1". A zero
    // character ends it, and the i + 1 bound keeps the second byte inside the buffer.
    for (int i = 0; i + 1 < len; i += 2) {
        const char16_t u = char16_t(buffer[i] | (buffer[i + 1] << 8));
        if (u == 0)
            break;
        number += QChar(u);
    }
    lib.dv_beep(icdev, 10);
    T_Str = number.trimmed();
    return true;
}

namespace {
// The dispatch of F12 by the IC settings; true with the number read.
bool readCard(QWidget *hwd, QString &number)
{
    IniFile ini = settings();
    // With the switch off or missing, the read ends quietly without touching a reader.
    if (!ini.readBool(Section, QStringLiteral("ICzt"), false))
        return false;
    switch (ini.readInteger(Section, QStringLiteral("IClx"), 0)) {
    case 0:
        return Read_4442(hwd, number);
    case 1:
        // On this path an empty number is what marks a failed read.
        number = M1Library().Read_M1();
        return !number.isEmpty();
    default:
        return false;
    }
}
} // namespace

// The edit is changed only after a successful read, and its text is selected so that the next
// input replaces it. A null edit is allowed: the card is still read and the result reported.
bool Read_IC(QWidget *hwd, QLineEdit *R_Edit)
{
    QString number;
    if (!readCard(hwd, number))
        return false;
    if (R_Edit) {
        R_Edit->setText(number);
        R_Edit->selectAll();
    }
    return true;
}

QString ReadCardNumber(QWidget *hwd)
{
    QString number;
    // Failure shows as an empty string.
    return readCard(hwd, number) ? number : QString();
}
