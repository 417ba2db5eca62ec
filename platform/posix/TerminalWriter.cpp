#include "platform/posix/TerminalWriter.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/QuitSignals.h"
#include "platform/Time.h"
#include "platform/posix/OwnDescriptors.h"
#include "platform/posix/SameFile.h"

// The flush of a fatal signal bounds its writes with a timer (see WriteBound).
#if defined(__GLIBC__) && !__GLIBC_PREREQ(2, 34)
#error "the terminal's writer needs glibc 2.34 or later, whose timer_create is safe inside a signal handler"
#endif

namespace platform {
namespace {

// How often a write that waits looks for a quit signal whose wake-up
// another thread's poll has taken.
constexpr int kQuitLookMilliseconds = 100;
// What the terminal has, after a quit signal, to take what is still said.
constexpr int64_t kAfterQuitMilliseconds = 1000;
// How long the flush of a fatal signal waits for the terminal to take bytes.
constexpr int kCrashWaitMilliseconds = 100;
// A write that may block and took this long was kept waiting by the
// terminal: one with room returns within microseconds.
constexpr int64_t kHeldWriteMicroseconds = 1000;

std::atomic<bool> gOwnDescriptionsAllowed{true};

// When writes stop waiting, once a quit signal has come and the terminal
// kept a write waiting; 0 before. Under the lock.
int64_t gGiveUpAt = 0;

int64_t NowMicroseconds() { return static_cast<int64_t>(HighResCounter() / (HighResFrequency() / 1000000)); }
int64_t NowMilliseconds() { return NowMicroseconds() / 1000; }

// The patience of one write, counted: every way the terminal can keep the
// write waiting (a look that finds no room, a write that takes part of what
// it is given, is refused, is interrupted by its bound or returns late) asks
// it how long the write may wait on, so that after a quit signal no stream,
// whatever it answers, holds the program past the grace. Safe inside a signal
// handler with Patience::Crash.
class PatienceLeft {
 public:
  explicit PatienceLeft(Patience patience)
      : patience_(patience), crashEnd_(patience == Patience::Crash ? NowMilliseconds() + kCrashWaitMilliseconds : 0) {}

  // The terminal kept the write waiting: how long it may wait now, at most a
  // look for a quit signal before one came; 0 or less, it gives up. After a
  // quit signal the grace starts here.
  int64_t AfterAWait() { return Left(true); }

  // How long the next write may wait in the system (see WriteBound), at
  // least a millisecond.
  int64_t ForAWrite() { return std::max<int64_t>(Left(false), 1); }

  // True until a quit signal has come, while a write waits in looks for one:
  // the only time a write may wait in the system without a bound.
  bool LooksForQuit() const { return patience_ == Patience::UntilQuit && !QuitSignalHasCome(); }

 private:
  int64_t Left(bool keptWaiting) {
    if (patience_ == Patience::Crash) return crashEnd_ - NowMilliseconds();
    if (!QuitSignalHasCome()) return kQuitLookMilliseconds;
    // A terminal that has kept no write waiting since the quit has not
    // started its grace: a write to it is bounded as before the quit.
    if (!keptWaiting && gGiveUpAt == 0) return kQuitLookMilliseconds;
    if (gGiveUpAt == 0) gGiveUpAt = NowMilliseconds() + kAfterQuitMilliseconds;
    return gGiveUpAt - NowMilliseconds();
  }

