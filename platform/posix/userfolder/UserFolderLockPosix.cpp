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
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FolderNames.h"
#include "platform/posix/userfolder/FolderWalk.h"
#include "platform/posix/userfolder/PathChanges.h"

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

constexpr UserFolderLock::FileSystemAnswers kSystemAnswers = {SystemSaysShared, SystemTakesRecordLock,
                                                              SystemExaminesDescriptor, SystemExaminesDescriptor};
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
// folder, or nowhere), and what is no file is never waited on. Where it is
// not opened, outReason says why, as it reads after the file's name.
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

// What stands at the name in the open folder in the place of the folder
// held, as the line tells it (reachedFolder: a folder, through links or
// not, was reached through it).
std::string WhatReplacedIt(int folder, const std::string& name, const struct stat& atName, bool reachedFolder) {
  if (S_ISLNK(atName.st_mode)) return WhereLinkLeadsIn(folder, name);
  if (reachedFolder) return "another folder";
  return S_ISREG(atName.st_mode) ? "a file" : "something that is no folder";
}

}  // namespace

void UserFolderLock::SetFileSystemAnswers(const FileSystemAnswers* answers) {
  gFileSystem = kSystemAnswers;
  if (answers == nullptr) return;
  if (answers->isShared != nullptr) gFileSystem.isShared = answers->isShared;
  if (answers->takeRecordLock != nullptr) gFileSystem.takeRecordLock = answers->takeRecordLock;
  if (answers->examineHeldFile != nullptr) gFileSystem.examineHeldFile = answers->examineHeldFile;
  if (answers->examineHeldFolder != nullptr) gFileSystem.examineHeldFolder = answers->examineHeldFolder;
}

bool UserFolderLock::IsSharedFileSystemType(int64_t type) {
  return std::find(std::begin(kSharedFileSystemTypes), std::end(kSharedFileSystemTypes), type) !=
         std::end(kSharedFileSystemTypes);
}

UserFolderLock::UserFolderLock() = default;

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

WalkedFolder UserFolderLock::HeldFolder() const {
  if (held_.folder.fd < 0 || walked_.empty()) {
    WalkedFolder none;
    none.error = EBADF;
    return none;
  }
  return CopyOf(walked_.back());
}

UserFolderLock::Outcome UserFolderLock::Acquire(const std::string& folder, std::string& outReason) {
  Release();
  path_ = folder;
  const ActingScope acting;
  return TakeBelow(RootAs(OwnAccount()), 0, path_.substr(1), outReason);
}

UserFolderLock::Outcome UserFolderLock::TakeBelow(WalkedFolder from, size_t keep, const std::string& below,
                                                  std::string& outReason) {
  outReason.clear();
  // The folders of the path are made as a save makes the folders of a
  // file's path. Each name as it was written when the folder was first
  // taken: one of another spelling is another folder (the folder renamed,
  // say).
  // Folders made again stand where the ones that went stood.
  FolderWalk walk = WalkFolders(std::move(from), below, keep > 0 ? MissingFolders::MakeAgain : MissingFolders::Make,
                                Spelling::AsWritten);
  if (!walk.Reached()) {
    outReason = CannotMakeTheFolder(walk.stop.folder, walk.stop.why);
    return Outcome::Failed;
  }
  // A folder opens for reading whoever owns what stands in it, and a lock
  // needs no write access, so a read-only folder is locked all the same.
  int fd = OpenForReading(walk.Last().folder.Get()).Release();
  const int openError = errno;
  const bool readable = fd >= 0;
  if (!readable) {
    // A folder its account may write in but not read still holds the lock
    // file, reached through the descriptor that only names the folder.
    if (openError != EACCES) {
      outReason = std::strerror(openError);
      return Outcome::Failed;
    }
    fd = DuplicateOf(walk.Last().folder.Get()).Release();
  }
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) {
    outReason = std::strerror(errno);
    if (fd >= 0) close(fd);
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
  // The folders of the path are the ones this walk opened: the same ones
  // above the place it started from.
  walked_.resize(keep);
  for (WalkedFolder& folder : walk.folders) walked_.push_back(std::move(folder));
  return Outcome::Held;
}

