/*
 * Holds the tables through which frames, screens and dialogs announce themselves by slot or name
 * and are later looked up. The free functions all work on one shared Registry. Registering a name
 * again replaces its entry, except for rights, which accumulate per screen.
 */
#include "core/shell/ShellRegistry.h"

#include <QHash>

#include <algorithm>

namespace shell {

// Defining these virtual destructors here gives each interface's vtable one home.
ShellFrame::~ShellFrame() = default;
FingerEnrolDialog::~FingerEnrolDialog() = default;

namespace {
struct Registry {
    FrameFactory frames[kFrameSlots];
    QHash<QString, ScreenFactory> screens;
    QHash<QString, QVector<ScreenRight>> rights;
    QHash<QString, std::function<void()>> dialogs;
    // Indexed by EnrolKind and not owned: an entry must be reset to null before its dialog is
    // freed, or lookups return a dangling pointer.
    FingerEnrolDialog *enrol[3] = {nullptr, nullptr, nullptr};
    QHash<QString, std::function<void()>> frameButtons; // by what the button opens
};
// The registry is built on first use, so registration works even from static initialisers in other
// source files.
Registry &reg()
{
    static Registry r;
    return r;
}
// Both name tables are indexed by FrameSlot and must keep the enum's order: Spgl is 3, which gives
// "F_Spgl1" and "TF_Spgl".
const char *const kFrameNames[kFrameSlots] = {"F_Hyxf1", "F_Hygl1", "F_Ygkq1", "F_Spgl1", "F_Tjbb1", "F_Xtsc1"};
const char *const kFrameClasses[kFrameSlots] = {"TF_Hyxf", "TF_Hygl", "TF_Ygkq", "TF_Spgl", "TF_Tjbb", "TF_Xtsc"};
} // namespace

QString frameObjectName(FrameSlot slot)
{
    return QString::fromLatin1(kFrameNames[int(slot)]);
}

QString frameClassName(FrameSlot slot)
{
    return QString::fromLatin1(kFrameClasses[int(slot)]);
}

void registerFrameButton(const QString &opens, std::function<void()> action)
{
    reg().frameButtons.insert(opens, std::move(action));
}

std::function<void()> frameButtonAction(const QString &opens)
{
    // An unknown name yields an empty function, which the caller must test before calling, since
    // invoking it throws.
    return reg().frameButtons.value(opens);
}

void registerFrame(FrameSlot slot, FrameFactory factory)
{
    reg().frames[int(slot)] = std::move(factory);
}

FrameFactory frameFactory(FrameSlot slot)
{
    return reg().frames[int(slot)];
}

void registerScreen(const QString &formName, ScreenFactory factory)
{
    reg().screens.insert(formName, std::move(factory));
}

ScreenFactory screenFactory(const QString &formName)
{
    return reg().screens.value(formName);
}

void registerScreenRight(const QString &formName, int module, int item)
{
    // Indexing creates an empty list for a new screen, and the reference lets the append change it
    // in place. Registering (5, 7) twice for one screen leaves a single entry.
    QVector<ScreenRight> &list = reg().rights[formName];
    const ScreenRight r{module, item};
    if (!list.contains(r))
        list << r;
}

QVector<ScreenRight> screenRights(const QString &formName)
{
    return reg().rights.value(formName);
}

QStringList screenNames()
{
    // The keys come in the hash's arbitrary order; registeredScreens gives the same names sorted.
    return reg().screens.keys();
}

void registerDialog(const QString &name, std::function<void()> run)
{
    reg().dialogs.insert(name, std::move(run));
}

std::function<void()> dialogRunner(const QString &name)
{
    return reg().dialogs.value(name);
}

QStringList registeredScreens()
{
    QStringList names = reg().screens.keys();
    names.sort();
    return names;
}

QStringList registeredDialogs()
{
    QStringList names = reg().dialogs.keys();
    names.sort();
    return names;
}

QStringList registeredFrameButtons()
{
    QStringList names = reg().frameButtons.keys();
    names.sort();
    return names;
}

void setEnrolDialog(EnrolKind kind, FingerEnrolDialog *dialog)
{
    reg().enrol[int(kind)] = dialog;
}

FingerEnrolDialog *enrolDialog(EnrolKind kind)
{
    return reg().enrol[int(kind)];
}

} // namespace shell
