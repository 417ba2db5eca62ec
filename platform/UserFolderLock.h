#pragma once
// One copy of the program uses a user folder at a time: two copies would
// save over each other's results and write one log. The lock is an advisory
// lock on the folder itself, which the system lets go of however its holder
// ends, and which nothing standing in the folder can stop or fake: a file
// left behind by a killed copy, or by a run as another user, never matters.
//
// Every copy also locks a lock file in the folder: a copy on a file
// server's own disk and one through a network mount of the folder, or one
// that may not read the folder and one that may, meet only there. On a
// network file system it takes the lock that the file system carries to the
// file's server; on a local disk also the kinds a server or a mount that
// forwards locks takes there for its clients. Where the folder lies on a
// file system other machines share (its lock holds for this machine only),
// or cannot be opened for reading, the lock file must be had; on a local
// disk one that no lock can be taken on changes nothing. A lock file that
// is there but cannot be opened at all may be held by a copy of another
// account through a mount: the folder cannot be locked then.
#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace platform {

struct WalkedFolder;
struct FolderWalk;

class UserFolderLock {
 public:
  enum class Outcome {
    Held,    // this process holds the folder
    Busy,    // another process holds it
    Failed,  // the folder, or the lock file it needs, cannot be made, opened or locked (reason given)
  };

  // What the check before a save found (Confirm).
  enum class Standing {
    Holds,      // the folder at the path is the one held, and so is its lock file
    MadeAgain,  // nothing stood at the path: the folder was made there again and both its locks taken
    PutBack,    // a folder this copy held earlier in the run, and holds still, stands at the path again: it is held
    Replaced,   // something else stands at the path (reason: what), which is never saved in
    Shared,     // another copy may have used the folder since (reason: how that shows)
    Lost,       // the folder cannot be made again, or known to be the one held (reason: why)
  };

  // The lock file: made when missing and never written. Only a regular
  // file serves; whatever else stands at the name is left alone, and on a
  // local disk changes nothing.
  static constexpr const char* kFileName = "Novaliths.lock";

  // What the lock asks of the file system the folder lies on.
  struct FileSystemAnswers {
    // Whether the folder open at the descriptor lies on a file system other
    // machines share, where its lock holds for this machine only.
    bool (*isShared)(int folderDescriptor) = nullptr;
    // Takes a record lock of the type (F_WRLCK, or F_RDLCK for a file open
    // for reading only) on the whole file open at the descriptor without
    // waiting: 0, or the error the file system refused it with.
    int (*takeRecordLock)(int fileDescriptor, short type) = nullptr;
    // Examines the lock file held open at the descriptor (fstat): 0, or the
    // error the file system answered with (NFS: ESTALE once the file was
    // removed from another machine; FUSE: ENOENT once it was removed from
    // the disk below the mount).
    int (*examineHeldFile)(int fileDescriptor, struct stat* outInfo) = nullptr;
    // The same for the folder held open at the descriptor.
    int (*examineHeldFolder)(int folderDescriptor, struct stat* outInfo) = nullptr;
  };
  // Tests answer in place of the system; null answers, or a null member
  // (a member left out), ask the system again.
  static void SetFileSystemAnswers(const FileSystemAnswers* answers);
  // Whether a file system type, as fstatfs reports it, is one other machines
  // share: NFS, SMB/CIFS, FUSE, AFS, Ceph, 9P, Coda, NCP, Lustre, GPFS, and
  // the cluster file systems GFS2 and OCFS2.
  static bool IsSharedFileSystemType(int64_t type);

  UserFolderLock();
  ~UserFolderLock();
  UserFolderLock(const UserFolderLock&) = delete;
  UserFolderLock& operator=(const UserFolderLock&) = delete;

  // Creates the folder when missing and takes the lock without waiting.
  // On Failed, outReason holds the system's reason.
  Outcome Acquire(const std::string& folder, std::string& outReason);
  // Lets the folder go (also done by the destructor), and guards no save
  // any more (see GuardSaves in UserFolder.h).
  void Release();

