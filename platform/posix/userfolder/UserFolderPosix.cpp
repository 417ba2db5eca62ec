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
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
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
// read of the player's file reaches it. A file that may not be looked at
// counts too: its read then says why, and the working directory's is never
// read in its place.
bool NameExists(const std::string& path) {
  const FileAccess file(path);
  const FolderWalk walk = file.Reach(0);
  struct stat info;
  return !file.Refused().empty() ||
         (walk.Reached() && fstatat(walk.Folder(), walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0);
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

// The path made absolute (from the working directory), its names joined by
// one "/"; ".." names stay, unless folded: taken away with the name before
// them, by text.
std::string Absolute(const std::string& path, bool foldParents) {
  std::vector<std::string> names;
  for (std::string& name : NamesOf(!path.empty() && path[0] == '/' ? path : CurrentDirectory() + "/" + path)) {
    if (name != ".." || !foldParents) {
      names.push_back(std::move(name));
    } else if (!names.empty()) {
      names.pop_back();
    }
  }
  std::string joined;
  for (const std::string& name : names) joined += "/" + name;
  return joined.empty() ? "/" : joined;
}

// Whether the absolute path lies within the absolute folder (or is the
// folder), with the names below it in outBelow.
bool Below(const std::string& inside, const std::string& top, std::string* outBelow) {
  const size_t end = top == "/" ? 0 : top.size();
  if (inside.compare(0, end, top, 0, end) != 0 || (inside.size() > end && inside[end] != '/')) return false;
  if (outBelow != nullptr) *outBelow = inside.size() > end ? inside.substr(end + 1) : "";
  return true;
}

// Whether the path lies within the folder (or is the folder), judged as
// both are written, or as the folder is spelled on the disk now where its
// own spelling is missing (the program's paths are resolved so), with the
// names below it in outBelow ("" for the folder itself, ending in "/"
// where the path does).
bool Within(const std::string& path, const std::string& folder, std::string* outBelow = nullptr) {
  if (path.empty() || folder.empty()) return false;
  const std::string inside = Absolute(path, true);
  if (!Below(inside, Absolute(folder, true), outBelow) && !Below(inside, Absolute(ResolvePath(folder), true), outBelow))
    return false;
  if (outBelow != nullptr && !outBelow->empty() && path.back() == '/') *outBelow += '/';
  return true;
}

}  // namespace

std::string OneSpelling(std::string_view path) { return Absolute(ResolvePath(path), false); }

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
  if (!folder.empty() && !Within(std::string(path), folder)) return true;
  return MaySavePlayersFiles(outReason);
}

bool MaySavePlayersFiles(std::string* outReason) {
  if (gGuard != nullptr && !gGuard->OnItsThread()) {
    if (outReason != nullptr) *outReason = kNotTheFoldersThread;
    return false;
  }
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

bool LiesInUserFolder(const std::string& path) { return Within(path, UserFolder()); }

namespace {

// Whether the path is the registry store's: in the folder that holds the
// store alone, or the one file that stands for it and its saves'
// temporaries ("<file>.tmpXXXXXX").
bool IsStorePath(const std::string& path) {
  const RegistryStorePlace store = RegistryStoreIsAt();
  if (!store.folder.empty()) return Within(path, store.folder);
  if (store.file.empty() || path.empty()) return false;
  const std::string spelled = OneSpelling(path);
  return spelled == store.file ||
         (spelled.size() == store.file.size() + 10 && spelled.rfind(store.file + ".tmp", 0) == 0);
}

// Whom the run acts as for a path of the player's, given whether it lies in
// the user folder: the account decided on there; in the store's place, that
// account where the nearest folder of the store's path that stands is its
// (the store is the player's where it lies in the player's folders), and
// the process itself elsewhere.
const Acting* AccountFor(const std::string& onDisk, bool inUserFolder) {
  const Acting* account = gGuard != nullptr ? gGuard->ActsAs() : nullptr;
  if (account == nullptr || inUserFolder) return account;
  if (!IsStorePath(onDisk) || onDisk.empty() || onDisk[0] != '/') return nullptr;
  const FolderWalk found = WalkPath(Root(), onDisk.substr(1), kAsWritten | kLastFolderOnly);
  return !found.folders.empty() && found.Last().reached.st_uid == account->user ? account : nullptr;
}

}  // namespace

const Acting* AccountFor(const std::string& onDisk) { return AccountFor(onDisk, LiesInUserFolder(onDisk)); }

std::string FolderOf(const std::string& path) { return JoinedName(ResolvePath(FolderPart(path)), ""); }

FileAccess::FileAccess(const std::string& onDisk) {
  // A path in the user folder is taken in the folder's own spelling once
  // and for all: it stays the folder's however the folder is made again
  // meanwhile, and is never taken for a folder of another spelling beside.
  const std::string folder = UserFolder();
  inUserFolder_ = Within(onDisk, folder, &below_);
  onDisk_ = !inUserFolder_         ? onDisk
            : !below_.empty()      ? JoinedName(folder, below_)
            : onDisk.back() == '/' ? folder + "/"
                                   : folder;
  const Acting* account = AccountFor(onDisk_, inUserFolder_);
  if (gGuard != nullptr && !gGuard->OnItsThread() && (inUserFolder_ || IsStorePath(onDisk_))) {
    refused_ = kNotTheFoldersThread;
    return;
  }
  ActAs(account);
}

void FileAccess::ActAs(const Acting* account) {
  acting_.reset();
  account_.reset();
  if (account != nullptr) account_ = *account;
  acting_.emplace(account_ ? &*account_ : nullptr);
}

const std::string& FileAccess::Refused() const { return acting_ ? acting_->Refused() : refused_; }

bool FileAccess::MayWrite(std::string* outReason) {
  std::string why = Refused();
  if (why.empty() && MayWriteInUserFolder(onDisk_, &why)) {
    // The check took the folder again, deciding anew whom the run acts as.
    const Acting* now = AccountFor(onDisk_, inUserFolder_);
    if (now != nullptr ? !account_ || !(*now == *account_) : account_.has_value()) ActAs(now);
    why = Refused();
  }
  if (outReason != nullptr) *outReason = why;
  return why.empty();
}

FolderWalk FileAccess::Reach(unsigned flags, bool* outHeld) const {
  const bool held = inUserFolder_ && !gKeepsOut && gGuard != nullptr;
  if (outHeld != nullptr) *outHeld = held;
  if (!Refused().empty()) {
    FolderWalk refused;
    refused.error = EPERM;
    refused.why = Refused();
    return refused;
  }
  // Where the folder held cannot be had, its path is never walked instead.
  if (held) return WalkPath(gGuard->HeldFolder(), below_, flags);
  // Elsewhere only the file's own folder is wanted.
  if (!onDisk_.empty() && onDisk_[0] == '/') return WalkPath(Root(), onDisk_.substr(1), flags | kLastFolderOnly);
  const Descriptor here(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return WalkPath(StartAt(here.Get(), std::string()), onDisk_, flags | kLastFolderOnly);
}

void GuardSaves(UserFolderLock& lock) { gGuard = &lock; }

void StopGuardingSaves(const UserFolderLock& lock) {
  if (gGuard == &lock) gGuard = nullptr;
}

}  // namespace platform
