#pragma once
// The door terminal's screens. Pranagate calls registerGateScreens() once
// before its main window is made.

void registerGateScreens();
