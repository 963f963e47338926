#pragma once
// The name every saving call is made under. A save whose reply the link
// lost, made again, must carry the request ids of the first try so that
// the server answers it from its record instead of booking it twice; and a
// different save must never carry them, or it would be answered from the
// old record and reported saved without being booked. So the call path
// takes the save's name at the call: Exec_SQL(sql, Saving(caption)), or a
// Saving that lives around the calls of one save (several statements, a
// business method in a CallServer lambda), and gives each call its kept id
// (SameSave, keptSave in core/net/CallPath.h).
//
// A saving method sent with no Saving open on the thread is not sent: the
// call fails with "本地提示：" and kUnnamedSaveText (and stops a test run,
// which sets PRANA_TEST, at once). Exempt without a name: the operator's
// sign-in (czydl) and the question what became of a save (Settle_Request),
// which the contract counts as no saving call (methods::isSaving), and the
// saves of background work (Saving::background()).

#include "core/net/CallPath.h"

#include <QString>
#include <optional>

class Saving {
public:
    // The save the operator reads as `caption` ("会员C01签到"), also its key:
    // the caption must tell it apart from every other save, so it names the
    // member or item where there is one.
    explicit Saving(const QString &caption);
    // The save of `caption` kept under `key`, for a save that the caption
    // does not tell apart ("join" before the card number exists, the
    // fingerprint of one finger) or that the screen looks up by its key.
    Saving(const QString &caption, const QString &key);
    // A save the screen holds itself (the check-in's, kept per member).
    explicit Saving(RepeatableSave &save);
    // Saves that no operator makes again and that nobody is told of: the
    // text messages' log and marks, written after the message went out,
    // from the sending workers or the screen that sent it. Each call
    // carries a new id (which the call path's own repeat carries again);
    // inside another's Saving it is part of that save.
    static Saving background();

    Saving(const Saving &) = delete;
    Saving &operator=(const Saving &) = delete;
    ~Saving();

private:
    struct Background {};
    explicit Saving(Background);
    std::optional<SameSave> m_same;
    bool m_background = false;
};

namespace keptsaves {

// What a saving call sent with no Saving open fails with, after "本地提示：".
extern const QString kUnnamedSaveText;
// The connection's gate (RpcClient::setSavingGate): throws RpcError for a
// saving method sent where no Saving is open on this thread.
void checkNamed(const char *method);

} // namespace keptsaves
