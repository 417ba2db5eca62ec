#pragma once
// The program's one window with its OpenGL context: size and colour depth,
// full-screen switching, the display devices and their modes, the viewport,
// the projection parameters, the clear colour, and the 2D overlay that maps
// an 800 x 600 canvas (origin top left, y down) onto the window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Rect.h"
#include "engine/foundation/String.h"
#include "engine/foundation/Vector3.h"
#include "platform/GlWindow.h"

// What the graphics layer plugs into the display: the GL back end's start and
// stop, and the render-state word the overlay saves, replaces and restores.
struct DisplayHooks {
  void (*startGl)() = nullptr;
  void (*stopGl)() = nullptr;
  uint32_t (*getRenderState)() = nullptr;
  uint32_t (*setRenderState)(uint32_t word) = nullptr;
};

class CDisplay {
 public:
  // State bits.
  static constexpr uint32_t kCreated = 0x01;
  static constexpr uint32_t kFirstCreation = 0x02;
  static constexpr uint32_t kFullscreen = 0x04;
  static constexpr uint32_t kOverlay = 0x08;
  static constexpr uint32_t kSized = 0x10;
  static constexpr uint32_t kChangePending = 0x20;
  static constexpr uint32_t kCursor = 0x40;

  static constexpr float kDefaultFov = 45.0f;
  static constexpr float kDefaultNear = 1.0f;
  static constexpr float kMaxFar = 1500.0f;
  static constexpr int kFallbackSide = 128;
  static constexpr int kFallbackDepth = 16;
  static constexpr float kCanvasWidth = 800.0f;
  static constexpr float kCanvasHeight = 600.0f;
  static constexpr uint32_t kOverlayRenderState = 0x2104;
  static constexpr int kMaxFramesPerSecond = 60;

  // The window made when the one asked for cannot be: a plain window of
  // the default size.
  static constexpr int kDefaultWidth = 800;
  static constexpr int kDefaultHeight = 600;

  // A window the display could not make at the size asked for, and why (the
  // system's words where it gave them).
  struct RefusedWindow {
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    std::string reason;
  };

  // A window made smaller than the chosen size, because with its frame it
  // would not have fitted in the part of the screen left for windows.
  struct FittedWindow {
    int chosenWidth = 0;
    int chosenHeight = 0;
    platform::WindowRoom room;  // where it was judged
    int width = 0;              // the window made
    int height = 0;
    bool operator==(const FittedWindow&) const = default;
  };

  struct Mode {
    uint8_t bitsPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t refreshRate = 0;
  };
  struct Device {
    int32_t number = 0;
    String name;
    String description;
    std::vector<Mode> modes;
  };

  // A display over the given window back-end (the SDL one when null).
  explicit CDisplay(std::unique_ptr<platform::GlWindow> window = nullptr);
  virtual ~CDisplay();
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;

  // Opens the window and context at the chosen size. A window that waits
  // for full screen stays unseen until it covers the screen, or until the
  // box of a refused full screen is answered. A window that would
  // reach past the part of the screen left for windows, frame included
  // (windowed, or once a refused full screen's box takes a window instead),
  // is made at a size that fits, kept for TakeFittedWindow; the chosen size
  // stays for the next window and full screen. A size the display cannot
  // make at all is replaced by the default window, 800 x 600 and windowed,
  // and the refusal is kept for TakeRefusedWindow. False (after a message
  // box) on any other failure, and when the default window cannot be made
  // either; the size and mode asked for then stay as they were.
  bool CreateGLWindow();
  // True once after a creation that fell back to the default window: what
  // was asked for and refused.
  bool TakeRefusedWindow(RefusedWindow* refused);
  // True once after a creation that made the window smaller than chosen.
  bool TakeFittedWindow(FittedWindow* fitted);
  // True once after the player answered Yes at the box of a refused full
  // screen (pressed, or scripted): they took a window instead. A Yes taken
  // for them (the box could not be shown) gives the window for this run
  // only, and is not told here.
  bool TakeWindowChosenAtBox();
  // Stops the GL back end and destroys the context and the window.
  void KillGLWindow();
  // Rebuilds the window: clears change pending, kills the old window unless
  // none was made yet, then creates the new one.
  bool Recreate();

