#pragma once
// A folder looked at once is worked in through its descriptor from then on:
// whatever is put at its path afterwards (another folder swapped in, a link,
// the folder moved away) never receives a write meant for the folder that
// was looked at. Every writer of the player's files reaches its folder
// here, one name at a time.

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/Descriptor.h"

namespace platform {

// Whether a walk makes the folders it finds missing.
enum class MissingFolders { Fail, Make };

// How a walk takes the names it is given: a name missing under its own
// spelling found ignoring case (the program's own names), or each as it is
// written (a link's, as the system follows it).
enum class Spelling { IgnoringCase, AsWritten };

// Where a walk stopped short.
struct WalkStop {
  std::string folder;  // the folder it could not open or make, as the disk spells it
  std::string why;     // why: the system's words, or what stands in the folder's place
  int error = 0;       // the system's error (ENOENT: missing, and not made)
};

// Opens (O_PATH) the folder that `below` ("Profiles", "Logs/2026", "") names
// under the open folder `from`, which lines name `fromShown`. Each name is
// taken in the folder reached so far: a link is followed (a relative one
// from the folder it lies in; one another account owns only to a folder of
// that account's), a name missing under its own spelling is found ignoring
// case unless asked otherwise, and with MissingFolders::Make a folder
// missing is made and given to the owner of the folder it is made in where
// that is another account. When it stops short, outStop (when given) says
// where and why; with MissingFolders::Make the reason is also kept for
// WhyFolderWasNotMade, and forgotten once that folder is made.
Descriptor WalkFolders(int from, const std::string& fromShown, std::string_view below, MissingFolders missing,
                       WalkStop* outStop = nullptr, Spelling spelling = Spelling::IgnoringCase);

// The folder a file of the path lies in, opened as WalkFolders opens it,
// with the file's name there (as the folder spells it) in outName. A path in
// the user folder of a run whose saves a lock guards is reached from the
// folder the lock holds, which the caller's check before the write has just
// found at its path (outHeld says so); any other from the root, or from the
// working directory for a relative path. On failure, outReason has "cannot
// make the folder <folder>: <why>" when making, else the system's reason,
// and errno the system's error.
Descriptor OpenFolderOf(const std::string& onDisk, MissingFolders missing, std::string& outName,
                        std::string* outReason = nullptr, bool* outHeld = nullptr);

// What WalkFolders last said when it could not make a folder of the path
// that is still missing ("cannot make the folder <folder>: <why>"); empty
// when no such try failed in this run.
std::string WhyFolderWasNotMade(const std::string& onDisk);

// A file at the end of the links at a name.
struct LinkEnd {
  Descriptor folder;         // the folder the file lies in
  std::string name;          // its name there
  bool throughLink = false;  // the name was a link
};
// Follows the links at the name in the open folder to the file at their
// end, each link's relative target taken from the folder the link lies in,
// an absolute one from the root, each name as written. Nothing there, or no
// link, is the end itself. False, with the reason, for a link whose end is
// missing ("a link to <where it leads>, which is not there"), that loops,
// or that another account owns and leads to what that account does not own.
bool FollowLinks(Descriptor folder, const std::string& name, LinkEnd& outEnd, std::string* outReason);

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
