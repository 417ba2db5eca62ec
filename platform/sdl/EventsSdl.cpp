// Window and system events from SDL's queue, and the quit signals' request
// as one Quit event before them.

#include <SDL2/SDL.h>

#include "platform/Events.h"
#include "platform/QuitSignals.h"

namespace platform {
namespace {

// The window's events the program reads, but a size change (read apart).
struct WindowEventType {
  Uint8 sdl;
  EventType type;
};
constexpr WindowEventType kWindowEventTypes[] = {
    {SDL_WINDOWEVENT_CLOSE, EventType::WindowClose},        {SDL_WINDOWEVENT_MINIMIZED, EventType::Minimised},
    {SDL_WINDOWEVENT_RESTORED, EventType::Restored},        {SDL_WINDOWEVENT_MAXIMIZED, EventType::Restored},
    {SDL_WINDOWEVENT_FOCUS_GAINED, EventType::FocusGained}, {SDL_WINDOWEVENT_FOCUS_LOST, EventType::FocusLost},
};

}  // namespace

void WaitForEvent(uint32_t timeoutMs) {
  if (QuitRequested()) return;
  // Without SDL's events there is nothing to wait on; the time passes all the same.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return SDL_Delay(timeoutMs);
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs));
}

bool PollEvent(Event* event) {
  SDL_Event sdl{};
  if (TakeQuitRequest()) sdl.type = SDL_QUIT;
  if (sdl.type != SDL_QUIT && !SDL_PollEvent(&sdl)) return false;
  *event = Event{};
  event->type = sdl.type == SDL_QUIT ? EventType::Quit : EventType::Other;
  if (sdl.type == SDL_MOUSEMOTION) {
    event->type = EventType::MouseMoved;
    event->x = sdl.motion.x;
    event->y = sdl.motion.y;
  }
  if (sdl.type == SDL_WINDOWEVENT) {
    for (const WindowEventType& known : kWindowEventTypes) {
      if (known.sdl == sdl.window.event) event->type = known.type;
    }
    // A minimised window reports no usable size; keep the last one.
    if (sdl.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sdl.window.data1 > 0 && sdl.window.data2 > 0) {
      event->type = EventType::Resized;
      event->width = sdl.window.data1;
      event->height = sdl.window.data2;
    }
  }
  return true;
}

}  // namespace platform
