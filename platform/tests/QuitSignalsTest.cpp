// A closed terminal, Ctrl+C and kill end the program as a request to quit
// does, and lines written to a terminal that takes nothing hold it up no
// longer (TerminalWriterTest.cpp meets every other answer a stream can
// give). Each case runs in a child of its own, whose signal handling the
// test then judges by how it ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/DebugOutput.h"
#include "platform/Events.h"
#include "platform/QuitSignals.h"
#include "platform/posix/TerminalWriter.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/StuckTerminal.h"
#include "platform/tests/support/ThreadWatch.h"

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

// Writes warnings for a terminal that takes nothing: a piece of a line,
// then many lines.
void WriteWarnings(const char* piece, const char* line, int lines) {
  platform::DebugOutput(piece, platform::Severity::Warning);
  for (int i = 0; i < lines; ++i) platform::DebugOutput(line, platform::Severity::Warning);
}

// A thread's id, once the thread has told it.
class ThreadId {
 public:
  void Tell() { id_.store(platform::ThisThreadId()); }
  pid_t Wait() const {
    while (id_.load() == 0) std::this_thread::yield();
    return id_.load();
  }

 private:
  std::atomic<pid_t> id_{0};
};

// The terminal takes no bytes (a pager at its prompt, "| sleep 600" with its
// pipe full, output paused with Ctrl+S), so the line being written waits,
// and a second thread waits behind it. A quit signal, sent once both are
// seen waiting, then frees both: the line goes unwritten, the lines after
// it go the same way without waiting, and the request is left for the event
// poll, which ends the program. The writer may be the main thread, or
// another thread while the main thread's event poll takes the signal's
// wake-up first. A wake-up that no quit left (another writer's bytes in
// the quit signals' pipe) must not keep the waiting writer awake.
TEST(QuitSignals, AQuitSignalFreesWritesHeldUpByATerminalThatTakesNothing) {
  using Kind = platform::StuckTerminal::Kind;
  struct Case {
    const char* name;
    Kind kind;
    bool eventPoll;
    bool strayWakeUp;
  };
  const Case cases[] = {
      {"a full pipe, the main thread writing", Kind::FullPipe, false, false},
      {"a full pipe, the main thread polling for events", Kind::FullPipe, true, false},
      {"a paused terminal, the main thread writing", Kind::PausedTerminal, false, false},
      {"a paused terminal, the main thread polling for events", Kind::PausedTerminal, true, false},
      {"a full pipe, a wake-up no quit left", Kind::FullPipe, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ChildEnd end = platform::RunInChild(
        [&c](std::string& report) {
          platform::StuckTerminal terminal(c.kind);
          if (terminal.WriteEnd() < 0 || dup2(terminal.WriteEnd(), STDERR_FILENO) < 0) return 20;
          platform::TreatQuitSignalsAsQuit();
          if (c.strayWakeUp) {
            const std::string wakeUp = "/proc/self/fd/" + std::to_string(platform::QuitWakeUpDescriptor());
            const int stray = open(wakeUp.c_str(), O_WRONLY | O_NONBLOCK);
            if (stray < 0 || write(stray, "x", 1) != 1) return 21;
          }
          ThreadId writerId;
          ThreadId behindId;
          const pid_t program = getpid();
          std::thread quit([&] {
            if (!platform::WaitUntilAsleepIn(behindId.Wait(), {platform::WaitingIn::Sleep})) {
              report += "the thread behind the writer was never seen waiting\n";
            }
            kill(program, SIGTERM);
          });
          std::thread behind([&] {
            if (!platform::WaitUntilAsleepIn(writerId.Wait(),
                                             {platform::WaitingIn::Poll, platform::WaitingIn::Write})) {
              report += "the writer was never seen waiting for the terminal\n";
            }
            behindId.Tell();
            WriteWarnings("a piece of a line, ", "a warning behind\n", 100);
          });
          auto writeHeldUp = [&writerId] {
            writerId.Tell();
            WriteWarnings("a piece, ", "a warning nobody reads\n", 1000);
          };
          if (c.eventPoll) {
            std::thread writer(writeHeldUp);
            while (!platform::QuitRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            writer.join();
          } else {
            writeHeldUp();
          }
          behind.join();
          quit.join();
          return platform::QuitRequested() ? 0 : 30;
        },
        kStallLimit);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
  }
}

// A thread whose line waits behind a write the terminal holds up waits as
// long as the terminal does, which may be for good: it must not wake a
// thousand times a second meanwhile. (The count is taken per time the test
// saw pass, so a busy machine that stretches the watch changes nothing.)
TEST(QuitSignals, AThreadWaitingBehindAHeldUpWriteWakesRarely) {
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string& report) {
        platform::StuckTerminal terminal(platform::StuckTerminal::Kind::FullPipe);
        if (terminal.WriteEnd() < 0 || dup2(terminal.WriteEnd(), STDERR_FILENO) < 0) return 20;
        platform::TreatQuitSignalsAsQuit();
        ThreadId writerId;
        ThreadId behindId;
        std::thread writer([&writerId] {
          writerId.Tell();
          WriteWarnings("a piece, ", "a warning nobody reads\n", 10);
        });
        std::thread behind([&behindId, &writerId, &report] {
          // Only behind the held write.
          if (!platform::WaitUntilAsleepIn(writerId.Wait(), {platform::WaitingIn::Poll})) {
            report += "the writer was never seen waiting for the terminal\n";
          }
          behindId.Tell();
          WriteWarnings("a piece, ", "a warning behind\n", 10);
        });
        const pid_t waiting = behindId.Wait();
        if (!platform::WaitUntilAsleepIn(waiting, {platform::WaitingIn::Sleep})) {
          report += "the thread behind was never seen waiting\n";
        }
        const auto start = std::chrono::steady_clock::now();
        const long switchesAtStart = platform::TimesSwitchedOut(waiting);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long wakes = platform::TimesSwitchedOut(waiting) - switchesAtStart;
        const auto watched =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // A hundred a second at most.
        if (wakes * 10 > watched) {
          report += "woke " + std::to_string(wakes) + " times in " + std::to_string(watched) + " ms\n";
        }
        kill(getpid(), SIGTERM);
        writer.join();
        behind.join();
        return 0;
      },
      kStallLimit);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
}

