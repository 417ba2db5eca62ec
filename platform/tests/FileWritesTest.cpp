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
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/FatMount.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/TempFolder.h"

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

// The path of a name in an open folder, as the system names the folder.
std::string PathIn(int folder, const char* name) {
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
  return std::string(path, length > 0 ? static_cast<size_t>(length) : 0) + "/" + name;
}

// The permissions each new file had the moment it was there, by its path.
std::map<std::string, mode_t> gModesMade;

int MakeAndNoteMode(int folder, const char* name, int flags, mode_t mode) {
  const int fd = openat(folder, name, flags, mode);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0) gModesMade[PathIn(folder, name)] = info.st_mode & 07777;
  return fd;
}

// What link(2) answers; 0: the system's answer.
int gLinkAnswer = 0;

int AnswerLink(int folder, const char* name, const char* newName) {
  if (gLinkAnswer != 0) return gLinkAnswer;
  return linkat(folder, name, folder, newName, 0) == 0 ? 0 : errno;
}

// Whom a file let in when a save's first byte went into it: its owner,
// group, permissions and access list.
struct AccessSeen {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string acl;

  bool operator==(const AccessSeen&) const = default;
};

AccessSeen Seen(uid_t owner, gid_t group, mode_t mode, const std::string& acl = "") {
  return AccessSeen{owner, group, mode, acl};
}

std::string AccessListOf(int fd) {
  char acl[1024];
  const ssize_t length = fgetxattr(fd, "system.posix_acl_access", acl, sizeof acl);
  return length > 0 ? std::string(acl, static_cast<size_t>(length)) : std::string();
}

AccessSeen AccessOf(const std::string& path) {
  AccessSeen seen;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return seen;
  seen = {info.st_uid, info.st_gid, info.st_mode & 07777, AccessListOf(fd)};
  close(fd);
  return seen;
}

// Each file written, by its path, as it was at its first byte.
std::map<std::string, AccessSeen> gAtFirstByte;

ssize_t WriteAndNoteAccess(int fd, const void* bytes, size_t count) {
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  struct stat info;
  if (length > 0 && fstat(fd, &info) == 0)
    gAtFirstByte.try_emplace(std::string(path, static_cast<size_t>(length)), info.st_uid, info.st_gid,
                             info.st_mode & 07777, AccessListOf(fd));
  return write(fd, bytes, count);
}

// The permissions of each file, by its path, each time an access list was
// given to it: the list sets its group bits from its mask.
std::map<std::string, std::vector<mode_t>> gModesWithAList;
// What giving a list answers in place of the file system; 0: its own answer.
int gListRefusal = 0;

int GiveListAndNoteMode(int fd, const void* list, size_t size) {
  const int error = gListRefusal != 0                                              ? gListRefusal
                    : fsetxattr(fd, "system.posix_acl_access", list, size, 0) == 0 ? 0
                                                                                   : errno;
  char path[4096];
  const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  struct stat info;
  if (length > 0 && fstat(fd, &info) == 0)
    gModesWithAList[std::string(path, static_cast<size_t>(length))].push_back(info.st_mode & 07777);
  return error;
}

// While it lives, new files are noted as they are made, as they are given
// an access list and at their first byte, and link(2) answers as
// gLinkAnswer says.
class AnswersInPlace {
 public:
  AnswersInPlace() {
    gModesMade.clear();
    gAtFirstByte.clear();
    gModesWithAList.clear();
    gLinkAnswer = 0;
    const platform::FileAnswers answers = {.makeFile = MakeAndNoteMode,
                                           .writeBytes = WriteAndNoteAccess,
                                           .addName = AnswerLink,
                                           .giveAccessList = GiveListAndNoteMode};
    platform::SetFileAnswers(&answers);
  }
  ~AnswersInPlace() {
    platform::SetFileAnswers(nullptr);
    gLinkAnswer = 0;
  }
  AnswersInPlace(const AnswersInPlace&) = delete;
  AnswersInPlace& operator=(const AnswersInPlace&) = delete;
};

