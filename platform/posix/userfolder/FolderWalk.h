#pragma once
// The one walk of a path in this code. It starts in a folder held open and
// opens each folder through the descriptor of the one before, so whatever
// is put at a path afterwards (another folder swapped in, a link, the
// folder moved away) never receives a write meant for the folder walked.
// Links are followed here alone, one name at a time and under one rule,
// and the walk hands back each folder it opened with what stood at its
// name, so that what stands there later is compared with what was walked,
// never looked up a second way. It acts as the thread acts: the caller's
// ActingScope decides as whom.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/Descriptor.h"

namespace platform {

// How a walk goes; the flags combine.
// A link at the last name is followed: the name handed back is the one at its end.
inline constexpr unsigned kFollowLast = 1u << 0;
// A folder missing on the way is made.
inline constexpr unsigned kMakeFolders = 1u << 1;
// Where folders went, the ones made again stand where they stood: no link
// is followed, and no folder of another disk than the start's entered.
inline constexpr unsigned kStayOnDisk = 1u << 2;
// Each name as written; else a folder's name missing is found ignoring case
// (the last name is left as written, unless kFollowLast finds it: see
// NameInFolder).
inline constexpr unsigned kAsWritten = 1u << 3;
// Only the folder reached is wanted, not the ones on the way: a path that
// holds no link is walked by the system in one step, which reaches just the
// folder the walk would, and any other name by name. Such a walk's folders
// are its start and its end alone, never to be walked again.
inline constexpr unsigned kLastFolderOnly = 1u << 4;

// One folder of a path as a walk found it.
struct WalkedFolder {
  std::string shown;        // its path, as lines name it
  std::string name;         // its name in the folder before it; empty where the walk started
  struct stat atName {};    // what stood at that name (a link is not followed)
  SharedDescriptor folder;  // the folder it led to (O_PATH): its inode is not given to another while it is held
  struct stat reached {};   // that folder's status
  uint64_t disk = 0;        // the mount it lies on
  int error = 0;            // where no descriptor of it could be had, the system's error

  bool IsLink() const { return S_ISLNK(atName.st_mode); }
};

// What a walk found.
struct FolderWalk {
  std::vector<WalkedFolder> folders;  // where it started, then each folder it opened, in order
  std::string name;                   // the name left in the last folder ("" for a path that ends in "/")
  bool throughLink = false;           // kFollowLast: the name was a link, followed to its end
  WalkedFolder end;                   // then the folder the name at its end lies in
  struct stat atEnd {};               // kFollowLast: what stands at the name handed back (st_mode 0: nothing)
  // Where it stopped short (error != 0), and what stood there.
  int error = 0;            // ENOENT: nothing a folder is reached through
  std::string stoppedAt;    // the folder it could not open or make, as the disk spells it
  std::string why;          // the system's words, or what stands in the folder's place
  bool named = false;       // something stood at that name (a link that leads nowhere, a file)
  struct stat atName {};    // what, a link not followed
  bool othersLink = false;  // a link of a third account's that leads elsewhere than to that account's

  bool Reached() const { return error == 0 && !folders.empty(); }
  const WalkedFolder& Last() const { return folders.back(); }
  int Folder() const { return folders.back().folder.Get(); }
  // The folder the name handed back lies in.
  const WalkedFolder& EndFolder() const { return throughLink ? end : Last(); }
};

// Where a walk starts: the open folder, which lines name `shown`; one not
// open keeps errno as the error.
WalkedFolder StartAt(Descriptor folder, const std::string& shown);
// The root, where a walk of an absolute path starts.
WalkedFolder Root();

// Walks from `from` down the names of the path ("Profiles/amy.profile",
// "Logs/2026/", "..."): each but the last is a folder, entered through a
// link where one stands (a relative one from the folder it lies in, each of
// its names as written); the last is handed back in `name`. A link is
// followed as the account the thread acts as would follow it, and one of a
// third account's only to what that account owns, so no other account's
// link leads the player's run to the player's own files. Every link counts
// against `links`, shared by the walks within a walk. Where it stops
// short, error and why say where and why.
FolderWalk WalkPath(WalkedFolder from, std::string_view path, unsigned flags, int& links);
// The same with a budget of its own.
FolderWalk WalkPath(WalkedFolder from, std::string_view path, unsigned flags);

// Whether a walk to a file that stopped short at a folder of its path
// leaves no room for a file of that name: a folder missing, no folder,
// looping, or the path too long. A link at the file's name that leads
// nowhere is the player's file all the same (into a folder not mounted now,
// say), and a folder that cannot be searched may hide one: both are there.
bool LeavesNoFile(const FolderWalk& walk);

// Walks again from where a walk started down the names it took, as written,
// making nothing: what stands on the path now, to be compared with what was
// walked (SameAsWalked). flags may add kLastFolderOnly.
FolderWalk WalkAgain(const std::vector<WalkedFolder>& walked, unsigned flags = 0);

// Whether the folder found now at a place of a path is the one walked
// there: the same at its name, leading to the same folder.
bool SameAsWalked(const WalkedFolder& now, const WalkedFolder& walked);

// Whether two folders walked lie on one disk: one mount, and the device it
// shows (a mount's number is given again once it is unmounted).
bool OnOneDisk(const WalkedFolder& a, const WalkedFolder& b);

// What stands at the name in the open folder (of that status), as lines
// tell it: "a link to <where it leads>", as the link says it, "another
// folder", "a file", or "something that is no folder".
std::string WhatStandsAt(int folder, const std::string& name, const struct stat& atName);

// "cannot make the folder <folder>: <why>", as every line that names a
// folder of a path that could not be made reads.
std::string CannotMakeTheFolder(const std::string& folder, const std::string& why);

// The path of the open folder as the system names it now, or the fallback
// (the path it was walked by, say) where it cannot tell: no /proc, or the
// folder removed, whose name the system marks in a way a folder's own name
// may end in too.
std::string FolderPathNow(int folder, const std::string& fallback);

// A path's names, without empty and "." ones.
std::vector<std::string> NamesOf(std::string_view path);

// The folder part of a path: "" for a name alone, "/" for a name in the
// root. The last name: after the last "/" (all of it where it has none).
std::string FolderPart(const std::string& path);
std::string LastName(const std::string& path);
// "folder/name", with one "/" and none before a name of a folder that is
// empty (a path relative to the working directory).
std::string JoinedName(const std::string& folder, std::string_view name);

}  // namespace platform
