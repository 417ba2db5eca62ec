#pragma once
// The player's own files (settings, GUI layout, logs, profiles, high scores)
// live in one user folder, so they survive a rebuilt or deleted run folder.
// Read-only game data stays relative to the working directory.
#include <string>
#include <string_view>

namespace platform {

// The player's home folder: HOME when set, else the account's home in the
// password database; empty when there is none.
std::string HomeFolder();

// The user folder: VYRE_USER_DIR when set, else $XDG_DATA_HOME/Novaliths,
// else <home>/.local/share/Novaliths, in the form of AsWritten; while a lock
// guards the saves (see GuardSaves), in the spelling its take found on the
// disk, held or not (see UserFolderLock::Path), so every path built from
// it and every line naming one has one spelling. Empty when no home can be
// found: the working directory is never taken in its place. The
// environment is read at every call.
std::string UserFolder();

// The folder VYRE_USER_DIR names (in the same form), empty when it is not set.
std::string NamedUserFolder();

// The path made absolute, with every run of slashes one and without "."
// components, as it is written: nothing is looked up. A ".." stays: after
// a link it leads where the link's folder's parent is, which only the
// system can tell.
std::string AsWritten(std::string_view path);

// Where a player's file is written: its place in the user folder, each of
// its names as the disk spells it, found as the run works there (see
// UserFolderLock::ActsAs). The user folder and the folders the path names
// are created here. An absolute path names its own place and is returned
// as PathOnDisk gives it, creating nothing. Empty when there is no user
// folder.
std::string UserWritePath(std::string_view relativePath);

// Where a player's file is read: the user folder's copy when anything
// stands at its name (also what cannot be read, which its read then says),
// else the working directory's. Creates nothing. The defaults are built
// in: no run folder holds such a file.
std::string UserReadPath(std::string_view relativePath);

// A run that could not take the user folder for itself (see UserFolderLock)
// keeps out of it for the rest of the process: another copy may be saving
// there, and a save of ours would put back what it read at its start. From
// here on every write, removal, move and new folder under the user folder
// and every write of the registry store is refused, as a failure.
void KeepOutOfUserFolder();
// True once this run keeps out of the user folder.
bool KeepsOutOfUserFolder();
// True once this run keeps out of the registry store's folder, or of the
// user folder: the store is saved no more, as a line said once.
bool KeepsOutOfRegistryStore();

class UserFolderLock;
// From here on every save of the player's files first asks the lock the run
// holds whether it still holds the user folder at its path (see
// UserFolderLock::Confirm), told as a line says it; a save or a read on any
// thread but the one that took the folder is refused. The registry store's
// folder, where it lies apart, is taken here as the user folder was, without
// locks, and guarded the same way. The player's files are worked on as the
// account each take decided on (see UserFolderLock::ActsAs), also by a run
// that keeps out of the folder.
void GuardSaves(UserFolderLock& lock);
// The lock guards no save any more, if it did, and the registry store's
// folder is let go.
void StopGuardingSaves(const UserFolderLock& lock);

}  // namespace platform
