/*
 * Stands in for a window with no display: every call only reads or sets fields the caller scripts
 * or checks. Open clears the last error, then fails first on a scripted error, then on a side
 * longer than LargestWindowSide, and otherwise counts the open. Close counts only a window that
 * was open and drops any full-screen state. Full screen needs an open window, and the drawable
 * size reads 0 x 0 once it is closed.
 */
#include "platform/null/NullGlWindow.h"

#include <algorithm>
#include <climits>

namespace platform {

NullGlWindow::NullGlWindow(std::vector<DisplayDevice> displays) : displays_(std::move(displays)) {}

bool NullGlWindow::Open(const GlWindowConfig& config) {
  // Reopening an open window counts a close first; on a closed one Close does nothing.
  Close();
  // The config and position are kept even when this Open fails.
  lastConfig = config;
  left = config.left;
  top = config.top;
  // As a real back-end does: each try says what went wrong in it, or nothing.
  error_ = GlWindowError::None;
  errorText_.clear();
  if (failOpenWith != GlWindowError::None) return Fail(failOpenWith, failOpenText);
  // largestSide 4096 refuses a width of 5000; largestSide 0 sets no limit.
  if (config.width > LargestWindowSide() || config.height > LargestWindowSide())
    return Fail(GlWindowError::SizeRefused, "Window is too large.");
  open_ = true;
  shown = !config.hidden;
  // Close never clears this, so the frame is reported from the first open on.
  frameTold_ = true;
  ++openCount;
  return true;
}

void NullGlWindow::Close() {
  if (!open_) return;
  open_ = false;
  shown = false;
  LeaveFullscreen();
  ++closeCount;
}

bool NullGlWindow::Fail(GlWindowError error, const std::string& text) {
  error_ = error;
  errorText_ = text;
  return false;
}

bool NullGlWindow::EnterFullscreen(int width, int height, int bitsPerPixel) {
  if (!open_ || displays_.empty()) return false;
  // Only the first display's modes count; a depth of 0 or less matches any.
  const bool listed = std::ranges::any_of(displays_.front().modes, [&](const DisplayMode& mode) {
    return mode.width == width && mode.height == height && (bitsPerPixel <= 0 || mode.bitsPerPixel == bitsPerPixel);
  });
  // Shown for the switch, then refused: a window that waited unseen is
  // unseen again, as it was.
  if (!listed || switchFailsAfterShowing) return false;
  fullscreen = true;
  desktopFullscreen = false;
  shown = true;
  return true;
}

bool NullGlWindow::EnterDesktopFullscreen() {
  if (!open_) return false;
  desktopFullscreen = true;
  fullscreen = false;
  shown = true;
  return true;
}

void NullGlWindow::LeaveFullscreen() {
  fullscreen = false;
  desktopFullscreen = false;
}

void NullGlWindow::Move(int x, int y) {
  left = x;
  top = y;
}

bool NullGlWindow::GetPosition(int* x, int* y) const {
  if (!open_) return false;
  *x = left;
  *y = top;
  return true;
}

void NullGlWindow::GetDrawableSize(int* width, int* height) const {
  // Both given sizes must be set: 2560 x 0 falls back to the configured size.
  const bool given = (fullscreen || desktopFullscreen) && fullscreenGivenWidth > 0 && fullscreenGivenHeight > 0;
  *width = !open_ ? 0 : given ? fullscreenGivenWidth : lastConfig.width;
  *height = !open_ ? 0 : given ? fullscreenGivenHeight : lastConfig.height;
}

bool NullGlWindow::GetWindowRoom(int, int, int, int, WindowRoom* room) {
  // The rectangle asked about is ignored; only the scripted usable size decides.
  if (usableWidth <= 0 || usableHeight <= 0) return false;
  *room = {.display = 0, .width = usableWidth, .height = usableHeight, .frame = frameTold_ ? frame : WindowFrame{}};
  return true;
}

int NullGlWindow::LargestWindowSide() const { return largestSide > 0 ? largestSide : INT_MAX; }

}  // namespace platform
