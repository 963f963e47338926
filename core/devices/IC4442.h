#pragma once
// Card readers: F12 reads the member's card number through the reader that
// section IC of "Sys_Setup.ini" configures.
//
// Section IC:
//   ICzt   Boolean  a reader is in use
//   IClx   Integer  0 = contact SLE4442 card, 1 = contactless M1 card
//   ICdk   Integer  4442 port, item of COM1, COM2, COM3, USB
//   ICPWD  text     card security code, scrambled with EncrypStr under CardPasswordKey()
//   Reader text     backend: "simulated" (tests) or, by default, the serial reader
//   Dev_COM1, Dev_COM2, Dev_COM3, Dev_USB  device of each ICdk item
//                   (defaults /dev/ttyS0, /dev/ttyS1, /dev/ttyS2, /dev/ttyUSB0)
//   Dev_M1, M1_Baud the M1 reader's serial device (default /dev/ttyACM0, 9600)

#include "platform/base/devices/card/CardReader.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace IC4442 {
// The reader's state of the run (appState().run().devices); these names
// refer to its fields.
extern int &icdev;         // handle of the open reader (0 at start)
extern short &st;          // status of the last library call
inline constexpr short offset = 32;
inline constexpr short len = 20;
} // namespace IC4442

// The 4442 read steps; each shows its message and returns false on failure.
bool Init_4442(QWidget *hwn);
bool Test_4442(QWidget *hwn);
bool Pass_4442(QWidget *hwn);
bool Read_4442(QWidget *hwn, QString &T_Str);

// F12: reads a card by the settings into R_Edit (all text selected).
// False when no reader is in use or no number was read.
bool Read_IC(QWidget *hwd, QLineEdit *R_Edit);
// The same for callers without an edit (the main window's F12 hook): the
// number read, empty when nothing was read.
QString ReadCardNumber(QWidget *hwd);

// The card security code of the settings, in clear / stored scrambled.
// Used by every screen that edits ICPWD.
QString ReadCardPassword();
bool WriteCardPassword(const QString &clear);

// The backends in use (made on first use by the Reader setting).
cardreader::Mwic32 &Mwic32Library();
cardreader::M1Reader &M1Library();
// The simulated readers of this process (what Reader=simulated uses).
cardreader::Simulated4442 &Simulated4442Reader();
cardreader::SimulatedM1 &SimulatedM1Reader();
