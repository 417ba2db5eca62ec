// A message box waits in a process of its own, so a quit signal ends the
// wait: the box and what its process started are killed, it answers as its
// escape button, and the quit stays for the event poll. That process
// ending without an answer ends the wait too, whatever it left behind, and
// a box taken away from outside counts as closed without a button; a box
// that cannot come up is answered unattended, and the terminal says why.
// Each case runs in a child (signal handling cannot be undone), which
// adopts and reaps the box's orphans itself to show they were killed.

#include <X11/keysym.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/Events.h"
#include "platform/InputSources.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/tests/support/AdoptedOrphans.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/MessageBoxStandIn.h"
#include "platform/tests/support/PrivateXServer.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UnservedDisplay.h"

namespace platform {
namespace {

// A child that takes longer than this has stalled: the box kept it waiting.
constexpr ChildOptions kStallLimit{.seconds = 30, .captureTerminal = true};
// Time enough for a killed process to be gone.
constexpr auto kGoneWait = std::chrono::seconds(10);
// Time enough for SDL's box to come up on the private X server.
constexpr auto kBoxUpWait = std::chrono::seconds(20);

const char kTitle[] = "Quit box test";
const char kText[] = "Fullscreen mode not available - use window instead?";

// A child that showed the test's box ended well, and its terminal holds the
// box's line with the why told (null: no line with a why: the box was
// answered by a button).
void ExpectEndedTelling(const ChildEnd& end, const char* told) {
  EXPECT_EQ(end.ended, "exit 0") << end.terminal;
  EXPECT_EQ(end.report, "") << end.terminal;
  const std::string line = std::string("[MessageBox] ") + kTitle + " : " + kText + (told ? told : "");
  EXPECT_EQ(end.terminal.find(line) != std::string::npos, told != nullptr) << end.terminal;
}

// The signal the stand-in's box sends the program once it is up (set before
// the fork; the box's process has its own copy).
int gSignalToSend = 0;

// A box nobody answers, which (as SDL's X11 box does) waits in a child of
// its own; the program gets its quit signal once both are up.
char BoxNobodyAnswers(MessageBoxButtons) {
  // Both end by themselves should the test go wrong (they are out of its
  // child's process group).
  if (fork() == 0) {
    alarm(kStallLimit.seconds);
    for (;;) pause();
  }
  alarm(kStallLimit.seconds);
  kill(getppid(), gSignalToSend);
  for (;;) pause();
}

// Reaps what the box left behind (its watcher, the child SDL drew the box
// in, the stand-in's grandchild): "" when something was there and was
// killed.
std::string OrphansKilled(AdoptedOrphans& orphans) {
  const AdoptedOrphans::Reaped reaped = orphans.Reap(kGoneWait);
  if (reaped.someStillRun) return "what the box started still runs\n";
  if (reaped.killed == 0) return "no process the box started was killed\n";
  return "";
}

// The Quit events the poll gives now.
int QuitEvents() {
  int quits = 0;
  Event event;
  while (PollEvent(&event)) quits += event.type == EventType::Quit ? 1 : 0;
  return quits;
}

TEST(MessageBoxQuit, AQuitSignalEndsTheWaitAndTheBoxAnswersAsItsEscapeButton) {
  struct Case {
    const char* name;
    int signalNumber;
    MessageBoxButtons buttons;
    MessageBoxAnswer escape;
    bool sdlEventsFirst;  // SDL's events started before the program's handling
  };
  const Case cases[] = {
      {"a terminal closed, Yes/No", SIGHUP, MessageBoxButtons::YesNo, MessageBoxAnswer::No, false},
      {"kill, OK", SIGTERM, MessageBoxButtons::Ok, MessageBoxAnswer::Ok, false},
      {"Ctrl+C, Yes/No", SIGINT, MessageBoxButtons::YesNo, MessageBoxAnswer::No, false},
      {"Ctrl+C after SDL's events started", SIGINT, MessageBoxButtons::Ok, MessageBoxAnswer::Ok, true},
      {"kill after SDL's events started", SIGTERM, MessageBoxButtons::YesNo, MessageBoxAnswer::No, true},
  };
  const SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          AdoptedOrphans orphans;
          unsetenv("VYRE_MESSAGEBOX");
          // SDL would take these signals for itself were it let.
          std::unique_ptr<KeyboardSource> keyboard;
          if (c.sdlEventsFirst) keyboard = CreateSdlKeyboardSource();
          TreatQuitSignalsAsQuit();
          gSignalToSend = c.signalNumber;
          SetMessageBoxStandIn(&BoxNobodyAnswers);
          const MessageBoxReply reply = ShowMessageBox(kTitle, kText, c.buttons, MessageBoxIcon::Exclamation);
          if (reply.answer != c.escape) report += "the box did not answer as its escape button\n";
          if (reply.playersOwn) report += "the answer counts as the player's own\n";
          if (!QuitRequested()) report += "the quit was taken before the event poll\n";
          report += OrphansKilled(orphans);
          const int quits = QuitEvents();
          if (quits != 1) report += "the poll gave " + std::to_string(quits) + " Quit events\n";
          return 0;
        },
        {.seconds = time.For(kStallLimit.seconds), .captureTerminal = true});
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    const std::string told = std::string("[MessageBox] ") + kTitle + " : " + kText + " -> " +
                             (c.escape == MessageBoxAnswer::No ? "No" : "OK") + " (closed by a request to quit)\n";
    EXPECT_NE(end.terminal.find(told), std::string::npos) << end.terminal;
  }
}

