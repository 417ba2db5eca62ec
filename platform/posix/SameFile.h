#pragma once
// Two statuses of one file or folder: the same device and inode.

#include <sys/stat.h>

namespace platform {

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
