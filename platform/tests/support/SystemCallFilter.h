#pragma once
// A thread whose system calls a test answers, or sees before the system
// does, through a seccomp filter: for the steps of the player's files no
// hook reaches (a lock the file system refuses, a name changed in the very
// moment between two calls that look at it). Only the thread that runs the
// body is filtered; the one that watches it is not, so that its own calls
// never wait on it. Run it in a child (ChildProcess.h): the child's time
// limit ends a watch that would wait for ever, and what the body took (a
// user folder, its lock) goes with the child.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace platform {

namespace system_call_filter_detail {

#if defined(__x86_64__)
inline constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr uint32_t kArch = 0;  // no filter is written for this machine
#endif

// A system call that names a path, and which of its arguments does.
struct PathCall {
  long number;
  int pathArgument;
};

// The calls the player's files name a path with: glibc makes the *at
// forms; the older ones where the machine has them.
inline const std::vector<PathCall>& PathCalls() {
  static const std::vector<PathCall> calls = {
      {SYS_openat, 1},   {SYS_newfstatat, 1}, {SYS_statx, 1}, {SYS_unlinkat, 1}, {SYS_renameat2, 1},
      {SYS_linkat, 1},   {SYS_mkdirat, 1},
#ifdef SYS_open
      {SYS_open, 0},     {SYS_stat, 0},       {SYS_lstat, 0}, {SYS_unlink, 0},   {SYS_rename, 0},
#endif
#ifdef SYS_renameat
      {SYS_renameat, 1},
#endif
  };
  return calls;
}

// A program that answers the calls given with the action, and lets every
// other call go on; one of another machine's calls goes on too.
inline std::vector<sock_filter> Program(const std::vector<long>& calls, uint32_t action) {
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const long call : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  return program;
}

// Runs before, then the body, on a thread of its own, filtered by the
// program from between the two on; the watcher, given the listener's
// descriptor (with SECCOMP_FILTER_FLAG_NEW_LISTENER), runs on the calling
// thread until the body is done. "" once the body ran, else why no filter
// could be had (the body did not run).
inline std::string RunFiltered(const std::vector<sock_filter>& program, unsigned flags,
                               const std::function<void()>& before, const std::function<void()>& body,
                               const std::function<void(int listener, const std::atomic<bool>& done)>& watch) {
  if (kArch == 0) return "no seccomp filter is written for this machine";
  std::promise<int> installed;  // the listener (0 without one), or -errno
  std::atomic<bool> done{false};
  std::thread filtered([&] {
    if (before) before();
    sock_fprog whole{static_cast<unsigned short>(program.size()), const_cast<sock_filter*>(program.data())};
    // No new privileges: an ordinary account may filter itself only so.
    const long listener =
        prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ? -1 : syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, flags, &whole);
    installed.set_value(listener < 0 ? -errno : static_cast<int>(listener));
    if (listener < 0) return;
    body();
    done = true;
  });
  const int listener = installed.get_future().get();
  if (listener > 0 && watch) watch(listener, done);
  // A call made once the watch ended fails (ENOSYS) rather than wait.
  if (listener > 0) close(listener);
  filtered.join();
  return listener < 0 ? std::string("the system refused the filter: ") + std::strerror(-listener) : std::string();
}

}  // namespace system_call_filter_detail

// Runs before, then the body, on a thread of its own whose calls given fail
// with the error from the body on: before is answered by the system (the
// take of a user folder whose files the body saves, which only the thread
// that took it may). "" once the body ran, else why it could not be
// filtered.
inline std::string OnAThreadWhereCallsFail(const std::vector<long>& calls, int error,
                                           const std::function<void()>& before, const std::function<void()>& body) {
  using namespace system_call_filter_detail;
  return RunFiltered(Program(calls, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)), 0, before,
                     body, nullptr);
}

// Runs the body on a thread of its own each of whose calls that name a path
// waits until atEachCall, on the calling thread, has seen it (the call's
// number, as SYS_openat, and the path as the call names it) and done what it
// does there, then goes on as the system answers it. "" once the body ran,
// else why it could not be watched (seccomp's user notification missing).
inline std::string OnAThreadWhosePathsAreSeen(const std::function<void(long call, const char* path)>& atEachCall,
                                              const std::function<void()>& body) {
  using namespace system_call_filter_detail;
  std::vector<long> numbers;
  for (const PathCall& call : PathCalls()) numbers.push_back(call.number);
  seccomp_notif_sizes sizes{};
  if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
    return std::string("the system has no user notification: ") + std::strerror(errno);
  const auto watch = [&](int listener, const std::atomic<bool>& done) {
    // The kernel's records may be larger than this header's.
    std::vector<char> asked(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> answer(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    char path[4096];
    while (!done) {
      pollfd ready{listener, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      if ((ready.revents & POLLIN) == 0) break;  // every filtered thread ended
      std::fill(asked.begin(), asked.end(), 0);
      auto* call = reinterpret_cast<seccomp_notif*>(asked.data());
      if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, call) != 0) continue;  // the call was cut short meanwhile
      path[0] = '\0';
      for (const PathCall& named : PathCalls()) {
        if (named.number != call->data.nr) continue;
        // Read from the calling thread's memory, as much as there is of it.
        iovec local{path, sizeof path - 1};
        iovec remote{reinterpret_cast<void*>(call->data.args[named.pathArgument]), sizeof path - 1};
        const ssize_t got = process_vm_readv(static_cast<pid_t>(call->pid), &local, 1, &remote, 1, 0);
        path[got > 0 ? static_cast<size_t>(got) : 0] = '\0';
      }
      atEachCall(call->data.nr, path);
      std::fill(answer.begin(), answer.end(), 0);
      auto* goOn = reinterpret_cast<seccomp_notif_resp*>(answer.data());
      goOn->id = call->id;
      goOn->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, goOn);
    }
  };
  return RunFiltered(Program(numbers, SECCOMP_RET_USER_NOTIF), SECCOMP_FILTER_FLAG_NEW_LISTENER, nullptr, body, watch);
}

}  // namespace platform