// An access list as the kernel keeps it: owner, group and others as the mode
// gives them and, when named, one account with its permissions (rwx as 0-7)
// and the mask that bounds it and the group (as given, or what both have).
std::string AccessList(mode_t mode, const uid_t* named = nullptr, uint16_t namedPermissions = 0, int mask = -1) {
  constexpr uint32_t kVersion = 2;
  constexpr uint16_t kOwner = 0x01, kNamedAccount = 0x02, kGroup = 0x04, kMask = 0x10, kOthers = 0x20;
  constexpr uint32_t kNoId = ~0u;
  std::string bytes;
  const auto add = [&bytes](const void* field, size_t size) { bytes.append(static_cast<const char*>(field), size); };
  const auto entry = [&add](uint16_t tag, uint16_t permissions, uint32_t id) {
    add(&tag, sizeof tag);
    add(&permissions, sizeof permissions);
    add(&id, sizeof id);
  };
  add(&kVersion, sizeof kVersion);
  entry(kOwner, (mode >> 6) & 7, kNoId);
  if (named != nullptr) entry(kNamedAccount, namedPermissions, *named);
  entry(kGroup, (mode >> 3) & 7, kNoId);
  if (named != nullptr)
    entry(kMask, mask >= 0 ? static_cast<uint16_t>(mask) : static_cast<uint16_t>(((mode >> 3) & 7) | namedPermissions),
          kNoId);
  entry(kOthers, mode & 7, kNoId);
  return bytes;
}

// Gives the folder a default access list, which a new file in it takes in
// place of what the umask would leave. False where the file system keeps
// no access lists.
bool GiveDefaultAcl(const std::string& folder, mode_t mode, const uid_t* named = nullptr,
                    uint16_t namedPermissions = 0) {
  const std::string acl = AccessList(mode, named, namedPermissions);
  return setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) == 0;
}

