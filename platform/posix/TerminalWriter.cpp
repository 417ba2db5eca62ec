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

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/QuitSignals.h"
#include "platform/posix/OwnDescriptors.h"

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

std::atomic<bool> gOwnDescriptionsAllowed{true};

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
  for (int i = 0; i < count; ++i) waits[i].revents = 0;
  const int ready = poll(waits, static_cast<nfds_t>(count), milliseconds);
  *failed = ready < 0 && errno != EINTR;
  return ready > 0 && waits[0].revents != 0;
}

// Waits until the descriptor takes bytes, in poll, where a quit signal can
// reach it (the quit signals restart a blocked write rather than interrupt
// it); false when the write gives up (see Patience). Safe inside a signal
// handler with Patience::Crash.
bool WaitToWrite(int fd, Patience patience) {
  pollfd waits[2] = {{fd, POLLOUT, 0}, {-1, POLLIN, 0}};
  bool failed = false;
  if (patience == Patience::Crash) return Ready(waits, 1, kCrashWaitMilliseconds, &failed);
  // The quit's wake-up ends the wait at once; the look at the flag finds a
  // quit whose wake-up another thread took.
  waits[1].fd = QuitWakeUpDescriptor();
  while (!QuitSignalHasCome()) {
    if (Ready(waits, 2, kQuitLookMilliseconds, &failed)) return true;
    if (failed) return false;
    // A wake-up no quit left (bytes some other writer put there) would end
    // every wait at once: the looks at the flag serve alone from then on.
    if (waits[1].revents != 0 && !QuitSignalHasCome()) waits[1].fd = -1;
  }
  if (Ready(waits, 1, 0, &failed)) return true;
  for (;;) {
    const int64_t left = GraceLeftMilliseconds();
    if (left <= 0 || failed) return false;
    if (Ready(waits, 1, static_cast<int>(left), &failed)) return true;
  }
}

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

// True when opening the stream's file again gives the same pipe or terminal:
// a pipe, or a terminal other than a master. A master's file is /dev/ptmx,
// whose every open makes a new terminal that nobody reads; other devices
// may give anything.
bool ReopensAsItself(int fd, const struct stat& status) {
  if (S_ISFIFO(status.st_mode)) return true;
  int terminalNumber = 0;
  return S_ISCHR(status.st_mode) && isatty(fd) && ioctl(fd, TIOCGPTN, &terminalNumber) != 0;
}

bool SameObject(const OwnDescription& own, const struct stat& status) {
  return own.known && own.device == status.st_dev && own.inode == status.st_ino && own.rdev == status.st_rdev;
}

// The descriptor a write to the stream's pipe or terminal goes through: its
// own description where it has one for what the stream's descriptor now
// names, else the stream's descriptor itself. Only the normal path (under
// the lock) opens one; a flush of a fatal signal takes what is there.
int WritingFd(TerminalStream& stream, const struct stat& status, Patience patience) {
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
  // Where nothing can be opened (a socket, which is sent to without waiting
  // instead; a pipe whose reader has gone; a terminal of another account;
  // no /proc), the stream's descriptor serves.
  int opened = gOwnDescriptionsAllowed.load() && ReopensAsItself(stream.fd, status)
                   ? MoveAboveStandardStreams(open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC))
                   : -1;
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

// A write through a description that blocks (the stream's own descriptor,
// where no description of ours could be had) waits in the system, where a
// quit signal only restarts it. A timer bounds it: it sends the writing
// thread kBoundSignal, whose handler does nothing and restarts nothing, so
// the write returns what it wrote by then (or EINTR) and the writer looks
// again. SIGURG: ignored by default, and sent by nothing here.
constexpr int kBoundSignal = SIGURG;

void OnBoundSignal(int) {}

// 0: not looked at yet; 1: the handler is ours; 2: the signal has another
// handler, and writes go unbounded.
std::atomic<int> gBoundHandler{0};

// Safe inside a signal handler.
bool BoundHandlerInstalled() {
  const int state = gBoundHandler.load();
  if (state != 0) return state == 1;
  struct sigaction current {};
  bool ours = false;
  if (sigaction(kBoundSignal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
      (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN || current.sa_handler == &OnBoundSignal)) {
    struct sigaction action {};
    action.sa_handler = &OnBoundSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the write is to end
    ours = sigaction(kBoundSignal, &action, nullptr) == 0;
  }
  gBoundHandler.store(ours ? 1 : 2);
  return ours;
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

 private:
  timer_t timer_{};
  bool armed_ = false;
};

// How long a write through a description that blocks may wait before it
// looks again (see WriteBound): the look for a quit signal, what is left of
// the grace after one, or a crash's moment.
int64_t BoundMilliseconds(Patience patience) {
  if (patience == Patience::Crash) return kCrashWaitMilliseconds;
  if (!QuitSignalHasCome()) return kQuitLookMilliseconds;
  const int64_t left = GraceLeftMilliseconds();
  return left > 0 ? left : 1;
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

}  // namespace

// A regular file takes the pieces in one write and never keeps a writer
// waiting; anything else is written in chunks (see NextChunk), each once it
// polls writable, through a description that does not block where one can
// be had (see OwnDescription).
void WriteToTerminal(TerminalStream& stream, iovec* pieces, int count, Patience patience) {
  if (count == 0 || stream.missing.load()) return;
  // A stream the program was started without (">&-", "2>&-") lends its
  // number to the next descriptor opened, often for reading: nothing is
  // written there.
  const int access = fcntl(stream.fd, F_GETFL);
  if (access < 0 || (access & O_ACCMODE) == O_RDONLY) return;
  struct stat status {};
  const bool known = fstat(stream.fd, &status) == 0;
  const bool file = known && S_ISREG(status.st_mode);
  const bool socket = known && S_ISSOCK(status.st_mode);
  const int fd = known && !file ? WritingFd(stream, status, patience) : stream.fd;
  const bool blocks = !file && !socket && fd == stream.fd && (access & O_NONBLOCK) == 0;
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
    std::optional<WriteBound> bound;  // until the next look
    if (blocks) bound.emplace(BoundMilliseconds(patience));
    const ssize_t written = WriteOnce(fd, socket, chunk, chunkCount);
    if (written < 0) {
      // A crash's write the bound ended has had its moment.
      if (errno == EINTR && (patience == Patience::UntilQuit || !blocks)) continue;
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

void AllowOwnDescriptions(bool allowed) { gOwnDescriptionsAllowed.store(allowed); }

}  // namespace platform
