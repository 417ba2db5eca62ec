// The default window in place of a stored one the game cannot be played in,
// and what the player is told about it: the setting, and the save only once
// it has been made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/WindowFallback.h"
#include "engine/runtime/display/Display.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/FileSystem.h"
#include "platform/UserFolder.h"
#include "platform/null/NullGlWindow.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// Settings as Settings.ini gave them: every window value names that file.
void StoreWindow(CSettings& settings, int width, int height, bool fullscreen) {
  settings.width = width;
  settings.height = height;
  settings.fullscreen = fullscreen;
  settings.widthOrigin = SettingOrigin{"Settings.ini", std::to_string(width)};
  settings.heightOrigin = SettingOrigin{"Settings.ini", std::to_string(height)};
  settings.fullscreenOrigin = SettingOrigin{"Settings.ini", fullscreen ? "1" : "0"};
  settings.modified = false;
}

// The smallest window the game is played in is 320 x 240: a side below it
// (or not positive) is refused before the window is made, as a size the
// display cannot make is; the default window is made in its place. A
// display that cannot make even that ends the start, and the settings stay
// as they were stored.
TEST(WindowFallback, AStoredSizeTooSmallOrTooLargeOpensTheDefaultWindowAndNamesTheSetting) {
  struct Case {
    const char* name;
    int width;
    int height;
    bool fullscreen;
    int largestSide;   // the display makes no window with a longer side
    const char* said;  // the terminal's lines; null: nothing
    bool defaultWindow;
  };
  const Case cases[] = {
      {"the smallest window", 320, 240, false, 16384, nullptr, false},
      {"a column too narrow", 319, 240, false, 16384,
       "Cannot make the window at 319 x 240 (Width=319 and Height=240 in \"Settings.ini\"): a window must be at "
       "least 320 x 240; playing in a window of 800 x 600 instead.\n",
       true},
      {"a row too low, full screen", 800, 239, true, 16384,
       "Cannot make the window at 800 x 239 in full screen (Height=239 and Fullscreen=1 in \"Settings.ini\"): a "
       "window must be at least 320 x 240; playing in a window of 800 x 600 instead.\n",
       true},
      {"sides not positive", 0, -5, false, 16384,
       "Cannot make the window at 0 x -5 (Width=0 and Height=-5 in \"Settings.ini\"): a window must be at least 320 "
       "x 240; playing in a window of 800 x 600 instead.\n",
       true},
      {"larger than the display makes", 20000, 600, false, 16384,
       "Cannot make the window at 20000 x 600 (Width=20000 in \"Settings.ini\"): Window is too large; playing in a "
       "window of 800 x 600 instead.\n",
       true},
      {"too small, and no window at all", 100, 600, true, 500, nullptr, false},
      {"too large, and no window at all", 20000, 600, true, 500, nullptr, false},
  };
  setenv("VYRE_MESSAGEBOX", "yes", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDisplay::SetHooks(DisplayHooks{});  // no GL back end behind a window with no context
    auto backend = std::make_unique<platform::NullGlWindow>();
    platform::NullGlWindow& window = *backend;
    window.largestSide = c.largestSide;
    CDisplay display(std::move(backend));
    CSettings settings;
    StoreWindow(settings, c.width, c.height, c.fullscreen);
    WindowFallback fallback(settings);
    testing::internal::CaptureStderr();
    const bool opened = fallback.OpenFirstWindow(display);
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(opened, c.largestSide >= 800);
    EXPECT_EQ(terminal.find("Cannot make the window") != std::string::npos, c.said != nullptr) << terminal;
    if (c.said != nullptr) {
      EXPECT_EQ(terminal, c.said);
    }
    if (opened) {
      EXPECT_EQ(window.lastConfig.width, c.defaultWindow ? 800 : c.width);
      EXPECT_EQ(window.lastConfig.height, c.defaultWindow ? 600 : c.height);
      EXPECT_EQ(display.GetWidth(), window.lastConfig.width);
      EXPECT_EQ(display.GetHeight(), window.lastConfig.height);
    }
    // What the exit saves: the window the game plays in, or the stored one.
    EXPECT_EQ(settings.modified, c.defaultWindow);
    EXPECT_EQ(settings.width, c.defaultWindow ? 800 : c.width);
    EXPECT_EQ(settings.height, c.defaultWindow ? 600 : c.height);
    EXPECT_EQ(settings.fullscreen, !c.defaultWindow && c.fullscreen);
  }
  setenv("VYRE_MESSAGEBOX", "no", 1);
}

