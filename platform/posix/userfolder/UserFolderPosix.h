#pragma once
// How the readers and writers of files reach the folder a file lies in, and
// as whom: a file of the player's in the user folder from the folder a lock
// holds, as the account the lock decided on.

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {

// Whether the path lies in the user folder (or is the folder): its folders
// are the program's to make, wherever a save finds them missing.
bool LiesInUserFolder(const std::string& path);

// The one way to a file: while one lives, the thread acts as the file's
// account, once for all the work (the check before a save included): for a file
// of the player's in the user folder the account the folder's lock decided on
// (see UserFolderLock::ActsAs), in the registry store's place the owner of the
// folder the store lies in, decided once the same way, and elsewhere the
// process itself. Reach walks to the folder the file lies in, with the flags of
// WalkPath: the name left is the file's; in the user folder from the folder the
// guarding lock holds, which the check before the work has just found at its
// path (outHeld says so), or in a run kept out from the root by the name its
// take found, as written; elsewhere from the root, or the working directory for
// a relative path. Where the account's identity cannot be taken, or the thread
// is not the one that took the user folder, the walk stops at once.
class FileAccess {
 public:
  explicit FileAccess(const std::string& onDisk);
  // The check before a write (MayWriteInUserFolder), done as the file's
  // account. False, with the reason, where the work may not go on.
  bool MayWrite(std::string* outReason);
  // The path worked on: one in the user folder in the folder's own spelling.
  const std::string& Path() const { return onDisk_; }
  // Empty, or why the work may not be done as the file's account.
  const std::string& Refused() const;
  // Whether the work cannot reach the file's folder at all: the file's
  // account's identity cannot be taken (not so for the thread it is asked
  // on), or the walk stopped at the user folder or above it.
  bool OutOfReach(const FolderWalk& walk) const;
  FolderWalk Reach(unsigned flags, bool* outHeld = nullptr) const;
  // Why a walk Reach made stopped short, as the line for the player tells
  // it (see Told), or why the work was refused.
  std::string Why(const FolderWalk& walk) const;
  // The file's path as a walk Reach made found it, each name as the disk
  // spells it (found ignoring case); as written where it stopped short.
  std::string Spelled(const FolderWalk& walk) const;

 private:
  std::string onDisk_;
  bool inUserFolder_ = false;
  std::string below_;    // the names below the user folder, where it lies there
  std::string refused_;  // not the folder's thread
  std::optional<ActingScope> acting_;
};

}  // namespace platform
