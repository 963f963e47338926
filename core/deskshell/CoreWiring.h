#pragma once
// Connects the shell's hooks to the parts of the client core that fill
// them: text-message log-in and birthday messages, the goods-class tree,
// the start-up housekeeping and the card reader. Called once by the desk
// before its main window is made (the door runs its own start).

void wireCoreHooks();
