#pragma once
// What a test's processes leave behind, reaped by the test. A message box's
// process is killed with all it started, and what it started (its watcher,
// the child SDL draws the box in) is then handed to the nearest ancestor
// that adopts orphans, else to pid 1, which in a container or on CI may
// never reap it: it would stay as a "<defunct>" zombie. For a test body
// that runs in a child of its own (ChildProcess.h), which then adopts them.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace platform {

class AdoptedOrphans {
 public:
  // How the adopted processes ended.
  struct Reaped {
    int killed = 0;             // by SIGKILL
    int endedOtherwise = 0;     // by themselves or another signal
    bool someStillRun = false;  // the wait ran out first
  };

  // From now on what this process's descendants leave behind becomes its
  // own child.
  AdoptedOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  // Reaps whatever is left.
  ~AdoptedOrphans() { Reap(); }
  AdoptedOrphans(const AdoptedOrphans&) = delete;
  AdoptedOrphans& operator=(const AdoptedOrphans&) = delete;

  // Reaps every child of this process, waiting up to the time given for
  // those still ending. The test ends its own children first (a private X
  // server): a child that runs on is waited for until the time is up.
  Reaped Reap(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    Reaped reaped;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      int status = 0;
      const pid_t ended = waitpid(-1, &status, WNOHANG);
      if (ended > 0) {
        ++(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? reaped.killed : reaped.endedOtherwise);
        continue;
      }
      if (ended < 0 && errno == EINTR) continue;
      if (ended < 0) return reaped;  // no child left
      if (std::chrono::steady_clock::now() >= deadline) {
        reaped.someStillRun = true;
        return reaped;
      }
      usleep(10000);
    }
  }
};

}  // namespace platform
