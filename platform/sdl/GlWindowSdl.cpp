// The window and GL context over SDL2.

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/GlWindow.h"
#include "platform/sdl/DisplayLossX11.h"
#include "platform/sdl/ScreenHeads.h"
#include "platform/sdl/SdlInputState.h"
#include "platform/sdl/SdlStart.h"

namespace platform {
namespace {

constexpr int kPreferredDepthBits = 24;
constexpr int kFallbackDepthBits = 16;
// SDL makes no window with a longer side (some platforms fail on larger ones).
constexpr int kLargestWindowSide = 16384;

// Event filter keeping everything but the size changes of the window whose id
// userdata points at.
int IsNotSizeOf(void* userdata, SDL_Event* event) {
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != *static_cast<const Uint32*>(userdata)) return 1;
  return event->window.event != SDL_WINDOWEVENT_SIZE_CHANGED && event->window.event != SDL_WINDOWEVENT_RESIZED;
}

void RequestContextAttributes(int depthBits) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // Share display lists only with a context that is alive and current at
  // creation; a context destroyed by an earlier display change is never
  // named as a partner.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, SDL_GL_GetCurrentContext() ? 1 : 0);
}

int BitsPerPixel(Uint32 format) { return SDL_BYTESPERPIXEL(format) * 8; }

// Drivers that draw where nobody can see. SDL falls back to them when no
// display answers; a player would then get a program running with no window.
bool ShowsNothing(const char* driver) {
  const auto is = [driver](const char* hidden) { return SDL_strcasecmp(driver, hidden) == 0; };
  return is("offscreen") || is("dummy") || is("evdev");
}

// True when SDL_VIDEODRIVER asks for the driver by name (tests draw offscreen).
bool AskedForByName(const char* driver) {
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  return wanted != nullptr && SDL_strcasestr(wanted, driver) != nullptr;
}

// What the player needs to know when no display can be opened, with SDL's
// own reason when it gave one (a display that is there but refused the
// connection is told apart from one that is not there at all).
std::string NoDisplayText() {
  const char* name = SDL_getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') name = SDL_getenv("WAYLAND_DISPLAY");
  std::string text = name != nullptr && name[0] != '\0' ? std::string("no display answers at \"") + name + "\""
                                                        : "no display is named (DISPLAY and WAYLAND_DISPLAY are empty)";
  const char* reason = SDL_GetError();
  if (reason != nullptr && reason[0] != '\0') text += std::string(" (") + reason + ")";
  return text;
}

// The video subsystem (the connection to the display) is started once and
// kept while the window object lives: closing and opening the window again
// for a display change makes a new window and context on the same
// connection instead of connecting to the display anew each time.
class SdlGlWindow final : public GlWindow {
 public:
  ~SdlGlWindow() override {
    Close();
    StopVideo();
  }

  bool Open(const GlWindowConfig& config) override {
    Close();
    error_ = GlWindowError::None;
    errorText_.clear();
    SDL_ClearError();
    if (!StartVideo()) return Fail(GlWindowError::VideoUnavailable, NoDisplayText());
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && ShowsNothing(driver) && !AskedForByName(driver)) {
      // Not a display a player sees: let go of it, so nothing keeps it.
      StopVideo();
      return Fail(GlWindowError::VideoUnavailable, NoDisplayText());
    }
    WatchForDisplayLoss();
    // Neither the screen saver nor the monitor's power saving may start
    // while the program runs.
    SDL_DisableScreenSaver();

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // Some visuals offer no 24-bit depth buffer: the window, then its context, try 16 before giving up.
    for (const int depthBits : {kPreferredDepthBits, kFallbackDepthBits}) {
      if (context_) break;
      RequestContextAttributes(depthBits);
      if (!window_) {
        window_ = SDL_CreateWindow(config.title.c_str(), config.left, config.top, config.width, config.height, flags);
        WatchWindowForDestruction(window_);
      }
      if (window_) context_ = SDL_GL_CreateContext(window_);
    }
    // Refused for its size, the window may still be made at another one;
    // any other refusal is the driver's.
    const bool tooLarge = config.width > kLargestWindowSide || config.height > kLargestWindowSide;
    if (!window_) return Fail(tooLarge ? GlWindowError::SizeRefused : GlWindowError::CreateWindow);
    if (!context_) return Fail(GlWindowError::CreateContext);
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return Fail(GlWindowError::MakeCurrent);

