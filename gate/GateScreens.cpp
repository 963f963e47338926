#include "gate/gate.h"

#include "gate/GateLogic.h"

void registerGateScreens()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The shared check chain runs under the door's profile in this program.
    gate::UseDoorProfile();
}
