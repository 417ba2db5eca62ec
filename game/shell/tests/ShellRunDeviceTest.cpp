// The real program headless: the game's entry function on the shell's
// services, the offscreen video driver, the null sound driver and scripted
// keys and pad, from the logos through loading to the main menu, then Exit
// and "Yes".

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/Clock.h"
#include "engine/foundation/Log.h"
#include "engine/runtime/settings/Settings.h"
#include "game/puzzle/Game.h"
#include "game/puzzle/GameHud.h"
#include "game/puzzle/RunGame.h"
#include "game/puzzle/tests/support/GameTestSupport.h"
#include "game/shell/GFrontEnd.h"
#include "game/shell/Profile.h"
#include "game/shell/ShellServices.h"
#include "game/shell/VolumeLevel.h"
#include "platform/DebugOutput.h"
#include "platform/Events.h"
#include "platform/FileSystem.h"
#include "platform/KeyCodes.h"
#include "platform/UserFolder.h"
#include "platform/null/ScriptedInputSources.h"
#include "platform/tests/support/AdoptedOrphans.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/FifoWatch.h"
#include "platform/tests/support/GameWindowRequests.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/PrivateXServer.h"
#include "platform/tests/support/StuckTerminal.h"

namespace {

// Frames after which the run is closed as a failure.
constexpr int kFrameLimit = 4000;
// Frames between two presses in the menus (a page change fades for 0.5 s).
constexpr int kPressGap = 45;

struct Script {
  platform::ScriptedKeyboardSource* keyboard = nullptr;
  platform::ScriptedPadSource* pad = nullptr;
};

std::function<UIOSources()> ScriptedInput(Script* script) {
  return [script] {
    UIOSources sources;
    auto keyboard = std::make_unique<platform::ScriptedKeyboardSource>();
    auto pad = std::make_unique<platform::ScriptedPadSource>();
    pad->names = {"Scripted pad"};
    script->keyboard = keyboard.get();
    script->pad = pad.get();
    sources.keyboard = std::move(keyboard);
    sources.mouse = std::make_unique<platform::ScriptedMouseSource>();
    sources.pads = std::move(pad);
    return sources;
  };
}

// How a run from the logos towards the main menu ended.
struct MenuRun {
  int status = -1;
  bool reachedMenu = false;
  int frames = 0;
};

// Runs the game, Return skipping the logos, until the main menu has faded in
// (then the window is closed) or the frame limit is reached.
MenuRun RunToTheMainMenu() {
  ShellServices services;
  Script script;
  MenuRun run;
  int& frame = run.frames;
  bool& reachedMenu = run.reachedMenu;
  bool closed = false;
  EngineRunOptions options;
  options.makeInputSources = ScriptedInput(&script);
  options.pollEvent = [&](platform::Event* event) {
    if (closed) return false;
    ++frame;
    if (script.keyboard != nullptr) script.keyboard->Set(platform::key::Return, false);
    const ShellContext* shell = services.Context();
    reachedMenu = reachedMenu ||
                  (shell != nullptr && shell->game.GetCurrentStateName() == "Game.FrontEnd" && shell->game.fadedIn);
    if (reachedMenu || frame > kFrameLimit) {
      closed = true;
      event->type = platform::EventType::WindowClose;
      return true;
    }
    const std::string state = shell != nullptr ? shell->game.GetCurrentStateName().Chars() : "";
    if ((state == "Game.IntroVelkSW" || state == "Game.IntroVyre") && frame % 30 == 0 && script.keyboard != nullptr) {
      script.keyboard->Set(platform::key::Return, true);
    }
    return false;
  };
  run.status = RunGame(services, std::move(options));
  return run;
}

// One menu press: a key, or the pad pushed down.
struct Press {
  uint8_t key;
  bool padDown;
};

// Presses in the front end's menus, kPressGap frames apart once the menu has
// faded in, with Return skipping the logos on the way there.
class MenuPresses {
 public:
  explicit MenuPresses(std::vector<Press> presses) : presses_(std::move(presses)) {}

