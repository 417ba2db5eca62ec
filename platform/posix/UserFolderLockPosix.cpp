#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/FileSystem.h"
#include "platform/UserFolderLock.h"

namespace platform {
namespace {

enum class Try { Held, Busy, Unsupported };

// A flock belongs to the open file, so the kernel drops it when the process
// ends by any means, and a second open in this process is refused like
// another's. It locks the folder, and the lock file everywhere. On a lock
// file it reaches what else shares the file: the NFS client sends it to the
// server as a lock of the whole file, the SMB client as a byte-range lock,
// and a FUSE file system that forwards locks (bindfs) takes it as a flock of
// its own open file on the disk it serves. A FUSE file system keeps the lock
// of a folder on this machine, so copies through one mount meet on that.
Try TakeFlock(int fd, int& outError) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    outError = errno;
    return errno == EWOULDBLOCK ? Try::Busy : Try::Unsupported;
  }
  return Try::Held;
}

// A write lock on the whole file that belongs to the open file, like a
// flock (an open-file-description record lock). A lock file on a local disk
// takes it as well: that disk may be a file server's, whose server takes its
// clients' locks as record locks there (the NFS server's lock manager, Samba),
// which a flock never meets. Never on a network file system: an SMB client
// counts its own flock and record lock on one file as rivals. Nor instead of
// the flock: a FUSE file system that forwards locks takes a record lock as a
// lock of its own process, which any close of the file through the mount
// lets go (a child process that closes what it inherited is enough).
int SystemTakesRecordLock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the start, length 0: the whole file, however it grows
  while (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The f_type numbers of file systems that other machines share, where the
// lock of a folder holds on this machine only. The system's header names
// most of them; Lustre, GPFS and GFS2 are not in it.
constexpr int64_t kSharedFileSystemTypes[] = {
    NFS_SUPER_MAGIC,    // NFS
    SMB_SUPER_MAGIC,    // SMB
    SMB2_SUPER_MAGIC,   // SMB2 and SMB3
    CIFS_SUPER_MAGIC,   // CIFS
    FUSE_SUPER_MAGIC,   // FUSE (sshfs, bindfs, virtiofs, ...)
    AFS_SUPER_MAGIC,    // AFS, OpenAFS's client
    AFS_FS_MAGIC,       // AFS, the kernel's client
    CEPH_SUPER_MAGIC,   // Ceph
    V9FS_MAGIC,         // 9P
    CODA_SUPER_MAGIC,   // Coda
    NCP_SUPER_MAGIC,    // NCP
    0x0BD00BD0,         // Lustre
    0x47504653,         // GPFS
    0x01161970,         // GFS2
    OCFS2_SUPER_MAGIC,  // OCFS2
};

bool SystemSaysShared(int folderFd) {
  struct statfs info;
  // A file system that will not say what it is counts as shared: the lock
  // file must then be had, and one lock too many costs a file, one too few
  // the player's results.
  if (fstatfs(folderFd, &info) != 0) return true;
  return UserFolderLock::IsSharedFileSystemType(static_cast<int64_t>(info.f_type));
}

int SystemExaminesFile(int fd, struct stat* outInfo) { return fstat(fd, outInfo) == 0 ? 0 : errno; }

constexpr UserFolderLock::FileSystemAnswers kSystemAnswers = {SystemSaysShared, SystemTakesRecordLock,
                                                              SystemExaminesFile};
UserFolderLock::FileSystemAnswers gFileSystem = kSystemAnswers;

// The lock that saves of the player's files ask first (see GuardSaves).
UserFolderLock* gGuard = nullptr;

Try TakeRecordLock(int fd, int& outError) {
  const int error = gFileSystem.takeRecordLock(fd);
  if (error == 0) return Try::Held;
  outError = error;
  // A lock held elsewhere is told by either, as POSIX allows.
  return error == EAGAIN || error == EACCES ? Try::Busy : Try::Unsupported;
}

// Opens the lock file in the folder open at folderFd, making it when
// missing, for writing: a network file system takes an exclusive lock, and
// the system a record lock for writing, only on a file open so. Only a regular
// file serves: a link is not followed (it may lead into another folder, or
// nowhere), and what is no file is never waited on. A file this process
// makes is given to the folder's owner: a run as root in a player's folder
// must not leave a file the player's own runs cannot lock.
int OpenLockFile(int folderFd, std::string& outReason) {
  const char* name = UserFolderLock::kFileName;
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string notAFile = std::string(name) + " is not a regular file";
  int fd = openat(folderFd, name, flags | O_CREAT | O_EXCL, 0644);
  const bool made = fd >= 0;
  if (!made && errno == EEXIST) fd = openat(folderFd, name, flags);
  if (fd < 0) {
    outReason = errno == ELOOP || errno == EISDIR ? notAFile : std::string(name) + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    outReason = notAFile;
    return -1;
  }
  struct stat folder;
  if (made && fstat(folderFd, &folder) == 0 && info.st_uid != folder.st_uid) {
    // Where this process may not give it away (an ordinary account's run, a
    // server that takes root for nobody), it stays its maker's.
    [[maybe_unused]] const int given = fchown(fd, folder.st_uid, folder.st_gid);
  }
  return fd;
}

// Takes the lock file in the folder open at folderFd, with the kinds of
// lock above that the folder's file system calls for. The file is never
// written.
UserFolderLock::Outcome LockFileIn(int folderFd, bool shared, int& outFd, std::string& outReason) {
  const int fd = OpenLockFile(folderFd, outReason);
  if (fd < 0) return UserFolderLock::Outcome::Failed;
  int error = 0;
  Try taken = TakeFlock(fd, error);
  // A record lock the file system cannot take leaves the flock as it is: it
  // still meets a copy through a mount that forwards locks.
  if (taken == Try::Held && !shared && TakeRecordLock(fd, error) == Try::Busy) taken = Try::Busy;
  switch (taken) {
    case Try::Held:
      outFd = fd;
      return UserFolderLock::Outcome::Held;
    case Try::Busy:
      close(fd);
      return UserFolderLock::Outcome::Busy;
    case Try::Unsupported:
      break;
  }
  close(fd);
  outReason = std::string(UserFolderLock::kFileName) + ": " + std::strerror(error);
  return UserFolderLock::Outcome::Failed;
}

}  // namespace

