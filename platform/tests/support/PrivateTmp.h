#pragma once
// Runs tests of the running test executable under a /tmp of their own (an
// empty file system in a mount namespace of their own), each in a process of
// its own as ctest runs them, with TMPDIR unset, and tells what they left
// there: for a check that tests remove whatever they make, however they end.
// A mount namespace needs root, whom CI and the sessions run as.

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/tests/support/ChildProcess.h"

namespace platform {

// The most of a failed test's output its report holds: its end, where
// gtest names what failed and where a sanitizer's report or a kill shows.
inline constexpr off_t kFailureTail = 20000;
// What the whole run keeps of its time to kill a test that outlives it and
// send back its report, well before the run would be killed itself.
inline constexpr auto kReportTime = std::chrono::seconds(15);
// How often the wait for a test's end looks again.
inline constexpr useconds_t kLookAgainUs = 20000;

// The status of a run that could have no /tmp of its own.
inline constexpr int kNoPrivateTmp = 77;

// The child's report holds a line "left: <name>" for each entry the tests
// left in /tmp (the socket folder of the X servers some start aside: the
// real /tmp has it whoever made it) and "failed: <test>" for each test that
// did not end with status 0, followed by the end of what it printed (a
// failure seen only here, under the load of a whole run, is told by it). A
// test still running when the time is nearly up is killed and told as
// failed, and the tests after it as not run, so the report always comes
// back. The child ends with kNoPrivateTmp when nothing ran (no mount
// namespace to be had, or the tests' own files under /tmp).
inline ChildEnd RunUnderAPrivateTmp(const std::vector<std::string>& tests, int seconds) {
  ChildOptions options;
  options.seconds = seconds;
  const auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(seconds) - kReportTime;
  return RunInChild(
      [&tests, giveUpAt](std::string& report) {
        // By its own path: a death test starts the executable again by the
        // name it was started with.
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
        // A build (or a working folder, or the sources) under /tmp would be
        // hidden by the new one.
        const char* sources = getenv("VYRE_SOURCE_DIR");
        char working[4096] = {};
        const char* const ownFiles[] = {self, getcwd(working, sizeof working), sources};
        for (const char* path : ownFiles) {
          if (path != nullptr && std::string(path).rfind("/tmp/", 0) == 0) return kNoPrivateTmp;
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/tmp", "tmpfs", 0, nullptr) != 0) {
          return kNoPrivateTmp;
        }
        unsetenv("TMPDIR");
        for (const std::string& test : tests) {
          if (std::chrono::steady_clock::now() >= giveUpAt) {
            report += "not run, the time ran out: " + test + "\n";
            continue;
          }
          const std::string filter = "--gtest_filter=" + test;
          // Its output is kept in memory, never in the /tmp looked at.
          const int output = memfd_create("test-output", MFD_CLOEXEC);
          const pid_t run = fork();
          if (run == 0) {
            const int into = output >= 0 ? output : open("/dev/null", O_WRONLY | O_CLOEXEC);
            dup2(into, STDOUT_FILENO);
            dup2(into, STDERR_FILENO);
            execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
            _exit(127);
          }
          int status = -1;
          bool outlived = false;
          while (run > 0 && waitpid(run, &status, WNOHANG) == 0) {
            outlived = std::chrono::steady_clock::now() >= giveUpAt;
            if (outlived) {
              kill(run, SIGKILL);
              waitpid(run, &status, 0);
              break;
            }
            usleep(kLookAgainUs);
          }
          if (outlived || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::string failure = "failed: " + test + (outlived ? " (killed: the time ran out)\n" : "\n");
            if (output >= 0) {
              const off_t size = std::max<off_t>(lseek(output, 0, SEEK_END), 0);
              const off_t from = size > kFailureTail ? size - kFailureTail : 0;
              std::string tail(static_cast<size_t>(size - from), '\0');
              const ssize_t got = pread(output, tail.data(), tail.size(), from);
              tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
              failure += tail + "\n";
            }
            report += failure;
          }
          if (output >= 0) close(output);
        }
        DIR* tmp = opendir("/tmp");
        if (tmp == nullptr) return 1;
        while (const dirent* entry = readdir(tmp)) {
          const std::string name = entry->d_name;
          if (name != "." && name != ".." && name != ".X11-unix") report += "left: " + name + "\n";
        }
        closedir(tmp);
        return 0;
      },
      options);
}

}  // namespace platform