  // One frame's poll: lets go of what the last one pressed, then presses on.
  // True once every press was made and the last has had its kPressGap.
  bool Poll(const ShellContext* shell, Script& script) {
    ++frame_;
    if (script.keyboard == nullptr) return false;
    for (const Press& press : presses_) script.keyboard->Set(press.key, false);
    script.keyboard->Set(platform::key::Return, false);
    if (script.pad != nullptr) script.pad->state.y = 0;
    if (shell == nullptr) return false;
    const std::string state = shell->game.GetCurrentStateName().Chars();
    if ((state == "Game.IntroVelkSW" || state == "Game.IntroVyre") && frame_ % 30 == 0) {
      script.keyboard->Set(platform::key::Return, true);
    }
    if (state != "Game.FrontEnd" || !shell->game.fadedIn) return false;
    ++menuFrames_;
    if (menuFrames_ < kPressGap * static_cast<int>(made_ + 2)) return false;
    if (made_ == presses_.size()) return true;
    const Press& press = presses_[made_++];
    if (press.padDown) {
      script.pad->state.y = platform::kPadAxisRange;
    } else {
      script.keyboard->Set(press.key, true);
    }
    return false;
  }
  size_t Made() const { return made_; }
  int Frames() const { return frame_; }

 private:
  std::vector<Press> presses_;
  size_t made_ = 0;
  int frame_ = 0;
  int menuFrames_ = 0;
};

TEST(ShellRunDevice, TheProgramGoesFromTheLogosToTheMainMenuAndExitYesEndsItWithStatusZero) {
  puzzle_test::GameFixture folders;
  ShellServices services;
  Script script;
  // Main menu: Start Game, Profiles, Options, Highscores, Credits, Exit. The
  // pad moves one step; the confirmation starts on "No!".
  const std::vector<Press> presses = {
      {platform::key::Down, false}, {0, true},
      {platform::key::Down, false}, {platform::key::Down, false},
      {platform::key::Down, false}, {platform::key::Return, false},
      {platform::key::Up, false},   {platform::key::Return, false},
  };
  std::vector<std::string> states;
  MenuPresses menu(presses);
  bool closed = false;

  EngineRunOptions options;
  options.makeInputSources = ScriptedInput(&script);
  options.pollEvent = [&](platform::Event* event) {
    if (closed) return false;
    const ShellContext* shell = services.Context();
    menu.Poll(shell, script);
    if (menu.Frames() > kFrameLimit) {
      closed = true;
      event->type = platform::EventType::WindowClose;
      return true;
    }
    // The game's own states, after the engine's "[GEM] Create".
    const std::string state = shell != nullptr ? shell->game.GetCurrentStateName().Chars() : "";
    if (state.rfind("Game.", 0) == 0 && (states.empty() || states.back() != state)) states.push_back(state);
    return false;
  };

  EXPECT_EQ(RunGame(services, std::move(options)), 0);
  EXPECT_FALSE(closed) << "the run did not end by the menu's Exit";
  EXPECT_EQ(menu.Made(), presses.size());
  EXPECT_EQ(states, (std::vector<std::string>{"Game.IntroVelkSW", "Game.IntroVyre", "Game.Loading", "Game.FrontEnd"}));
}

// The statuses a child run returns when its script ran out of frames, or
// when the Panic clock moved while the window was minimised.
constexpr int kScriptFailed = 3;
constexpr int kClockMovedWhileMinimised = 4;
// Frames of Panic play before the terminal goes (or the window is minimised).
constexpr int kPanicFrames = 60;
// Passes of the loop the window stays minimised before the terminal goes.
constexpr int kMinimisedPasses = 10;

// What the loop's event polls do once the Panic game has run kPanicFrames
// frames: from then on every poll goes here, with the HUD of the game in play.
using InPlay = std::function<bool(platform::Event* event, const GameHud* hud)>;

// The program from the logos to a Panic game under a new profile "tess"
// (named on the way; when the profile cannot be saved, a second Return
// plays it all the same), then on as inPlay says. Returns the program's
// status, or kScriptFailed when the script ran out of frames before the game.
int PlayPanicThen(InPlay inPlay, bool playUnsaved = false) {
  // Game time runs three times as fast as the frames, so fades and menus
  // take fewer of them.
  Clock::Instance().SetFixedStep(0.05f);
  ShellServices services;
  Script script;
  // Main menu "Start Game", the name, then "Panic Mode"; each press waits
  // the frames given after the one before.
  std::vector<std::pair<uint8_t, int>> presses = {
      {platform::key::Return, 30}, {platform::key::T, 30},     {platform::key::E, 8},     {platform::key::S, 8},
      {platform::key::S, 8},       {platform::key::Return, 8}, {platform::key::Down, 30}, {platform::key::Return, 20},
  };
  if (playUnsaved) presses.insert(presses.begin() + 6, {platform::key::Return, 8});
  const uint8_t used[] = {platform::key::Return, platform::key::T, platform::key::E, platform::key::S,
                          platform::key::Down};
  size_t nextPress = 0;
  int frame = 0;
  int sincePress = 0;
  int panicFrames = 0;
  bool inPlayStarted = false;
  bool ranOut = false;
  EngineRunOptions options;
  options.makeInputSources = ScriptedInput(&script);
  options.pollEvent = [&](platform::Event* event) {
    const ShellContext* shell = services.Context();
    const GameHud* hud = shell != nullptr ? shell->game.hud.get() : nullptr;
    if (inPlayStarted) return inPlay(event, hud);
    if (ranOut) return false;
    ++frame;
    if (script.keyboard != nullptr) {
      for (uint8_t code : used) script.keyboard->Set(code, false);
    }
    if (frame > kFrameLimit) {
      ranOut = true;
      event->type = platform::EventType::WindowClose;
      return true;
    }
    if (shell == nullptr || script.keyboard == nullptr) return false;
    const std::string state = shell->game.GetCurrentStateName().Chars();
    if ((state == "Game.IntroVelkSW" || state == "Game.IntroVyre" || state == "Game.Instructions") && frame % 30 == 0) {
      script.keyboard->Set(platform::key::Return, true);
    }
    if (state == "Game.FrontEnd" && shell->game.fadedIn && nextPress < presses.size() &&
        ++sincePress >= presses[nextPress].second) {
      script.keyboard->Set(presses[nextPress++].first, true);
      sincePress = 0;
    }
    if (state != "Game.PanicGame" || ++panicFrames != kPanicFrames) return false;
    inPlayStarted = true;
    return inPlay(event, hud);
  };
  const int status = RunGame(services, std::move(options));
  return ranOut ? kScriptFailed : status;
}

// The Panic game of PlayPanicThen, where the terminal it was started from is
// closed: a hang-up, in play or while the window is minimised. Returns the
// program's status.
int PlayPanicUntilTheTerminalCloses(bool minimisedFirst) {
  int minimisedPasses = -1;
  float timeLeftAtMinimise = 0.0f;
  bool clockMoved = false;
  bool hungUp = false;
  bool handedOut = false;
  const int status = PlayPanicThen([&](platform::Event* event, const GameHud* hud) {
    // After the hang-up the platform's own events tell the run to end.
    if (hungUp) return platform::PollEvent(event);
    if (minimisedFirst && minimisedPasses < 0 && hud != nullptr) {
      minimisedPasses = 0;
      timeLeftAtMinimise = hud->timeLeft;
      event->type = platform::EventType::Minimised;
      handedOut = true;
      return true;
    }
    // The second call of a pass that handed out an event finds the queue empty.
    if (handedOut) {
      handedOut = false;
      return false;
    }
    if (minimisedPasses >= 0) {
      clockMoved = clockMoved || hud == nullptr || hud->timeLeft != timeLeftAtMinimise;
      if (++minimisedPasses < kMinimisedPasses) return false;
    }
    hungUp = true;
    raise(SIGHUP);
    return platform::PollEvent(event);
  });
  return clockMoved ? kClockMovedWhileMinimised : status;
}

// The terminal the program was started from is closed during a Panic game,
// in play or while the window is minimised (the game's clock standing
// still): the program ends as on any quit, with status 0, the game's result
// in the high-score table and the window layout written.
TEST(ShellRunDevice, ClosingTheTerminalDuringAPanicGameEndsTheProgramAsAQuitDoes) {
  const platform::SharedChildTime time;
  for (const bool minimisedFirst : {false, true}) {
    SCOPED_TRACE(minimisedFirst ? "minimised" : "in play");
    puzzle_test::GameFixture folders;
    const std::string user = platform::UserFolder();
    const platform::ChildEnd end =
        platform::RunInChild([minimisedFirst](std::string&) { return PlayPanicUntilTheTerminalCloses(minimisedFirst); },
                             {.seconds = time.For(200)});
    EXPECT_EQ(end.ended, "exit 0");
    std::ifstream scores(user + "/00000000.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(scores)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string("tess\0", 5)), std::string::npos) << "the Panic result is in the table";
    EXPECT_TRUE(platform::PathExists(user + "/Vyre/GUI.TXT")) << "the layout is written";
  }
}

// During a Panic game of a run that shows every line (as "-dev" does), the
// terminal stops taking them: its output goes to a pager that waits at its
// prompt, the pipe full. The next line holds the main loop; kill then ends
// the program as any quit does, with status 0, the game's result in the
// high-score table and the layout written, the lines of its end dropped.
TEST(ShellRunDevice, KillEndsTheProgramWhileTheTerminalTakesNothing) {
  puzzle_test::GameFixture folders;
  const std::string user = platform::UserFolder();
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string& report) {
        std::unique_ptr<platform::StuckTerminal> terminal;
        std::thread kill;
        const int status = PlayPanicThen([&](platform::Event* event, const GameHud*) {
          if (terminal == nullptr) {
            terminal = std::make_unique<platform::StuckTerminal>(platform::StuckTerminal::Kind::FullPipe);
            if (terminal->WriteEnd() < 0 || dup2(terminal->WriteEnd(), STDERR_FILENO) < 0) {
              report = "no pipe to fill\n";
              event->type = platform::EventType::WindowClose;
              return true;
            }
            platform::SetTerminalShowsEveryLine(true);
            kill = std::thread([program = getpid()] {
              std::this_thread::sleep_for(std::chrono::milliseconds(500));
              ::kill(program, SIGTERM);
            });
            LogDBG("a line for a terminal that takes nothing");
          }
          return platform::PollEvent(event);
        });
        if (kill.joinable()) kill.join();
        return status;
      },
      {.seconds = 200});
  EXPECT_EQ(end.ended, "exit 0") << end.report;
  std::ifstream scores(user + "/00000000.dat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(scores)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find(std::string("tess\0", 5)), std::string::npos) << "the Panic result is in the table";
  EXPECT_TRUE(platform::PathExists(user + "/Vyre/GUI.TXT")) << "the layout is written";
}

// A new player who cannot save, because "Profiles" is a plain file or the
// user folder lies below one (then the run keeps out of it), names a
// profile, is told it cannot be saved, plays it with a second Return and
// reaches a Panic game. The window closed there ends the run as a quit
// does; nothing on disk names the profile, and the plain file is as it was.
TEST(ShellRunDevice, APlayerWhoCannotSaveStillPlaysAPanicGame) {
  const platform::SharedChildTime time;
  for (const bool keptOut : {false, true}) {
    SCOPED_TRACE(keptOut ? "the user folder below a plain file" : "Profiles a plain file");
    puzzle_test::GameFixture folders;
    // The user folder lies away from the folder the game runs in, as a
    // player's does.
    const std::string scratch = platform::UserFolder();
    const std::string plainFile = scratch + (keptOut ? "/plain" : "/home/Profiles");
    const std::string user = keptOut ? plainFile + "/user" : scratch + "/home";
    ASSERT_TRUE(platform::MakeParentFolders(plainFile));
    std::ofstream(plainFile) << "not a folder";
    platform::ChildOptions options;
    options.seconds = time.For(200);
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string&) {
          setenv("VYRE_USER_DIR", user.c_str(), 1);
          return PlayPanicThen(
              [closed = false](platform::Event* event, const GameHud*) mutable {
                if (closed) return false;
                closed = true;
                event->type = platform::EventType::WindowClose;
                return true;
              },
              true);
        },
        options);
    EXPECT_EQ(end.ended, "exit 0") << end.terminal;
    std::ifstream plain(plainFile);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>()), "not a folder");
    std::ifstream store(std::getenv("VYRE_REGISTRY"));
    const std::string stored((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored.find("tess"), std::string::npos) << "the registry names a profile with no file";
    if (keptOut) {
      EXPECT_NE(end.terminal.find("nothing will be saved this run"), std::string::npos) << end.terminal;
      EXPECT_EQ(end.terminal.find("Failed to save"), std::string::npos) << end.terminal;
    } else {
      // The profile's own saves fail and are told, with the folder that
      // cannot be made; the high scores are saved.
      EXPECT_NE(end.terminal.find("Failed to save profile tess"), std::string::npos) << end.terminal;
      EXPECT_NE(end.terminal.find("cannot make the folder " + plainFile + ": File exists"), std::string::npos)
          << end.terminal;
      std::ifstream scores(user + "/00000000.dat", std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(scores)), std::istreambuf_iterator<char>());
      EXPECT_NE(bytes.find(std::string("tess\0", 5)), std::string::npos) << "the Panic result is in the table";
    }
  }
}