    SDL_GL_SetSwapInterval(1);
    SDL_ShowCursor(config.showCursor ? SDL_ENABLE : SDL_DISABLE);
    if (!config.hidden) Show();
    // A freshly raised window owns the keyboard until the system says otherwise.
    SetSdlInputFocus(true);
    return true;
  }

  void Close() override {
    if (context_) {
      if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
    }
    if (window_) {
      // From here on the window goes by our own hand: an error about it is no loss.
      WatchWindowForDestruction(nullptr);
      // Once a window has shown (SDL saw its map in its events), the next map is waited for again.
      if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0) mapHeld_ = false;
      Uint32 id = SDL_GetWindowID(window_);
      SDL_DestroyWindow(window_);
      window_ = nullptr;
      // A size the window that went reported, not yet read, says nothing of
      // the next one's: the program would take it for the new window's.
      SDL_FilterEvents(&IsNotSizeOf, &id);
    }
  }

  bool IsOpen() const override { return window_ && context_; }
  bool HasGlContext() const override { return IsOpen(); }
  GlWindowError LastError() const override { return error_; }
  std::string LastErrorText() const override { return errorText_; }

  bool EnterFullscreen(int width, int height, int bitsPerPixel) override {
    if (!window_) return false;
    // Like a display-settings change, refuse a size the display does not list.
    const int display = WindowDisplay();
    if (display < 0) return false;
    SDL_DisplayMode chosen{};
    bool found = false;
    for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n && !found; ++i) {
      found = SDL_GetDisplayMode(display, i, &chosen) == 0 && chosen.w == width && chosen.h == height &&
              (bitsPerPixel <= 0 || BitsPerPixel(chosen.format) == bitsPerPixel);
    }
    if (!found) return false;
    const SDL_Rect place = Place();
    const bool hidden = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) != 0;
    KeepToItsHead(display);
    const bool switched = SDL_SetWindowDisplayMode(window_, &chosen) == 0 && Show() &&
                          SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    if (switched) return true;
    // The window goes back as it was, for a window instead: shown here for the
    // switch, it hides again, so no window of the chosen size stands behind the
    // box that follows; one whose map the window manager has yet to serve shows
    // once served, at its old place and size: SDL, taking it for hidden, hides nothing.
    if (hidden) SDL_HideWindow(window_);
    SDL_SetWindowSize(window_, place.w, place.h);
    SDL_SetWindowPosition(window_, place.x, place.y);
    return false;
  }

  bool EnterDesktopFullscreen() override {
    if (!window_) return false;
    // The window covers the screen at its current mode, so it takes that
    // mode's size: some drivers leave a desktop full-screen window at the
    // size it was made with, larger than the screen it covers.
    const int display = WindowDisplay();
    SDL_DisplayMode desktop;
    if (!KeepToItsHead(display) && display >= 0 && SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
      SDL_SetWindowSize(window_, desktop.w, desktop.h);
    }
    const bool shown = Show();
    return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 && shown;  // covers once shown
  }

  void LeaveFullscreen() override {
    if (window_) SDL_SetWindowFullscreen(window_, 0);
  }

  bool MakeCurrent() override {
    return IsOpen() && (SDL_GL_GetCurrentContext() == context_ || SDL_GL_MakeCurrent(window_, context_) == 0);
  }

  void ReleaseCurrent() override {
    if (videoStarted_) SDL_GL_MakeCurrent(window_, nullptr);
  }

  void SwapBuffers() override {
    if (window_) SDL_GL_SwapWindow(window_);
  }

  int RefreshRate() const override {
    SDL_DisplayMode mode;
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
    return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  }

  int DepthBits() const override {
    int bits = 0;
    if (IsOpen()) SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits);
    return bits;
  }

  void Move(int x, int y) override {
    if (window_) SDL_SetWindowPosition(window_, x, y);
  }

  bool GetPosition(int* x, int* y) const override {
    if (window_) SDL_GetWindowPosition(window_, x, y);
    return window_ != nullptr;
  }

  void GetDrawableSize(int* width, int* height) const override {
    *width = 0;
    *height = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, width, height);
  }

  bool GetWindowRoom(int left, int top, int width, int height, WindowRoom* room) override {
    if (!StartVideo()) return false;
    // The display the window is on (once open, where it is), as full screen
    // takes it.
    const int display = AreaOfWindow(DisplayBounds(), window_ ? Place() : SDL_Rect{left, top, width, height});
    SDL_Rect usable;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
      return false;
    RememberFrame();
    *room = {.display = display, .width = usable.w, .height = usable.h, .frame = frame_};
    return true;
  }

  int LargestWindowSide() const override { return kLargestWindowSide; }

  void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  void SetTitle(const std::string& title) override {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
  }

  std::vector<DisplayDevice> EnumerateDisplays() override {
    std::vector<DisplayDevice> devices;
    // Listed before the window opens: the connection made here is the one
    // the window then uses.
    if (!StartVideo()) return devices;
    for (int d = 0, count = SDL_GetNumVideoDisplays(); d < count; ++d) {
      const char* name = SDL_GetDisplayName(d);
      DisplayDevice device{.name = "Display " + std::to_string(d), .description = name ? name : "", .modes = {}};
      for (int m = 0, n = SDL_GetNumDisplayModes(d); m < n; ++m) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(d, m, &mode) != 0) continue;
        device.modes.push_back({BitsPerPixel(mode.format), mode.w, mode.h, mode.refresh_rate});
      }
      devices.push_back(std::move(device));
    }
    return devices;
  }

 private:
  // Shows a window (each opens hidden) once mapped, raised to take the
  // keyboard; false while unseen. SDL switches a hidden window to full
  // screen only once it shows, where a failure would go untold: it shows first.
  bool Show() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0) return true;
    mapHeld_ = !MapWatchedWindow(!mapHeld_);
    if (mapHeld_) return false;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    return true;
  }

  bool StartVideo() {
    if (!videoStarted_) videoStarted_ = StartSdlSubSystem(SDL_INIT_VIDEO);
    return videoStarted_;
  }

  void StopVideo() {
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
  }

  // Where the open window is, and its size.
  SDL_Rect Place() const {
    SDL_Rect place{};
    SDL_GetWindowPosition(window_, &place.x, &place.y);
    SDL_GetWindowSize(window_, &place.w, &place.h);
    return place;
  }

  // The display the open window is on: the largest that holds its centre.
  // Where displays overlap (a laptop's screen cloned to a smaller
  // projector), SDL takes the first.
  int WindowDisplay() const { return AreaOfWindow(DisplayBounds(), Place()); }

  // Full screen goes to the head of the display whose modes were searched.
  // Where heads overlap, SDL and the window manager may each take another
  // one that holds the window too, and the full screen would come out at
  // that head's size: the window first goes where its head alone holds it
  // (a part in its middle, leaving room for a frame). Nothing moves where
  // no head is the display's, or where others cover all of it. True when
  // the window moved.
  bool KeepToItsHead(int display) {
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    const SDL_Rect place = Place();
    const std::vector<SDL_Rect> heads = WindowManagerHeads(window_);
    const auto isTheDisplays = [&bounds](const SDL_Rect& head) { return SDL_RectEquals(&head, &bounds) == SDL_TRUE; };
    const auto found = std::ranges::find_if(heads, isTheDisplays);
    const int head = static_cast<int>(found - heads.begin());
    bool shared = false;
    for (int i = 0; i < static_cast<int>(heads.size()); ++i)
      shared = shared || (i != head && SDL_HasIntersection(&heads[i], &place) == SDL_TRUE);
    SDL_Rect part;
    if (found == heads.end() || !shared || !UncoveredPart(heads, head, &part)) return false;
    SDL_SetWindowSize(window_, std::max(part.w / 2, 1), std::max(part.h / 2, 1));
    SDL_SetWindowPosition(window_, part.x + part.w / 4, part.y + part.h / 4);
    return true;
  }

  // The open window's frame, when the window manager has told it; later
  // windows are judged with it before they open. A window covering the
  // screen has none to tell.
  void RememberFrame() {
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
    // The window manager tells the frame in an event of its own, which may
    // still wait to be read.
    SDL_PumpEvents();
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return;
    if (frame.top > 0 || frame.left > 0 || frame.bottom > 0 || frame.right > 0) frame_ = frame;
  }

  bool Fail(GlWindowError error, std::string text = SDL_GetError()) {
    error_ = error;
    errorText_ = std::move(text);
    Close();
    return false;
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  WindowFrame frame_;  // the last frame a window of ours had; none until one is known
  bool videoStarted_ = false;
  bool mapHeld_ = false;  // a map was held past the wait and no window shown since: none is waited for
  GlWindowError error_ = GlWindowError::None;
  std::string errorText_;
};

}  // namespace

std::unique_ptr<GlWindow> CreateSdlGlWindow() { return std::make_unique<SdlGlWindow>(); }

void* GetGlProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

bool IsGlExtensionSupported(const char* name) { return SDL_GL_ExtensionSupported(name) == SDL_TRUE; }

}  // namespace platform
