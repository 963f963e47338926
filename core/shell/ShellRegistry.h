#pragma once
// How the screens of the client plug into the main window without the
// main window knowing them: the six work-area frames, the screens opened
// as tab pages by name, the modal dialogs of the toolbar and the menu, and
// the three fingerprint-enrolment dialogs. Register before the main window
// is created (frames) or before the action is used (screens, dialogs).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QLabel;
class QWidget;

namespace shell {

// The frames of the navigation page, in the navigation panel's order.
enum class FrameSlot { Hyxf = 0, Hygl, Ygkq, Spgl, Tjbb, Xtsc };
constexpr int kFrameSlots = 6;
// Object name of a slot's frame ("F_Hyxf1" ...) and its class name ("TF_Hyxf").
QString frameObjectName(FrameSlot slot);
QString frameClassName(FrameSlot slot);

using FrameFactory = std::function<QWidget *(QWidget *parent)>;
void registerFrame(FrameSlot slot, FrameFactory factory);
FrameFactory frameFactory(FrameSlot slot);

// What a frame or a tab screen may offer the main window. A widget that
// also derives from ShellFrame gets these calls; the defaults do nothing.
class ShellFrame
{
public:
    virtual ~ShellFrame();
    // Main menu items that stand for the frame's buttons (1-based).
    virtual void clickFrameButton(int n) {}
    // Whether button n opens anything in this build (a frame whose page is
    // not registered says false); the main menu tells the operator so
    // instead of doing nothing.
    virtual bool frameButtonBuilt(int n) const { return true; }
    // The frame's button panel, centred by the main window on resize.
    virtual QWidget *buttonPanel() { return nullptr; }
    // Front desk at the main window's first show: first page, "清除会员".
    virtual void frontDeskStart() {}
    // F12 on the front desk: focus the search box, read a card into it and
    // search when a number was read.
    virtual void readCardAndSearch() {}
    // Fingerprint routing: a captured template to look up, and a finger
    // image that arrived while no enrolment dialog is open.
    virtual void Select_FingerPrint(const QByteArray &tpl) {}
    virtual void showFingerPanel() {}
};

// A frame button's action while the frame itself is not built, by the name
// of what the button opens (its row's page or dialog, "F_Hygl_Sjgl"): the
// main menu item of that button runs it (the frame, once registered, wins).
void registerFrameButton(const QString &opens, std::function<void()> action);
std::function<void()> frameButtonAction(const QString &opens);

// Screens opened as tab pages by name ("F_Tjbb_Yybb" ...).
using ScreenFactory = std::function<QWidget *()>;
void registerScreen(const QString &formName, ScreenFactory factory);
ScreenFactory screenFactory(const QString &formName);

// The permission items (module of the Qx array, item) that let an operator
// open a tab screen; where a screen opens from several places, any one of
// them does. A shift change closes the open pages of which the operator now
// signed in holds none. Registered by whoever checks the item before
// opening the screen; registering the same item twice keeps one.
struct ScreenRight {
    int module = 0;
    int item = 0;
    bool operator==(const ScreenRight &o) const { return module == o.module && item == o.item; }
};
void registerScreenRight(const QString &formName, int module, int item);
QVector<ScreenRight> screenRights(const QString &formName);
// Every screen registered so far, by name.
QStringList screenNames();

// Modal dialogs started from the toolbar and the menu ("TF_Mrtx", "TF_SMS",
// "TF_Ys_Set", "TF_Xtcsh").
void registerDialog(const QString &name, std::function<void()> run);
std::function<void()> dialogRunner(const QString &name);

// What is registered (names sorted), for the check that every name has a
// control that reaches it.
QStringList registeredScreens();
QStringList registeredDialogs();
QStringList registeredFrameButtons();

// The enrolment dialogs that take fingerprint templates.
enum class EnrolKind { Member, Fingerprint, Staff }; // F_Hygl_HyxxAdd, F_Hygl_Zwcj, F_Xtsc_PersonnelAdd
class FingerEnrolDialog
{
public:
    virtual ~FingerEnrolDialog();
    // 1 or 2: the finger under enrolment (the fingerprint dialog: always 1).
    virtual int fingerUnderEnrolment() const = 0;
    // Save_ATemplate1 / Save_ATemplate2 (or Save_ATemplate); empty = null.
    virtual void setTemplate(int finger, const QByteArray &tpl) = 0;
    virtual QLabel *fingerLabel(int finger) = 0; // Label_Zw1 / Label_Zw2
    virtual QLabel *pictureInProgress() = 0;     // Image_Zwing
};
// A dialog sets itself while open and clears itself (nullptr) when freed.
void setEnrolDialog(EnrolKind kind, FingerEnrolDialog *dialog);
FingerEnrolDialog *enrolDialog(EnrolKind kind);

} // namespace shell
