#include "platform/sdl/SdlStart.h"

namespace platform {

bool StartSdlSubSystem(Uint32 flags) {
  // Read when the event subsystem first starts, which every other one does.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(flags) == 0;
}

}  // namespace platform
