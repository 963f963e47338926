#pragma once

// The wait cursor for as long as the object lives: the one way a screen
// shows that it is busy (the call path puts it up for every server call
// too). Made on any thread; the cursor itself changes on the UI thread, and
// nothing happens where the program runs without a window system.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
