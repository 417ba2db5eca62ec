// A closed terminal, Ctrl+C and kill end the program as a request to quit
// does, and lines written to a terminal or pipe that has gone neither end the
// program nor hold it up. Each case runs in a child of its own, whose signal
// handling the test then judges by how it ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/DebugOutput.h"
#include "platform/Events.h"
#include "platform/QuitSignals.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/StuckTerminal.h"

namespace {

// A child that takes longer than this has stalled.
constexpr platform::ChildOptions kStallLimit{.seconds = 20};

// The number of Quit events among the pending ones.
int QuitEvents() {
  int quits = 0;
  platform::Event event;
  while (platform::PollEvent(&event)) quits += event.type == platform::EventType::Quit ? 1 : 0;
  return quits;
}

// True when a wait on the quit signals' descriptor would end now.
bool WakesUp() {
  pollfd wait{platform::QuitWakeUpDescriptor(), POLLIN, 0};
  return wait.fd >= 0 && poll(&wait, 1, 0) == 1;
}

TEST(QuitSignals, EachQuitSignalIsOneQuitEventUnlessItWasIgnoredFromTheStart) {
  struct Case {
    const char* name;
    int signalNumber;
    bool ignoredAtStart;  // a hang-up under nohup, Ctrl+C for a job started in the background
    int quits;
  };
  const Case cases[] = {
      {"a terminal closed", SIGHUP, false, 1},
      {"started under nohup", SIGHUP, true, 0},
      {"Ctrl+C", SIGINT, false, 1},
      {"Ctrl+C for a background job", SIGINT, true, 0},
      {"kill", SIGTERM, false, 1},
      {"kill, ignored from the start", SIGTERM, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ended =
        platform::RunInChild(
            [&c](std::string&) {
              if (c.ignoredAtStart) signal(c.signalNumber, SIG_IGN);
              platform::TreatQuitSignalsAsQuit();
              platform::TreatQuitSignalsAsQuit();  // a second call changes nothing
              // Signals that come before anyone looks make one quit.
              raise(c.signalNumber);
              raise(c.signalNumber);
              // A wait on the descriptor wakes; after a look it sleeps again.
              if (WakesUp() != (c.quits == 1)) return 30;
              if (platform::QuitRequested() != (c.quits == 1) || WakesUp()) return 31;
              const int quits = QuitEvents();
              return quits == c.quits && QuitEvents() == 0 && !platform::QuitRequested() ? 0 : 10 + quits;
            },
            kStallLimit)
            .ended;
    EXPECT_EQ(ended, "exit 0");
  }
}

// Where standard error goes in a case: a pipe whose reader has left, or a
// terminal that has hung up (its master side closed). Returns the descriptor.
int PipeWithoutReader() {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  return ends[1];
}

int TerminalThatHungUp() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const char* name = ptsname(master);
  const int slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
  close(master);
  return slave;
}

TEST(QuitSignals, LinesToATerminalOrPipeThatHasGoneFailQuietly) {
  struct Case {
    const char* name;
    int (*makeOutput)();
  };
  for (const Case& c :
       {Case{"a pipe whose reader left", &PipeWithoutReader}, Case{"a terminal that hung up", &TerminalThatHungUp}}) {
    SCOPED_TRACE(c.name);
    const std::string ended = platform::RunInChild(
                                  [&c](std::string&) {
                                    const int output = c.makeOutput();
                                    if (output < 0 || dup2(output, STDERR_FILENO) < 0) return 20;
                                    platform::TreatQuitSignalsAsQuit();
                                    for (int i = 0; i < 1000; ++i)
                                      platform::DebugOutput("a warning nobody reads\n", platform::Severity::Warning);
                                    return 0;
                                  },
                                  kStallLimit)
                                  .ended;
    EXPECT_EQ(ended, "exit 0");
  }
}

// Writes warnings for a terminal that takes nothing: a piece of a line,
// then many lines.
void WriteWarnings(const char* piece, const char* line, int lines) {
  platform::DebugOutput(piece, platform::Severity::Warning);
  for (int i = 0; i < lines; ++i) platform::DebugOutput(line, platform::Severity::Warning);
}

// The terminal takes no bytes (a pager at its prompt, "| sleep 600" with its
// pipe full, output paused with Ctrl+S), so the line being written waits,
// and a second thread waits behind it. A quit signal then frees both: the
// line goes unwritten, the lines after it go the same way without waiting,
// and the request is left for the event poll, which ends the program. The
// writer may be the main thread, or another thread while the main thread's
// event poll takes the signal's wake-up first.
TEST(QuitSignals, AQuitSignalFreesWritesHeldUpByATerminalThatTakesNothing) {
  for (const platform::StuckTerminal::Kind kind :
       {platform::StuckTerminal::Kind::FullPipe, platform::StuckTerminal::Kind::PausedTerminal}) {
    for (const bool eventPoll : {false, true}) {
      SCOPED_TRACE(std::string(kind == platform::StuckTerminal::Kind::FullPipe ? "a full pipe" : "a paused terminal") +
                   (eventPoll ? ", the main thread polling for events" : ", the main thread writing"));
      const std::string ended =
          platform::RunInChild(
              [kind, eventPoll](std::string&) {
                platform::StuckTerminal terminal(kind);
                if (terminal.WriteEnd() < 0 || dup2(terminal.WriteEnd(), STDERR_FILENO) < 0) return 20;
                platform::TreatQuitSignalsAsQuit();
                const pid_t program = getpid();
                std::thread quit([program] {
                  std::this_thread::sleep_for(std::chrono::milliseconds(300));
                  kill(program, SIGTERM);
                });
                std::thread behind([] { WriteWarnings("a piece of a line, ", "a warning behind\n", 100); });
                if (eventPoll) {
                  std::thread writer([] { WriteWarnings("a piece, ", "a warning nobody reads\n", 1000); });
                  while (!platform::QuitRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  writer.join();
                } else {
                  WriteWarnings("a piece, ", "a warning nobody reads\n", 1000);
                }
                behind.join();
                quit.join();
                return platform::QuitRequested() ? 0 : 30;
              },
              kStallLimit)
              .ended;
      EXPECT_EQ(ended, "exit 0");
    }
  }
}

// Other programs write into the same pipe (a library's own lines, a second
// program on "2>&1 | less"), so the room a poll finds can be gone when the
// write comes: the write must not then wait where a quit signal cannot end
// it. The reader reads for a while and stops; a quit signal comes after.
// A race, so the case is run several times.
TEST(QuitSignals, AQuitSignalEndsWritesWhoseRoomAnotherWriterTook) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string ended =
        platform::RunInChild(
            [](std::string&) {
              int ends[2];
              if (pipe(ends) != 0 || dup2(ends[1], STDERR_FILENO) < 0) return 20;
              close(ends[1]);
              platform::TreatQuitSignalsAsQuit();
              // Writers of their own, which wait in their writes as any
              // program does; they end with the process.
              for (int rival = 0; rival < 2; ++rival) {
                std::thread([] {
                  const std::string page(4096, 'r');
                  for (;;) [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, page.data(), page.size());
                }).detach();
              }
              std::thread([readEnd = ends[0]] {
                char bytes[65536];
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
                while (std::chrono::steady_clock::now() < until) {
                  [[maybe_unused]] const ssize_t got = read(readEnd, bytes, sizeof bytes);
                }
              }).detach();
              const pid_t program = getpid();
              std::thread quit([program] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                kill(program, SIGTERM);
              });
              const std::string line = std::string(3000, 'a') + "\n";
              while (!platform::QuitRequested()) platform::DebugOutput(line.c_str(), platform::Severity::Warning);
              quit.join();
              return 0;
            },
            kStallLimit)
            .ended;
    EXPECT_EQ(ended, "exit 0");
  }
}

// A program started without standard error ("2>&-") lends that number to
// the next descriptor it makes, here the read end of the quit signals'
// wake-up pipe: its lines must not go there (they would fill it, and every
// later write would wait on a descriptor that never takes them). Given
// /dev/null first, as the program's main does, the number is taken by
// nothing of the program's own.
TEST(QuitSignals, LinesNeverGoWhereAStreamTheProgramWasStartedWithoutLentItsNumber) {
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "given /dev/null" : "left closed");
    const platform::ChildEnd end = platform::RunInChild(
        [given](std::string& report) {
          close(STDERR_FILENO);
          if (given) platform::OpenMissingStandardStreams();
          platform::TreatQuitSignalsAsQuit();
          if (given != (platform::QuitWakeUpDescriptor() != STDERR_FILENO)) report += "the number went elsewhere\n";
          const std::string line = std::string(100, 'w') + "\n";
          for (int i = 0; i < 2000; ++i) platform::DebugOutput(line.c_str(), platform::Severity::Warning);
          if (WakesUp()) report += "the lines went into the wake-up pipe\n";
          return 0;
        },
        kStallLimit);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
  }
}

}  // namespace