// Reads a pipe while let, as a pager does until its screen is full.
class PausingReader {
 public:
  explicit PausingReader(int fd) : thread_([this, fd] { Read(fd); }) {}
  ~PausingReader() {
    done_.store(true);
    thread_.join();
  }
  PausingReader(const PausingReader&) = delete;
  PausingReader& operator=(const PausingReader&) = delete;

  void Resume() { ++wanted_; }
  // Returns once the reader has stopped.
  void Pause() {
    const int wanted = ++wanted_;
    while (stoppedAt_.load() != wanted) std::this_thread::yield();
  }

 private:
  void Read(int fd) {
    char bytes[65536];
    while (!done_.load()) {
      // Odd: reading.
      const int wanted = wanted_.load();
      if (wanted % 2 == 1) {
        [[maybe_unused]] const ssize_t got = read(fd, bytes, sizeof bytes);
        continue;
      }
      stoppedAt_.store(wanted);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::atomic<int> wanted_{0};
  std::atomic<int> stoppedAt_{-1};
  std::atomic<bool> done_{false};
  std::thread thread_;  // last: it starts once the rest is made
};

// Other programs write into the same pipe (a library's own lines, a second
// program on "2>&1 | less"), so the room a poll finds can be gone when the
// write comes: the write must not then wait where a quit signal cannot end
// it. The reader reads until the writer is seen to have lost the room to a
// rival, and stops; once the pipe is full again, a quit signal comes. The
// writer writes through a description of its own, where a refused write
// pauses; or, as where none can be had (no /proc, a terminal of another
// account), through the one it shares with the rivals, where the write
// waits, and the quit then comes while it waits there.
TEST(QuitSignals, AQuitSignalEndsWritesWhoseRoomAnotherWriterTook) {
  for (const bool ownDescription : {true, false}) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(ownDescription ? "a description of its own" : "the shared description") + ", round " +
                   std::to_string(round));
      const platform::ChildEnd end = platform::RunInChild(
          [ownDescription](std::string& report) {
            platform::AllowOwnDescriptions(ownDescription);
            int ends[2];
            if (pipe(ends) != 0 || dup2(ends[1], STDERR_FILENO) < 0) return 20;
            close(ends[1]);
            platform::TreatQuitSignalsAsQuit();
            // Writers of their own, which wait in their writes as any
            // program does; they end with the process.
            ThreadId rivals[2];
            for (ThreadId& rival : rivals) {
              std::thread([&rival] {
                rival.Tell();
                const std::string page(4096, 'r');
                for (;;) [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, page.data(), page.size());
              }).detach();
            }
            PausingReader reader(ends[0]);
            const pid_t program = getpid();
            std::thread quit([&] {
              using platform::WaitingIn;
              const pid_t rivalIds[] = {rivals[0].Wait(), rivals[1].Wait()};
              // The writer is the main thread: it pauses, or waits in its
              // write, only when a rival took the room its poll found.
              const WaitingIn lostTheRoom = ownDescription ? WaitingIn::Sleep : WaitingIn::Write;
              bool caught = false;
              for (int attempt = 0; attempt < 100 && !caught; ++attempt) {
                reader.Resume();
                if (!platform::WaitUntilAsleepIn(program, {lostTheRoom})) break;
                reader.Pause();
                // Full again once both rivals wait in their writes.
                for (const pid_t rival : rivalIds) platform::WaitUntilAsleepIn(rival, {WaitingIn::Write});
                caught = ownDescription || platform::AsleepIn(program, {WaitingIn::Write});
              }
              if (!caught) report += "the writer was never seen to lose its room to the rivals\n";
              if (!platform::WaitUntilAsleepIn(program, {WaitingIn::Poll, WaitingIn::Write, WaitingIn::Sleep})) {
                report += "the writer was never seen waiting\n";
              }
              kill(program, SIGTERM);
            });
            const std::string line = std::string(3000, 'a') + "\n";
            while (!platform::QuitRequested()) platform::DebugOutput(line.c_str(), platform::Severity::Warning);
            quit.join();
            return 0;
          },
          kStallLimit);
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
    }
  }
}

