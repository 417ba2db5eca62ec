// Creating and destroying the window and its context, and listing the
// display devices with their modes.

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/foundation/Log.h"
#include "engine/runtime/display/Display.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"

const DisplayHooks& CurrentDisplayHooks();

namespace {

const char kCreateErrorTitle[] = "Vyre Core : CreateGLWindow - ERROR";

const char* CreationErrorText(platform::GlWindowError error) {
  switch (error) {
    case platform::GlWindowError::CreateContext:
      return "Unable to create an OpenGL RC!";
    case platform::GlWindowError::MakeCurrent:
      return "Unable to set OpenGL RC to active!";
    default:
      break;
  }
  return "Unable to create window!";
}

}  // namespace

void CDisplay::EnumerateDevices() {
  LogPrintf(kLogGFX, "/=");
  LogPrintf(kLogGFX, "Enumerating Display Devices...");
  devices_.clear();
  std::vector<platform::DisplayDevice> found = window_->EnumerateDisplays();
  for (size_t d = 0; d < found.size(); ++d) {
    Device device;
    device.number = static_cast<int32_t>(d);
    device.name = found[d].name.c_str();
    device.description = found[d].description.c_str();
    LogPrintf(kLogGFX, "%s : '%s'", device.name.Chars(), device.description.Chars());
    LogPrintf(kLogGFX, "Enumerating display modes...");
    LogPrintf(kLogGFX, "[Device] @ Width x Height X BPP");
    for (size_t m = 0; m < found[d].modes.size(); ++m) {
      const platform::DisplayMode& source = found[d].modes[m];
      Mode mode;
      mode.bitsPerPixel = static_cast<uint8_t>(source.bitsPerPixel);
      mode.width = static_cast<uint32_t>(source.width);
      mode.height = static_cast<uint32_t>(source.height);
      mode.refreshRate = source.refreshHz;
      device.modes.push_back(mode);
      LogPrintf(kLogGFX, "[%d] = %d x % d x %d @ %dhz", static_cast<int>(m), source.width, source.height,
                source.bitsPerPixel, source.refreshHz);
    }
    devices_.push_back(std::move(device));
  }
  currentDevice_ = 0;
}

bool CDisplay::FailCreation(const char* text) {
  platform::ShowMessageBox(kCreateErrorTitle, text, platform::MessageBoxButtons::Ok,
                           platform::MessageBoxIcon::Exclamation);
  KillGLWindow();
  state_ &= ~kCreated;
  return false;
}

CDisplay::RefusedWindow CDisplay::Refusal(std::string reason) const {
  RefusedWindow refused;
  refused.width = chosenWidth_;
  refused.height = chosenHeight_;
  refused.fullscreen = HasState(kFullscreen);
  refused.reason = std::move(reason);
  return refused;
}

namespace {

int FrameAcross(const platform::WindowFrame& frame) { return frame.left + frame.right; }
int FrameDown(const platform::WindowFrame& frame) { return frame.top + frame.bottom; }

bool FitsInRoom(const platform::WindowRoom& room, int width, int height) {
  return width + FrameAcross(room.frame) <= room.width && height + FrameDown(room.frame) <= room.height;
}

}  // namespace

void CDisplay::SizeForRoom(const platform::WindowRoom& room, int* width, int* height) const {
  // A listed mode keeps the picture in a shape screens are made for; a
  // screen whose modes are all too large for a framed window gives the
  // room itself.
  const int roomWidth = std::min(room.width - FrameAcross(room.frame), chosenWidth_);
  const int roomHeight = std::min(room.height - FrameDown(room.frame), chosenHeight_);
  *width = std::max(roomWidth, 1);
  *height = std::max(roomHeight, 1);
  if (room.display < 0 || room.display >= static_cast<int>(devices_.size())) return;
  int64_t bestArea = 0;
  for (const Mode& mode : devices_[room.display].modes) {
    const int modeWidth = static_cast<int>(mode.width);
    const int modeHeight = static_cast<int>(mode.height);
    if (modeWidth <= 0 || modeHeight <= 0 || modeWidth > roomWidth || modeHeight > roomHeight) continue;
    const int64_t area = static_cast<int64_t>(modeWidth) * modeHeight;
    if (area <= bestArea) continue;
    bestArea = area;
    *width = modeWidth;
    *height = modeHeight;
  }
}

