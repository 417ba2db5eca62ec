#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderNames.h"
#include "platform/posix/userfolder/FolderWalk.h"
#include "platform/posix/userfolder/UserFolderPosix.h"

namespace platform {
namespace {

// Opens the name in the open folder (a path, with AT_FDCWD) with the
// open(2) flags given and keeps the descriptor only when it names a regular
// file. Never waits: a FIFO would hold open(2) until a writer (for reading)
// or a reader (for writing) came, so it is opened non-blocking and refused
// once seen (a regular file never makes a read or a write wait). -1
// otherwise, with the system's reason and errno; outMissing tells that no
// file of that name exists.
int OpenRegularFile(int folder, const std::string& name, int flags, std::string& outReason, bool& outMissing) {
  outMissing = false;
  flags |= O_NONBLOCK | O_CLOEXEC;
  int fd = -1;
  if ((flags & O_CREAT) != 0) {
    // Made only as a new file, so that it is known to be this open's.
    fd = openat(folder, name.c_str(), flags | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) flags &= ~O_CREAT;
  }
  if (fd < 0 && (flags & O_CREAT) == 0) fd = openat(folder, name.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    // A plain file where a folder of the path should be, or a name longer
    // than the file system takes, leaves no room for a file of that name: it
    // is missing, not something there that cannot be read (nothing there is
    // kept from a save, nor reported as kept).
    outMissing = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
    // A FIFO with no reader, or a socket, answers a non-blocking write open so.
    outReason = error == ENXIO ? kNotARegularFile : std::strerror(error);
    errno = error;
    return -1;
  }
  struct stat info;
  const bool examined = fstat(fd, &info) == 0;
  if (examined && S_ISREG(info.st_mode)) return fd;
  const int error = !examined ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  outReason = !examined ? std::strerror(error) : WhatStands(info, std::string(), true);
  close(fd);
  errno = error;
  return -1;
}

// Whether link(2)'s answer says the file can have no second name there,
// where a copy of its bytes still can: a file system without hard links
// (FAT, exFAT, many FUSE ones: EPERM, EOPNOTSUPP, ENOSYS), a file mounted
// over its name (EXDEV), or one with the most names its file system allows
// (EMLINK).
bool TakesNoSecondName(int linkError) {
  return linkError == EPERM || linkError == EOPNOTSUPP || linkError == ENOSYS || linkError == EXDEV ||
         linkError == EMLINK;
}

// Copies the regular file at the name in the open folder (whose access is
// like) to a new name there, never over another: made with its access,
// written, and made to last before anything counts on it. False, with errno
// (EEXIST: the name is taken), when it could not be; a copy cut short is
// removed.
bool CopyTo(int folder, const std::string& name, const Access& like, const std::string& to) {
  const Descriptor from(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!from.IsOpen()) return false;
  const int copy = MakeNewFile(folder, to, &like);
  if (copy < 0) return false;
  char buffer[65536];
  ssize_t got = 0;
  do {
    got = ReadSome(from.Get(), buffer, sizeof buffer);
  } while (got > 0 && WriteAllBytes(copy, std::string_view(buffer, static_cast<size_t>(got))));
  // It stops at the end of the file (0), a failed read (-1) or a failed write (above 0).
  bool ok = got == 0 && fsync(copy) == 0;
  int error = ok ? 0 : errno;
  if (close(copy) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlinkat(folder, to.c_str(), 0);
    errno = error;
    return false;
  }
  SyncFolder(folder);
  return true;
}

// Whether the name in the open folder holds the file examined in info, or a
// file of the same bytes: an earlier move aside that went no further, or a
// copy of the same damaged bytes an earlier start made (a file that can
// have no second name is copied anew each time).
bool HoldsTheSameBytes(int folder, const std::string& name, const std::string& fileName, const struct stat& info) {
  struct stat there;
  if (fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) return false;
  if (SameFile(there, info)) return true;
  if (there.st_size != info.st_size) return false;
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const Descriptor held(openat(folder, name.c_str(), flags));
  const Descriptor file(openat(folder, fileName.c_str(), flags));
  if (!held.IsOpen() || !file.IsOpen()) return false;
  char heldBytes[4096];
  char fileBytes[sizeof heldBytes];
  for (;;) {
    const ssize_t got = ReadSome(held.Get(), heldBytes, sizeof heldBytes);
    if (got < 0) return false;
    // A file read short of what the other holds is no match.
    ssize_t matched = 0;
    while (matched < got) {
      const ssize_t more = ReadSome(file.Get(), fileBytes + matched, static_cast<size_t>(got - matched));
      if (more <= 0) return false;
      matched += more;
    }
    if (std::memcmp(heldBytes, fileBytes, static_cast<size_t>(got)) != 0) return false;
    if (got == 0) return ReadSome(file.Get(), fileBytes, 1) == 0;
  }
}

// The open(2) flags of an fopen mode; false for a mode fopen would refuse.
bool FlagsOfMode(const char* mode, int& outFlags) {
  if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
  const bool update = std::strchr(mode, '+') != nullptr;
  if (mode[0] == 'r') outFlags = update ? O_RDWR : O_RDONLY;
  if (mode[0] == 'w') outFlags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  if (mode[0] == 'a') outFlags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  return true;
}

// Opens the file a walk reached with the open(2) flags, as OpenRegularFile
// does. Through a link only the file the link rule judged is opened: one
// put in its place meanwhile is refused, before it is truncated.
int OpenReached(const FolderWalk& walk, int flags, std::string& outReason, bool& outMissing) {
  // Through a link the file was there: one gone since is not made anew.
  const int unmade = walk.throughLink ? O_CREAT : 0;
  Descriptor fd(OpenRegularFile(walk.EndFolder().folder.Get(), walk.name, (flags | O_NOFOLLOW) & ~(O_TRUNC | unmade),
                                outReason, outMissing));
  struct stat opened;
  if (fd.IsOpen() && walk.throughLink && (fstat(fd.Get(), &opened) != 0 || !SameFile(opened, walk.atEnd))) {
    outReason = "it was replaced as it was opened";
    return -1;
  }
  if (fd.IsOpen() && (flags & O_TRUNC) != 0 && ftruncate(fd.Get(), 0) != 0) {
    outReason = std::strerror(errno);
    return -1;
  }
  return fd.Release();
}

// The player's files whose last read (ReadFileBytes) found them there and
// could not read them, with the reason. Opens of game data never enter it:
// it keeps saves from replacing what the player cannot see into, nothing
// more.
std::map<std::string, std::string>& UnreadablePaths() {
  static std::map<std::string, std::string> paths;
  return paths;
}

}  // namespace

bool SearchDirectory(std::string_view pattern, std::vector<DirectoryEntry>& outEntries) {
  outEntries.clear();
  const FileAccess files(PathOnDisk(pattern));
  const FolderWalk walk = files.Reach(0);
  return walk.Reached() && ListFolder(walk.Folder(), walk.name, outEntries);
}

bool MakeFolder(std::string_view path) {
  std::string onDisk = PathOnDisk(path);
  while (onDisk.size() > 1 && onDisk.back() == '/') onDisk.pop_back();
  if (onDisk.empty()) return false;
  // A run that keeps out of the user folder makes nothing there; one that is
  // there already is there.
  FileAccess file(onDisk + "/");
  const bool mayMake = file.MayWrite(nullptr);
  const FolderWalk walk = file.Reach(0);
  if (walk.Reached()) return true;
  // Only the folder itself is made, where nothing stands at its name: the
  // folders of its path must stand.
  const std::string name = LastName(walk.at.shown);
  if (!mayMake || walk.stop != Stop::Error || walk.error != ENOENT ||
      NamesOf(walk.at.shown).size() != NamesOf(file.Path()).size())
    return false;
  struct stat made;
  return mkdirat(walk.Folder(), name.c_str(), 0777) == 0 ||
         (errno == EEXIST && fstatat(walk.Folder(), name.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(made.st_mode));
}

bool MakeParentFolders(std::string_view filePath, std::string* outReason) {
  const std::string onDisk = PathOnDisk(filePath);
  const std::string folder = FolderPart(onDisk);
  if (folder.empty() || folder == "/") return true;
  // Nothing is made in the user folder of a run that keeps out of it, or
  // must from now on: the folders there already serve.
  FileAccess file(onDisk);
  std::string refused;
  const bool mayMake = file.MayWrite(&refused);
  const FolderWalk walk = file.Reach(mayMake ? kMakeFolders : 0);
  if (!walk.Reached() && outReason != nullptr) *outReason = mayMake ? file.Why(walk) : refused;
  return walk.Reached();
}

FolderRead CheckFolder(std::string_view path, std::string& outReason) {
  outReason.clear();
  const Descriptor folder(open(ResolvePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info;
  // A folder that lists but cannot be entered still keeps its files shut.
  if (folder.IsOpen() && fstatat(folder.Get(), ".", &info, 0) == 0) return FolderRead::Readable;
  const int error = errno;
  outReason = std::strerror(error);
  return !folder.IsOpen() && (error == ENOENT || error == ENOTDIR) ? FolderRead::Missing : FolderRead::Unreadable;
}

bool FileSizeOnDisk(std::string_view path, uint64_t& outBytes) {
  struct stat info;
  if (stat(ResolvePath(path).c_str(), &info) != 0) return false;
  outBytes = static_cast<uint64_t>(info.st_size);
  return true;
}

FileRead ReadFileBytes(std::string_view path, size_t maxBytes, std::string& outBytes, std::string& outReason,
                       bool* outSeen) {
  outBytes.clear();
  outReason.clear();
  const std::string onDisk = PathOnDisk(path);
  const FileAccess file(onDisk);
  FolderWalk walk = file.Reach(0);
  bool missing = !walk.Reached() && LeavesNoFile(walk);
  // The file is opened at once where it stands at its name as written; a
  // link, a name found only ignoring case, and a file that may not be
  // opened (in a folder that may not be entered, or itself) are walked to
  // as a save's is, which tells them apart.
  int fd = walk.Reached() ? OpenRegularFile(walk.Folder(), walk.name, O_RDONLY | O_NOFOLLOW, outReason, missing) : -1;
  if (fd < 0 && walk.Reached() && (errno == ELOOP || errno == EACCES || missing)) {
    walk = file.Reach(kFollowLast);
    missing = !walk.Reached() && LeavesNoFile(walk);
    fd = walk.Reached() ? OpenReached(walk, O_RDONLY, outReason, missing) : -1;
    missing = missing && !walk.throughLink;
  }
  // Where the read stopped is told, with the link on its way.
  if (fd < 0) outReason = file.Why(walk, outReason);
  if (outSeen != nullptr) *outSeen = (walk.Reached() && !missing) || walk.stoppedAtTheName;
  // A run that keeps out as it cannot reach the folder (its path, or the
  // account it may not act as, stops it) said why once, at its start: to
  // it the folder's files are no files at all, and it plays on without them.
  if (file.OutOfReach(walk)) return FileRead::Missing;
  FileRead result = fd >= 0 ? FileRead::Read : missing ? FileRead::Missing : FileRead::Unreadable;
  if (fd >= 0 && !ReadAllBytes(fd, maxBytes, outBytes)) {
    outReason = std::strerror(errno);
    result = FileRead::Unreadable;
  }
  if (fd >= 0) close(fd);
  // A read refused (on another thread, or where the identity was not
  // given) tells nothing of the file.
  if (!file.Refused().empty()) return result;
  if (result == FileRead::Unreadable) {
    UnreadablePaths()[onDisk] = outReason;
  } else {
    UnreadablePaths().erase(onDisk);
  }
  return result;
}

FileOpen OpenFileStream(std::string_view path, const char* mode, std::FILE*& outStream, std::string& outReason,
                        std::string* outOnDisk) {
  outStream = nullptr;
  outReason.clear();
  int flags = 0;
  if (!FlagsOfMode(mode, flags)) {
    outReason = std::strerror(EINVAL);
    return FileOpen::Refused;
  }
  // A stream that only reads reads game data, found by its path as the
  // resolver finds it.
  const std::string onDisk = (flags & O_ACCMODE) == O_RDONLY ? ResolvePath(path) : PathOnDisk(path);
  if (outOnDisk != nullptr) *outOnDisk = onDisk;
  bool missing = false;
  int fd = -1;
  if ((flags & O_ACCMODE) == O_RDONLY) {
    fd = OpenRegularFile(AT_FDCWD, onDisk, flags, outReason, missing);
  } else {
    // A stream that writes is one more way into the player's files, made in
    // the folder the check before it found, and through a link only as a
    // save goes through it.
    FileAccess file(onDisk);
    if (!file.MayWrite(&outReason)) return FileOpen::Refused;
    const FolderWalk walk = file.Reach(kFollowLast);
    fd = walk.Reached() ? OpenReached(walk, flags, outReason, missing) : -1;
    // No folder for it, or a link that leads nowhere: nothing of that name
    // is there to write to.
    if (!walk.Reached()) missing = walk.error == ENOENT || walk.error == ENOTDIR;
    if (fd < 0) outReason = file.Why(walk, outReason);
  }
  if (fd < 0) return missing ? FileOpen::Missing : FileOpen::Refused;
  // The stream gets the blocking mode it expects.
  const int status = fcntl(fd, F_GETFL);
  if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  outStream = fdopen(fd, mode);
  if (outStream == nullptr) {
    outReason = std::strerror(errno);
    close(fd);
    return FileOpen::Refused;
  }
  return FileOpen::Opened;
}

bool WasFoundUnreadable(std::string_view path, std::string* outReason) {
  const auto found = UnreadablePaths().find(PathOnDisk(path));
  if (found == UnreadablePaths().end()) return false;
  if (outReason != nullptr) *outReason = found->second;
  return true;
}

std::string BesideTheFileItLeadsTo(std::string_view file, std::string_view reason) {
  return "the file it leads to, " + std::string(file) + ": " + std::string(reason);
}

std::string MoveAside(std::string_view path, std::string_view suffix, std::string& outReason) {
  outReason.clear();
  const std::string from = PathOnDisk(path);
  FileAccess file(from);
  if (!file.MayWrite(&outReason)) return std::string();
  const FolderWalk walk = file.Reach(kFollowLast);
  const auto fail = [&](const std::string& reason) {
    outReason = file.Why(walk, reason);
    return std::string();
  };
  if (!walk.Reached()) return fail(std::string());
  const int at = walk.EndFolder().folder.Get();
  const std::string& name = walk.name;
  const std::string shownFolder = walk.throughLink ? FolderPathNow(at, walk.end.shown) : FolderPart(from);
  Access like;
  if (!ReadAccess(at, name, like)) return fail(std::strerror(errno));
  if (!S_ISREG(like.info.st_mode)) return fail(WhatStands(like.info, std::string(), true));
  // Enough tries for every damaged copy a player could gather.
  constexpr int kMostNames = 1000;
  for (int attempt = 0; attempt < kMostNames; ++attempt) {
    // Appended piece by piece: GCC 12 at -O3 warns of an overlap that is not
    // there in a concatenation that starts with a literal.
    std::string to = name + std::string(suffix);
    if (attempt > 0) {
      to += '.';
      to += std::to_string(attempt);
    }
    // A hard link never replaces an existing name; a file that can have no
    // second name there gets a copy of its bytes, which never does either.
    const int linked = AddName(at, name, to);
    errno = linked;
    const bool made = linked == 0 || (TakesNoSecondName(linked) && CopyTo(at, name, like, to));
    if (!made && errno != EEXIST) return fail(std::strerror(errno));
    if (!made && !HoldsTheSameBytes(at, to, name, like.info)) continue;
    // The file stays at its name for the save that replaces it, which takes
    // whom it let in; its bytes stay under the new name, which that save
    // never touches.
    return JoinedName(shownFolder, to);
  }
  return fail("every name for it is taken");
}

bool RemoveFile(std::string_view path) {
  std::string onDisk = PathOnDisk(path);
  // "folder/" names the folder, as remove(3) takes it.
  while (onDisk.size() > 1 && onDisk.back() == '/') onDisk.pop_back();
  FileAccess file(onDisk);
  if (!file.MayWrite(nullptr)) return false;
  const FolderWalk walk = file.Reach(0);
  if (!walk.Reached() || walk.name.empty()) return false;
  // As remove(3): a file, or else an empty folder.
  const std::string found = NameInFolder(walk.Folder(), walk.name);
  const char* name = found.c_str();
  return unlinkat(walk.Folder(), name, 0) == 0 || (errno == EISDIR && unlinkat(walk.Folder(), name, AT_REMOVEDIR) == 0);
}

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : std::string();
}

}  // namespace platform
