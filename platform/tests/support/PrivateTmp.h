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
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/tests/support/ChildProcess.h"

namespace platform {

// The status of a run that could have no /tmp of its own.
inline constexpr int kNoPrivateTmp = 77;

// The child's report holds a line "left: <name>" for each entry the tests
// left in /tmp (the socket folder of the X servers some start aside: the
// real /tmp has it whoever made it) and "failed: <test>" for each test that
// did not end with status 0; it ends with kNoPrivateTmp when nothing ran
// (no mount namespace to be had, or the tests' own files under /tmp).
inline ChildEnd RunUnderAPrivateTmp(const std::vector<std::string>& tests, int seconds) {
  ChildOptions options;
  options.seconds = seconds;
  return RunInChild(
      [&tests](std::string& report) {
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
          const std::string filter = "--gtest_filter=" + test;
          const pid_t run = fork();
          if (run == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execl(self, self, filter.c_str(), static_cast<char*>(nullptr));
            _exit(127);
          }
          int status = -1;
          if (run > 0) waitpid(run, &status, 0);
          if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "failed: " + test + "\n";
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