  // Corrects invalid sizes, depths and projection values, sets the viewport
  // over the whole window and chooses the closest display mode.
  void Resize();
  // The size the window has now (the one the window manager told); the
  // chosen size stays. A side that is not positive (a minimised window) is
  // not stored.
  void SetSize(int width, int height);
  // A size the player chose (the console, the settings): it becomes the
  // chosen size and the window's. A side that is not positive keeps the
  // chosen one.
  void ChooseSize(int width, int height);
  // The size the player chose, which every new window and full screen are
  // made at. Only a choice changes it (ChooseSize, SelectMode, Configure),
  // or a size no window can have (the default window replaces it): never
  // the size a window came out at, however the display, the window manager
  // or a fit made it.
  int GetChosenWidth() const { return chosenWidth_; }
  int GetChosenHeight() const { return chosenHeight_; }
  // Takes the size the open window really has (full screen refused, a window
  // larger than the screen, a resize the window manager made) when it
  // differs from the display's: viewport, overlay and aspect then follow it.
  // True when the size changed.
  bool FollowWindowSize();
  // Takes the start-up values as the settings hold them, the size as the
  // chosen one (Resize corrects them).
  void Configure(const String& title, int width, int height, int depth, bool fullscreen);
  // Takes the mode's size, as the chosen one, and its depth from the
  // current device's list.
  void SelectMode(int index);
  void SetFullscreen(bool fullscreen);
  void SetDepth(int bits);
  void SetClearColour(const float rgba[4]);
  void SetWindowPosition(int x, int y, bool move);
  bool GetWindowPosition(int* x, int* y) const;
  void SetTitle(const String& title);
  void SetCurrentDevice(int index) { currentDevice_ = index; }
  // The current device's mode at index when it matches every non-zero value
  // and the display's refresh rate; null otherwise.
  const Mode* FindMode(int index, int bitsPerPixel, int width, int height) const;
  // Chooses the current device's mode closest to the chosen size and the
  // display's depth: the widest no wider than it, of about its shape, never
  // deeper, and only at the display's refresh rate; selected mode -1 when
  // none is (a size smaller than every mode, or of a shape none has).
  void FindClosestMode();
  // The current device's mode at the display's refresh rate, no deeper than
  // its depth, whose sides differ least from the chosen size (the width's
  // and the height's differences added, whether the mode is larger or
  // smaller; of equals the deepest, then the first); -1 when none is. Where
  // no closest mode was chosen, the Visuals page steps from this one.
  int NearestMode() const;
  String GetDeviceName(int index) const;
  int GetModeCount() const;

  // Presents a frame still open, then clears colour, depth and stencil.
  void BeginFrame();
  // Finishes and presents the frame; never more than 60 frames a second.
  void Present();
  // Pushes the 800 x 600 overlay projection with a scissor box (the whole
  // window when rect is null; rect in canvas units).
  void BeginOrtho2D(const Rect* rect);
  void EndOrtho2D();
  // Viewport over the whole window, or over a canvas rectangle.
  void ApplyViewport();
  void ApplyViewportRect(const Rect& rect);
  // View-space direction (z = -1) through a window pixel.
  void ScreenToViewDirection(Vector3* out, int x, int y) const;
  // Leaves no context current.
  void ReleaseContext();

  // Plugs the graphics layer in (see DisplayHooks).
  static void SetHooks(const DisplayHooks& hooks);

  // Enumerates the display devices and modes into the device list (logged).
  void EnumerateDevices();
  // Replaces the device list (tests, and tools that list modes themselves).
  void SetDevices(std::vector<Device> devices);
  const std::vector<Device>& GetDevices() const { return devices_; }
  int GetCurrentDevice() const { return currentDevice_; }
  int GetSelectedMode() const { return selectedMode_; }

