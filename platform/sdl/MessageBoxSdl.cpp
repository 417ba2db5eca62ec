// SDL's message box, shown in the box process (see MessageBoxProcess.h).

#include <SDL2/SDL.h>

#include "platform/MessageBoxProcess.h"

namespace platform {

char ShowBoxHere(const BoxRequest& request) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (request.icon == MessageBoxIcon::Exclamation) flags = SDL_MESSAGEBOX_WARNING;
  if (request.icon == MessageBoxIcon::Error) flags = SDL_MESSAGEBOX_ERROR;
  const SDL_MessageBoxButtonData okButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
  SDL_MessageBoxData data{};
  data.flags = flags;
  data.title = request.title.c_str();
  data.message = request.text.c_str();
  if (request.buttons == MessageBoxButtons::YesNo) {
    data.numbuttons = 2;
    data.buttons = yesNoButtons;
  } else {
    data.numbuttons = 1;
    data.buttons = okButtons;
  }
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) return kBoxNotShown;
  // Closed by the window manager, the box says -1: no button, as Escape.
  if (request.buttons == MessageBoxButtons::Ok) return kBoxPressedOk;
  return pressed == 1 ? kBoxPressedYes : kBoxPressedNo;
}

}  // namespace platform
