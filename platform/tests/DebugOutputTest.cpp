// The terminal's two streams often end in one place (">file 2>&1", a pipe,
// the terminal itself): each line must come out whole, and in the order the
// program finished writing it, whichever thread wrote it. A piece of a line
// still held when the program crashes or aborts reaches the terminal too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/StuckTerminal.h"
#include "platform/tests/support/TempFolder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int kRounds = 300;  // far more than a stream's buffer holds

// Writes through both streams when asked: whole lines, lines in pieces with
// a line of the other stream between them, and texts holding several lines.
// Returns the text as it must arrive.
std::string Interleave(bool write) {
  auto out = [write](const char* text) {
    if (write) platform::StandardOutput(text);
  };
  auto error = [write](const char* text) {
    if (write) platform::DebugOutput(text);
  };
  std::string expected;
  char line[128];
  for (int round = 0; round < kRounds; ++round) {
    std::snprintf(line, sizeof line, "Material GemCrystal%d - 2 stages\n", round);
    out(line);
    expected += line;
    std::snprintf(line, sizeof line, "MAT|Created new material - gemcrystal%d\n", round);
    error(line);
    expected += line;
    // A line in pieces: the other stream's line, finished first, goes first.
    out("STAGE SETTING : ");
    error("Registry store 'x' cannot be read");
    out("BLEND\n");
    error("\n");
    expected += "STAGE SETTING : BLEND\nRegistry store 'x' cannot be read\n";
    error("DBG|one\nDBG|two\nDBG|th");
    out("  [3] Resources/a.png\n");
    error("ree\n");
    expected += "DBG|one\nDBG|two\n  [3] Resources/a.png\nDBG|three\n";
  }
  // The end of the run sends a last unfinished line as it is.
  out("last words");
  expected += "last words";
  return expected;
}

// Everything a descriptor gives until its writers have gone.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // the end, or EIO once a terminal's last writer has gone
    }
  }
}

// Where the writer's two streams lead: the descriptor written to, and the
// one what arrived is read from (the other end of a pipe or terminal, read
// while the writer writes as a pager would; a file, read once it is done).
struct Terminal {
  int destination = -1;
  int source = -1;
  bool readWhileWriting = true;
};

