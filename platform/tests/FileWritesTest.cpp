#include "platform/posix/FileWrites.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/TempFolder.h"
#include "platform/tests/support/ChildProcess.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The permissions each new file had the moment it was there, by its path.
std::map<std::string, mode_t> gModesMade;

int MakeAndNoteMode(const char* path, int flags, mode_t mode) {
  const int fd = open(path, flags, mode);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0) gModesMade[path] = info.st_mode & 07777;
  return fd;
}

// What link(2) answers; 0: the system's answer.
int gLinkAnswer = 0;

int AnswerLink(const char* file, const char* newName) {
  if (gLinkAnswer != 0) return gLinkAnswer;
  return link(file, newName) == 0 ? 0 : errno;
}

// While it lives, new files are noted as they are made and link(2) answers
// as gLinkAnswer says.
class AnswersInPlace {
 public:
  AnswersInPlace() {
    gModesMade.clear();
    gLinkAnswer = 0;
    const platform::FileAnswers answers = {MakeAndNoteMode, AnswerLink};
    platform::SetFileAnswers(&answers);
  }
  ~AnswersInPlace() {
    platform::SetFileAnswers(nullptr);
    gLinkAnswer = 0;
  }
  AnswersInPlace(const AnswersInPlace&) = delete;
  AnswersInPlace& operator=(const AnswersInPlace&) = delete;
};

