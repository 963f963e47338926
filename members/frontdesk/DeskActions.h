#pragma once
// The front desk's actions on the shown member as one table of data: the
// control, the permission item of Qx_Hyxf, what must hold (a member shown,
// the member usable, a current row of a list, a further condition), the
// refusal shown otherwise, the step that opens the dialog or does the work,
// and what is refreshed after OK. registerDeskActions() (members.h) plugs
// every row with a step into the frame through frontdesk::registerButtonAction;
// a row whose dialog another part brings (the private lessons) gets its step
// from registerStep() and stays unplugged, its button disabled, until then.
//
// The long-term rental of a locker at the desk collects its rent and deposit
// by scan before Update_Ygcz; the payment is kept per member across failed
// saves, so that a retry books the same order number.

#include <QString>
#include <QStringList>
#include <QVector>

class DataSet;
class TF_Hyxf;

namespace deskactions {

// What is refreshed after the dialog closed with OK.
enum class Refresh {
    None,      // the step itself changed the list (a deleted row)
    Member,    // the member looked up again (or the panel cleared, by the settings)
    Balance,   // only the balance (read again) and the payment list
    Lessons,   // only the lesson page's lists: the packages and their uses
    // The lesson lists, then the balance and the payment list as Balance
    // does: a purchase paid from the stored value took it from the card.
    LessonsBalance,
};

// Opens the dialog or does the work; true when it ended with OK.
using Step = bool (*)(TF_Hyxf &);

struct Action {
    const char *control;   // the frame's object name
    int permission = 0;    // item of Qx_Hyxf; 0: none
    bool member = true;    // does nothing without a shown member
    // Non-empty: the member must be "可用", else this refusal.
    const char *unusable = nullptr;
    // The list whose current row the action works on (nullptr: none).
    DataSet TF_Hyxf::*row = nullptr;
    bool password = false; // the consumption password first
    // A further condition on the frame; an empty text lets the action go.
    QString (*condition)(const TF_Hyxf &) = nullptr;
    // nullptr: the step registered for the control (registerStep).
    Step run = nullptr;
    Refresh refresh = Refresh::Member;
};

// The table, in the frame's button order.
const QVector<Action> &actions();
const Action *find(const QString &control);
// The step of a table row without its own (the lessons register theirs);
// plugs the row into the frame.
void registerStep(const QString &control, Step run);
// The controls a step was registered for, sorted.
QStringList registeredSteps();

// Why an action does not go, in the order the guards are checked.
enum class Verdict { Go, Denied, NoMember, Refused, NoRow, NoPassword };
// The guards of `a` on the frame as it stands; shows the permission dialog
// or the refusal itself (a refusal also puts the focus into the search
// box). *refusal (optional) receives the refusal text.
Verdict guard(const Action &a, TF_Hyxf &f, QString *refusal = nullptr);
// Guards, then the step, then the refresh; true when the step ended with OK.
// A row without a step does nothing.
bool perform(const Action &a, TF_Hyxf &f);

} // namespace deskactions
