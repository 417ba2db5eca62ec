#include "platform/posix/userfolder/UserFolderPosix.h"

#include <fcntl.h>
#include <pwd.h>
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

// Whether the path lies within the folder (or is the folder), both as they
// are written, with the names below it in outBelow ("" for the folder
// itself, ending in "/" where the path does).
bool Within(const std::string& path, const std::string& folder, std::string* outBelow = nullptr) {
  if (path.empty() || folder.empty()) return false;
  const std::string inside = Absolute(path, true);
  const std::string top = Absolute(folder, true);
  const size_t end = top == "/" ? 0 : top.size();
  if (inside.compare(0, end, top, 0, end) != 0 || (inside.size() > end && inside[end] != '/')) return false;
  if (outBelow == nullptr) return true;
  *outBelow = inside.size() > end ? inside.substr(end + 1) : "";
  if (!outBelow->empty() && path.back() == '/') *outBelow += '/';
  return true;
}

// A folder the environment names, in the form of AsWritten: nothing is
// looked up by the process. The folder the saves are guarded in keeps the
// spelling its take found on the disk; a folder renamed to another
// spelling is not the one held.
std::string Spelled(const std::string& named) {
  if (named.empty()) return named;
  const std::string written = AsWritten(named);
  return gGuard != nullptr && SameIgnoringCase(written, gGuard->Path()) ? gGuard->Path() : written;
}

}  // namespace

std::string AsWritten(std::string_view path) { return Absolute(ToForwardSlashes(path), false); }

std::string NamedUserFolder() { return Spelled(Environment("VYRE_USER_DIR")); }

std::string HomeFolder() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  // Started without a login environment (a service, env -i): the account
  // still has its home.
  const passwd* account = getpwuid(getuid());
  if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') return account->pw_dir;
  return std::string();
}

