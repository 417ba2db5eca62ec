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
#include <memory>
#include <string>
#include <vector>

struct stat;

namespace platform {

struct WalkedFolder;
struct Acting;

class UserFolderLock {
 public:
  enum class Outcome {
    Held,    // this process holds the folder
    Busy,    // another process holds it
    Failed,  // the folder, or the lock file it needs, cannot be made, opened or locked (reason given)
  };

  // What the check before a save found (Confirm).
  enum class Standing {
    Holds,         // the folder at the path is the one held, and so is its lock file
    MadeAgain,     // nothing stood at the path: the folder was made there again and both its locks taken
    PutBack,       // a folder this copy held earlier in the run, and holds still, stands at the path again: it is held
    Replaced,      // something else stands at the path (reason: what), which is never saved in
    Shared,        // another copy may have used the folder since (reason: how that shows)
    NotMadeAgain,  // nothing stood at the path, and the folder cannot be made again there (reason: why)
    Lost,          // the folder cannot be known to be the one held (reason: why)
  };

  // The lock file: made when missing and never written. Only a regular
  // file serves; whatever else stands at the name is left alone, and on a
  // local disk changes nothing.
  static constexpr const char* kFileName = "Novaliths.lock";

  // Whether a file system type, as fstatfs reports it, is one other machines
  // share: NFS, SMB/CIFS, FUSE, AFS, Ceph, 9P, Coda, NCP, Lustre, GPFS, and
  // the cluster file systems GFS2 and OCFS2.
  static bool IsSharedFileSystemType(int64_t type);

  UserFolderLock();
  ~UserFolderLock();
  UserFolderLock(const UserFolderLock&) = delete;
  UserFolderLock& operator=(const UserFolderLock&) = delete;

  // What a take does besides holding the folder: the user folder is made
  // where missing and locked; the registry store's folder, which copies of
  // other user folders share, is made and held without locks; a run that
  // keeps out of the user folder makes nothing.
  enum class Taking { MadeAndLocked, Made, Found };

  // Takes the folder as `taking` says: made where missing, locked without
  // waiting. On Failed, outReason says why, as a line tells it. A run as
  // root decides here whom it acts as in the folder (see ActsAs).
  Outcome Acquire(const std::string& folder, std::string& outReason, Taking taking = Taking::MadeAndLocked);
  // Lets the folder go (also done by the destructor), and guards no save
  // any more (see GuardSaves in UserFolder.h).
  void Release();

  // Whether the lock still holds the folder at its path, asked before a
  // save. The folders of the path are walked again as they were walked
  // when the folder was taken, and what stands at each name now is
  // compared with what stood there then. What this copy holds or held this
  // run is its own wherever met, and its locks are no other copy's:
  // - the folder held, reached through links or not, its lock file too:
  //   Holds. A lock file removed since it was taken is made and taken again
  //   first (every copy makes the file and none removes it, so no other
  //   copy can have used the folder); one it held, back at its name, is held;
  // - nothing: the folder was removed or moved away. Where the folder it was
  //   in still stands where it stood (or was removed too, and is made again
  //   with it), it is made again there, as the account decided at the
  //   take, and both its locks taken: MadeAgain (Shared where another copy
  //   made it first; NotMadeAgain where that account cannot make it). Where
  //   the path was a link, now leads onto another disk, or a folder of it
  //   was moved away, nothing is made: Lost;
  // - a folder this copy held earlier in the run (moved away, then put back,
  //   also as it is made again): held again, PutBack;
  // - a folder on another disk than the one held (the disk it was, or one
  //   of its path, no longer at its path): Lost;
  // - a folder this copy's other take (`other`: the user folder's, or the
  //   registry store's folder's) holds, or made, as the account this one
  //   acts as: this copy's own, taken as made again;
  // - anything else: Replaced, never saved in.
  // A lock file replaced by another file (or made where none could be had)
  // may have let in a copy that saved since: Shared. A held folder or file
  // that is gone (NFS: stale; FUSE: removed from the disk below) is judged
  // by what stands at its path or name; what cannot be examined for another
  // reason cannot be known to be held: Lost.
  Standing Confirm(std::string& outReason, const UserFolderLock* other = nullptr);

  // The folders of the path as the walk that took the folder held opened
  // them, from the root to the folder held (none where none is held): the
  // saves that Confirm lets go on walk from the last, not through its path,
  // and their lines name the last link among them.
  const std::vector<WalkedFolder>& HeldPath() const;
  // Whom the run acts as in the player's files: the folder's owner, for a
  // run as root in another account's folder (null: as itself). Decided once,
  // by the walk that takes the folder, on the folders it holds: the owner of
  // the deepest folder of the path that stood already, where the path
  // walked again as that owner reaches that very folder (else the account
  // decided before it stands, and the folder is not taken). A folder made
  // again or put back is worked in as that same account.
  const Acting* ActsAs() const;
  // The folder's path as its take found it on the disk, held or not: the
  // names its walk met as the disk spells them, the rest as given.
  const std::string& Path() const;
  // Whether the calling thread is the one that took the folder: the
  // player's files are worked on by that thread alone.
  bool OnItsThread() const;
  // Whether this take holds the folder of that status with its lock, as it
  // is or one it held earlier in the run and holds still.
  bool HoldsLocked(const struct stat& folder);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
