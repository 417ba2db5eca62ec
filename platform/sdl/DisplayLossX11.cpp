#include "platform/sdl/DisplayLossX11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xmd.h>
#include <X11/Xproto.h>
// GLX's error numbers; its protocol header takes its types from Xmd.h.
#include <GL/glxproto.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/DisplayLoss.h"

namespace platform {
namespace {

// The program's window (0: none watched) on its connection, and the error
// handler installed before ours (SDL's, which ends in Xlib's default).
XID g_watchedWindow = 0;
Display* g_watchedDisplay = nullptr;
XErrorHandler g_previousErrorHandler = nullptr;
// GLX on the window's display, learnt when the window is watched (an error
// handler may ask the server nothing): its request code, and the code of its
// first error, to which each GLX error adds its own number. 0: no GLX.
int g_glxRequest = 0;
int g_glxFirstError = 0;

// Room for the name of an error or a request, and for the whole line.
constexpr int kNameSize = 128;
constexpr int kTextSize = 320;
constexpr int kMapWaitSeconds = 10;  // the window manager's time to map the window
constexpr Uint32 kLookAgainMs = 10;  // how often the wait asks whether it is mapped

const char* NameOf(Display* display) { return display != nullptr ? DisplayString(display) : ""; }

// Xlib calls this once the connection is broken; it must not return (Xlib
// would call exit() after it).
int OnXConnectionLost(Display* display) { EndAfterDisplayLoss(NameOf(display)); }

// The errors that mean the window is no more: every request about a window
// that has gone fails with one of them (GLX's own for the GL calls on it).
bool MeansTheWindowIsGone(int code) {
  if (code == BadWindow || code == BadDrawable) return true;
  return g_glxFirstError != 0 && (code == g_glxFirstError + GLXBadDrawable || code == g_glxFirstError + GLXBadWindow);
}

// "X error BadMatch (8) on request X_SetInputFocus (42)": the error's name
// and code, and the request's (major.minor for an extension's). The names
// come from XGetErrorText and the error database, which Xlib's own default
// report reads at this very point: neither sends the server a request.
void DescribeError(Display* display, const XErrorEvent& error, char* text, size_t size) {
  char name[kNameSize] = "";
  XGetErrorText(display, error.error_code, name, sizeof name);
  // "BadMatch (invalid parameter attributes)": the name is the first word;
  // a code Xlib knows no name for comes back as its number alone.
  name[std::strcspn(name, " ")] = '\0';
  if (name[0] >= '0' && name[0] <= '9') name[0] = '\0';

  // The database knows core requests by their code and an extension's as
  // "<extension>.<minor>"; of the extensions only GLX is known here.
  const bool core = error.request_code < 128;
  char key[kNameSize] = "";
  if (core) std::snprintf(key, sizeof key, "%d", error.request_code);
  if (!core && error.request_code == g_glxRequest) std::snprintf(key, sizeof key, "GLX.%d", error.minor_code);
  char request[kNameSize] = "";
  if (key[0] != '\0') XGetErrorDatabaseText(display, "XRequest", key, core ? "" : key, request, sizeof request);
  char codes[kNameSize];
  std::snprintf(codes, sizeof codes, core ? "%d" : "%d.%d", error.request_code, error.minor_code);

  int written = name[0] != '\0' ? std::snprintf(text, size, "X error %s (%d)", name, error.error_code)
                                : std::snprintf(text, size, "X error %d", error.error_code);
  if (written < 0 || static_cast<size_t>(written) >= size) return;
  const bool named = request[0] != '\0';
  std::snprintf(text + written, size - written, named ? " on request %s (%s)" : " on request %s",
                named ? request : codes, codes);
}

// A window destroyed by another program is first met as an error about it:
// SDL reads a property of it while it pumps events, a swap or a GL call
// draws to it. Every request about a window that is gone fails, whichever
// comes first, so the error is where the loss is seen wherever it happens
// (an event telling of it would reach the loop only after SDL had already
// met the error). Any other error about the window (a request it refused
// while it stands) would end the program through Xlib's exit() all the
// same: it ends it here, named for what it is. An error handler may make no
// request; neither the description nor the end makes one.
int OnXError(Display* display, XErrorEvent* error) {
  if (g_watchedWindow != 0 && error != nullptr && error->resourceid == g_watchedWindow) {
    if (MeansTheWindowIsGone(error->error_code)) EndAfterDisplayLoss(NameOf(display), DisplayLoss::Window);
    char text[kTextSize] = "";
    DescribeError(display, *error, text, sizeof text);
    EndAfterDisplayLoss(NameOf(display), DisplayLoss::WindowError, text);
  }
  return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

void WatchForDisplayLoss() {
  if (!OnX11()) return;
  XSetIOErrorHandler(&OnXConnectionLost);
  // SDL installs its own handler when its video starts (and puts back the
  // one before it when it stops): ours goes in front of it, never twice.
  const XErrorHandler previous = XSetErrorHandler(&OnXError);
  if (previous != &OnXError) g_previousErrorHandler = previous;
}

void WatchWindowForDestruction(SDL_Window* window) {
  g_watchedWindow = 0;
  g_glxRequest = 0;
  g_glxFirstError = 0;
  if (window == nullptr || !OnX11()) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  int firstEvent = 0;
  if (XQueryExtension(info.info.x11.display, "GLX", &g_glxRequest, &firstEvent, &g_glxFirstError) == False) {
    g_glxRequest = 0;
    g_glxFirstError = 0;
  }
  g_watchedWindow = info.info.x11.window;
  g_watchedDisplay = info.info.x11.display;
}

bool MapWatchedWindow(bool wait) {
  if (g_watchedWindow == 0) return true;
  XMapRaised(g_watchedDisplay, g_watchedWindow);
  const Uint64 due = SDL_GetTicks64() + kMapWaitSeconds * 1000;
  // Asked of the server, so that no event is taken from SDL's queue.
  XWindowAttributes attributes;
  while (XGetWindowAttributes(g_watchedDisplay, g_watchedWindow, &attributes) == 0 ||
         attributes.map_state == IsUnmapped) {
    if (!wait) return false;
    if (SDL_GetTicks64() >= due) {
      const std::string late = "The window manager has not shown the window after " + std::to_string(kMapWaitSeconds);
      DebugOutput((late + " s: playing on, it shows once mapped.\n").c_str(), Severity::Warning);
      return false;
    }
    SDL_Delay(kLookAgainMs);
  }
  return true;
}

}  // namespace platform
