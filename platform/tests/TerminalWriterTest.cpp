// The terminal's writer against every answer a pipe, terminal or socket can
// give it, before a quit signal and after one: a stream that reads gets
// every line, also once it has come back from a failure and when other code
// closed the writer's own descriptions of it; a stream that has failed (its
// reader gone, a hang-up, an error) takes the lines nowhere, and nothing
// waits on it; a stream that takes nothing holds the writer until a quit
// signal, and then for the grace at most. Each case runs in a child of its
// own whose standard output and standard error both lead to the stream,
// under a time limit: a writer that waits for good fails as "no end".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
// The longest the lines may hold the program after its quit: the grace, and
// room for a loaded machine.
constexpr auto kLongestEnd = std::chrono::seconds(5);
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

// The bytes of lines a reader of the streams has read; the NULs a case
// fills a stream with are no lines.
std::atomic<size_t> gArrived{0};

// A thread reads the descriptor to the end, as a pager that keeps up does.
void ReadToTheEnd(int reader) {
  std::thread([reader] {
    char bytes[65536];
    for (;;) {
      const ssize_t got = read(reader, bytes, sizeof bytes);
      if (got > 0) {
        gArrived += static_cast<size_t>(got - std::count(bytes, bytes + got, '\0'));
      } else if (got == 0 || errno != EINTR) {
        return;
      }
    }
  }).detach();
}

// A pipe that is read.
bool LeadToAPipeThatIsRead() {
  int ends[2];
  if (pipe(ends) != 0) return false;
  ReadToTheEnd(ends[0]);
  const bool led = LeadBothStreamsTo(ends[1]);
  close(ends[1]);
  return led;
}

void WriteALineToEach() {
  platform::StandardOutput(kLine, platform::Severity::Warning);
  platform::DebugOutput(kLine, platform::Severity::Warning);
}

// Fills what the standard streams lead to with NULs, without waiting, until
// a poll finds no room: a terminal moves bytes on to its slave side a while
// after a write.
bool FillTheStreams() {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  const char bytes[4096] = {};
  pollfd look{STDOUT_FILENO, POLLOUT, 0};
  for (int round = 0; round < 100 && (round == 0 || (look.revents & POLLOUT) != 0); ++round) {
    while (write(STDOUT_FILENO, bytes, sizeof bytes) > 0 || write(STDOUT_FILENO, bytes, 1) > 0) {
    }
    if (errno != EAGAIN) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    poll(&look, 1, 0);
  }
  return (look.revents & POLLOUT) == 0 && fcntl(STDOUT_FILENO, F_SETFL, flags) == 0;
}

// Waits until what the standard streams lead to has room again and tells of
// no failure, as its reader empties it.
bool WaitForRoom() {
  pollfd look{STDOUT_FILENO, POLLOUT, 0};
  return poll(&look, 1, 10000) == 1 && look.revents == POLLOUT;
}

// A FIFO whose reader went away while it was full, which the writer found
// (it took a line each for nothing), then a new reader opened it and emptied
// it, as when "cat fifo" is killed and started again.
bool LeadToAFifoWithANewReader() {
  char folder[] = "/tmp/terminal-writer-XXXXXX";
  if (mkdtemp(folder) == nullptr) return false;
  const std::string path = std::string(folder) + "/fifo";
  const int reader = mkfifo(path.c_str(), 0600) == 0 ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
  const int writer = reader >= 0 ? open(path.c_str(), O_WRONLY) : -1;
  if (writer < 0 || !LeadBothStreamsTo(writer)) return false;
  close(writer);
  // The first lines open the writer's own descriptions of the FIFO; they are
  // read away with the reader.
  WriteALineToEach();
  char bytes[4096];
  while (read(reader, bytes, sizeof bytes) > 0) {
  }
  if (!FillTheStreams()) return false;
  close(reader);
  WriteALineToEach();
  const int newReader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  unlink(path.c_str());
  rmdir(folder);
  if (newReader < 0 || fcntl(newReader, F_SETFL, 0) != 0) return false;
  ReadToTheEnd(newReader);
  return WaitForRoom();
}

// A terminal's master side whose slave side closed while the master was
// full, which the writer found (it took a line each for nothing), then was
// opened again and read, as by a terminal program that opens the terminal
// again.
bool LeadToAMasterWhoseSlaveSideWasOpenedAgain() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) return false;
  const std::string name = ptsname(master);
  int slave = open(name.c_str(), O_RDWR | O_NOCTTY);
  // Raw: the bytes reach the reader as written, with no echo sent back.
  termios raw{};
  if (slave < 0 || tcgetattr(slave, &raw) != 0) return false;
  cfmakeraw(&raw);
  if (tcsetattr(slave, TCSANOW, &raw) != 0 || !LeadBothStreamsTo(master)) return false;
  close(slave);
  if (!FillTheStreams()) return false;
  WriteALineToEach();
  slave = open(name.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) return false;
  ReadToTheEnd(slave);
  return WaitForRoom();
}

