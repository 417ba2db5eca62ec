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
#include "platform/posix/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/FatMount.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Names(const std::string& folder) {
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(folder + "/*.*", entries);
  std::string names;
  for (const auto& entry : entries) names += entry.name + (entry.isFolder ? "/ " : " ");
  return names;
}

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

// Every answer link(2) can give a move aside, for a plain name and through
// a link, with what stands after. Where the file can have no second name
// there (a file system without hard links, the file mounted over its name,
// or one with all the names it may have), a copy of its bytes with its
// permissions, made only as a new file, serves in its place; an answer that
// tells of the folder moves nothing.
TEST(MoveAside, EveryAnswerOfLinkKeepsTheBytesWholeAndLeavesTheNameAsItShould) {
  AnswersInPlace answers;
  constexpr const char* kBytes = "damaged bytes";
  constexpr const char* kEarlier = "an earlier copy";
  struct Case {
    const char* what;
    int answer;          // link's, 0 for the system's
    const char* before;  // what holds "<file>.damaged" already: "", "the same file" or "another file"
    const char* aside;   // the name the bytes are kept under after the file's, "" when nothing moves
    bool copied;
    const char* reason;  // when nothing moves
  } cases[] = {
      {"made", 0, "", ".damaged", false, ""},
      {"EEXIST, the same file (a move that went no further)", 0, "the same file", ".damaged", false, ""},
      {"EEXIST, another file", 0, "another file", ".damaged.1", false, ""},
      {"EPERM (no hard links)", EPERM, "", ".damaged", true, ""},
      {"EPERM, the name taken by another file", EPERM, "another file", ".damaged.1", true, ""},
      {"EOPNOTSUPP", EOPNOTSUPP, "", ".damaged", true, ""},
      {"ENOSYS", ENOSYS, "", ".damaged", true, ""},
      {"EXDEV", EXDEV, "", ".damaged", true, ""},
      {"EMLINK", EMLINK, "", ".damaged", true, ""},
      {"EACCES", EACCES, "", "", false, "Permission denied"},
      {"EROFS", EROFS, "", "", false, "Read-only file system"},
  };
  for (const Case& c : cases) {
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (throughLink ? ", through a link" : ", a plain name"));
      platform::ScopedTempFolder root("vyre-aside-answers");
      ASSERT_TRUE(platform::MakeFolder(root / "user"));
      ASSERT_TRUE(platform::MakeFolder(root / "disk"));
      const std::string file = root / "disk/00000000.dat";
      WriteFile(file, kBytes);
      ASSERT_EQ(chmod(file.c_str(), 0640), 0);
      struct stat original;
      ASSERT_EQ(stat(file.c_str(), &original), 0);
      const std::string before = c.before;
      if (before == "the same file") {
        ASSERT_EQ(link(file.c_str(), (file + ".damaged").c_str()), 0);
      }
      if (before == "another file") WriteFile(file + ".damaged", kEarlier);
      const std::string name = throughLink ? root / "user/00000000.dat" : file;
      if (throughLink) {
        ASSERT_EQ(symlink("../disk/00000000.dat", name.c_str()), 0);
      }

      gModesMade.clear();
      gLinkAnswer = c.answer;
      std::string reason = "old";
      const std::string aside = platform::MoveAside(name, ".damaged", reason);
      gLinkAnswer = 0;

      const bool moved = c.aside[0] != '\0';
      EXPECT_EQ(aside, moved ? file + c.aside : "");
      const std::string said = c.reason[0] == '\0' || !throughLink ? std::string(c.reason)
                                                                   : platform::BesideTheFileItLeadsTo(file, c.reason);
      EXPECT_EQ(reason, said);
      // The file stays where it moved not, and for a link's save.
      const bool fileStays = !moved || throughLink;
      std::string names = fileStays ? "00000000.dat " : "";
      if (before != "" || std::string(c.aside) == ".damaged") names += "00000000.dat.damaged ";
      if (std::string(c.aside) == ".damaged.1") names += "00000000.dat.damaged.1 ";
      EXPECT_EQ(Names(root / "disk"), names) << "no copy cut short, nor anything else, is left";
      if (fileStays) {
        EXPECT_EQ(ReadAll(file), kBytes);
      }
      if (throughLink) {
        EXPECT_EQ(std::filesystem::read_symlink(name), "../disk/00000000.dat");
      }
      if (before == "another file") {
        EXPECT_EQ(ReadAll(file + ".damaged"), kEarlier);
      }
      EXPECT_EQ(gModesMade.count(aside), c.copied ? 1u : 0u);
      if (!moved) continue;
      EXPECT_EQ(ReadAll(aside), kBytes);
      EXPECT_EQ(ModeOf(aside), 0640u);
      struct stat kept;
      ASSERT_EQ(stat(aside.c_str(), &kept), 0);
      EXPECT_EQ(kept.st_ino == original.st_ino, !c.copied);
      if (c.copied) {
        EXPECT_EQ(gModesMade[aside] & ~0640u, 0u) << "a copy lets in no more than the file";
      }
    }
  }
}