// Gives the folder a default ACL of owner, group and others alone, which a
// new file in it takes in place of what the umask would leave. False where
// the file system keeps no ACLs.
bool GiveDefaultAcl(const std::string& folder, mode_t mode) {
  struct Entry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
  };
  constexpr uint32_t kVersion = 2;
  constexpr uint16_t kOwner = 0x01, kGroup = 0x04, kOthers = 0x20;
  constexpr uint32_t kNoId = ~0u;
  const struct {
    uint32_t version;
    Entry entries[3];
  } acl = {kVersion,
           {{kOwner, static_cast<uint16_t>((mode >> 6) & 7), kNoId},
            {kGroup, static_cast<uint16_t>((mode >> 3) & 7), kNoId},
            {kOthers, static_cast<uint16_t>(mode & 7), kNoId}}};
  return setxattr(folder.c_str(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
}

// The temporary a save writes never lets in more than the file it replaces
// (through a link, the file it leads to), not even before its permissions
// are set: it is made with them, less what the umask or a default ACL
// takes, and then gets them all. A new file gets what the umask, or a
// default ACL in its place, leaves of 0666, as any new file.
TEST(AtomicFile, ATemporaryNeverLetsInMoreThanTheFileItReplaces) {
  AnswersInPlace answers;
  platform::ScopedTempFolder root("vyre-atomic-mode");
  for (const char* folder : {"user", "disk", "acl"}) ASSERT_TRUE(platform::MakeFolder(root / folder));
  const bool aclKept = GiveDefaultAcl(root / "acl", 0664);
  struct Case {
    const char* what;
    const char* name;  // saved
    const char* file;  // where the bytes land
    int mode;          // of that file before, -1 for none
    const char* link;  // what the name leads to, or null
    mode_t umask;
    mode_t modeMade;  // of the temporary, the moment it is there
    mode_t modeAfter;
  } cases[] = {
      {"a private file", "user/Settings.ini", "user/Settings.ini", 0600, nullptr, 022, 0600, 0600},
      {"a file its group may read", "user/layout.bin", "user/layout.bin", 0640, nullptr, 022, 0640, 0640},
      {"a file others may read", "user/GUI.TXT", "user/GUI.TXT", 0604, nullptr, 022, 0604, 0604},
      {"a file others may read, under umask 077", "user/store.reg", "user/store.reg", 0604, nullptr, 077, 0600, 0604},
      {"a private file through a link", "user/00000000.dat", "disk/00000000.dat", 0600, "../disk/00000000.dat", 022,
       0600, 0600},
      {"a file through a link", "user/bob.profile", "disk/bob.profile", 0640, "../disk/bob.profile", 022, 0640, 0640},
      {"a new file under umask 022", "user/new022.reg", "user/new022.reg", -1, nullptr, 022, 0644, 0644},
      {"a new file under umask 077", "user/new077.reg", "user/new077.reg", -1, nullptr, 077, 0600, 0600},
      {"a new file where a default ACL gives 0664", "acl/new.ini", "acl/new.ini", -1, nullptr, 077, 0664, 0664},
      {"a private file where a default ACL gives 0664", "acl/private.ini", "acl/private.ini", 0600, nullptr, 022, 0600,
       0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!aclKept && std::strncmp(c.name, "acl/", 4) == 0) {
      std::printf("No default ACL can be given here: \"%s\" is not tried.\n", c.what);
      continue;
    }
    const std::string file = root / c.file;
    if (c.mode >= 0) {
      WriteFile(file, "old");
      ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    if (c.link != nullptr) {
      ASSERT_EQ(symlink(c.link, (root / c.name).c_str()), 0);
    }
    gModesMade.clear();
    const mode_t before = umask(c.umask);
    std::string reason;
    EXPECT_TRUE(platform::ReplaceFileAtomically(root / c.name, "new", &reason)) << reason;
    umask(before);
    ASSERT_EQ(gModesMade.size(), 1u);
    EXPECT_EQ(gModesMade.begin()->first.rfind(file + ".tmp", 0), 0u) << gModesMade.begin()->first;
    EXPECT_EQ(gModesMade.begin()->second, c.modeMade);
    EXPECT_EQ(ModeOf(file), c.modeAfter);
    EXPECT_EQ(ReadAll(file), "new");
    struct stat info;
    EXPECT_TRUE(lstat((root / c.name).c_str(), &info) == 0 && S_ISLNK(info.st_mode) == (c.link != nullptr));
  }
}

// The descriptors, by the files they are open on, that the body fsyncs
// while a program it started would keep them (no FD_CLOEXEC): the body runs
// in a child that the test traces at each system call.
std::string SyncedWithoutCloseOnExec(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(1);
    raise(SIGSTOP);
    body();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return "no child to trace";
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  std::string found;
  int signal = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child) break;
    if (!WIFSTOPPED(status)) break;
    signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
    __ptrace_syscall_info info{};
    if (signal != 0 || ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0 ||
        info.op != PTRACE_SYSCALL_INFO_ENTRY || (info.entry.nr != SYS_fsync && info.entry.nr != SYS_fdatasync))
      continue;
    const std::string fd = std::to_string(info.entry.args[0]);
    const std::string process = "/proc/" + std::to_string(child);
    std::ifstream fdInfo(process + "/fdinfo/" + fd);
    std::string field;
    unsigned long flags = 0;
    while (fdInfo >> field && field != "flags:") {
    }
    fdInfo >> std::oct >> flags;
    if ((flags & O_CLOEXEC) != 0) continue;
    char path[4096] = {};
    found += (readlink((process + "/fd/" + fd).c_str(), path, sizeof path - 1) > 0 ? path : fd) + std::string("\n");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found += "the child ended otherwise\n";
  return found;
}

// A save opens nothing a program started meanwhile (the message box's,
// say) would keep open: not the file, nor its folder opened for the fsync
// that makes its new name last.
TEST(AtomicFile, NothingASaveSyncsStaysOpenInAProgramItStarts) {
  platform::ScopedTempFolder root("vyre-atomic-exec");
  EXPECT_EQ(SyncedWithoutCloseOnExec([&root] {
              std::string reason;
              platform::ReplaceFileAtomically(root / "Settings.ini", "saved", &reason);
            }),
            "");
  EXPECT_EQ(ReadAll(root / "Settings.ini"), "saved");
}

}  // namespace
