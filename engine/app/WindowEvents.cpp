#include "engine/app/WindowEvents.h"

#include "engine/runtime/display/Display.h"

void HandleWindowEvent(const platform::Event& event, RunFlags& flags, CDisplay* display) {
  switch (event.type) {
    case platform::EventType::Quit:
    case platform::EventType::WindowClose:
      flags.quit = true;
      break;
    case platform::EventType::Minimised:
      flags.active = false;
      break;
    case platform::EventType::Restored:
      flags.active = true;
      break;
    case platform::EventType::Resized:
      // A 0 x 0 size is what a minimised window reports; the last real size
      // stays for the restore. The size is the window's, not the player's:
      // the window cannot be resized by hand, so every size it is told comes
      // from the display, the window manager or a fit, and the settings
      // keep the size chosen.
      if (display != nullptr && event.width > 0 && event.height > 0) display->SetSize(event.width, event.height);
      break;
    default:
      break;
  }
}
