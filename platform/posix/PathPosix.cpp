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
  bool matching = true;  // nothing below a component that matches none can exist
  for (size_t start = 0; start <= wanted.size();) {
    size_t slash = wanted.find('/', start);
    if (slash == std::string::npos) slash = wanted.size();
    std::string component = wanted.substr(start, slash - start);
    if (matching && !component.empty() && component != "." && component != ".." && !Exists(resolved + component)) {
      const Descriptor folder(open(resolved.empty() ? "." : resolved.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      const std::string found = folder.IsOpen() ? NameInFolder(folder.Get(), component) : component;
      matching = found != component;
      component = found;
    }
    resolved += component;
    if (slash < wanted.size()) resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

}  // namespace platform