// On a FAT file system (a memory card, a disk shared with another system),
// which has no hard links, a damaged file's bytes are copied aside: for a
// plain name the name goes, through a link the link and the file it leads
// to stay, and the next save through the link replaces that file.
TEST(MoveAside, OnAFileSystemWithoutHardLinksTheBytesAreCopiedAside) {
  platform::ScopedTempFolder root("vyre-aside-fat");
  platform::FatMount fat(root / "fat.img", root / "fat");
  if (!fat.Mounted()) GTEST_SKIP() << fat.WhyNot();
  ASSERT_TRUE(platform::MakeFolder(root / "user"));
  const std::string plain = root / "fat/PLAIN.DAT";
  const std::string linked = root / "fat/00000000.dat";
  WriteFile(plain, "plain damaged");
  WriteFile(linked, "linked damaged");
  ASSERT_NE(link(plain.c_str(), (plain + ".try").c_str()), 0) << "FAT has no hard links";
  ASSERT_EQ(symlink(linked.c_str(), (root / "user/00000000.dat").c_str()), 0);

  std::string reason;
  EXPECT_EQ(platform::MoveAside(plain, ".damaged", reason), plain + ".damaged") << reason;
  EXPECT_FALSE(platform::PathExists(plain));
  EXPECT_EQ(ReadAll(plain + ".damaged"), "plain damaged");

  EXPECT_EQ(platform::MoveAside(root / "user/00000000.dat", ".damaged", reason), linked + ".damaged") << reason;
  EXPECT_EQ(ReadAll(linked + ".damaged"), "linked damaged");
  EXPECT_EQ(ReadAll(linked), "linked damaged");
  EXPECT_TRUE(platform::ReplaceFileAtomically(root / "user/00000000.dat", "saved", &reason)) << reason;
  EXPECT_EQ(ReadAll(linked), "saved");
  EXPECT_EQ(ReadAll(linked + ".damaged"), "linked damaged");
  EXPECT_EQ(std::filesystem::read_symlink(root / "user/00000000.dat"), linked);
  EXPECT_EQ(Names(root / "fat"), "00000000.dat 00000000.dat.damaged PLAIN.DAT.damaged ");
}

