#pragma once
// Starting SDL's subsystems the program's way: SDL never installs signal
// handlers of its own. The quit signals are the program's (see
// platform/QuitSignals.h): SDL's would only act when its events are pumped,
// never while a message box waits, and would turn one Ctrl+C into a second
// quit.

#include <SDL2/SDL.h>

namespace platform {

// SDL_InitSubSystem with SDL's signal handling kept off; true when started.
bool StartSdlSubSystem(Uint32 flags);

}  // namespace platform
