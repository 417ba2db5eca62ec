#pragma once
// The locks that meet a copy of the program on its user folder's lock file,
// as another process (a copy through a mount, a file server's lock manager)
// holds them there, and a look at whether one is held.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace platform {

// The kinds of lock that meet a copy on its lock file.
enum class LockKind { Flock, Record };

// Takes a write lock of the kind on the whole file, for this process: a
// flock, as a FUSE file system that forwards locks holds on its disk for a
// copy through its mount; a record lock of the process, as a file server's
// lock manager holds on its disk for a copy on a client.
inline bool TakeLock(const std::string& path, LockKind kind) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (kind == LockKind::Flock) return flock(fd, LOCK_EX | LOCK_NB) == 0;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLK, &whole) == 0;
}

// Whether a lock of the kind on the file keeps out another open file's
// write lock.
inline bool Locked(const std::string& path, LockKind kind) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  const bool locked = kind == LockKind::Flock ? flock(fd, LOCK_EX | LOCK_NB) != 0
                                              : fcntl(fd, F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
  close(fd);
  return locked;
}

}  // namespace platform
