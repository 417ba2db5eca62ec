#include "platform/posix/userfolder/FolderWalk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {
namespace {

// The most links a name may lead through, as the system allows a path.
constexpr int kMostLinks = 40;

// What a link of a third account's is refused with, as it reads after the
// name of what it was to reach.
constexpr const char* kOthersLink = "a link of another account's to what is not that account's, which is not followed";

// A link is followed as the account that met it (the one the thread acted
// as there) would follow it; one a third account owns only to what that
// account owns, so that no other account's link leads the player's run to
// the player's own files. Root's links lead anywhere: a home an
// administrator led to another disk.
bool MayFollow(uid_t by, uid_t linkOwner, uid_t endOwner) {
  return linkOwner == by || linkOwner == 0 || linkOwner == endOwner;
}

// Links being followed within each other by the calling thread, and every
// link followed since the outermost began.
thread_local int tLinkDepth = 0;
thread_local int tLinksFollowed = 0;

// While one lives, the thread follows a link. The walks within take no
// other account's identity: the link is followed as the account that met
// it, and the folder it leads to is entered as a walk enters any. Every
// link within counts against one bound, as the system counts the links of
// one path: a chain of them, or one that leads back to itself, ends there.
class FollowingALink {
 public:
  FollowingALink() {
    if (tLinkDepth++ == 0) tLinksFollowed = 0;
  }
  ~FollowingALink() { --tLinkDepth; }
  FollowingALink(const FollowingALink&) = delete;
  FollowingALink& operator=(const FollowingALink&) = delete;

  // Counts one more link: false, with ELOOP, past the bound.
  bool OneMore() const {
    if (++tLinksFollowed <= kMostLinks) return true;
    errno = ELOOP;
    return false;
  }
};

// The mount the open file or folder lies on: the system's number for it,
// else (a system older than that number) its device.
uint64_t DiskOf(int fd, const struct stat& info) {
  struct statx mount;
  if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &mount) == 0 &&
      (mount.stx_mask & STATX_MNT_ID) != 0)
    return mount.stx_mnt_id;
  return static_cast<uint64_t>(info.st_dev);
}

// What stands at the name in the folder, a link not followed: 0, or the
// error (ENOENT: nothing). A signal that cuts a network file system's
// answer short asks again.
int LookAt(int folder, const std::string& name, struct stat& outInfo) {
  int error = 0;
  do {
    error = AnswerLookAt(folder, name.c_str(), &outInfo);
  } while (error == EINTR);
  return error;
}

// Why no folder is reached through the name, where something stands
// there: a link whose end is missing says where it leads, as the readers
// tell it; anything else, to a walk that makes folders, is "File exists";
// else the system's words.
std::string WhatStandsInTheFoldersPlace(int parent, const std::string& name, const struct stat& atName, int error,
                                        MissingFolders missing) {
  const std::string link = S_ISLNK(atName.st_mode) && error == ENOENT ? WhereLinkLeadsIn(parent, name) : "";
  if (!link.empty()) return link + ", which is not there";
  const bool inTheWay = error == ENOTDIR || error == EEXIST || error == ENOENT;
  return std::strerror(missing != MissingFolders::Fail && inTheWay ? EEXIST : error);
}

// The folder the link at the name in the open folder leads to (O_PATH),
// walked to one name at a time: each link on the way is judged by the rule
// for its own owner, where the system would follow a chain of them unasked.
// Unopened, with errno (and outOthersLink where a link on the way may not be
// followed), where it leads to none.
Descriptor FollowFolderLink(int parent, const std::string& name, bool& outOthersLink) {
  const FollowingALink following;
  if (!following.OneMore()) return Descriptor();
  char target[4096];
  const ssize_t length = readlinkat(parent, name.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) == sizeof target) {
    errno = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
    return Descriptor();
  }
  const std::string to(target, static_cast<size_t>(length));
  FolderWalk walk = WalkFolders(to[0] == '/' ? RootAs(ActingNow()) : StartAt(parent, "", ActingNow()), to,
                                MissingFolders::Fail, Spelling::AsWritten);
  if (!walk.Reached()) {
    outOthersLink = walk.stop.why == kOthersLink;
    errno = walk.stop.error;
    return Descriptor();
  }
  return std::move(walk.folders.back().folder);
}