// Where a file cannot be moved aside at all, nothing moves and no copy,
// whole or cut short, is left: on a read-only mount (EROFS); mounted over
// its name, whose removal the kernel refuses once the copy is made (EXDEV,
// then EBUSY; through a link the copy serves); on a disk without hard links
// that has no room for the copy (ENOSPC). The mounts are made in a mount
// namespace of a child's own, which ends with it.
TEST(MoveAside, WhatCannotBeMovedStaysWithNoCopyLeft) {
  AnswersInPlace answers;
  platform::ScopedTempFolder root("vyre-aside-mounts");
  for (const char* folder : {"user", "disk", "readOnly", "small", "other"})
    ASSERT_TRUE(platform::MakeFolder(root / folder));
  WriteFile(root / "disk/00000000.dat", "damaged");
  WriteFile(root / "user/mounted.dat", "");
  WriteFile(root / "other/mounted.dat", "mounted over its name");
  ASSERT_EQ(symlink("../readOnly/00000000.dat", (root / "user/readOnly.dat").c_str()), 0);
  ASSERT_EQ(symlink("mounted.dat", (root / "user/toMounted.dat").c_str()), 0);
  ASSERT_EQ(symlink("../small/00000000.dat", (root / "user/small.dat").c_str()), 0);
  constexpr int kCannot = 77;
  const platform::ChildEnd end = platform::RunInChild([&root](std::string& report) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      report = std::string("no mount namespace: ") + std::strerror(errno);
      return kCannot;
    }
    const std::string readOnly = root / "readOnly";
    if (mount((root / "disk").c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 ||
        mount((root / "other/mounted.dat").c_str(), (root / "user/mounted.dat").c_str(), nullptr, MS_BIND, nullptr) !=
            0 ||
        mount("tmpfs", (root / "small").c_str(), "tmpfs", 0, "size=64k") != 0) {
      report = std::string("no mount: ") + std::strerror(errno);
      return kCannot;
    }
    WriteFile(root / "small/00000000.dat", std::string(48 * 1024, 'd'));
    struct Case {
      const char* name;
      int answer;
    } cases[] = {
        {"readOnly/00000000.dat", 0}, {"user/readOnly.dat", 0},      {"user/mounted.dat", 0},
        {"user/toMounted.dat", 0},    {"small/00000000.dat", EPERM}, {"user/small.dat", EPERM},
    };
    for (const Case& c : cases) {
      gLinkAnswer = c.answer;
      std::string reason;
      const std::string aside = platform::MoveAside(root / c.name, ".damaged", reason);
      report += std::string(c.name) + ": " + (aside.empty() ? reason : "kept at " + aside) + "\n";
    }
    gLinkAnswer = 0;
    report += "readOnly: " + Names(root / "readOnly") + "\nuser: " + Names(root / "user") +
              "\nsmall: " + Names(root / "small") + "\n";
    report += "mounted.dat: " + ReadAll(root / "user/mounted.dat") +
              ", aside: " + ReadAll(root / "user/mounted.dat.damaged") + "\n";
    return 0;
  });
  if (end.ended == "exit " + std::to_string(kCannot)) GTEST_SKIP() << end.report;
  EXPECT_EQ(end.ended, "exit 0");
  const std::string said = "the file it leads to, ";
  EXPECT_EQ(end.report,
            "readOnly/00000000.dat: Read-only file system\n"
            "user/readOnly.dat: " +
                said + root / "readOnly/00000000.dat: Read-only file system\n" +
                "user/mounted.dat: Device or resource busy\n"
                "user/toMounted.dat: kept at " +
                root / "user/mounted.dat.damaged\n" +
                "small/00000000.dat: No space left on device\n"
                "user/small.dat: " +
                said + root / "small/00000000.dat: No space left on device\n" +
                "readOnly: 00000000.dat \n"
                "user: mounted.dat mounted.dat.damaged readOnly.dat small.dat toMounted.dat \n"
                "small: 00000000.dat \n"
                "mounted.dat: mounted over its name, aside: mounted over its name\n");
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

// A save, and a copy made aside, open nothing a program started meanwhile
// (the message box's, say) would keep open: not the file, nor its folder
// opened for the fsync that makes its new name last.
TEST(AtomicFile, NothingASaveSyncsStaysOpenInAProgramItStarts) {
  AnswersInPlace answers;
  platform::ScopedTempFolder root("vyre-atomic-exec");
  WriteFile(root / "00000000.dat", "damaged");
  gLinkAnswer = EPERM;
  EXPECT_EQ(SyncedWithoutCloseOnExec([&root] {
              std::string reason;
              platform::ReplaceFileAtomically(root / "Settings.ini", "saved", &reason);
              platform::MoveAside(root / "00000000.dat", ".damaged", reason);
            }),
            "");
  EXPECT_EQ(ReadAll(root / "Settings.ini"), "saved");
  EXPECT_EQ(ReadAll(root / "00000000.dat.damaged"), "damaged");
}

}  // namespace
