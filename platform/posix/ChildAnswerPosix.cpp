#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
// Debian 12's C library declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

#include <cerrno>

#include "platform/ChildAnswer.h"
#include "platform/QuitSignals.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/ParentDeath.h"

namespace platform {
namespace {

// How often a wait short of a descriptor (for the quit, or for the child's
// end on a kernel without pidfd_open) looks again.
constexpr int kLookAgainMs = 100;

// True once the child has ended, whoever holds its answer pipe now: a box
// process killed alone leaves the box SDL forked holding it. The child
// stays unreaped (a zombie keeps its group's number from reuse until the
// group is killed).
bool ChildEnded(pid_t child) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid != 0;
}

void KillGroup(pid_t child) {
  kill(-child, SIGKILL);
  kill(child, SIGKILL);  // in case it never made its group
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The child's side: its end tied to the program's, its own group, the
// signals as a new process has them (the program's handlers would only
// leave a request nobody takes there), then the question.
[[noreturn]] void RunChild(const std::function<void(int)>& ask, int answerFd, pid_t program) {
  EndWithParent(program);
  setpgid(0, 0);
  for (const int signalNumber : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) signal(signalNumber, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  ask(answerFd);
  _exit(0);
}

}  // namespace

ChildAnswer WaitForChildAnswer(const std::function<void(int answerFd)>& ask) {
  if (QuitRequested()) return {.end = ChildAnswerEnd::QuitBeforeAsking, .answer = {}, .error = 0};
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return {.end = ChildAnswerEnd::NotStarted, .answer = {}, .error = errno};
  Descriptor answer(ends[0]);
  Descriptor childsEnd(ends[1]);
  // This thread waits until the child is killed, so the child's tie to it
  // ends the child only with the program.
  const pid_t program = getpid();
  const pid_t child = fork();
  if (child < 0) return {.end = ChildAnswerEnd::NotStarted, .answer = {}, .error = errno};
  if (child == 0) {
    answer.Reset();
    RunChild(ask, childsEnd.Get(), program);
  }
  setpgid(child, child);  // both sides, so the group exists before any kill
  ChildAnswer result{.end = ChildAnswerEnd::NoAnswer, .answer = {}, .error = 0};
  childsEnd.Reset();
  // Read without blocking: the poll may wake for the child's end alone.
  fcntl(answer.Get(), F_SETFL, O_NONBLOCK);
  const Descriptor childEnded(pidfd_open(child, 0));
  pollfd waits[3] = {{answer.Get(), POLLIN, 0}, {childEnded.Get(), POLLIN, 0}, {QuitWakeUpDescriptor(), POLLIN, 0}};
  // Without either descriptor the quit or the child's end is still seen, a
  // little later.
  const int lookAgainMs = waits[1].fd >= 0 && waits[2].fd >= 0 ? -1 : kLookAgainMs;
  for (;;) {
    if (QuitRequested()) {
      result.end = ChildAnswerEnd::QuitWhileAsking;
      break;
    }
    // Whether it ended is asked before its answer is read: an answer
    // written just before the end is then never missed.
    const bool ended = ChildEnded(child);
    char bytes[kMaxChildAnswerBytes];
    const ssize_t got = read(answer.Get(), bytes, sizeof bytes);
    if (got > 0) {
      result.end = ChildAnswerEnd::Answered;
      result.answer.assign(bytes, static_cast<size_t>(got));
    }
    // Answered, or no answer can come (every writer gone, or the child
    // ended and what it left holds the pipe): what it started goes too.
    if (got >= 0 || ended || (errno != EAGAIN && errno != EINTR)) break;
    if (poll(waits, 3, lookAgainMs) < 0 && errno != EINTR) break;
  }
  KillGroup(child);
  return result;
}

}  // namespace platform
