#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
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
// outError, where given, has why it was not held.
Try TakeFlock(int fd, int* outError = nullptr) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (outError != nullptr) *outError = errno;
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
  return fstatfs(folderFd, &info) != 0 || UserFolderLock::IsSharedFileSystemType(static_cast<int64_t>(info.f_type));
}

// What the file system answers for a folder or a file the lock holds open
// (see FileAnswers), asked again while a signal cuts its answer short.
int ExamineHeld(int (*FileAnswers::*answer)(int, struct stat*), int fd, struct stat* outInfo) {
  const auto system = [](int held, struct stat* info) { return fstat(held, info) == 0 ? 0 : errno; };
  return Examined([&] { return Answered(answer, +system)(fd, outInfo); });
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
Try TakeRecordLock(int fd, bool readOnly) {
  const int error = Answered(&FileAnswers::takeRecordLock, SystemTakesRecordLock)(fd, readOnly ? F_RDLCK : F_WRLCK);
  // A lock held elsewhere is told by either, as POSIX allows.
  return error == 0 ? Try::Held : error == EAGAIN || error == EACCES ? Try::Busy : Try::Unsupported;
}

// A descriptor the lock keeps open, with the status of what it opened: a
// file system that finds files by their path (FUSE) shows through a
// descriptor whatever stands at that path now.
struct Held {
  Descriptor fd;
  struct stat info {};
};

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

// What the take of the lock file in a folder met where it was not held, as
// its line tells it (LockFileTold): the step that failed, with the
// system's error, or else what stands at its name, which is no regular file.
struct LockFileMet {
  FileLock how = FileLock::NotHad;
  const char* failed = nullptr;  // "made", "opened" or "locked"
  int error = 0;
  WalkedFolder stood{};  // where no step failed: what stands at its name
  bool readOnly = false;
};

// Takes the lock file in the folder open at folderFd, with the kinds of
// lock above that the folder's file system calls for, making it when
// missing. It is opened for writing where it may: a network file system
// takes an exclusive lock, and the system a write record lock, only on a
// file open so. One this account may only read is opened for reading, and
// locked all the same: another account's copy, or one through a mount,
// locks it. Only a regular file serves: a link is not followed (it may lead
// into another folder, or nowhere), and what is no file is never waited on.
// The file is never written. One that another holds is handed back all the
// same: this copy may hold it through another descriptor.
LockFileMet LockFileIn(int folderFd, bool shared, Held& outFile) {
  const char* name = UserFolderLock::kFileName;
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  LockFileMet met;
  const auto failed = [&met](FileLock how, const char* step, int error) {
    met = {how, step, error, {}, met.readOnly};
    return met;
  };
  Held file;
  file.fd = Descriptor(openat(folderFd, name, O_RDWR | flags | O_CREAT | O_EXCL, 0644));
  if (!file.fd.IsOpen() && errno != EEXIST) return failed(FileLock::NotHad, "made", errno);
  if (!file.fd.IsOpen()) file.fd = Descriptor(openat(folderFd, name, O_RDWR | flags));
  met.readOnly = !file.fd.IsOpen() && IsRefused(errno);
  if (met.readOnly) file.fd = Descriptor(openat(folderFd, name, O_RDONLY | flags));
  if (!file.fd.IsOpen() && met.readOnly && IsRefused(errno)) return failed(FileLock::Forbidden, "opened", errno);
  if (!file.fd.IsOpen() && errno != ELOOP && errno != EISDIR) return failed(FileLock::NotHad, "opened", errno);
  if (!file.fd.IsOpen() || fstat(file.fd.Get(), &file.info) != 0 || !S_ISREG(file.info.st_mode)) {
    // Told as the open judged it: only a link it met is named with where it leads.
    met.stood.name = name;
    if (!file.fd.IsOpen() && errno == ELOOP) LookAt(folderFd, met.stood);
    return met;
  }
  int error = 0;
  Try taken = TakeFlock(file.fd.Get(), &error);
  // A record lock the file system cannot take leaves the flock as it is: it
  // still meets a copy through a mount that forwards locks.
  if (taken == Try::Held && !shared && TakeRecordLock(file.fd.Get(), met.readOnly) == Try::Busy) taken = Try::Busy;
  if (taken == Try::Unsupported) return failed(FileLock::NotHad, "locked", error);
  outFile = std::move(file);
  return failed(taken == Try::Busy ? FileLock::Busy : FileLock::Held, nullptr, 0);
}

// Why the lock file was not held, as lines tell it: of "Novaliths.lock", or
// of one that was removed since it was taken.
std::string LockFileTold(const LockFileMet& met, bool removed) {
  const std::string told = std::string(UserFolderLock::kFileName) + (removed ? " was removed and" : "");
  if (met.failed == nullptr) return told + " is " + (met.stood.IsLink() ? WhatStood(met.stood) : kNotARegularFile);
  if (met.readOnly && met.error == EBADF)
    return told +
           " can be opened for reading only, and this file system locks only a file open for writing; "
           "remove it, or let this account write it";
  return told + " cannot be " + met.failed + ": " + std::strerror(met.error) +
         (met.how == FileLock::Forbidden ? "; remove it, or let this account read it" : "");
}

// How many folders, and lock files of one folder, held before are held on.
constexpr size_t kMostFormers = 16;

// Why a copy saves nothing more where another copy holds the folder.
constexpr const char* kTakenByAnotherCopy = "another copy took the folder now at its path";

// A take's or a check's result, with its reason as a line tells it.
template <typename Result>
Result WithReason(Result result, const std::string& reason, std::string& outReason) {
  outReason = reason;
  return result;
}

// A folder held, with its lock file.
struct Holding {
  Held folder;                // locked, or only named where it cannot be read
  bool folderLocked = false;  // the folder's own lock is held
  Held file;                  // its lock file; unopened where none could be had
  // Where no lock file is held: what stood at its name, held open only to
  // be known again (its inode is not reused while it is open).
  Descriptor nameWithoutFile;
  // Its lock files removed and taken again: a copy that opened one just
  // before its removal still meets this one there, and one put back is
  // this copy's still.
  std::vector<Held> formerFiles;
};

// What this copy holds of a folder or a file that a check meets (see
// OwnOf): the descriptor that holds it, and the folder it belongs to.
struct Own {
  Holding* holding = nullptr;  // the folder held, or one held before
  Held* held = nullptr;        // that folder's own, its lock file, or a lock file it held before
  bool asTaken = false;        // the very one taken, not one a FUSE mount shows at its path now
  bool locked = false;         // held with its lock
};

// The path below a walk's start as it found it: its folders and the name it
// stopped at as the disk spells them, the rest as given.
std::string SpelledAsFound(const FolderWalk& walk, const std::string& below) {
  const bool atAName = !walk.Reached() && walk.stop != Stop::NotEntered;
  std::string spelled = atAName ? walk.at.shown : walk.Last().shown;
  // folders[0] is where the walk started, and folders[n] names[n - 1].
  const std::vector<std::string> names = NamesOf(below);
  for (size_t n = walk.folders.size() - (atAName ? 0 : 1); n < names.size(); ++n)
    spelled = JoinedName(spelled, names[n]);
  return spelled;
}

// Walks from `from` down the names of `below` as the thread acts: its first
// `levels` names, each found as this account finds it and none made, to the
// folder that decided whom to act as (`decider`), which it must reach; then
// on down the rest with the flags given. False, with the reason, where it
// does not reach that folder (the walk as far as it went in outWalk all the
// same).
bool WalkThrough(const WalkedFolder& from, const std::string& below, size_t levels, const WalkedFolder& decider,
                 unsigned flags, FolderWalk& outWalk, std::string& outReason) {
  const std::vector<std::string> names = NamesOf(below);
  std::string above;
  std::string rest;
  for (size_t n = 0; n < names.size(); ++n) (n < levels ? above : rest) += names[n] + "/";
  outWalk = WalkPath(from, above, 0);
  if (!outWalk.Reached() || !SameFile(outWalk.Last().reached, decider.reached)) {
    outReason = !outWalk.Reached() ? Told(outWalk)
                                   : "its path leads the account " + std::to_string(FileSystemUser()) + " that owns " +
                                         decider.shown + " elsewhere";
    return false;
  }
  FolderWalk on = WalkPath(outWalk.Last(), rest, flags);
  outWalk.folders.pop_back();
  on.folders.insert(on.folders.begin(), std::make_move_iterator(outWalk.folders.begin()),
                    std::make_move_iterator(outWalk.folders.end()));
  outWalk = std::move(on);
  return true;
}

}  // namespace

