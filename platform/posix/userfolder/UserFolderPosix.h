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

// Walks to the folder a file of the path lies in, with the flags of
// WalkPath: the name left is the file's. A path in the user folder of a run
// whose saves a lock guards is walked from the folder the lock holds, which
// the caller's check before the write has just found at its path (outHeld
// says so); any other from the root, or from the working directory for a
// relative path. The caller acts as AccountFor(onDisk) for as long as it
// works in what the walk reached.
FolderWalk Reach(const std::string& onDisk, unsigned flags, bool* outHeld = nullptr);

// The one way to a file: Reach as AccountFor(onDisk), and acting so for as
// long as it lives. Where that identity cannot be taken, the walk stops at
// once, saying so.
struct Reached {
  Reached(const std::string& onDisk, unsigned flags);
  ActingScope acting;
  FolderWalk walk;
};

}  // namespace platform