// Runs each writer in a process of its own whose standard output and
// standard error both lead to the terminal that open makes, the way a
// shell's "2>&1" does; a writer ends as a program does, through exit.
// Returns what arrived. The terminal, the writers and the reader all live
// in a child under a time limit, so a writer that hangs fails the test and
// is killed with the rest.
std::string WriteFromChild(const std::function<Terminal()>& open,
                           const std::vector<std::function<void()>>& writers = {[] { Interleave(true); }}) {
  const platform::ChildEnd end = platform::RunInChild([&](std::string& report) {
    const Terminal terminal = open();
    if (terminal.destination < 0 || terminal.source < 0) return 10;
    std::vector<pid_t> running;
    for (const std::function<void()>& write : writers) {
      const pid_t writer = fork();
      if (writer < 0) return 11;
      if (writer == 0) {
        if (dup2(terminal.destination, STDOUT_FILENO) < 0 || dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(12);
        platform::SetTerminalShowsEveryLine(true);
        write();
        std::exit(0);
      }
      running.push_back(writer);
    }
    // The reader's end comes once no writer is left.
    close(terminal.destination);
    if (terminal.readWhileWriting) report = ReadToEnd(terminal.source);
    int failed = 0;
    for (const pid_t writer : running) {
      int status = 0;
      if (waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    if (!terminal.readWhileWriting) report = ReadToEnd(terminal.source);
    return failed == 0 ? 0 : 13;
  });
  EXPECT_EQ(end.ended, "exit 0");
  return end.report;
}

TEST(DebugOutput, BothStreamsIntoOneFileKeepEveryLineWholeAndInOrder) {
  platform::ScopedTempFolder scratch("vyre-debug-output");
  const std::string path = scratch / "terminal.txt";
  const std::string written = WriteFromChild([&path] {
    Terminal file;
    file.destination = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    file.source = open(path.c_str(), O_RDONLY);
    file.readWhileWriting = false;
    return file;
  });
  EXPECT_EQ(written, Interleave(false));
}

TEST(DebugOutput, BothStreamsIntoOnePipeKeepEveryLineWholeAndInOrder) {
  const std::string written = WriteFromChild([] {
    int channel[2] = {-1, -1};
    if (pipe(channel) != 0) return Terminal{};
    return Terminal{channel[1], channel[0]};
  });
  EXPECT_EQ(written, Interleave(false));
}

TEST(DebugOutput, BothStreamsOnOneTerminalKeepEveryLineWholeAndInOrder) {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "no terminals to open here";
  close(probe);
  const std::string written = WriteFromChild([] {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return Terminal{};
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    // Raw, so the terminal passes the bytes as they were written.
    termios mode;
    if (terminal < 0 || tcgetattr(terminal, &mode) != 0) return Terminal{};
    cfmakeraw(&mode);
    if (tcsetattr(terminal, TCSANOW, &mode) != 0) return Terminal{};
    return Terminal{terminal, master};
  });
  EXPECT_EQ(written, Interleave(false));
}

// Both streams on the master side of a terminal (a program run by another
// that reads it through a terminal of its own making: script, expect, an
// editor's console): every line reaches the slave side, which the other
// program reads, and the writer ends. Opening the master again would make
// a new terminal that nobody reads.
TEST(DebugOutput, BothStreamsOnATerminalsMasterSideReachItsSlaveSide) {
  const int probe = posix_openpt(O_RDWR | O_NOCTTY);
  if (probe < 0) GTEST_SKIP() << "no terminals to open here";
  close(probe);
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string& report) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 10;
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        // Raw, so the terminal passes the bytes as they were written.
        termios mode;
        if (slave < 0 || tcgetattr(slave, &mode) != 0) return 11;
        cfmakeraw(&mode);
        if (tcsetattr(slave, TCSANOW, &mode) != 0) return 12;
        const pid_t writer = fork();
        if (writer < 0) return 13;
        if (writer == 0) {
          if (dup2(master, STDOUT_FILENO) < 0 || dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(14);
          platform::SetTerminalShowsEveryLine(true);
          Interleave(true);
          std::exit(0);
        }
        // The master stays open here until all is read: a terminal whose
        // last master closes hangs up and drops what its slave holds.
        const size_t expected = Interleave(false).size();
        bool writerEnded = false;
        int writerStatus = 0;
        // Until every byte came, or the writer ended and two seconds passed
        // with nothing more.
        for (int quietLooks = 0; report.size() < expected && quietLooks < 20;) {
          pollfd wait{slave, POLLIN, 0};
          char bytes[4096];
          const ssize_t got = poll(&wait, 1, 100) == 1 ? read(slave, bytes, sizeof bytes) : 0;
          if (got > 0) {
            report.append(bytes, static_cast<size_t>(got));
            quietLooks = 0;
          } else if (writerEnded || (writerEnded = waitpid(writer, &writerStatus, WNOHANG) == writer)) {
            ++quietLooks;
          }
        }
        if (!writerEnded && waitpid(writer, &writerStatus, 0) != writer) return 15;
        return WIFEXITED(writerStatus) && WEXITSTATUS(writerStatus) == 0 ? 0 : 16;
      },
      {.seconds = 20});
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_TRUE(end.report == Interleave(false)) << end.report.size() << " bytes arrived";
}

// The terminal cut into lines, each with its line end; a last piece without
// one is a line of its own.
std::vector<std::string> LinesOf(const std::string& terminal) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < terminal.size();) {
    const size_t end = std::min(terminal.find('\n', start), terminal.size() - 1) + 1;
    lines.push_back(terminal.substr(start, end - start));
    start = end;
  }
  return lines;
}

// A pipe with room for one write, read while the writers write: a write of
// more than that waits halfway, and another writer's write may come between
// its halves.
Terminal NarrowPipe() {
  int channel[2] = {-1, -1};
  if (pipe(channel) != 0 || fcntl(channel[1], F_SETPIPE_SZ, PIPE_BUF) < 0) return Terminal{};
  return Terminal{channel[1], channel[0]};
}