// Opens the folder of the name in the open folder parent (O_PATH) as what
// was seen standing there a moment before: a folder without following a
// link, a link only where MayFollow lets it lead to what it reaches. So a
// link swapped in for a folder between the look and the open is never
// followed unlooked-at; without followLinks, none is (EEXIST). outSeen has
// what stood at the name (outNamed: if anything did); -1, with errno
// (EACCES where a link may not be followed, and outOthersLink set), when it
// cannot be opened.
int OpenFolderAsSeen(int parent, const std::string& name, bool followLinks, struct stat& outSeen, bool& outNamed,
                     bool& outOthersLink) {
  outNamed = false;
  outOthersLink = false;
  const uid_t by = ActingNow().user;
  const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  // A name that keeps changing between the look and the open is looked at
  // again a few times, then given up.
  constexpr int kMostLooks = 3;
  for (int look = 0; look < kMostLooks; ++look) {
    const int error = LookAt(parent, name, outSeen);
    outNamed = error == 0;
    if (error != 0) {
      errno = error;
      return -1;
    }
    if (!S_ISLNK(outSeen.st_mode)) {
      const int fd = AnswerOpenFolder(parent, name.c_str(), flags | O_NOFOLLOW);
      // What was opened stood at the name: a folder swapped in between
      // counts, not the one seen.
      if (fd >= 0 && fstat(fd, &outSeen) == 0) return fd;
      if (fd >= 0) {
        const int fstatError = errno;
        close(fd);
        errno = fstatError;
        return -1;
      }
      if (!S_ISDIR(outSeen.st_mode)) return -1;
      // A folder seen, something else met: changed in between.
      if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) continue;
      return -1;
    }
    if (!followLinks) {
      errno = EEXIST;
      return -1;
    }
    Descriptor folder = FollowFolderLink(parent, name, outOthersLink);
    if (!folder.IsOpen()) return -1;
    struct stat reached;
    struct stat still;
    if (fstat(folder.Get(), &reached) != 0) return -1;
    // Another link put at the name between the look and the open: looked
    // at again.
    if (LookAt(parent, name, still) != 0 || !SameFile(still, outSeen)) continue;
    if (MayFollow(by, outSeen.st_uid, reached.st_uid)) return folder.Release();
    outOthersLink = true;
    errno = EACCES;
    return -1;
  }
  errno = EAGAIN;
  return -1;
}

