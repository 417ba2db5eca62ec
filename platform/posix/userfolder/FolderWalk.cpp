#include "platform/posix/userfolder/FolderWalk.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {
namespace {

// What a link of a third account's is refused with, as it reads after the
// name of what it was to reach.
constexpr const char* kOthersLink = "a link of another account's to what is not that account's, which is not followed";

// A link is followed as the account that meets it would follow it; one a
// third account owns only to what that account owns. Root's links lead
// anywhere: a home an administrator led to another disk.
bool MayFollow(uid_t by, uid_t linkOwner, uid_t endOwner) {
  return linkOwner == by || linkOwner == 0 || linkOwner == endOwner;
}

// The most links one path may lead through, as the system counts them.
constexpr int kMostLinks = 40;

// A name that keeps changing between the looks of one step is looked at
// again a few times, then given up.
constexpr int kMostLooks = 3;

// The status of the open file or folder, with the mount it lies on (the
// system's number for it, else its device): 0, or the error.
int StatusOf(int fd, struct stat& outInfo, uint64_t& outDisk) {
  struct statx status;
  if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_MNT_ID, &status) != 0) return errno;
  outInfo = {};
  outInfo.st_dev = makedev(status.stx_dev_major, status.stx_dev_minor);
  outInfo.st_ino = status.stx_ino;
  outInfo.st_mode = status.stx_mode;
  outInfo.st_nlink = status.stx_nlink;
  outInfo.st_uid = status.stx_uid;
  outInfo.st_gid = status.stx_gid;
  outInfo.st_size = static_cast<off_t>(status.stx_size);
  outDisk = (status.stx_mask & STATX_MNT_ID) != 0 ? status.stx_mnt_id : static_cast<uint64_t>(outInfo.st_dev);
  return 0;
}

