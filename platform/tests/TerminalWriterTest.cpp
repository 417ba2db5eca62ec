// The terminal's writer against every answer a pipe, terminal or socket can
// give it, before a quit signal and after one: a stream that reads gets
// every line; a stream that has failed (its reader gone, a hang-up, an
// error, a descriptor no longer open) takes the lines nowhere, and nothing
// waits on it; a stream that takes nothing holds the writer until a quit
// signal, and then for the grace at most. Each case runs in a child of its
// own whose standard output and standard error both lead to the stream,
// under a time limit: a writer that waits for good fails as "no end".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "platform/DebugOutput.h"
#include "platform/QuitSignals.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/GoneTerminal.h"
#include "platform/tests/support/StuckTerminal.h"
#include "platform/tests/support/ThreadWatch.h"

namespace {

// A child that takes longer than this waits for good: the grace after a
// quit is a second.
constexpr platform::ChildOptions kStallLimit{.seconds = 20};
// The child's status when its stream cannot be made here.
constexpr int kCannot = 77;

constexpr int kLines = 1000;  // through each stream: far more than any of them holds
constexpr char kLine[] = "a warning for a terminal that may never show it\n";

// Writes kLines through each of the two streams, by turns.
void WriteLines() {
  for (int i = 0; i < kLines; ++i) {
    platform::StandardOutput(kLine, platform::Severity::Warning);
    platform::DebugOutput(kLine, platform::Severity::Warning);
  }
}

bool LeadBothStreamsTo(int fd) { return fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0 && dup2(fd, STDERR_FILENO) >= 0; }

// The streams' ends are made for the child's whole life: it ends through
// _exit, and nothing is left to free.
template <platform::GoneTerminal::Kind kind>
bool LeadToGone() {
  return LeadBothStreamsTo((new platform::GoneTerminal(kind))->WriteEnd());
}

template <platform::StuckTerminal::Kind kind>
bool LeadToStuck() {
  return LeadBothStreamsTo((new platform::StuckTerminal(kind))->WriteEnd());
}

// The bytes a reader of the streams has read.
std::atomic<size_t> gArrived{0};

// A pipe a thread reads to the end, as a pager that keeps up does.
bool LeadToAPipeThatIsRead() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  std::thread([reader = ends[0]] {
    char bytes[65536];
    for (;;) {
      const ssize_t got = read(reader, bytes, sizeof bytes);
      if (got > 0) {
        gArrived += static_cast<size_t>(got);
      } else if (got == 0 || errno != EINTR) {
        return;
      }
    }
  }).detach();
  const bool led = LeadBothStreamsTo(ends[1]);
  close(ends[1]);
  return led;
}

// A pipe read to the end, whose writer's own descriptions of it (opened
// with the first lines) another part of the program closes, as code that
// closes every descriptor it did not open: a poll then finds a descriptor
// no longer open.
bool LeadToAPipeWhoseWritersDescriptionsWereClosed() {
  if (!LeadToAPipeThatIsRead()) return false;
  platform::StandardOutput(kLine, platform::Severity::Warning);
  platform::DebugOutput(kLine, platform::Severity::Warning);
  struct stat stream {};
  if (fstat(STDERR_FILENO, &stream) != 0) return false;
  int closed = 0;
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
    struct stat status {};
    const int access = fcntl(fd, F_GETFL);
    if (access < 0 || (access & O_ACCMODE) != O_WRONLY || fstat(fd, &status) != 0 || status.st_dev != stream.st_dev ||
        status.st_ino != stream.st_ino) {
      continue;
    }
    close(fd);
    ++closed;
  }
  return closed == 2;
}

void OnStraySignal(int) {}