// How the box's process ends without a quit signal.
char PressesYes(MessageBoxButtons) { return kBoxPressedYes; }
char PressesNo(MessageBoxButtons) { return kBoxPressedNo; }
char FindsNoDisplay(MessageBoxButtons) { return kBoxNotShown; }
char SeesItsWindowGo(MessageBoxButtons) { return kBoxWindowWent; }
char ReportsGarbage(MessageBoxButtons) { return '\x1B'; }
char DiesSilently(MessageBoxButtons) { _exit(3); }
char Crashes(MessageBoxButtons) { abort(); }
// The box's process killed alone (or by the kernel short of memory) while
// the child it started for the box, as SDL's X11 box does, still holds the
// answer pipe.
char DiesLeavingItsChild(MessageBoxButtons) {
  if (fork() == 0) {
    alarm(kStallLimit.seconds);  // out of the test child's group: it ends by itself should the test go wrong
    for (;;) pause();
  }
  _exit(3);
}

// Every way an answer arrives but a real box's: what it answers, whether
// the answer is the player's own (only that may be kept beyond the run),
// and what the terminal says.
TEST(MessageBoxQuit, TheBoxProcessAnswersOrTheBoxIsAnsweredUnattended) {
  struct Case {
    const char* name;
    MessageBoxStandIn box;
    const char* scripted;  // VYRE_MESSAGEBOX; null: unset
    bool quitBefore;       // a quit signal came before the box
    MessageBoxAnswer answer;
    bool playersOwn;
    const char* told;   // the end of the terminal's line for the box; null: no line
    bool leavesAChild;  // the box's process leaves a child of its own, which must be killed
  };
  const char* processEnded = " -> No (closed: its process ended)\n";
  const Case cases[] = {
      {"Yes pressed", &PressesYes, nullptr, false, MessageBoxAnswer::Yes, true, nullptr, false},
      {"No pressed", &PressesNo, nullptr, false, MessageBoxAnswer::No, true, nullptr, false},
      {"yes scripted", &PressesNo, "yes", false, MessageBoxAnswer::Yes, true, " -> Yes\n", false},
      {"no scripted", &PressesYes, "no", false, MessageBoxAnswer::No, true, " -> No\n", false},
      {"not shown", &FindsNoDisplay, nullptr, false, MessageBoxAnswer::Yes, false,
       " -> Yes (not shown: no reason given)\n", false},
      {"a report that is no report", &ReportsGarbage, nullptr, false, MessageBoxAnswer::Yes, false,
       " -> Yes (not shown: the box process's report could not be read)\n", false},
      {"its window went", &SeesItsWindowGo, nullptr, false, MessageBoxAnswer::No, false,
       " -> No (closed: its window went)\n", false},
      {"the box process died", &DiesSilently, nullptr, false, MessageBoxAnswer::No, false, processEnded, false},
      {"the box process crashed", &Crashes, nullptr, false, MessageBoxAnswer::No, false, processEnded, false},
      {"the box process died, its child holding the answer", &DiesLeavingItsChild, nullptr, false, MessageBoxAnswer::No,
       false, processEnded, true},
      {"a quit already asked for", &PressesYes, nullptr, true, MessageBoxAnswer::No, false,
       " -> No (not shown: the program is ending)\n", false},
  };
  const SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          AdoptedOrphans orphans;
          if (c.scripted != nullptr) {
            setenv("VYRE_MESSAGEBOX", c.scripted, 1);
          } else {
            unsetenv("VYRE_MESSAGEBOX");
          }
          TreatQuitSignalsAsQuit();
          if (c.quitBefore) raise(SIGTERM);
          SetMessageBoxStandIn(c.box);
          const MessageBoxReply reply =
              ShowMessageBox(kTitle, kText, MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
          if (reply.answer != c.answer) report += "another answer\n";
          if (reply.playersOwn != c.playersOwn) {
            report += c.playersOwn ? "the player's answer counts as taken for them\n"
                                   : "an answer taken for the player counts as theirs\n";
          }
          if (QuitRequested() != c.quitBefore) report += "the quit request changed\n";
          if (c.leavesAChild) report += OrphansKilled(orphans);
          return 0;
        },
        {.seconds = time.For(kStallLimit.seconds), .captureTerminal = true});
    ExpectEndedTelling(end, c.told);
    if (c.told) {
      EXPECT_EQ(end.terminal.find("(closed by a request to quit)"), std::string::npos) << end.terminal;
    }
  }
}