void UserFolderLock::SetFileSystemAnswers(const FileSystemAnswers* answers) {
  gFileSystem = kSystemAnswers;
  if (answers == nullptr) return;
  if (answers->isShared != nullptr) gFileSystem.isShared = answers->isShared;
  if (answers->takeRecordLock != nullptr) gFileSystem.takeRecordLock = answers->takeRecordLock;
  if (answers->examineHeldFile != nullptr) gFileSystem.examineHeldFile = answers->examineHeldFile;
}

bool UserFolderLock::IsSharedFileSystemType(int64_t type) {
  return std::find(std::begin(kSharedFileSystemTypes), std::end(kSharedFileSystemTypes), type) !=
         std::end(kSharedFileSystemTypes);
}

UserFolderLock::~UserFolderLock() { Release(); }

UserFolderLock::Outcome UserFolderLock::Acquire(const std::string& folder, std::string& outReason) {
  Release();
  outReason.clear();
  folder_ = folder;
  std::string unmade;
  const bool made = MakeParentFolders(folder + "/", &unmade);
  // A folder opens for reading whoever owns what stands in it, and a lock
  // needs no write access, so a read-only folder is locked all the same.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool readable = fd >= 0;
  const int openError = errno;
  // A folder its account may write in but not read still holds the lock
  // file, reached through a descriptor that only names the folder.
  if (!readable && openError == EACCES) fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // A folder of the path that could not be made is named with its reason.
    outReason = made ? std::strerror(openError) : unmade;
    return Outcome::Failed;
  }
  bool folderHeld = false;
  if (readable) {
    int error = 0;
    switch (TakeFlock(fd, error)) {
      case Try::Busy:
        close(fd);
        return Outcome::Busy;
      case Try::Held:
        folderHeld = true;
        break;
      case Try::Unsupported:
        // A file system that cannot lock a folder: the file stands in for it.
        break;
    }
  }
  // Another machine that shares the folder sees no lock of this one's.
  const bool shared = gFileSystem.isShared(fd);
  shared_ = shared;
  // Every copy takes the lock file where it can: a copy that reaches the
  // folder another way (through a network mount of it, or without the right
  // to read it) meets this one there only. Where the folder's own lock holds
  // alone (a local disk), a lock file that cannot be had changes nothing.
  std::string fileReason;
  switch (LockFileIn(fd, shared, fileFd_, fileReason)) {
    case Outcome::Held:
      break;
    case Outcome::Busy:
      close(fd);  // lets go of the folder's lock with it
      return Outcome::Busy;
    case Outcome::Failed:
      if (folderHeld && !shared) break;
      close(fd);
      outReason = fileReason;
      return Outcome::Failed;
  }
  if (folderHeld) {
    folderFd_ = fd;
  } else {
    close(fd);
  }
  return Outcome::Held;
}

void UserFolderLock::Release() {
  if (gGuard == this) gGuard = nullptr;
  // Closing the only descriptors drops the locks. The lock file stays: a
  // copy that opened it just before its removal would lock a file no later
  // copy sees.
  for (int* fd : {&fileFd_, &folderFd_}) {
    if (*fd < 0) continue;
    close(*fd);
    *fd = -1;
  }
  for (const int fd : formerFileFds_) close(fd);
  formerFileFds_.clear();
}

bool UserFolderLock::Confirm(std::string& outReason) {
  // Where no lock file was had (on a local disk), the folder's lock holds alone.
  if (fileFd_ < 0) return true;
  const std::string name = kFileName;
  struct stat held;
  struct stat named;
  // A held file that cannot be examined counts as gone: what stands at its
  // name cannot be known to be it. A stale one (NFS) was removed from
  // another machine, so what stands there now is another file.
  const int heldError = gFileSystem.examineHeldFile(fileFd_, &held);
  if (lstat((folder_ + "/" + name).c_str(), &named) == 0) {
    if (heldError == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return true;
    outReason = heldError == 0 || heldError == ESTALE ? name + " was replaced"
                                                      : name + " cannot be examined: " + std::strerror(heldError);
    return false;
  }
  if (errno != ENOENT) {
    outReason = name + ": " + std::strerror(errno);
    return false;
  }
  const int folderFd = open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    outReason = name + " was removed, and the folder with it";
    return false;
  }
  int fd = -1;
  std::string fileReason;
  const Outcome taken = LockFileIn(folderFd, shared_, fd, fileReason);
  close(folderFd);
  switch (taken) {
    case Outcome::Held:
      formerFileFds_.push_back(fileFd_);
      fileFd_ = fd;
      return true;
    case Outcome::Busy:
      outReason = name + " was removed and another copy holds it now";
      return false;
    case Outcome::Failed:
      break;
  }
  if (folderFd_ >= 0 && !shared_) return true;  // as at the start, the folder's lock holds alone
  outReason = name + " was removed and cannot be taken again: " + fileReason;
  return false;
}

void UserFolderLock::GuardSaves() { gGuard = this; }

bool UserFolderLock::SavesAreGuarded() { return gGuard != nullptr; }

bool UserFolderLock::ConfirmGuard(std::string& outReason) { return gGuard == nullptr || gGuard->Confirm(outReason); }

}  // namespace platform
