#pragma once
// A folder seen a second time through a FUSE mount that forwards locks to
// the disk below (bindfs --enable-lock-forwarding), as a player may reach
// their user folder through one: a flock taken through the mount is taken
// on the file below, while the folder's own lock stays with the mount.
// bindfs runs in the foreground as the test's own child: the mount and the
// process go with the test, and nothing is left behind.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace platform {

class ForwardingMount {
 public:
  // Mounts the folder at the mount point (made when missing) where bindfs
  // is installed and FUSE may mount (root, /dev/fuse); Mounted() tells.
  ForwardingMount(const std::string& folder, const std::string& mountPoint) : path_(mountPoint) {
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) return;
    if (mkdir(mountPoint.c_str(), 0755) != 0 && errno != EEXIST) return;
    // Lock forwarding needs bindfs's threads: a lock that waits would stall
    // the mount. The kernel keeps nothing it was told of a name or a file,
    // so a change made on the disk below shows through the mount at once.
    bindfs_ = Start({"bindfs", "-f", "--multithreaded", "--enable-lock-forwarding", "-o",
                     "attr_timeout=0,entry_timeout=0,negative_timeout=0", folder, mountPoint});
    // Mounted within ten seconds, unless bindfs ends first (not installed,
    // or refused).
    for (int tries = 0; tries < 1000 && bindfs_ > 0; ++tries) {
      if (IsFuse(mountPoint)) {
        mounted_ = true;
        return;
      }
      if (waitpid(bindfs_, nullptr, WNOHANG) == bindfs_) bindfs_ = -1;
      usleep(10000);
    }
  }
  // Unmounts it, and waits for bindfs to end with its mount. Where the
  // mount is busy still (a process the test left holds a file in it), it is
  // taken away from the tree, and bindfs is ended outright after ten seconds.
  ~ForwardingMount() {
    if (bindfs_ <= 0) return;
    if (mounted_ && !Ran({"fusermount", "-u", path_})) Ran({"fusermount", "-u", "-z", path_});
    if (!mounted_) kill(bindfs_, SIGTERM);
    for (int tries = 0; tries < 1000; ++tries) {
      if (waitpid(bindfs_, nullptr, WNOHANG) == bindfs_) return;
      usleep(10000);
    }
    kill(bindfs_, SIGKILL);
    waitpid(bindfs_, nullptr, 0);
    if (mounted_) Ran({"fusermount", "-u", "-z", path_});
  }
  ForwardingMount(const ForwardingMount&) = delete;
  ForwardingMount& operator=(const ForwardingMount&) = delete;

  bool Mounted() const { return mounted_; }
  // The folder as the mount shows it.
  const std::string& Path() const { return path_; }

 private:
  static bool IsFuse(const std::string& path) {
    constexpr long kFuse = 0x65735546;
    struct statfs info;
    return statfs(path.c_str(), &info) == 0 && info.f_type == kFuse;
  }

  // Starts the program with the words given, its output dropped: its
  // process, or -1.
  static pid_t Start(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }

  // Whether the program ran and ended with status 0.
  static bool Ran(const std::vector<std::string>& words) {
    const pid_t child = Start(words);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string path_;
  pid_t bindfs_ = -1;
  bool mounted_ = false;
};

}  // namespace platform
