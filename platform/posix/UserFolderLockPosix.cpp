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
#include "platform/UserFolder.h"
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

// A record lock on the whole file that belongs to the open file, like a
// flock (an open-file-description record lock). A lock file on a local disk
// takes it as well: that disk may be a file server's, whose server takes its
// clients' locks as record locks there (the NFS server's lock manager, Samba),
// which a flock never meets. Never on a network file system: an SMB client
// counts its own flock and record lock on one file as rivals. Nor instead of
// the flock: a FUSE file system that forwards locks takes a record lock as a
// lock of its own process, which any close of the file through the mount
// lets go (a child process that closes what it inherited is enough).
int SystemTakesRecordLock(int fd, short type) {
  struct flock whole {};
  whole.l_type = type;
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

// A file open for reading only can hold a read record lock, no write lock.
// That still meets every copy the record lock is for: a server's lock
// manager takes a write lock on its client's behalf, which a read lock keeps
// out. A client's copy that may only read the file cannot lock it at all
// (NFS locks a file exclusively only when it is open for writing), so it
// never holds the folder beside this one; copies on this disk meet on the
// flock.
Try TakeRecordLock(int fd, bool readOnly, int& outError) {
  const int error = gFileSystem.takeRecordLock(fd, readOnly ? F_RDLCK : F_WRLCK);
  if (error == 0) return Try::Held;
  outError = error;
  // A lock held elsewhere is told by either, as POSIX allows.
  return error == EAGAIN || error == EACCES ? Try::Busy : Try::Unsupported;
}

// How the lock file in a folder was taken.
enum class FileLock {
  Held,
  Busy,       // another copy holds it
  NotHad,     // nothing a lock can be taken on stands at its name, or can be made there
  Forbidden,  // a file stands there that this account cannot open, which another account's copy may hold
};

// Whether an open was refused by the file's permissions (or a file system
// mounted for reading only): an open for reading may still be allowed.
bool IsRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Opens the lock file in the folder open at folderFd, making it when
// missing, for writing where it may: a network file system takes an
// exclusive lock, and the system a write record lock, only on a file open
// so. One this account may only read is opened for reading, and locked all
// the same: another account's copy, or one through a mount, locks it. Only a
// regular file serves: a link is not followed (it may lead into another
// folder, or nowhere), and what is no file is never waited on. A file this
// process makes is given to the folder's owner: a run as root in a player's
// folder must not leave a file the player's own runs cannot lock.
int OpenLockFile(int folderFd, bool& outReadOnly, bool& outForbidden, std::string& outReason) {
  const char* name = UserFolderLock::kFileName;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string notAFile = std::string(name) + " is not a regular file";
  outReadOnly = false;
  outForbidden = false;
  int fd = openat(folderFd, name, O_RDWR | flags | O_CREAT | O_EXCL, 0644);
  const bool made = fd >= 0;
  if (!made && errno == EEXIST) {
    fd = openat(folderFd, name, O_RDWR | flags);
    if (fd < 0 && IsRefused(errno)) {
      fd = openat(folderFd, name, O_RDONLY | flags);
      outReadOnly = fd >= 0;
      if (fd < 0 && IsRefused(errno)) {
        outForbidden = true;
        outReason = std::string(name) + " cannot be opened: " + std::strerror(errno) +
                    "; remove it, or let this account read it";
        return -1;
      }
    }
  }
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
FileLock LockFileIn(int folderFd, bool shared, int& outFd, std::string& outReason) {
  bool readOnly = false;
  bool forbidden = false;
  const int fd = OpenLockFile(folderFd, readOnly, forbidden, outReason);
  if (fd < 0) return forbidden ? FileLock::Forbidden : FileLock::NotHad;
  int error = 0;
  Try taken = TakeFlock(fd, error);
  // A record lock the file system cannot take leaves the flock as it is: it
  // still meets a copy through a mount that forwards locks.
  if (taken == Try::Held && !shared && TakeRecordLock(fd, readOnly, error) == Try::Busy) taken = Try::Busy;
  switch (taken) {
    case Try::Held:
      outFd = fd;
      return FileLock::Held;
    case Try::Busy:
      close(fd);
      return FileLock::Busy;
    case Try::Unsupported:
      break;
  }
  close(fd);
  outReason = std::string(UserFolderLock::kFileName) + ": " + std::strerror(error);
  if (readOnly && error == EBADF) {
    outReason = std::string(UserFolderLock::kFileName) +
                " can be opened for reading only, and this file system locks only a file open for writing; "
                "remove it, or let this account write it";
  }
  return FileLock::NotHad;
}

// Why a copy saves nothing more when another copy holds the folder now at
// its path.
constexpr const char* kTakenByAnotherCopy = "another copy took the folder now at its path";

// Whether another process holds the folder's own lock. Taken for a moment
// when none does: a copy starting in that moment says that one runs.
bool AnotherCopyHolds(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int error = 0;
  const bool held = TakeFlock(fd, error) == Try::Busy;
  close(fd);
  return held;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What stands at the user folder's path in the place of the folder held
// (its status as stat gives it, through links).
std::string WhatStandsInItsPlace(const std::string& path, const struct stat& info) {
  struct stat name;
  if (lstat(path.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) {
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length > 0) return "a link to " + std::string(target, static_cast<size_t>(length));
  }
  if (S_ISDIR(info.st_mode)) return "another folder";
  return S_ISREG(info.st_mode) ? "a file" : "something that is no folder";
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
  folder_ = folder;
  return Take(outReason);
}

UserFolderLock::Outcome UserFolderLock::Take(std::string& outReason) {
  outReason.clear();
  std::string unmade;
  const bool made = MakeParentFolders(folder_ + "/", &unmade);
  // A folder opens for reading whoever owns what stands in it, and a lock
  // needs no write access, so a read-only folder is locked all the same.
  int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool readable = fd >= 0;
  const int openError = errno;
  // A folder its account may write in but not read still holds the lock
  // file, reached through a descriptor that only names the folder.
  if (!readable && openError == EACCES) fd = open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // A folder of the path that could not be made is named with its reason.
    outReason = made ? std::strerror(openError) : unmade;
    return Outcome::Failed;
  }
  bool folderLocked = false;
  if (readable) {
    int error = 0;
    switch (TakeFlock(fd, error)) {
      case Try::Busy:
        close(fd);
        return Outcome::Busy;
      case Try::Held:
        folderLocked = true;
        break;
      case Try::Unsupported:
        // A file system that cannot lock a folder: the file stands in for it.
        break;
    }
  }
  // Another machine that shares the folder sees no lock of this one's.
  const bool shared = gFileSystem.isShared(fd);
  // Every copy takes the lock file where it can: a copy that reaches the
  // folder another way (through a network mount of it, or without the right
  // to read it) meets this one there only. Where the folder's own lock holds
  // alone (a local disk), a lock file no lock can be taken on changes
  // nothing; one that another account's copy may hold keeps the folder
  // from being locked.
  int fileFd = -1;
  std::string fileReason;
  switch (LockFileIn(fd, shared, fileFd, fileReason)) {
    case FileLock::Held:
      break;
    case FileLock::Busy:
      close(fd);  // lets go of the folder's lock with it
      return Outcome::Busy;
    case FileLock::NotHad:
      if (folderLocked && !shared) break;
      [[fallthrough]];
    case FileLock::Forbidden:
      close(fd);
      outReason = fileReason;
      return Outcome::Failed;
  }
  // The folder stays open, locked or not: the folder at the path is
  // compared with it before each save, and its inode cannot be reused by
  // another folder while it is open.
  folderFd_ = fd;
  folderLocked_ = folderLocked;
  shared_ = shared;
  fileFd_ = fileFd;
  if (fileFd_ < 0) NoteNameWithoutFile();
  return Outcome::Held;
}

void UserFolderLock::Release() {
  StopGuardingSaves(*this);
  // Closing the only descriptors drops the locks. The lock file stays: a
  // copy that opened it just before its removal would lock a file no later
  // copy sees.
  for (int* fd : {&fileFd_, &folderFd_, &nameFd_}) {
    if (*fd < 0) continue;
    close(*fd);
    *fd = -1;
  }
  for (const int fd : formerFds_) close(fd);
  formerFds_.clear();
  folderLocked_ = false;
}

void UserFolderLock::NoteNameWithoutFile() {
  if (nameFd_ >= 0) close(nameFd_);
  nameFd_ = openat(folderFd_, kFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

UserFolderLock::Standing UserFolderLock::Confirm(std::string& outReason) {
  outReason.clear();
  struct stat held;
  if (folderFd_ < 0 || fstat(folderFd_, &held) != 0) {
    outReason = "it is not held";
    return Standing::Lost;
  }
  struct stat there;
  if (stat(folder_.c_str(), &there) != 0) {
    const int error = errno;
    struct stat name;
    if ((error == ENOENT || error == ENOTDIR) && lstat(folder_.c_str(), &name) != 0) {
      // Nothing stands at the path (the folder was removed or moved away):
      // it is made and taken again as at the start. What was held stays
      // held, for a copy that opened it just before.
      for (int* fd : {&folderFd_, &fileFd_, &nameFd_}) {
        if (*fd >= 0) formerFds_.push_back(*fd);
        *fd = -1;
      }
      folderLocked_ = false;
      std::string why;
      switch (Take(why)) {
        case Outcome::Held:
          return Standing::MadeAgain;
        case Outcome::Busy:
          outReason = kTakenByAnotherCopy;
          return Standing::Shared;
        case Outcome::Failed:
          break;
      }
      outReason = "it was removed and cannot be made again: " + why;
      return Standing::Lost;
    }
    // A link that leads nowhere now (into a disk no longer mounted, say)
    // is not made through: the folder it led to may come back.
    const std::string nowhere = WhyLinkLeadsNowhere(folder_);
    outReason = nowhere.empty() ? std::strerror(error) : nowhere;
    return Standing::Lost;
  }
  if (!S_ISDIR(there.st_mode) || !SameFile(there, held)) {
    // A copy started since made the folder again, or took the one put in
    // its place.
    if (S_ISDIR(there.st_mode) && AnotherCopyHolds(folder_)) {
      outReason = kTakenByAnotherCopy;
      return Standing::Shared;
    }
    // A folder restored from a backup, say: the player's own files, which
    // what this copy holds would write over.
    outReason = WhatStandsInItsPlace(folder_, there);
    return Standing::Replaced;
  }
  return ConfirmLockFile(outReason);
}

UserFolderLock::Standing UserFolderLock::ConfirmLockFile(std::string& outReason) {
  const std::string name = kFileName;
  struct stat named;
  const int namedError = fstatat(folderFd_, kFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
  if (fileFd_ < 0) {
    // None could be had (on a local disk): what stood at its name then
    // stands there still, or nothing does. A file made there since was made
    // by a copy that could not meet this one's folder lock.
    struct stat stood;
    const bool stoodThere = nameFd_ >= 0 && fstat(nameFd_, &stood) == 0;
    if (namedError == ENOENT) return TakeLockFileAgain(false, outReason);
    if (namedError != 0 || (stoodThere && SameFile(named, stood))) return Standing::Holds;
    outReason = name + (stoodThere ? " was replaced" : " was made by another copy");
    return Standing::Shared;
  }
  // A held file that cannot be examined counts as gone: what stands at its
  // name cannot be known to be it. A stale one (NFS) was removed from
  // another machine, so what stands there now is another file.
  struct stat held;
  const int heldError = gFileSystem.examineHeldFile(fileFd_, &held);
  if (namedError == 0) {
    if (heldError == 0 && SameFile(named, held)) return Standing::Holds;
    outReason = heldError == 0 || heldError == ESTALE ? name + " was replaced"
                                                      : name + " cannot be examined: " + std::strerror(heldError);
    return Standing::Shared;
  }
  if (namedError != ENOENT) {
    outReason = name + ": " + std::strerror(namedError);
    return Standing::Shared;
  }
  return TakeLockFileAgain(true, outReason);
}

UserFolderLock::Standing UserFolderLock::TakeLockFileAgain(bool wasHeld, std::string& outReason) {
  const std::string name = kFileName;
  int fd = -1;
  std::string fileReason;
  switch (LockFileIn(folderFd_, shared_, fd, fileReason)) {
    case FileLock::Held:
      if (fileFd_ >= 0) formerFds_.push_back(fileFd_);
      fileFd_ = fd;
      if (nameFd_ >= 0) close(nameFd_);
      nameFd_ = -1;
      return Standing::Holds;
    case FileLock::Busy:
      outReason = name + (wasHeld ? " was removed and another copy holds it now" : " was made by another copy");
      return Standing::Shared;
    case FileLock::NotHad:
      if (!folderLocked_ || shared_) break;
      // As at the start, the folder's own lock holds alone; what stands at
      // the name is watched from here.
      if (fileFd_ >= 0) formerFds_.push_back(fileFd_);
      fileFd_ = -1;
      NoteNameWithoutFile();
      return Standing::Holds;
    case FileLock::Forbidden:
      break;
  }
  outReason = name + (wasHeld ? " was removed and cannot be taken again: " : " cannot be taken: ") + fileReason;
  return Standing::Shared;
}

}  // namespace platform
