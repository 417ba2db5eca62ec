#include <fcntl.h>
#include <sched.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/Time.h"
#include "platform/posix/FatalSignals.h"
#include "platform/posix/TerminalWriter.h"

namespace platform {
namespace {

std::atomic<bool> gEveryLine{false};

// The most of a line held back until its end arrives (see DebugOutput.h);
// longer pieces without a line end go out as they come.
constexpr size_t kHeldBytes = 2048;
// Each thread holds its own unfinished line, so that the pieces of two
// threads never join into one line. A thread that finds every place taken
// sends its piece as it comes, as a piece too long to hold.
constexpr int kHeldLines = 8;
// A flush sends every thread's held piece in one write.
static_assert(kHeldLines <= kMostPieces);

struct HeldLine {
  // The thread whose line it is, while it holds bytes.
  const void* thread = nullptr;
  char bytes[kHeldBytes] = {};
  // Atomic: the flush of a fatal signal may read it while a writer works.
  // The writer keeps it true at every step: the bytes are copied before the
  // size counts them, and the size goes back to 0 before they are sent.
  std::atomic<size_t> size{0};
};

struct Stream {
  TerminalStream terminal;
  HeldLine lines[kHeldLines];
};

// Standard output and standard error, written by their descriptors: the C
// library's buffers would keep the lines of one stream back while the other
// wrote.
constinit Stream gOutput{{STDOUT_FILENO, {}}, {}};
constinit Stream gError{{STDERR_FILENO, {}}, {}};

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
// behind a write that waits for the terminal, which may take as long as it
// likes: it sleeps rather than spin, a little longer each time, up to the
// longest sleep.
constexpr int kYields = 64;
constexpr long kLongestSleepMilliseconds = 50;

void WaitABit(int round) {
  if (round < kYields) {
    sched_yield();
    return;
  }
  // 1, 2, 4, ... milliseconds, up to the longest (the shift stops once past it).
  const long milliseconds = std::min(1L << std::min(round - kYields, 6), kLongestSleepMilliseconds);
  const timespec nap{milliseconds / 1000, milliseconds % 1000 * 1000000};
  nanosleep(&nap, nullptr);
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
  WriteToTerminal(stream.terminal, pieces, count, Patience::UntilQuit);
}

// Sends every thread's held piece as it is, each stream's in one write:
// standard output's, then standard error's. Safe inside a signal handler
// with Patience::Crash.
void SendEveryHeld(Patience patience) {
  for (Stream* stream : {&gOutput, &gError}) {
    iovec pieces[kHeldLines];
    int count = 0;
    for (HeldLine& line : stream->lines) {
      const size_t held = line.size.load(std::memory_order_acquire);
      if (held == 0 || held > kHeldBytes) continue;
      pieces[count++] = {line.bytes, held};
      line.size.store(0, std::memory_order_relaxed);
    }
    WriteToTerminal(stream->terminal, pieces, count, patience);
  }
}

// This thread's held line, else a line that holds nothing; null when every
// line holds another thread's piece. Under the lock.
HeldLine* LineForThisThread(Stream& stream) {
  HeldLine* free = nullptr;
  for (HeldLine& line : stream.lines) {
    const size_t held = line.size.load(std::memory_order_relaxed);
    if (held > 0 && line.thread == ThisThread()) return &line;
    if (held == 0 && free == nullptr) free = &line;
  }
  return free;
}

void FlushFromFatalSignal();

// A thread that ends with a piece held sends it as it is: its line can have
// no more, and another thread must not find it as its own.
struct SendHeldAtThreadEnd {
  ~SendHeldAtThreadEnd() {
    TerminalLock lock;
    for (Stream* stream : {&gOutput, &gError}) {
      if (HeldLine* line = LineForThisThread(*stream)) SendWithHeld(*stream, line, "", 0);
    }
  }
};
thread_local SendHeldAtThreadEnd tSendHeldAtThreadEnd;

// Adds the piece to the line LineForThisThread gave (null: sent as it
// comes). Under the lock.
void Hold(Stream& stream, HeldLine* line, const char* text, size_t length) {
  if (length == 0) return;
  const size_t held = line != nullptr ? line->size.load(std::memory_order_relaxed) : 0;
  if (line == nullptr || held + length > kHeldBytes) return SendWithHeld(stream, line, text, length);
  if (held == 0) {
    line->thread = ThisThread();
    (void)&tSendHeldAtThreadEnd;  // its first use in a thread makes it, to be undone at the thread's end
    // Only a process that holds a piece has anything to lose to a crash.
    FlushOnFatalSignals(&FlushFromFatalSignal);
  }
  std::memcpy(line->bytes + held, text, length);
  line->size.store(held + length, std::memory_order_release);
}

// Text the terminal shows goes out a whole line at once, with what this thread
// held before it; a last piece without a line end is held.
void Write(Stream& stream, const char* text, Severity severity) {
  if (text == nullptr || !TerminalShows(severity)) return;
  const size_t length = std::strlen(text);
  const void* lastEnd = memrchr(text, '\n', length);
  TerminalLock lock;
  HeldLine* line = LineForThisThread(stream);
  if (lastEnd == nullptr) return Hold(stream, line, text, length);
  const size_t whole = static_cast<size_t>(static_cast<const char*>(lastEnd) - text) + 1;
  SendWithHeld(stream, line, text, whole);
  if (whole < length) Hold(stream, line, text + whole, length - whole);
}

// How long a fatal signal waits for another thread to finish its write.
constexpr int kSignalWaitMilliseconds = 100;

// The flush of a fatal signal: async-signal-safe calls only. The lock is
// only tried, for a bounded time, and not at all where this thread holds it
// (see tHoldsLock); another thread that holds it finishes its copy or write
// within a moment, unless it waits for a terminal that takes nothing. Either
// way the held pieces go out in the end (as far as the terminal takes them
// within a moment), without the lock if need be: the writer keeps them true
// at every step (see HeldLine::size), so the worst that can happen in a dying
// process is a piece sent twice, never bytes out of bounds, and a lost piece
// is the greater harm.
void FlushFromFatalSignal() {
  bool taken = false;
  for (int waited = 0; waited < kSignalWaitMilliseconds && !tHoldsLock.load(std::memory_order_relaxed); ++waited) {
    taken = !gLock.test_and_set(std::memory_order_acquire);
    if (taken) break;
    SleepMs(1);
  }
  SendEveryHeld(Patience::Crash);
  if (taken) gLock.clear(std::memory_order_release);
}

// A line still unfinished at exit goes out as it is.
struct SendHeldAtExit {
  ~SendHeldAtExit() { FlushTerminal(); }
} gSendHeldAtExit;

}  // namespace

void SetTerminalShowsEveryLine(bool every) { gEveryLine.store(every, std::memory_order_relaxed); }

bool TerminalShowsEveryLine() { return gEveryLine.load(std::memory_order_relaxed); }

bool TerminalShows(Severity severity) { return TerminalShowsEveryLine() || severity != Severity::Info; }

void DebugOutput(const char* text, Severity severity) { Write(gError, text, severity); }

void StandardOutput(const char* text, Severity severity) { Write(gOutput, text, severity); }

void FlushTerminal() {
  TerminalLock lock;
  SendEveryHeld(Patience::UntilQuit);
}

void OpenMissingStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is this stream's: those below it are open.
    int fd = open("/dev/null", O_RDWR | O_NOCTTY);
    // No /dev/null (an empty /dev, as in a bare container): an O_PATH
    // descriptor, whose access mode reads as read-only (see WriteToTerminal).
    if (fd < 0) fd = open("/", O_PATH | O_DIRECTORY);
    if (fd >= 0 && fd != stream) {
      dup2(fd, stream);
      close(fd);
    }
  }
}

}  // namespace platform
