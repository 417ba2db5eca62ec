#include "platform/posix/userfolder/UserFolderPosix.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {

// A folder of the player's files whose saves a take guards (see
// GuardSaves): the user folder, and the registry store's folder where the
// store lies apart from it. Both are taken, held and checked before each
// save in them by one code; once one is no longer held, the run keeps out
// of it for good.
struct Guarded {
  const char* named;   // how a line names it, its path after
  const char* taken;   // what its take did, as a line says that cannot be done
  const char* noMore;  // what a line says is lost once the run keeps out of it
  UserFolderLock* take = nullptr;
  std::string asWritten{};  // its path as the environment named it at the take
  bool keepsOut = false;
  std::string keptOutReason{};
  int takenAgain = 0;  // how many times its check took it again (made again, or put back)
};

namespace {

constexpr const char* kGameFolder = "Novaliths";

Guarded gUser{"The user folder ", "locked", "nothing more will be saved this run"};
Guarded gStore{"The registry store's folder ", "used", "the registry store will not be saved this run"};

// The take of the guarded folder while the run saves in it, else null: the
// walks to its files start in the folder it holds.
const UserFolderLock* HeldTake(const Guarded* guard) {
  return guard != nullptr && guard->take != nullptr && !guard->keepsOut && !gUser.keepsOut ? guard->take : nullptr;
}

// The registry store's folder, taken as the saves are guarded.
UserFolderLock& StoreTake() {
  static UserFolderLock take;
  return take;
}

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
  return gUser.take != nullptr && SameIgnoringCase(written, gUser.take->Path()) ? gUser.take->Path() : written;
}

}  // namespace

std::string AsWritten(std::string_view path) { return Absolute(ToForwardSlashes(path), false); }

std::string NamedUserFolder() { return Spelled(Environment("VYRE_USER_DIR")); }

std::string HomeFolder() {
  const std::string home = Environment("HOME");
  if (!home.empty() && home[0] == '/') return home;
  // Started without a login environment (a service, env -i), or with a
  // relative HOME, which would put the player's files below whatever folder
  // the program starts in: the account still has its home.
  const passwd* account = getpwuid(getuid());
  const std::string own =
      account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/' ? account->pw_dir : "";
  static std::once_flag told;  // any thread may ask
  if (!home.empty()) {
    std::call_once(told, [&] {
      DebugOutput(("HOME (" + home + ") is not an absolute path, so it is not used" +
                   (own.empty() ? "" : "; the account's home " + own + " is used instead") + ".\n")
                      .c_str(),
                  Severity::Warning);
    });
  }
  return own;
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

// The run keeps out of the guarded folder from here on, and says so once:
// what it holds would put back what it read at its start, over another
// copy's saves or over the folder now in its place. The saves refused from
// here on add no line.
void KeepOut(Guarded& guard, const std::string& what) {
  DebugOutput((guard.named + guard.take->Path() + " " + what + "; " + guard.noMore + ".\n").c_str(), Severity::Warning);
  guard.keepsOut = true;
  guard.keptOutReason = guard.named;
  guard.keptOutReason[0] = 't';  // within a sentence
  guard.keptOutReason += what + ", so nothing more is saved";
}

// Tells what the guard's check found before a save: a folder taken again
// (made again, or put back) each time, and a folder no longer held once.
void Heed(Guarded& guard, UserFolderLock::Standing standing, const std::string& why) {
  using Standing = UserFolderLock::Standing;
  if (standing == Standing::Holds) return;
  if (standing == Standing::MadeAgain || standing == Standing::PutBack) {
    ++guard.takenAgain;
    DebugOutput((guard.named + guard.take->Path() +
                 (standing == Standing::MadeAgain ? " was removed or moved away; it was made again.\n"
                                                  : " that was moved away is back in its place; saves go on in it.\n"))
                    .c_str(),
                Severity::Warning);
    return;
  }
  const std::string again = std::string("cannot be ") + guard.taken + " again (";
  KeepOut(guard, standing == Standing::Replaced       ? "was replaced by " + why
                 : standing == Standing::Shared       ? "may be in use by another copy (" + why + ")"
                 : standing == Standing::NotMadeAgain ? again + "it was removed and cannot be made again: " + why + ")"
                                                      : again + why + ")");
}

// Whether the run may save in the guarded folder now: while the folder at
// its path is the one held (asked of its take, and told as Heed tells it).
// False, with the reason when asked, where not.
bool MaySave(Guarded& guard, std::string* outReason) {
  if (!guard.keepsOut && guard.take != nullptr) {
    std::string why;
    // What one of this copy's two takes holds, or made, is the other's own.
    const UserFolderLock::Standing standing = guard.take->Confirm(why, (&guard == &gUser ? gStore : gUser).take);
    Heed(guard, standing, why);
  }
  if (!guard.keepsOut) return true;
  if (outReason != nullptr) *outReason = guard.keptOutReason;
  return false;
}

// Whether the path is the registry store's: in the folder that holds the
// store alone, or the one file that stands for it.
bool IsStorePath(const std::string& path) {
  const RegistryStorePlace store = RegistryStoreIsAt();
  if (!store.folder.empty()) return Within(path, store.folder);
  return !store.file.empty() && !path.empty() && AsWritten(path) == store.file;
}

}  // namespace

