#include "platform/tests/support/SystemCallCount.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace syscount {

namespace {

// The mark is a getpgid of a process id far above any the system hands out:
// the measured code never asks for a process group, and the call answers
// ESRCH at once.
constexpr long kMarkCall = SYS_getpgid;
constexpr unsigned long long kMarkBase = 0x7e570000;
constexpr unsigned long long kMostSteps = 0x10000;

// A child that may not be traced ends with this plus the errno ptrace gave
// it: Linux's errno values stay below 134, so the sum fits an exit status,
// and a body's own ends (0, 1, a sanitizer's 1) never read as one.
constexpr int kRefusedExit = 100;

// The names of the calls a save or a read may make; any other prints as its number.
#define CALL(name) \
  { SYS_##name, #name }
const std::map<unsigned long long, std::string> kNames = {
    CALL(read),      CALL(write),     CALL(openat),    CALL(close),        CALL(fstat),      CALL(newfstatat),
    CALL(statx),     CALL(fstatfs),   CALL(fcntl),     CALL(flock),        CALL(readlinkat), CALL(getdents64),
    CALL(mkdirat),   CALL(renameat),  CALL(unlinkat),  CALL(fsync),        CALL(fchmod),     CALL(fchown),
    CALL(getxattr),  CALL(fgetxattr), CALL(fsetxattr), CALL(fremovexattr), CALL(geteuid),    CALL(getegid),
    CALL(getgroups), CALL(setfsuid),  CALL(setfsgid),  CALL(setgroups),    CALL(getrandom),  CALL(mmap),
    CALL(openat2),   CALL(gettid),    CALL(linkat)};
#undef CALL

std::string NameOf(unsigned long long call) {
  const auto found = kNames.find(call);
  return found != kNames.end() ? found->second : std::to_string(call);
}

// The first word of a file of /proc, or of the line that starts with the
// key; empty when there is none.
std::string ProcValue(const char* path, const std::string& key = "") {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::istringstream words(line.substr(key.size()));
    std::string value;
    words >> value;
    return value;
  }
  return "";
}

// What stands in the way of tracing here: Yama's setting, which may forbid
// it outright, and a seccomp filter, as container runtimes put on their
// processes to refuse ptrace.
std::string WhatRefuses() {
  const std::string yama = ProcValue("/proc/sys/kernel/yama/ptrace_scope");
  std::string found;
  if (yama == "2") found = "Yama's kernel.yama.ptrace_scope is 2: only a process with CAP_SYS_PTRACE may trace";
  if (yama == "3") found = "Yama's kernel.yama.ptrace_scope is 3: no process may trace";
  if (ProcValue("/proc/self/status", "Seccomp:") == "2")
    found += (found.empty() ? "" : "; ") + std::string("this process runs under a seccomp filter, as a container's do");
  return found.empty() ? "neither Yama nor a seccomp filter forbids it here" : found;
}

// Where the code of a shared object lies in a process's memory.
struct CodeRange {
  unsigned long long start;
  unsigned long long end;
};

// The code of the process's shared objects whose file names begin with one
// of the prefixes, from its memory map.
std::vector<CodeRange> CodeOf(pid_t process, const std::vector<std::string>& prefixes) {
  std::vector<CodeRange> ranges;
  std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // start-end perms offset device inode path
    std::istringstream words(line);
    std::string span, perms, offset, device, inode, path;
    words >> span >> perms >> offset >> device >> inode >> path;
    const std::string name = path.substr(path.rfind('/') + 1);
    const bool named = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
      return name.compare(0, prefix.size(), prefix) == 0;
    });
    if (!named || perms.find('x') == std::string::npos) continue;
    const size_t dash = span.find('-');
    ranges.push_back({std::stoull(span.substr(0, dash), nullptr, 16), std::stoull(span.substr(dash + 1), nullptr, 16)});
  }
  return ranges;
}

bool Within(const std::vector<CodeRange>& ranges, unsigned long long address) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [address](const CodeRange& range) { return address >= range.start && address < range.end; });
}

// Ends a traced child that is not to be followed further.
void EndChild(pid_t child) {
  int status = 0;
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
}

}  // namespace

void MarkStep(int step) { syscall(kMarkCall, static_cast<long>(kMarkBase + static_cast<unsigned>(step + 1))); }

Counted CountSystemCalls(const std::function<bool()>& body, const std::vector<std::string>& leaveOutFrom) {
  const pid_t child = fork();
  if (child == 0) {
    // Stopped until the parent has set the tracing up.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kRefusedExit + errno);
    raise(SIGSTOP);
    _exit(body() ? 0 : 1);
  }
  if (child < 0) return {{}, {}, std::string("no child to trace: ") + std::strerror(errno)};
  int status = 0;
  if (waitpid(child, &status, 0) != child) return {{}, {}, std::string("the child was lost: ") + std::strerror(errno)};
  if (WIFEXITED(status) && WEXITSTATUS(status) > kRefusedExit)
    return {{},
            {},
            "ptrace refused: " + std::string(std::strerror(WEXITSTATUS(status) - kRefusedExit)) + " (" + WhatRefuses() +
                ")"};
  if (!WIFSTOPPED(status) ||
      ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    const std::string error = std::strerror(errno);
    if (WIFSTOPPED(status)) EndChild(child);
    return {{}, {}, "the child could not be followed: " + error};
  }
  // Every object the child starts with is mapped by now: it is stopped
  // before its body runs.
  const std::vector<CodeRange> leftOutCode = CodeOf(child, leaveOutFrom);
  std::vector<CallsByName> steps, leftOut;
  long step = -1;
  int signal = 0;
  while (ptrace(PTRACE_SYSCALL, child, nullptr, signal) == 0 && waitpid(child, &status, 0) == child &&
         WIFSTOPPED(status)) {
    // A stop that is no system call's hands its signal on.
    signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
    if (signal != 0) continue;
    __ptrace_syscall_info info{};
    // A kernel that cannot tell the call (before Linux 5.3) would count
    // nothing, which must not read as a count of none.
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) < 0) {
      const std::string error = std::strerror(errno);
      EndChild(child);
      return {{}, {}, "this kernel does not tell a traced call (PTRACE_GET_SYSCALL_INFO: " + error + ")"};
    }
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    const unsigned long long mark = info.entry.args[0] - kMarkBase;
    if (info.entry.nr == kMarkCall && mark < kMostSteps) {
      step = static_cast<long>(mark) - 1;
      if (step >= static_cast<long>(steps.size())) {
        steps.resize(step + 1);
        leftOut.resize(step + 1);
      }
    } else if (step >= 0) {
      ++(Within(leftOutCode, info.instruction_pointer) ? leftOut : steps)[step][NameOf(info.entry.nr)];
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {steps, leftOut, ""};
}

int TotalOf(const CallsByName& calls) {
  int total = 0;
  for (const auto& [name, count] : calls) total += count;
  return total;
}

int CallsNamed(const CallsByName& calls, const std::string& name) {
  const auto found = calls.find(name);
  return found != calls.end() ? found->second : 0;
}

std::string Breakdown(const CallsByName& calls) {
  std::string text;
  for (const auto& [name, count] : calls) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
  return text;
}

}  // namespace syscount
