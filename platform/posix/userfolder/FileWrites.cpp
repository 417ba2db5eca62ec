#include "platform/posix/userfolder/FileWrites.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/posix/Descriptor.h"
#include "platform/posix/userfolder/FolderNames.h"

namespace platform {
namespace {

// The access list beyond a file's permissions, as the kernel keeps it.
constexpr const char kAccessList[] = "system.posix_acl_access";
// The largest value an extended attribute can have: a bound against a file
// system that answers a size no access list has.
constexpr ssize_t kMostAccessListBytes = 65536;

FileAnswers gAnswers;

// openat(2) takes a mode only as a further argument.
int MakeFile(int folder, const char* name, int flags, mode_t mode) { return openat(folder, name, flags, mode); }

// The access list of the file into outList: through the system's own name
// for its descriptor (a descriptor that only names the file reads none
// itself), else through the file opened for reading. True where it has none
// (outList empty) or it was read; false where it could not be read.
bool ReadAccessList(int file, int folder, const std::string& name, std::string& outList) {
  outList.clear();
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  Descriptor readable;
  const auto ask = [&](void* into, size_t size) {
    return readable.IsOpen() ? fgetxattr(readable.Get(), kAccessList, into, size)
                             : getxattr(self.c_str(), kAccessList, into, size);
  };
  ssize_t size = ask(nullptr, 0);
  if (size < 0 && errno != ENODATA && errno != ENOTSUP) {
    // No /proc: the file is opened for reading, which its permissions may refuse.
    readable = Descriptor(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!readable.IsOpen()) return false;
    size = ask(nullptr, 0);
  }
  if (size < 0) return errno == ENODATA || errno == ENOTSUP;
  if (size == 0) return true;
  if (size > kMostAccessListBytes) return false;
  outList.resize(static_cast<size_t>(size));
  // Changed between the two questions: not known.
  if (ask(outList.data(), outList.size()) != size) {
    outList.clear();
    return false;
  }
  return true;
}

// The entries of an access list as the kernel keeps it: a version, then
// entries of a tag, permissions and an account, little-endian.
constexpr uint32_t kAccessListVersion = 2;
constexpr size_t kAccessListHeader = 4;
constexpr size_t kAccessListEntry = 8;
constexpr uint16_t kOwningGroupTag = 0x04;
constexpr uint16_t kMaskTag = 0x10;
constexpr uint16_t kOthersTag = 0x20;

uint16_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Bounds the list's group entries (its mask, or the owning group's entry
// where it has no mask) to what others may: for a group that could not be
// kept. The mask bounds the accounts the list names too, which then also
// get no more than others. False for a list of another form, which is then
// not given.
bool LimitGroupsToOthers(std::string& list) {
  if (list.size() < kAccessListHeader || (list.size() - kAccessListHeader) % kAccessListEntry != 0) return false;
  const uint32_t version = Read16(list, 0) | static_cast<uint32_t>(Read16(list, 2)) << 16;
  if (version != kAccessListVersion) return false;
  size_t groups = list.size();
  uint16_t others = 0;
  bool othersFound = false;
  for (size_t at = kAccessListHeader; at < list.size(); at += kAccessListEntry) {
    const uint16_t tag = Read16(list, at);
    if (tag == kMaskTag || (tag == kOwningGroupTag && groups == list.size())) groups = at;
    if (tag == kOthersTag) {
      others = Read16(list, at + 2);
      othersFound = true;
    }
  }
  if (groups == list.size() || !othersFound) return false;
  const uint16_t limited = Read16(list, groups + 2) & others;
  list[groups + 2] = static_cast<char>(limited & 0xFF);
  list[groups + 3] = static_cast<char>(limited >> 8);
  return true;
}

// Gives the new file open at fd the owner, group, access list and
// permissions of the file it takes the bytes of. Where the group cannot be
// given (an ordinary account may give only a group it belongs to), the
// group the file has instead gets no more than others had: its members may
// not have been of the old group. So does the group where the old list
// could not be read or given.
void TakeAccessOf(int fd, const Access& like) {
  const struct stat& was = like.info;
  struct stat made;
  if (fstat(fd, &made) == 0 && (made.st_uid != was.st_uid || made.st_gid != was.st_gid)) {
    // Root gives both; an ordinary account at most the group.
    if (fchown(fd, was.st_uid, was.st_gid) != 0) {
      [[maybe_unused]] const int group = fchown(fd, static_cast<uid_t>(-1), was.st_gid);
    }
  }
  const bool groupKept = fstat(fd, &made) == 0 && made.st_gid == was.st_gid;
  // Bounded before it is given, since giving a list sets the group bits
  // from its mask.
  std::string list = like.acl;
  if (!list.empty() && !groupKept && !LimitGroupsToOthers(list)) list.clear();
  const auto give = [](int file, const void* bytes, size_t size) {
    return fsetxattr(file, kAccessList, bytes, size, 0) == 0 ? 0 : errno;
  };
  const bool listGiven =
      !list.empty() && Answered(&FileAnswers::giveAccessList, +give)(fd, list.data(), list.size()) == 0;
  if (!listGiven) fremovexattr(fd, kAccessList);
  // Without the old list, the group bits of the old permissions stand for
  // its mask, which may let in more than the group's own entry did.
  const bool listLost = !like.aclKnown || (!like.acl.empty() && !listGiven);
  mode_t mode = was.st_mode & 0777;
  if (!groupKept || listLost) mode = (mode & ~070) | (mode & ((mode & 07) << 3));
  // Where the file system cannot set them, the file has what it gives every file.
  fchmod(fd, mode);
}

}  // namespace

bool ReadAccess(int folder, const std::string& name, Access& outAccess) {
  const Descriptor file(openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!file.IsOpen() || fstat(file.Get(), &outAccess.info) != 0) return false;
  outAccess.acl.clear();
  outAccess.aclKnown = !S_ISREG(outAccess.info.st_mode) || ReadAccessList(file.Get(), folder, name, outAccess.acl);
  return true;
}

int MakeNewFile(int folder, const std::string& name, const Access* like) {
  // Without like, the kernel takes the umask away, or in its place applies
  // a default ACL of the folder, as it makes the file: a new file is left as
  // the kernel made it. With like, it is open to its maker alone until it
  // lets in just whom the file it takes the bytes of let in: a default ACL
  // of the folder grants no one through a mask of nothing.
  const bool named = !name.empty();
  const int fd = Answered(&FileAnswers::makeFile, MakeFile)(
      folder, named ? name.c_str() : ".",
      named ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC : O_WRONLY | O_TMPFILE | O_CLOEXEC,
      like != nullptr ? like->info.st_mode & 0700 : 0666);
  if (fd >= 0 && like != nullptr) TakeAccessOf(fd, *like);
  return fd;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = Answered(&FileAnswers::writeBytes, &write)(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would be asked again for ever: it is taken
    // as a file system with no room for the rest (a FUSE one may answer so).
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

ssize_t ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t got = read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool ReadAllBytes(int fd, size_t maxBytes, std::string& outBytes) {
  char buffer[65536];
  ssize_t got = 1;
  while (got > 0 && outBytes.size() < maxBytes) {
    got = ReadSome(fd, buffer, std::min(sizeof buffer, maxBytes - outBytes.size()));
    if (got > 0) outBytes.append(buffer, static_cast<size_t>(got));
  }
  if (got < 0) outBytes.clear();
  return got >= 0;
}

int RenameInFolder(int folder, const std::string& from, const std::string& to) {
  const auto rename = [](int at, const char* name, const char* newName) {
    return renameat(at, name, at, newName) == 0 ? 0 : errno;
  };
  return Answered(&FileAnswers::rename, +rename)(folder, from.c_str(), to.c_str());
}

void SyncFolder(int folder) {
  const Descriptor readable = OpenForReading(folder);
  const auto sync = [](int fd) { return fsync(fd) == 0 ? 0 : errno; };
  if (readable.IsOpen()) Answered(&FileAnswers::syncFolder, +sync)(readable.Get());
}

int AddName(int folder, const std::string& name, const std::string& newName) {
  const auto link = [](int at, const char* from, const char* to) {
    return linkat(at, from, at, to, 0) == 0 ? 0 : errno;
  };
  return Answered(&FileAnswers::addName, +link)(folder, name.c_str(), newName.c_str());
}

void SetFileAnswers(const FileAnswers* answers) { gAnswers = answers != nullptr ? *answers : FileAnswers(); }

const FileAnswers& Answers() { return gAnswers; }

}  // namespace platform