// The temporary a save writes never lets in anyone the file it replaces
// (through a link, the file it leads to) kept out, not even before its
// first byte: it is made open to its maker alone, then takes that file's
// owner and group (where the saving account may give them: a group it
// cannot keep gets no more than others had), its access list or none (a
// default one of the folder included), and its permissions. A new file gets
// what the umask, or a default access list in its place, leaves of 0666,
// and belongs to the process: outside a player's user folder a run as root
// works as itself. Saved as root, and as an ordinary account, which
// permission bits and ownership stop.
TEST(AtomicFile, ATemporaryNeverLetsInMoreThanTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts";
  AnswersInPlace answers;
  platform::ScopedTempFolder root("vyre-atomic-mode");
  ASSERT_EQ(chmod(root.Path().c_str(), 0755), 0);
  const uid_t nobody = platform::kOrdinaryAccount;
  for (const char* folder : {"user", "disk", "acl", "grant", "nobodys"})
    ASSERT_TRUE(platform::MakeFolder(root / folder));
  ASSERT_EQ(chown((root / "nobodys").c_str(), nobody, nobody), 0);
  const bool aclKept = GiveDefaultAcl(root / "acl", 0664) && GiveDefaultAcl(root / "grant", 0664, &nobody, 6);
  constexpr int kNone = -1;
  struct Case {
    const char* what;
    const char* name;  // saved
    const char* file;  // where the bytes land
    int mode;          // of that file before; kNone for none
    const char* link;  // what the name leads to, or null
    mode_t umask;
    AccessSeen after;
    uid_t owner = 0;  // of the file before
    gid_t group = 0;
    const uid_t* named = nullptr;  // the account the file's access list names before, with its permissions
    uint16_t namedPermissions = 0;
    bool byNobody = false;     // saved by the ordinary account
    bool listRefused = false;  // the file system refuses to give the temporary a list
  };
  const std::string nobodyReads = AccessList(0640, &nobody, 4);
  // Another account the list lets read, and its list once the group that
  // could not be kept is bounded to what others may.
  const uid_t reader = 4242;
  const std::string readerReads = AccessList(0640, &reader, 4);
  const std::string readerBounded = AccessList(0640, &reader, 4, 0);
  const Case cases[] = {
      {"a private file", "user/Settings.ini", "user/Settings.ini", 0600, nullptr, 022, Seen(0, 0, 0600)},
      {"a file its group may read", "user/layout.bin", "user/layout.bin", 0640, nullptr, 022, Seen(0, 0, 0640)},
      {"a file others may read", "user/GUI.TXT", "user/GUI.TXT", 0604, nullptr, 022, Seen(0, 0, 0604)},
      {"a file others may read, under umask 077", "user/store.reg", "user/store.reg", 0604, nullptr, 077,
       Seen(0, 0, 0604)},
      {"a private file through a link", "user/00000000.dat", "disk/00000000.dat", 0600, "../disk/00000000.dat", 022,
       Seen(0, 0, 0600)},
      {"a file through a link", "user/bob.profile", "disk/bob.profile", 0640, "../disk/bob.profile", 022,
       Seen(0, 0, 0640)},
      {"a new file under umask 022", "user/new022.reg", "user/new022.reg", kNone, nullptr, 022, Seen(0, 0, 0644)},
      {"a new file under umask 077", "user/new077.reg", "user/new077.reg", kNone, nullptr, 077, Seen(0, 0, 0600)},
      {"a new file where a default ACL gives 0664", "acl/new.ini", "acl/new.ini", kNone, nullptr, 077,
       Seen(0, 0, 0664)},
      {"a private file where a default ACL gives 0664", "acl/private.ini", "acl/private.ini", 0600, nullptr, 022,
       Seen(0, 0, 0600)},
      {"another account's file", "user/nobodys.ini", "user/nobodys.ini", 0640, nullptr, 022, Seen(nobody, nobody, 0640),
       nobody, nobody},
      {"a file of another group", "user/group.ini", "user/group.ini", 0640, nullptr, 022, Seen(0, nobody, 0640), 0,
       nobody},
      {"a file whose access list lets nobody read", "user/named.ini", "user/named.ini", 0640, nullptr, 022,
       Seen(0, 0, 0640, nobodyReads), 0, 0, &nobody, 4},
      {"a file without one where a default ACL lets nobody write", "grant/Settings.ini", "grant/Settings.ini", 0640,
       nullptr, 022, Seen(0, 0, 0640)},
      {"a new file in another account's folder", "nobodys/new.ini", "nobodys/new.ini", kNone, nullptr, 022,
       Seen(0, 0, 0644)},
      {"by nobody, its own file of nobody's group", "nobodys/own.ini", "nobodys/own.ini", 0640, nullptr, 022,
       Seen(nobody, nobody, 0640), nobody, nobody, nullptr, 0, true},
      {"by nobody, its own file of root's group", "nobodys/rootgroup.ini", "nobodys/rootgroup.ini", 0640, nullptr, 022,
       Seen(nobody, nobody, 0600), nobody, 0, nullptr, 0, true},
      {"by nobody, its own file of root's group with a list that lets another read", "nobodys/listed.ini",
       "nobodys/listed.ini", 0640, nullptr, 022, Seen(nobody, nobody, 0600, readerBounded), nobody, 0, &reader, 4,
       true},
      {"by nobody, its own file others may read, of root's group", "nobodys/shared.ini", "nobodys/shared.ini", 0664,
       nullptr, 022, Seen(nobody, nobody, 0644), nobody, 0, nullptr, 0, true},
      {"a list the file system refuses to give, whose group had less than its mask", "user/refused.ini",
       "user/refused.ini", 0600, nullptr, 022, Seen(0, 0, 0600), 0, 0, &nobody, 6, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!aclKept &&
        (std::strncmp(c.name, "acl/", 4) == 0 || std::strncmp(c.name, "grant/", 6) == 0 || c.named != nullptr)) {
      std::printf("No access list can be given here: \"%s\" is not tried.\n", c.what);
      continue;
    }
    const std::string file = root / c.file;
    AccessSeen expected = c.after;
    if (c.mode != kNone) {
      WriteFile(file, "old");
      ASSERT_EQ(chown(file.c_str(), c.owner, c.group), 0);
      ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(c.mode)), 0);
      // Made in a folder with a default access list, it took one: a file
      // made before that list was given has none.
      removexattr(file.c_str(), "system.posix_acl_access");
      if (c.named != nullptr) {
        const std::string acl = AccessList(static_cast<mode_t>(c.mode), c.named, c.namedPermissions);
        ASSERT_EQ(setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
      }
    }
    if (c.link != nullptr) {
      ASSERT_EQ(symlink(c.link, (root / c.name).c_str()), 0);
    }
    gListRefusal = c.listRefused ? ENOSPC : 0;
    const std::string report = platform::ReportFromChild(
        [&]() -> std::string {
          umask(c.umask);
          std::string reason;
          if (!platform::ReplaceFileAtomically(root / c.name, "new", &reason)) return "not saved: " + reason + "\n";
          std::string said;
          // Made without a name, in the folder of the file.
          if (gModesMade.size() != 1 || gModesMade.begin()->first != file.substr(0, file.rfind('/')) + "/.")
            return "not one temporary beside the file\n";
          const mode_t made = gModesMade.begin()->second;
          // A new file is as the kernel makes it; a temporary that takes
          // another's bytes lets in its maker alone until it lets in whom
          // that file let in.
          if (c.mode == kNone ? made != expected.mode : (made & 077) != 0)
            said += "made with mode " + std::to_string(made) + "\n";
          const AccessSeen now = AccessOf(file);
          if (!(now == expected))
            said += "after: owner " + std::to_string(now.owner) + ", group " + std::to_string(now.group) + ", mode " +
                    std::to_string(now.mode) + ", " + std::to_string(now.acl.size()) + " bytes of access list\n";
          for (const auto& [temporary, modes] : gModesWithAList) {
            for (const mode_t mode : modes) {
              if ((mode & ~now.mode) != 0) said += "given its list, it let in more: " + std::to_string(mode) + "\n";
            }
          }
          if (gAtFirstByte.size() != 1 || !(gAtFirstByte.begin()->second == now))
            said += "its first byte went into a file that let in others\n";
          return said;
        },
        c.byNobody ? &nobody : nullptr);
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadAll(file), "new");
    struct stat info;
    EXPECT_TRUE(lstat((root / c.name).c_str(), &info) == 0 && S_ISLNK(info.st_mode) == (c.link != nullptr));
    // The ordinary account reads it now just as far as the file saved says
    // it may: a default access list of the folder lets it in nowhere.
    const std::string readByNobody = platform::ReportFromChild(
        [&file] { return open(file.c_str(), O_RDONLY) >= 0 ? "read\n" : std::string(); }, &nobody);
    const mode_t readBits = expected.owner == nobody ? 0400 : expected.group == nobody ? 040 : 04;
    const bool nobodyMayRead =
        (expected.mode & readBits) != 0 || (!expected.acl.empty() && c.named == &nobody && c.namedPermissions >= 4);
    EXPECT_EQ(readByNobody, nobodyMayRead ? "read\n" : "");
  }
  gListRefusal = 0;
}

