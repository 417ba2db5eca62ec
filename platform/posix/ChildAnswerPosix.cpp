#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ChildAnswer.h"
#include "platform/QuitSignals.h"

namespace platform {
namespace {

// How often a wait with no wake-up descriptor looks for a quit request.
constexpr int kLookAgainMs = 100;

void Reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void KillGroup(pid_t child) {
  kill(-child, SIGKILL);
  kill(child, SIGKILL);  // in case it never made its group
  Reap(child);
}

// The child's side: its own group, the signals as a new process has them
// (the program's handlers would only leave a request nobody takes there),
// then the question.
[[noreturn]] void RunChild(const std::function<void(int)>& ask, int answerFd) {
  setpgid(0, 0);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (const int signalNumber : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaction(signalNumber, &standard, nullptr);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  ask(answerFd);
  _exit(0);
}

}  // namespace

ChildAnswer WaitForChildAnswer(const std::function<void(int answerFd)>& ask) {
  ChildAnswer result;
  if (QuitRequested()) {
    result.end = ChildAnswerEnd::QuitAsked;
    return result;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return result;
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return result;
  }
  if (child == 0) {
    close(ends[0]);
    RunChild(ask, ends[1]);
  }
  setpgid(child, child);  // both sides, so the group exists before any kill
  close(ends[1]);
  const int answerFd = ends[0];
  pollfd waits[2] = {{answerFd, POLLIN, 0}, {QuitWakeUpDescriptor(), POLLIN, 0}};
  // Without the wake-up descriptor a signal is still seen, a little later.
  const int lookAgainMs = waits[1].fd >= 0 ? -1 : kLookAgainMs;
  for (;;) {
    if (QuitRequested()) {
      KillGroup(child);
      result.end = ChildAnswerEnd::QuitAsked;
      break;
    }
    if (poll(waits, 2, lookAgainMs) < 0) {
      if (errno == EINTR) continue;
      KillGroup(child);
      break;
    }
    if (waits[0].revents == 0) continue;
    char byte = 0;
    const ssize_t got = read(answerFd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got == 1) {
      result.end = ChildAnswerEnd::Answered;
      result.answer = byte;
    }
    // Answered, or the child ended without a word: what it started goes too.
    KillGroup(child);
    break;
  }
  close(answerFd);
  return result;
}

}  // namespace platform
