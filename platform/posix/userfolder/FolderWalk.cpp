#include "platform/posix/userfolder/FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "platform/UserFolder.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"
#include "platform/posix/userfolder/UserFolderPosix.h"

namespace platform {
namespace {

// The most links a name may lead through, as the system allows a path.
constexpr int kMostLinks = 40;

// The folders WalkFolders last failed to make, as the disk spells them, with
// what it said: a write into one of them can then say why it fails.
std::map<std::string, std::string>& UnmadeFolders() {
  static std::map<std::string, std::string> folders;
  return folders;
}

// What stands at the name in the folder in the place of a folder that could
// not be made there: a link whose end is missing says where it leads, as the
// readers tell it; anything else is "File exists".
std::string WhatStandsInTheFoldersPlace(int parent, const std::string& name) {
  struct stat info;
  if (fstatat(parent, name.c_str(), &info, 0) == 0) return std::strerror(EEXIST);
  if (errno == ELOOP) return std::strerror(ELOOP);
  char target[4096];
  const ssize_t length = readlinkat(parent, name.c_str(), target, sizeof target);
  if (length <= 0) return std::strerror(EEXIST);
  return "a link to " + std::string(target, static_cast<size_t>(length)) + ", which is not there";
}

// What a link another account owns is refused with, as it reads after the
// name of what it was to reach.
constexpr const char* kOthersLink = "a link of another account's to what is not that account's, which is not followed";

// A link another account owns is followed only to what that account owns: a
// run as root in a player's folder never follows the player's link out
// into a folder or file of root's, nor of a third account's.
bool MayFollow(uid_t linkOwner, uid_t endOwner) {
  return linkOwner == geteuid() || linkOwner == 0 || linkOwner == endOwner;
}

// Opens the folder of the name in the open folder parent (O_PATH) as what
// was seen standing there a moment before: a folder without following a
// link, a link only where MayFollow lets it lead to what it reaches. So a
// link swapped in for a folder between the look and the open is never
// followed unlooked-at. -1, with errno (EACCES where a link may not be
// followed, and outOthersLink set), when it cannot.
int OpenFolderAsSeen(int parent, const std::string& name, bool& outOthersLink) {
  outOthersLink = false;
  const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  // A name that keeps changing between the look and the open is looked at
  // again a few times, then given up.
  constexpr int kMostLooks = 3;
  for (int look = 0; look < kMostLooks; ++look) {
    struct stat seen;
    if (fstatat(parent, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (!S_ISLNK(seen.st_mode)) {
      const int fd = openat(parent, name.c_str(), flags | O_NOFOLLOW);
      if (fd >= 0 || !S_ISDIR(seen.st_mode)) return fd;
      // A folder seen, something else met: changed in between.
      if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) continue;
      return -1;
    }
    const int fd = openat(parent, name.c_str(), flags);
    if (fd < 0) return -1;
    struct stat folder;
    if (fstat(fd, &folder) == 0 && MayFollow(seen.st_uid, folder.st_uid)) return fd;
    close(fd);
    outOthersLink = true;
    errno = EACCES;
    return -1;
  }
  errno = EAGAIN;
  return -1;
}

// Opens the folder of the name in the open folder parent (O_PATH, through a
// link), making it when missing and asked. -1, with the error and why, when
// it cannot.
int OpenOneFolder(int parent, const std::string& name, MissingFolders missing, int& outError, std::string& outWhy) {
  bool othersLink = false;
  int fd = OpenFolderAsSeen(parent, name, othersLink);
  if (fd >= 0) return fd;
  outError = errno;
  if (missing == MissingFolders::Make && outError == ENOENT) {
    if (mkdirat(parent, name.c_str(), 0777) == 0) {
      // The folder just made, not whatever may be put at its name since.
      fd = openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0) {
        GiveToFolderOwner(parent, fd);
        return fd;
      }
      outError = errno;
    } else {
      outError = errno;
      // Made meanwhile by another, or a link whose end is missing.
      if (outError == EEXIST && (fd = OpenFolderAsSeen(parent, name, othersLink)) >= 0) return fd;
      if (outError == EEXIST && othersLink) outError = EACCES;
    }
  }
  if (othersLink) {
    outWhy = kOthersLink;
  } else if (missing == MissingFolders::Make && (outError == EEXIST || outError == ENOTDIR)) {
    outWhy = WhatStandsInTheFoldersPlace(parent, name);
  } else {
    outWhy = std::strerror(outError);
  }
  return -1;
}

// A path's names, without empty and "." ones.
std::vector<std::string> NamesOf(std::string_view path) {
  std::vector<std::string> names;
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view name = path.substr(start, slash - start);
    if (!name.empty() && name != ".") names.emplace_back(name);
    start = slash + 1;
  }
  return names;
}

// The folder a walk to a folder of the path starts from, and the path below
// it: the folder the lock holds for a path in the user folder, else the
// root or the working directory.
Descriptor StartOfWalk(const std::string& folder, std::string& outBelow, std::string& outShown, bool& outHeld) {
  Descriptor held = HeldFolderFor(folder, outBelow, outHeld);
  // Where the folder held cannot be had, its path is never walked instead.
  if (outHeld) {
    outShown = UserFolder();
    return held;
  }
  const bool absolute = !folder.empty() && folder[0] == '/';
  outBelow = absolute ? folder.substr(1) : folder;
  outShown = absolute ? "/" : "";
  return Descriptor(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string LastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string JoinedName(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

Descriptor WalkFolders(int from, const std::string& fromShown, std::string_view below, MissingFolders missing,
                       WalkStop* outStop, Spelling spelling) {
  Descriptor reached = DuplicateOf(from);
  std::string shown = fromShown;
  for (const std::string& wanted : NamesOf(below)) {
    if (!reached.IsOpen()) break;
    const std::string name =
        wanted == ".." || spelling == Spelling::AsWritten ? wanted : NameInFolder(reached.Get(), wanted);
    shown = JoinedName(shown, name);
    int error = 0;
    std::string why;
    const int next = OpenOneFolder(reached.Get(), name, missing, error, why);
    if (next < 0) {
      if (missing == MissingFolders::Make) UnmadeFolders()[shown] = "cannot make the folder " + shown + ": " + why;
      if (outStop != nullptr) *outStop = {shown, why, error};
      return Descriptor();
    }
    if (missing == MissingFolders::Make) UnmadeFolders().erase(shown);
    reached = Descriptor(next);
  }
  if (!reached.IsOpen() && outStop != nullptr) *outStop = {fromShown, std::strerror(errno), errno};
  return reached;
}

Descriptor OpenFolderOf(const std::string& onDisk, MissingFolders missing, std::string& outName, std::string* outReason,
                        bool* outHeld) {
  const std::string folder = FolderPart(onDisk);
  outName = LastName(onDisk);
  std::string below;
  std::string shown;
  bool held = false;
  const Descriptor start = StartOfWalk(folder, below, shown, held);
  if (outHeld != nullptr) *outHeld = held;
  WalkStop stop;
  Descriptor opened = start.IsOpen() ? WalkFolders(start.Get(), shown, below, missing, &stop) : Descriptor();
  if (!opened.IsOpen()) {
    if (!start.IsOpen()) stop = {shown, std::strerror(errno), errno};
    if (outReason != nullptr)
      *outReason =
          missing == MissingFolders::Make ? "cannot make the folder " + stop.folder + ": " + stop.why : stop.why;
    errno = stop.error;
    return opened;
  }
  if (!outName.empty()) outName = NameInFolder(opened.Get(), outName);
  return opened;
}

std::string WhyFolderWasNotMade(const std::string& onDisk) {
  // The outermost folder of the path that is still missing: the ones inside
  // it could not be made for its sake.
  for (const auto& [folder, reason] : UnmadeFolders()) {
    const bool onPath = onDisk.size() > folder.size() && onDisk.compare(0, folder.size(), folder) == 0 &&
                        (onDisk[folder.size()] == '/' || folder == "/");
    if (onPath && !IsFolder(folder)) return reason;
  }
  return std::string();
}

bool FollowLinks(Descriptor folder, const std::string& name, LinkEnd& outEnd, std::string* outReason) {
  outEnd.folder = std::move(folder);
  outEnd.name = name;
  outEnd.throughLink = false;
  std::string first;              // where the name's own link leads, as it says
  std::vector<uid_t> linkOwners;  // of the links on the way
  for (int links = 0;; ++links) {
    struct stat info;
    if (fstatat(outEnd.folder.Get(), outEnd.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) break;
    if (!S_ISLNK(info.st_mode)) {
      for (const uid_t owner : linkOwners) {
        if (MayFollow(owner, info.st_uid)) continue;
        if (outReason != nullptr) *outReason = kOthersLink;
        errno = EACCES;
        return false;
      }
      return true;
    }
    linkOwners.push_back(info.st_uid);
    if (links == kMostLinks) {
      if (outReason != nullptr) *outReason = std::strerror(ELOOP);
      errno = ELOOP;
      return false;
    }
    char target[4096];
    const ssize_t length = readlinkat(outEnd.folder.Get(), outEnd.name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) == sizeof target) {
      errno = length < 0 ? errno : ENAMETOOLONG;
      if (outReason != nullptr) *outReason = std::strerror(errno);
      return false;
    }
    const std::string to(target, static_cast<size_t>(length));
    if (first.empty()) first = to;
    const std::string toFolder = FolderPart(to);
    std::string toName = LastName(to);
    if (toName.empty()) toName = ".";
    const Descriptor root(to[0] == '/' ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
    const int from = to[0] == '/' ? root.Get() : outEnd.folder.Get();
    WalkStop stop;
    // Taken as the system takes a link: each name as it is written.
    Descriptor reached = WalkFolders(from, "", to[0] == '/' ? toFolder.substr(1) : toFolder, MissingFolders::Fail,
                                     &stop, Spelling::AsWritten);
    if (!reached.IsOpen()) {
      if (outReason != nullptr)
        *outReason =
            stop.error == ENOENT || stop.error == ENOTDIR ? "a link to " + first + ", which is not there" : stop.why;
      errno = stop.error == ENOTDIR ? ENOENT : stop.error;
      return false;
    }
    outEnd.folder = std::move(reached);
    outEnd.name = toName;
    outEnd.throughLink = true;
  }
  // Nothing at the name: a new file, unless a link led here.
  if (!outEnd.throughLink) return true;
  const int error = errno;
  if (outReason != nullptr)
    *outReason =
        error == ENOENT || error == ENOTDIR ? "a link to " + first + ", which is not there" : std::strerror(error);
  errno = error == ENOTDIR ? ENOENT : error;
  return false;
}

std::string FolderPathNow(int folder, const std::string& fallback) {
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path || path[0] != '/') return fallback;
  const std::string named(path, static_cast<size_t>(length));
  // A folder removed is named so by the system: it has no path.
  constexpr std::string_view kRemoved = " (deleted)";
  if (named.size() > kRemoved.size() && named.compare(named.size() - kRemoved.size(), kRemoved.size(), kRemoved) == 0)
    return fallback;
  return named;
}

}  // namespace platform
