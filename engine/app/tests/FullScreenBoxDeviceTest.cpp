// The box of a full screen the display cannot make, on a desktop (openbox
// on a private X server), its answer arriving as a player's would. While it
// waits, no window of the game's reaches past the screen; Return keeps the
// window for the next start, Escape keeps full screen, a quit signal ends
// the run with full screen kept, and an X server without the fonts SDL's box
// is drawn in answers Yes for this run only and says why.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/EngineRun.h"
#include "engine/app/GEMApplication.h"
#include "engine/runtime/display/Display.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"
#include "platform/tests/support/TempFolder.h"
#include "support/ScriptedKeyboardRun.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// Time enough for SDL's box to come up on the private X server.
constexpr auto kBoxUpWait = std::chrono::seconds(20);
// Frames a window manager gets to frame and place the window after the box.
constexpr uint32_t kSettleFrames = 40;
constexpr char kBoxTitle[] = "Vyre Core";
constexpr char kGameTitle[] = "Vyre";

// What the player does once the box is up.
enum class Act {
  PressReturn,
  PressEscape,
  SignalQuit,  // the terminal's Ctrl+C
  Nothing,     // no box can come up
};

struct BoxCase {
  const char* name;
  const char* fontPath;  // the X server's; null: its own
  const char* ini;       // the player's Settings.ini
  uint32_t toggle;       // the frame Alt+Return is pressed in; 0: none
  Act act;
  bool windowAfter;       // the box gave a window, else the screen covered (or the run ended)
  bool fullscreenStored;  // what the next start reads
  const char* told;       // in the box's line; null: no line
};

// "" when the game's window, if it shows, lies on the screen with its frame.
std::string WhereTheGameShows(const platform::PrivateXServer& server, const char* when) {
  platform::PrivateXServer::Outline outline;
  if (!server.OutlineOfWindowTitled(kGameTitle, &outline)) return "";
  if (outline.x >= 0 && outline.y >= 0 && outline.x + outline.width <= kScreenWidth &&
      outline.y + outline.height <= kScreenHeight) {
    return "";
  }
  return std::string(when) + ": the game's framed window at " + std::to_string(outline.x) + ", " +
         std::to_string(outline.y) + " of " + std::to_string(outline.width) + " x " + std::to_string(outline.height) +
         " reaches past the screen\n";
}