// A file that took the numbers of the writer's own descriptions, which
// must never get a line.
int gFileInTheirPlace = -1;

// A pipe read to the end, whose writer's own descriptions of it (opened
// with the first lines) another part of the program closes, as code that
// closes every descriptor it did not open: a poll then finds a descriptor
// no longer open. With a file in their place, an open of that code's (a
// save's temporary) took their numbers.
template <bool fileInTheirPlace>
bool LeadToAPipeWhoseWritersDescriptionsWereClosed() {
  if (!LeadToAPipeThatIsRead()) return false;
  // The first lines open the descriptions; the count starts once they are read.
  WriteALineToEach();
  for (int wait = 0; wait < 10000 && gArrived.load() < 2 * (sizeof kLine - 1); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  gArrived = 0;
  char path[] = "/tmp/terminal-writer-XXXXXX";
  if (fileInTheirPlace) {
    gFileInTheirPlace = mkstemp(path);
    if (gFileInTheirPlace < 0) return false;
    unlink(path);
  }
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
    if (fileInTheirPlace && dup2(gFileInTheirPlace, fd) != fd) return false;
    ++closed;
  }
  return closed == 2;
}

// Empty: nothing was written to the file in the writer's descriptions' place.
std::string TheFileInTheirPlace() {
  struct stat file {};
  if (fstat(gFileInTheirPlace, &file) != 0) return "the file in their place is gone\n";
  return file.st_size == 0 ? "" : std::to_string(file.st_size) + " bytes went into the file in their place\n";
}

// Both standard streams closed by other code after the writer opened its
// own descriptions of what they led to: nothing stands at their numbers.
bool LeadToClosedStreams() {
  if (!LeadToAPipeThatIsRead()) return false;
  WriteALineToEach();
  return close(STDOUT_FILENO) == 0 && close(STDERR_FILENO) == 0;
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
  // What else went wrong, at the end; empty: nothing.
  std::string (*afterwards)() = nullptr;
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
      {"a FIFO whose reader went while it was full, with a new reader", "an error, no room; then room", Lines::Arrive,
       &LeadToAFifoWithANewReader},
      {"a terminal's master side whose slave side closed while it was full, opened again", "a hang-up alone; then room",
       Lines::Arrive, &LeadToAMasterWhoseSlaveSideWasOpenedAgain},
      {"standard streams closed", "the streams' descriptors not open", Lines::GoNowhere, &LeadToClosedStreams},
      {"a pipe whose writer's own descriptions were closed", "room; the writer's descriptor not open", Lines::Arrive,
       &LeadToAPipeWhoseWritersDescriptionsWereClosed<false>},
      {"a pipe whose writer's own descriptions were closed, their numbers taken by a file",
       "room; the writer's descriptor a file's", Lines::Arrive, &LeadToAPipeWhoseWritersDescriptionsWereClosed<true>,
       &TheFileInTheirPlace},
      {"a full pipe nobody reads", "nothing until the wait's time is up", Lines::WaitForTheQuit,
       &LeadToStuck<Stuck::FullPipe>},
      {"a full socket nobody reads", "nothing until the wait's time is up", Lines::WaitForTheQuit,
       &LeadToStuck<Stuck::FullSocket>},
      {"a paused terminal", "nothing until the wait's time is up", Lines::WaitForTheQuit,
       &LeadToStuck<Stuck::PausedTerminal>},
      {"a terminal's master side whose slave side is held and never read", "nothing until the wait's time is up",
       Lines::WaitForTheQuit, &LeadToStuck<Stuck::UnreadMaster>},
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
            std::atomic<std::chrono::steady_clock::time_point> quitAt{};
            const auto sendQuit = [&quitAt, program] {
              quitAt.store(std::chrono::steady_clock::now());
              kill(program, SIGTERM);
            };
            std::thread quit;
            if (!linesBeforeTheQuit) {
              sendQuit();
            } else if (stream.lines == Lines::WaitForTheQuit) {
              // Once the lines wait for the stream.
              quit = std::thread([&report, &sendQuit, program] {
                if (!platform::WaitUntilAsleepIn(program, {platform::WaitingIn::Poll, platform::WaitingIn::Write})) {
                  report += "the lines were never seen waiting for the stream\n";
                }
                sendQuit();
              });
            }
            WriteLines();
            if (linesBeforeTheQuit) {
              // A stream that did not hold the lines let them end without
              // a quit: it comes only now.
              if (stream.lines != Lines::WaitForTheQuit) sendQuit();
              WriteLines();
            }
            if (quit.joinable()) quit.join();
            const auto held = std::chrono::steady_clock::now() - quitAt.load();
            if (held > kLongestEnd) {
              report += "the lines held the program " +
                        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(held).count()) +
                        " ms past its quit\n";
            }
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
            if (stream.afterwards != nullptr) report += stream.afterwards();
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
