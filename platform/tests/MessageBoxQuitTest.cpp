// A message box waits in a process of its own, so a quit signal ends the
// wait: the box and what its process started are killed, it answers as its
// escape button, and the quit stays for the event poll. That process
// ending without an answer ends the wait too, whatever it left behind.
// Each case runs in a child (signal handling cannot be undone), which
// reaps the box's orphans itself to show they were killed.

#include <X11/keysym.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/Events.h"
#include "platform/InputSources.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PrivateXServer.h"

namespace platform {
namespace {

// A child that takes longer than this has stalled: the box kept it waiting.
constexpr ChildOptions kStallLimit{.seconds = 30, .captureTerminal = true};
// Time enough for a killed process to be gone.
constexpr auto kOrphanWait = std::chrono::seconds(10);
// Time enough for SDL's box to come up on the private X server.
constexpr auto kBoxUpWait = std::chrono::seconds(20);

const char kTitle[] = "Quit box test";
const char kText[] = "Fullscreen mode not available - use window instead?";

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

// Becomes the parent of whatever the boxes leave behind, so the test can
// see how it ended.
void AdoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Waits for a killed orphan of the box (SDL's own box child, the stand-in's
// grandchild): "" when one ended by SIGKILL.
std::string OrphanKilled() {
  const auto deadline = std::chrono::steady_clock::now() + kOrphanWait;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "";
    if (ended == 0 || ended > 0) {
      if (ended == 0) usleep(10000);
      continue;
    }
    return "no process the box started is left to reap\n";
  }
  return "what the box started still runs\n";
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          AdoptOrphans();
          unsetenv("VYRE_MESSAGEBOX");
          // SDL would take these signals for itself were it let.
          std::unique_ptr<KeyboardSource> keyboard;
          if (c.sdlEventsFirst) keyboard = CreateSdlKeyboardSource();
          TreatQuitSignalsAsQuit();
          gSignalToSend = c.signalNumber;
          SetMessageBoxStandIn(&BoxNobodyAnswers);
          const MessageBoxAnswer answer = ShowMessageBox(kTitle, kText, c.buttons, MessageBoxIcon::Exclamation);
          if (answer != c.escape) report += "the box did not answer as its escape button\n";
          if (!QuitRequested()) report += "the quit was taken before the event poll\n";
          report += OrphanKilled();
          const int quits = QuitEvents();
          if (quits != 1) report += "the poll gave " + std::to_string(quits) + " Quit events\n";
          return 0;
        },
        kStallLimit);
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
char DiesSilently(MessageBoxButtons) { _exit(3); }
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

TEST(MessageBoxQuit, TheBoxProcessAnswersOrTheBoxIsAnsweredUnattended) {
  struct Case {
    const char* name;
    MessageBoxStandIn box;
    bool quitBefore;  // a quit signal came before the box
    MessageBoxAnswer answer;
    const char* told;   // the end of the terminal's line for the box; null: no line
    bool leavesAChild;  // the box's process leaves a child of its own, which must be killed
  };
  const Case cases[] = {
      {"Yes pressed", &PressesYes, false, MessageBoxAnswer::Yes, nullptr, false},
      {"No pressed", &PressesNo, false, MessageBoxAnswer::No, nullptr, false},
      {"no display", &FindsNoDisplay, false, MessageBoxAnswer::Yes, " -> Yes\n", false},
      {"the box process died", &DiesSilently, false, MessageBoxAnswer::No, " -> No (closed: its process ended)\n",
       false},
      {"the box process died, its child holding the answer", &DiesLeavingItsChild, false, MessageBoxAnswer::No,
       " -> No (closed: its process ended)\n", true},
      {"a quit already asked for", &PressesYes, true, MessageBoxAnswer::No,
       " -> No (not shown: the program is ending)\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          AdoptOrphans();
          unsetenv("VYRE_MESSAGEBOX");
          TreatQuitSignalsAsQuit();
          if (c.quitBefore) raise(SIGTERM);
          SetMessageBoxStandIn(c.box);
          const MessageBoxAnswer answer =
              ShowMessageBox(kTitle, kText, MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
          if (answer != c.answer) report += "another answer\n";
          if (QuitRequested() != c.quitBefore) report += "the quit request changed\n";
          if (c.leavesAChild) report += OrphanKilled();
          return 0;
        },
        kStallLimit);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    const std::string line = std::string("[MessageBox] ") + kTitle + " : " + kText + (c.told ? c.told : "");
    EXPECT_EQ(end.terminal.find(line) != std::string::npos, c.told != nullptr) << end.terminal;
    if (c.told) {
      EXPECT_EQ(end.terminal.find("(closed by a request to quit)"), std::string::npos) << end.terminal;
    }
  }
}

// The program's box process as the process list names it (what ps, top
// and pgrep -x vyre-messagebox go by); -1 when no child of the program
// has that name.
pid_t BoxProcessOf(pid_t program) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* entry = readdir(processes)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state parent ...": the name may hold spaces and brackets.
    const size_t open = line.find('(');
    const size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == program && line.substr(open + 1, close - open - 1) == "vyre-messagebox") {
      found = static_cast<pid_t>(std::atoi(entry->d_name));
    }
  }
  closedir(processes);
  return found;
}