bool LockedByThisCopy(const struct stat& folder) {
  // The registry store's folder is taken without locks.
  return gUser.take != nullptr && gUser.take->HoldsLocked(folder);
}

void KeepOutOfUserFolder() {
  gUser.keepsOut = true;
  gUser.keptOutReason = "this copy of the program does not hold the user folder, so nothing is saved";
}

bool KeepsOutOfUserFolder() { return gUser.keepsOut; }

bool KeepsOutOfRegistryStore() { return gUser.keepsOut || gStore.keepsOut; }

std::string PathOnDisk(std::string_view path) {
  std::string written;
  for (const char c : ToForwardSlashes(path)) {
    if (c != '/' || written.empty() || written.back() != '/') written += c;
  }
  return Within(written, UserFolder()) || IsStorePath(written) ? written : ResolvePath(written);
}

FileAccess::FileAccess(const std::string& onDisk) : onDisk_(onDisk), folder_(UserFolder()) {
  // A path in a guarded folder is taken in the folder's own spelling once
  // and for all: it stays the folder's however the folder is made again
  // meanwhile, and is never taken for a folder of another spelling beside.
  if (Within(onDisk, folder_, &below_)) {
    guard_ = &gUser;
    onDisk_ = !below_.empty() ? JoinedName(folder_, below_) : onDisk.back() == '/' ? folder_ + "/" : folder_;
  } else if (gStore.take != nullptr && IsStorePath(onDisk) && Within(onDisk, gStore.asWritten, &below_)) {
    guard_ = &gStore;
    folder_ = gStore.take->Path();
    onDisk_ = JoinedName(folder_, below_);
  }
  makesFolders_ = guard_ != nullptr || IsStorePath(onDisk_);
  // The thread that took the user folder alone works in the player's files;
  // a store the environment names elsewhere since the take is not this run's.
  if (gUser.take != nullptr && (guard_ != nullptr ? !gUser.take->OnItsThread() : makesFolders_))
    refused_ = guard_ != nullptr ? kNotTheFoldersThread : "the registry store is named elsewhere than at the take";
  if (refused_.empty())
    acting_.emplace(guard_ != nullptr && guard_->take != nullptr ? guard_->take->ActsAs() : nullptr);
}

const std::string& FileAccess::Refused() const { return acting_ ? acting_->Refused() : refused_; }

bool FileAccess::MayWrite(std::string* outReason) {
  std::string why = Refused();
  if (why.empty() && guard_ != nullptr) {
    // The store is saved only while the user folder is held too, which is
    // checked as its own take decided: where that is another account than
    // the store's, that account is taken for the check meanwhile.
    const Acting* store = guard_ == &gStore ? gStore.take->ActsAs() : nullptr;
    const Acting* user = gUser.take != nullptr ? gUser.take->ActsAs() : nullptr;
    const bool apart = guard_ == &gStore && (user == nullptr || store == nullptr ? user != store : !(*user == *store));
    if (apart) acting_.emplace(user);
    const bool userHeld = MaySave(gUser, &why);
    if (apart) acting_.emplace(store);
    if (userHeld && guard_ == &gStore) MaySave(gStore, &why);
  }
  if (why.empty()) return true;
  if (outReason != nullptr) *outReason = why;
  return false;
}

