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
#include "platform/posix/Descriptor.h"
#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderWalk.h"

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

int SystemExaminesDescriptor(int fd, struct stat* outInfo) { return fstat(fd, outInfo) == 0 ? 0 : errno; }

int SystemExaminesPath(const char* path, struct stat* outInfo) { return stat(path, outInfo) == 0 ? 0 : errno; }

constexpr UserFolderLock::FileSystemAnswers kSystemAnswers = {
    SystemSaysShared, SystemTakesRecordLock, SystemExaminesDescriptor, SystemExaminesDescriptor, SystemExaminesPath};
UserFolderLock::FileSystemAnswers gFileSystem = kSystemAnswers;

// An examination asked again while a signal cuts its answer short (a FUSE
// or network file system passes one on): 0, or the error it ends with.
template <typename Examine>
int Examined(Examine examine) {
  int error = 0;
  do {
    error = examine();
  } while (error == EINTR);
  return error;
}

// Whether a descriptor's file or folder is gone as the file system answers
// for it: removed from another machine (NFS: stale) or from the disk below
// a mount (FUSE, which finds it by its path).
bool IsGone(int error) { return error == ENOENT || error == ESTALE; }

// What became of a folder held open that is no longer at its path.
enum class Went { Removed, MovedAway, Unknown };

// Removed where no name is left to it. A file system that finds it gone
// (FUSE finds folders by their path, NFS answers stale) cannot tell a
// folder removed from one moved away below it, nor can an error of the
// disk.
Went WhatBecameOf(int fd) {
  if (fd < 0) return Went::Unknown;
  struct stat info;
  if (Examined([&] { return fstat(fd, &info) == 0 ? 0 : errno; }) != 0) return Went::Unknown;
  return info.st_nlink == 0 ? Went::Removed : Went::MovedAway;
}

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

