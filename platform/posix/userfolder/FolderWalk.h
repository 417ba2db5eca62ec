#pragma once
// A folder looked at once is worked in through its descriptor from then on:
// whatever is put at its path afterwards (another folder swapped in, a link,
// the folder moved away) never receives a write meant for the folder that
// was looked at. Every writer of the player's files, and the lock of the
// user folder, reach their folders here, one name at a time and under one
// rule for links; the walk hands back each folder it opened, with what
// stood at its name, so that what stands there later is compared with what
// was walked, never looked up a second way.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/Descriptor.h"
#include "platform/posix/userfolder/ActingAccount.h"

namespace platform {

// Whether a walk makes the folders it finds missing: never, always, for a
// path in the user folder, whose folders the program makes as it needs them
// (see OpenFolderOf in UserFolderPosix.h), or again, where folders went:
// those stand where the ones that went stood, so the walk follows no link
// and stays on the disk it starts on.
enum class MissingFolders { Fail, Make, MakeInUserFolder, MakeAgain };

// How a walk takes the names it is given: a name missing under its own
// spelling found ignoring case (the program's own names), or each as it is
// written (a link's, as the system follows it, and the names of a path
// walked before).
enum class Spelling { IgnoringCase, AsWritten };

// One folder of a path as a walk found it.
struct WalkedFolder {
  std::string shown;       // its path, as lines name it
  std::string name;        // its name in the folder before it; empty where the walk started
  struct stat atName {};   // what stood at that name (a link is not followed)
  Descriptor folder;       // the folder it led to (O_PATH): its inode is not given to another while it is held
  struct stat reached {};  // that folder's status
  uint64_t disk = 0;       // the mount it lies on
  Acting actingAs;         // whom the walk acted as in it (see ActingAccount.h)
  int error = 0;           // where no descriptor of it could be had, the system's error

  bool IsLink() const { return S_ISLNK(atName.st_mode); }
};

// Where a walk stopped short, and what stood there.
struct WalkStop {
  std::string folder;     // the folder it could not open or make, as the disk spells it
  std::string why;        // why: the system's words, or what stands in the folder's place
  int error = 0;          // the system's error (ENOENT: nothing a folder is reached through); 0: it went all the way
  bool named = false;     // something stood at the folder's name (a link that leads nowhere, a file)
  struct stat atName {};  // what, a link not followed
};

// A walk down the folders of a path.
struct FolderWalk {
  std::vector<WalkedFolder> folders;  // where it started, then each folder it opened, in order
  WalkStop stop;

  bool Reached() const { return stop.error == 0 && !folders.empty(); }
  // The last folder reached.
  const WalkedFolder& Last() const { return folders.back(); }
};

// Where a walk starts: the open folder, which lines name `shown`, reached
// as the account given. The descriptor is the walk's own copy; a folder
// given as -1 keeps errno as its error.
WalkedFolder StartAt(int folder, const std::string& shown, const Acting& actingAs);
// Where a walk from the root starts, as the account given.
WalkedFolder RootAs(const Acting& actingAs);
// The same folder again, with a descriptor of its own: unopened where none
// can be had.
WalkedFolder CopyOf(const WalkedFolder& folder);

// "cannot make the folder <folder>: <why>", as every line that names a
// folder of a path that could not be made reads.
std::string CannotMakeTheFolder(const std::string& folder, const std::string& why);

// Walks from the folder `from` down the names `below` ("Profiles",
// "Logs/2026", ""), each taken in the folder reached so far: a link is
// followed (a relative one from the folder it lies in; one of a third
// account's only to a folder of that account's), a name missing under its
// own spelling is found ignoring case unless asked otherwise, and with
// MissingFolders::Make a folder missing is made. The thread acts as `from`
// was reached, and as the owner of the first folder of another account's
// it enters (ActAsOwnerOf), which the caller's ActingScope ends. Where it
// stops short, the stop says where and why.
FolderWalk WalkFolders(WalkedFolder from, std::string_view below, MissingFolders missing,
                       Spelling spelling = Spelling::IgnoringCase);

// Walks again from where a walk started down the names it took, as it
// acted there, making nothing: what stands on the path now, to be compared
// with what was walked (SameAsWalked).
FolderWalk WalkAgain(const std::vector<WalkedFolder>& walked);

// Whether the folder found now at a place of a path is the one walked
// there: the same at its name, leading to the same folder.
bool SameAsWalked(const WalkedFolder& now, const WalkedFolder& walked);

// Whether two folders walked lie on one disk: one mount, and the device it
// shows (a mount's number is given again once it is unmounted).
bool OnOneDisk(const WalkedFolder& a, const WalkedFolder& b);

// A file at the end of the links at a name.
struct LinkEnd {
  Descriptor folder;         // the folder the file lies in
  std::string name;          // its name there
  bool throughLink = false;  // the name was a link
};
// Follows the links at the name in the open folder to the file at their
// end, each link's relative target taken from the folder the link lies in,
// an absolute one from the root, each name as written, as the thread acts
// now. Nothing there, or no link, is the end itself. False, with the
// reason, for a link whose end is missing ("a link to <where it leads>,
// which is not there"), that loops, or that a third account owns and leads
// to what that account does not own.
bool FollowLinks(Descriptor folder, const std::string& name, LinkEnd& outEnd, std::string* outReason);

// For a link at the name in the open folder: "a link to <where it leads>",
// as the link says it. Empty for anything else, or a link that cannot be
// read.
std::string WhereLinkLeadsIn(int folder, const std::string& name);

// The path of the open folder as the system names it now, or the fallback
// where it cannot tell (no /proc, or the folder removed).
std::string FolderPathNow(int folder, const std::string& fallback);

// The folder part of a path: "" for a name alone, "/" for a name in the
// root.
std::string FolderPart(const std::string& path);
// The last name of a path, after its last "/" (all of it where it has none).
std::string LastName(const std::string& path);

// "folder/name", with one "/" and none before a name of a folder that is
// empty (a path relative to the working directory).
std::string JoinedName(const std::string& folder, std::string_view name);

}  // namespace platform