// A full pipe nobody reads, while signals interrupt the writer's every wait
// (a profiler's timer, the end of a child): the writer is the main thread.
bool LeadToAFullPipeUnderStraySignals() {
  struct sigaction action {};
  action.sa_handler = &OnStraySignal;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGUSR1, &action, nullptr) != 0) return false;
  const pid_t writer = platform::ThisThreadId();
  std::thread([writer] {
    for (;;) {
      syscall(SYS_tgkill, getpid(), writer, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }).detach();
  return LeadToStuck<platform::StuckTerminal::Kind::FullPipe>();
}

// What a stream does with the lines.
enum class Lines {
  Arrive,
  // Lost without a wait: the first write finds that the stream has failed.
  GoNowhere,
  // Held until a quit signal: the stream takes nothing, and says nothing of
  // having failed.
  WaitForTheQuit,
};

struct Stream {
  const char* name;
  // What a poll finds there, and what a write to it gives.
  const char* answers;
  Lines lines;
  // Leads both standard streams there; false when it cannot be made here.
  bool (*lead)();
};

TEST(TerminalWriter, EveryAnswerAStreamGivesHoldsAQuitNoLongerThanTheGrace) {
  using Gone = platform::GoneTerminal::Kind;
  using Stuck = platform::StuckTerminal::Kind;
  const Stream streams[] = {
      {"a pipe that is read", "room; the write takes it all", Lines::Arrive, &LeadToAPipeThatIsRead},
      {"a terminal's master side whose slave side was closed",
       "room and a hang-up, the write taking bytes nobody will read; a hang-up alone once it is full", Lines::GoNowhere,
       &LeadToGone<Gone::MasterWithoutSlave>},
      {"a full pipe whose reader has gone", "an error, no room", Lines::GoNowhere,
       &LeadToGone<Gone::FullPipeWithoutReader>},
      {"a pipe whose reader has gone", "room and an error; EPIPE", Lines::GoNowhere,
       &LeadToGone<Gone::PipeWithoutReader>},
      {"a socket whose peer has gone", "room and a hang-up; EPIPE", Lines::GoNowhere,
       &LeadToGone<Gone::SocketWithoutPeer>},
      {"a terminal that hung up", "room, a hang-up and an error; EIO", Lines::GoNowhere,
       &LeadToGone<Gone::TerminalThatHungUp>},
      {"a pipe whose writer's own descriptions were closed", "a descriptor not open", Lines::GoNowhere,
       &LeadToAPipeWhoseWritersDescriptionsWereClosed},
      {"a full pipe nobody reads", "nothing until the wait's time is up", Lines::WaitForTheQuit,
       &LeadToStuck<Stuck::FullPipe>},
      {"a full socket nobody reads", "nothing until the wait's time is up", Lines::WaitForTheQuit,
       &LeadToStuck<Stuck::FullSocket>},
      {"a paused terminal", "nothing until the wait's time is up", Lines::WaitForTheQuit,
       &LeadToStuck<Stuck::PausedTerminal>},
      {"a full pipe nobody reads, under stray signals", "each wait interrupted", Lines::WaitForTheQuit,
       &LeadToAFullPipeUnderStraySignals},
  };
  std::string notMade;
  for (const Stream& stream : streams) {
    // Lines written before the quit, then more after it (the lines of the
    // program's end); or lines written only once the quit has come.
    for (const bool linesBeforeTheQuit : {true, false}) {
      SCOPED_TRACE(std::string(stream.name) + " (" + stream.answers + "), " +
                   (linesBeforeTheQuit ? "lines before the quit and after it" : "lines only after the quit"));
      const platform::ChildEnd end = platform::RunInChild(
          [&stream, linesBeforeTheQuit](std::string& report) {
            // Before the stream: a descriptor made after it could take the
            // number of one a case closes.
            platform::TreatQuitSignalsAsQuit();
            if (!stream.lead()) return kCannot;
            // The main thread writes; the quit comes from here.
            const pid_t program = getpid();
            std::thread quit;
            if (!linesBeforeTheQuit) {
              kill(program, SIGTERM);
            } else if (stream.lines == Lines::WaitForTheQuit) {
              // Once the lines wait for the stream.
              quit = std::thread([&report, program] {
                if (!platform::WaitUntilAsleepIn(program, {platform::WaitingIn::Poll, platform::WaitingIn::Write})) {
                  report += "the lines were never seen waiting for the stream\n";
                }
                kill(program, SIGTERM);
              });
            }
            WriteLines();
            if (linesBeforeTheQuit) {
              // A stream that did not hold the lines let them end without
              // a quit: it comes only now.
              if (stream.lines != Lines::WaitForTheQuit) kill(program, SIGTERM);
              WriteLines();
            }
            if (quit.joinable()) quit.join();
            if (stream.lines == Lines::Arrive) {
              const size_t expected = (linesBeforeTheQuit ? 4 : 2) * kLines * (sizeof kLine - 1);
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
              while (gArrived.load() < expected && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              if (gArrived.load() != expected) {
                report += std::to_string(gArrived.load()) + " of " + std::to_string(expected) + " bytes arrived\n";
              }
            }
            return platform::QuitRequested() ? 0 : 30;
          },
          kStallLimit);
      if (end.ended == "exit " + std::to_string(kCannot)) {
        notMade += std::string(notMade.empty() ? "" : "; ") + stream.name;
        continue;
      }
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
    }
  }
  if (!notMade.empty()) GTEST_SKIP() << "cannot be made here: " << notMade;
}

}  // namespace
