// SDL's message box, shown in the box process (see MessageBoxProcess.h).

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "platform/MessageBoxProcess.h"

namespace platform {
namespace {

// SDL's X11 box writes in a core font of this kind (medium, upright, of
// normal width): a server with none of them (Xvfb -fp built-ins) shows no box.
constexpr char kBoxFontKind[] = "-*-*-medium-r-normal--*-*-*-*-*-*-*-*";

// Why SDL showed no box, as far as X tells: SDL's own error names only the
// last of the ways it tried (zenity, on a desktop without Wayland).
std::string WhyNoBoxOnX() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || wayland[0] == '\0') return "no display is named (DISPLAY and WAYLAND_DISPLAY are empty)";
    return std::string("no X display is named, and on Wayland: ") + SDL_GetError();
  }
  const std::string quoted = std::string("\"") + name + "\"";
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return "no X display answers at " + quoted;
  int count = 0;
  char** fonts = XListFonts(display, kBoxFontKind, 1, &count);
  if (fonts != nullptr) XFreeFontNames(fonts);
  XCloseDisplay(display);
  if (count == 0) return "the X server at " + quoted + " has none of the core fonts the box is written in";
  return "SDL could not draw it on the X server at " + quoted + " (" + SDL_GetError() + ")";
}

}  // namespace

char ShowBoxHere(const BoxRequest& request, std::string* whyNotShown) {
  const SDL_MessageBoxButtonData okButtons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  const SDL_MessageBoxButtonData yesNoButtons[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  if (request.icon == MessageBoxIcon::Exclamation) data.flags = SDL_MESSAGEBOX_WARNING;
  if (request.icon == MessageBoxIcon::Error) data.flags = SDL_MESSAGEBOX_ERROR;
  data.title = request.title.c_str();
  data.message = request.text.c_str();
  const bool yesNo = request.buttons == MessageBoxButtons::YesNo;
  data.numbuttons = yesNo ? 2 : 1;
  data.buttons = yesNo ? yesNoButtons : okButtons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    *whyNotShown = WhyNoBoxOnX();
    return kBoxNotShown;
  }
  // Closed by the window manager, the box says -1: no button, as Escape.
  if (request.buttons == MessageBoxButtons::Ok) return kBoxPressedOk;
  return pressed == 1 ? kBoxPressedYes : kBoxPressedNo;
}

}  // namespace platform
