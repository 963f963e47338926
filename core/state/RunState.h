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

class FingerprintEngine;
class QTreeWidgetItem;
struct TTree_NodeDate;

// How this program runs the shared check-in chain. The desk's by default.
struct CheckinProfile {
    bool checkPermission = true; // item 1 of Qx_Hyxf before anything else
    QString source;              // Sk_Bz of the packet; null = the desk's "后台"
};

// How this program signs an operator in. The desk's by default: the list
// with each operator's rights, the rights taken over and the sign-in
// registered on the server (czydl), whose note that the operator is signed
// in elsewhere too is shown. A program that checks no rights (the door)
// sets its own once at start: every column of Users, no rights, and the
// sign-in registered without that note, as the server saves nothing for a
// connection that has not signed in.
struct LoginProfile {
    bool rights = true;          // the list joins the rights; Set_Czy_Qx sets Qx
    bool showSignedInNote = true; // czydl's success text is shown
};

// The devices of this PC as the program uses them. Not touched by reset():
// they belong to the run, like the connection.
struct DeviceState {
    // The engine of the fingerprint reader, set by the program that makes
    // it (the desk's main window, the door's main) and cleared when it
    // goes; null while there is none. Not owned.
    FingerprintEngine *fingerprint = nullptr;
    // The open 4442 card reader and the status of its last library call
    // (IC4442::icdev and IC4442::st refer to these).
    int icdev = 0;
    short icStatus = 0;
};

class RunState
{
public:
    CheckinProfile checkin;
    LoginProfile login;
    // The refusal wording of the shared call wrappers; null = the call
    // path's default.
    QString wrapperRefusalPrefix;
    DeviceState devices;
    // The last node the category-tree fillers made and its record
    // (SystemCell::Node and SystemCell::P_Node refer to these).
    QTreeWidgetItem *treeNode = nullptr;
    TTree_NodeDate *treeRecord = nullptr;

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