void UserFolderLock::Release() {
  StopGuardingSaves(*this);
  Close(held_);
  for (Holding& former : former_) Close(former);
  former_.clear();
  walked_.clear();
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

bool UserFolderLock::AnotherCopyHolds(int reached) const {
  const Descriptor readable = OpenForReading(reached);
  if (!readable.IsOpen()) return false;
  int error = 0;
  // Taken for a moment when none holds it: a copy starting in that moment
  // says that one runs.
  return TakeFlock(readable.Get(), error) == Try::Busy && !HoldsFolderLockOn(readable.Get());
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
  if (held_.folder.fd < 0 || walked_.empty()) {
    outReason = "it is not held";
    return Standing::Lost;
  }
  struct stat held;
  const int heldError = Examined([&] { return gFileSystem.examineHeldFolder(held_.folder.fd, &held); });
  if (heldError != 0 && !IsGone(heldError)) {
    outReason = std::string("the folder held cannot be examined: ") + std::strerror(heldError);
    return Standing::Lost;
  }
  // The path walked again from the root, as it was walked when the folder
  // was taken.
  const ActingScope acting;
  FolderWalk now = WalkAgain(walked_);
  const size_t last = walked_.size() - 1;
  if (now.folders.empty()) {
    outReason = now.stop.folder + " cannot be examined: " + now.stop.why;
    return Standing::Lost;
  }
  if (now.Reached()) {
    const WalkedFolder& there = now.Last();
    if (heldError == 0 && Names(held_.folder, held) && Names(held_.folder, there.reached))
      return ConfirmLockFile(outReason);
    // The folder itself is the root: nothing else can stand there.
    if (last == 0) return ConfirmLockFile(outReason);
    const size_t former = FormerAt(there.reached);
    if (former < former_.size()) return HoldAgain(former, now, outReason);
    // A copy started since made the folder again, or took the one put in
    // its place.
    if (AnotherCopyHolds(there.folder.Get())) {
      outReason = kTakenByAnotherCopy;
      return Standing::Shared;
    }
    if (DiskLeftItsPath(walked_, now, FirstChanged(walked_, now))) {
      outReason = kDiskLeft;
      return Standing::Lost;
    }
    // A folder restored from a backup, say: the player's own files, which
    // what this copy holds would write over.
    outReason = WhatReplacedIt(now.folders[now.folders.size() - 2].folder.Get(), there.name, there.atName, true);
    return Standing::Replaced;
  }
  const WalkStop& stop = now.stop;
  const bool atItsName = now.folders.size() == last;
  if (stop.error == ENOENT || stop.error == ENOTDIR) {
    // Nothing stands at the path (the folder was removed or moved away, or
    // a folder of its path): it is made and taken again as at the start.
    if (!atItsName || !stop.named) return TakeAgain(now, outReason);
    // A link that leads nowhere now (into a disk no longer mounted, say)
    // is not made through: the folder it led to may come back.
    if (S_ISLNK(stop.atName.st_mode) && stop.error == ENOENT) {
      outReason = stop.why;
      return Standing::Lost;
    }
    outReason = WhatReplacedIt(now.Last().folder.Get(), walked_[last].name, stop.atName, false);
    return Standing::Replaced;
  }
  // What cannot be examined through a link put in the place of a folder of
  // the path (one that leads where this account may not look) is told by
  // that link.
  outReason = LinkInAFoldersPlace(walked_, now);
  if (!outReason.empty()) return Standing::Lost;
  // So is a link put at its own name, where none stood, that leads where
  // this account may not look.
  if (atItsName && stop.named && S_ISLNK(stop.atName.st_mode) && !walked_[last].IsLink() && stop.error == EACCES) {
    outReason = WhatReplacedIt(now.Last().folder.Get(), walked_[last].name, stop.atName, false);
    return Standing::Replaced;
  }
  outReason = (atItsName ? std::string("it") : stop.folder) + " cannot be examined: " + stop.why;
  return Standing::Lost;
}

UserFolderLock::Standing UserFolderLock::TakeAgain(const FolderWalk& now, std::string& outReason) {
  size_t start = 0;
  std::string below;
  if (!WhereToMakeAgain(walked_, now, start, below, outReason)) return Standing::Lost;
  // What was held stays held, for a copy that opened it just before it
  // went, and in case it is put back: with what stood at its lock file's
  // name where none could be had, which the folder put back is judged by.
  former_.push_back(std::move(held_));
  held_ = Holding();
  std::string why;
  switch (TakeBelow(CopyOf(walked_[start]), start, below, why)) {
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

UserFolderLock::Standing UserFolderLock::HoldAgain(size_t former, FolderWalk& now, std::string& outReason) {
  // Its locks were held throughout, so no other copy can have used it; its
  // lock file is looked at as any held folder's. The folders of the path
  // are the ones just walked to it.
  std::swap(held_, former_[former]);
  walked_ = std::move(now.folders);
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
