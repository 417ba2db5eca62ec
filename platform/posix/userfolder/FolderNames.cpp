#include "platform/posix/userfolder/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "platform/posix/Descriptor.h"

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
  Descriptor readable = OpenForReading(folder);
  DIR* dir = readable.IsOpen() ? fdopendir(readable.Get()) : nullptr;
  if (dir == nullptr) return false;
  readable.Release();  // the stream closes it
  rewinddir(dir);
  bool nothing = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") nothing = false;
  }
  closedir(dir);
  return nothing;
}

std::string NameInFolder(int folder, const std::string& name) {
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return name;
  const Descriptor readable = OpenForReading(folder);
  std::string found;
  if (readable.IsOpen() && FindNameIgnoringCase(readable.Get(), name, found)) return found;
  return name;
}

bool FindNameIgnoringCase(int readableFolder, const std::string& name, std::string& outName) {
  Descriptor listed = DuplicateOf(readableFolder);
  DIR* dir = listed.IsOpen() ? fdopendir(listed.Get()) : nullptr;
  if (dir == nullptr) return false;
  listed.Release();  // the stream closes it
  rewinddir(dir);    // a copy shares its place in the folder with the original
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (!found || outName.compare(entry->d_name) > 0) outName = entry->d_name;
    found = true;
  }
  closedir(dir);
  return found;
}

bool ListFolder(int folder, std::string_view namePattern, std::vector<DirectoryEntry>& outEntries) {
  outEntries.clear();
  // "*.*" means every name, also those without a dot.
  const std::string pattern = namePattern == "*.*" ? std::string("*") : std::string(namePattern);
  Descriptor readable = OpenForReading(folder);
  DIR* dir = readable.IsOpen() ? fdopendir(readable.Get()) : nullptr;
  if (dir == nullptr) return false;
  readable.Release();  // the stream closes it
  rewinddir(dir);      // a copy shares its place in the folder with the original
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (!MatchesWildcard(pattern.c_str(), entry->d_name)) continue;
    DirectoryEntry found;
    found.name = entry->d_name;
    struct stat info;
    found.isFolder = fstatat(dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    outEntries.push_back(std::move(found));
  }
  closedir(dir);
  std::sort(outEntries.begin(), outEntries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

}  // namespace platform
