#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/UserFolder.h"
#include "platform/posix/FileWrites.h"
#include "platform/posix/SameFile.h"

namespace platform {
namespace {

// Wildcard match ignoring case: "*" any run, "?" any one character.
bool MatchesWildcard(const char* pattern, const char* name) {
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' ||
               std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern != nullptr) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// What a name that is neither a file nor a folder is refused with.
constexpr const char* kNotRegularFile = "not a regular file";

// Opens a path with the open(2) flags given and keeps the descriptor only
// when it names a regular file. Never waits: a FIFO would hold open(2) until
// a writer (for reading) or a reader (for writing) came, so it is opened
// non-blocking and refused once seen. -1 otherwise, with the system's reason;
// outMissing tells that no file of that name exists.
int OpenRegularFile(const std::string& onDisk, int flags, std::string& outReason, bool& outMissing) {
  outMissing = false;
  const int fd = open(onDisk.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    // A plain file where a folder of the path should be leaves no room for a
    // file of that name: it is missing, not something there that cannot be
    // read (nothing there is kept from a save, nor reported as kept).
    outMissing = error == ENOENT || error == ENOTDIR;
    // A FIFO with no reader, or a socket, answers a non-blocking write open so.
    outReason = error == ENXIO ? kNotRegularFile : std::strerror(error);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    outReason = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    outReason = std::strerror(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    outReason = kNotRegularFile;
  } else {
    // A regular file never makes a read or a write wait; the stream gets the
    // blocking mode it expects all the same.
    const int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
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

// Copies the regular file (as examined in info) to a new name, never over
// another: made with its permissions, written, and made to last before
// anything counts on it. False, with errno (EEXIST: the name is taken), when
// it could not be; a copy cut short is removed.
bool CopyTo(const std::string& file, const struct stat& info, const std::string& to) {
  const int from = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  const int copy = MakeNewFile(to, &info);
  if (copy < 0) {
    const int error = errno;
    close(from);
    errno = error;
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!WriteAllBytes(copy, std::string_view(buffer, static_cast<size_t>(got)))) {
      ok = false;
      break;
    }
  }
  ok = ok && fsync(copy) == 0;
  int error = ok ? 0 : errno;
  if (close(copy) != 0 && ok) {
    ok = false;
    error = errno;
  }
  close(from);
  if (!ok) {
    unlink(to.c_str());
    errno = error;
    return false;
  }
  SyncFolderOf(to);
  return true;
}

// The open(2) flags of an fopen mode; false for a mode fopen would refuse.
bool FlagsOfMode(const char* mode, int& outFlags) {
  if (mode == nullptr) return false;
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      outFlags = update ? O_RDWR : O_RDONLY;
      return true;
    case 'w':
      outFlags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      return true;
    case 'a':
      outFlags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      return true;
    default:
      return false;
  }
}

// The folders MakeParentFolders last failed to make, as on the disk, with
// the reason it gave: a write into one of them can then say why it fails.
std::map<std::string, std::string>& UnmadeFolders() {
  static std::map<std::string, std::string> folders;
  return folders;
}

// Whether a folder made asks first whether the run may write there.
enum class Guarded { Yes, No };

// Makes one folder; "" when it was made or is there already, else why not.
std::string MakeOneFolder(std::string_view path, Guarded guarded, std::string& outOnDisk) {
  outOnDisk = ResolvePath(path);
  while (outOnDisk.size() > 1 && outOnDisk.back() == '/') outOnDisk.pop_back();
  if (outOnDisk.empty()) return std::strerror(ENOENT);
  // A run that keeps out of the user folder makes nothing there; one that is
  // there already is there.
  std::string reason;
  if (guarded == Guarded::Yes && !MayWriteInUserFolder(outOnDisk, &reason))
    return IsFolder(outOnDisk) ? std::string() : reason;
  if (mkdir(outOnDisk.c_str(), 0777) == 0) return std::string();
  if (errno != EEXIST) return std::strerror(errno);
  // Something stands at the name: a folder serves, a link that loops or
  // leads nowhere says so, and anything else (a file) stands in the folder's
  // place.
  struct stat info;
  if (stat(outOnDisk.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? std::string() : std::strerror(EEXIST);
  if (errno == ELOOP) return std::strerror(ELOOP);
  const std::string nowhere = WhyLinkLeadsNowhere(outOnDisk);
  return nowhere.empty() ? std::strerror(EEXIST) : nowhere;
}

bool MakeFoldersOfPath(std::string_view filePath, Guarded guarded, std::string* outReason) {
  for (size_t slash = filePath.find('/', 1); slash != std::string_view::npos; slash = filePath.find('/', slash + 1)) {
    std::string folder;
    const std::string reason = MakeOneFolder(filePath.substr(0, slash), guarded, folder);
    if (reason.empty()) {
      UnmadeFolders().erase(folder);
      continue;
    }
    const std::string said = "cannot make the folder " + folder + ": " + reason;
    UnmadeFolders()[folder] = said;
    if (outReason != nullptr) *outReason = said;
    return false;
  }
  return true;
}

// Whether anything stands at the name, a link included (it is not
// followed). A folder of the path that is missing, is no folder, loops or
// makes the path too long leaves no room for one; a folder that cannot be
// searched may hide one, which counts as there.
bool NameIsThere(const std::string& onDisk) {
  struct stat info;
  if (lstat(onDisk.c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != ENAMETOOLONG;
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
  std::string wanted = ToForwardSlashes(pattern);
  size_t slash = wanted.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : wanted.substr(0, slash + 1);
  std::string namePattern = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
  // "*.*" means every name, also those without a dot.
  if (namePattern == "*.*") namePattern = "*";

  std::string folderOnDisk = folder.empty() ? std::string(".") : ResolvePath(folder);
  DIR* dir = opendir(folderOnDisk.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (!MatchesWildcard(namePattern.c_str(), entry->d_name)) continue;
    DirectoryEntry found;
    found.name = entry->d_name;
    std::string full = folderOnDisk;
    if (full.back() != '/') full += '/';
    full += entry->d_name;
    struct stat info;
    found.isFolder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    outEntries.push_back(std::move(found));
  }
  closedir(dir);
  std::sort(outEntries.begin(), outEntries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

bool MakeFolder(std::string_view path) {
  std::string onDisk;
  return MakeOneFolder(path, Guarded::Yes, onDisk).empty();
}

bool MakeParentFolders(std::string_view filePath, std::string* outReason) {
  return MakeFoldersOfPath(filePath, Guarded::Yes, outReason);
}

bool MakeParentFoldersUnguarded(std::string_view filePath, std::string* outReason) {
  return MakeFoldersOfPath(filePath, Guarded::No, outReason);
}

std::string WhyFolderIsMissing(std::string_view filePath) {
  const std::string onDisk = ResolvePath(filePath);
  // The outermost folder of the path that is still missing: the ones inside
  // it could not be made for its sake.
  for (const auto& [folder, reason] : UnmadeFolders()) {
    const bool onPath = onDisk.size() > folder.size() && onDisk.compare(0, folder.size(), folder) == 0 &&
                        (onDisk[folder.size()] == '/' || folder == "/");
    if (onPath && !IsFolder(folder)) return reason;
  }
  return std::string();
}

bool IsFolder(std::string_view path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderRead CheckFolder(std::string_view path, std::string& outReason) {
  outReason.clear();
  const std::string onDisk = ResolvePath(path);
  struct stat info;
  if (stat(onDisk.c_str(), &info) != 0) {
    const int error = errno;
    outReason = std::strerror(error);
    return error == ENOENT || error == ENOTDIR ? FolderRead::Missing : FolderRead::Unreadable;
  }
  if (!S_ISDIR(info.st_mode)) {
    outReason = std::strerror(ENOTDIR);
    return FolderRead::Missing;
  }
  DIR* dir = opendir(onDisk.c_str());
  if (dir == nullptr) {
    outReason = std::strerror(errno);
    return FolderRead::Unreadable;
  }
  closedir(dir);
  // A folder that lists but cannot be entered still keeps its files shut.
  if (stat((onDisk + "/.").c_str(), &info) != 0) {
    outReason = std::strerror(errno);
    return FolderRead::Unreadable;
  }
  return FolderRead::Readable;
}

bool PathExists(std::string_view path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0;
}

bool FileSizeOnDisk(std::string_view path, uint64_t& outBytes) {
  struct stat info;
  if (stat(ResolvePath(path).c_str(), &info) != 0) return false;
  outBytes = static_cast<uint64_t>(info.st_size);
  return true;
}

FileRead ReadFileBytes(std::string_view path, size_t maxBytes, std::string& outBytes, std::string& outReason) {
  outBytes.clear();
  outReason.clear();
  const std::string onDisk = ResolvePath(path);
  bool missing = false;
  const int fd = OpenRegularFile(onDisk, O_RDONLY, outReason, missing);
  if (fd < 0) {
    // A link that leads nowhere is the player's file all the same (into a
    // folder not mounted now, say); a name below a folder that loops is no
    // file of theirs.
    if (!NameIsThere(onDisk)) {
      UnreadablePaths().erase(onDisk);
      return FileRead::Missing;
    }
    const std::string nowhere = WhyLinkLeadsNowhere(onDisk);
    if (!nowhere.empty()) outReason = nowhere;
    UnreadablePaths()[onDisk] = outReason;
    return FileRead::Unreadable;
  }
  FileRead result = FileRead::Read;
  char buffer[65536];
  while (result == FileRead::Read && outBytes.size() < maxBytes) {
    const size_t wanted = std::min(sizeof buffer, maxBytes - outBytes.size());
    const ssize_t got = read(fd, buffer, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      outReason = std::strerror(errno);
      result = FileRead::Unreadable;
    } else if (got == 0) {
      break;
    } else {
      outBytes.append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (result != FileRead::Read) outBytes.clear();
  if (result == FileRead::Unreadable)
    UnreadablePaths()[onDisk] = outReason;
  else
    UnreadablePaths().erase(onDisk);
  return result;
}

FileOpen OpenFileStream(std::string_view path, const char* mode, std::FILE*& outStream, std::string& outReason,
                        std::string* outOnDisk) {
  outStream = nullptr;
  outReason.clear();
  const std::string onDisk = ResolvePath(path);
  if (outOnDisk != nullptr) *outOnDisk = onDisk;
  int flags = 0;
  if (!FlagsOfMode(mode, flags)) {
    outReason = std::strerror(EINVAL);
    return FileOpen::Refused;
  }
  // A stream that writes is one more way into the player's files.
  if ((flags & O_ACCMODE) != O_RDONLY && !MayWriteInUserFolder(onDisk, &outReason)) return FileOpen::Refused;
  bool missing = false;
  const int fd = OpenRegularFile(onDisk, flags, outReason, missing);
  if (fd < 0) return missing ? FileOpen::Missing : FileOpen::Refused;
  outStream = fdopen(fd, mode);
  if (outStream == nullptr) {
    outReason = std::strerror(errno);
    close(fd);
    return FileOpen::Refused;
  }
  return FileOpen::Opened;
}

std::string WhereLinkLeads(std::string_view path) {
  char target[4096];
  const ssize_t length = readlink(ResolvePath(path).c_str(), target, sizeof target);
  if (length <= 0) return std::string();
  return "a link to " + std::string(target, static_cast<size_t>(length));
}

std::string WhyLinkLeadsNowhere(std::string_view path) {
  const std::string onDisk = ResolvePath(path);
  struct stat info;
  if (lstat(onDisk.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::string();
  if (stat(onDisk.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR)) return std::string();
  const std::string link = WhereLinkLeads(onDisk);
  return link.empty() ? "a link that leads nowhere" : link + ", which is not there";
}

bool WasFoundUnreadable(std::string_view path, std::string* outReason) {
  const auto found = UnreadablePaths().find(ResolvePath(path));
  if (found == UnreadablePaths().end()) return false;
  if (outReason != nullptr) *outReason = found->second;
  return true;
}

std::string FileAtEndOfLinks(std::string_view path, std::string* outReason) {
  const std::string onDisk = ResolvePath(path);
  struct stat info;
  if (lstat(onDisk.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return onDisk;
  char* end = realpath(onDisk.c_str(), nullptr);
  if (end == nullptr) {
    const int error = errno;
    if (outReason != nullptr) {
      const std::string nowhere = WhyLinkLeadsNowhere(onDisk);
      *outReason = nowhere.empty() ? std::strerror(error) : nowhere;
    }
    return std::string();
  }
  std::string file = end;
  std::free(end);
  return file;
}

std::string BesideTheFileItLeadsTo(std::string_view file, std::string_view reason) {
  return "the file it leads to, " + std::string(file) + ": " + std::string(reason);
}

std::string MoveAside(std::string_view path, std::string_view suffix, std::string& outReason) {
  outReason.clear();
  const std::string from = ResolvePath(path);
  if (!MayWriteInUserFolder(from, &outReason)) return std::string();
  const std::string file = FileAtEndOfLinks(from, &outReason);
  if (file.empty()) return std::string();
  const bool throughLink = file != from;
  const auto fail = [&](const std::string& reason) {
    outReason = throughLink ? BesideTheFileItLeadsTo(file, reason) : reason;
    return std::string();
  };
  struct stat info;
  if (stat(file.c_str(), &info) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return fail(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(kNotRegularFile);
  // Enough tries for every damaged copy a player could gather.
  constexpr int kMostNames = 1000;
  for (int attempt = 0; attempt < kMostNames; ++attempt) {
    std::string to = file + std::string(suffix);
    if (attempt > 0) {
      to += '.';
      to += std::to_string(attempt);
    }
    // A hard link never replaces an existing name; a file that can have no
    // second name there gets a copy of its bytes, which never does either.
    const int linked = AddName(file, to);
    errno = linked;
    const bool made = linked == 0 || (TakesNoSecondName(linked) && CopyTo(file, info, to));
    if (!made && errno != EEXIST) return fail(std::strerror(errno));
    struct stat there;
    if (!made && (lstat(to.c_str(), &there) != 0 || !SameFile(there, info))) continue;
    // Through a link the file stays for the save that replaces it; a name
    // of its own goes, now that the copy holds its bytes.
    if (throughLink || unlink(file.c_str()) == 0) return to;
    const std::string reason = std::strerror(errno);
    if (made) unlink(to.c_str());
    return fail(reason);
  }
  return fail("every name for it is taken");
}

bool RemoveFile(std::string_view path) {
  const std::string onDisk = ResolvePath(path);
  return MayWriteInUserFolder(onDisk) && std::remove(onDisk.c_str()) == 0;
}

std::string CurrentDirectory() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return buffer;
}

}  // namespace platform
