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
// disk one that cannot be had changes nothing.
#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace platform {

class UserFolderLock {
 public:
  enum class Outcome {
    Held,    // this process holds the folder
    Busy,    // another process holds it
    Failed,  // the folder, or the lock file it needs, cannot be made, opened or locked (reason given)
  };

  // The lock file: made when missing and never written. Only a regular
  // file serves; whatever else stands at the name is left alone, and on a
  // local disk changes nothing.
  static constexpr const char* kFileName = "Novaliths.lock";

  // What the lock asks of the file system the folder lies on.
  struct FileSystemAnswers {
    // Whether the folder open at the descriptor lies on a file system other
    // machines share, where its lock holds for this machine only.
    bool (*isShared)(int folderDescriptor);
    // Takes a write record lock of the whole file open at the descriptor
    // without waiting: 0, or the error the file system refused it with.
    int (*takeRecordLock)(int fileDescriptor);
    // Examines the lock file held open at the descriptor (fstat): 0, or the
    // error the file system answered with (NFS: ESTALE once the file was
    // removed from another machine).
    int (*examineHeldFile)(int fileDescriptor, struct stat* outInfo);
  };
  // Tests answer in place of the system; null answers, or a null member,
  // ask the system again.
  static void SetFileSystemAnswers(const FileSystemAnswers* answers);
  // Whether a file system type, as fstatfs reports it, is one other machines
  // share: NFS, SMB/CIFS, FUSE, AFS, Ceph, 9P, Coda, NCP, Lustre, GPFS, and
  // the cluster file systems GFS2 and OCFS2.
  static bool IsSharedFileSystemType(int64_t type);

  UserFolderLock() = default;
  ~UserFolderLock();
  UserFolderLock(const UserFolderLock&) = delete;
  UserFolderLock& operator=(const UserFolderLock&) = delete;

  // Creates the folder when missing and takes the lock without waiting.
  // On Failed, outReason holds the system's reason.
  Outcome Acquire(const std::string& folder, std::string& outReason);
  // Lets the folder go (also done by the destructor).
  void Release();

  // Whether the lock still holds the folder, asked before a save. A lock
  // file removed since it was taken is made and taken again: no other copy
  // can have used the folder meanwhile, since every copy makes the file and
  // none removes it. One replaced by another file may have let a copy in
  // that saved since: false, with the reason, as when the file cannot be
  // taken again where the folder's own lock does not hold alone. A held file
  // that can no longer be examined counts as removed: taken again when
  // nothing stands at its name, and false when something does.
  bool Confirm(std::string& outReason);
  // From here until it is released, every save of the player's files first
  // asks this lock to confirm (see MaySavePlayersFiles).
  void GuardSaves();
  // Whether a lock guards the saves, and what it answers (true when none does).
  static bool SavesAreGuarded();
  static bool ConfirmGuard(std::string& outReason);

 private:
  std::string folder_;
  bool shared_ = false;
  int folderFd_ = -1;
  int fileFd_ = -1;
  // Lock files taken before the one at the name now: a copy that opened one
  // just before it was removed still meets this one there.
  std::vector<int> formerFileFds_;
};

}  // namespace platform