// Texts far longer than a pipe takes in one write: after a piece held first,
// each holds many lines of many lengths (one of them exactly PIPE_BUF bytes
// long) and, when asked, a line longer than PIPE_BUF. Every line begins with
// the writer's tag. Writes them when asked; returns them as they must arrive.
std::string LongTexts(char tag, bool overlongLine, bool write) {
  const std::string mark(1, tag);
  std::string expected;
  for (int round = 0; round < 20; ++round) {
    const std::string held = mark + " round " + std::to_string(round) + ":";
    std::string text;
    for (int line = 0; line < 60; ++line) {
      const size_t length = static_cast<size_t>(line * 997 + round * 131) % 700;
      text += mark + " " + std::string(length, static_cast<char>('a' + line % 26)) + "\n";
      if (line == round) text += mark + std::string(PIPE_BUF - 2, '=') + "\n";
    }
    if (overlongLine) text += mark + std::string(3 * PIPE_BUF, 'z') + "\n";
    if (write) {
      platform::DebugOutput(held.c_str());
      platform::DebugOutput(text.c_str());
    }
    expected += held + text;
  }
  return expected;
}

TEST(DebugOutput, TextsLongerThanAPipeTakesAtOnceArriveAsWritten) {
  const std::string written = WriteFromChild(&NarrowPipe, {[] { LongTexts('A', true, true); }});
  EXPECT_TRUE(written == LongTexts('A', true, false)) << written.size() << " bytes arrived";
}

// Two programs write long texts into one pipe at once (">log 2>&1" shared,
// or "a | b" both writing to one pager): no line of up to PIPE_BUF bytes,
// however long the text around it, is cut by the other's.
TEST(DebugOutput, LinesOfTwoProgramsIntoOnePipeStayWhole) {
  const std::string written =
      WriteFromChild(&NarrowPipe, {[] { LongTexts('A', false, true); }, [] { LongTexts('B', false, true); }});
  std::vector<std::string> lines = LinesOf(written);
  for (const char tag : {'A', 'B'}) {
    std::vector<std::string> own;
    for (const std::string& line : lines) {
      if (line[0] == tag) own.push_back(line);
    }
    EXPECT_TRUE(own == LinesOf(LongTexts(tag, false, false))) << "the lines of " << tag << " were cut or mixed";
  }
}

// Several threads write at once, each through both streams: whole lines,
// lines in pieces, and texts holding several lines. Returns the lines as
// they must arrive, in the order one thread writes them.
constexpr int kThreads = 6;
constexpr int kThreadRounds = 300;
constexpr int kLongLinePieces = 30;  // about 1.2 KB: a line one thread may hold whole

std::vector<std::string> ThreadLines(int thread, bool write) {
  std::vector<std::string> lines;
  char text[128];
  for (int round = 0; round < kThreadRounds; ++round) {
    std::snprintf(text, sizeof text, "t%d r%d a whole line\n", thread, round);
    if (write) platform::StandardOutput(text);
    lines.push_back(text);
    std::snprintf(text, sizeof text, "t%d r%d ", thread, round);
    if (write) {
      platform::DebugOutput(text);
      platform::DebugOutput("a line ");
      platform::DebugOutput("in pieces\n");
    }
    lines.push_back(std::string(text) + "a line in pieces\n");
    std::snprintf(text, sizeof text, "t%d r%d one\nt%d r%d two\nt%d r%d th", thread, round, thread, round, thread,
                  round);
    if (write) {
      platform::StandardOutput(text);
      platform::StandardOutput("ree\n");
    }
    for (const char* word : {"one\n", "two\n", "three\n"}) {
      std::snprintf(text, sizeof text, "t%d r%d %s", thread, round, word);
      lines.push_back(text);
    }
    // A long line in many pieces, held whole until its end: together, the
    // threads' pieces fill far more than one line may hold.
    std::snprintf(text, sizeof text, "t%d r%d a long line:", thread, round);
    std::string longLine = text;
    if (write) platform::DebugOutput(text);
    for (int piece = 0; piece < kLongLinePieces; ++piece) {
      std::snprintf(text, sizeof text, " piece %02d of a line held until its end.", piece);
      if (write) platform::DebugOutput(text);
      longLine += text;
    }
    if (write) platform::DebugOutput("\n");
    lines.push_back(longLine + "\n");
  }
  return lines;
}

