// The quit signals' handler leaves a flag and a wake-up byte, nothing more:
// whatever it interrupts (a save, a poll, a wait for a message box) goes on
// and notices the request at its next look.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/QuitSignals.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/OwnDescriptors.h"

namespace platform {
namespace {

// The handler may run on any of the program's threads, at any moment.
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch lock-free atomics");
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

std::atomic<bool> gQuitAsked{false};
// Set with the request and never cleared.
std::atomic<bool> gQuitCame{false};
// The self-pipe's ends, both non-blocking: a full pipe already wakes its reader.
std::atomic<int> gWakeUpRead{-1};
std::atomic<int> gWakeUpWrite{-1};
bool gInstalled = false;

constexpr int kQuitSignals[] = {SIGHUP, SIGINT, SIGTERM};

void OnQuitSignal(int) {
  const int savedErrno = errno;
  gQuitCame.store(true);
  gQuitAsked.store(true);
  const int wakeUp = gWakeUpWrite.load();
  if (wakeUp >= 0) {
    const char byte = 'q';
    [[maybe_unused]] const ssize_t ignored = write(wakeUp, &byte, 1);
  }
  errno = savedErrno;
}

// True when the signal still has the handling it had at exec: a signal
// ignored from the start (nohup, a background job's Ctrl+C) stays ignored.
bool StillDefault(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_DFL;
}

void EmptyWakeUps() {
  const int wakeUp = gWakeUpRead.load();
  if (wakeUp < 0) return;
  char bytes[64];
  while (read(wakeUp, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void TreatQuitSignalsAsQuit() {
  if (gInstalled) return;
  gInstalled = true;
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    // Never where a stream the program was started without should be: the
    // stream's lines would fill the pipe and wake every wait on it.
    Descriptor readEnd(MoveAboveStandardStreams(ends[0]));
    Descriptor writeEnd(MoveAboveStandardStreams(ends[1]));
    if (readEnd.IsOpen() && writeEnd.IsOpen()) {
      gWakeUpRead.store(readEnd.Release());
      gWakeUpWrite.store(writeEnd.Release());
    }
  }
  for (const int signalNumber : kQuitSignals) {
    if (!StillDefault(signalNumber)) continue;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A save under way when the signal comes goes on undisturbed.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
  }
  // A line written to a pipe whose reader has gone then fails with EPIPE,
  // as one written to a terminal that hung up fails with EIO.
  if (StillDefault(SIGPIPE)) signal(SIGPIPE, SIG_IGN);
}

bool QuitRequested() {
  // Emptied first: a signal that comes between the two steps leaves its
  // byte, and the flag is seen at the next look at the latest.
  EmptyWakeUps();
  return gQuitAsked.load();
}

bool TakeQuitRequest() {
  if (!gQuitAsked.exchange(false)) return false;
  EmptyWakeUps();
  return true;
}

bool QuitSignalHasCome() { return gQuitCame.load(); }

int QuitWakeUpDescriptor() { return gWakeUpRead.load(); }

}  // namespace platform
