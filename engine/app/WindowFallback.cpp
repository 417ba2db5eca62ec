#include "engine/app/WindowFallback.h"

#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"

namespace {

struct NamedSetting {
  std::string text;  // "Width=20000", as the file holds it
  std::string file;  // where it was read; empty when nobody can tell
};

NamedSetting Name(const char* key, const SettingOrigin& origin, const std::string& value) {
  const bool known = !origin.file.empty();
  return NamedSetting{std::string(key) + "=" + (known ? origin.text : value), origin.file};
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Both places a setting can come from, for a value whose source is not known.
std::string EitherSource(const CSettings& settings) {
  return Quoted(platform::UserReadPath(settings.iniFileName.Chars())) + " or the registry store " +
         Quoted(platform::RegistryFileFor(settings.registryKeyPath.Chars()));
}

// "Width=20000 and Height=20000 in "file"", a file named once for the
// settings next to each other that it gave.
std::string DescribeSettings(const std::vector<NamedSetting>& named, const CSettings& settings) {
  std::string text;
  for (size_t i = 0; i < named.size(); ++i) {
    if (i > 0) text += i + 1 == named.size() ? " and " : ", ";
    text += named[i].text;
    if (i + 1 < named.size() && named[i + 1].file == named[i].file) continue;
    text += " in " + (named[i].file.empty() ? EitherSource(settings) : Quoted(named[i].file));
  }
  return text;
}

// What the player is told for a stored size no window of the game has.
std::string TooSmallReason() {
  return "a window must be at least " + std::to_string(WindowFallback::kSmallestWidth) + " x " +
         std::to_string(WindowFallback::kSmallestHeight);
}

}  // namespace

bool WindowFallback::IsPlayableSize(int width, int height) {
  return width >= kSmallestWidth && height >= kSmallestHeight;
}

bool WindowFallback::OpenFirstWindow(CDisplay& display) {
  // The display would make a side that is not positive 128 pixels and any
  // other size as asked: a stored size too small to play in is refused
  // before the window is made, as one too large is by the display.
  const bool playable = IsPlayableSize(settings_.width, settings_.height);
  CDisplay::RefusedWindow unplayable;
  if (!playable) {
    unplayable.width = settings_.width;
    unplayable.height = settings_.height;
    unplayable.fullscreen = settings_.fullscreen;
    unplayable.reason = TooSmallReason();
  }
  display.Configure(settings_.GetTitle(), playable ? settings_.width : CDisplay::kDefaultWidth,
                    playable ? settings_.height : CDisplay::kDefaultHeight, settings_.depth,
                    playable && settings_.fullscreen);
  // As every later rebuild does: a window left by an earlier run goes first,
  // with the GL back end stopped in its context.
  if (!display.Recreate()) return false;
  if (!playable) {
    // The refusal's line names the window played in: its fit adds nothing,
    // now or when a rebuild makes it again.
    display.TakeFittedWindow(&lastFit_);
    Report(unplayable, true, display.GetWidth(), display.GetHeight());
  }
  TakeDisplayReports(display, true);
  return true;
}

void WindowFallback::TakeDisplayReports(CDisplay& display, bool fromStoredSettings) {
  CDisplay::RefusedWindow refused;
  const bool wasRefused = display.TakeRefusedWindow(&refused);
  if (wasRefused) Report(refused, fromStoredSettings, display.GetWidth(), display.GetHeight());
  // The refusal's line already names the window played in, and a fit told
  // once (every Alt+Return back to the window makes it again) is not news.
  CDisplay::FittedWindow fitted;
  if (display.TakeFittedWindow(&fitted) && fitted != lastFit_) {
    if (!wasRefused) ReportFit(fitted);
    lastFit_ = fitted;
  }
  // The player's own Yes is their answer for the next start too: it asks
  // nothing again.
  if (display.TakeWindowChosenAtBox() && settings_.fullscreen) {
    settings_.fullscreen = false;
    settings_.fullscreenOrigin = SettingOrigin{};
    settings_.modified = true;
  }
}

void WindowFallback::Report(const CDisplay::RefusedWindow& refused, bool fromStoredSettings, int windowWidth,
                            int windowHeight) {
  std::string line = "Cannot make the window at " + std::to_string(refused.width) + " x " +
                     std::to_string(refused.height) + (refused.fullscreen ? " in full screen" : "");
  if (fromStoredSettings) {
    std::vector<NamedSetting> named;
    if (refused.width != CDisplay::kDefaultWidth) {
      named.push_back(Name("Width", settings_.widthOrigin, std::to_string(refused.width)));
    }
    if (refused.height != CDisplay::kDefaultHeight) {
      named.push_back(Name("Height", settings_.heightOrigin, std::to_string(refused.height)));
    }
    if (refused.fullscreen) named.push_back(Name("Fullscreen", settings_.fullscreenOrigin, "1"));
    if (!named.empty()) line += " (" + DescribeSettings(named, settings_) + ")";
  }
  std::string reason = refused.reason;
  if (!reason.empty() && reason.back() == '.') reason.pop_back();
  if (!reason.empty()) line += ": " + reason;
  // Nothing is saved yet, and some runs save nothing: the save's own report
  // tells whether the next start gets this window.
  LogWarning("%s; playing in a window of %d x %d instead.", line.c_str(), windowWidth, windowHeight);
  settings_.width = CDisplay::kDefaultWidth;
  settings_.height = CDisplay::kDefaultHeight;
  settings_.fullscreen = false;
  settings_.widthOrigin = SettingOrigin{};
  settings_.heightOrigin = SettingOrigin{};
  settings_.fullscreenOrigin = SettingOrigin{};
  settings_.modified = true;
  unsaved_ = true;
}

void WindowFallback::ReportFit(const CDisplay::FittedWindow& fitted) {
  // The area named is the screen's part for windows as the desktop tells
  // it, the same on every path; the frame is added to the window instead.
  const platform::WindowFrame& frame = fitted.room.frame;
  const int across = frame.left + frame.right;
  const int down = frame.top + frame.bottom;
  std::string size = "A window of " + std::to_string(fitted.chosenWidth) + " x " + std::to_string(fitted.chosenHeight);
  if (across > 0 || down > 0) {
    size += " takes " + std::to_string(fitted.chosenWidth + across) + " x " +
            std::to_string(fitted.chosenHeight + down) + " with its frame, more than";
  } else {
    size += " is larger than";
  }
  LogWarning(
      "%s the %d x %d the screen leaves for windows: playing in a window of %d x %d; the resolution stays %d x %d.",
      size.c_str(), fitted.room.width, fitted.room.height, fitted.width, fitted.height, fitted.chosenWidth,
      fitted.chosenHeight);
}

void WindowFallback::ReportSave(bool iniWritten) {
  if (!unsaved_ || !iniWritten) return;
  unsaved_ = false;
  // The values as written (the player may have changed the window since),
  // in the file the next start reads first.
  LogWarning("Saved Width=%d, Height=%d and Fullscreen=%d in \"%s\" for the next start.", settings_.width,
             settings_.height, settings_.fullscreen ? 1 : 0,
             platform::UserWritePath(settings_.iniFileName.Chars()).c_str());
}
