#include "platform/posix/userfolder/UserFolderPosix.h"

#include <fcntl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {
namespace {

constexpr const char* kGameFolder = "Novaliths";
constexpr const char* kKeptOutReason = "this copy of the program does not hold the user folder, so nothing is saved";

bool gKeepsOut = false;
// Why a save is refused once the run keeps out.
std::string gKeptOutReason = kKeptOutReason;
// The lock the run holds, which every save asks first (GuardSaves).
UserFolderLock* gGuard = nullptr;
// How many times the guard took the user folder again.
int gTakenAgain = 0;

// An environment value, empty when unset.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsAbsolute(std::string_view path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

// Whether anything stands at the name (a link included), looked at as a
// read of the player's file reaches it (see OpenFolderOf).
bool NameExists(const std::string& path) {
  const ActingScope acting;
  std::string name;
  const FolderWalk walk = OpenFolderOf(path, MissingFolders::Fail, name);
  struct stat info;
  return walk.Reached() && fstatat(walk.Last().folder.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the two paths name one folder but for the case of their letters.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string InUserFolder(std::string_view relativePath) {
  const std::string folder = UserFolder();
  std::string path = ResolvePath(folder + "/" + ToForwardSlashes(relativePath));
  // The names below the folder are found ignoring case; the folder keeps
  // its own spelling, even while another of its spellings stands on the
  // disk in its place (the folder renamed so), which is another folder.
  if (path.size() > folder.size() && path[folder.size()] == '/' &&
      SameIgnoringCase(path.substr(0, folder.size()), folder))
    path.replace(0, folder.size(), folder);
  return path;
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The absolute path's parts, without empty and "." ones; ".." parts stay
// unless folded, which takes away the part before them by text.
std::string JoinedParts(std::string_view path, bool foldParents) {
  std::string resolved = ResolvePath(path);
  if (resolved.empty() || resolved[0] != '/') resolved = CurrentDirectory() + "/" + resolved;
  std::vector<std::string_view> parts;
  const std::string_view whole = resolved;
  for (size_t start = 0; start < whole.size();) {
    size_t slash = whole.find('/', start);
    if (slash == std::string_view::npos) slash = whole.size();
    const std::string_view part = whole.substr(start, slash - start);
    if (part == ".." && foldParents) {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string joined;
  for (std::string_view part : parts) {
    joined += '/';
    joined += part;
  }
  return joined.empty() ? "/" : joined;
}

// The path made absolute with its ".." parts folded by text: whether a
// path lies within a folder, judged as both are written.
std::string AbsoluteNormalPath(std::string_view path) { return JoinedParts(path, true); }

}  // namespace

std::string OneSpelling(std::string_view path) { return JoinedParts(path, false); }

std::string NamedUserFolder() {
  const std::string named = Environment("VYRE_USER_DIR");
  return named.empty() ? named : OneSpelling(named);
}

std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  // Started without a login environment (a service, env -i): the account
  // still has its home.
  const passwd* account = getpwuid(getuid());
  if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') return account->pw_dir;
  return std::string();
}

namespace {

// The user folder as the environment names it, in the form of OneSpelling.
std::string UserFolderNamed() {
  std::string folder = NamedUserFolder();
  if (!folder.empty()) return folder;
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  std::string data = Environment("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return OneSpelling(data + "/" + kGameFolder);
  std::string home = HomeFolder();
  if (!home.empty()) return OneSpelling(home + "/.local/share/" + kGameFolder);
  return std::string();
}

}  // namespace

std::string UserFolder() {
  const std::string folder = UserFolderNamed();
  // The folder the saves are guarded in keeps the spelling it was taken
  // with: the disk's spelling is found again at every call, and a folder
  // renamed to another spelling is not the one held.
  if (gGuard != nullptr && SameIgnoringCase(folder, gGuard->Path())) return gGuard->Path();
  return folder;
}

std::string UserWritePath(std::string_view relativePath) {
  if (IsAbsolute(relativePath)) return ResolvePath(relativePath);
  if (UserFolder().empty()) return std::string();
  // The user folder itself and every sub-folder come before the file's name.
  std::string path = InUserFolder(relativePath);
  MakeParentFolders(path);
  return path;
}

std::string UserReadPath(std::string_view relativePath) {
  if (IsAbsolute(relativePath)) return ResolvePath(relativePath);
  if (UserFolder().empty()) return ResolvePath(relativePath);
  std::string own = InUserFolder(relativePath);
  // Anything under the name counts, also what cannot be opened (a link that
  // leads nowhere useful): the player's own file is never passed over for
  // the working directory's.
  if (NameExists(own)) return own;
  return ResolvePath(relativePath);
}

namespace {

// Tells what the guard found before a save: a folder taken again (made
// again, or put back) each time, and a folder no longer held once, from
// which on the run keeps out.
void Heed(UserFolderLock::Standing standing, const std::string& why) {
  std::string what;
  switch (standing) {
    case UserFolderLock::Standing::Holds:
      return;
    case UserFolderLock::Standing::MadeAgain:
      ++gTakenAgain;
      DebugOutput(("The user folder " + UserFolder() + " was removed or moved away; it was made again.\n").c_str(),
                  Severity::Warning);
      return;
    case UserFolderLock::Standing::PutBack:
      ++gTakenAgain;
      DebugOutput(
          ("The user folder " + UserFolder() + " that was moved away is back in its place; saves go on in it.\n")
              .c_str(),
          Severity::Warning);
      return;
    case UserFolderLock::Standing::Replaced:
      what = "was replaced by " + why;
      break;
    case UserFolderLock::Standing::Shared:
      what = "may be in use by another copy (" + why + ")";
      break;
    case UserFolderLock::Standing::Lost:
      what = "cannot be locked again (" + why + ")";
      break;
  }
  // What this copy holds would put back what it read at its start, over
  // another copy's saves or over the folder now in its place. Said once;
  // the saves refused from here on add no line.
  gKeepsOut = true;
  gKeptOutReason = "the user folder " + what + ", so nothing more is saved";
  DebugOutput(("The user folder " + UserFolder() + " " + what + "; nothing more will be saved this run.\n").c_str(),
              Severity::Warning);
}

}  // namespace

void KeepOutOfUserFolder() { gKeepsOut = true; }

bool KeepsOutOfUserFolder() { return gKeepsOut; }

bool MayWriteInUserFolder(std::string_view path, std::string* outReason) {
  // Nothing to keep out of and no lock to ask: any path may be written.
  if (!gKeepsOut && gGuard == nullptr) return true;
  const std::string folder = UserFolder();
  // With no user folder to tell them by, no path is taken for one outside it.
  if (!folder.empty() && !IsWithin(AbsoluteNormalPath(path), AbsoluteNormalPath(folder))) return true;
  return MaySavePlayersFiles(outReason);
}

bool MaySavePlayersFiles(std::string* outReason) {
  if (!gKeepsOut && gGuard != nullptr) {
    std::string why;
    const UserFolderLock::Standing standing = gGuard->Confirm(why);
    Heed(standing, why);
  }
  if (!gKeepsOut) return true;
  if (outReason != nullptr) *outReason = gKeptOutReason;
  return false;
}

int TimesUserFolderWasTakenAgain() { return gTakenAgain; }

namespace {

// Whether the path lies in the user folder (or is the folder): its folders
// are the program's to make, wherever a save finds them missing.
bool LiesInUserFolder(std::string_view path) {
  const std::string folder = UserFolder();
  return !folder.empty() && IsWithin(AbsoluteNormalPath(path), AbsoluteNormalPath(folder));
}

// The folder the lock that guards the saves holds, for a path in it, as
// its walk reached it, and the path below it in outBelow. outInside tells
// whether the path lies in that folder at all: unopened for a path
// elsewhere, or where no lock guards the saves, and, with outInside set and
// its error, where no descriptor could be had.
WalkedFolder HeldFolderFor(std::string_view folderPath, std::string& outBelow, bool& outInside) {
  outBelow.clear();
  outInside = false;
  if (gKeepsOut || gGuard == nullptr) return WalkedFolder();
  const std::string folder = UserFolder();
  if (folder.empty()) return WalkedFolder();
  const std::string path = AbsoluteNormalPath(folderPath);
  const std::string top = AbsoluteNormalPath(folder);
  if (!IsWithin(path, top)) return WalkedFolder();
  if (path.size() > top.size()) outBelow = path.substr(top == "/" ? 1 : top.size() + 1);
  outInside = true;
  return gGuard->HeldFolder();
}

// The folder a walk to a folder of the path starts from, and the path below
// it: the folder the lock holds for a path in the user folder, else the
// root or the working directory, as the process's own account.
WalkedFolder StartOfWalk(const std::string& folder, std::string& outBelow, bool& outHeld) {
  WalkedFolder held = HeldFolderFor(folder, outBelow, outHeld);
  // Where the folder held cannot be had, its path is never walked instead.
  if (outHeld) return held;
  const bool absolute = !folder.empty() && folder[0] == '/';
  outBelow = absolute ? folder.substr(1) : folder;
  if (absolute) return RootAs(OwnAccount());
  const Descriptor here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return StartAt(here.Get(), std::string(), OwnAccount());
}

}  // namespace

FolderWalk OpenFolderOf(const std::string& onDisk, MissingFolders missing, std::string& outName, std::string* outReason,
                        bool* outHeld) {
  const std::string folder = FolderPart(onDisk);
  outName = LastName(onDisk);
  std::string below;
  bool held = false;
  WalkedFolder start = StartOfWalk(folder, below, held);
  if (outHeld != nullptr) *outHeld = held;
  if (missing == MissingFolders::MakeInUserFolder)
    missing = held || LiesInUserFolder(folder) ? MissingFolders::Make : MissingFolders::Fail;
  FolderWalk walk = WalkFolders(std::move(start), below, missing);
  if (!walk.Reached()) {
    if (outReason != nullptr)
      *outReason =
          missing == MissingFolders::Make ? CannotMakeTheFolder(walk.stop.folder, walk.stop.why) : walk.stop.why;
    errno = walk.stop.error;
    return walk;
  }
  if (!outName.empty()) outName = NameInFolder(walk.Last().folder.Get(), outName);
  return walk;
}

void GuardSaves(UserFolderLock& lock) { gGuard = &lock; }

void StopGuardingSaves(const UserFolderLock& lock) {
  if (gGuard == &lock) gGuard = nullptr;
}

}  // namespace platform