bool CDisplay::FitInRoom(platform::GlWindowConfig& config) {
  platform::WindowRoom room;
  if (!window_->GetWindowRoom(config.left, config.top, config.width, config.height, &room)) return false;
  if (FitsInRoom(room, config.width, config.height)) {
    // A window fitted before it opened is told with the frame it has now,
    // as every other fit is.
    if (fitted_) fittedWindow_.room = room;
    return false;
  }
  SizeForRoom(room, &config.width, &config.height);
  fitted_ = true;
  width_ = config.width;
  height_ = config.height;
  fittedWindow_ = FittedWindow{chosenWidth_, chosenHeight_, room, config.width, config.height};
  windowFitted_ = true;
  return true;
}

bool CDisplay::OpenFittingWindow(platform::GlWindowConfig& config) {
  // A window must fit on the screen: one reaching past it hides the menus'
  // lower lines and the right of the picture. In full screen the window
  // only waits for the switch, unseen, and the switch decides: should the
  // switch be refused, its box asks over the desktop, and no window of a
  // size the screen cannot show stands behind it. A size no window may
  // have is left for the window to refuse: no fit may hide it.
  config.hidden = HasState(kFullscreen);
  const bool fitting = !HasState(kFullscreen) && config.width <= window_->LargestWindowSide() &&
                       config.height <= window_->LargestWindowSide();
  if (fitting) FitInRoom(config);
  if (!window_->Open(config)) return false;
  // The frame is known once a window is up (the first one of a run, or the
  // first one after full screen, could not be judged with it).
  if (fitting && FitInRoom(config)) return window_->Open(config);
  return true;
}

bool CDisplay::OpenDefaultWindow(platform::GlWindowConfig& config, RefusedWindow refused) {
  // The size refused was no size for a window at all: the default one
  // replaces it as the chosen size, once it is made.
  const uint32_t askedState = state_;
  const int askedWidth = chosenWidth_;
  const int askedHeight = chosenHeight_;
  state_ &= ~kFullscreen;
  width_ = chosenWidth_ = config.width = kDefaultWidth;
  height_ = chosenHeight_ = config.height = kDefaultHeight;
  if (!OpenFittingWindow(config)) {
    state_ = askedState;
    fitted_ = false;
    windowFitted_ = false;
    width_ = chosenWidth_ = askedWidth;
    height_ = chosenHeight_ = askedHeight;
    return false;
  }
  refusedWindow_ = std::move(refused);
  windowRefused_ = true;
  return true;
}

bool CDisplay::OpenWindow(platform::GlWindowConfig& config) {
  if (OpenFittingWindow(config)) return true;
  // Only the size can be mended here: any other failure (no display, the
  // driver's context) is told as it is, and the size asked for stays. A
  // window of the default size refused leaves nothing else to try.
  if (window_->LastError() != platform::GlWindowError::SizeRefused ||
      (chosenWidth_ == kDefaultWidth && chosenHeight_ == kDefaultHeight)) {
    return false;
  }
  // A size the display cannot make (larger than it allows) must not keep
  // the player out: a plain window will do.
  return OpenDefaultWindow(config, Refusal(window_->LastErrorText()));
}

bool CDisplay::TakeRefusedWindow(RefusedWindow* refused) {
  if (!windowRefused_) return false;
  windowRefused_ = false;
  if (refused != nullptr) *refused = refusedWindow_;
  return true;
}

bool CDisplay::TakeFittedWindow(FittedWindow* fitted) {
  if (!windowFitted_) return false;
  windowFitted_ = false;
  if (fitted != nullptr) *fitted = fittedWindow_;
  return true;
}

bool CDisplay::TakeWindowChosenAtBox() {
  const bool chosen = windowChosenAtBox_;
  windowChosenAtBox_ = false;
  return chosen;
}