TEST(DebugOutput, LinesFromSeveralThreadsComeOutWholeNoneLostOrCut) {
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string&) {
        if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 20;
        platform::SetTerminalShowsEveryLine(true);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back([thread] { ThreadLines(thread, true); });
        for (std::thread& thread : threads) thread.join();
        return 0;
      },
      options);
  const size_t report = end.terminal.find("ERROR: AddressSanitizer");
  ASSERT_EQ(end.ended, "exit 0") << end.terminal.substr(report == std::string::npos ? 0 : report, 2000);
  std::vector<std::string> written = LinesOf(end.terminal);
  std::vector<std::string> expected;
  for (int thread = 0; thread < kThreads; ++thread) {
    const std::vector<std::string> lines = ThreadLines(thread, false);
    expected.insert(expected.end(), lines.begin(), lines.end());
    // Each thread's lines keep the order it finished them in.
    std::vector<std::string> own;
    const std::string mark = "t" + std::to_string(thread) + " ";
    for (const std::string& line : written) {
      if (line.compare(0, mark.size(), mark) == 0) own.push_back(line);
    }
    EXPECT_TRUE(own == lines) << "thread " << thread << " wrote " << lines.size() << " lines; " << own.size()
                              << " lines beginning with its mark came out";
  }
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> stray;
  std::set_difference(written.begin(), written.end(), expected.begin(), expected.end(), std::back_inserter(stray));
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(stray.empty()) << stray.size() << " lines cut or mixed, the first: " << stray.front();
}

TEST(DebugOutput, APieceHeldByAThreadGoesOutWhenTheThreadEnds) {
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string&) {
        std::thread([] { platform::DebugOutput("a piece of a thread that ended", platform::Severity::Error); }).join();
        platform::DebugOutput("a line of the main thread\n", platform::Severity::Error);
        return 0;  // through _exit: nothing is sent at the process's end
      },
      options);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.terminal, "a piece of a thread that endeda line of the main thread\n");
}

// A write to a page that may not be touched: a fault the processor raises
// (not a null pointer, which the undefined-behaviour checks would catch first).
void WriteToAForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return;
  *static_cast<volatile char*>(page) = 1;
}

// A write past the end of a block: in the sanitizer build, its report ends
// the program by an exit of its own, no signal.
void WritePastABlock() {
  volatile size_t size = 4;
  char* block = static_cast<char*>(std::malloc(size));
  block[size] = 1;
  std::free(block);
}

// A way for a program to end by a fatal signal, and the signal it ends by.
struct CrashEnding {
  const char* name;
  void (*end)();
  int signalNumber;  // 0: the sanitizer build's report alone
};

