#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/Path.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/userfolder/FolderNames.h"
#include "platform/posix/userfolder/FolderWalk.h"

namespace platform {
namespace {

// The folder of the name in the open folder, open to be listed; one that
// may only be looked into is opened all the same, for the names below it.
Descriptor OpenFolder(int at, const char* name) {
  Descriptor folder(openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen() && errno == EACCES) folder = Descriptor(openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
  return folder;
}

}  // namespace

std::string ToForwardSlashes(std::string_view path) {
  std::string result(path);
  std::ranges::replace(result, '\\', '/');
  return result;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string ResolvePath(std::string_view path) {
  // One "/" between components, as the disk names them ("Vyre//GUI.TXT" is
  // a folder and a file).
  std::string wanted;
  for (const char c : ToForwardSlashes(path)) {
    if (c != '/' || wanted.empty() || wanted.back() != '/') wanted += c;
  }
  struct stat info;
  if (wanted.empty() || lstat(wanted.c_str(), &info) == 0) return wanted;
  // Each folder of the path is opened once, through the one before, and
  // looked into for the next name; nothing below a name that matches none
  // can exist, so from there on the names stay as written.
  std::string resolved = wanted[0] == '/' ? "/" : "";
  Descriptor folder = OpenFolder(AT_FDCWD, resolved.empty() ? "." : "/");
  for (const std::string& name : NamesOf(wanted)) {
    const std::string found = folder.IsOpen() && name != ".." ? NameInFolder(folder.Get(), name) : name;
    resolved = JoinedName(resolved, found);
    if (folder.IsOpen()) folder = OpenFolder(folder.Get(), found.c_str());
  }
  if (wanted.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

}  // namespace platform
