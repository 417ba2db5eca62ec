#include "platform/posix/FileWrites.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/Descriptor.h"
#include "platform/posix/FolderWalk.h"

namespace platform {
namespace {

// The access list beyond a file's permissions, as the kernel keeps it.
constexpr const char kAccessList[] = "system.posix_acl_access";
// The largest value an extended attribute can have: a bound against a file
// system that answers a size no access list has.
constexpr ssize_t kMostAccessListBytes = 65536;

int SystemMakeFile(int folder, const char* name, int flags, mode_t mode) { return openat(folder, name, flags, mode); }

ssize_t SystemWriteBytes(int fd, const void* bytes, size_t count) { return write(fd, bytes, count); }

int SystemRename(int folder, const char* from, const char* to) {
  return renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

int SystemSyncFolder(int fd) { return fsync(fd) == 0 ? 0 : errno; }

int SystemAddName(int folder, const char* name, const char* newName) {
  return linkat(folder, name, folder, newName, 0) == 0 ? 0 : errno;
}

constexpr FileAnswers kSystemAnswers = {SystemMakeFile, SystemWriteBytes, SystemRename, SystemSyncFolder,
                                        SystemAddName};
FileAnswers gAnswers = kSystemAnswers;

// The access list of the file: through the system's own name for its
// descriptor (a descriptor that only names the file reads none itself), else
// through the file opened for reading. Empty where it has none, or none can
// be read: the new file then lets in no more than its permissions say.
std::string ReadAccessList(int file, int folder, const std::string& name) {
  std::string value;
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  ssize_t size = getxattr(self.c_str(), kAccessList, nullptr, 0);
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) {
    // No /proc: the file is opened for reading, which its permissions may refuse.
    const Descriptor readable(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!readable.IsOpen()) return value;
    size = fgetxattr(readable.Get(), kAccessList, nullptr, 0);
    if (size <= 0 || size > kMostAccessListBytes) return value;
    value.resize(static_cast<size_t>(size));
    size = fgetxattr(readable.Get(), kAccessList, value.data(), value.size());
  } else {
    if (size <= 0 || size > kMostAccessListBytes) return value;
    value.resize(static_cast<size_t>(size));
    size = getxattr(self.c_str(), kAccessList, value.data(), value.size());
  }
  // Changed between the two questions: none is taken.
  if (size < 0 || static_cast<size_t>(size) != value.size()) value.clear();
  return value;
}

// Gives the new file open at fd the owner, group, access list and
// permissions of the file it takes the bytes of. Where the group cannot be
// given (an ordinary account may give only a group it belongs to), the
// group the file has instead gets no more than others had: its members may
// not have been of the old group.
void TakeAccessOf(int fd, const Access& like) {
  const struct stat& was = like.info;
  struct stat made;
  if (fstat(fd, &made) == 0 && (made.st_uid != was.st_uid || made.st_gid != was.st_gid)) {
    // Root gives both; an ordinary account at most the group.
    if (fchown(fd, was.st_uid, was.st_gid) != 0) {
      [[maybe_unused]] const int group = fchown(fd, static_cast<uid_t>(-1), was.st_gid);
    }
  }
  mode_t mode = was.st_mode & 0777;
  if (fstat(fd, &made) != 0 || made.st_gid != was.st_gid) mode = (mode & ~070) | (mode & ((mode & 07) << 3));
  // A list the file system refuses leaves none: the permissions alone let in no more.
  if (like.acl.empty() || fsetxattr(fd, kAccessList, like.acl.data(), like.acl.size(), 0) != 0)
    fremovexattr(fd, kAccessList);
  // Where the file system cannot set them, the file has what it gives every file.
  fchmod(fd, mode);
}

}  // namespace

bool ReadAccess(int folder, const std::string& name, Access& outAccess) {
  const Descriptor file(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!file.IsOpen() || fstat(file.Get(), &outAccess.info) != 0) return false;
  outAccess.acl = S_ISREG(outAccess.info.st_mode) ? ReadAccessList(file.Get(), folder, name) : std::string();
  return true;
}

int MakeNewFile(int folder, const std::string& name, const Access* like) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  if (like == nullptr) {
    // The kernel takes the umask away, or in its place applies a default
    // ACL of the folder, as it makes the file: a new file is left as the
    // kernel made it.
    const int fd = gAnswers.makeFile(folder, name.c_str(), flags, 0666);
    if (fd >= 0) GiveToFolderOwner(folder, fd);
    return fd;
  }
  // Open to its maker alone until it lets in just whom the file it takes the
  // bytes of let in: a default ACL of the folder grants no one through a
  // mask of nothing.
  const int fd = gAnswers.makeFile(folder, name.c_str(), flags, like->info.st_mode & 0700);
  if (fd >= 0) TakeAccessOf(fd, *like);
  return fd;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = gAnswers.writeBytes(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

int RenameInFolder(int folder, const std::string& from, const std::string& to) {
  return gAnswers.rename(folder, from.c_str(), to.c_str());
}

void SyncFolder(int folder) {
  const Descriptor readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.IsOpen()) gAnswers.syncFolder(readable.Get());
}

int AddName(int folder, const std::string& name, const std::string& newName) {
  return gAnswers.addName(folder, name.c_str(), newName.c_str());
}

void SetFileAnswers(const FileAnswers* answers) {
  gAnswers = kSystemAnswers;
  if (answers == nullptr) return;
  if (answers->makeFile != nullptr) gAnswers.makeFile = answers->makeFile;
  if (answers->writeBytes != nullptr) gAnswers.writeBytes = answers->writeBytes;
  if (answers->rename != nullptr) gAnswers.rename = answers->rename;
  if (answers->syncFolder != nullptr) gAnswers.syncFolder = answers->syncFolder;
  if (answers->addName != nullptr) gAnswers.addName = answers->addName;
}

}  // namespace platform