struct UserFolderLock::State {
  std::string path;
  // The root, every folder of the path and the folder itself, as the walk
  // that took it opened them, each held open: what stands at each name
  // later is compared with them.
  std::vector<WalkedFolder> walked;
  Taking taking = Taking::MadeAndLocked;
  bool shared = false;
  Holding held;
  // Folders held before the one at the path now, kept with their locks: a
  // copy that opened one just before it was moved away still meets this one
  // there, and one put back is this copy's still.
  std::vector<Holding> former;
  // Whom the run acts as in the player's files, decided once (see
  // UserFolderLock::ActsAs); none: as itself.
  std::optional<Acting> account;
  // The one that took the folder: asked of the thread library, which
  // answers without a system call.
  pthread_t thread{};

  // Takes the folder that `below` ("a/b/") names under the root (`from`):
  // made with the folders between where missing and locked, as the take's
  // kind asks. Whom the run acts as is decided by this walk, on the folders
  // it holds: the account of the root, then of each folder met that stood
  // already and is another account's to work in. The path is then walked
  // again from the root as that account, which must reach that very folder,
  // and on below it; where it does not, the take is refused, and the
  // account decided before stands (a run as root that decided on another
  // never reads as itself).
  Outcome TakeBelow(const WalkedFolder& from, const std::string& below, std::string& outReason) {
    // Each name is found as the disk spells it. A folder this account may
    // not look into holds nothing it could lock: its path led it there,
    // which the line names.
    const unsigned flags = kEnterLast | kDecides | Making();
    account = AccountToActAsIn(from.reached);
    std::optional<Acting> before;  // the account decided before the last decision
    WalkedFolder decider = from;   // the folder that decided last, as the walk held it
    size_t levels = 0;             // the names of the path down to it
    for (;;) {
      outReason.clear();
      const ActingScope acting(account ? &*account : nullptr);
      if (!acting.Refused().empty()) return WithReason(Outcome::Failed, acting.Refused(), outReason);
      FolderWalk walk;
      const bool through = WalkThrough(from, below, levels, decider, flags, walk, outReason);
      // The take names the folder from here on, held or not: every line and
      // the reads of a copy kept out.
      if (!walk.folders.empty()) path = SpelledAsFound(walk, below);
      if (!through) {
        if (before) account = std::move(before);
        return Outcome::Failed;
      }
      if (walk.stop != Stop::AnotherAccount) return HoldWalkedTo(walk, 0, outReason);
      before = std::exchange(account, AccountToActAsIn(walk.at.reached));
      decider = walk.at;
      levels = walk.folders.size();
    }
  }