  const Patience patience_;
  const int64_t crashEnd_;
};

// How a wait for room in the stream ends.
enum class WaitEnd {
  Room,
  // The patience ran out, or the wait itself failed.
  GaveUp,
  // The stream answered without room that it has failed (see
  // OwnDescription::failed): a write to it could wait for good.
  Failed,
  // The descriptor written through is no longer open: other code closed it.
  // That says nothing of the stream.
  NotOpen,
};

// What a poll's answer for the stream ends the wait with; none while it
// has neither room nor a failure to tell.
std::optional<WaitEnd> EndOf(short answer) {
  if ((answer & POLLNVAL) != 0) return WaitEnd::NotOpen;
  if ((answer & POLLOUT) != 0) return WaitEnd::Room;
  if ((answer & (POLLHUP | POLLERR)) != 0) return WaitEnd::Failed;
  return std::nullopt;
}

// True when a stream that said it has failed has come back (see
// OwnDescription::failed). One look that waits for nothing.
bool HasComeBack(int fd) {
  pollfd look{fd, POLLOUT, 0};
  return poll(&look, 1, 0) == 1 && (look.revents & (POLLOUT | POLLHUP | POLLERR | POLLNVAL)) == POLLOUT;
}

// Waits until the descriptor takes bytes, in poll, where a quit signal can
// reach it (the quit signals restart a blocked write rather than interrupt
// it). The first look waits for nothing, so a stream with room costs no
// patience. Safe inside a signal handler with Patience::Crash.
WaitEnd WaitToWrite(int fd, PatienceLeft& patience) {
  // Before a quit, its wake-up ends the wait at once, and the looks at the
  // flag find a quit whose wake-up another thread took; after it the
  // wake-up stays readable and only the stream is watched.
  pollfd waits[2] = {{fd, POLLOUT, 0}, {patience.LooksForQuit() ? QuitWakeUpDescriptor() : -1, POLLIN, 0}};
  int64_t milliseconds = 0;
  for (;;) {
    for (pollfd& wait : waits) wait.revents = 0;
    const nfds_t count = patience.LooksForQuit() ? 2 : 1;
    const int ready = poll(waits, count, static_cast<int>(milliseconds));
    if (ready < 0 && errno != EINTR) return WaitEnd::GaveUp;
    if (const std::optional<WaitEnd> end = EndOf(waits[0].revents)) return *end;
    // A wake-up no quit left (bytes some other writer put there) would end
    // every wait at once: the looks at the flag serve alone from then on.
    if (waits[1].revents != 0 && !QuitSignalHasCome()) waits[1].fd = -1;
    milliseconds = patience.AfterAWait();
    if (milliseconds <= 0) return WaitEnd::GaveUp;
  }
}

// Copies into chunk what the next write to a pipe, terminal or socket sends,
// counts its pieces in outCount and returns its bytes: every byte, up to
// PIPE_BUF of them; of more, the lines that end within the first PIPE_BUF
// bytes, or the first PIPE_BUF bytes of a line longer than that. A pipe that
// polls writable has room for PIPE_BUF bytes and takes them whole, at once,
// in one piece that no other program's write cuts into.
size_t NextChunk(const iovec* pieces, int count, iovec* chunk, int& outCount) {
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
  outCount = 0;
  for (size_t bytes = 0; outCount < count && bytes < limit; ++outCount) {
    chunk[outCount] = pieces[outCount];
    if (chunk[outCount].iov_len > limit - bytes) chunk[outCount].iov_len = limit - bytes;
    bytes += chunk[outCount].iov_len;
  }
  return limit;
}

// The number of the terminal whose master side the descriptor is, else -1.
// Every master side is the one file /dev/ptmx to fstat: the number alone
// tells two apart.
int MasterNumber(int fd, const struct stat& status) {
  int number = -1;
  return S_ISCHR(status.st_mode) && ioctl(fd, TIOCGPTN, &number) == 0 ? number : -1;
}

// True when opening the stream's file again gives the same pipe or terminal:
// a pipe, or a terminal other than a master. A master's file is /dev/ptmx,
// whose every open makes a new terminal that nobody reads; other devices
// may give anything.
bool ReopensAsItself(int fd, const struct stat& status, int master) {
  return S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && isatty(fd) && master < 0);
}

// The same pipe or terminal: the same file, standing for the same device.
bool SameStream(const struct stat& a, const struct stat& b) { return SameFile(a, b) && a.st_rdev == b.st_rdev; }

bool SameObject(const OwnDescription& own, const struct stat& status, int master) {
  return own.known && SameStream(own.status, status) && own.master == master;
}

// True while the writer's own description still stands at its number. Other
// code may close it (code that closes every descriptor it did not open), and
// an open may then give the number to a file of its own, which the lines
// must not reach: asked before each write (a number closed and given again
// by another thread between the two is beyond what any check can see).
// Ours is the stream's pipe or terminal (never a master side), open for
// writing only and without blocking. Safe inside a signal handler.
bool StillOurs(int fd, const OwnDescription& own) {
  const int flags = fcntl(fd, F_GETFL);
  struct stat status {};
  return flags >= 0 && (flags & O_ACCMODE) == O_WRONLY && (flags & O_NONBLOCK) != 0 && fstat(fd, &status) == 0 &&
         SameStream(status, own.status);
}

// The descriptor a write to the stream's pipe or terminal goes through: its
// own description where it has one for what the stream's descriptor now
// names, else the stream's descriptor itself. Only the normal path (under
// the lock) opens one; a flush of a fatal signal takes what is there.
int WritingFd(TerminalStream& stream, const struct stat& status, int master, Patience patience) {
  OwnDescription& own = stream.own;
  const int fd = own.fd.load(std::memory_order_acquire);
  // One no longer ours is let go of unclosed: its number is another's.
  const bool lost = fd >= 0 && !StillOurs(fd, own);
  if (!lost && SameObject(own, status, master)) return fd >= 0 ? fd : stream.fd;
  if (patience == Patience::Crash) return stream.fd;
  // Let go of before it is closed: a fatal signal in between must not
  // find the number, which another thread's open may take next.
  own.fd.store(-1, std::memory_order_release);
  if (fd >= 0 && !lost) close(fd);
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", stream.fd);
  // Where nothing can be opened (a socket, which is sent to without waiting
  // instead; a pipe whose reader has gone; a terminal of another account;
  // no /proc), the stream's descriptor serves.
  const int opened = gOwnDescriptionsAllowed.load() && ReopensAsItself(stream.fd, status, master)
                         ? MoveAboveStandardStreams(open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
                         : -1;
  struct stat reopened {};
  const bool same = opened >= 0 && fstat(opened, &reopened) == 0 && SameStream(reopened, status);
  if (opened >= 0 && !same) close(opened);
  own.status = status;
  own.master = master;
  own.failed.store(false);
  own.known = true;
  own.fd.store(same ? opened : -1, std::memory_order_release);
  return same ? opened : stream.fd;
}

// A write through a description that blocks (the stream's own descriptor,
// where no description of ours could be had) waits in the system, where a
// quit signal only restarts it. A timer bounds it: it sends the writing
// thread kBoundSignal, whose handler does nothing and restarts nothing, so
// the write returns what it wrote by then (or EINTR) and the writer looks
// again. SIGURG: ignored by default, and sent by nothing here.
constexpr int kBoundSignal = SIGURG;

void OnBoundSignal(int) {}

// True when the bound's signal reaches our handler, which is put in place
// where the signal has none. Looked at for every bounded write: a handler
// of the program's own, put in place later, could restart the write. Safe
// inside a signal handler.
bool BoundHandlerInstalled() {
  struct sigaction current {};
  if (sigaction(kBoundSignal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0) return false;
  if (current.sa_handler == &OnBoundSignal) return true;
  if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN) return false;
  struct sigaction action {};  // no SA_RESTART: the write is to end
  action.sa_handler = &OnBoundSignal;
  sigemptyset(&action.sa_mask);
  return sigaction(kBoundSignal, &action, nullptr) == 0;
}

// While it lives, a write of this thread's that waits longer than the
// bound is interrupted, and again every bound after, so that a signal that
// came just before the write began cannot leave it waiting. Safe inside a
// signal handler only where timer_create and timer_delete of a timer that
// signals a thread are bare system calls, as in glibc from 2.34 on (only a
// timer that starts a thread takes memory and a lock there): the build
// requires that glibc.
class WriteBound {
 public:
  explicit WriteBound(int64_t milliseconds) {
    if (!BoundHandlerInstalled()) return;
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = kBoundSignal;
    event._sigev_un._tid = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    armed_ = true;
    const timespec every{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    const itimerspec times{every, every};
    timer_settime(timer_, 0, &times, nullptr);
  }
  ~WriteBound() {
    if (armed_) timer_delete(timer_);
  }
  WriteBound(const WriteBound&) = delete;
  WriteBound& operator=(const WriteBound&) = delete;

  // False where no timer could be had, or the bound's signal has another
  // handler: the write then waits in the system as long as the terminal
  // holds it.
  bool Armed() const { return armed_; }

 private:
  timer_t timer_{};
  bool armed_ = false;
};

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

// Moves the pieces past what a write took.
void Skip(size_t written, iovec*& pieces, int& count) {
  while (count > 0 && written >= pieces->iov_len) {
    written -= pieces->iov_len;
    ++pieces;
    --count;
  }
  if (count > 0) {
    pieces->iov_base = static_cast<char*>(pieces->iov_base) + written;
    pieces->iov_len -= written;
  }
}

// A regular file takes the pieces at once and never keeps a writer waiting.
void WriteToFile(int fd, iovec* pieces, int count) {
  while (count > 0) {
    const ssize_t written = writev(fd, pieces, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    Skip(static_cast<size_t>(written), pieces, count);
  }
}

// The descriptor written through was found closed: where it was the
// writer's own, its number may be another's by now, so the writer lets go
// of it without closing it. The lines of this write are lost; the next
// opens another description. Not in the flush of a fatal signal.
void LoseDescription(TerminalStream& stream, int fd, Patience patience) {
  if (fd == stream.fd || patience == Patience::Crash) return;
  stream.own.fd.store(-1, std::memory_order_release);
  stream.own.known = false;
}

}  // namespace

// Anything but a regular file is written in chunks (see NextChunk), each once
// it polls writable, through a description that does not block where one
// can be had (see OwnDescription).
void WriteToTerminal(TerminalStream& stream, iovec* pieces, int count, Patience patience) {
  if (count == 0) return;
  // A stream the program was started without (">&-", "2>&-") lends its
  // number to the next descriptor opened, often for reading; where no
  // /dev/null could be had, an O_PATH descriptor holds the number (see
  // OpenMissingStandardStreams), whose access mode reads as O_RDONLY.
  // Nothing is written to either.
  const int access = fcntl(stream.fd, F_GETFL);
  if (access < 0 || (access & O_ACCMODE) == O_RDONLY) return;
  struct stat status {};
  if (fstat(stream.fd, &status) != 0) return;
  if (S_ISREG(status.st_mode)) return WriteToFile(stream.fd, pieces, count);
  const int master = MasterNumber(stream.fd, status);
  const int fd = WritingFd(stream, status, master, patience);
  const bool known = SameObject(stream.own, status, master);
  if (known && stream.own.failed.load()) {
    if (!HasComeBack(fd)) return;
    stream.own.failed.store(false);
  }
  const bool socket = S_ISSOCK(status.st_mode);
  const bool blocks = !socket && fd == stream.fd && (access & O_NONBLOCK) == 0;
  PatienceLeft left(patience);
  while (count > 0) {
    const WaitEnd waited = WaitToWrite(fd, left);
    if (waited == WaitEnd::Failed && known) stream.own.failed.store(true);
    if (waited == WaitEnd::NotOpen) LoseDescription(stream, fd, patience);
    if (waited != WaitEnd::Room) return;
    iovec chunk[kMostPieces];
    int chunkCount = 0;
    const size_t chunkBytes = NextChunk(pieces, count, chunk, chunkCount);
    std::optional<WriteBound> bound;  // until the next look
    if (blocks) {
      bound.emplace(left.ForAWrite());
      // After a quit, and in a crash's flush, no write may wait for good.
      if (!bound->Armed() && !left.LooksForQuit()) return;
    }
    const int64_t start = blocks ? NowMicroseconds() : 0;
    const ssize_t written = WriteOnce(fd, socket, chunk, chunkCount);
    const int error = written < 0 ? errno : 0;
    bound.reset();
    const bool late = blocks && NowMicroseconds() - start >= kHeldWriteMicroseconds;
    if (written < 0 && error == EBADF) return LoseDescription(stream, fd, patience);
    // Nobody is left to tell (a reader gone, a terminal hung up), or the
    // stream takes nothing more.
    if (written == 0 || (written < 0 && error != EINTR && error != EAGAIN)) return;
    if (written > 0) Skip(static_cast<size_t>(written), pieces, count);
    if (written > 0 && static_cast<size_t>(written) == chunkBytes && !late) continue;
    // The stream kept the write waiting: it took part of the chunk, refused
    // it though its poll found room (another writer took the room first),
    // held it until the bound, or held it a while before taking it all.
    // Refused, it gets a moment's pause, so the writer never spins.
    if (left.AfterAWait() <= 0) return;
    if (error == EAGAIN) SleepMs(1);
  }
}

void AllowOwnDescriptions(bool allowed) { gOwnDescriptionsAllowed.store(allowed); }

}  // namespace platform