// A box the start shows waits for a player who has gone (the terminal
// closed, Ctrl+C, kill): the program ends as a quit does, with status 0.
// The box that nothing will be saved (the user folder below a plain file):
// nothing is written. The box that full screen is not available (the
// stored size is no mode of the screen's): the stored choice of full
// screen stays as it was, and the layout a quit writes is written.
TEST(ShellRunDevice, AQuitSignalWhileTheStartsBoxWaitsEndsTheProgramAsAQuitDoes) {
  struct Case {
    const char* name;
    int signalNumber;
    bool keptOut;  // the user folder cannot be locked; otherwise full screen is refused
  };
  const Case cases[] = {
      {"nothing will be saved, the terminal closed", SIGHUP, true},
      {"nothing will be saved, Ctrl+C", SIGINT, true},
      {"full screen not available, the terminal closed", SIGHUP, false},
      {"full screen not available, kill", SIGTERM, false},
  };
  const platform::SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    puzzle_test::GameFixture folders;
    const std::string user = platform::UserFolder();
    const std::string plainFile = user + "/plain";
    const char* boxTitle = c.keptOut ? "Novaliths" : "Vyre Core";
    if (c.keptOut) {
      std::ofstream(plainFile) << "a file where a folder should be";
    } else {
      std::ofstream(user + "/Settings.ini") << "[Display]\nFullscreen=1\nWidth=800\nHeight=600\n";
    }
    platform::ChildOptions options;
    options.seconds = time.For(200);
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          // What the box's process started is reaped here once it is killed.
          platform::AdoptedOrphans orphans;
          platform::PrivateXServer server("1024x768x24");
          if (!server.Started()) {
            report = "Xvfb could not start";
            return 2;
          }
          server.PointVideoHere();
          unsetenv("VYRE_MESSAGEBOX");
          if (c.keptOut) setenv("VYRE_USER_DIR", (plainFile + "/user").c_str(), 1);
          // The terminal goes once the box is on the display.
          const pid_t program = getpid();
          std::thread terminal([&server, &c, &report, boxTitle, program] {
            if (!server.WaitForWindowsTitled(boxTitle, 1, std::chrono::seconds(60))) {
              report += platform::kNoBoxCameUp;
            }
            kill(program, c.signalNumber);
          });
          ShellServices services;
          const int status = RunGame(services, EngineRunOptions{});
          terminal.join();
          server.Kill();
          if (orphans.Reap().killed == 0) report += "nothing the box's process started was reaped here\n";
          return status;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0") << end.report << "\n" << end.terminal;
    EXPECT_EQ(end.report, "") << end.terminal;
    EXPECT_NE(end.terminal.find(" -> " + std::string(c.keptOut ? "OK" : "No") + " (closed by a request to quit)\n"),
              std::string::npos)
        << end.terminal;
    if (c.keptOut) {
      EXPECT_FALSE(platform::PathExists(user + "/Vyre")) << "nothing is written";
    } else {
      EXPECT_TRUE(platform::PathExists(user + "/Vyre/GUI.TXT")) << "the layout is written";
      std::ifstream ini(user + "/Settings.ini");
      const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
      EXPECT_NE(settings.find("Fullscreen=1\n"), std::string::npos) << settings;
    }
  }
}