// A program that ends by a fatal signal, of its own making or sent to it,
// still shows the piece it held, and ends as the same program holding
// nothing ends: by the signal, or, in the sanitizer build, by the
// sanitizer's report of the faults it catches.
TEST(DebugOutput, APieceHeldAtAFatalSignalReachesTheTerminalAndTheSignalStillEndsTheProgram) {
  const CrashEnding cases[] = {
      {"an abort", [] { std::abort(); }, SIGABRT},    {"std::terminate", [] { std::terminate(); }, SIGABRT},
      {"a fault", &WriteToAForbiddenPage, SIGSEGV},   {"SIGSEGV sent", [] { raise(SIGSEGV); }, SIGSEGV},
      {"SIGBUS sent", [] { raise(SIGBUS); }, SIGBUS}, {"SIGFPE sent", [] { raise(SIGFPE); }, SIGFPE},
      {"SIGILL sent", [] { raise(SIGILL); }, SIGILL}, {"a write past a block", &WritePastABlock, 0},
  };
  platform::ChildOptions options;
  options.captureTerminal = true;
  for (const CrashEnding& c : cases) {
    SCOPED_TRACE(c.name);
#if !defined(__SANITIZE_ADDRESS__)
    if (c.signalNumber == 0) continue;
#endif
    const std::string piece = std::string("the last words before ") + c.name;
    auto run = [&](bool holding) {
      return platform::RunInChild(
          [&](std::string&) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);  // the test wants the ending, not a core file
            platform::DebugOutput("a whole line\n", platform::Severity::Error);
            if (holding) platform::DebugOutput(piece.c_str(), platform::Severity::Error);
            c.end();
            return 0;
          },
          options);
    };
    const platform::ChildEnd alone = run(false);
    const platform::ChildEnd end = run(true);
    EXPECT_EQ(end.ended, alone.ended) << end.terminal;
    const bool sanitizerReport = alone.terminal.find("AddressSanitizer") != std::string::npos;
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(alone.ended, "signal " + std::to_string(c.signalNumber));
#endif
    const size_t at = end.terminal.find(piece);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the piece was lost (" << end.ended << "): " << end.terminal;
      continue;
    }
    EXPECT_EQ(end.terminal.find(piece, at + 1), std::string::npos) << "sent twice: " << end.terminal;
    EXPECT_EQ(end.terminal.compare(0, 13, "a whole line\n"), 0) << end.terminal;
    // A signal is handed on to the sanitizer after the flush, so its report
    // comes after the piece.
    if (sanitizerReport && c.signalNumber != 0) {
      EXPECT_NE(end.terminal.find("AddressSanitizer", at), std::string::npos) << "the report before the piece";
    }
  }
}

// A crash while standard error takes no bytes (a pipe nobody reads, full; a
// terminal paused with Ctrl+S) and a piece is held: the piece cannot go
// out, and the program still ends as the same program holding nothing ends,
// by the signal or by the sanitizer's report, rather than wait for a reader
// that never comes.
TEST(DebugOutput, ACrashWhileTheTerminalTakesNothingStillEndsTheProgram) {
  const CrashEnding cases[] = {
      {"an abort", [] { std::abort(); }, SIGABRT},
      {"a fault", &WriteToAForbiddenPage, SIGSEGV},
      {"SIGSEGV sent", [] { raise(SIGSEGV); }, SIGSEGV},
      {"a write past a block", &WritePastABlock, 0},
  };
  const platform::ChildOptions limit{.seconds = 20};
  for (const platform::StuckTerminal::Kind kind :
       {platform::StuckTerminal::Kind::FullPipe, platform::StuckTerminal::Kind::PausedTerminal}) {
    for (const CrashEnding& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (kind == platform::StuckTerminal::Kind::FullPipe ? ", a full pipe" : ", a paused terminal"));
#if defined(__SANITIZE_ADDRESS__)
      // The sanitizer's handler of a fault writes its first line to standard
      // error itself, and waits there for good.
      if (c.signalNumber == SIGSEGV) continue;
#else
      if (c.signalNumber == 0) continue;
#endif
      auto run = [&](bool holding) {
        return platform::RunInChild(
            [&](std::string&) {
              const rlimit noCore{0, 0};
              setrlimit(RLIMIT_CORE, &noCore);
              platform::StuckTerminal terminal(kind);
              if (terminal.WriteEnd() < 0 || dup2(terminal.WriteEnd(), STDERR_FILENO) < 0) return 20;
#if defined(__SANITIZE_ADDRESS__)
              // The sanitizer's report would wait on the terminal as well:
              // it goes where nobody waits.
              const int nowhere = open("/dev/null", O_WRONLY);
              __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(nowhere)));
#endif
              if (holding) platform::DebugOutput("the last words nobody reads", platform::Severity::Error);
              c.end();
              return 0;
            },
            limit);
      };
      const platform::ChildEnd alone = run(false);
      ASSERT_EQ(alone.ended.rfind("no end", 0), std::string::npos) << "a crash holding nothing did not end";
      EXPECT_EQ(run(true).ended, alone.ended);
#if !defined(__SANITIZE_ADDRESS__)
      EXPECT_EQ(alone.ended, "signal " + std::to_string(c.signalNumber));
#endif
    }
  }
}

}  // namespace
