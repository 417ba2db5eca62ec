#include "platform/posix/userfolder/FolderWalk.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {
namespace {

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
// without, whatever stands there itself. Such an open needs only the right
// to look into the folder. A signal that cuts a network file system's
// answer short asks again.
Descriptor OpenAt(int folder, const std::string& name, int flags) {
  int fd = -1;
  const auto open = [](int at, const char* named, int how) { return openat(at, named, how); };
  do {
    fd = Answered(&FileAnswers::openFolder, +open)(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  return Descriptor(fd);
}

// The walk stops short at the name of `at`, which it names by its path,
// with what stood there: false.
bool StopAt(FolderWalk& walk, Stop stop, int error, const WalkedFolder& at) {
  walk.stop = stop;
  walk.error = error;
  walk.at = at;
  return false;
}

// Whether this account may look into the open folder (search it), as a
// name in it is looked up.
bool MayEnter(int folder) {
  const Descriptor self(openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  return self.IsOpen() || errno != EACCES;
}

// The walk stops short where the folder it is in may not be entered
// (looked into): false.
bool StopNotEntered(FolderWalk& walk) {
  walk.stop = Stop::NotEntered;
  walk.error = EACCES;
  walk.at.shown = walk.Last().shown;
  return false;
}

// Why the walk of a link's target stopped, as the link is told: ENOTDIR
// where what stands at its last name is no folder (a folder was wanted),
// ENOENT where nothing is there, EACCES where this account may not go,
// EPERM through a third account's link that is not followed, else the
// system's error (ELOOP: through too many links).
int LinkFate(const FolderWalk& end, bool missing, bool toAFile, size_t targetNames) {
  if (missing) return ENOENT;
  if (end.stop == Stop::OthersLink || (end.stop == Stop::Link && end.error == EPERM)) return EPERM;
  if (end.error == ENOTDIR && !toAFile && end.Named() && end.folders.size() == targetNames) return ENOTDIR;
  if (end.error == ENOENT || end.error == ENOTDIR) return ENOENT;
  if (end.stop == Stop::NotEntered || end.error == EACCES) return EACCES;
  return end.error;
}

// Follows the link met at a name (`met`, which lies in the folder `in`, as
// LookAt read it) to where it leads: from the root for an absolute link,
// else from that folder, each name as written, as the system takes a link.
// The one judge of links: true, with the walk of its target in outEnd, where
// the account the thread acts as may follow it there (see MayFollow). False,
// with the walk stopped at the link, where it leads nowhere the walk may go.
bool FollowLink(FolderWalk& walk, const WalkedFolder& in, WalkedFolder& met, unsigned flags, int& links,
                FolderWalk& outEnd) {
  if (--links < 0) return StopAt(walk, Stop::Link, ELOOP, met);
  const bool toAFile = (flags & kFollowLast) != 0;
  const std::string target = met.link + (toAFile ? "" : "/");
  outEnd = WalkPath(met.link[0] == '/' ? Root() : in, target, kAsWritten | flags, &links);
  const bool missing = outEnd.Reached() && outEnd.atEnd.st_mode == 0;
  if (outEnd.Reached() && !missing) {
    const uid_t endOwner = toAFile ? outEnd.atEnd.st_uid : outEnd.Last().reached.st_uid;
    if (MayFollow(FileSystemUser(), met.atName.st_uid, endOwner)) return true;
    return StopAt(walk, Stop::OthersLink, EACCES, met);
  }
  return StopAt(walk, Stop::Link, LinkFate(outEnd, missing, toAFile, NamesOf(met.link).size()), met);
}

// Walks the names in one step of the system's, following no link: the
// folder they lead to, with none on the way, where no link stands on the
// path (and no test answers for the walk's opens); false where the walk must
// go name by name.
bool WalkedInOneStep(FolderWalk& walk, const std::vector<std::string>& names) {
  if (names.empty() || Answers().openFolder != nullptr) return false;
  std::string joined;
  std::string shown = walk.folders.back().shown;
  for (const std::string& name : names) {
    joined += name + "/";
    shown = JoinedName(shown, name);
  }
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  WalkedFolder last = StartAt(
      Descriptor(static_cast<int>(syscall(SYS_openat2, walk.Folder(), joined.c_str(), &how, sizeof how))), shown);
  if (last.error != 0) return false;
  last.name = names.back();
  walk.folders.push_back(std::move(last));
  return true;
}

// The folder opened at the name is the one entered, unless it was just
// made and something else stands there now, or it lies on another disk
// where the walk stays on its own.
bool TakeFolderOpened(FolderWalk& walk, Descriptor folder, unsigned flags, WalkedFolder& next) {
  next.atName = next.reached;
  // Held where the walk stops there too: the caller may know the folder.
  next.folder = SharedDescriptor(std::move(folder));
  // A folder just made holds nothing: one that holds anything was put in
  // its place (a folder restored from a backup, say).
  if (next.made && !HoldsNothing(next.folder.Get())) return StopAt(walk, Stop::PutInPlace, EEXIST, next);
  if ((flags & kStayOnDisk) != 0 && !OnOneDisk(next, walk.folders.front()))
    return StopAt(walk, Stop::OtherDisk, EXDEV, next);
  return true;
}

enum class Looked { Entered, Stopped, Again };

// What stands at the name is no folder, or was none as it was opened: a
// link is followed where the walk may follow one, and anything else ends
// it. Again where the name changed meanwhile.
Looked LookAtWhatStands(FolderWalk& walk, const WalkedFolder& parent, unsigned flags, int& links, WalkedFolder& next) {
  const bool made = next.made;
  if (!LookAt(parent.folder.Get(), next)) {
    if (errno == ENOENT && !made && next.atName.st_mode == 0) return Looked::Again;
    StopAt(walk, Stop::Error, errno, next);
    return Looked::Stopped;
  }
  if (S_ISDIR(next.atName.st_mode) && !made) return Looked::Again;  // a folder again since the open
  const Stop stop = made                         ? Stop::PutInPlace
                    : !next.IsLink()             ? Stop::Error
                    : (flags & kStayOnDisk) != 0 ? Stop::LinkInPlace
                                                 : Stop::None;
  FolderWalk end;
  if (stop != Stop::None) StopAt(walk, stop, (flags & kMakeFolders) != 0 ? EEXIST : ENOTDIR, next);
  if (stop != Stop::None || !FollowLink(walk, parent, next, 0, links, end)) return Looked::Stopped;
  next.folder = end.Last().folder;
  next.reached = end.Last().reached;
  next.disk = end.Last().disk;
  return Looked::Entered;
}

// Enters the folder of the name below the walk's last folder: next has it,
// with what stood at its name. False, with the walk's stop, where it
// cannot.
bool Enter(FolderWalk& walk, const std::string& wanted, unsigned flags, int& links, WalkedFolder& next) {
  const WalkedFolder& parent = walk.folders.back();
  bool spellingFound = (flags & kAsWritten) != 0 || wanted == "..";
  bool& made = next.made;
  next.name = wanted;
  for (int look = 0; look < kMostLooks; ++look) {
    next.shown = JoinedName(parent.shown, next.name);
    Descriptor folder = OpenAt(parent.folder.Get(), next.name, O_DIRECTORY);
    const int error = folder.IsOpen() ? StatusOf(folder.Get(), next.reached, next.disk) : errno;
    if (error == 0) return TakeFolderOpened(walk, std::move(folder), flags, next);
    if (error == EACCES) return StopNotEntered(walk);
    if (error == ENOENT && !made) {
      if (!spellingFound) {
        spellingFound = true;
        next.name = NameInFolder(parent.folder.Get(), wanted);
        if (next.name != wanted) continue;
      }
      if ((flags & kMakeFolders) == 0) return StopAt(walk, Stop::Error, ENOENT, next);
      made = mkdirat(parent.folder.Get(), next.name.c_str(), 0777) == 0;
      // One made meanwhile by another is looked at as it stands.
      if (made || errno == EEXIST) continue;
      return StopAt(walk, Stop::Error, errno, next);
    }
    if (error != ENOTDIR && error != ELOOP) return StopAt(walk, Stop::Error, error, next);
    const Looked looked = LookAtWhatStands(walk, parent, flags, links, next);
    if (looked != Looked::Again) return looked == Looked::Entered;
  }
  return StopAt(walk, Stop::Error, EAGAIN, next);
}

// Follows the link at the walk's name, and the links at the end of it, to
// the name at their end, walked as links of folders are: the folder it
// lies in is `end`, and what stands there atEnd. Nothing there is a new
// file, unless a link led there.
void FollowToTheEnd(FolderWalk& walk, unsigned flags, int& links) {
  const WalkedFolder& in = walk.Last();
  WalkedFolder met;
  met.name = walk.name;
  bool looked = LookAt(in.folder.Get(), met);
  if (!looked && errno == ENOENT && met.atName.st_mode == 0 && (flags & kAsWritten) == 0) {
    walk.name = met.name = NameInFolder(in.folder.Get(), walk.name);
    looked = LookAt(in.folder.Get(), met);
  }
  met.shown = JoinedName(in.shown, walk.name);
  walk.atEnd = met.atName;
  if (!looked) {
    const int error = errno;
    if (error == EACCES) StopNotEntered(walk);
    if (error != ENOENT && error != EACCES) StopAt(walk, Stop::Error, error, met);
    walk.stoppedAtTheName = walk.stop == Stop::Error;
    return;
  }
  if (!met.IsLink()) return;
  FolderWalk end;
  walk.stoppedAtTheName = !FollowLink(walk, in, met, kFollowLast, links, end);
  if (walk.stoppedAtTheName) return;
  walk.end = end.throughLink ? end.end : end.folders.back();
  walk.name = end.name.empty() ? "." : end.name;  // a link to a folder: its end is the folder itself
  walk.atEnd = end.atEnd;
  walk.throughLink = true;
}

// A link and where it leads, by the error the walk of its target stopped
// with, as lines tell it.
std::string LinkTold(const WalkedFolder& link, int fate) {
  const char* which = fate == ENOENT    ? "which is not there"
                      : fate == ENOTDIR ? "which is no folder"
                      : fate == EACCES  ? "which leads where this account may not go"
                      : fate == ELOOP   ? "which leads through too many links"
                      : fate == EPERM   ? "which leads through a link of another account's to what is not that "
                                          "account's, which is not followed"
                                        : nullptr;
  return link.shown + " is " + WhatStood(link) + ", " +
         (which != nullptr ? which : std::string("which cannot be followed: ") + std::strerror(fate));
}

// Where and why the walk stopped short, naming what stood there by its path.
std::string StopTold(const FolderWalk& walk) {
  const std::string& at = walk.at.shown;
  const std::string making = "cannot make the folder " + at + ": ";
  switch (walk.stop) {
    case Stop::None:
      return std::string();
    case Stop::NotEntered:
      return NotEnteredTold(walk.Last());
    case Stop::Link:
      return LinkTold(walk.at, walk.error);
    case Stop::OthersLink:
      return at + " is a link of another account's to what is not that account's, which is not followed";
    case Stop::PutInPlace:
      return making + WhatStood(walk.at) + " was put in its place";
    case Stop::OtherDisk:
      return making + "another disk stands in its place";
    case Stop::LinkInPlace:
      return making + WhatStood(walk.at) + " stands in its place";
    case Stop::AnotherAccount:
      return making + "a folder of another account's was put in its place";
    case Stop::Error:
      break;
  }
  const std::string why = std::strerror(walk.error);
  if (at.empty() || walk.stoppedAtTheName) return why;
  if (walk.making) return making + why;
  if (walk.error == ENOENT) return "the folder " + at + " is not there";
  if (walk.error == ENOTDIR) return at + " is no folder";
  return "the folder " + at + " cannot be opened: " + why;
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

FolderWalk WalkPath(WalkedFolder from, std::string_view path, unsigned flags, int* links) {
  int ownLinks = kMostLinks;
  int& budget = links != nullptr ? *links : ownLinks;
  FolderWalk walk;
  walk.making = (flags & kMakeFolders) != 0;
  if (!from.folder.IsOpen()) {
    StopAt(walk, Stop::Error, from.error != 0 ? from.error : EBADF, from);
    return walk;
  }
  walk.folders.push_back(std::move(from));
  std::vector<std::string> names = NamesOf(path);
  // A path that ends in "/" names a folder, all of whose names are walked.
  if (!path.empty() && path.back() != '/' && !names.empty()) {
    walk.name = names.back();
    names.pop_back();
  }
  const bool oneStep = (flags & (kLastFolderOnly | kMakeFolders | kStayOnDisk | kDecides)) == kLastFolderOnly;
  // Only a run as root ever works as another account: whom the thread acts
  // as is asked once.
  const bool decides = (flags & kDecides) != 0 && geteuid() == 0;
  const uid_t actingAs = decides ? FileSystemUser() : 0;
  if (!oneStep || !WalkedInOneStep(walk, names)) {
    for (const std::string& wanted : names) {
      WalkedFolder next;
      if (!Enter(walk, wanted, flags, budget, next)) return walk;
      // A folder just made is the account's own: another account's there
      // was put in its place.
      if (decides && WorksAsAnotherIn(next.reached, actingAs)) {
        StopAt(walk, next.made ? Stop::PutInPlace : Stop::AnotherAccount, next.made ? EEXIST : 0, next);
        return walk;
      }
      walk.folders.push_back(std::move(next));
    }
  }
  if ((flags & kEnterLast) != 0 && !MayEnter(walk.Folder())) {
    StopNotEntered(walk);
  } else if (walk.name.empty()) {
    walk.atEnd = walk.Last().reached;
  } else if ((flags & kFollowLast) != 0) {
    FollowToTheEnd(walk, flags, budget);
  }
  return walk;
}

bool LeavesNoFile(const FolderWalk& walk) {
  const int error = walk.error;
  return (walk.stop == Stop::Error || walk.stop == Stop::Link) && !walk.stoppedAtTheName &&
         (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG);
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

std::string WhatStands(const struct stat& atName, const std::string& link, bool fileWanted) {
  if (S_ISLNK(atName.st_mode)) return "a link to " + link;
  if (S_ISDIR(atName.st_mode)) return fileWanted ? std::strerror(EISDIR) : "another folder";
  if (S_ISREG(atName.st_mode)) return fileWanted ? "" : "a file";
  return fileWanted ? kNotARegularFile : "something that is no folder";
}

std::string WhatStood(const WalkedFolder& folder) { return WhatStands(folder.atName, folder.link); }

std::string Told(const FolderWalk& walk, const std::string& atTheEnd, const std::vector<WalkedFolder>& above) {
  std::string told = walk.Reached() ? atTheEnd : StopTold(walk);
  // What befell the work beside the file a link at its name leads to names that file.
  if (walk.Reached() && walk.throughLink && !told.empty())
    told = BesideTheFileItLeadsTo(JoinedName(FolderPathNow(walk.end.folder.Get(), walk.end.shown), walk.name), told);
  // One link is named, the last of the path: where the walk stopped at a
  // link, or as one led where this account may not look, it was just told.
  const bool linkTold = walk.stop == Stop::NotEntered ? walk.Last().IsLink() : !walk.Reached() && walk.at.IsLink();
  if (told.empty() || linkTold) return told;
  for (const std::vector<WalkedFolder>* path : {&walk.folders, &above}) {
    for (auto folder = path->rbegin(); folder != path->rend(); ++folder) {
      if (folder->IsLink()) return told + "; " + folder->shown + " is " + WhatStood(*folder);
    }
  }
  return told;
}

std::string NotEnteredTold(const WalkedFolder& folder) {
  // Reached through a link, it is where the link leads that may not be entered.
  if (folder.IsLink()) return LinkTold(folder, EACCES);
  return "the folder " + folder.shown + " may not be entered";
}

bool LookAt(int folder, WalkedFolder& at) {
  const Descriptor standing = OpenAt(folder, at.name, 0);
  if (!standing.IsOpen() || fstat(standing.Get(), &at.atName) != 0) {
    at.atName = {};
    return false;
  }
  if (!S_ISLNK(at.atName.st_mode)) return true;
  char target[4096];
  const ssize_t length = readlinkat(standing.Get(), "", target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) == sizeof target) {
    errno = length < 0 ? errno : length == 0 ? ENOENT : ENAMETOOLONG;
    return false;
  }
  at.link.assign(target, static_cast<size_t>(length));
  return true;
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
  // Split by hand: clang's fuzz build, on this standard library, takes no
  // split view of a string_view.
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
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

}  // namespace platform
