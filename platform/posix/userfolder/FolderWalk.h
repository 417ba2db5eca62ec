#pragma once
// The one walk of a path in this code. It starts in a folder held open and
// opens each folder through the descriptor of the one before, so whatever
// is put at a path afterwards (another folder swapped in, a link, the
// folder moved away) never receives a write meant for the folder walked.
// Links are followed here alone, one name at a time and under one rule,
// and the walk hands back each folder it opened with what stood at its
// name (a link's target read from the very link it judged), so that what
// stands there later is compared with what was walked, and told as it was
// met, never looked up a second way. It acts as the thread acts: the
// caller's ActingScope decides as whom.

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
// The folder reached must be one this account may look into (search): else
// the walk stops there, as at a folder of its path it may not enter.
inline constexpr unsigned kEnterLast = 1u << 5;
// Only the folder reached is wanted, not the ones on the way: a path that
// holds no link is walked by the system in one step, which reaches just the
// folder the walk would, and any other name by name. Such a walk's folders
// are its start and its end alone, never to be walked again.
inline constexpr unsigned kLastFolderOnly = 1u << 4;
// A folder met that stood already (not one the walk made), in which a run
// works as another account than the thread acts as (see AccountToActAsIn),
// ends the walk there (Stop::AnotherAccount): whom to act as is decided
// again on that folder, as held. Such a folder found where the walk has just
// made one was put in its place (Stop::PutInPlace).
inline constexpr unsigned kDecides = 1u << 6;

// One folder of a path as a walk found it.
struct WalkedFolder {
  std::string shown;        // its path, as lines name it
  std::string name;         // its name in the folder before it; empty where the walk started
  struct stat atName {};    // what stood at that name (a link is not followed)
  std::string link;         // where the link at that name led, as the link said it; empty for no link
  SharedDescriptor folder;  // the folder it led to (O_PATH): its inode is not given to another while it is held
  struct stat reached {};   // that folder's status
  uint64_t disk = 0;        // the mount it lies on
  int error = 0;            // where no descriptor of it could be had, the system's error
  bool made = false;        // the walk made it

  bool IsLink() const { return S_ISLNK(atName.st_mode); }
};

// Why a walk stopped short of where it was going.
enum class Stop {
  None,           // it did not
  Error,          // the system's error at the name (ENOENT: nothing a folder is reached through)
  NotEntered,     // the folder the walk was in may not be entered (looked into) by this account
  Link,           // a link stands at the name that leads nowhere the walk may go (see FolderWalk::error)
  OthersLink,     // a link of a third account's to what is not that account's, which is never followed
  PutInPlace,     // something else stands where a folder was just made
  OtherDisk,      // a folder of another disk stands at the name (kStayOnDisk)
  LinkInPlace,    // a link stands at the name, where none is followed (kStayOnDisk)
  AnotherAccount  // a folder that stood already is another account's to work in (kDecides): `at`, held
};

// What a walk found.
struct FolderWalk {
  std::vector<WalkedFolder> folders;  // where it started, then each folder it opened, in order
  std::string name;                   // the name left in the last folder ("" for a path that ends in "/")
  bool throughLink = false;           // kFollowLast: the name was a link, followed to its end
  WalkedFolder end;                   // then the folder the name at its end lies in
  struct stat atEnd {};               // kFollowLast: what stands at the name handed back (st_mode 0: nothing)
  bool making = false;                // kMakeFolders: folders missing were to be made
  // Where it stopped short (stop != None), and what stood there.
  Stop stop = Stop::None;
  // The system's error; for a Link where it leads: ENOENT nowhere, ENOTDIR
  // to what is no folder, EACCES where this account may not go, ELOOP
  // through too many links.
  int error = 0;
  // The name it stopped at (the one after its last folder): its path as the
  // disk spells it, with what stood there (atName.st_mode 0: nothing) as the
  // walk met it; NotEntered: its last folder's path alone.
  WalkedFolder at;
  bool stoppedAtTheName = false;  // kFollowLast: at the name handed back, not at a folder of the path

  bool Reached() const { return stop == Stop::None && !folders.empty(); }
  const WalkedFolder& Last() const { return folders.back(); }
  int Folder() const { return folders.back().folder.Get(); }
  // The folder the name handed back lies in.
  const WalkedFolder& EndFolder() const { return throughLink ? end : Last(); }
  // Whether something stood at the name the walk stopped at (a link that
  // leads nowhere, a file).
  bool Named() const { return at.atName.st_mode != 0; }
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
// against `links`, shared by the walks within a walk (none given: a budget
// of its own). Where it stops short, stop, error and at say where and why
// (see Told).
FolderWalk WalkPath(WalkedFolder from, std::string_view path, unsigned flags, int* links = nullptr);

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

// What stands at a name, as every line tells it, by what was met there: its
// status, and for a link where it said it leads ("a link to <where>").
// Where a folder was wanted, a folder is "another folder", a file "a file",
// and anything else "something that is no folder"; where a file was, a
// folder is told in the system's words ("Is a directory"), a file is fine
// (""), and anything else is "not a regular file".
std::string WhatStands(const struct stat& atName, const std::string& link, bool fileWanted = false);
inline constexpr const char* kNotARegularFile = "not a regular file";
// What stood at the name of a folder walked, where a folder was wanted.
std::string WhatStood(const WalkedFolder& folder);

// Where and why the work on a path stopped, as every line tells it: where
// the walk stopped short, naming what stood there by its path ("<path> is a
// link to <where>, which is not there", "… of another account's … which is
// not followed", "the folder <path> may not be entered", "cannot make the
// folder <path>: <why>", "the folder <path> is not there", "<path> is no
// folder", "the folder <path> cannot be opened: <why>"), or, where it
// reached its end, what befell the work there (atTheEnd). Either is
// followed by the last link the path went through where the clause names
// it not ("; <path> is a link to <where>"): the player can mend the link.
// The path begins with `above`, the folders walked to where the walk
// started (a take's), where there are any.
std::string Told(const FolderWalk& walk, const std::string& atTheEnd = std::string(),
                 const std::vector<WalkedFolder>& above = {});

// That this account may not enter the folder walked, as Told says it.
std::string NotEnteredTold(const WalkedFolder& folder);

// Looks at what stands at the name of `at` in the open folder, a link not
// followed: its status, and for a link where it leads, read from the very
// link looked at, so that a link is told as it was judged. False, with
// errno, where nothing there can be examined (st_mode 0) or a link there
// cannot be read.
bool LookAt(int folder, WalkedFolder& at);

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