// Polls after the display is lost before the run is closed as a failure: a
// loss that is noticed ends the program within a few.
constexpr int kPollsAfterTheLoss = 600;
// The size the player chooses before the loss, and the one the window is
// told then (by the window manager, say), which is the window's alone.
constexpr int kChosenWidth = 640;
constexpr int kChosenHeight = 480;
constexpr int kToldWidth = 1000;
constexpr int kToldHeight = 700;

// How the display is lost.
enum class Loss { KillTheServer, DestroyTheWindow, RefuseARequest };

// The display is lost during a Panic game on a private X server: the server
// killed (it crashed, the session ended), the window destroyed by another
// program (as xdotool windowclose does), or a request about the window
// refused (the focus asked for it unmapped). No frame runs again, yet the
// program keeps what a quit keeps: the Panic result in the high-score
// table, the profile's Panic time, the window layout and the settings (with
// the size the player chose, not the one the window was told). It
// ends with status 1 and says why in one line, of the three only the true.
TEST(ShellRunDevice, LosingTheDisplayDuringAPanicGameKeepsWhatAQuitKeeps) {
  constexpr const char* kLost = "Lost the connection to display \":";
  constexpr const char* kDestroyed = "Another program destroyed the game's window.";
  constexpr const char* kRefused = "X error BadMatch (8) on request X_SetInputFocus (42) about the game's window";
  const struct {
    Loss loss;
    const char* told;
  } cases[] = {{Loss::KillTheServer, kLost}, {Loss::DestroyTheWindow, kDestroyed}, {Loss::RefuseARequest, kRefused}};
  const platform::SharedChildTime time;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    puzzle_test::GameFixture folders;
    const std::string user = platform::UserFolder();
    platform::ChildOptions options;
    options.seconds = time.For(240);
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&c](std::string& report) {
          platform::PrivateXServer server;
          if (!server.Started()) {
            report = "Xvfb could not start";
            return 2;
          }
          server.PointVideoHere();
          // The player chooses another size first (as Apply on the Visuals
          // page stores it): the settings have changed. The window is then
          // told a size of its own.
          int poll = 0;
          return PlayPanicThen([&](platform::Event* event, const GameHud*) {
            ++poll;
            if (poll == 1) {
              CSettings& settings = *GetSettings();
              settings.width = kChosenWidth;
              settings.height = kChosenHeight;
              settings.modified = true;
              event->type = platform::EventType::Resized;
              event->width = kToldWidth;
              event->height = kToldHeight;
              return true;
            }
            if (poll == 2) return false;  // the end of that pass
            if (poll == 3) {
              if (c.loss == Loss::KillTheServer) {
                server.Kill();
              } else if (c.loss == Loss::DestroyTheWindow && server.DestroyWindowsTitled("Novaliths") != 1) {
                report = "the game's window was not found\n";
              } else if (c.loss == Loss::RefuseARequest && !platform::FocusTheCurrentWindowUnmapped()) {
                report = "the game's window is no X window\n";
              }
            }
            if (poll > kPollsAfterTheLoss) {
              report += "the loss went unnoticed\n";
              event->type = platform::EventType::WindowClose;
              return true;
            }
            return platform::PollEvent(event);
          });
        },
        options);
    EXPECT_EQ(end.ended, "exit 1") << end.report << "\n" << end.terminal;
    for (const char* told : {kLost, kDestroyed, kRefused}) {
      EXPECT_EQ(end.terminal.find(told) != std::string::npos, told == c.told) << told << "\n" << end.terminal;
    }
    std::ifstream scores(user + "/00000000.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(scores)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string("tess\0", 5)), std::string::npos) << "the Panic result is in the table";
    Profile profile;
    ASSERT_TRUE(profile.Load(String("tess")));
    EXPECT_GT(profile.modes[kModePanic].timePlayed, 0.0f) << "the Panic time is in the profile";
    EXPECT_TRUE(platform::PathExists(user + "/Vyre/GUI.TXT")) << "the layout is written";
    std::ifstream ini(user + "/Settings.ini");
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(
        settings.find("Width=" + std::to_string(kChosenWidth) + "\nHeight=" + std::to_string(kChosenHeight) + "\n"),
        std::string::npos)
        << "the changed settings are written, with the size chosen: " << settings;
  }
}