// The player at the box: once it is up, looks at the game's window behind
// it, then answers as the case says until the box is gone.
void AnswerTheBox(const BoxCase& c, const platform::PrivateXServer& server, const std::atomic<bool>& ended,
                  std::string& seen) {
  if (!server.WaitForWindowsTitled(kBoxTitle, 1, kBoxUpWait)) {
    seen += platform::kNoBoxCameUp;
    kill(getpid(), SIGTERM);
    return;
  }
  seen += WhereTheGameShows(server, "while the box waits");
  if (c.act == Act::SignalQuit) {
    kill(getpid(), SIGINT);
    return;
  }
  const unsigned long keySymbol = c.act == Act::PressReturn ? XK_Return : XK_Escape;
  const auto deadline = std::chrono::steady_clock::now() + kBoxUpWait;
  while (!ended.load() && server.CountWindowsTitled(kBoxTitle) > 0 && std::chrono::steady_clock::now() < deadline) {
    server.PressKeyInWindowsTitled(kBoxTitle, keySymbol);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The run of one case on a private X server framed by openbox.
int RunAtTheBox(const BoxCase& c, const std::string& user, std::string& report) {
  const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  const std::unique_ptr<platform::PrivateXServer> desktop =
      platform::PrivateXServer::StartDesktop({screen}, c.fontPath, &report);
  if (desktop == nullptr) return 2;
  const platform::PrivateXServer& server = *desktop;
  UseUserFolder(user);
  unsetenv("VYRE_MESSAGEBOX");
  PrepareFreshSettings();

  std::atomic<bool> ended{false};
  std::string seen;
  std::thread player;
  if (c.act != Act::Nothing) player = std::thread([&] { AnswerTheBox(c, server, ended, seen); });

  ScriptedKeyboardRun run;
  EngineRunOptions& options = run.options;
  const uint32_t last = c.toggle + kSettleFrames;
  bool closed = false;
  options.pollEvent = [&](platform::Event* event) {
    if (closed) return false;
    const uint32_t next = run.Application().GetFrameCount() + 1;
    run.PressAltReturnIf(next == c.toggle);
    if (next == last) {
      // The box answered, what the answer gave shows on the screen.
      closed = true;
      platform::PrivateXServer::Outline outline;
      if (!server.OutlineOfWindowTitled(kGameTitle, &outline)) report += "no window shows after the box\n";
      report += WhereTheGameShows(server, "after the box");
      if (GetDisplay()->HasState(CDisplay::kFullscreen) == c.windowAfter) {
        report += c.windowAfter ? "full screen after the box\n" : "a window after the box\n";
      }
      event->type = platform::EventType::WindowClose;
      return true;
    }
    return platform::PollEvent(event);
  };
  const int status = EngineRun(std::move(options));
  ended.store(true);
  if (player.joinable()) player.join();
  report += seen;
  if (c.act != Act::SignalQuit && !closed) report += "the run ended before its last look\n";
  return status;
}

TEST(FullScreenBoxDevice, WhileTheBoxWaitsNoWindowReachesPastTheScreenAndOnlyThePlayersYesIsKept) {
  const std::string userBefore = std::getenv("VYRE_USER_DIR") != nullptr ? std::getenv("VYRE_USER_DIR") : "";
  const std::string registryBefore = std::getenv("VYRE_REGISTRY") != nullptr ? std::getenv("VYRE_REGISTRY") : "";
  const char* fullScreen = "[Display]\nWidth=1280\nHeight=1024\nFullscreen=1\n";
  const char* window = "[Display]\nWidth=1280\nHeight=1024\nFullscreen=0\n";
  const BoxCase cases[] = {
      {"started in full screen, Return", nullptr, fullScreen, 0, Act::PressReturn, true, false, nullptr},
      {"started in full screen, Escape", nullptr, fullScreen, 0, Act::PressEscape, false, true, nullptr},
      {"Alt+Return from the window, Return", nullptr, window, 60, Act::PressReturn, true, false, nullptr},
      {"Alt+Return from the window, Escape", nullptr, window, 60, Act::PressEscape, false, false, nullptr},
      {"started in full screen, Ctrl+C", nullptr, fullScreen, 0, Act::SignalQuit, false, true,
       " -> No (closed by a request to quit)\n"},
      {"an X server without core fonts", "built-ins", fullScreen, 0, Act::Nothing, true, true,
       "\" has none of the core fonts the box is written in)\n"},
  };
  const platform::SharedChildTime time;
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ScopedTempFolder user{"vyre-full-screen-box"};
    std::ofstream(user / "Settings.ini") << c.ini;
    platform::ChildOptions options;
    options.seconds = time.For(120);
    options.captureTerminal = true;
    const platform::ChildEnd end =
        platform::RunInChild([&](std::string& report) { return RunAtTheBox(c, user.Path(), report); }, options);
    EXPECT_EQ(end.ended, "exit 0") << end.report << end.terminal;
    EXPECT_EQ(end.report, "") << end.terminal;
    const std::string line = "[MessageBox] Vyre Core : Fullscreen mode not available - use window instead?";
    EXPECT_EQ(end.terminal.find(line) != std::string::npos, c.told != nullptr) << end.terminal;
    if (c.told != nullptr) {
      EXPECT_NE(end.terminal.find(c.told), std::string::npos) << end.terminal;
    }
    // The next start reads the player's own answer only.
    UseUserFolder(user.Path());
    PrepareFreshSettings();
    EXPECT_EQ(GetSettings()->fullscreen, c.fullscreenStored);
    EXPECT_EQ(GetSettings()->width, 1280);
    EXPECT_EQ(GetSettings()->height, 1024);
  }
  setenv("VYRE_USER_DIR", userBefore.c_str(), 1);
  setenv("VYRE_REGISTRY", registryBefore.c_str(), 1);
}

}  // namespace