// A program started without standard error ("2>&-") lends that number to
// the next descriptor it makes: its lines must not go there, nor may the
// program's own descriptors take it (the quit signals' wake-up pipe,
// filled with lines, would wake every wait for good). Given /dev/null
// first, as the program's main does, the number is taken by nothing of the
// program's own; left closed, lines for it go nowhere, even once another
// descriptor, here one read from, has taken the number.
TEST(QuitSignals, LinesNeverGoWhereAStreamTheProgramWasStartedWithoutLentItsNumber) {
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "given /dev/null" : "left closed");
    const platform::ChildEnd end = platform::RunInChild(
        [given](std::string& report) {
          close(STDERR_FILENO);
          if (given) platform::OpenMissingStandardStreams();
          platform::TreatQuitSignalsAsQuit();
          if (platform::QuitWakeUpDescriptor() <= STDERR_FILENO) report += "the wake-up took a stream's number\n";
          struct stat status {};
          if (fstat(STDERR_FILENO, &status) == 0 && S_ISFIFO(status.st_mode)) report += "a pipe took the number\n";
          int lent[2] = {-1, -1};
          if (!given && (pipe(lent) != 0 || lent[0] != STDERR_FILENO)) return 20;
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

// Makes this process's mounts its own and puts an empty /dev over the
// system's (as in a bare container or chroot, where /dev/null cannot be
// opened); as an account other than root, inside a user namespace of its
// own. "" when done, else why it cannot be done here.
std::string EnterAnEmptyDev() {
  if (unshare(CLONE_NEWNS) != 0) {
    const std::string account = std::to_string(getuid());
    const std::string group = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("no mount namespace: ") + std::strerror(errno);
    const std::pair<const char*, std::string> maps[] = {{"/proc/self/setgroups", "deny"},
                                                        {"/proc/self/uid_map", "0 " + account + " 1"},
                                                        {"/proc/self/gid_map", "0 " + group + " 1"}};
    for (const auto& [path, map] : maps) {
      const int file = open(path, O_WRONLY);
      const bool written = file >= 0 && write(file, map.data(), map.size()) == static_cast<ssize_t>(map.size());
      if (file >= 0) close(file);
      if (!written) return std::string("no account map in a user namespace: ") + std::strerror(errno);
    }
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("none", "/dev", "tmpfs", 0, nullptr) != 0) {
    return std::string("no empty /dev: ") + std::strerror(errno);
  }
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    close(null);
    return "/dev/null can still be opened";
  }
  return "";
}

// Started without standard output and error (">&- 2>&-") where /dev/null
// cannot be opened: the numbers of the two streams are taken by nothing of
// the program's own (the quit signals' wake-up pipe, a descriptor it opens
// later such as its display connection), lines for them go nowhere, and no
// write waits, let alone spins.
TEST(QuitSignals, StartedWithoutStreamsOrDevNullTheProgramWritesNowhereAndEnds) {
  constexpr int kCannot = 77;
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string& report) {
        report = EnterAnEmptyDev();
        if (!report.empty()) return kCannot;
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        platform::OpenMissingStandardStreams();
        platform::TreatQuitSignalsAsQuit();
        int later[2];
        if (pipe2(later, O_NONBLOCK) != 0) return 20;
        for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
          struct stat status {};
          if (fstat(stream, &status) == 0 && S_ISFIFO(status.st_mode)) {
            report += "a pipe of the program's took stream " + std::to_string(stream) + "\n";
          }
        }
        const std::string line = std::string(100, 'w') + "\n";
        for (int i = 0; i < 2000; ++i) {
          platform::DebugOutput(line.c_str(), platform::Severity::Warning);
          platform::StandardOutput(line.c_str(), platform::Severity::Warning);
        }
        if (WakesUp()) report += "the lines went into the wake-up pipe\n";
        char byte = 0;
        if (read(later[0], &byte, 1) > 0) report += "the lines went into a pipe of the program's\n";
        return 0;
      },
      kStallLimit);
  if (end.ended == "exit " + std::to_string(kCannot)) GTEST_SKIP() << end.report;
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
}

}  // namespace