// A process as the process list shows it.
struct ProcessEntry {
  std::string name;  // what ps, top and pgrep -x go by
  char state = 0;    // 'Z': ended, not yet reaped
  pid_t parent = -1;
};

// False when no such process is there (ended and reaped).
bool ReadProcessEntry(const std::string& pid, ProcessEntry* entry) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // "pid (name) state parent ...": the name may hold spaces and brackets.
  const size_t open = line.find('(');
  const size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  int parent = 0;
  if (std::sscanf(line.c_str() + close + 1, " %c %d", &entry->state, &parent) != 2) return false;
  entry->name = line.substr(open + 1, close - open - 1);
  entry->parent = static_cast<pid_t>(parent);
  return true;
}

// A child of the parent by its name in the process list; -1 when none has
// that name. The program's box process is its child named
// vyre-messagebox, the child SDL draws the box in is the box process's
// child of that name, and its watcher the one named vyre-boxwatch.
pid_t ChildNamed(pid_t parent, const char* name) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* entry = readdir(processes)) {
    ProcessEntry process;
    if (ReadProcessEntry(entry->d_name, &process) && process.parent == parent && process.name == name) {
      found = static_cast<pid_t>(std::atoi(entry->d_name));
    }
  }
  closedir(processes);
  return found;
}

constexpr char kBoxProcessName[] = "vyre-messagebox";
constexpr char kWatcherName[] = "vyre-boxwatch";

// Runs the body in a child (see RunInChild) that adopts what the box's
// processes leave behind and whose boxes a private X server shows, for at
// most the case's share of the test's time.
ChildEnd RunWithPrivateXServer(const SharedChildTime& time,
                               const std::function<int(PrivateXServer&, AdoptedOrphans&, std::string& report)>& body) {
  return RunInChild(
      [&body](std::string& report) {
        AdoptedOrphans orphans;
        PrivateXServer server;
        if (!server.Started()) {
          report = server.WhyNotStarted() + "\n";
          return 2;
        }
        server.PointVideoHere();
        unsetenv("VYRE_MESSAGEBOX");
        return body(server, orphans, report);
      },
      {.seconds = time.For(60), .captureTerminal = true});
}