  // The folders a take makes where missing: none for a run that keeps out.
  unsigned Making() const { return taking != Taking::Found ? kMakeFolders : 0; }

  // Holds the folder the walk reached in place of the one held, which stays
  // held among the former ones: the folders of its path become walked,
  // after the first `keep`, where the walk started. Failed, with the walk's
  // line, where it stopped short.
  Outcome HoldWalkedTo(FolderWalk& walk, size_t keep, std::string& outReason) {
    if (held.folder.fd.IsOpen()) former.push_back(std::exchange(held, Holding()));
    const Outcome outcome = walk.Reached() ? LockFolder(walk.Folder(), outReason) : Outcome::Failed;
    if (outcome == Outcome::Failed) outReason = Told(walk, outReason);
    if (outcome != Outcome::Held) return outcome;
    walked.resize(keep);
    for (WalkedFolder& opened : walk.folders) walked.push_back(std::move(opened));
    return Outcome::Held;
  }

  // Holds the folder open at `reached` (which may only name it), with its
  // locks where the take asks for them: the folder's own, and its lock
  // file, as its file system calls for.
  Outcome LockFolder(int reached, std::string& outReason) {
    // A folder opens for reading whoever owns what stands in it, and a lock
    // needs no write access, so a read-only folder is locked all the same.
    Held folder;
    folder.fd = OpenForReading(reached);
    const int openError = errno;
    const bool readable = folder.fd.IsOpen();
    // A folder its account may write in but not read still holds the lock
    // file, reached through the descriptor that only names the folder.
    if (!readable && openError == EACCES) folder.fd = DuplicateOf(reached);
    if (!folder.fd.IsOpen() || fstat(folder.fd.Get(), &folder.info) != 0)
      return WithReason(Outcome::Failed, std::strerror(readable || openError == EACCES ? errno : openError), outReason);
    // The lock of a folder is the kernel's, on the folder as this machine
    // sees it. A FUSE mount finds folders by their path, so the folder made
    // again at the path of one removed from the disk below is, to the
    // kernel, the one this copy held and locks still. Where a file system
    // cannot lock a folder, the lock file stands in for it.
    const Try folderLock = readable && Locks() ? TakeFlock(folder.fd.Get()) : Try::Unsupported;
    if (folderLock == Try::Busy && !OwnOf(folder.info).locked) return Outcome::Busy;
    const bool folderLocked = folderLock != Try::Unsupported;
    // Another machine that shares the folder sees no lock of this one's.
    const bool onShared = Answered(&FileAnswers::isShared, SystemSaysShared)(folder.fd.Get());
    // Every copy takes the lock file where it can: a copy that reaches the
    // folder another way (through a network mount of it, or without the
    // right to read it) meets this one there only. Where the folder's own
    // lock holds alone (a local disk), a lock file no lock can be taken on
    // changes nothing; one that another account's copy may hold keeps the
    // folder from being locked.
    Held file;
    const LockFileMet met = Locks() ? TakeLockFile(folder.fd.Get(), onShared, file) : LockFileMet{FileLock::Held};
    if (met.how == FileLock::Busy) return Outcome::Busy;  // closing the folder lets go of its lock with it
    if (met.how == FileLock::Forbidden || (met.how == FileLock::NotHad && (!folderLocked || onShared)))
      return WithReason(Outcome::Failed, LockFileTold(met, false), outReason);
    // The folder stays open, locked or not: the folder at the path is
    // compared with it before each save, and its inode cannot be reused by
    // another folder while it is open.
    held.folder = std::move(folder);
    held.folderLocked = folderLocked;
    shared = onShared;
    held.file = std::move(file);
    if (met.how != FileLock::Held) NoteNameWithoutFile();
    return Outcome::Held;
  }

