#pragma once
// The windows the widget-free libraries show, which they reach through the
// shell's hooks (core/public/ShellHooks.h): the call path's waiting window,
// the text-message send dialog, the check-in ticket.

namespace shell {

// Fills those hooks. Both programs call it as they set up the application
// (setUpApplication); a test that looks for one of those windows calls it
// itself.
void wireScreenHooks();

} // namespace shell
