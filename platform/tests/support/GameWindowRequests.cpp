/*
 * Unmaps the X window behind the current GL context's SDL window and asks for its focus, on SDL's
 * own connection.
 */
#include "platform/tests/support/GameWindowRequests.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform {

bool FocusTheCurrentWindowUnmapped() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (window == nullptr) return false;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XUnmapWindow(display, info.info.x11.window);
  XSetInputFocus(display, info.info.x11.window, RevertToParent, CurrentTime);
  // Without the sync, the focus request could still sit in Xlib's buffer, and its error would come
  // only after the return.
  XSync(display, False);
  return true;
}

}  // namespace platform