// What is done to SDL's box once it is up on the private X server.
enum class Act {
  PressKey,            // the player presses the key, until the box takes it
  SignalProgram,       // the signal goes to the program
  SignalBoxProcess,    // the signal goes to the box's process alone
  SignalDrawingChild,  // the signal goes to the child SDL draws the box in, alone
  DestroyWindow,       // another program destroys the box's window (xdotool windowclose)
  KillClient,          // another program kills the box's X client (xdotool windowkill)
  KillXServer,         // the X server goes (it crashed, the session ended)
};

// SDL's own box on a private X server, in the process the program starts
// to show it (named so in the process list): a player's key answers it; a
// quit signal takes it off the display with all SDL started for it; and a
// box taken away from outside, whichever of its processes or windows went,
// counts as closed without a button.
TEST(MessageBoxQuit, SdlsBoxOnAnXServerAnswersAKeyAndGoesWithAQuitSignalOrFromOutside) {
  struct Case {
    const char* name;
    Act act;
    unsigned long what;  // the key or the signal, where the act has one
    MessageBoxAnswer answer;
    const char* told;  // the end of the terminal's line for the box; null: no line
  };
  const char* windowWent = " -> No (closed: its window went)\n";
  const char* processEnded = " -> No (closed: its process ended)\n";
  const Case cases[] = {
      {"Return pressed", Act::PressKey, XK_Return, MessageBoxAnswer::Yes, nullptr},
      {"Escape pressed", Act::PressKey, XK_Escape, MessageBoxAnswer::No, nullptr},
      {"the terminal closed", Act::SignalProgram, SIGHUP, MessageBoxAnswer::No,
       " -> No (closed by a request to quit)\n"},
      {"the box process killed alone", Act::SignalBoxProcess, SIGKILL, MessageBoxAnswer::No, processEnded},
      {"the box process terminated alone", Act::SignalBoxProcess, SIGTERM, MessageBoxAnswer::No, processEnded},
      {"the child drawing the box killed", Act::SignalDrawingChild, SIGKILL, MessageBoxAnswer::No, windowWent},
      {"the child drawing the box terminated", Act::SignalDrawingChild, SIGTERM, MessageBoxAnswer::No, windowWent},
      {"the box's window destroyed", Act::DestroyWindow, 0, MessageBoxAnswer::No, windowWent},
      {"the box's X client killed", Act::KillClient, 0, MessageBoxAnswer::No, windowWent},
      {"the X server gone", Act::KillXServer, 0, MessageBoxAnswer::No, windowWent},
  };
  const SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end =
        RunWithPrivateXServer(time, [&c](PrivateXServer& server, AdoptedOrphans& orphans, std::string& report) {
          TreatQuitSignalsAsQuit();
          const pid_t program = getpid();
          std::atomic<bool> answered{false};
          std::string seen;  // what the player found amiss
          // The player (or the terminal, or whatever kills processes and
          // windows) acts once the box is on the display.
          std::thread player([&server, &c, &answered, &seen, program] {
            if (!server.WaitForWindowsTitled(kTitle, 1, kBoxUpWait)) {
              seen = kNoBoxCameUp;
              return;
            }
            const pid_t box = ChildNamed(program, kBoxProcessName);
            const pid_t drawing = box > 0 ? ChildNamed(box, kBoxProcessName) : -1;
            if (box < 0) seen += "no process named vyre-messagebox shows the box\n";
            if (c.act == Act::SignalDrawingChild && drawing < 0)
              seen += "the box process has no child drawing the box\n";
            const int signalNumber = static_cast<int>(c.what);
            int windows = 1;
            switch (c.act) {
              case Act::PressKey: {
                const auto deadline = std::chrono::steady_clock::now() + kBoxUpWait;
                while (!answered.load() && std::chrono::steady_clock::now() < deadline) {
                  server.PressKeyInWindowsTitled(kTitle, c.what);
                  usleep(50000);
                }
                break;
              }
              case Act::SignalProgram:
                kill(program, signalNumber);
                break;
              case Act::SignalBoxProcess:
                if (box > 0) kill(box, signalNumber);
                break;
              case Act::SignalDrawingChild:
                if (drawing > 0) kill(drawing, signalNumber);
                break;
              case Act::DestroyWindow:
                windows = server.DestroyWindowsTitled(kTitle);
                break;
              case Act::KillClient:
                windows = server.KillClientsOfWindowsTitled(kTitle);
                break;
              case Act::KillXServer:
                server.Kill();
                break;
            }
            if (windows != 1) seen += "the box's window was not found\n";
            // Nothing found to act on: the wait ends all the same.
            if (!seen.empty()) kill(program, SIGHUP);
          });
          const MessageBoxReply reply =
              ShowMessageBox(kTitle, kText, MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
          answered.store(true);
          player.join();
          report += seen;
          if (reply.answer != c.answer) report += "another answer\n";
          if (reply.playersOwn != (c.act == Act::PressKey)) {
            report += reply.playersOwn ? "an answer taken for the player counts as theirs\n"
                                       : "the player's key counts as an answer taken for them\n";
          }
          if (QuitRequested() != (c.act == Act::SignalProgram)) {
            report += "the quit request is not as the signals left it\n";
          }
          // Gone from the display, not only from the program.
          if (c.act != Act::KillXServer && !server.WaitForWindowsTitled(kTitle, 0, kGoneWait)) {
            report += "the box is still on the display\n";
          }
          // What the box's process started is killed (its watcher among
          // them).
          server.Kill();
          report += OrphansKilled(orphans);
          return 0;
        });
    ExpectEndedTelling(end, c.told);
  }
}