// Every answer link(2) can give a move aside, for a plain name and through
// a link, with what stands after. Where the file can have no second name
// there (a file system without hard links, the file mounted over its name,
// or one with all the names it may have), a copy of its bytes with its
// permissions, made only as a new file, serves in its place; an answer that
// tells of the folder moves nothing. A name that holds the file, or a copy
// of its bytes, serves as it stands; one of other bytes is passed over.
TEST(MoveAside, EveryAnswerOfLinkKeepsTheBytesWholeAndLeavesTheNameAsItShould) {
  AnswersInPlace answers;
  constexpr const char* kBytes = "damaged bytes";
  constexpr const char* kEarlier = "an earlier copy";
  constexpr const char* kSameSize = "damaged bytez";
  struct Case {
    const char* what;
    int answer;  // link's, 0 for the system's
    // What holds "<file>.damaged" already: "", "the same file", "a copy" (of
    // the same bytes), "the same size" (other bytes) or "another file".
    const char* before;
    const char* aside;  // the name the bytes are kept under after the file's, "" when nothing moves
    bool copied;
    const char* reason;  // when nothing moves
  } cases[] = {
      {"made", 0, "", ".damaged", false, ""},
      {"EEXIST, the same file (a move that went no further)", 0, "the same file", ".damaged", false, ""},
      {"EEXIST, another file", 0, "another file", ".damaged.1", false, ""},
      {"EEXIST, a copy of the same bytes", 0, "a copy", ".damaged", false, ""},
      {"EEXIST, another file of the same size", 0, "the same size", ".damaged.1", false, ""},
      {"EPERM, a copy of the same bytes (an earlier start's)", EPERM, "a copy", ".damaged", false, ""},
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
      if (before == "the same size") WriteFile(file + ".damaged", kSameSize);
      if (before == "a copy") {
        WriteFile(file + ".damaged", kBytes);
        ASSERT_EQ(chmod((file + ".damaged").c_str(), 0640), 0);
      }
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
      // The file stays for the save that replaces it.
      std::string names = "00000000.dat ";
      if (before != "" || std::string(c.aside) == ".damaged") names += "00000000.dat.damaged ";
      if (std::string(c.aside) == ".damaged.1") names += "00000000.dat.damaged.1 ";
      EXPECT_EQ(Names(root / "disk"), names) << "no copy cut short, nor anything else, is left";
      EXPECT_EQ(ReadAll(file), kBytes);
      if (throughLink) {
        EXPECT_EQ(std::filesystem::read_symlink(name), "../disk/00000000.dat");
      }
      if (before == "another file" || before == "the same size") {
        EXPECT_EQ(ReadAll(file + ".damaged"), before == "another file" ? kEarlier : kSameSize);
      }
      EXPECT_EQ(gModesMade.count(aside), c.copied ? 1u : 0u);
      if (!moved) continue;
      EXPECT_EQ(ReadAll(aside), kBytes);
      EXPECT_EQ(ModeOf(aside), 0640u);
      struct stat kept;
      ASSERT_EQ(stat(aside.c_str(), &kept), 0);
      EXPECT_EQ(kept.st_ino == original.st_ino, !c.copied && before != "a copy");
      if (c.copied) {
        EXPECT_EQ(gModesMade[aside] & ~0640u, 0u) << "a copy lets in no more than the file";
      }
    }
  }
}

