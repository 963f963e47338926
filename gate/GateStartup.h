#pragma once
// The door terminal's start-up: the connection, its versions of the
// parameter and message-settings loading, and the server housekeeping.

#include <QString>
#include <functional>

namespace gate {

// Parameters of the studio, the base member query, the door switches of
// section xp and the operator list; then announces them
// (SystemParams::changed()), which the window follows. The door sets no
// date formats, starts no clock worker and loads no chart colours.
void Set_Setup();
// The message account and templates of SMS_SYS; the check-in message
// switch comes from section xp. No gateway log-in, no birthday timer.
void SMS_dl();
// The shared start sequence with the door's steps: connect (asking for the
// address until a connection opens), load, and run the housekeeping; false
// when the connection step gave up.
bool RunDoorStart(const std::function<void(const QString &)> &status = {});
// The shared splash over RunDoorStart, shown until the sequence ends: true
// when it got through its connection step.
bool ShowDoorSplash();

} // namespace gate
