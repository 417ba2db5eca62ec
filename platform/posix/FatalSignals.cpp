#include "platform/posix/FatalSignals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

std::atomic<bool> gInstalled{false};
void (*gFlush)() = nullptr;
// The handling each signal had before ours, in the order of kFatalSignals.
struct sigaction gPrevious[kFatalSignalCount];

void OnFatalSignal(int signalNumber, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (gFlush != nullptr) gFlush();
  for (int i = 0; i < kFatalSignalCount; ++i) {
    if (kFatalSignals[i] == signalNumber) sigaction(signalNumber, &gPrevious[i], nullptr);
  }
  // A fault the processor raised comes again when its instruction is retried
  // on return, now to the old handling and with its own details (address,
  // kind) for a sanitizer to report. A signal a process sent (kill, raise,
  // abort) would not: it is sent again, and arrives once this handler
  // returns.
  if (info == nullptr || info->si_code <= 0 || signalNumber == SIGABRT) raise(signalNumber);
  errno = savedErrno;
}

}  // namespace

void FlushOnFatalSignals(void (*flush)()) {
  if (gInstalled.exchange(true)) return;
  gFlush = flush;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer ends the program after a report with an exit of its own,
  // by no signal we could see.
  __sanitizer_set_death_callback(flush);
#endif
  struct sigaction action {};
  action.sa_sigaction = &OnFatalSignal;
  // On the thread's alternate stack where it has one (the sanitizer gives
  // each thread one), so a stack overflow still reaches the handler.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kFatalSignalCount; ++i) {
    // The old handling is read before ours is in place: a signal arriving in
    // between finds it ready to hand on to.
    if (sigaction(kFatalSignals[i], nullptr, &gPrevious[i]) == 0) sigaction(kFatalSignals[i], &action, nullptr);
  }
}

}  // namespace platform