// On a FAT file system (a memory card, a disk shared with another system),
// which has no hard links, a damaged file's bytes are copied aside; the file
// stays (and through a link, the link), a copy of the same bytes there
// serves later starts, and the next save replaces the file.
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
  EXPECT_EQ(ReadAll(plain), "plain damaged");
  EXPECT_EQ(ReadAll(plain + ".damaged"), "plain damaged");

  // Each start that finds the file damaged, before a game's save replaces
  // it, finds its bytes kept already: no further copy.
  for (const char* start : {"first", "second", "third"}) {
    SCOPED_TRACE(std::string("the ") + start + " start");
    EXPECT_EQ(platform::MoveAside(root / "user/00000000.dat", ".damaged", reason), linked + ".damaged") << reason;
    EXPECT_EQ(ReadAll(linked + ".damaged"), "linked damaged");
    EXPECT_EQ(ReadAll(linked), "linked damaged");
  }
  EXPECT_EQ(Names(root / "fat"), "00000000.dat 00000000.dat.damaged PLAIN.DAT PLAIN.DAT.damaged ");
  EXPECT_TRUE(platform::ReplaceFileAtomically(root / "user/00000000.dat", "saved", &reason)) << reason;
  EXPECT_EQ(ReadAll(linked), "saved");
  EXPECT_EQ(ReadAll(linked + ".damaged"), "linked damaged");
  EXPECT_EQ(std::filesystem::read_symlink(root / "user/00000000.dat"), linked);
  EXPECT_EQ(Names(root / "fat"), "00000000.dat 00000000.dat.damaged PLAIN.DAT PLAIN.DAT.damaged ");
}

