#include "platform/posix/userfolder/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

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

// Hands each name the open folder holds, "." and ".." included, to `each`
// with the descriptor it was read through; false where it cannot be read.
bool ForEachName(int folder, const std::function<void(int listed, const char* name)>& each) {
  Descriptor readable = OpenForReading(folder);
  DIR* dir = readable.IsOpen() ? fdopendir(readable.Get()) : nullptr;
  if (dir == nullptr) return false;
  readable.Release();  // the stream closes it
  rewinddir(dir);      // a copy shares its place in the folder with the original
  while (const dirent* entry = readdir(dir)) each(dirfd(dir), entry->d_name);
  closedir(dir);
  return true;
}

}  // namespace

Descriptor OpenForReading(int folder) {
  const int flags = fcntl(folder, F_GETFL);
  if (flags != -1 && (flags & O_PATH) == 0) return DuplicateOf(folder);
  // A folder opens for reading whoever owns what stands in it: through the
  // system's name for its descriptor, which needs no right to enter it;
  // through the folder itself where there is no /proc.
  Descriptor readable(open(("/proc/self/fd/" + std::to_string(folder)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable.IsOpen() && (errno == ENOENT || errno == ENOTDIR))
    readable = Descriptor(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return readable;
}

bool HoldsNothing(int folder) {
  bool nothing = true;
  const bool listed = ForEachName(folder, [&nothing](int, const char* name) {
    nothing = nothing && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
  });
  return listed && nothing;
}

std::string NameInFolder(int folder, const std::string& name) {
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return name;
  std::string found;
  ForEachName(folder, [&](int, const char* there) {
    if (strcasecmp(there, name.c_str()) == 0 && (found.empty() || found.compare(there) > 0)) found = there;
  });
  return found.empty() ? name : found;
}

bool ListFolder(int folder, std::string_view namePattern, std::vector<DirectoryEntry>& outEntries) {
  outEntries.clear();
  // "*.*" means every name, also those without a dot.
  const std::string pattern = namePattern == "*.*" ? std::string("*") : std::string(namePattern);
  const bool listed = ForEachName(folder, [&](int listedFolder, const char* name) {
    if (name[0] == '.' || !MatchesWildcard(pattern.c_str(), name)) return;
    struct stat info;
    outEntries.push_back({name, fstatat(listedFolder, name, &info, 0) == 0 && S_ISDIR(info.st_mode)});
  });
  std::ranges::sort(outEntries, {}, &DirectoryEntry::name);
  return listed;
}

}  // namespace platform