bool CDisplay::CreateGLWindow() {
  // The desktop's size served a refused full screen only, a fitted size
  // the window it was fitted for, and a size the window manager gave the
  // window that one: the new window, or the next try at full screen, gets
  // the player's size again.
  fitted_ = false;
  width_ = chosenWidth_;
  height_ = chosenHeight_;
  windowRefused_ = false;
  windowFitted_ = false;
  windowChosenAtBox_ = false;
  inverseAspect_ = static_cast<float>(height_) / static_cast<float>(width_);
  state_ |= kSized;
  EnumerateDevices();

  platform::GlWindowConfig config;
  config.title = title_.Chars();
  config.left = left_;
  config.top = top_;
  config.width = width_;
  config.height = height_;
  config.showCursor = HasState(kCursor);
  if (!OpenWindow(config)) {
    platform::GlWindowError error = window_->LastError();
    if (error == platform::GlWindowError::MakeCurrent && !window_->LastErrorText().empty()) {
      platform::ShowMessageBox("Error", window_->LastErrorText(), platform::MessageBoxButtons::Ok,
                               platform::MessageBoxIcon::Error);
    }
    // With no display at all the player is told which one was tried.
    if (error == platform::GlWindowError::VideoUnavailable) {
      return FailCreation(("Unable to open the display: " + window_->LastErrorText()).c_str());
    }
    return FailCreation(CreationErrorText(error));
  }

  if (HasState(kFullscreen) && !window_->EnterFullscreen(width_, height_, depth_)) {
    const platform::MessageBoxReply reply =
        platform::ShowMessageBox("Vyre Core", "Fullscreen mode not available - use window instead?",
                                 platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Exclamation);
    if (reply.answer == platform::MessageBoxAnswer::Yes) {
      // A window, as a window of the chosen size opens: where it fits on
      // the screen the full screen would have covered. Only the player's
      // own Yes is theirs for the next start; one taken for them (the box
      // could not be shown) serves this run.
      state_ &= ~kFullscreen;
      windowChosenAtBox_ = reply.playersOwn;
      if (!OpenFittingWindow(config)) return FailCreation(CreationErrorText(window_->LastError()));
    } else if (platform::QuitRequested()) {
      // A quit closed the box (or came before it): the program is ending,
      // and covering the desktop would only flash before the first frame
      // quits. The window stays unseen, as it opened; full screen stays the
      // player's choice, for the settings the quit saves.
    } else {
      // Full screen stays wanted: cover the desktop at its current mode.
      window_->EnterDesktopFullscreen();
    }
  }

  refreshRate_ = window_->RefreshRate();
  // The frame is drawn for the window as it came out, whatever was asked.
  if (!FollowWindowSize()) Resize();
  if (CurrentDisplayHooks().startGl) CurrentDisplayHooks().startGl();
  ApplyGlDefaults();
  state_ |= kCreated;
  return true;
}

void CDisplay::ApplyGlDefaults() {
  if (!HasContext()) return;
  glClearColor(clearColour_[0], clearColour_[1], clearColour_[2], clearColour_[3]);
  glClearDepth(1.0);
  glClearStencil(0);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void CDisplay::KillGLWindow() {
  if (window_->IsOpen() && CurrentDisplayHooks().stopGl) CurrentDisplayHooks().stopGl();
  if (HasState(kFullscreen)) {
    window_->LeaveFullscreen();
    window_->ShowCursor(true);
  }
  window_->Close();
  state_ &= ~kOverlay;
  flags[2] = false;
}

bool CDisplay::Recreate() {
  state_ &= ~kChangePending;
  const bool firstCreation = HasState(kFirstCreation);
  state_ &= ~kFirstCreation;
  // A window made without this step still goes through the kill: the GL
  // back end must stop with the context its lists and shapes live in.
  if (!firstCreation || window_->IsOpen()) KillGLWindow();
  return CreateGLWindow();
}

void CDisplay::ReleaseContext() { window_->ReleaseCurrent(); }

bool CreateGLWindow(CDisplay* display) { return display->CreateGLWindow(); }

void KillGLWindow(CDisplay* display) { display->KillGLWindow(); }