// How a run on the Audio page ends.
enum class AudioPageEnd { CloseTheWindow, QuitSignal, LoseTheDisplay };

// The volumes set on the Audio page were heard at their new levels at once:
// a quit while the page is still open (the window closed, a quit signal, or
// the display lost) keeps them as leaving the page does, and the next start
// plays at them.
TEST(ShellRunDevice, AQuitOnTheAudioPageKeepsTheVolumesSetThere) {
  const platform::SharedChildTime time;
  for (const AudioPageEnd ending :
       {AudioPageEnd::CloseTheWindow, AudioPageEnd::QuitSignal, AudioPageEnd::LoseTheDisplay}) {
    SCOPED_TRACE(static_cast<int>(ending));
    puzzle_test::GameFixture folders;
    // The volumes are kept under the game's own title.
    GetSettings()->SetTitle(String("Novaliths"));
    ASSERT_TRUE(WriteVolumeLevel("Audio\\Sound", 5));
    platform::ChildOptions options;
    options.seconds = time.For(200);
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [ending](std::string& report) {
          std::unique_ptr<platform::PrivateXServer> server;
          if (ending == AudioPageEnd::LoseTheDisplay) {
            server = std::make_unique<platform::PrivateXServer>();
            if (!server->Started()) {
              report = "Xvfb could not start";
              return 2;
            }
            server->PointVideoHere();
          }
          Clock::Instance().SetFixedStep(0.05f);
          ShellServices services;
          Script script;
          // "Options", then "Audio", then Sound up twice: 5 to 7.
          MenuPresses menu({{platform::key::Down, false},
                            {platform::key::Down, false},
                            {platform::key::Return, false},
                            {platform::key::Down, false},
                            {platform::key::Return, false},
                            {platform::key::Return, false},
                            {platform::key::Return, false}});
          bool ended = false;
          EngineRunOptions run;
          run.makeInputSources = ScriptedInput(&script);
          run.pollEvent = [&](platform::Event* event) {
            if (ended) return platform::PollEvent(event);
            const ShellContext* shell = services.Context();
            const bool pressed = menu.Poll(shell, script);
            if (menu.Frames() > kFrameLimit) {
              report = "the script ran out of frames";
              ended = true;
              event->type = platform::EventType::WindowClose;
              return true;
            }
            if (!pressed) return false;
            // The last press has been taken, and the page still shows.
            const GFrontEnd* frontEnd = shell->game.frontEnd;
            if (frontEnd == nullptr || !frontEnd->IsCurrent(&frontEnd->fsmAudioMenu)) {
              report = "the Audio page is not open";
            }
            ended = true;
            switch (ending) {
              case AudioPageEnd::CloseTheWindow:
                event->type = platform::EventType::WindowClose;
                return true;
              case AudioPageEnd::QuitSignal:
                raise(SIGTERM);
                break;
              case AudioPageEnd::LoseTheDisplay:
                server->Kill();
                break;
            }
            return platform::PollEvent(event);
          };
          return RunGame(services, std::move(run));
        },
        options);
    EXPECT_EQ(end.ended, ending == AudioPageEnd::LoseTheDisplay ? "exit 1" : "exit 0") << end.report << end.terminal;
    EXPECT_EQ(end.report, "") << end.terminal;
    int32_t level = -1;
    EXPECT_TRUE(ReadVolumeLevel("Audio\\Sound", level));
    EXPECT_EQ(level, 7);
  }
}