// Where a file's bytes cannot be kept aside at all, nothing is kept and no
// copy, whole or cut short, is left: on a read-only mount (EROFS); on a disk
// without hard links that has no room for the copy (ENOSPC). A file mounted
// over its name takes no second name there (EXDEV): a copy serves. The
// mounts are made in a mount namespace of a child's own, which ends with it.
TEST(MoveAside, WhatCannotBeMovedStaysWithNoCopyLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a folder read-only, a small disk and a file over another";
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
                said + root / "readOnly/00000000.dat: Read-only file system\n" + "user/mounted.dat: kept at " +
                root / "user/mounted.dat.damaged\n" + "user/toMounted.dat: kept at " +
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

// A file system that answers a write with nothing written: the save fails
// with its reason rather than asking again for ever, and the file it was to
// replace stays as it was.
TEST(AtomicFile, AWriteThatTakesNothingFailsTheSave) {
  platform::ScopedTempFolder root("vyre-atomic-nothing-taken");
  WriteFile(root / "Settings.ini", "kept");
  const std::string report = platform::ReportFromChild(
      [&root] {
        const platform::FileAnswers answers = {.writeBytes = [](int, const void*, size_t) -> ssize_t { return 0; }};
        platform::SetFileAnswers(&answers);
        std::string reason;
        const bool saved = platform::ReplaceFileAtomically(root / "Settings.ini", "lost", &reason);
        if (saved) return std::string("saved\n");
        return reason.find(std::strerror(ENOSPC)) == std::string::npos ? "said: " + reason + "\n" : std::string();
      },
      nullptr, 20);
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadAll(root / "Settings.ini"), "kept");
  // No temporary is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path()), std::filesystem::directory_iterator()), 1);
}

// Where a save's temporary was made, what a row puts in its place, and at
// which step of the save.
std::string gTemporary;
std::function<void(const std::string& temporary)> gReplaceTemporary;
bool gAtTheRename = false;

void ReplaceTheTemporary() {
  if (!gReplaceTemporary) return;
  unlink(gTemporary.c_str());
  gReplaceTemporary(gTemporary);
  gReplaceTemporary = nullptr;
}