int FileAccess::TimesTakenAgain() const { return guard_ != nullptr ? guard_->takenAgain : 0; }

bool FileAccess::OutOfReach(const FolderWalk& walk) const {
  if (guard_ == nullptr || !(guard_->keepsOut || gUser.keepsOut)) return false;
  if (acting_ && !acting_->Refused().empty()) return true;
  return !walk.Reached() && Within(folder_, walk.at.shown);
}

std::string FileAccess::Why(const FolderWalk& walk, const std::string& atTheEnd) const {
  if (!Refused().empty()) return Refused();
  // A walk from the folder held goes on from the path its take walked.
  const UserFolderLock* held = HeldTake(guard_);
  return Told(walk, atTheEnd, held != nullptr ? held->HeldPath() : std::vector<WalkedFolder>());
}

std::string FileAccess::Spelled(const FolderWalk& walk) const {
  if (!walk.Reached()) return onDisk_;
  return walk.name.empty() ? walk.Last().shown : JoinedName(walk.Last().shown, NameInFolder(walk.Folder(), walk.name));
}

FolderWalk FileAccess::Reach(unsigned flags, bool* outHeld) const {
  const UserFolderLock* take = guard_ != nullptr ? guard_->take : nullptr;
  const UserFolderLock* held = HeldTake(guard_);
  if (outHeld != nullptr) *outHeld = held != nullptr;
  const auto stopped = [](int error) {
    FolderWalk walk;
    walk.stop = Stop::Error;
    walk.error = error;
    return walk;
  };
  if (!Refused().empty()) return stopped(EPERM);
  // Where the folder held cannot be had, its path is never walked instead.
  if (held != nullptr)
    return held->HeldPath().empty() ? stopped(EBADF) : WalkPath(held->HeldPath().back(), below_, flags);
  // A run kept out of the folder reaches it by the name its take found
  // alone, never a folder beside it of another spelling.
  if (take != nullptr) {
    FolderWalk folder = WalkPath(Root(), take->Path().substr(1) + "/", kAsWritten | kLastFolderOnly);
    return folder.Reached() ? WalkPath(folder.Last(), below_, flags | kLastFolderOnly) : folder;
  }
  // Elsewhere only the file's own folder is wanted.
  if (!onDisk_.empty() && onDisk_[0] == '/') return WalkPath(Root(), onDisk_.substr(1), flags | kLastFolderOnly);
  return WalkPath(StartAt(Descriptor(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), std::string()), onDisk_,
                  flags | kLastFolderOnly);
}

void GuardSaves(UserFolderLock& lock) {
  gUser.take = &lock;
  // The registry store's folder, where it lies apart from the user folder,
  // is taken now as the user folder was: whom the run acts as there decided
  // once, the folder made where missing (by a run that may save) and held.
  gStore = Guarded{gStore.named, gStore.taken, gStore.noMore};
  const RegistryStorePlace store = RegistryStoreIsAt();
  const std::string folder = store.file.empty() ? store.folder : FolderPart(store.file);
  if (folder.empty() || Within(folder, UserFolder())) return;
  const bool maySave = !gUser.keepsOut;
  std::string reason;
  const UserFolderLock::Outcome taken =
      StoreTake().Acquire(folder, reason, maySave ? UserFolderLock::Taking::Made : UserFolderLock::Taking::Found);
  gStore.take = &StoreTake();
  gStore.asWritten = folder;
  if (taken != UserFolderLock::Outcome::Held && maySave)
    KeepOut(gStore, std::string("cannot be ") + gStore.taken + " (" + reason + ")");
}

void StopGuardingSaves(const UserFolderLock& lock) {
  if (gStore.take == &lock) gStore.take = nullptr;
  if (gUser.take != &lock) return;
  gUser.take = nullptr;
  StoreTake().Release();
}

}  // namespace platform