// A display over the null back-end on a screen whose part for windows is
// usableWidth x usableHeight, listing the modes, where a window gets a frame.
struct FramedDisplay {
  platform::NullGlWindow* window;
  std::unique_ptr<CDisplay> display;
  FramedDisplay(std::vector<platform::DisplayMode> modes, int usableWidth, int usableHeight) {
    CDisplay::SetHooks(DisplayHooks{});  // no GL back end behind a window with no context
    auto backend = std::make_unique<platform::NullGlWindow>(
        std::vector<platform::DisplayDevice>{{"Display 0", "Null", std::move(modes)}});
    window = backend.get();
    window->usableWidth = usableWidth;
    window->usableHeight = usableHeight;
    window->frame = platform::WindowFrame{20, 1, 1, 1};
    display = std::make_unique<CDisplay>(std::move(backend));
  }
};

// A stored window that would reach past the part of the screen left for
// windows, its frame counted, is made smaller to fit: the largest listed
// mode that fits, else the room itself. The settings keep the player's size
// and say nothing new for it; the terminal names the size, the room and the
// frame. Yes at the box of a full screen the screen cannot make is the
// player's answer for the next start, whether or not the window fits; No
// keeps full screen chosen.
TEST(WindowFallback, AStoredWindowThatDoesNotFitIsMadeSmallerAndTheChosenSizeStays) {
  const std::string box = "[MessageBox] Vyre Core : Fullscreen mode not available - use window instead? -> ";
  struct Case {
    const char* name;
    int width;
    int height;
    bool fullscreen;
    const char* answer;  // to the box
    std::vector<platform::DisplayMode> modes;
    std::string said;
    int windowWidth;
    int windowHeight;
    bool storedFullscreen;  // in the settings the exit saves
  };
  const std::string fitLine =
      "A window of 1024 x 740 takes 1026 x 761 with its frame, more than the 1024 x 740 the "
      "screen leaves for windows: playing in a window of ";
  const Case cases[] = {
      {"larger than the screen, a listed mode fits",
       1280,
       1024,
       false,
       "yes",
       {{32, 1024, 768, 60}, {32, 800, 600, 60}},
       "A window of 1280 x 1024 takes 1282 x 1045 with its frame, more than the 1024 x 740 the screen leaves for "
       "windows: playing in a window of 800 x 600; the resolution stays 1280 x 1024.\n",
       800,
       600,
       false},
      {"the screen's size with a frame, no mode fits",
       1024,
       740,
       false,
       "yes",
       {{32, 1024, 768, 60}},
       fitLine + "1022 x 719; the resolution stays 1024 x 740.\n",
       1022,
       719,
       false},
      {"fitting with its frame", 1022, 719, false, "yes", {{32, 1024, 768, 60}}, "", 1022, 719, false},
      {"full screen refused, Yes, a window that fits",
       800,
       600,
       true,
       "yes",
       {{32, 1024, 768, 60}},
       box + "Yes\n",
       800,
       600,
       false},
      {"full screen refused, Yes, a window that does not fit",
       1024,
       740,
       true,
       "yes",
       {{32, 1024, 768, 60}, {32, 640, 480, 60}},
       box + "Yes\n" + fitLine + "640 x 480; the resolution stays 1024 x 740.\n",
       640,
       480,
       false},
      {"full screen refused, No", 800, 600, true, "no", {{32, 1024, 768, 60}}, box + "No\n", 800, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("VYRE_MESSAGEBOX", c.answer, 1);
    FramedDisplay framed(c.modes, 1024, 740);
    platform::NullGlWindow& window = *framed.window;
    CDisplay& display = *framed.display;
    CSettings settings;
    StoreWindow(settings, c.width, c.height, c.fullscreen);
    WindowFallback fallback(settings);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(fallback.OpenFirstWindow(display));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(window.lastConfig.width, c.windowWidth);
    EXPECT_EQ(window.lastConfig.height, c.windowHeight);
    EXPECT_EQ(display.GetWidth(), c.windowWidth);
    EXPECT_EQ(display.GetHeight(), c.windowHeight);
    EXPECT_EQ(display.GetChosenWidth(), c.width);
    EXPECT_EQ(display.GetChosenHeight(), c.height);
    EXPECT_EQ(settings.width, c.width);
    EXPECT_EQ(settings.height, c.height);
    EXPECT_EQ(settings.fullscreen, c.storedFullscreen);
    EXPECT_EQ(settings.modified, c.fullscreen != c.storedFullscreen);
  }
  setenv("VYRE_MESSAGEBOX", "no", 1);
}

// One line a window: a stored size too small to play in, or one the display
// refuses, names the window played in, which a small screen fitted too, and
// a fit made again (every Alt+Return back to the window makes it) is not
// told again.
TEST(WindowFallback, EachWindowIsToldInOneLineAndTheSameFitOnce) {
  setenv("VYRE_MESSAGEBOX", "no", 1);
  struct Case {
    int width;
    int height;
    std::string said;
  } cases[] = {
      {100, 100,
       "Cannot make the window at 100 x 100 (Width=100 and Height=100 in \"Settings.ini\"): a window must be at least "
       "320 x 240; playing in a window of 638 x 459 instead.\n"},
      {20000, 600,
       "Cannot make the window at 20000 x 600 (Width=20000 in \"Settings.ini\"): Window is too large; playing in a "
       "window of 638 x 459 instead.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    FramedDisplay framed({{32, 640, 480, 60}}, 640, 480);
    framed.window->largestSide = 16384;
    CDisplay& display = *framed.display;
    CSettings settings;
    StoreWindow(settings, c.width, c.height, false);
    WindowFallback fallback(settings);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(fallback.OpenFirstWindow(display));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    testing::internal::CaptureStderr();
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
      display.SetState(CDisplay::kChangePending);
      ASSERT_TRUE(display.Recreate());
      fallback.TakeDisplayReports(display, false);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// The fallback's line promises nothing; the next start is named only once
// the exit's save has written the file, never in a run whose save fails or
// that keeps out of its user folder (it saves nothing).
TEST(WindowFallback, TheNextStartIsNamedOnlyOnceTheSaveHasWrittenTheFile) {
  enum class Shape { Writable, FolderInItsPlace, KeptOut };
  struct Case {
    const char* name;
    Shape shape;
    bool saved;
  };
  const Case cases[] = {
      {"a file that can be written", Shape::Writable, true},
      {"a folder where the file should be", Shape::FolderInItsPlace, false},
      {"a run that keeps out of its user folder", Shape::KeptOut, false},
  };
  const std::string fallbackLine =
      "Cannot make the window at 20000 x 20000: Window is too large; playing in a window of 800 x 600 instead.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedTempFolder user{"vyre-window-fallback"};
    platform::ChildOptions options;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          setenv("VYRE_USER_DIR", user.Path().c_str(), 1);
          setenv("VYRE_REGISTRY", (user / "Novaliths.reg").c_str(), 1);
          if (c.shape == Shape::FolderInItsPlace && !platform::MakeFolder(user / "Settings.ini")) report = "no folder";
          if (c.shape == Shape::KeptOut) platform::KeepOutOfUserFolder();
          CSettings settings;
          settings.SetIniName("Settings.ini");
          WindowFallback fallback(settings);
          CDisplay::RefusedWindow refused;
          refused.width = 20000;
          refused.height = 20000;
          refused.reason = "Window is too large.";
          fallback.Report(refused, false);
          fallback.ReportSave(settings.Save(true));
          // Said once: a second save adds nothing.
          fallback.ReportSave(settings.Save(true));
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    const std::string savedLine =
        "Saved Width=800, Height=600 and Fullscreen=0 in \"" + (user / "Settings.ini") + "\" for the next start.\n";
    EXPECT_EQ(end.terminal.rfind(fallbackLine, 0), 0u) << end.terminal;
    EXPECT_EQ(end.terminal.find("next start") != std::string::npos, c.saved) << end.terminal;
    if (c.saved) {
      EXPECT_EQ(end.terminal, fallbackLine + savedLine);
    }
    if (c.shape == Shape::KeptOut) {
      EXPECT_EQ(end.terminal, fallbackLine) << "a run that saves nothing says nothing of it";
    }
  }
}

}  // namespace