// How the lock file in a folder was opened.
enum class Opening {
  ForWriting,
  ForReading,  // this account may only read it
  NotHad,      // no regular file stands at its name, nor can be made there
  Forbidden,   // this account cannot open the file that stands there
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
// folder must not leave a file the player's own runs cannot lock. Where it
// is not opened, outReason says why, as it reads after the file's name.
Opening OpenLockFile(int folderFd, int& outFd, struct stat& outInfo, std::string& outReason) {
  const char* name = UserFolderLock::kFileName;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Opening opening = Opening::ForWriting;
  int fd = openat(folderFd, name, O_RDWR | flags | O_CREAT | O_EXCL, 0644);
  const bool made = fd >= 0;
  if (!made && errno != EEXIST) {
    outReason = std::string("cannot be made: ") + std::strerror(errno);
    return Opening::NotHad;
  }
  if (!made) fd = openat(folderFd, name, O_RDWR | flags);
  if (fd < 0 && IsRefused(errno)) {
    opening = Opening::ForReading;
    fd = openat(folderFd, name, O_RDONLY | flags);
    if (fd < 0 && IsRefused(errno)) {
      outReason = std::string("cannot be opened: ") + std::strerror(errno) + "; remove it, or let this account read it";
      return Opening::Forbidden;
    }
  }
  if (fd < 0) {
    outReason = errno == ELOOP || errno == EISDIR ? "is not a regular file"
                                                  : std::string("cannot be opened: ") + std::strerror(errno);
    return Opening::NotHad;
  }
  if (fstat(fd, &outInfo) != 0 || !S_ISREG(outInfo.st_mode)) {
    close(fd);
    outReason = "is not a regular file";
    return Opening::NotHad;
  }
  if (made) GiveToFolderOwner(folderFd, fd);
  outFd = fd;
  return opening;
}

// Takes the lock file in the folder open at folderFd, with the kinds of
// lock above that the folder's file system calls for. The file is never
// written. Where it is not held, outReason says why, as it reads after the
// file's name.
FileLock LockFileIn(int folderFd, bool shared, int& outFd, struct stat& outInfo, std::string& outReason) {
  int fd = -1;
  const Opening opening = OpenLockFile(folderFd, fd, outInfo, outReason);
  switch (opening) {
    case Opening::ForWriting:
    case Opening::ForReading:
      break;
    case Opening::NotHad:
      return FileLock::NotHad;
    case Opening::Forbidden:
      return FileLock::Forbidden;
  }
  const bool readOnly = opening == Opening::ForReading;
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
  outReason = std::string("cannot be locked: ") + std::strerror(error);
  if (readOnly && error == EBADF) {
    outReason =
        "can be opened for reading only, and this file system locks only a file open for writing; "
        "remove it, or let this account write it";
  }
  return FileLock::NotHad;
}

// Why a copy saves nothing more when another copy holds the folder now at
// its path.
constexpr const char* kTakenByAnotherCopy = "another copy took the folder now at its path";

// What stands at the user folder's path in the place of the folder held
// (its status as stat gives it, through links).
std::string WhatStandsInItsPlace(const std::string& path, const struct stat& info) {
  const std::string link = WhereLinkLeads(path);
  if (!link.empty()) return link;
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
  if (answers->examineHeldFolder != nullptr) gFileSystem.examineHeldFolder = answers->examineHeldFolder;
  if (answers->examinePath != nullptr) gFileSystem.examinePath = answers->examinePath;
}

bool UserFolderLock::IsSharedFileSystemType(int64_t type) {
  return std::find(std::begin(kSharedFileSystemTypes), std::end(kSharedFileSystemTypes), type) !=
         std::end(kSharedFileSystemTypes);
}

UserFolderLock::~UserFolderLock() { Release(); }

UserFolderLock::Opened UserFolderLock::Record(int fd, const struct stat& info) {
  return {fd, static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool UserFolderLock::Names(const Opened& opened, const struct stat& info) {
  return opened.device == static_cast<uint64_t>(info.st_dev) && opened.inode == static_cast<uint64_t>(info.st_ino);
}

void UserFolderLock::Close(Holding& holding) {
  // Closing the only descriptors drops the locks. The lock file stays: a
  // copy that opened it just before its removal would lock a file no later
  // copy sees.
  for (int* fd : {&holding.file.fd, &holding.folder.fd, &holding.nameFd}) {
    if (*fd >= 0) close(*fd);
  }
  for (const int fd : holding.formerFileFds) close(fd);
  holding = Holding();
}

UserFolderLock::Outcome UserFolderLock::Acquire(const std::string& folder, std::string& outReason) {
  Release();
  path_ = folder;
  return Take(outReason);
}

UserFolderLock::Outcome UserFolderLock::Take(std::string& outReason) {
  const Descriptor root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.IsOpen()) {
    outReason = std::strerror(errno);
    return Outcome::Failed;
  }
  return TakeBelow(root.Get(), "/", path_.substr(1), outReason);
}

UserFolderLock::Outcome UserFolderLock::TakeBelow(int from, const std::string& fromShown, const std::string& below,
                                                  std::string& outReason) {
  outReason.clear();
  // The folders of the path are made as a save makes the folders of a
  // file's path, each given to the owner of the folder it is made in.
  WalkStop stop;
  // Each name as it was written when the folder was first taken: one of
  // another spelling is another folder (the folder renamed, say).
  Descriptor named = WalkFolders(from, fromShown, below, MissingFolders::Make, &stop, Spelling::AsWritten);
  if (!named.IsOpen()) {
    outReason = "cannot make the folder " + stop.folder + ": " + stop.why;
    return Outcome::Failed;
  }
  // A folder opens for reading whoever owns what stands in it, and a lock
  // needs no write access, so a read-only folder is locked all the same: the
  // folder just reached is opened again for reading through the system's
  // name for its descriptor (through itself where there is no /proc, which
  // needs the right to enter it).
  int fd = open(("/proc/self/fd/" + std::to_string(named.Get())).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
    fd = openat(named.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int openError = errno;
  const bool readable = fd >= 0;
  if (!readable) {
    // A folder its account may write in but not read still holds the lock
    // file, reached through the descriptor that only names the folder.
    if (openError != EACCES) {
      outReason = std::strerror(openError);
      return Outcome::Failed;
    }
    fd = named.Release();
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    outReason = std::strerror(errno);
    close(fd);
    return Outcome::Failed;
  }
  bool folderLocked = false;
  if (readable) {
    int error = 0;
    switch (TakeFlock(fd, error)) {
      case Try::Busy:
        // The lock of a folder is the kernel's, on the folder as this
        // machine sees it. A FUSE mount finds folders by their path, so the
        // folder made again at the path of one removed from the disk below
        // is, to the kernel, the one this copy held and locks still.
        if (HoldsFolderLockOn(fd)) {
          folderLocked = true;
          break;
        }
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
  struct stat fileInfo;
  std::string fileReason;
  switch (LockFileIn(fd, shared, fileFd, fileInfo, fileReason)) {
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
      outReason = std::string(kFileName) + " " + fileReason;
      return Outcome::Failed;
  }
  // The folder stays open, locked or not: the folder at the path is
  // compared with it before each save, and its inode cannot be reused by
  // another folder while it is open.
  held_.folder = Record(fd, info);
  held_.folderLocked = folderLocked;
  shared_ = shared;
  if (fileFd >= 0) held_.file = Record(fileFd, fileInfo);
  if (fileFd < 0) NoteNameWithoutFile();
  RecordPath();
  return Outcome::Held;
}

void UserFolderLock::Release() {
  StopGuardingSaves(*this);
  Close(held_);
  for (Holding& former : former_) Close(former);
  former_.clear();
  ForgetPath();
}

void UserFolderLock::NoteNameWithoutFile() {
  if (held_.nameFd >= 0) close(held_.nameFd);
  held_.nameFd = openat(held_.folder.fd, kFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

bool UserFolderLock::HoldsFolderLockOn(int fd) const {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  // Compared as the descriptors show their folders now: on a FUSE mount two
  // descriptors of one folder of the kernel's show one folder at any time.
  const auto locks = [&info](const Holding& holding) {
    struct stat held;
    return holding.folderLocked && fstat(holding.folder.fd, &held) == 0 && SameFile(held, info);
  };
  return locks(held_) || std::any_of(former_.begin(), former_.end(), locks);
}

bool UserFolderLock::AnotherCopyHolds() const {
  const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int error = 0;
  // Taken for a moment when none holds it: a copy starting in that moment
  // says that one runs.
  const bool held = TakeFlock(fd, error) == Try::Busy && !HoldsFolderLockOn(fd);
  close(fd);
  return held;
}

size_t UserFolderLock::FormerAt(const struct stat& there) const {
  for (size_t former = 0; former < former_.size(); ++former) {
    const Opened& folder = former_[former].folder;
    struct stat info;
    // Still the folder it opened (on a FUSE mount, the folder at its path
    // now may be another), and the one at the path.
    if (Examined([&] { return gFileSystem.examineHeldFolder(folder.fd, &info); }) == 0 && Names(folder, info) &&
        Names(folder, there)) {
      return former;
    }
  }
  return former_.size();
}

UserFolderLock::Standing UserFolderLock::Confirm(std::string& outReason) {
  outReason.clear();
  ForgetRemovedFormers();
  if (held_.folder.fd < 0) {
    outReason = "it is not held";
    return Standing::Lost;
  }
  struct stat held;
  const int heldError = Examined([&] { return gFileSystem.examineHeldFolder(held_.folder.fd, &held); });
  if (heldError != 0 && !IsGone(heldError)) {
    outReason = std::string("the folder held cannot be examined: ") + std::strerror(heldError);
    return Standing::Lost;
  }
  struct stat there;
  const int pathError = Examined([&] { return gFileSystem.examinePath(path_.c_str(), &there); });
  if (pathError != 0) {
    struct stat name;
    // Nothing stands at the path (the folder was removed or moved away): it
    // is made and taken again as at the start.
    if ((pathError == ENOENT || pathError == ENOTDIR) && lstat(path_.c_str(), &name) != 0) return TakeAgain(outReason);
    // A link that leads nowhere now (into a disk no longer mounted, say)
    // is not made through: the folder it led to may come back.
    const std::string nowhere = WhyLinkLeadsNowhere(path_);
    outReason = nowhere.empty() ? std::string("it cannot be examined: ") + std::strerror(pathError) : nowhere;
    return Standing::Lost;
  }
  if (S_ISDIR(there.st_mode)) {
    if (heldError == 0 && Names(held_.folder, held) && Names(held_.folder, there)) return ConfirmLockFile(outReason);
    const size_t former = FormerAt(there);
    if (former < former_.size()) return HoldAgain(former, outReason);
    // A copy started since made the folder again, or took the one put in
    // its place.
    if (AnotherCopyHolds()) {
      outReason = kTakenByAnotherCopy;
      return Standing::Shared;
    }
  }
  // A folder restored from a backup, say: the player's own files, which
  // what this copy holds would write over.
  outReason = WhatStandsInItsPlace(path_, there);
  return Standing::Replaced;
}

UserFolderLock::Standing UserFolderLock::TakeAgain(std::string& outReason) {
  Descriptor from;
  std::string fromShown;
  std::string below;
  if (!WhereToMakeAgain(from, fromShown, below, outReason)) return Standing::Lost;
  // What was held stays held, for a copy that opened it just before it
  // went, and in case it is put back: with what stood at its lock file's
  // name where none could be had, which the folder put back is judged by.
  former_.push_back(std::move(held_));
  held_ = Holding();
  std::string why;
  switch (TakeBelow(from.Get(), fromShown, below, why)) {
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

void UserFolderLock::RecordPath() {
  ForgetPath();
  struct stat info;
  pathWasLink_ = lstat(path_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  // The root, then every folder of the path down to the one the folder is in.
  std::vector<std::string> folders = {"/"};
  for (size_t slash = path_.find('/', 1); slash != std::string::npos; slash = path_.find('/', slash + 1))
    folders.push_back(path_.substr(0, slash));
  for (const std::string& folder : folders) {
    PathStep step;
    step.path = folder;
    if (lstat(folder.c_str(), &info) == 0) {
      step.link = S_ISLNK(info.st_mode);
      step.name = Record(-1, info);
    }
    // Held open: whether it was removed or moved away is asked of it later,
    // and its inode is not given to another folder meanwhile.
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && fstat(fd, &info) == 0) {
      step.reached = Record(fd, info);
    } else if (fd >= 0) {
      close(fd);
    }
    steps_.push_back(step);
  }
}

void UserFolderLock::ForgetPath() {
  for (PathStep& step : steps_) {
    if (step.reached.fd >= 0) close(step.reached.fd);
  }
  steps_.clear();
}

bool UserFolderLock::WhereToMakeAgain(Descriptor& outFrom, std::string& outFromShown, std::string& outBelow,
                                      std::string& outReason) const {
  // The path was a link to the folder held: that folder may stand where it
  // stood, and one made at the path would pass it over at every start.
  if (pathWasLink_) {
    outReason = "its link is no longer at its path";
    return false;
  }
  // The nearest folder of the path that still stands where it stood, from
  // the folder it was in upwards: the folders below it went, and are made
  // again in it. What stands in the place of one that went tells whether
  // it went with its disk or its link.
  size_t start = steps_.size();
  std::string below = LastName(path_);
  for (size_t level = steps_.size(); level-- > 0;) {
    const PathStep& step = steps_[level];
    struct stat named;
    if (lstat(step.path.c_str(), &named) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) {
        outReason = step.path + " cannot be examined: " + std::strerror(errno);
        return false;
      }
      if (step.link) {
        outReason = "its link " + step.path + " is no longer at its path";
        return false;
      }
      below = LastName(step.path) + "/" + below;
      continue;
    }
    struct stat there;
    if (stat(step.path.c_str(), &there) != 0) {
      const std::string nowhere = WhyLinkLeadsNowhere(step.path);
      outReason =
          nowhere.empty() ? step.path + " cannot be examined: " + std::strerror(errno) : step.path + " is " + nowhere;
      return false;
    }
    if (Names(step.name, named) && Names(step.reached, there)) {
      start = level;
      break;
    }
    if (step.link) {
      outReason = "its link " + step.path + " no longer leads where it did";
      return false;
    }
    if (S_ISLNK(named.st_mode)) {
      outReason = "the folder " + step.path + " of its path was replaced by " + WhereLinkLeads(step.path);
      return false;
    }
    // Another disk mounted at its path, or none where one was (unmounted):
    // made there, the folder would be out of sight once the disk is back.
    if (static_cast<uint64_t>(there.st_dev) != step.reached.device) {
      outReason = "its disk is no longer at its path";
      return false;
    }
    below = LastName(step.path) + "/" + below;
  }
  if (start == steps_.size()) {
    outReason = "no folder of its path stands where it stood";
    return false;
  }
  // A folder below it on another disk was that disk's mount point, gone
  // with the disk (an unmounted disk's mount point removed, say): its
  // folders are never made on the disk beneath.
  const uint64_t device = steps_[start].reached.device;
  bool oneDisk = held_.folder.device == device;
  for (size_t level = start + 1; level < steps_.size(); ++level)
    oneDisk = oneDisk && steps_[level].reached.device == device;
  if (!oneDisk) {
    outReason = "its disk is no longer at its path";
    return false;
  }
  // Each folder below it that went was removed. One moved away still holds
  // the folder, where the player will look for it.
  for (size_t level = start + 1; level < steps_.size(); ++level) {
    const PathStep& step = steps_[level];
    const Went went = WhatBecameOf(step.reached.fd);
    if (went == Went::Removed) continue;
    struct stat named;
    const bool replaced = lstat(step.path.c_str(), &named) == 0;
    const std::string which = level + 1 == steps_.size() ? "the folder it was in, " + step.path + ","
                                                         : "the folder " + step.path + " of its path";
    outReason = went == Went::MovedAway ? which + " was moved away" + (replaced ? " and another put in its place" : "")
                                        : which + (replaced ? " was replaced" : " is gone") +
                                              ", and whether it was removed or moved away cannot be told";
    return false;
  }
  const PathStep& from = steps_[start];
  outFrom = from.reached.fd >= 0 ? DuplicateOf(from.reached.fd) : Descriptor();
  if (!outFrom.IsOpen()) {
    outReason = from.path + " cannot be examined: " + std::strerror(from.reached.fd >= 0 ? errno : EBADF);
    return false;
  }
  outFromShown = from.path;
  outBelow = below;
  return true;
}

void UserFolderLock::ForgetRemovedFormers() {
  // A folder removed can never be put back, and no copy can open it: its
  // locks keep no one out any more.
  for (auto former = former_.begin(); former != former_.end();) {
    if (WhatBecameOf(former->folder.fd) == Went::Removed) {
      Close(*former);
      former = former_.erase(former);
    } else {
      ++former;
    }
  }
  // Where removed cannot be told from moved away (FUSE, NFS), the oldest go
  // beyond a bound, rather than a descriptor or two for each removal: one
  // of those put back is then another folder, which ends the saves.
  constexpr size_t kMostFormers = 16;
  while (former_.size() > kMostFormers) {
    Close(former_.front());
    former_.erase(former_.begin());
  }
}

UserFolderLock::Standing UserFolderLock::HoldAgain(size_t former, std::string& outReason) {
  // Its locks were held throughout, so no other copy can have used it; its
  // lock file is looked at as any held folder's.
  std::swap(held_, former_[former]);
  const Standing standing = ConfirmLockFile(outReason);
  return standing == Standing::Holds ? Standing::PutBack : standing;
}

UserFolderLock::Standing UserFolderLock::ConfirmLockFile(std::string& outReason) {
  const std::string name = kFileName;
  struct stat named;
  const int namedError =
      Examined([&] { return fstatat(held_.folder.fd, kFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno; });
  // Nothing at its name: the lock file was removed, or none was had.
  if (namedError == ENOENT) return TakeLockFileAgain(held_.file.fd >= 0, outReason);
  if (namedError != 0) {
    outReason = name + " cannot be examined: " + std::strerror(namedError);
    return Standing::Lost;
  }
  if (held_.file.fd < 0) {
    // None could be had (on a local disk): what stood at its name then
    // stands there still. A file made there since was made by a copy that
    // could not meet this one's folder lock.
    struct stat stood;
    const bool stoodThere = held_.nameFd >= 0 && fstat(held_.nameFd, &stood) == 0;
    if (stoodThere && SameFile(named, stood)) return Standing::Holds;
    outReason = name + (stoodThere ? " was replaced" : " was made by another copy");
    return Standing::Shared;
  }
  struct stat held;
  const int heldError = Examined([&] { return gFileSystem.examineHeldFile(held_.file.fd, &held); });
  if (heldError == 0 && Names(held_.file, held) && Names(held_.file, named)) return Standing::Holds;
  // A held file that is gone, or that shows another file now (FUSE), was
  // removed: what stands at its name is another file.
  if (heldError == 0 || IsGone(heldError)) {
    outReason = name + " was replaced";
    return Standing::Shared;
  }
  outReason = name + " cannot be examined: " + std::strerror(heldError);
  return Standing::Lost;
}

UserFolderLock::Standing UserFolderLock::TakeLockFileAgain(bool wasHeld, std::string& outReason) {
  const std::string name = kFileName;
  int fd = -1;
  struct stat info;
  std::string fileReason;
  switch (LockFileIn(held_.folder.fd, shared_, fd, info, fileReason)) {
    case FileLock::Held:
      if (held_.file.fd >= 0) held_.formerFileFds.push_back(held_.file.fd);
      held_.file = Record(fd, info);
      if (held_.nameFd >= 0) close(held_.nameFd);
      held_.nameFd = -1;
      return Standing::Holds;
    case FileLock::Busy:
      outReason = name + (wasHeld ? " was removed and another copy holds it now" : " was made by another copy");
      return Standing::Shared;
    case FileLock::NotHad:
      if (!held_.folderLocked || shared_) break;
      // As at the start, the folder's own lock holds alone; what stands at
      // the name is watched from here.
      if (held_.file.fd >= 0) held_.formerFileFds.push_back(held_.file.fd);
      held_.file = Opened();
      NoteNameWithoutFile();
      return Standing::Holds;
    case FileLock::Forbidden:
      break;
  }
  outReason = name + (wasHeld ? " was removed and " : " ") + fileReason;
  return Standing::Shared;
}

}  // namespace platform