  // Whether the lock still holds the folder at its path, asked before a
  // save. The folders of the path are walked again as they were walked
  // when the folder was taken, and what stands at each name now is
  // compared with what stood there then:
  // - the folder held, reached through links or not, its lock file too:
  //   Holds. A lock file removed since it was taken is made and taken again
  //   first (every copy makes the file and none removes it, so no other
  //   copy can have used the folder);
  // - nothing: the folder was removed or moved away. Where the folder it was
  //   in still stands where it stood (or was removed too, and is made again
  //   with it), it is made again there and both its locks taken: MadeAgain
  //   (Shared where another copy made it first). Where the path was a link,
  //   now leads onto another disk, or a folder of it was moved away, nothing
  //   is made: Lost;
  // - a folder this copy held earlier in the run and never let go of (moved
  //   away, then put back): held again, PutBack;
  // - a folder on another disk than the one held (the disk it was, or one
  //   of its path, no longer at its path): Lost;
  // - anything else: Replaced, never saved in.
  // A lock file replaced by another file (or made where none could be had)
  // may have let in a copy that saved since: Shared. A held folder or file
  // that is gone (NFS: stale; FUSE: removed from the disk below) is judged
  // by what stands at its path or name; what cannot be examined for another
  // reason cannot be known to be held: Lost.
  Standing Confirm(std::string& outReason);

  // The folder held, as the walk that took it reached it (a descriptor of
  // its own, which is unopened when none is held): the saves that Confirm
  // lets go on walk from it, not through its path.
  WalkedFolder HeldFolder() const;
  // The folder's path as it was taken.
  const std::string& Path() const { return path_; }

 private:
  // A descriptor the lock keeps open, with the device and inode of what it
  // opened: a file system that finds files by their path (FUSE) shows
  // through a descriptor whatever stands at that path now.
  struct Opened {
    int fd = -1;
    uint64_t device = 0;
    uint64_t inode = 0;
  };
  // A folder held, with its lock file.
  struct Holding {
    Opened folder;              // locked, or only named where it cannot be read
    bool folderLocked = false;  // the folder's own lock is held
    Opened file;                // its lock file; -1 where none could be had
    // Where no lock file is held: what stood at its name, held open only to
    // be known again (its inode is not reused while it is open); -1: nothing.
    int nameFd = -1;
    // Its lock files removed and taken again: a copy that opened one just
    // before its removal still meets this one there.
    std::vector<int> formerFileFds;
  };
  static Opened Record(int fd, const struct stat& info);
  static bool Names(const Opened& opened, const struct stat& info);
  static void Close(Holding& holding);

  // Makes the folder that `below` names under the folder `from` (the one of
  // the path at the place `keep` in walked_, or the root) and the folders
  // between when missing, and takes its locks. The folders walked from the
  // root to it become walked_.
  Outcome TakeBelow(WalkedFolder from, size_t keep, const std::string& below, std::string& outReason);
  // Keeps the folder held among the former ones, with its locks, and takes
  // the one at the path (nothing stood there: it is made, where it may be):
  // MadeAgain, or what kept it from being taken. `now` is the path walked
  // again.
  Standing TakeAgain(const FolderWalk& now, std::string& outReason);
  // Lets go of the former folders that were removed (they cannot be put
  // back), and of the oldest beyond a bound.
  void ForgetRemovedFormers();
  // Holds again the former folder of that place in former_, which stands at
  // the path walked again now: PutBack, or what its lock file tells.
  Standing HoldAgain(size_t former, FolderWalk& now, std::string& outReason);
  // The place in former_ of the folder this copy held earlier in the run
  // that stands at the path (its status there); former_.size(): none.
  size_t FormerAt(const struct stat& there) const;
  // Whether this copy holds the lock of the folder open at the descriptor
  // through another descriptor of it.
  bool HoldsFolderLockOn(int fd) const;
  // Whether another copy holds the lock of the folder at the path (reached,
  // a descriptor that may only name it).
  bool AnotherCopyHolds(int reached) const;
  // Confirm's part in the folder held: its lock file.
  Standing ConfirmLockFile(std::string& outReason);
  // Takes the lock file where nothing stands at its name now: one held
  // before was removed, or none was had.
  Standing TakeLockFileAgain(bool wasHeld, std::string& outReason);
  // Remembers what stands at the lock file's name when no lock file is held.
  void NoteNameWithoutFile();

  std::string path_;
  // The root, every folder of the path and the folder itself, as the walk
  // that took it opened them, each held open: what stands at each name
  // later is compared with them.
  std::vector<WalkedFolder> walked_;
  bool shared_ = false;
  Holding held_;
  // Folders held before the one at the path now, kept with their locks: a
  // copy that opened one just before it was moved away still meets this one
  // there, and one put back is this copy's still.
  std::vector<Holding> former_;
};

}  // namespace platform
