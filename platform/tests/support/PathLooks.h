#pragma once
// What stands at a path, as a test looks at it after the fact: through the
// path itself, links followed, as the test's own account.

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/Path.h"

namespace platform {

// True when the path names an existing folder.
inline bool IsFolder(std::string_view path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the path names an existing file or folder.
inline bool PathExists(std::string_view path) {
  struct stat info;
  return stat(ResolvePath(path).c_str(), &info) == 0;
}

// The bytes of the file at the path; empty where there is none to read.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace platform
