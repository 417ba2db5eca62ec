#pragma once
// How the readers and writers of files reach the folder a file lies in, and
// as whom: a file of the player's in the user folder from the folder a lock
// holds, as the account the lock decided on.

#include <string>

#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {

// Whom the thread acts as for the path: for a file of the player's (in the
// user folder, or the registry store's folder) the account the lock that
// guards the saves decided on (see UserFolderLock::ActsAs); null, the
// process itself, for any other.
const Acting* AccountFor(const std::string& onDisk);

// Whether the path lies in the user folder (or is the folder): its folders
// are the program's to make, wherever a save finds them missing.
bool LiesInUserFolder(const std::string& path);

// The one way to a file: while one lives, the thread acts as
// AccountFor(onDisk), once for every step of the work (the check before a
// save included), and Reach walks to the folder the file lies in, with the
// flags of WalkPath: the name left is the file's. A path in the user folder
// of a run whose saves a lock guards is walked from the folder the lock
// holds, which the check before the work has just found at its path
// (outHeld says so); any other from the root, or from the working directory
// for a relative path. Where the account's identity cannot be taken, the
// walk stops at once, saying so.
class FileAccess {
 public:
  explicit FileAccess(const std::string& onDisk) : onDisk_(onDisk), acting_(AccountFor(onDisk)) {}
  // Empty, or why the work may not be done as the file's account.
  const std::string& Refused() const { return acting_.Refused(); }
  FolderWalk Reach(unsigned flags, bool* outHeld = nullptr) const;

 private:
  std::string onDisk_;
  ActingScope acting_;
};

}  // namespace platform