// Opens the folder of the name in the open folder parent (O_PATH, through a
// link), making it when missing and asked. -1, with the stop (what stood at
// the name, the error and why), when it cannot.
int OpenOneFolder(int parent, const std::string& name, MissingFolders missing, struct stat& outAtName,
                  WalkStop& outStop) {
  bool othersLink = false;
  outAtName = {};
  const bool followLinks = missing != MissingFolders::MakeAgain;
  int fd = OpenFolderAsSeen(parent, name, followLinks, outAtName, outStop.named, othersLink);
  if (fd >= 0) return fd;
  int error = errno;
  bool made = false;
  if (missing != MissingFolders::Fail && error == ENOENT && !outStop.named) {
    made = mkdirat(parent, name.c_str(), 0777) == 0;
    // The folder just made, never what was put at its name since; one made
    // meanwhile by another, as it stands.
    fd = made              ? AnswerOpenFolder(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
         : errno == EEXIST ? OpenFolderAsSeen(parent, name, followLinks, outAtName, outStop.named, othersLink)
                           : -1;
    error = errno;
    // A folder just made holds nothing: one that holds anything was put in
    // its place (a folder restored from a backup, say).
    if (fd >= 0 && (!made || (fstat(fd, &outAtName) == 0 && HoldsNothing(fd)))) return fd;
    if (fd >= 0) {
      close(fd);
      error = EEXIST;
    }
  }
  outStop.error = error;
  outStop.atName = outAtName;
  if (made && error != ENOENT) {
    outStop.named = LookAt(parent, name, outStop.atName) == 0;
    const std::string link = outStop.named ? WhereLinkLeadsIn(parent, name) : "";
    outStop.why = (link.empty() ? std::string("something else") : link) + " was put in its place";
  } else if (made) {
    outStop.why = std::strerror(error);
  } else if (othersLink) {
    outStop.why = kOthersLink;
  } else if (!followLinks && outStop.named && S_ISLNK(outAtName.st_mode)) {
    outStop.why = WhereLinkLeadsIn(parent, name) + " stands in its place";
  } else if (outStop.named && (error == ENOENT || error == ENOTDIR || error == EEXIST)) {
    // Something stands there that no folder is reached through.
    outStop.why = WhatStandsInTheFoldersPlace(parent, name, outAtName, error, missing);
  } else {
    outStop.why = std::strerror(error);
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

}  // namespace

WalkedFolder StartAt(int folder, const std::string& shown, const Acting& actingAs) {
  WalkedFolder start;
  start.shown = shown;
  start.actingAs = actingAs;
  start.error = folder < 0 ? errno : 0;
  if (folder >= 0) start.folder = DuplicateOf(folder);
  if (start.folder.IsOpen() && fstat(start.folder.Get(), &start.reached) == 0) {
    start.atName = start.reached;
    start.disk = DiskOf(start.folder.Get(), start.reached);
  } else if (start.error == 0) {
    start.error = errno;
    start.folder.Reset();
  }
  return start;
}

WalkedFolder RootAs(const Acting& actingAs) {
  const Descriptor root(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return StartAt(root.Get(), "/", actingAs);
}

std::string CannotMakeTheFolder(const std::string& folder, const std::string& why) {
  return "cannot make the folder " + folder + ": " + why;
}

WalkedFolder CopyOf(const WalkedFolder& folder) {
  WalkedFolder copy;
  copy.shown = folder.shown;
  copy.name = folder.name;
  copy.atName = folder.atName;
  copy.folder = folder.folder.IsOpen() ? DuplicateOf(folder.folder.Get()) : Descriptor();
  copy.error = copy.folder.IsOpen() ? 0 : folder.folder.IsOpen() ? errno : folder.error;
  copy.reached = folder.reached;
  copy.disk = folder.disk;
  copy.actingAs = folder.actingAs;
  return copy;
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

FolderWalk WalkFolders(WalkedFolder from, std::string_view below, MissingFolders missing, Spelling spelling) {
  FolderWalk walk;
  const auto stopAt = [&walk](const std::string& folder, int error) {
    walk.stop.folder = folder;
    walk.stop.error = error;
    walk.stop.why = std::strerror(error);
    return std::move(walk);
  };
  if (!from.folder.IsOpen()) return stopAt(from.shown, from.error != 0 ? from.error : EBADF);
  // The walk acts as the folder it starts in was reached, or as its owner;
  // within a link, as the account that met the link.
  if (!ActAs(from.actingAs) || (tLinkDepth == 0 && !ActAsOwnerOf(from.reached))) return stopAt(from.shown, errno);
  from.actingAs = ActingNow();
  walk.folders.push_back(std::move(from));
  for (const std::string& wanted : NamesOf(below)) {
    const WalkedFolder& parent = walk.folders.back();
    const int at = parent.folder.Get();
    WalkedFolder next;
    next.name = wanted == ".." || spelling == Spelling::AsWritten ? wanted : NameInFolder(at, wanted);
    next.shown = JoinedName(parent.shown, next.name);
    walk.stop.folder = next.shown;
    next.folder = Descriptor(OpenOneFolder(at, next.name, missing, next.atName, walk.stop));
    if (!next.folder.IsOpen()) return walk;
    if (fstat(next.folder.Get(), &next.reached) != 0) return stopAt(next.shown, errno);
    // A run as root enters a folder of the player's as the player.
    if (tLinkDepth == 0 && !ActAsOwnerOf(next.reached)) return stopAt(next.shown, errno);
    next.disk = DiskOf(next.folder.Get(), next.reached);
    if (missing == MissingFolders::MakeAgain && !OnOneDisk(next, walk.folders.front())) {
      walk.stop.error = EXDEV;
      walk.stop.why = "another disk stands in its place";
      return walk;
    }
    next.actingAs = ActingNow();
    walk.folders.push_back(std::move(next));
  }
  walk.stop = WalkStop();
  return walk;
}

FolderWalk WalkAgain(const std::vector<WalkedFolder>& walked) {
  if (walked.empty()) return FolderWalk();
  std::string names;
  for (size_t level = 1; level < walked.size(); ++level) names = JoinedName(names, walked[level].name);
  return WalkFolders(CopyOf(walked.front()), names, MissingFolders::Fail, Spelling::AsWritten);
}

bool OnOneDisk(const WalkedFolder& a, const WalkedFolder& b) {
  return a.disk == b.disk && a.reached.st_dev == b.reached.st_dev;
}

bool SameAsWalked(const WalkedFolder& now, const WalkedFolder& walked) {
  return SameFile(now.atName, walked.atName) && SameFile(now.reached, walked.reached);
}

bool FollowLinks(Descriptor folder, const std::string& name, LinkEnd& outEnd, std::string* outReason) {
  outEnd.folder = std::move(folder);
  outEnd.name = name;
  outEnd.throughLink = false;
  std::string first;              // where the name's own link leads, as it says
  std::vector<uid_t> linkOwners;  // of the links on the way
  const auto fail = [&](int error, const std::string& reason) {
    if (outReason != nullptr) *outReason = reason;
    errno = error;
    return false;
  };
  const auto nowhere = [&](int error) {
    return error == ENOENT || error == ENOTDIR ? fail(ENOENT, "a link to " + first + ", which is not there")
                                               : fail(error, std::strerror(error));
  };
  const uid_t by = ActingNow().user;
  {
    const FollowingALink following;
    for (;;) {
      struct stat info;
      const int error = LookAt(outEnd.folder.Get(), outEnd.name, info);
      // Nothing at the name: a new file, unless a link led here.
      if (error != 0) {
        if (!outEnd.throughLink) return true;
        return nowhere(error);
      }
      if (!S_ISLNK(info.st_mode)) {
        for (const uid_t owner : linkOwners) {
          if (!MayFollow(by, owner, info.st_uid)) return fail(EACCES, kOthersLink);
        }
        break;
      }
      linkOwners.push_back(info.st_uid);
      if (!following.OneMore()) return fail(ELOOP, std::strerror(ELOOP));
      char target[4096];
      const ssize_t length = readlinkat(outEnd.folder.Get(), outEnd.name.c_str(), target, sizeof target);
      if (length <= 0 || static_cast<size_t>(length) == sizeof target) {
        const int readError = length < 0 ? errno : ENAMETOOLONG;
        return fail(readError, std::strerror(readError));
      }
      const std::string to(target, static_cast<size_t>(length));
      if (first.empty()) first = to;
      const bool absolute = to[0] == '/';
      std::string toName = LastName(to);
      if (toName.empty()) toName.push_back('.');  // a link to a folder: its end is the folder itself
      // Taken as the system takes a link: each name as it is written.
      const std::string toFolder = FolderPart(to);
      FolderWalk reached =
          WalkFolders(absolute ? RootAs(ActingNow()) : StartAt(outEnd.folder.Get(), "", ActingNow()),
                      absolute ? toFolder.substr(1) : toFolder, MissingFolders::Fail, Spelling::AsWritten);
      if (!reached.Reached()) return nowhere(reached.stop.error);
      outEnd.folder = std::move(reached.folders.back().folder);
      outEnd.name = toName;
      outEnd.throughLink = true;
    }
  }
  // The folder the links led to is entered as a walk enters any: a run as
  // root works in a folder of another account's as that account.
  struct stat end;
  if (outEnd.throughLink && (fstat(outEnd.folder.Get(), &end) != 0 || !ActAsOwnerOf(end)))
    return fail(errno, std::strerror(errno));
  return true;
}

std::string WhereLinkLeadsIn(int folder, const std::string& name) {
  char target[4096];
  const ssize_t length = readlinkat(folder, name.c_str(), target, sizeof target);
  if (length <= 0) return std::string();
  return "a link to " + std::string(target, static_cast<size_t>(length));
}

std::string FolderPathNow(int folder, const std::string& fallback) {
  // A folder removed has no path; the name the system gives it says so by
  // a mark that a folder's own name may also end in.
  struct stat info;
  if (fstat(folder, &info) != 0 || info.st_nlink == 0) return fallback;
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
  if (length <= 0 || static_cast<size_t>(length) == sizeof path || path[0] != '/') return fallback;
  return std::string(path, static_cast<size_t>(length));
}

}  // namespace platform
