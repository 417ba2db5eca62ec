#pragma once
// How the readers and writers of files reach the folder a file lies in, and
// as whom: a file of the player's in the user folder from the folder a lock
// holds, as the account the lock decided on.

#include <optional>
#include <string>

#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {

// Whom the thread acts as for the path: for a file of the player's the
// account the user folder's lock decided on (see UserFolderLock::ActsAs):
// one in the user folder, or in the registry store's place where that lies
// in the account's folders. Null, the process itself, for any other, and in
// a run that never acts as another.
const Acting* AccountFor(const std::string& onDisk);

// Whether the path lies in the user folder (or is the folder): its folders
// are the program's to make, wherever a save finds them missing.
bool LiesInUserFolder(const std::string& path);

// The folder part of a pattern or path ("Profiles/*.profile"), as a path of
// that folder ending in "/": "" (the working folder) where it names none.
std::string FolderOf(const std::string& path);

// The one way to a file: while one lives, the thread acts as
// AccountFor(onDisk), once for all the work (the check before a save
// included), and Reach walks to the folder the file lies in, with the flags
// of WalkPath: the name left is the file's. A path in the user folder of a
// run whose saves a lock guards is walked from the folder the lock holds,
// which the check before the work has just found at its path (outHeld says
// so); any other from the root, or from the working directory for a
// relative path. Where the account's identity cannot be taken, or the
// thread is not the one that took the user folder, the walk stops at once,
// saying so.
class FileAccess {
 public:
  explicit FileAccess(const std::string& onDisk);
  // The check before a write (MayWriteInUserFolder), done as the file's
  // account; where it takes the folder again as another account, the work
  // goes on as that one. False, with the reason, where the work may not go
  // on.
  bool MayWrite(std::string* outReason);
  // Empty, or why the work may not be done as the file's account.
  const std::string& Refused() const;
  FolderWalk Reach(unsigned flags, bool* outHeld = nullptr) const;

 private:
  void ActAs(const Acting* account);

  std::string onDisk_;
  bool inUserFolder_ = false;
  std::string below_;    // the names below the user folder, where it lies there
  std::string refused_;  // not the folder's thread
  std::optional<Acting> account_;
  std::optional<ActingScope> acting_;
};

}  // namespace platform