  uint32_t GetState() const { return state_; }
  bool HasState(uint32_t bits) const { return (state_ & bits) == bits; }
  void SetState(uint32_t bits) { state_ |= bits; }
  void ClearState(uint32_t bits) { state_ &= ~bits; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetDepth() const { return depth_; }
  float GetInverseAspect() const { return inverseAspect_; }
  const Vector3& GetViewportSize() const { return viewport_; }
  int GetRefreshRate() const { return refreshRate_; }
  void SetRefreshRate(int hz) { refreshRate_ = hz; }
  const float* GetClearColour() const { return clearColour_; }
  uint32_t GetFrameCounter() const { return frameCounter_; }
  bool IsFrameBegun() const { return flags[2]; }
  const String& GetTitle() const { return title_; }
  platform::GlWindow* GetWindow() const { return window_.get(); }
  // True while a window with a live GL context exists.
  bool HasContext() const { return window_->HasGlContext(); }

  // Projection parameters (degrees, world units); Resize corrects them.
  float fov = kDefaultFov;
  float farPlane = kMaxFar;
  float nearPlane = kDefaultNear;
  // Renderer flags kept with the display; the third is "frame begun".
  bool flags[5] = {false, false, false, false, false};

 private:
  void ApplyGlDefaults();
  void SwapAndPace();
  void ScissorFromCanvas(const Rect& rect);
  bool FailCreation(const char* text);
  // Opens the window as configured; where the size cannot be made, the
  // default window instead.
  bool OpenWindow(platform::GlWindowConfig& config);
  // Opens the window; windowed, at a size that fits on the screen with its
  // frame, judged again once the window has opened and told its frame.
  bool OpenFittingWindow(platform::GlWindowConfig& config);
  // Opens the default window in place of the one refused, and keeps the
  // refusal for TakeRefusedWindow. False when even it cannot be made.
  bool OpenDefaultWindow(platform::GlWindowConfig& config, RefusedWindow refused);
  // The window asked for (its size and mode) and why it was not made.
  RefusedWindow Refusal(std::string reason) const;
  // When a window of the configured size would reach past the part of the
  // screen left for windows, frame included: makes the configuration (and
  // the display's size) one that fits, keeps the fit for TakeFittedWindow
  // and returns true. False when it fits or the display cannot tell.
  bool FitInRoom(platform::GlWindowConfig& config);
  // The size for a window of the chosen size in a room it does not fit: the
  // largest of the room display's modes that fits with the frame, else the
  // room itself less the frame; never larger than the chosen size.
  void SizeForRoom(const platform::WindowRoom& room, int* width, int* height) const;

  Vector3 viewport_;
  int left_ = 0;
  int top_ = 0;
  int height_ = 600;
  int width_ = 800;
  int depth_ = 32;
  float inverseAspect_ = 0.75f;
  int refreshRate_ = 0;
  // The size the player chose; the window has it unless a refused full
  // screen covers the desktop, the window was made smaller to fit, or the
  // window manager gave it another.
  int chosenWidth_ = 800;
  int chosenHeight_ = 600;
  // The window being made was made smaller to fit.
  bool fitted_ = false;
  uint32_t frameCounter_ = 0;
  uint32_t state_ = kFirstCreation;
  String title_{"Test"};
  String className_{"Vyre"};
  float clearColour_[4] = {0.0f, 0.0f, 0.25f, 1.0f};
  uint32_t savedRenderState_ = 0;
  uint64_t lastSwapCounter_ = 0;
  bool windowRefused_ = false;
  RefusedWindow refusedWindow_;
  bool windowFitted_ = false;
  FittedWindow fittedWindow_;
  bool windowChosenAtBox_ = false;
  std::unique_ptr<platform::GlWindow> window_;
  std::vector<Device> devices_;
  int currentDevice_ = -1;
  int selectedMode_ = -1;
};

// The display, built on first use (registers the "FOV" console variable).
CDisplay* GetDisplay();
// Free-function forms used by the engine's start-up and frame.
bool CreateGLWindow(CDisplay* display);
void KillGLWindow(CDisplay* display);
