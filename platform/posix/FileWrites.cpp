#include "platform/posix/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

int SystemMakeFile(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

int SystemAddName(const char* file, const char* newName) { return link(file, newName) == 0 ? 0 : errno; }

constexpr FileAnswers kSystemAnswers = {SystemMakeFile, SystemAddName};
FileAnswers gAnswers = kSystemAnswers;

}  // namespace

int MakeNewFile(const std::string& path, const struct stat* like) {
  const mode_t mode = like != nullptr ? like->st_mode & 0777 : 0666;
  // The kernel takes the umask away, or in its place applies a default ACL
  // of the folder, as it makes the file. The umask alone could be read
  // (/proc/self/status shows it since Linux 4.7), but only the kernel applies
  // an ACL: a new file is left as the kernel made it, and a file that takes
  // another's bytes gets back what was taken once it is there.
  const int fd = gAnswers.makeFile(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  // Where the file system cannot set them, the file has what it gives every
  // file.
  if (fd >= 0 && like != nullptr) fchmod(fd, mode);
  return fd;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

void SyncFolderOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int AddName(const std::string& file, const std::string& newName) {
  return gAnswers.addName(file.c_str(), newName.c_str());
}

void SetFileAnswers(const FileAnswers* answers) {
  gAnswers = kSystemAnswers;
  if (answers == nullptr) return;
  if (answers->makeFile != nullptr) gAnswers.makeFile = answers->makeFile;
  if (answers->addName != nullptr) gAnswers.addName = answers->addName;
}

}  // namespace platform
