#include <fcntl.h>
#include <sys/stat.h>

#include "platform/Path.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Finds a name in a folder ignoring case (see FindNameIgnoringCase).
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& outName) {
  const Descriptor listed(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return listed.IsOpen() && FindNameIgnoringCase(listed.Get(), name, outName);
}

}  // namespace

std::string ToForwardSlashes(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

std::string ResolvePath(std::string_view path) {
  // One "/" between components, as the disk names them ("Vyre//GUI.TXT" is
  // a folder and a file).
  std::string wanted;
  for (const char c : ToForwardSlashes(path)) {
    if (c != '/' || wanted.empty() || wanted.back() != '/') wanted += c;
  }
  if (wanted.empty() || Exists(wanted)) return wanted;

  std::string resolved;
  size_t pos = 0;
  if (wanted[0] == '/') {
    resolved = "/";
    pos = 1;
  }
  bool matching = true;
  while (pos <= wanted.size()) {
    size_t end = wanted.find('/', pos);
    if (end == std::string::npos) end = wanted.size();
    std::string component = wanted.substr(pos, end - pos);
    bool last = end == wanted.size();
    if (!component.empty()) {
      std::string folder = resolved;
      std::string candidate = folder + component;
      std::string actual;
      if (matching && component != "." && component != ".." && !Exists(candidate)) {
        std::string folderForSearch = folder;
        if (folderForSearch.size() > 1 && folderForSearch.back() == '/') folderForSearch.pop_back();
        if (FindIgnoringCase(folderForSearch, component, actual)) {
          candidate = folder + actual;
        } else {
          matching = false;  // nothing below a missing component can exist
        }
      }
      resolved = candidate;
    }
    if (!last) {
      if (resolved.empty() || resolved.back() != '/') resolved += '/';
    }
    pos = end + 1;
  }
  return resolved;
}

}  // namespace platform