  // Takes the lock file in the open folder as LockFileIn does: one this copy
  // holds already (put back at its name) is held as it is.
  LockFileMet TakeLockFile(int folder, bool onShared, Held& outFile) {
    LockFileMet met = LockFileIn(folder, onShared, outFile);
    if (met.how != FileLock::Busy) return met;
    const Own own = OwnOf(outFile.info);
    outFile = own.held != nullptr ? std::move(*own.held) : Held();
    if (own.held != nullptr) met.how = FileLock::Held;
    return met;
  }

  // Holds the lock file taken (again) in the folder held; none where no
  // regular file could be had at its name. The one held before stays held,
  // but for the oldest beyond a bound: a copy that opened it just before it
  // went meets this one there.
  void HoldLockFile(Held file) {
    if (held.file.fd.IsOpen()) held.formerFiles.push_back(std::move(held.file));
    std::erase_if(held.formerFiles, [](const Held& one) { return !one.fd.IsOpen(); });
    if (held.formerFiles.size() > kMostFormers) held.formerFiles.erase(held.formerFiles.begin());
    held.file = std::move(file);
    held.nameWithoutFile.Reset();
  }

  // Whether the folder is taken with its locks: only a folder held without
  // them (the registry store's) is held all the same.
  bool Locks() const { return taking == Taking::MadeAndLocked; }

