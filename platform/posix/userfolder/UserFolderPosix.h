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

struct Guarded;

// Whether this copy holds the folder of that status with its lock (see
// UserFolderLock::HoldsLocked), which keeps every other copy out.
bool LockedByThisCopy(const struct stat& folder);

// The one way to a file: while one lives, the thread acts as the file's
// account, once for all the work (the check before a save included): for a file
// of the player's in a guarded folder (the user folder, or the registry store's
// folder: see GuardSaves) the account its take decided on (see
// UserFolderLock::ActsAs), and elsewhere the process itself. Reach walks to the
// folder the file lies in, with the flags of WalkPath: the name left is the
// file's; in a guarded folder from the folder its take holds, which the check
// before the work has just found at its path (outHeld says so), or in a run
// kept out from the root by the name its take found, as written; elsewhere from
// the root, or the working directory for a relative path. Where the account's
// identity cannot be taken, or the thread is not the one that took the user
// folder, the walk stops at once.
class FileAccess {
 public:
  explicit FileAccess(const std::string& onDisk);
  // The check before a write in a guarded folder (the store's is saved only
  // while the user folder is held too), done as the file's account: false,
  // with the reason, where the work may not go on. The run keeps out of a
  // folder no longer held from then on, and says so once.
  bool MayWrite(std::string* outReason);
  // How many times the check took the file's guarded folder again (made
  // again, or put back): a save that its going cut short may be made once
  // more in the folder held now.
  int TimesTakenAgain() const;
  // Whether the folders of the file's path are the program's to make,
  // wherever a save finds them missing: the player's files'.
  bool MakesFolders() const { return makesFolders_; }
  // The path worked on: one in a guarded folder in the folder's own spelling.
  const std::string& Path() const { return onDisk_; }
  // Empty, or why the work may not be done as the file's account.
  const std::string& Refused() const;
  // Whether a run that keeps out of the file's guarded folder cannot reach
  // it at all, as its take said once: the file's account's identity cannot
  // be taken (not so for the thread it is asked on), or the walk stopped at
  // the folder or above it.
  bool OutOfReach(const FolderWalk& walk) const;
  FolderWalk Reach(unsigned flags, bool* outHeld = nullptr) const;
  // Why the work failed, as the line for the player tells it (see Told):
  // where a walk Reach made stopped short, or, where it reached, what befell
  // the work there; or why the work was refused.
  std::string Why(const FolderWalk& walk, const std::string& atTheEnd = std::string()) const;
  // The file's path as a walk Reach made found it, each name as the disk
  // spells it (found ignoring case); as written where it stopped short.
  std::string Spelled(const FolderWalk& walk) const;

 private:
  std::string onDisk_;
  Guarded* guard_ = nullptr;  // the guarded folder it lies in
  std::string folder_;        // that folder's path, as its take spelled it
  std::string below_;         // the names below that folder
  bool makesFolders_ = false;
  std::string refused_;  // not the folder's thread
  std::optional<ActingScope> acting_;
};

}  // namespace platform