// A damaged install: the gem library replaced by random bytes. The loading
// screen still ends, and the main menu comes up on placeholders.
TEST(ShellRunDevice, AGarbageGemLibraryStillReachesTheMainMenu) {
  puzzle_test::GameFixture folders;
  ASSERT_TRUE(platform::MakeParentFolders("Resources/Materials/Gems.mat"));
  std::string noise(4000, '\0');
  uint32_t state = 7;
  for (char& byte : noise) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  std::ofstream("Resources/Materials/Gems.mat", std::ios::binary) << noise;
  const MenuRun run = RunToTheMainMenu();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.reachedMenu) << "still loading after " << run.frames << " frames";
}

// FIFOs in place of game data the loading screen reads: a texture, a model, a
// material library and a sound. Each is refused at once and named
// once on the terminal, and the loading screen still leads to the main menu.
TEST(ShellRunDevice, FifosInPlaceOfGameDataAreNamedOnceAndTheMainMenuComesUp) {
  puzzle_test::GameFixture folders;
  const std::vector<std::string> fifos = {
      "Resources/HUD/novalithsbackground.png",
      "Resources/Models/Gems/GemTetra.3me",
      "Resources/Materials/Gems.mat",
      "Resources/Sounds/GemPlacement.ogg",
  };
  std::vector<std::string> paths;
  for (const std::string& fifo : fifos) {
    ASSERT_TRUE(platform::MakeParentFolders(fifo));
    paths.push_back(platform::CurrentDirectory() + "/" + fifo);
  }
  // Loading is over long before this; only code that waits would meet it.
  platform::FifoWatch watch(paths, std::chrono::seconds(60));
  ASSERT_TRUE(watch.Made());
  testing::internal::CaptureStderr();
  const MenuRun run = RunToTheMainMenu();
  const std::string terminal = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.reachedMenu) << "still loading after " << run.frames << " frames";
  EXPECT_FALSE(watch.Waited());

  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  for (const std::string& fifo : fifos) {
    // Compared ignoring case: a line names what it could not use as the
    // disk spells it where one was found, the name as the game asked where not.
    const std::string named = lower("Cannot load " + fifo + " (");
    int lines = 0;
    std::istringstream in(terminal);
    for (std::string line; std::getline(in, line);) lines += lower(line).find(named) != std::string::npos;
    EXPECT_EQ(lines, 1) << fifo << "\n" << terminal;
  }
  // The texture's line names the file as the disk spells it and says why it
  // was refused.
  const size_t texture = terminal.find("Cannot load Resources/HUD/novalithsbackground.png (");
  ASSERT_NE(texture, std::string::npos);
  const std::string line = terminal.substr(texture, terminal.find('\n', texture) - texture);
  EXPECT_NE(line.find("not a regular file"), std::string::npos) << line;
}

}  // namespace