// SDL's own box on a private X server, in the process the program starts
// to show it (named so in the process list): a player's key answers it, a
// quit signal takes it off the display with all SDL started for it, and
// so does the box's process killed alone (the box then counts as closed
// without a button).
TEST(MessageBoxQuit, SdlsBoxOnAnXServerAnswersAKeyAndGoesWithAQuitSignalOrItsProcess) {
  struct Case {
    const char* name;
    unsigned long key;     // pressed in the box once it is up, until the box takes it; 0: none
    int programSignal;     // sent to the program once the box is up; 0: none
    int boxProcessSignal;  // sent to the box's process alone once the box is up; 0: none
    MessageBoxAnswer answer;
    const char* told;  // the end of the terminal's line for the box; null: no line
  };
  const Case cases[] = {
      {"Return pressed", XK_Return, 0, 0, MessageBoxAnswer::Yes, nullptr},
      {"Escape pressed", XK_Escape, 0, 0, MessageBoxAnswer::No, nullptr},
      {"the terminal closed", 0, SIGHUP, 0, MessageBoxAnswer::No, " -> No (closed by a request to quit)\n"},
      {"the box process killed alone", 0, 0, SIGKILL, MessageBoxAnswer::No, " -> No (closed: its process ended)\n"},
      {"the box process terminated alone", 0, 0, SIGTERM, MessageBoxAnswer::No, " -> No (closed: its process ended)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildEnd end = RunInChild(
        [&c](std::string& report) {
          PrivateXServer server;
          if (!server.Started()) {
            report = "Xvfb could not start\n";
            return 2;
          }
          server.PointVideoHere();
          AdoptOrphans();
          unsetenv("VYRE_MESSAGEBOX");
          TreatQuitSignalsAsQuit();
          const pid_t program = getpid();
          std::atomic<bool> answered{false};
          std::string seen;  // what the player found amiss
          // The player (or the terminal, or whatever kills processes) acts
          // once the box is on the display.
          std::thread player([&server, &c, &answered, &seen, program] {
            if (!server.WaitForWindowsTitled(kTitle, 1, kBoxUpWait)) {
              seen = kNoBoxCameUp;
              return;
            }
            const pid_t box = BoxProcessOf(program);
            if (box < 0) seen = "no process named vyre-messagebox shows the box\n";
            if (c.programSignal != 0) kill(program, c.programSignal);
            if (c.boxProcessSignal != 0 && box > 0) {
              kill(box, c.boxProcessSignal);
            } else if (c.boxProcessSignal != 0) {
              kill(program, SIGHUP);  // no box process found: the wait ends all the same
            }
            const auto deadline = std::chrono::steady_clock::now() + kBoxUpWait;
            while (c.key != 0 && !answered.load() && std::chrono::steady_clock::now() < deadline) {
              server.PressKeyInWindowsTitled(kTitle, c.key);
              usleep(50000);
            }
          });
          const MessageBoxAnswer answer =
              ShowMessageBox(kTitle, kText, MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation);
          answered.store(true);
          player.join();
          report += seen;
          if (answer != c.answer) report += "another answer\n";
          if (QuitRequested() != (c.programSignal != 0)) report += "the quit request is not as the signals left it\n";
          // What the box's process started is killed (its watcher among
          // them); the box leaving the display shows that SDL's box went.
          if (c.key == 0) report += OrphanKilled();
          // Gone from the display, not only from the program.
          if (!server.WaitForWindowsTitled(kTitle, 0, kOrphanWait)) report += "the box is still on the display\n";
          return 0;
        },
        {.seconds = 60, .captureTerminal = true});
    EXPECT_EQ(end.ended, "exit 0") << end.terminal;
    EXPECT_EQ(end.report, "") << end.terminal;
    const std::string line = std::string("[MessageBox] ") + kTitle + " : " + kText + (c.told ? c.told : "");
    EXPECT_EQ(end.terminal.find(line) != std::string::npos, c.told != nullptr) << end.terminal;
  }
}

// A program killed outright (SIGKILL) while its box waits leaves no box
// behind: the box's process sees it go.
TEST(MessageBoxQuit, SdlsBoxGoesWithAProgramKilledOutright) {
  const ChildEnd end = RunInChild(
      [](std::string& report) {
        PrivateXServer server;
        if (!server.Started()) {
          report = "Xvfb could not start\n";
          return 2;
        }
        server.PointVideoHere();
        unsetenv("VYRE_MESSAGEBOX");
        const pid_t program = fork();
        if (program == 0) {
          ShowMessageBox(kTitle, kText, MessageBoxButtons::Ok, MessageBoxIcon::Error);
          _exit(0);
        }
        if (!server.WaitForWindowsTitled(kTitle, 1, kBoxUpWait)) report += kNoBoxCameUp;
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
        if (!server.WaitForWindowsTitled(kTitle, 0, kOrphanWait)) report += "the box is still on the display\n";
        return 0;
      },
      {.seconds = 60, .captureTerminal = true});
  EXPECT_EQ(end.ended, "exit 0") << end.terminal;
  EXPECT_EQ(end.report, "") << end.terminal;
}

}  // namespace
}  // namespace platform