// Opens the name in the open folder (O_PATH) as the walk does: with
// O_DIRECTORY, only a folder that stands there, never through a link;
// without, whatever stands there itself. A signal that cuts a network file
// system's answer short asks again.
Descriptor OpenAt(int folder, const std::string& name, int flags) {
  int fd = -1;
  do {
    fd = AnswerOpenFolder(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  return Descriptor(fd);
}

// Where the link open at the descriptor leads, as it says; false, with
// errno, where it cannot be read. Read from the link opened, so it is the
// link whose owner was looked at.
bool ReadLink(int link, std::string& outTarget) {
  char target[4096];
  const ssize_t length = readlinkat(link, "", target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) == sizeof target) {
    errno = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  outTarget.assign(target, static_cast<size_t>(length));
  return true;
}

// The walk stops short at the name shown, for the reason given.
bool Stop(FolderWalk& walk, const std::string& shown, int error, const std::string& why) {
  walk.error = error;
  walk.stoppedAt = shown;
  walk.why = why;
  return false;
}

// Walks to where the link open at `link` leads, the link lying in the
// folder `in`: from the root for an absolute link, else from that folder,
// each name as written, as the system takes a link. False, with the walk's
// stop at the name shown (what: the link, as lines tell it), where it
// leads nowhere it may go: a link whose end is missing says where it
// leads, one to what is no folder where a folder is wanted says so, and one
// that leads where this account may not go says so too.
bool WalkTheLink(FolderWalk& walk, const WalkedFolder& in, int link, const std::string& shown, unsigned flags,
                 int& links, std::string& outWhat, FolderWalk& outEnd) {
  std::string target;
  if (--links < 0 || !ReadLink(link, target)) {
    const int error = links < 0 ? ELOOP : errno;
    return Stop(walk, shown, error, std::strerror(error));
  }
  outWhat = "a link to " + target;
  outEnd = WalkPath(target[0] == '/' ? Root() : in, target + ((flags & kFollowLast) != 0 ? "" : "/"),
                    kAsWritten | flags, links);
  const bool missing = outEnd.Reached() && outEnd.atEnd.st_mode == 0;
  if (outEnd.Reached() && !missing) return true;
  const int error = missing ? ENOENT : outEnd.error;
  walk.othersLink = outEnd.othersLink;
  if (walk.othersLink) return Stop(walk, shown, error, kOthersLink);
  // Stopped at its last name, what stands there is no folder.
  if (error == ENOTDIR && (flags & kFollowLast) == 0 && outEnd.named && outEnd.folders.size() == NamesOf(target).size())
    return Stop(walk, shown, ENOTDIR, outWhat + ", which is no folder");
  if (error == ENOENT || error == ENOTDIR) return Stop(walk, shown, ENOENT, outWhat + ", which is not there");
  if (error == EACCES) return Stop(walk, shown, error, outWhat + ", which leads where this account may not go");
  return Stop(walk, shown, error, outEnd.why);
}

// Walks the names in one step of the system's, following no link: the
// folder they lead to, with none on the way, where no link stands on the
// path (and no test answers for the walk's opens); false where the walk must
// go name by name.
bool WalkedInOneStep(FolderWalk& walk, const std::vector<std::string>& names) {
  if (names.empty() || Answers().openFolder != nullptr) return false;
  WalkedFolder last;
  std::string joined;
  last.shown = walk.folders.back().shown;
  for (const std::string& name : names) {
    joined += name + "/";
    last.shown = JoinedName(last.shown, name);
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  last.folder = SharedDescriptor(
      Descriptor(static_cast<int>(syscall(SYS_openat2, walk.Folder(), joined.c_str(), &how, sizeof how))));
  if (!last.folder.IsOpen() || StatusOf(last.folder.Get(), last.reached, last.disk) != 0) return false;
  last.name = names.back();
  last.atName = last.reached;
  walk.folders.push_back(std::move(last));
  return true;
}

// Enters the folder of the name below the walk's last folder: next has it,
// with what stood at its name. False, with the walk's stop, where it
// cannot.
bool Enter(FolderWalk& walk, const std::string& wanted, unsigned flags, int& links, WalkedFolder& next) {
  const WalkedFolder& parent = walk.folders.back();
  const int at = parent.folder.Get();
  const bool making = (flags & kMakeFolders) != 0;
  bool spellingFound = (flags & kAsWritten) != 0 || wanted == "..";
  bool made = false;
  next.name = wanted;
  for (int look = 0; look < kMostLooks; ++look) {
    next.shown = JoinedName(parent.shown, next.name);
    Descriptor folder = OpenAt(at, next.name, O_DIRECTORY);
    int error = folder.IsOpen() ? StatusOf(folder.Get(), next.reached, next.disk) : errno;
    if (error == 0) {
      next.atName = next.reached;
      // A folder just made holds nothing: one that holds anything was put
      // in its place (a folder restored from a backup, say).
      if (made && !HoldsNothing(folder.Get())) {
        walk.named = true;
        walk.atName = next.atName;
        return Stop(walk, next.shown, EEXIST, "another folder was put in its place");
      }
      if ((flags & kStayOnDisk) != 0 && !OnOneDisk(next, walk.folders.front()))
        return Stop(walk, next.shown, EXDEV, "another disk stands in its place");
      next.folder = SharedDescriptor(std::move(folder));
      return true;
    }
    if (error == ENOENT && !made) {
      if (!spellingFound) {
        spellingFound = true;
        next.name = NameInFolder(at, wanted);
        if (next.name != wanted) continue;
      }
      if (!making) return Stop(walk, next.shown, ENOENT, std::strerror(ENOENT));
      made = mkdirat(at, next.name.c_str(), 0777) == 0;
      // One made meanwhile by another is looked at as it stands.
      if (made || errno == EEXIST) continue;
      return Stop(walk, next.shown, errno, std::strerror(errno));
    }
    if (error != ENOTDIR && error != ELOOP) return Stop(walk, next.shown, error, std::strerror(error));
    // Something stands there that is no folder: a link is followed, where
    // the walk may follow one; anything else ends it.
    const Descriptor standing = OpenAt(at, next.name, 0);
    if (!standing.IsOpen() || fstat(standing.Get(), &next.atName) != 0) {
      if (errno == ENOENT && !made) continue;
      return Stop(walk, next.shown, errno, std::strerror(errno));
    }
    if (S_ISDIR(next.atName.st_mode) && !made) continue;  // a folder again since the open
    // Whatever stops the walk from here stood at the name.
    walk.named = true;
    walk.atName = next.atName;
    const std::string what = WhatStandsAt(standing.Get(), "", next.atName);
    if (made) return Stop(walk, next.shown, EEXIST, what + " was put in its place");
    if (!S_ISLNK(next.atName.st_mode)) return Stop(walk, next.shown, ENOTDIR, std::strerror(making ? EEXIST : ENOTDIR));
    if ((flags & kStayOnDisk) != 0) return Stop(walk, next.shown, EEXIST, what + " stands in its place");
    FolderWalk end;
    std::string link;
    if (!WalkTheLink(walk, parent, standing.Get(), next.shown, 0, links, link, end)) return false;
    if (!MayFollow(FileSystemUser(), next.atName.st_uid, end.Last().reached.st_uid)) {
      walk.othersLink = true;
      return Stop(walk, next.shown, EACCES, kOthersLink);
    }
    walk.named = false;
    next.folder = std::move(end.folders.back().folder);
    next.reached = end.Last().reached;
    next.disk = end.Last().disk;
    return true;
  }
  return Stop(walk, next.shown, EAGAIN, std::strerror(EAGAIN));
}

// Follows the link at the walk's name, and the links at the end of it, to
// the name at their end, walked as links of folders are: the folder it
// lies in is `end`, and what stands there atEnd. Nothing there is a new
// file, unless a link led there.
void FollowToTheEnd(FolderWalk& walk, unsigned flags, int& links) {
  const int at = walk.Folder();
  Descriptor standing = OpenAt(at, walk.name, 0);
  if (!standing.IsOpen() && errno == ENOENT && (flags & kAsWritten) == 0) {
    walk.name = NameInFolder(at, walk.name);
    standing = OpenAt(at, walk.name, 0);
  }
  if (!standing.IsOpen() || fstat(standing.Get(), &walk.atEnd) != 0) {
    walk.atEnd = {};
    if (errno != ENOENT) Stop(walk, "", errno, std::strerror(errno));
    return;
  }
  if (!S_ISLNK(walk.atEnd.st_mode)) return;
  const uid_t linkOwner = walk.atEnd.st_uid;
  FolderWalk end;
  std::string link;
  if (!WalkTheLink(walk, walk.Last(), standing.Get(), "", kFollowLast, links, link, end)) return;
  if (!MayFollow(FileSystemUser(), linkOwner, end.atEnd.st_uid)) {
    walk.othersLink = true;
    Stop(walk, "", EACCES, kOthersLink);
    return;
  }
  walk.end = end.throughLink ? std::move(end.end) : std::move(end.folders.back());
  walk.name = end.name.empty() ? "." : end.name;  // a link to a folder: its end is the folder itself
  walk.atEnd = end.atEnd;
  walk.throughLink = true;
}

}  // namespace

WalkedFolder StartAt(Descriptor folder, const std::string& shown) {
  WalkedFolder start;
  start.shown = shown;
  start.error = !folder.IsOpen() ? errno : StatusOf(folder.Get(), start.reached, start.disk);
  if (start.error == 0) start.folder = SharedDescriptor(std::move(folder));
  start.atName = start.reached;
  return start;
}

WalkedFolder Root() { return StartAt(Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/"); }

FolderWalk WalkPath(WalkedFolder from, std::string_view path, unsigned flags, int& links) {
  FolderWalk walk;
  if (!from.folder.IsOpen()) {
    const int error = from.error != 0 ? from.error : EBADF;
    Stop(walk, from.shown, error, std::strerror(error));
    return walk;
  }
  walk.folders.push_back(std::move(from));
  std::vector<std::string> names = NamesOf(path);
  // A path that ends in "/" names a folder, all of whose names are walked.
  if (!path.empty() && path.back() != '/' && !names.empty()) {
    walk.name = names.back();
    names.pop_back();
  }
  const bool oneStep = (flags & (kLastFolderOnly | kMakeFolders | kStayOnDisk)) == kLastFolderOnly;
  if (!oneStep || !WalkedInOneStep(walk, names)) {
    for (const std::string& wanted : names) {
      WalkedFolder next;
      if (!Enter(walk, wanted, flags, links, next)) return walk;
      walk.folders.push_back(std::move(next));
    }
  }
  if (walk.name.empty()) {
    walk.atEnd = walk.Last().reached;
    return walk;
  }
  if ((flags & kFollowLast) != 0) FollowToTheEnd(walk, flags, links);
  return walk;
}

FolderWalk WalkPath(WalkedFolder from, std::string_view path, unsigned flags) {
  int links = kMostLinks;
  return WalkPath(std::move(from), path, flags, links);
}

bool LeavesNoFile(const FolderWalk& walk) {
  const int error = walk.error;
  return !walk.stoppedAt.empty() && (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG);
}

FolderWalk WalkAgain(const std::vector<WalkedFolder>& walked, unsigned flags) {
  if (walked.empty()) return FolderWalk();
  std::string names;
  for (size_t level = 1; level < walked.size(); ++level) names += walked[level].name + "/";
  return WalkPath(walked.front(), names, kAsWritten | flags);
}

bool OnOneDisk(const WalkedFolder& a, const WalkedFolder& b) {
  return a.disk == b.disk && a.reached.st_dev == b.reached.st_dev;
}

bool SameAsWalked(const WalkedFolder& now, const WalkedFolder& walked) {
  return SameFile(now.atName, walked.atName) && SameFile(now.reached, walked.reached);
}

std::string WhatStandsAt(int folder, const std::string& name, const struct stat& atName) {
  if (S_ISDIR(atName.st_mode)) return "another folder";
  if (S_ISREG(atName.st_mode)) return "a file";
  char target[4096];
  const ssize_t length = S_ISLNK(atName.st_mode) ? readlinkat(folder, name.c_str(), target, sizeof target) : -1;
  if (length > 0) return "a link to " + std::string(target, static_cast<size_t>(length));
  return "something that is no folder";
}

std::string CannotMakeTheFolder(const std::string& folder, const std::string& why) {
  return "cannot make the folder " + folder + ": " + why;
}

std::string FolderPathNow(int folder, const std::string& fallback) {
  struct stat info;
  if (fstat(folder, &info) != 0 || info.st_nlink == 0) return fallback;
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path || path[0] != '/') return fallback;
  return std::string(path, static_cast<size_t>(length));
}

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

}  // namespace platform