  // Remembers what stands at the lock file's name when no lock file is held.
  void NoteNameWithoutFile() {
    held.nameWithoutFile = Descriptor(openat(held.folder.fd.Get(), kFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  }

  // What this copy holds now, or has held since earlier in the run, that a
  // descriptor of its shows as `what` (a folder, or a lock file): every
  // check asks here whether what it meets is its own, so that no lock of
  // its own is taken for another copy's. The very one it took comes first;
  // a folder also counts as its descriptor shows it now, as the kernel locks
  // it (a folder made again where one was removed below a FUSE mount).
  Own OwnOf(const struct stat& what) {
    const bool folder = S_ISDIR(what.st_mode);
    const auto examine = folder ? &FileAnswers::examineHeldFolder : &FileAnswers::examineHeldFile;
    Own own;
    const auto look = [&](Holding& holding, Held& one) {
      struct stat now;
      if (!own.asTaken && one.fd.IsOpen() && (folder || SameFile(one.info, what)) &&
          ExamineHeld(examine, one.fd.Get(), &now) == 0 && SameFile(now, what))
        own = {&holding, &one, SameFile(one.info, now), !folder || holding.folderLocked};
    };
    for (size_t place = 0; place <= former.size(); ++place) {
      Holding& holding = place < former.size() ? former[place] : held;
      look(holding, folder ? holding.folder : holding.file);
      for (Held& file : folder ? std::span<Held>() : std::span<Held>(holding.formerFiles)) look(holding, file);
    }
    return own;
  }

  // Whether another copy holds the lock of the folder at the path (reached,
  // a descriptor that may only name it): no lock of this take's, nor of
  // this copy's other take (`other`), explains its lock.
  bool AnotherCopyHolds(int reached, State* other) {
    const Descriptor readable = OpenForReading(reached);
    struct stat info;
    // Taken for a moment when none holds it: a copy starting in that moment
    // says that one runs.
    return readable.IsOpen() && TakeFlock(readable.Get()) == Try::Busy && fstat(readable.Get(), &info) == 0 &&
           !OwnOf(info).locked && (other == nullptr || !other->OwnOf(info).locked);
  }

  // Takes the folder again where nothing stood at its path (`now`, the path
  // walked again): made where it may be, as the account decided at the
  // take: MadeAgain, or what kept it from being taken. A folder that stands
  // there as it is made, and that this walk did not make (made meanwhile,
  // moved back), is judged as at the check; so is one this copy held that
  // was put in the place of the folder itself just made (any other, or one
  // in the place of a folder above it, was put there).
  Standing TakeAgain(const FolderWalk& now, State* other, std::string& outReason) {
    size_t start = 0;
    std::string below;
    if (!WhereToMakeAgain(walked, now, start, below, outReason)) return Standing::Lost;
    // Each name as the take found it: one of another spelling is another
    // folder (the folder renamed, say). Folders made again stand where the
    // ones that went stood.
    FolderWalk made = WalkPath(walked[start], below + "/", kEnterLast | kDecides | kAsWritten | kStayOnDisk | Making());
    WalkedFolder& there = made.Reached() ? made.folders.back() : made.at;
    const bool found = made.Reached()
                           ? !there.made
                           : made.stop == Stop::PutInPlace && start + made.folders.size() + 1 == walked.size() &&
                                 OwnOf(there.reached).asTaken;
    if (!found) return TakenAgain(HoldWalkedTo(made, start, outReason), outReason);
    if (!made.Reached()) made.folders.push_back(std::move(there));
    made.stop = Stop::None;
    made.folders.insert(made.folders.begin(), walked.begin(), walked.begin() + static_cast<ptrdiff_t>(start));
    return ConfirmAnotherFolder(made, other, outReason);
  }

  // What a take of the folder again tells: MadeAgain, or Shared where
  // another copy holds it, or NotMadeAgain where it cannot be had.
  static Standing TakenAgain(Outcome outcome, std::string& outReason) {
    if (outcome == Outcome::Held) return Standing::MadeAgain;
    if (outcome == Outcome::Failed) return Standing::NotMadeAgain;
    return WithReason(Standing::Shared, kTakenByAnotherCopy, outReason);
  }

  // Whether this take holds (or held) the folder of that status, or its walk
  // made it, as the account given.
  bool HoldsOrMade(const struct stat& folder, const std::optional<Acting>& as) {
    const auto madeIt = [&folder](const WalkedFolder& walk) { return walk.made && SameFile(walk.reached, folder); };
    return as == account && (OwnOf(folder).asTaken || std::any_of(walked.begin(), walked.end(), madeIt));
  }

  // Lets go of the former folders that were removed, and of the oldest beyond a bound.
  void ForgetRemovedFormers() {
    // A folder removed can never be put back, and no copy can open it: its
    // locks keep no one out any more.
    std::erase_if(former,
                  [](const Holding& holding) { return WhatBecameOf(holding.folder.fd.Get()) == Went::Removed; });
    // Where removed cannot be told from moved away (FUSE, NFS), the oldest go
    // beyond a bound, rather than a descriptor or two for each removal: one
    // of those put back is then another folder, which ends the saves.
    if (former.size() > kMostFormers) former.erase(former.begin(), former.end() - kMostFormers);
  }

  // Holds again a folder this copy held (`holding`: one of former, or the
  // one held), which stands at the path walked again now: PutBack, or what
  // its lock file tells.
  Standing HoldAgain(Holding& holding, FolderWalk& now, std::string& outReason) {
    // Its locks were held throughout, so no other copy can have used it; its
    // lock file is looked at as any held folder's. The folders of the path
    // are the ones just walked to it.
    if (&holding != &held) std::swap(held, holding);
    walked = std::move(now.folders);
    const Standing standing = ConfirmLockFile(outReason);
    return standing == Standing::Holds ? Standing::PutBack : standing;
  }

  // Confirm's part in the folder held: its lock file.
  Standing ConfirmLockFile(std::string& outReason) {
    if (!Locks()) return Standing::Holds;
    const std::string name = kFileName;
    WalkedFolder named;  // what stands at its name, told as met where it is not the file held
    named.name = name;
    const int namedError = Examined([&] { return LookAt(held.folder.fd.Get(), named) ? 0 : errno; });
    // Nothing at its name: the lock file was removed, or none was had.
    if (namedError == ENOENT) return TakeLockFileAgain(held.file.fd.IsOpen(), outReason);
    // A name is looked up with the right to enter the folder alone.
    if (namedError == EACCES) return WithReason(Standing::Lost, NotEnteredTold(walked.back()), outReason);
    if (namedError != 0)
      return WithReason(Standing::Lost, name + " cannot be examined: " + std::strerror(namedError), outReason);
    // What stood at its name: the lock file held (one that is gone, or that
    // shows another file now through FUSE, was removed), or where none could
    // be had (on a local disk), what stood there then.
    bool known = held.file.fd.IsOpen();
    if (known) {
      struct stat now;
      const int heldError = ExamineHeld(&FileAnswers::examineHeldFile, held.file.fd.Get(), &now);
      if (heldError == 0 && SameFile(held.file.info, now) && SameFile(held.file.info, named.atName))
        return Standing::Holds;
      if (heldError != 0 && !IsGone(heldError))
        return WithReason(Standing::Lost, name + " cannot be examined: " + std::strerror(heldError), outReason);
    } else {
      struct stat stood;
      known = held.nameWithoutFile.IsOpen() && fstat(held.nameWithoutFile.Get(), &stood) == 0;
      if (known && SameFile(named.atName, stood)) return Standing::Holds;
    }
    // Another file at its name: a lock file of this copy's put back there is
    // held again. Any other may have let in a copy that could not meet this
    // one's locks.
    const Own own = S_ISREG(named.atName.st_mode) ? OwnOf(named.atName) : Own();
    if (own.held != nullptr) {
      HoldLockFile(std::move(*own.held));
      return Standing::Holds;
    }
    return WithReason(Standing::Shared,
                      name + (known ? " was replaced by " + WhatStood(named) : " was made by another copy"), outReason);
  }

  // Takes the lock file where nothing stands at its name now: one held
  // before was removed, or none was had.
  Standing TakeLockFileAgain(bool wasHeld, std::string& outReason) {
    const std::string name = kFileName;
    Held file;
    const LockFileMet met = TakeLockFile(held.folder.fd.Get(), shared, file);
    switch (met.how) {
      case FileLock::Held:
        HoldLockFile(std::move(file));
        return Standing::Holds;
      case FileLock::Busy:
        outReason = name + (wasHeld ? " was removed and another copy holds it now" : " was made by another copy");
        return Standing::Shared;
      case FileLock::NotHad:
        if (!held.folderLocked || shared) break;
        // As at the start, the folder's own lock holds alone; what stands at
        // the name is watched from here.
        HoldLockFile(Held());
        NoteNameWithoutFile();
        return Standing::Holds;
      case FileLock::Forbidden:
        break;
    }
    return WithReason(Standing::Shared, LockFileTold(met, wasHeld), outReason);
  }

  // Confirm's part where another folder than the one held stands at the
  // path, walked again to it (now): one this copy held before, put back;
  // one this copy's other take holds or made; one another copy holds; one
  // on another disk; or another, never saved in.
  Standing ConfirmAnotherFolder(FolderWalk& now, State* other, std::string& outReason) {
    const WalkedFolder& there = now.Last();
    const Own own = OwnOf(there.reached);
    if (own.asTaken) return HoldAgain(*own.holding, now, outReason);
    if (other != nullptr && other->HoldsOrMade(there.reached, account))
      return TakenAgain(HoldWalkedTo(now, 0, outReason), outReason);
    // A copy started since made the folder again, or took the one put in
    // its place.
    if (AnotherCopyHolds(there.folder.Get(), other))
      return WithReason(Standing::Shared, kTakenByAnotherCopy, outReason);
    if (DiskLeftItsPath(walked, now, FirstChanged(walked, now)))
      return WithReason(Standing::Lost, kDiskLeft, outReason);
    // A folder restored from a backup, say: the player's own files, which
    // what this copy holds would write over.
    return WithReason(Standing::Replaced, WhatStood(there), outReason);
  }

  // Confirm's part where the path walked again (now) stops short of the
  // folder: nothing stands there (it is made and taken again), or something
  // that is no folder, or what stands there cannot be examined.
  Standing ConfirmWhereItStopped(const FolderWalk& now, State* other, std::string& outReason) {
    const size_t last = walked.size() - 1;
    const bool atItsName = now.folders.size() == last;
    if (now.error == ENOENT || now.error == ENOTDIR) {
      // Nothing stands at the path (the folder was removed or moved away,
      // or a folder of its path): it is made and taken again as at the start.
      if (!atItsName || !now.Named()) return TakeAgain(now, other, outReason);
      // A link that leads nowhere now (into a disk no longer mounted, say)
      // is not made through: the folder it led to may come back.
      if (now.at.IsLink() && now.error == ENOENT) return WithReason(Standing::Lost, Told(now), outReason);
      return WithReason(Standing::Replaced, WhatStood(now.at), outReason);
    }
    // What cannot be examined through a link put in the place of a folder
    // of the path (one that leads where this account may not look) is told
    // by that link.
    outReason = LinkInAFoldersPlace(walked, now);
    if (!outReason.empty()) return Standing::Lost;
    // So is a link put at its own name, where none stood, that leads where
    // this account may not look.
    if (atItsName && now.at.IsLink() && !walked[last].IsLink() && now.error == EACCES)
      return WithReason(Standing::Replaced, WhatStood(now.at), outReason);
    return WithReason(Standing::Lost, Told(now), outReason);
  }
};

bool UserFolderLock::IsSharedFileSystemType(int64_t type) {
  return std::ranges::find(kSharedFileSystemTypes, type) != std::end(kSharedFileSystemTypes);
}

UserFolderLock::UserFolderLock() : state_(std::make_unique<State>()) {}

UserFolderLock::~UserFolderLock() { Release(); }

const std::string& UserFolderLock::Path() const { return state_->path; }

bool UserFolderLock::OnItsThread() const { return pthread_equal(pthread_self(), state_->thread) != 0; }

bool UserFolderLock::HoldsLocked(const struct stat& folder) { return state_->OwnOf(folder).locked; }

const Acting* UserFolderLock::ActsAs() const { return state_->account ? &*state_->account : nullptr; }

const std::vector<WalkedFolder>& UserFolderLock::HeldPath() const {
  static const std::vector<WalkedFolder> none;
  return state_->held.folder.fd.IsOpen() ? state_->walked : none;
}

UserFolderLock::Outcome UserFolderLock::Acquire(const std::string& folder, std::string& outReason, Taking taking) {
  Release();
  *state_ = State();  // nothing decided by a folder taken before carries over
  State& state = *state_;
  state.path = folder;
  state.taking = taking;
  state.thread = pthread_self();
  // The user folder's path is always made absolute.
  if (folder.empty() || folder[0] != '/') return WithReason(Outcome::Failed, std::strerror(EINVAL), outReason);
  return state.TakeBelow(Root(), folder.substr(1) + "/", outReason);
}

void UserFolderLock::Release() {
  StopGuardingSaves(*this);
  // Every folder held is let go of. Closing the only descriptors drops the
  // locks. The lock file stays: a copy that opened it just before its
  // removal would lock a file no later copy sees.
  state_->walked.clear();
  state_->held = Holding();
  state_->former.clear();
}

UserFolderLock::Standing UserFolderLock::Confirm(std::string& outReason, const UserFolderLock* other) {
  State& state = *state_;
  outReason.clear();
  state.ForgetRemovedFormers();
  if (!state.held.folder.fd.IsOpen()) return WithReason(Standing::Lost, "it is not held", outReason);
  struct stat held;
  const int heldError = ExamineHeld(&FileAnswers::examineHeldFolder, state.held.folder.fd.Get(), &held);
  if (heldError != 0 && !IsGone(heldError))
    return WithReason(Standing::Lost, std::string("the folder held cannot be examined: ") + std::strerror(heldError),
                      outReason);
  // The path walked again from the root, as it was walked when the folder
  // was taken, by the account it was taken as.
  const ActingScope acting(state.account ? &*state.account : nullptr);
  if (!acting.Refused().empty()) return WithReason(Standing::Lost, acting.Refused(), outReason);
  const struct stat& taken = state.held.folder.info;
  const auto isHeld = [&](const FolderWalk& walk) {
    return walk.Reached() && heldError == 0 && SameFile(taken, held) && SameFile(taken, walk.Last().reached);
  };
  FolderWalk now = WalkAgain(state.walked, kLastFolderOnly);
  if (isHeld(now)) return state.ConfirmLockFile(outReason);
  // Walked in one step to another folder: what changed is told name by name.
  if (now.Reached() && now.folders.size() != state.walked.size()) now = WalkAgain(state.walked);
  // The folder itself is the root: nothing else can stand there.
  if (now.Reached() && (isHeld(now) || state.walked.size() == 1)) return state.ConfirmLockFile(outReason);
  State* const otherState = other != nullptr ? other->state_.get() : nullptr;
  if (!now.Reached()) return state.ConfirmWhereItStopped(now, otherState, outReason);
  return state.ConfirmAnotherFolder(now, otherState, outReason);
}

}  // namespace platform
