#pragma once
// A folder seen a second time through a FUSE mount that forwards locks to
// the disk below (bindfs --enable-lock-forwarding), as a player may reach
// their user folder through one: a flock taken through the mount is taken
// on the file below, while the folder's own lock stays with the mount.

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

class ForwardingMount {
 public:
  // Mounts the folder at the mount point (made when missing) where bindfs
  // is installed and FUSE may mount (root, /dev/fuse); Mounted() tells.
  ForwardingMount(const std::string& folder, const std::string& mountPoint) : path_(mountPoint) {
    if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0) return;
    if (mkdir(mountPoint.c_str(), 0755) != 0 && errno != EEXIST) return;
    // Lock forwarding needs bindfs's threads: a lock that waits would stall the mount.
    const std::string command =
        "bindfs --multithreaded --enable-lock-forwarding '" + folder + "' '" + mountPoint + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    constexpr long kFuse = 0x65735546;
    struct statfs info;
    mounted_ = statfs(mountPoint.c_str(), &info) == 0 && info.f_type == kFuse;
  }
  // Unmounts it; bindfs ends with it.
  ~ForwardingMount() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  ForwardingMount(const ForwardingMount&) = delete;
  ForwardingMount& operator=(const ForwardingMount&) = delete;

  bool Mounted() const { return mounted_; }
  // The folder as the mount shows it.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace platform
