#pragma once
// What a thread of this process is doing, as the system shows it in /proc:
// for tests that must act once a thread waits (a write held up by a
// terminal that takes nothing), rather than after a guess at how long that
// takes, which a busy machine makes wrong.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>

namespace platform {

// The calls a thread may be seen asleep in.
enum class WaitingIn {
  Poll,   // waiting for a descriptor
  Write,  // a write the descriptor holds up
  Sleep,  // a pause of its own
};

namespace thread_watch_detail {

inline std::string Read(pid_t thread, const char* what) {
  std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/" + what);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline bool Calls(WaitingIn wait, long call) {
  switch (wait) {
    case WaitingIn::Poll:
#ifdef SYS_poll
      if (call == SYS_poll) return true;
#endif
      return call == SYS_ppoll;
    case WaitingIn::Write:
      return call == SYS_write || call == SYS_writev;
    case WaitingIn::Sleep:
#ifdef SYS_nanosleep
      if (call == SYS_nanosleep) return true;
#endif
      return call == SYS_clock_nanosleep;
  }
  return false;
}

}  // namespace thread_watch_detail

// The calling thread's id, for the watches below.
inline pid_t ThisThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// True when the thread is asleep in one of the calls.
inline bool AsleepIn(pid_t thread, std::initializer_list<WaitingIn> calls) {
  using namespace thread_watch_detail;
  const std::string status = Read(thread, "stat");
  // The state follows the command's name, which may hold anything but ends
  // at the last parenthesis.
  const size_t nameEnd = status.rfind(')');
  if (nameEnd == std::string::npos || nameEnd + 2 >= status.size() || status[nameEnd + 2] != 'S') return false;
  // The call it waits in ("running" while it runs).
  const std::string call = Read(thread, "syscall");
  char* end = nullptr;
  const long number = std::strtol(call.c_str(), &end, 10);
  if (end == call.c_str()) return false;
  for (const WaitingIn wait : calls) {
    if (Calls(wait, number)) return true;
  }
  return false;
}

// Waits until the thread is seen asleep in one of the calls; false when it
// was not within the limit (it spins, or never got there).
inline bool WaitUntilAsleepIn(pid_t thread, std::initializer_list<WaitingIn> calls, int limitSeconds = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  while (!AsleepIn(thread, calls)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// How often the thread has left the processor so far: each time it slept,
// and each time it was made to make room.
inline long TimesSwitchedOut(pid_t thread) {
  const std::string status = thread_watch_detail::Read(thread, "status");
  long total = 0;
  for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
    const size_t at = status.find(std::string("\n") + field);
    if (at != std::string::npos) total += std::strtol(status.c_str() + at + 1 + std::strlen(field), nullptr, 10);
  }
  return total;
}

}  // namespace platform