std::string UserFolder() {
  if (const std::string named = Environment("VYRE_USER_DIR"); !named.empty()) return Spelled(named);
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  const std::string data = Environment("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return Spelled(data + "/" + kGameFolder);
  const std::string home = HomeFolder();
  if (!home.empty()) return Spelled(home + "/.local/share/" + kGameFolder);
  return std::string();
}

std::string UserWritePath(std::string_view relativePath) {
  if (IsAbsolute(relativePath)) return PathOnDisk(relativePath);
  const std::string folder = UserFolder();
  if (folder.empty()) return std::string();
  // The user folder itself and every sub-folder come before the file's name.
  FileAccess file(JoinedName(folder, ToForwardSlashes(relativePath)));
  const bool mayMake = file.MayWrite(nullptr);
  return file.Spelled(file.Reach(mayMake ? kMakeFolders : 0));
}

std::string UserReadPath(std::string_view relativePath) {
  if (IsAbsolute(relativePath)) return PathOnDisk(relativePath);
  const std::string folder = UserFolder();
  if (folder.empty()) return ResolvePath(relativePath);
  const FileAccess file(JoinedName(folder, ToForwardSlashes(relativePath)));
  FolderWalk walk = file.Reach(0);
  if (walk.Reached()) walk.name = NameInFolder(walk.Folder(), walk.name);
  // Anything under the name counts, also what cannot be opened or looked
  // at (a link that leads nowhere useful, a folder that may not be
  // entered): the player's own file is never passed over for the working
  // directory's, and its read says why it cannot be read.
  struct stat info;
  const bool stands = !file.Refused().empty() || (!walk.Reached() && !LeavesNoFile(walk)) ||
                      (walk.Reached() &&
                       (fstatat(walk.Folder(), walk.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT));
  return stands ? file.Spelled(walk) : ResolvePath(relativePath);
}

namespace {

// Tells what the guard found before a save: a folder taken again (made
// again, or put back) each time, and a folder no longer held once, from
// which on the run keeps out.
void Heed(UserFolderLock::Standing standing, const std::string& why) {
  using Standing = UserFolderLock::Standing;
  if (standing == Standing::Holds) return;
  const std::string folder = "The user folder " + UserFolder();
  if (standing == Standing::MadeAgain || standing == Standing::PutBack) {
    ++gTakenAgain;
    DebugOutput((folder + (standing == Standing::MadeAgain ? " was removed or moved away; it was made again.\n"
                                                           : " that was moved away is back in its place; saves go on "
                                                             "in it.\n"))
                    .c_str(),
                Severity::Warning);
    return;
  }
  const std::string what = standing == Standing::Replaced ? "was replaced by " + why
                           : standing == Standing::Shared ? "may be in use by another copy (" + why + ")"
                           : standing == Standing::NotMadeAgain
                               ? "cannot be locked again (it was removed and cannot be made again: " + why + ")"
                               : "cannot be locked again (" + why + ")";
  // What this copy holds would put back what it read at its start, over
  // another copy's saves or over the folder now in its place. Said once;
  // the saves refused from here on add no line.
  gKeepsOut = true;
  gKeptOutReason = "the user folder " + what + ", so nothing more is saved";
  DebugOutput((folder + " " + what + "; nothing more will be saved this run.\n").c_str(), Severity::Warning);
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
  const std::string written = AsWritten(path);
  return written == store.file ||
         (written.size() == store.file.size() + 10 && written.rfind(store.file + ".tmp", 0) == 0);
}

// Whom the run acts as in the registry store's place: the owner of the
// folder it lies in, decided once for that place as the user folder's
// account is, at the first work there. A place named anew (the environment
// changed) is another store, decided in its turn.
std::string gStorePlace;
std::optional<Acting> gStoreAccount;

const Acting* StoreAccount() {
  const RegistryStorePlace store = RegistryStoreIsAt();
  const std::string place = !store.file.empty() ? store.file : store.folder + "/";
  if (place != gStorePlace) gStoreAccount = AccountToActAsAt(gStorePlace = place);
  return gStoreAccount ? &*gStoreAccount : nullptr;
}

// Whom the run acts as for a path of the player's, given whether it lies in
// the user folder: the account decided on there, and in the store's place
// the account decided for it. The process itself elsewhere, and in a run
// whose saves no lock guards.
const Acting* AccountFor(const std::string& onDisk, bool inUserFolder) {
  if (gGuard == nullptr) return nullptr;
  if (inUserFolder) return gGuard->ActsAs();
  return IsStorePath(onDisk) ? StoreAccount() : nullptr;
}

}  // namespace

std::string PathOnDisk(std::string_view path) {
  std::string written;
  for (const char c : ToForwardSlashes(path)) {
    if (c != '/' || written.empty() || written.back() != '/') written += c;
  }
  return LiesInUserFolder(written) || IsStorePath(written) ? written : ResolvePath(written);
}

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
  if (gGuard != nullptr && !gGuard->OnItsThread() && (inUserFolder_ || IsStorePath(onDisk_))) {
    refused_ = kNotTheFoldersThread;
    return;
  }
  acting_.emplace(AccountFor(onDisk_, inUserFolder_));
}

const std::string& FileAccess::Refused() const { return acting_ ? acting_->Refused() : refused_; }

bool FileAccess::MayWrite(std::string* outReason) {
  std::string why = Refused();
  if (why.empty()) MayWriteInUserFolder(onDisk_, &why);
  if (outReason != nullptr) *outReason = why;
  return why.empty();
}

bool FileAccess::OutOfReach(const FolderWalk& walk) const {
  if (acting_ && !acting_->Refused().empty()) return true;
  return inUserFolder_ && !walk.Reached() && !walk.at.shown.empty() && Within(UserFolder(), walk.at.shown);
}

std::string FileAccess::Why(const FolderWalk& walk) const { return Refused().empty() ? Told(walk) : Refused(); }

std::string FileAccess::Spelled(const FolderWalk& walk) const {
  if (!walk.Reached()) return onDisk_;
  return walk.name.empty() ? walk.Last().shown : JoinedName(walk.Last().shown, NameInFolder(walk.Folder(), walk.name));
}

FolderWalk FileAccess::Reach(unsigned flags, bool* outHeld) const {
  const bool held = inUserFolder_ && !gKeepsOut && gGuard != nullptr;
  if (outHeld != nullptr) *outHeld = held;
  if (!Refused().empty()) {
    FolderWalk refused;
    refused.stop = Stop::Error;
    refused.error = EPERM;
    return refused;
  }
  // Where the folder held cannot be had, its path is never walked instead.
  if (held) return WalkPath(gGuard->HeldFolder(), below_, flags);
  // A run kept out of the folder reaches it by the name its take found
  // alone, never a folder beside it of another spelling.
  if (inUserFolder_ && gGuard != nullptr) {
    FolderWalk folder = WalkPath(Root(), UserFolder().substr(1) + "/", kAsWritten | kLastFolderOnly);
    return folder.Reached() ? WalkPath(folder.Last(), below_, flags | kLastFolderOnly) : folder;
  }
  // Elsewhere only the file's own folder is wanted.
  if (!onDisk_.empty() && onDisk_[0] == '/') return WalkPath(Root(), onDisk_.substr(1), flags | kLastFolderOnly);
  return WalkPath(StartAt(Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), std::string()), onDisk_,
                  flags | kLastFolderOnly);
}

void GuardSaves(UserFolderLock& lock) {
  gGuard = &lock;
  gStorePlace.clear();
}

void StopGuardingSaves(const UserFolderLock& lock) {
  if (gGuard == &lock) gGuard = nullptr;
}

}  // namespace platform
