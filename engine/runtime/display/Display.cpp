// Display values, their corrections and the choice of display mode.

#include "engine/runtime/display/Display.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/foundation/Log.h"
#include "engine/runtime/console/VariableRegistry.h"

namespace {

// Every hook stays null until SetHooks copies a set in; callers test each pointer before calling
// it.
DisplayHooks gHooks;

}  // namespace

void CDisplay::SetHooks(const DisplayHooks& hooks) { gHooks = hooks; }

CDisplay::CDisplay(std::unique_ptr<platform::GlWindow> window) : window_(std::move(window)) {
  // Every later use of window_ relies on it being non-null, which this fallback ensures.
  if (!window_) window_ = platform::CreateSdlGlWindow();
}

CDisplay::~CDisplay() = default;

void CDisplay::Resize() {
  if (width_ <= 0) width_ = kFallbackSide;
  if (height_ <= 0) height_ = kFallbackSide;
  // Any depth outside 1..32 falls back to 16.
  if (depth_ < 1 || depth_ > 32) depth_ = kFallbackDepth;
  if (nearPlane < kDefaultNear) nearPlane = kDefaultNear;
  // The far plane is checked after the near plane is raised to at least 1. With near 0.5 and far
  // 0.8, near becomes 1 and far becomes 1500.
  if (farPlane <= nearPlane || farPlane > kMaxFar) farPlane = kMaxFar;
  if (fov <= 0.0f) fov = kDefaultFov;

  // The chosen size takes the same correction: windows are made at it.
  if (chosenWidth_ <= 0) chosenWidth_ = kFallbackSide;
  if (chosenHeight_ <= 0) chosenHeight_ = kFallbackSide;

  state_ |= kSized;
  // width_ is positive after the corrections above, so this never divides by zero; 1024 x 768
  // gives 0.75.
  inverseAspect_ = static_cast<float>(height_) / static_cast<float>(width_);
  viewport_ = Vector3(static_cast<float>(width_), static_cast<float>(height_), 0.0f);
  // The viewport covers the client area from its corner: the window's screen
  // position has nothing to do with it.
  if (HasContext()) glViewport(0, 0, width_, height_);
  // Runs last, on the corrected chosen size, and replaces selectedMode_.
  FindClosestMode();
}

void CDisplay::SetSize(int width, int height) {
  // A minimised window reports 0 x 0; keep the last real size for the restore.
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
  Resize();
}

void CDisplay::ChooseSize(int width, int height) {
  if (width > 0) chosenWidth_ = width;
  if (height > 0) chosenHeight_ = height;
  // The chosen sides are passed on, so a side rejected above still sets the window to the kept
  // chosen one.
  SetSize(chosenWidth_, chosenHeight_);
}

bool CDisplay::FollowWindowSize() {
  if (!window_->IsOpen()) return false;
  int width = 0;
  int height = 0;
  window_->GetDrawableSize(&width, &height);
  // A minimised window has no drawable size worth following.
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return false;
  width_ = width;
  height_ = height;
  Resize();
  return true;
}

void CDisplay::Configure(const String& title, int width, int height, int depth, bool fullscreen) {
  SetTitle(title);
  depth_ = depth;
  width_ = chosenWidth_ = width;
  height_ = chosenHeight_ = height;
  // Compared before the flag is updated, so a change is marked pending only when the mode actually
  // switches.
  if (fullscreen != HasState(kFullscreen)) state_ |= kChangePending;
  Resize();
  if (fullscreen) {
    state_ |= kFullscreen;
  } else {
    state_ &= ~kFullscreen;
  }
}

void CDisplay::SelectMode(int index) {
  // The index is stored even when no device or mode matches. After a valid index, Resize reruns
  // FindClosestMode, which replaces it with that method's own pick for the new size.
  selectedMode_ = index;
  if (currentDevice_ < 0 || currentDevice_ >= static_cast<int>(devices_.size())) return;
  const std::vector<Mode>& modes = devices_[currentDevice_].modes;
  if (index < 0 || index >= static_cast<int>(modes.size())) return;
  width_ = chosenWidth_ = static_cast<int>(modes[index].width);
  height_ = chosenHeight_ = static_cast<int>(modes[index].height);
  depth_ = modes[index].bitsPerPixel;
  state_ |= kChangePending;
  Resize();
}

void CDisplay::SetFullscreen(bool fullscreen) {
  // Asking for the current state changes nothing and marks no change pending.
  if (fullscreen == HasState(kFullscreen)) return;
  if (fullscreen) {
    state_ |= kFullscreen;
  } else {
    state_ &= ~kFullscreen;
  }
  state_ |= kChangePending;
}

void CDisplay::SetDepth(int bits) {
  depth_ = bits;
  state_ |= kChangePending;
}