// A box that cannot come up is answered as nobody could see it (Yes, or
// OK), for this run only, and its line says why: no display serves it (the
// line of a headless run), the X server lacks the fonts SDL's box is
// written in (so SDL's box fails for real), or there is no /proc to start
// the box process from.
TEST(MessageBoxQuit, ABoxThatCannotComeUpIsAnsweredUnattendedAndTheTerminalSaysWhy) {
  enum class Lacking { Display, Fonts, Proc };
  struct Case {
    const char* name;
    Lacking lacking;
  };
  const Case cases[] = {
      {"no display", Lacking::Display},
      {"an X server without core fonts", Lacking::Fonts},
      {"no /proc", Lacking::Proc},
  };
  const SharedChildTime time;
  std::string notTried;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PrivateXServer> fontless;
    std::string told;
    switch (c.lacking) {
      case Lacking::Display:
        told = std::string(" -> Yes (not shown: no X display answers at \"") + kUnservedDisplay + "\")\n";
        break;
      case Lacking::Fonts:
        fontless = std::make_unique<PrivateXServer>("1024x768x24", "built-ins");
        ASSERT_TRUE(fontless->Started()) << "Xvfb could not start";
        told = " -> Yes (not shown: the X server at \"" + fontless->Name() +
               "\" has none of the core fonts the box is written in)\n";
        break;
      case Lacking::Proc:
        told = " -> Yes (not shown: cannot start the box process: /proc/self/exe: No such file or directory)\n";
        break;
    }
    const ChildEnd end = RunInChild(
        [&c, &fontless](std::string& report) {
          AdoptedOrphans orphans;
          PointVideoAtUnservedDisplay("x11");
          if (fontless) fontless->PointVideoHere();
          unsetenv("VYRE_MESSAGEBOX");
          // A mount of its own over /proc, seen by this child alone.
          if (c.lacking == Lacking::Proc &&
              (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
               mount("none", "/proc", "tmpfs", 0, nullptr) != 0)) {
            report = "needs root to hide /proc from the box (the case with no /proc)";
            return 3;
          }
          const MessageBoxReply reply =
              ShowMessageBox(kTitle, kText, MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
          if (reply.answer != MessageBoxAnswer::Yes) report += "another answer\n";
          if (reply.playersOwn) report += "an answer taken for the player counts as theirs\n";
          return 0;
        },
        {.seconds = time.For(60), .captureTerminal = true});
    if (end.ended == "exit 3") {
      notTried = end.report;
      continue;
    }
    ExpectEndedTelling(end, told.c_str());
  }
  // Out of the case's trace, the reason is the skip's one line.
  if (!notTried.empty()) GTEST_SKIP() << notTried;
}

