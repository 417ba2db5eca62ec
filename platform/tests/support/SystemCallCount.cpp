#include "platform/tests/support/SystemCallCount.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace syscount {

namespace {

// The mark is a getpgid of a process id far above any the system hands out:
// the measured code never asks for a process group, and the call answers
// ESRCH at once.
constexpr long kMarkCall = SYS_getpgid;
constexpr unsigned long long kMarkBase = 0x7e570000;
constexpr unsigned long long kMostSteps = 0x10000;

// The names of the calls a save or a read may make; any other prints as its number.
#define CALL(name) \
  { SYS_##name, #name }
const std::map<unsigned long long, std::string> kNames = {
    CALL(read),      CALL(write),     CALL(openat),    CALL(close),        CALL(fstat),      CALL(newfstatat),
    CALL(statx),     CALL(fstatfs),   CALL(fcntl),     CALL(flock),        CALL(readlinkat), CALL(getdents64),
    CALL(mkdirat),   CALL(renameat),  CALL(unlinkat),  CALL(fsync),        CALL(fchmod),     CALL(fchown),
    CALL(getxattr),  CALL(fgetxattr), CALL(fsetxattr), CALL(fremovexattr), CALL(geteuid),    CALL(getegid),
    CALL(getgroups), CALL(setfsuid),  CALL(setfsgid),  CALL(setgroups),    CALL(getrandom),  CALL(mmap),
    CALL(openat2),   CALL(gettid)};
#undef CALL

std::string NameOf(unsigned long long call) {
  const auto found = kNames.find(call);
  return found != kNames.end() ? found->second : std::to_string(call);
}

}  // namespace

void MarkStep(int step) { syscall(kMarkCall, static_cast<long>(kMarkBase + static_cast<unsigned>(step + 1))); }

std::vector<CallsByName> CountSystemCalls(const std::function<bool()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    // Stopped until the parent has set the tracing up.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(1);
    raise(SIGSTOP);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status) ||
      ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    if (child > 0) waitpid(child, &status, 0);
    return {};
  }
  std::vector<CallsByName> steps;
  long step = -1;
  int signal = 0;
  while (ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0 && waitpid(child, &status, 0) == child &&
         WIFSTOPPED(status)) {
    // A stop that is no system call's hands its signal on.
    signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
    __ptrace_syscall_info info{};
    if (signal != 0 || ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY)
      continue;
    const unsigned long long mark = info.entry.args[0] - kMarkBase;
    if (info.entry.nr == kMarkCall && mark < kMostSteps) {
      step = static_cast<long>(mark) - 1;
      if (step >= static_cast<long>(steps.size())) steps.resize(step + 1);
    } else if (step >= 0) {
      ++steps[step][NameOf(info.entry.nr)];
    }
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? steps : std::vector<CallsByName>();
}

}  // namespace syscount
