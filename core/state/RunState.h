#pragma once
// How this program runs the shared routines, set once at start by a
// program that differs from the desk (the door), and work begun at the
// desk and not finished yet. Reached through appState().run(); the
// long-standing accessors (checkinProfile(), loginProfile(), the call
// path's wrapper wording) read and write it.

#include <QString>

#include <memory>
#include <typeindex>
#include <unordered_map>

// How this program runs the shared check-in chain. The desk's by default.
struct CheckinProfile {
    bool checkPermission = true; // item 1 of Qx_Hyxf before anything else
    QString source;              // Sk_Bz of the packet; null = the desk's "后台"
};

// How this program signs an operator in. The desk's by default: the list
// with each operator's rights, the rights taken over and the sign-in
// registered on the server (czydl). A program that checks no rights (the
// door) sets its own once at start: every column of Users, no rights, and
// nothing registered, so an operator signed in at a desk is not told so.
struct LoginProfile {
    bool rights = true;           // the list joins the rights; Set_Czy_Qx sets Qx
    bool registerOnServer = true; // czydl before the login state changes
};

class RunState
{
public:
    CheckinProfile checkin;
    LoginProfile login;
    // The refusal wording of the shared call wrappers; null = the call
    // path's default.
    QString wrapperRefusalPrefix;

    // Unfinished work a layer above this one keeps for the run (its own
    // type, made empty on first use), such as the scan payments collected
    // for lockers not yet booked.
    template <class T>
    T &kept()
    {
        std::shared_ptr<void> &slot = m_kept[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    // The desk's profiles, the default wording, nothing kept.
    void reset();

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_kept;
};
