// The game's window under a window manager that frames it (openbox on a
// private X server, as on any desktop): whatever opens it (the start, Alt+
// Return, Yes at the full-screen box), on one head or on two that overlap
// (a display cloned to a smaller one), the window fits on the screen with
// its frame, full screen opens at the size chosen, the size the player
// chose stays theirs however the run ends, and the terminal names the part
// of the screen the window was judged against the same way each time.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/EngineRun.h"
#include "engine/app/GEMApplication.h"
#include "engine/runtime/display/Display.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/FileSystem.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/TextCount.h"
#include "support/ScriptedKeyboardRun.h"

namespace {

// Frames a window manager gets to frame and place a new window before it
// is looked at.
constexpr uint32_t kSettleFrames = 40;

// How a run ends after its last look.
enum class Ending { CloseTheWindow, QuitSignal, LoseTheDisplay };

struct FrameCase {
  std::string name;
  int screenWidth;
  int screenHeight;
  const char* ini;                // the player's Settings.ini; null: none yet
  const char* answer;             // to the full-screen box, should it come
  std::vector<uint32_t> toggles;  // frames in which Alt+Return is pressed
  // What the next start reads.
  int chosenWidth;
  int chosenHeight;
  bool chosenFullscreen;
  // Lines saying the window was made smaller to fit; no box comes unless a
  // full screen the screen lacks is asked for at the start.
  int fitLines;
  bool box;
  // A second head of the server, at the same corner as the screen's
  // (Xinerama); null: the screen is one head.
  const char* clonedHead = nullptr;
  Ending ending = Ending::CloseTheWindow;
};

// The run of one case, on a private X server framed by a window manager:
// every look at the screen that found the window past its edge, or a full
// screen not at the chosen size, goes into the report.
int RunFramed(const FrameCase& c, const std::string& user, std::string& report) {
  std::vector<std::string> heads{std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight) + "x24"};
  if (c.clonedHead != nullptr) heads.push_back(c.clonedHead);
  const std::unique_ptr<platform::PrivateXServer> desktop =
      platform::PrivateXServer::StartDesktop(heads, nullptr, &report);
  if (desktop == nullptr) return 2;
  platform::PrivateXServer& server = *desktop;
  UseUserFolder(user);
  setenv("VYRE_MESSAGEBOX", c.answer, 1);
  PrepareFreshSettings();

  ScriptedKeyboardRun run;
  EngineRunOptions& options = run.options;
  std::vector<uint32_t> looks;
  for (const uint32_t toggle : c.toggles) looks.push_back(toggle - 1);
  const uint32_t last = c.toggles.empty() ? kSettleFrames : c.toggles.back() + kSettleFrames;
  looks.push_back(last);
  bool closed = false;
  options.pollEvent = [&](platform::Event* event) {
    // A quit signal reaches the run as a poll's event; after the loss the
    // program ends in the next poll that talks to the server, saving
    // first (that run's report goes nowhere).
    if (closed) return c.ending != Ending::CloseTheWindow && platform::PollEvent(event);
    const uint32_t next = run.Application().GetFrameCount() + 1;
    run.PressAltReturnIf(std::find(c.toggles.begin(), c.toggles.end(), next) != c.toggles.end());
    if (std::find(looks.begin(), looks.end(), next) != looks.end()) {
      looks.erase(std::find(looks.begin(), looks.end(), next));
      const CDisplay& display = *GetDisplay();
      const std::string at = "frame " + std::to_string(next) + ": ";
      if (display.HasState(CDisplay::kFullscreen)) {
        if (display.GetWidth() != c.chosenWidth || display.GetHeight() != c.chosenHeight) {
          report += at + "full screen at " + std::to_string(display.GetWidth()) + " x " +
                    std::to_string(display.GetHeight()) + "\n";
        }
      } else {
        platform::PrivateXServer::Outline outline;
        if (!server.OutlineOfWindowTitled("Vyre", &outline)) {
          report += at + "no window shows\n";
        } else if (outline.x < 0 || outline.y < 0 || outline.x + outline.width > c.screenWidth ||
                   outline.y + outline.height > c.screenHeight) {
          report += at + "the framed window at " + std::to_string(outline.x) + ", " + std::to_string(outline.y) +
                    " of " + std::to_string(outline.width) + " x " + std::to_string(outline.height) +
                    " reaches past the screen\n";
        }
      }
    }
    if (next == last + 1) {
      closed = true;
      switch (c.ending) {
        case Ending::CloseTheWindow:
          event->type = platform::EventType::WindowClose;
          return true;
        case Ending::QuitSignal:
          raise(SIGTERM);
          break;
        case Ending::LoseTheDisplay:
          server.Kill();
          break;
      }
      return false;
    }
    // The window's own events (the size the window manager gave it) arrive too.
    return platform::PollEvent(event);
  };
  const int status = EngineRun(std::move(options));
  if (!looks.empty()) report += "the run ended before its last look\n";
  return status;
}