void CDisplay::SetClearColour(const float rgba[4]) {
  for (int i = 0; i < 4; ++i) clearColour_[i] = rgba[i];
  // Before the context exists the colour is only stored; creation applies it.
  if (HasContext()) glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void CDisplay::SetWindowPosition(int x, int y, bool move) {
  left_ = x;
  top_ = y;
  // With move false the position is only recorded; creation uses it as the window's left and top.
  if (move) window_->Move(x, y);
}

bool CDisplay::GetWindowPosition(int* x, int* y) const { return window_->GetPosition(x, y); }

void CDisplay::SetTitle(const String& title) {
  title_ = title;
  window_->SetTitle(title.Chars());
}

const CDisplay::Mode* CDisplay::FindMode(int index, int bitsPerPixel, int width, int height) const {
  if (currentDevice_ < 0 || currentDevice_ >= static_cast<int>(devices_.size())) return nullptr;
  const std::vector<Mode>& modes = devices_[currentDevice_].modes;
  if (index < 0 || index >= static_cast<int>(modes.size())) return nullptr;
  const Mode& mode = modes[index];
  // Zero matches any depth, width or height, but the refresh rate must always match exactly.
  if (bitsPerPixel != 0 && mode.bitsPerPixel != bitsPerPixel) return nullptr;
  if (width != 0 && static_cast<int>(mode.width) != width) return nullptr;
  if (height != 0 && static_cast<int>(mode.height) != height) return nullptr;
  if (mode.refreshRate != refreshRate_) return nullptr;
  return &mode;
}

void CDisplay::FindClosestMode() {
  // Reset to 0 first, so with no usable device the selection stays 0 rather than -1.
  selectedMode_ = 0;
  if (devices_.empty() || currentDevice_ < 0 || currentDevice_ >= static_cast<int>(devices_.size())) {
    return;
  }
  const std::vector<Mode>& modes = devices_[currentDevice_].modes;
  // The mode full screen would take: the player's size, whatever size the
  // window has for the moment.
  const float targetAspect = static_cast<float>(chosenWidth_) / static_cast<float>(chosenHeight_);
  int bestDepthDifference = 99999;
  int bestWidthDifference = 99999;
  int best = -1;
  for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
    const Mode& mode = modes[i];
    if (mode.refreshRate != refreshRate_) continue;
    int depthDifference = depth_ - mode.bitsPerPixel;
    // Skips modes deeper than depth_ or farther in depth than the best so far. With depth 32 and
    // modes of 32, 16 and 32 bits, the first sets the best difference to 0 and the 16-bit mode is
    // skipped.
    if (depthDifference < 0 || depthDifference > bestDepthDifference) continue;
    // The best depth tightens even when this mode fails the later tests, so a
    // deeper match is never undercut by a shallower one that comes after it.
    bestDepthDifference = depthDifference;
    int widthDifference = chosenWidth_ - static_cast<int>(mode.width);
    // Keeps the widest mode no wider than the chosen width. An equal difference passes, so the
    // later of two equal modes wins.
    if (widthDifference < 0 || widthDifference > bestWidthDifference) continue;
    if (mode.height == 0) continue;
    float aspect = static_cast<float>(mode.width) / static_cast<float>(mode.height);
    // The shape must be within 0.125 of the chosen one. With a chosen 1280 x 720 (1.778), 1280 x
    // 800 (1.6) is rejected and 1280 x 720 passes.
    if (std::fabs(aspect - targetAspect) > 0.125f) continue;
    bestWidthDifference = widthDifference;
    best = i;
  }
  selectedMode_ = best;
  if (best >= 0) {
    LogPrintf(kLogDBG, "Closest Mode : %d @ %d x %d x %d", best, static_cast<int>(modes[best].width),
              static_cast<int>(modes[best].height), static_cast<int>(modes[best].bitsPerPixel));
  }
}

int CDisplay::NearestMode() const {
  if (currentDevice_ < 0 || currentDevice_ >= static_cast<int>(devices_.size())) return -1;
  const std::vector<Mode>& modes = devices_[currentDevice_].modes;
  int best = -1;
  int64_t bestDistance = 0;
  int bestDepthDifference = 0;
  for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
    const Mode& mode = modes[i];
    const int depthDifference = depth_ - mode.bitsPerPixel;
    if (mode.refreshRate != refreshRate_ || depthDifference < 0) continue;
    // The sides a stored size may have (up to the largest int) add up past it.
    const int64_t distance = std::llabs(static_cast<int64_t>(mode.width) - chosenWidth_) +
                             std::llabs(static_cast<int64_t>(mode.height) - chosenHeight_);
    // Replaces the best only when strictly closer, or equally close and deeper, so the first of
    // full equals stays. With a chosen 1000 x 700, 1024 x 768 scores 24 + 68 = 92.
    if (best >= 0 &&
        (distance > bestDistance || (distance == bestDistance && depthDifference >= bestDepthDifference))) {
      continue;
    }
    best = i;
    bestDistance = distance;
    bestDepthDifference = depthDifference;
  }
  return best;
}

String CDisplay::GetDeviceName(int index) const {
  if (index < 0 || index >= static_cast<int>(devices_.size())) return String();
  return devices_[index].name;
}

int CDisplay::GetModeCount() const {
  if (currentDevice_ < 0 || currentDevice_ >= static_cast<int>(devices_.size())) return 0;
  return static_cast<int>(devices_[currentDevice_].modes.size());
}

void CDisplay::SetDevices(std::vector<Device> devices) {
  devices_ = std::move(devices);
  // Makes the first device current, or -1 for an empty list; the selected mode is left as it was.
  currentDevice_ = devices_.empty() ? -1 : 0;
}

CDisplay* GetDisplay() {
  // The lambda runs once, during the static's initialisation, so "FOV" is registered once, bound
  // to a field of an instance that lives until exit.
  static CDisplay* display = [] {
    static CDisplay instance;
    CVariableRegistry::Get()->Register("FOV", kCVarFloat, &instance.fov, "Display field of view angle");
    return &instance;
  }();
  return display;
}

// Used by DisplayWindow.cpp and DisplayOverlay.cpp.
const DisplayHooks& CurrentDisplayHooks() { return gHooks; }