// Whoever may write in the folder may put something else at a save's
// temporary while it is written, or as it is renamed, or remove it: the
// save fails, saying so, rather than count what it never wrote or name a
// file missing. Replaced while it is written, it never takes the file's
// place, and the file stays as it was.
TEST(AtomicFile, ASaveWhoseTemporaryIsReplacedFails) {
  const std::string replaced = "its temporary file was replaced by something else while it was written";
  const std::string removed = "its temporary file was removed while it was written";
  const struct {
    const char* what;
    std::function<void(const std::string& temporary)> replace;
    bool atTheRename;
    std::string said;
  } cases[] = {
      {"a link, at the write", [](const std::string& temporary) { symlink("elsewhere", temporary.c_str()); }, false,
       replaced},
      {"another file, at the write", [](const std::string& temporary) { WriteFile(temporary, "another's"); }, false,
       replaced},
      {"another file, as it is renamed", [](const std::string& temporary) { WriteFile(temporary, "another's"); }, true,
       replaced},
      {"nothing, at the write", [](const std::string&) {}, false, removed},
      {"nothing, as it is renamed", [](const std::string&) {}, true, removed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScopedTempFolder root("vyre-atomic-replaced-temporary");
    WriteFile(root / "Settings.ini", "old");
    gReplaceTemporary = c.replace;
    gAtTheRename = c.atTheRename;
    const std::string report = platform::ReportFromChild([&root, &c] {
      // A temporary is given its name once it is whole, where the file
      // system makes a file without one: at the write it has none, and the
      // rows at the write play a file system that makes none.
      const platform::FileAnswers answers = {.makeFile =
                                                 [](int folder, const char* name, int flags, mode_t mode) {
                                                   if ((flags & O_TMPFILE) == O_TMPFILE && !gAtTheRename) {
                                                     errno = EOPNOTSUPP;
                                                     return -1;
                                                   }
                                                   gTemporary = PathIn(folder, name);
                                                   return openat(folder, name, flags, mode);
                                                 },
                                             .writeBytes =
                                                 [](int fd, const void* bytes, size_t count) {
                                                   if (!gAtTheRename) ReplaceTheTemporary();
                                                   return write(fd, bytes, count);
                                                 },
                                             .rename =
                                                 [](int folder, const char* from, const char* to) {
                                                   gTemporary = PathIn(folder, from);
                                                   if (gAtTheRename) ReplaceTheTemporary();
                                                   return renameat(folder, from, folder, to) == 0 ? 0 : errno;
                                                 }};
      platform::SetFileAnswers(&answers);
      std::string reason;
      if (platform::ReplaceFileAtomically(root / "Settings.ini", "new", &reason)) return std::string("saved\n");
      return reason == c.said ? std::string() : "said: " + reason + "\n";
    });
    EXPECT_EQ(report, "");
    if (!c.atTheRename) {
      EXPECT_EQ(ReadAll(root / "Settings.ini"), "old");
    }
  }
}

// A save that fails at its rename removes its temporary, but only where the
// temporary's name still holds it: a file another put there meanwhile (whoever
// may write in the folder may) stays as it is.
std::string gPutAtTheName;  // the other's file put at the temporary's name at the rename

TEST(AtomicFile, AFailedSaveRemovesOnlyItsOwnTemporary) {
  platform::ScopedTempFolder root("vyre-atomic-own-temporary");
  WriteFile(root / "Settings.ini", "old");
  const std::string report = platform::ReportFromChild([&root] {
    const platform::FileAnswers answers = {.rename = [](int folder, const char* from, const char*) {
      gPutAtTheName = PathIn(folder, from);
      unlink(gPutAtTheName.c_str());
      WriteFile(gPutAtTheName, "another's");
      return EIO;
    }};
    platform::SetFileAnswers(&answers);
    std::string reason;
    if (platform::ReplaceFileAtomically(root / "Settings.ini", "new", &reason)) return std::string("saved\n");
    if (reason != std::strerror(EIO)) return "said: " + reason + "\n";
    return ReadAll(gPutAtTheName) == "another's" ? std::string() : "the other's file went\n";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadAll(root / "Settings.ini"), "old");
}

// A temporary without a name is given one through the system's name for
// its descriptor: where no /proc is mounted (a bare container), a save makes
// its temporary at its name from the start, locked as ever, and lands.
TEST(AtomicFile, WithoutProcASaveMakesItsTemporaryAtItsName) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to unmount /proc in a mount namespace of its own";
  platform::ScopedTempFolder root("vyre-atomic-without-proc");
  const std::string report = platform::ReportFromChild([&root]() -> std::string {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        umount2("/proc", MNT_DETACH) != 0)
      return std::string("no /proc to take away: ") + std::strerror(errno) + "\n";
    std::string reason;
    if (!platform::ReplaceFileAtomically(root / "Settings.ini", "saved", &reason)) return "not saved: " + reason + "\n";
    return std::string();
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadAll(root / "Settings.ini"), "saved");
}

// A save through a link whose file's folder is removed while the save
// writes there: the line names the file where the link led, by the path the
// link was walked by, as the system no longer has a name for that folder.
std::string gRemovedWhileWritten;  // the folder removed at the save's write

TEST(AtomicFile, AFailureBesideAFileItsFolderGoneFromNamesWhereTheLinkLed) {
  platform::ScopedTempFolder root("vyre-atomic-gone-beside");
  ASSERT_TRUE(platform::MakeFolder(root / "user"));
  ASSERT_TRUE(platform::MakeFolder(root / "disk"));
  WriteFile(root / "disk/Settings.ini", "old");
  ASSERT_EQ(symlink("../disk/Settings.ini", (root / "user/Settings.ini").c_str()), 0);
  gRemovedWhileWritten = root / "disk";
  const std::string report = platform::ReportFromChild([&root] {
    const platform::FileAnswers answers = {.writeBytes = [](int fd, const void* bytes, size_t count) {
      platform::RemoveTree(gRemovedWhileWritten);
      return write(fd, bytes, count);
    }};
    platform::SetFileAnswers(&answers);
    std::string reason;
    if (platform::ReplaceFileAtomically(root / "user/Settings.ini", "new", &reason)) return std::string("saved\n");
    const std::string said = platform::BesideTheFileItLeadsTo(root / "user/../disk/Settings.ini",
                                                              "its folder was removed while it was written");
    return reason == said ? std::string() : "said: " + reason + "\n";
  });
  EXPECT_EQ(report, "");
}

// The file at the end of a link is opened as the file the link rule
// judged: another put in its place in the moment between the look at it and
// the open is refused, and never truncated; one removed then is not made
// anew in its place.
std::string gSwapOver;  // the folder whose "s.ini" is replaced once looked at
bool gRemoveOnly = false;

TEST(OpenFile, AFileALinkLeadsToReplacedAsItIsOpenedIsRefused) {
  for (const char* mode : {"read", "w", "a removed"}) {
    SCOPED_TRACE(mode);
    gRemoveOnly = std::string(mode) == "a removed";
    platform::ScopedTempFolder root("vyre-swapped-end");
    ASSERT_TRUE(platform::MakeFolder(root / "user"));
    ASSERT_TRUE(platform::MakeFolder(root / "disk"));
    WriteFile(root / "disk/s.ini", "judged");
    WriteFile(root / "disk/other", "another's");
    ASSERT_EQ(symlink("../disk/s.ini", (root / "user/Settings.ini").c_str()), 0);
    gSwapOver = root / "disk";
    const std::string report = platform::ReportFromChild([&]() -> std::string {
      const platform::FileAnswers answers = {.openFolder = [](int at, const char* name, int flags) {
        const int fd = openat(at, name, flags);
        if (std::strcmp(name, "s.ini") == 0 && (flags & O_DIRECTORY) == 0 && !gSwapOver.empty()) {
          if (gRemoveOnly) {
            unlink((gSwapOver + "/s.ini").c_str());
          } else {
            rename((gSwapOver + "/other").c_str(), (gSwapOver + "/s.ini").c_str());
          }
          gSwapOver.clear();
        }
        return fd;
      }};
      platform::SetFileAnswers(&answers);
      std::string reason;
      bool opened = false;
      if (std::string(mode) == "read") {
        std::string bytes;
        opened = platform::ReadFileBytes(root / "user/Settings.ini", 100, bytes, reason) == platform::FileRead::Read;
      } else {
        std::FILE* stream = nullptr;
        opened = platform::OpenFileStream(root / "user/Settings.ini", gRemoveOnly ? "a" : mode, stream, reason) ==
                 platform::FileOpen::Opened;
        if (stream != nullptr) std::fclose(stream);
      }
      if (opened) return "opened\n";
      const std::string said = platform::BesideTheFileItLeadsTo(
          root / "disk/s.ini", gRemoveOnly ? "No such file or directory" : "it was replaced as it was opened");
      return reason == said ? "" : "said: " + reason + "\n";
    });
    EXPECT_EQ(report, "");
    if (gRemoveOnly) {
      EXPECT_FALSE(platform::PathExists(root / "disk/s.ini")) << "a file made where the one judged went";
    } else {
      EXPECT_EQ(ReadAll(root / "disk/s.ini"), "another's") << "the file put in its place was changed";
    }
  }
}

}  // namespace