// Runs the case in a child of its own, within what is left of the test's
// time, and checks its lines and the size the next start reads.
void ExpectFramedRun(const FrameCase& c, const platform::SharedChildTime& time) {
  platform::ScopedTempFolder user{"vyre-window-frame"};
  if (c.ini != nullptr) std::ofstream(user / "Settings.ini") << c.ini;
  platform::ChildOptions options;
  options.seconds = time.For(120);
  options.captureTerminal = true;
  const platform::ChildEnd end =
      platform::RunInChild([&](std::string& report) { return RunFramed(c, user.Path(), report); }, options);
  EXPECT_EQ(end.ended, c.ending == Ending::LoseTheDisplay ? "exit 1" : "exit 0") << end.report << end.terminal;
  EXPECT_EQ(end.report, "") << end.terminal;
  EXPECT_EQ(platform::CountOf(end.terminal, "[MessageBox]"), c.box ? 1 : 0) << end.terminal;
  // Each line names the part of the screen the desktop leaves for windows
  // and the frame, however the window came to be judged.
  const std::string room = " with its frame, more than the " + std::to_string(c.screenWidth) + " x " +
                           std::to_string(c.screenHeight) + " the screen leaves for windows: playing in a window of ";
  EXPECT_EQ(platform::CountOf(end.terminal, room), c.fitLines) << end.terminal;
  EXPECT_EQ(platform::CountOf(end.terminal, "playing in a window of"), c.fitLines) << end.terminal;
  // The next start reads the chosen size, never the fitted one.
  UseUserFolder(user.Path());
  PrepareFreshSettings();
  EXPECT_EQ(GetSettings()->width, c.chosenWidth);
  EXPECT_EQ(GetSettings()->height, c.chosenHeight);
  EXPECT_EQ(GetSettings()->fullscreen, c.chosenFullscreen);
}

TEST(WindowFrameDevice, EveryWindowFitsWithItsFrameAndTheChosenSizeStays) {
  const std::string userBefore = std::getenv("VYRE_USER_DIR") != nullptr ? std::getenv("VYRE_USER_DIR") : "";
  const std::string registryBefore = std::getenv("VYRE_REGISTRY") != nullptr ? std::getenv("VYRE_REGISTRY") : "";
  std::vector<FrameCase> cases = {
      {"Alt+Return from a full screen at the screen's own size, and back",
       1024,
       768,
       "[Display]\nWidth=1024\nHeight=768\nFullscreen=1\n",
       "no",
       {60, 140},
       1024,
       768,
       true,
       1,
       false},
      {"a window larger than the screen, stored",
       1024,
       768,
       "[Display]\nWidth=1280\nHeight=1024\n",
       "no",
       {},
       1280,
       1024,
       false,
       1,
       false},
      {"a fresh start on a screen the size of the default window",
       800,
       600,
       nullptr,
       "no",
       {},
       800,
       600,
       false,
       1,
       false},
      {"a full screen the screen cannot make, Yes at its box",
       1024,
       768,
       "[Display]\nWidth=1280\nHeight=1024\nFullscreen=1\n",
       "yes",
       {},
       1280,
       1024,
       false,
       1,
       true},
      {"cloned to a smaller head: a window of the screen's size, Alt+Return twice",
       1024,
       768,
       "[Display]\nWidth=1024\nHeight=768\n",
       "no",
       {60, 140},
       1024,
       768,
       false,
       1,
       false,
       "800x600x24"},
  };
  // Full screen on a head cloned to a smaller one, Alt+Return twice, and
  // each way a run can end after it.
  const std::pair<Ending, const char*> endings[] = {{Ending::CloseTheWindow, "the window closed"},
                                                    {Ending::QuitSignal, "a quit signal"},
                                                    {Ending::LoseTheDisplay, "the display lost"}};
  for (const auto& [ending, how] : endings) {
    FrameCase cloned{"",    1024,      768,   "[Display]\nWidth=1024\nHeight=768\nFullscreen=1\n",
                     "no",  {60, 140}, 1024,  768,
                     true,  1,         false, "800x600x24",
                     ending};
    cloned.name = std::string("cloned to a smaller head: full screen at the screen's size, Alt+Return twice, ") + how;
    cases.push_back(cloned);
  }
  const platform::SharedChildTime time;
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFramedRun(c, time);
  }
  setenv("VYRE_USER_DIR", userBefore.c_str(), 1);
  setenv("VYRE_REGISTRY", registryBefore.c_str(), 1);
}

}  // namespace
