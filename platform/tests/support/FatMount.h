#pragma once
// A small FAT file system (as on a memory card, or a disk shared with
// another system) mounted through FUSE: one that has no hard links, where
// link(2) answers EPERM. fusefat serves it as the test's own child, and the
// test unmounts it and waits for that child before it ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

class FatMount {
 public:
  // Makes a FAT image at the image path and mounts it, writable, at the
  // mount point (made when missing), where mkfs.vfat and fusefat are
  // installed and FUSE may mount (root, /dev/fuse); WhyNot() tells
  // otherwise.
  FatMount(const std::string& image, const std::string& mountPoint) : path_(mountPoint) {
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) {
      whyNot_ = "FUSE cannot be mounted here (root and /dev/fuse are needed)";
      return;
    }
    if (std::system("command -v mkfs.vfat >/dev/null && command -v fusefat >/dev/null") != 0) {
      whyNot_ = "mkfs.vfat (dosfstools) or fusefat is not installed";
      return;
    }
    const std::string make = "truncate -s 4M '" + image + "' && mkfs.vfat '" + image + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0 || (mkdir(mountPoint.c_str(), 0755) != 0 && errno != EEXIST)) {
      whyNot_ = "no FAT image could be made at " + image;
      return;
    }
    server_ = fork();
    if (server_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      // "rw+": fusefat's writing, which it calls experimental.
      execlp("fusefat", "fusefat", "-f", "-s", "-o", "rw+", image.c_str(), mountPoint.c_str(), nullptr);
      _exit(127);
    }
    constexpr long kFuse = 0x65735546;
    // A FUSE mount of its own: a device of its own too, which a scratch
    // folder that itself lies on FUSE, or an old mount left there, lacks.
    struct stat parent;
    const std::string above = mountPoint + "/..";
    if (stat(above.c_str(), &parent) != 0) parent.st_dev = 0;
    for (int wait = 0; wait < 500 && server_ > 0 && !mounted_; ++wait) {
      struct statfs info;
      struct stat point;
      mounted_ = statfs(mountPoint.c_str(), &info) == 0 && info.f_type == kFuse &&
                 stat(mountPoint.c_str(), &point) == 0 && point.st_dev != parent.st_dev;
      if (!mounted_ && waitpid(server_, nullptr, WNOHANG) == server_) server_ = -1;
      if (!mounted_) usleep(10000);
    }
    if (!mounted_) whyNot_ = "fusefat did not mount " + image;
  }
  // Unmounts it and waits for fusefat to end.
  ~FatMount() {
    if (mounted_) {
      // A mount still busy goes lazily, so no dead mount stays behind.
      const std::string unmount =
          "fusermount -u '" + path_ + "' >/dev/null 2>&1 || fusermount -u -z '" + path_ + "' >/dev/null 2>&1";
      if (std::system(unmount.c_str()) != 0 && server_ > 0) kill(server_, SIGTERM);
    } else if (server_ > 0) {
      kill(server_, SIGTERM);
    }
    if (server_ > 0) waitpid(server_, nullptr, 0);
  }
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;

  bool Mounted() const { return mounted_; }
  // Why it is not mounted.
  const std::string& WhyNot() const { return whyNot_; }

 private:
  std::string path_;
  pid_t server_ = -1;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace platform
