#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/QuitSignals.h"
#include "platform/posix/FatalSignals.h"

namespace platform {
namespace {

std::atomic<bool> gEveryLine{false};

// A line is held back until its end arrives, so that it goes out in one
// write: the two streams often share one file or pipe (">file 2>&1"), and
// neither may cut into a line of the other. Longer pieces without a line end
// go out as they come.
constexpr size_t kHeldBytes = 2048;
// Each thread holds its own unfinished line, so that the pieces of two
// threads never join into one line. A thread that finds every place taken
// sends its piece as it comes, as a piece too long to hold.
constexpr int kHeldLines = 8;

struct HeldLine {
  // The thread whose line it is, while it holds bytes.
  const void* thread = nullptr;
  char bytes[kHeldBytes] = {};
  // Atomic: the flush of a fatal signal may read it while a writer works.
  // The writer keeps it true at every step: the bytes are copied before the
  // size counts them, and the size goes back to 0 before they are sent.
  std::atomic<size_t> size{0};
};

// A pipe or terminal is written through a description of the stream's own,
// opened again from /proc without blocking: the descriptor the program was
// given shares its description (and its blocking) with the shell and the
// programs beside it, and between a poll that finds room and a blocking
// write another writer can take the room, leaving the write waiting where a
// quit signal only restarts it. Opened under the lock; read in the flush of
// a fatal signal.
struct OwnDescription {
  std::atomic<int> fd{-1};
  // The pipe or terminal it was opened for (or found not to open again),
  // once known: the stream's descriptor may be pointed elsewhere since (a
  // test capturing standard error, say).
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  dev_t rdev = 0;
};

struct Stream {
  const int fd;
  HeldLine lines[kHeldLines];
  OwnDescription own;
};

// Standard output and standard error, written by their descriptors: the C
// library's buffers would keep the lines of one stream back while the other
// wrote.
constinit Stream gOutput{STDOUT_FILENO, {}, {}};
constinit Stream gError{STDERR_FILENO, {}, {}};

// The lock over the held lines and their writes, so that threads take
// turns. A spin lock, because the flush of a fatal signal must try it
// inside a signal handler, where no mutex may be taken.
constinit std::atomic_flag gLock;
// Set while this thread holds the lock: a fatal signal on this thread then
// came inside a write, and waiting for the lock would never end. Its
// address names the thread; initial-exec, so that reaching it inside a
// signal handler never allocates.
[[gnu::tls_model("initial-exec")]] constinit thread_local std::atomic<bool> tHoldsLock{false};

const void* ThisThread() { return &tHoldsLock; }

// A lock is held for one copy or one write; a thread that waits long is
// behind a write that waits for the terminal, and sleeps rather than spin.
void WaitABit(int round) {
  if (round < 64) {
    sched_yield();
    return;
  }
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
}

class TerminalLock {
 public:
  TerminalLock() {
    for (int round = 0; gLock.test_and_set(std::memory_order_acquire); ++round) WaitABit(round);
    tHoldsLock.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  ~TerminalLock() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tHoldsLock.store(false, std::memory_order_relaxed);
    gLock.clear(std::memory_order_release);
  }
  TerminalLock(const TerminalLock&) = delete;
  TerminalLock& operator=(const TerminalLock&) = delete;
};

// How long a write waits for a terminal that takes no bytes (a pipe nobody
// reads, a pager at its prompt, output paused with Ctrl+S). A write waits in
// poll, where a quit signal can reach it (the quit signals restart a
// blocked write rather than interrupt it), and then writes through a
// description that never blocks (see OwnDescription).
enum class Patience {
  // Until a quit signal has come, as long as the terminal needs, as for any
  // program. After it the program is ending: the terminal has a short while
  // in all, from the first write it keeps waiting, and what it does not
  // take then is dropped, so the quit ends the program and saves what a
  // quit saves.
  UntilQuit,
  // The flush of a fatal signal: a moment, so that a reader a little behind
  // still gets the last words and a crash still ends as a crash.
  Crash,
};

// How often a write that waits looks for a quit signal whose wake-up
// another thread's poll has taken.
constexpr int kQuitLookMilliseconds = 100;
// What the terminal has, after a quit signal, to take what is still said.
constexpr int64_t kAfterQuitMilliseconds = 1000;
// How long the flush of a fatal signal waits for the terminal to take bytes.
constexpr int kCrashWaitMilliseconds = 100;

// When writes stop waiting, once a quit signal has come and the terminal
// kept a write waiting; 0 before. Under the lock.
int64_t gGiveUpAt = 0;

// Safe inside a signal handler.
int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What is left of the terminal's grace after a quit signal, counted from the
// first write that had to wait for it. Under the lock.
int64_t GraceLeftMilliseconds() {
  if (gGiveUpAt == 0) gGiveUpAt = NowMilliseconds() + kAfterQuitMilliseconds;
  return gGiveUpAt - NowMilliseconds();
}

// True when the descriptor is ready for a write (taking bytes, or failing
// at once: a reader gone, a terminal hung up).
bool Ready(pollfd* waits, int count, int milliseconds, bool* failed) {
  waits[0].revents = 0;
  const int ready = poll(waits, static_cast<nfds_t>(count), milliseconds);
  *failed = ready < 0 && errno != EINTR;
  return ready > 0 && waits[0].revents != 0;
}

// Waits until the descriptor takes bytes; false when the write gives up
// (see Patience). Safe inside a signal handler with Patience::Crash.
bool WaitToWrite(int fd, Patience patience) {
  pollfd waits[2] = {{fd, POLLOUT, 0}, {-1, POLLIN, 0}};
  bool failed = false;
  if (patience == Patience::Crash) return Ready(waits, 1, kCrashWaitMilliseconds, &failed);
  while (!QuitSignalHasCome()) {
    // The quit's wake-up ends the wait at once; the look at the flag finds
    // a quit whose wake-up another thread took.
    waits[1].fd = QuitWakeUpDescriptor();
    if (Ready(waits, 2, kQuitLookMilliseconds, &failed)) return true;
    if (failed) return false;
  }
  if (Ready(waits, 1, 0, &failed)) return true;
  for (;;) {
    const int64_t left = GraceLeftMilliseconds();
    if (left <= 0 || failed) return false;
    if (Ready(waits, 1, static_cast<int>(left), &failed)) return true;
  }
}

// The most pieces one write sends: every thread's held piece.
constexpr int kMostPieces = kHeldLines;

// Copies into chunk what the next write to a pipe, terminal or socket
// sends, and returns the count of its pieces: every byte, up to PIPE_BUF of
// them; of more, the lines that end within the first PIPE_BUF bytes, or the
// first PIPE_BUF bytes of a line longer than that. A pipe that polls
// writable has room for PIPE_BUF bytes and takes them whole, at once, in
// one piece that no other program's write cuts into.
int NextChunk(const iovec* pieces, int count, iovec* chunk) {
  size_t total = 0;
  size_t lastLineEnd = 0;
  for (int i = 0; i < count && total < PIPE_BUF; ++i) {
    const size_t look = pieces[i].iov_len < PIPE_BUF - total ? pieces[i].iov_len : PIPE_BUF - total;
    if (const void* end = memrchr(pieces[i].iov_base, '\n', look)) {
      lastLineEnd =
          total + static_cast<size_t>(static_cast<const char*>(end) - static_cast<char*>(pieces[i].iov_base)) + 1;
    }
    total += pieces[i].iov_len;
  }
  const size_t limit = total <= PIPE_BUF ? total : lastLineEnd > 0 ? lastLineEnd : PIPE_BUF;
  int taken = 0;
  for (size_t bytes = 0; taken < count && bytes < limit; ++taken) {
    chunk[taken] = pieces[taken];
    if (chunk[taken].iov_len > limit - bytes) chunk[taken].iov_len = limit - bytes;
    bytes += chunk[taken].iov_len;
  }
  return taken;
}

bool SameObject(const OwnDescription& own, const struct stat& status) {
  return own.known && own.device == status.st_dev && own.inode == status.st_ino && own.rdev == status.st_rdev;
}

// The descriptor a write to the stream's pipe or terminal goes through: its
// own description where it has one for what the stream's descriptor now
// names, else the stream's descriptor itself. Only the normal path (under
// the lock) opens one; a flush of a fatal signal takes what is there.
int WritingFd(Stream& stream, const struct stat& status, Patience patience) {
  OwnDescription& own = stream.own;
  const int fd = own.fd.load(std::memory_order_acquire);
  if (SameObject(own, status)) return fd >= 0 ? fd : stream.fd;
  if (patience == Patience::Crash) return stream.fd;
  if (fd >= 0) {
    // Let go of before it is closed: a fatal signal in between must not
    // find the number, which another thread's open may take next.
    own.fd.store(-1, std::memory_order_release);
    close(fd);
  }
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", stream.fd);
  // A socket cannot be opened again (it is sent to without waiting instead),
  // nor a pipe whose reader has gone: the stream's descriptor serves then.
  int opened = S_ISSOCK(status.st_mode) ? -1 : open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat reopened {};
  if (opened >= 0 && (fstat(opened, &reopened) != 0 || reopened.st_dev != status.st_dev ||
                      reopened.st_ino != status.st_ino || reopened.st_rdev != status.st_rdev)) {
    close(opened);
    opened = -1;
  }
  own.device = status.st_dev;
  own.inode = status.st_ino;
  own.rdev = status.st_rdev;
  own.known = true;
  own.fd.store(opened, std::memory_order_release);
  return opened >= 0 ? opened : stream.fd;
}

// One write of the pieces, never waiting where the descriptor allows it: a
// socket is sent to without waiting, and without the signal of a reader
// gone.
ssize_t WriteOnce(int fd, bool socket, iovec* pieces, int count) {
  if (!socket) return writev(fd, pieces, count);
  msghdr message{};
  message.msg_iov = pieces;
  message.msg_iovlen = static_cast<size_t>(count);
  return sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// After a write refused though its poll found room (another writer took the
// room first, or the descriptor polls ready and takes nothing): a moment's
// pause, so the writer never spins, within the patience of the write. The
// flush of a fatal signal pauses a moment in all; after a quit signal the
// pauses count against the terminal's grace as any wait does. False when
// the write gives up.
bool PauseAfterRefusal(Patience patience, int& pauses) {
  if (patience == Patience::Crash && ++pauses > kCrashWaitMilliseconds) return false;
  if (patience == Patience::UntilQuit && QuitSignalHasCome() && GraceLeftMilliseconds() <= 0) return false;
  const timespec millisecond{0, 1000000};
  nanosleep(&millisecond, nullptr);
  return true;
}

// Writes the pieces, in order, as few writes as the system allows; what the
// descriptor does not take in time (see Patience) is dropped. A regular file
// takes them in one write and never keeps a writer waiting; anything else
// is written in chunks (see NextChunk), each once it polls writable, through
// a description that does not block (see OwnDescription). Safe inside a
// signal handler with Patience::Crash.
void WriteAll(Stream& stream, iovec* pieces, int count, Patience patience) {
  if (count == 0) return;
  // A stream the program was started without (">&-", "2>&-") lends its
  // number to the next descriptor the program opens for itself, often for
  // reading: nothing is written there.
  const int access = fcntl(stream.fd, F_GETFL);
  if (access < 0 || (access & O_ACCMODE) == O_RDONLY) return;
  struct stat status {};
  const bool known = fstat(stream.fd, &status) == 0;
  const bool file = known && S_ISREG(status.st_mode);
  const bool socket = known && S_ISSOCK(status.st_mode);
  const int fd = known && !file ? WritingFd(stream, status, patience) : stream.fd;
  int pauses = 0;
  while (count > 0) {
    iovec chunk[kMostPieces];
    int chunkCount = count;
    if (file) {
      std::memcpy(chunk, pieces, sizeof(iovec) * static_cast<size_t>(count));
    } else {
      if (!WaitToWrite(fd, patience)) return;
      chunkCount = NextChunk(pieces, count, chunk);
    }
    const ssize_t written = WriteOnce(fd, socket, chunk, chunkCount);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && !file && PauseAfterRefusal(patience, pauses)) continue;
      return;  // nobody is left to tell
    }
    if (written == 0) return;
    size_t done = static_cast<size_t>(written);
    while (count > 0 && done >= pieces->iov_len) {
      done -= pieces->iov_len;
      ++pieces;
      --count;
    }
    if (count > 0) {
      pieces->iov_base = static_cast<char*>(pieces->iov_base) + done;
      pieces->iov_len -= done;
    }
  }
}

// Sends what the line holds (none: nothing) and then the text, in one
// write. Under the lock.
void SendWithHeld(Stream& stream, HeldLine* line, const char* text, size_t length) {
  iovec pieces[2];
  int count = 0;
  const size_t held = line != nullptr ? line->size.load(std::memory_order_relaxed) : 0;
  if (held > 0) {
    pieces[count++] = {line->bytes, held};
    // Sent from here on: a fatal signal inside the write must not send the
    // bytes a second time.
    line->size.store(0, std::memory_order_release);
  }
  if (length > 0) pieces[count++] = {const_cast<char*>(text), length};
  WriteAll(stream, pieces, count, Patience::UntilQuit);
}

// Sends every thread's held piece as it is, in one write. Safe inside a
// signal handler with Patience::Crash.
void SendEveryHeld(Stream& stream, Patience patience) {
  iovec pieces[kHeldLines];
  int count = 0;
  for (HeldLine& line : stream.lines) {
    const size_t held = line.size.load(std::memory_order_acquire);
    if (held == 0 || held > kHeldBytes) continue;
    pieces[count++] = {line.bytes, held};
    line.size.store(0, std::memory_order_relaxed);
  }
  WriteAll(stream, pieces, count, patience);
}

HeldLine* LineOfThisThread(Stream& stream) {
  for (HeldLine& line : stream.lines) {
    if (line.size.load(std::memory_order_relaxed) > 0 && line.thread == ThisThread()) return &line;
  }
  return nullptr;
}

HeldLine* FreeLine(Stream& stream) {
  for (HeldLine& line : stream.lines) {
    if (line.size.load(std::memory_order_relaxed) == 0) return &line;
  }
  return nullptr;
}

void FlushFromFatalSignal();

// A thread that ends with a piece held sends it as it is: its line can have
// no more, and another thread must not find it as its own.
struct SendHeldAtThreadEnd {
  ~SendHeldAtThreadEnd() {
    TerminalLock lock;
    for (Stream* stream : {&gOutput, &gError}) {
      if (HeldLine* line = LineOfThisThread(*stream)) SendWithHeld(*stream, line, "", 0);
    }
  }
};
thread_local SendHeldAtThreadEnd tSendHeldAtThreadEnd;

// Adds the piece to this thread's held line (line: null when it has none).
// Under the lock.
void Hold(Stream& stream, HeldLine* line, const char* text, size_t length) {
  if (length == 0) return;
  if (line == nullptr) line = FreeLine(stream);
  const size_t held = line != nullptr ? line->size.load(std::memory_order_relaxed) : 0;
  if (line == nullptr || held + length > kHeldBytes) {
    SendWithHeld(stream, line, text, length);
    return;
  }
  if (held == 0) {
    line->thread = ThisThread();
    (void)&tSendHeldAtThreadEnd;  // its first use in a thread makes it, to be undone at the thread's end
    // Only a process that holds a piece has anything to lose to a crash.
    FlushOnFatalSignals(&FlushFromFatalSignal);
  }
  std::memcpy(line->bytes + held, text, length);
  line->size.store(held + length, std::memory_order_release);
}

// Every whole line goes out at once with what this thread held before it; a
// last piece without a line end is held.
void Write(Stream& stream, const char* text) {
  const size_t length = std::strlen(text);
  const void* lastEnd = memrchr(text, '\n', length);
  TerminalLock lock;
  HeldLine* line = LineOfThisThread(stream);
  if (lastEnd == nullptr) {
    Hold(stream, line, text, length);
    return;
  }
  const size_t whole = static_cast<size_t>(static_cast<const char*>(lastEnd) - text) + 1;
  SendWithHeld(stream, line, text, whole);
  if (whole < length) Hold(stream, line, text + whole, length - whole);
}

void SendEveryHeld() {
  TerminalLock lock;
  SendEveryHeld(gOutput, Patience::UntilQuit);
  SendEveryHeld(gError, Patience::UntilQuit);
}

// How long a fatal signal waits for another thread to finish its write.
constexpr int kSignalWaitMilliseconds = 100;

// The flush of a fatal signal: async-signal-safe calls only. The lock is
// only tried, for a bounded time: held by this thread, the signal came
// inside a write and the lock would never come free, so it is not tried at
// all; held by another thread, that thread finishes its copy or write
// within a moment, unless it waits for a terminal that takes nothing. Either
// way the held pieces go out in the end (as far as the terminal takes them
// within a moment), without the lock if need be: the writer
// keeps them true at every step, so the worst that can happen in a dying
// process is a piece sent twice, never bytes out of bounds, and a lost
// piece is the greater harm.
void FlushFromFatalSignal() {
  bool taken = false;
  if (!tHoldsLock.load(std::memory_order_relaxed)) {
    const timespec millisecond{0, 1000000};
    for (int waited = 0; waited < kSignalWaitMilliseconds; ++waited) {
      taken = !gLock.test_and_set(std::memory_order_acquire);
      if (taken) break;
      nanosleep(&millisecond, nullptr);
    }
  }
  SendEveryHeld(gOutput, Patience::Crash);
  SendEveryHeld(gError, Patience::Crash);
  if (taken) gLock.clear(std::memory_order_release);
}

// A line still unfinished at exit goes out as it is.
struct SendHeldAtExit {
  ~SendHeldAtExit() { SendEveryHeld(); }
} gSendHeldAtExit;

}  // namespace

void SetTerminalShowsEveryLine(bool every) { gEveryLine.store(every, std::memory_order_relaxed); }

bool TerminalShowsEveryLine() { return gEveryLine.load(std::memory_order_relaxed); }

bool TerminalShows(Severity severity) { return TerminalShowsEveryLine() || severity != Severity::Info; }

void DebugOutput(const char* text, Severity severity) {
  if (text == nullptr || !TerminalShows(severity)) return;
  Write(gError, text);
}

void StandardOutput(const char* text, Severity severity) {
  if (text == nullptr || !TerminalShows(severity)) return;
  Write(gOutput, text);
}

void FlushTerminal() { SendEveryHeld(); }

void OpenMissingStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this stream's: those below it are open.
    const int fd = open("/dev/null", O_RDWR | O_NOCTTY);
    if (fd >= 0 && fd != stream) {
      dup2(fd, stream);
      close(fd);
    }
  }
}

}  // namespace platform
