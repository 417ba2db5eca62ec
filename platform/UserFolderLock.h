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

  // Answers whether the folder open at the descriptor lies on a file system
  // other machines share, where its lock holds for this machine only.
  using SharedFileSystemQuery = bool (*)(int folderDescriptor);
  // Tests answer the query in place of the system; null asks the system again.
  static void SetSharedFileSystemQuery(SharedFileSystemQuery query);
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

 private:
  int folderFd_ = -1;
  int fileFd_ = -1;
};

}  // namespace platform