// Where X11 shows no box, SDL tries another back-end: on Wayland it starts
// zenity, a program of its own, which counts as the box's window. Its
// button answers the box; killed from outside, the box counts as closed
// without a button. A stand-in zenity on the PATH plays both.
TEST(MessageBoxQuit, ABoxShownByZenityAnswersItsButtonOrGoesWithoutOne) {
  struct Case {
    const char* name;
    const char* zenity;  // the stand-in's script
    MessageBoxAnswer answer;
    const char* told;  // the end of the terminal's line for the box; null: no line
  };
  const Case cases[] = {
      {"Yes pressed", "#!/bin/sh\necho Yes\nexit 1\n", MessageBoxAnswer::Yes, nullptr},
      {"zenity killed", "#!/bin/sh\nkill -KILL $$\n", MessageBoxAnswer::No, " -> No (closed: its window went)\n"},
  };
  const SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempFolder bin("zenity");
    const std::string zenity = bin / "zenity";
    std::ofstream(zenity) << c.zenity;
    ASSERT_EQ(chmod(zenity.c_str(), 0755), 0);
    const ChildEnd end = RunInChild(
        [&c, &bin](std::string& report) {
          AdoptedOrphans orphans;
          PointVideoAtUnservedDisplay("x11");
          unsetenv("VYRE_MESSAGEBOX");
          const char* path = std::getenv("PATH");
          setenv("PATH", (bin.Path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
          const MessageBoxReply reply =
              ShowMessageBox(kTitle, kText, MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
          if (reply.answer != c.answer) report += "another answer\n";
          if (reply.playersOwn != (c.told == nullptr)) report += "the answer's owner is not as it arrived\n";
          return 0;
        },
        {.seconds = time.For(60), .captureTerminal = true});
    ExpectEndedTelling(end, c.told);
  }
}

// True once the process has ended (reaped or not) within the wait.
bool EndsWithin(pid_t pid, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    ProcessEntry process;
    if (!ReadProcessEntry(std::to_string(pid), &process) || process.state == 'Z') return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10000);
  }
}

// A program killed outright (SIGKILL) while its box waits leaves no box
// behind, nor any process of it, whether or not the box's watcher is
// still there to see the program go: the kernel kills the box's process
// with the program, and what that process started with it.
TEST(MessageBoxQuit, SdlsBoxGoesWithAProgramKilledOutright) {
  struct Case {
    const char* name;
    bool watcherKilledFirst;
  };
  const Case cases[] = {
      {"the program killed", false},
      {"the box's watcher killed, then the program", true},
  };
  const SharedChildTime time;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end =
        RunWithPrivateXServer(time, [&c](PrivateXServer& server, AdoptedOrphans&, std::string& report) {
          const pid_t program = fork();
          if (program == 0) {
            ShowMessageBox(kTitle, kText, MessageBoxButtons::Ok, MessageBoxIcon::Error);
            _exit(0);
          }
          if (!server.WaitForWindowsTitled(kTitle, 1, kBoxUpWait)) report += kNoBoxCameUp;
          const pid_t box = ChildNamed(program, kBoxProcessName);
          const pid_t drawing = box > 0 ? ChildNamed(box, kBoxProcessName) : -1;
          const pid_t watcher = box > 0 ? ChildNamed(box, kWatcherName) : -1;
          if (box < 0 || drawing < 0 || watcher < 0) report += "the box's processes were not all found\n";
          if (c.watcherKilledFirst && watcher > 0) {
            kill(watcher, SIGKILL);
            if (!EndsWithin(watcher, kGoneWait)) report += "the watcher did not end\n";
          }
          kill(program, SIGKILL);
          waitpid(program, nullptr, 0);
          if (!server.WaitForWindowsTitled(kTitle, 0, kGoneWait)) report += "the box is still on the display\n";
          // Ended while the display still serves them, so not by the X
          // server's end (this child reaps them at its end, or the box
          // process reaped its child).
          if (box > 0 && !EndsWithin(box, kGoneWait)) report += "the box process still runs\n";
          if (drawing > 0 && !EndsWithin(drawing, kGoneWait)) report += "the child drawing the box still runs\n";
          return 0;
        });
    EXPECT_EQ(end.ended, "exit 0") << end.terminal;
    EXPECT_EQ(end.report, "") << end.terminal;
  }
}

}  // namespace
}  // namespace platform
