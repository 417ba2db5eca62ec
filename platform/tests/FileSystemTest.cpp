#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "platform/AtomicFile.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"
#include "platform/Time.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/FifoWatch.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/WithPlace.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Names(const std::vector<platform::DirectoryEntry>& entries) {
  std::string names;
  for (const auto& entry : entries) names += entry.name + (entry.isFolder ? "/ " : " ");
  return names;
}

TEST(DirectorySearch, WildcardsMatchIgnoringCaseAndSkipDotNames) {
  platform::ScopedTempFolder root("vyre-search");
  for (const char* name : {"b.profile", "A.PROFILE", "notes.txt", "README", ".hidden"})
    std::ofstream(root / name) << "x";
  ASSERT_TRUE(platform::MakeFolder(root / "Sub"));

  struct Case {
    const char* pattern;
    const char* names;
  };
  const Case cases[] = {
      {"/*.*", "A.PROFILE README Sub/ b.profile notes.txt "},
      {"/*", "A.PROFILE README Sub/ b.profile notes.txt "},
      {"/*.profile", "A.PROFILE b.profile "},
      {"\\?.PROFILE", "A.PROFILE b.profile "},
      {"/readme", "README "},
      {"/*.none", ""},
  };
  std::vector<platform::DirectoryEntry> entries;
  for (const Case& c : cases) {
    EXPECT_TRUE(platform::SearchDirectory(root.Path() + c.pattern, entries)) << c.pattern;
    EXPECT_EQ(Names(entries), c.names) << c.pattern;
  }
  EXPECT_FALSE(platform::SearchDirectory(root / "missing/*.*", entries));
  EXPECT_TRUE(entries.empty());
}

TEST(Folders, MakeFolderNeedsAParentAndAcceptsExisting) {
  platform::ScopedTempFolder root("vyre-folders");
  EXPECT_TRUE(platform::MakeFolder(root / "Logs"));
  EXPECT_TRUE(platform::MakeFolder(root / "logs"));  // exists, found ignoring case
  EXPECT_TRUE(platform::IsFolder(root / "Logs"));
  EXPECT_FALSE(platform::MakeFolder(root / "No/Parent"));
  std::ofstream(root / "file") << "x";
  EXPECT_FALSE(platform::MakeFolder(root / "file"));

  uint64_t bytes = 0;
  EXPECT_TRUE(platform::FileSizeOnDisk(root / "FILE", bytes));
  EXPECT_EQ(bytes, 1u);
  EXPECT_FALSE(platform::FileSizeOnDisk(root / "missing", bytes));
  EXPECT_TRUE(platform::RemoveFile(root / "file"));
  EXPECT_FALSE(platform::PathExists(root / "file"));
  // An empty folder goes too, named with or without its final "/".
  for (const char* folder : {"empty", "empty/"}) {
    ASSERT_TRUE(platform::MakeFolder(root / "empty"));
    EXPECT_TRUE(platform::RemoveFile(root / folder)) << folder;
    EXPECT_FALSE(platform::PathExists(root / "empty")) << folder;
  }
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  platform::ScopedTempFolder root("vyre-atomic");
  const std::string path = root / "Settings.ini";
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, "old"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(path, std::string_view("new\0bytes", 9)));
  EXPECT_EQ(ReadAll(path), std::string("new\0bytes", 9));
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(root / "*.*", entries);
  EXPECT_EQ(Names(entries), "Settings.ini ");

  // A folder that does not exist: failure reported, nothing written.
  EXPECT_FALSE(platform::ReplaceFileAtomically(root / "missing/x.ini", "data"));
}

TEST(AtomicFile, AFailedWriteSaysWhy) {
  platform::ScopedTempFolder root("vyre-atomic-reason");
  std::string reason;
  EXPECT_FALSE(platform::ReplaceFileAtomically(root / "missing/x.ini", "data", &reason));
  EXPECT_EQ(reason, "the folder " + root / "missing" + " is not there");
  EXPECT_FALSE(platform::ReplaceFileAtomically("", "data", &reason));
  // What stands in the file's place and is no file is never replaced.
  ASSERT_TRUE(platform::MakeFolder(root / "folder"));
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("loop", (root / "loop").c_str()), 0);
  ASSERT_EQ(symlink("gone/Settings.ini", (root / "dangling").c_str()), 0);
  // A link's names are the system's to follow, as written: "FOLDER" is no
  // "folder".
  ASSERT_EQ(symlink("FOLDER/Settings.ini", (root / "spelled").c_str()), 0);
  // A file a link leads to where no file can be made beside it (the
  // kernel's own folder): the reason names that file, not only the link.
  ASSERT_EQ(symlink("/proc/version", (root / "kernel").c_str()), 0);
  struct Case {
    const char* name;
    std::string reason;  // "@" for the file's path
  } cases[] = {
      {"folder", "Is a directory"},
      {"fifo", "not a regular file"},
      {"loop", "@ is a link to loop, which leads through too many links"},
      {"dangling", "@ is a link to gone/Settings.ini, which is not there"},
      {"spelled", "@ is a link to FOLDER/Settings.ini, which is not there"},
      {"kernel", "the file it leads to, /proc/version: No such file or directory"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(platform::ReplaceFileAtomically(root / c.name, "data", &reason)) << c.name;
    EXPECT_EQ(reason, platform::WithPlace(c.reason, root / c.name)) << c.name;
  }
  struct stat info;
  EXPECT_TRUE(lstat((root / "fifo").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  EXPECT_TRUE(lstat((root / "loop").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
  EXPECT_TRUE(lstat((root / "dangling").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(root / "*.*", entries);
  EXPECT_EQ(Names(entries), "dangling fifo folder/ kernel loop spelled ");
  platform::SearchDirectory(root / "folder/*.*", entries);
  EXPECT_EQ(Names(entries), "");
}

// A save into a folder that could not be made says which folder and why,
// as MakeParentFolders did, rather than that the file is missing. A link
// stands in the folder's place here, to nowhere (a disk not mounted), told
// as the readers tell it, or to a file: permission bits do not stop root,
// whom the tests run as.
TEST(AtomicFile, ASaveWhoseFolderCouldNotBeMadeNamesTheFolder) {
  platform::ScopedTempFolder root("vyre-atomic-folder");
  const std::string folder = root / "Profiles";
  std::ofstream(root / "afile") << "a file";
  for (const char* to : {"nowhere", "afile"}) {
    ASSERT_EQ(symlink(to, folder.c_str()), 0);
    const std::string said = folder + " is a link to " + to +
                             (std::string(to) == "nowhere" ? ", which is not there" : ", which is no folder");
    for (const std::string& path : {folder + "/bob.profile", folder + "/deeper/bob.profile"}) {
      SCOPED_TRACE(path);
      std::string reason;
      EXPECT_FALSE(platform::MakeParentFolders(path, &reason));
      EXPECT_EQ(reason, said);
      EXPECT_FALSE(platform::ReplaceFileAtomically(path, "data", &reason));
      EXPECT_EQ(reason, said);
    }
    ASSERT_EQ(unlink(folder.c_str()), 0);
  }
  // Once the folder is made, a save that fails for its own sake says its own reason.
  ASSERT_TRUE(platform::MakeParentFolders(folder + "/bob.profile"));
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  std::string reason;
  EXPECT_FALSE(platform::ReplaceFileAtomically(folder + "/bob.profile", "data", &reason));
  EXPECT_EQ(reason, "the folder " + folder + " is not there");
}

// Links that lead through each other count, every one, against the most
// links a path may have, as the system counts them: a chain that doubles at
// each link ends at once, never after walking every way through it.
TEST(AtomicFile, LinksThatLeadThroughEachOtherEndAtTheMostAPathMayHave) {
  platform::ScopedTempFolder root("vyre-atomic-doubling-links");
  ASSERT_EQ(symlink(".", (root / "l0").c_str()), 0);
  for (int link = 1; link <= 20; ++link) {
    const std::string before = "l" + std::to_string(link - 1);
    ASSERT_EQ(symlink((before + "/" + before).c_str(), (root / ("l" + std::to_string(link))).c_str()), 0);
  }
  const std::string report = platform::ReportFromChild(
      [&root]() -> std::string {
        std::string reason;
        if (platform::ReplaceFileAtomically(root / "l20/x.ini", "data", &reason)) return "saved\n";
        return reason == root / "l20 is a link to l19/l19, which leads through too many links"
                   ? std::string()
                   : "said: " + reason + "\n";
      },
      nullptr, 20);
  EXPECT_EQ(report, "");
}

// A regular file the program could not read (for a player: no read
// permission, a disk error) is made here by reading while a folder stands in
// its place, then putting the file there: root reads whatever permissions say.
TEST(AtomicFile, AFileTheLastReadCouldNotReadIsNeverReplaced) {
  platform::ScopedTempFolder root("vyre-atomic-kept");
  const std::string path = root / "Settings.ini";
  ASSERT_TRUE(platform::MakeFolder(path));
  std::string bytes;
  std::string reason;
  ASSERT_EQ(platform::ReadFileBytes(path, 64, bytes, reason), platform::FileRead::Unreadable);
  ASSERT_EQ(rmdir(path.c_str()), 0);
  std::ofstream(path) << "the player's";
  EXPECT_TRUE(platform::WasFoundUnreadable(path));
  EXPECT_FALSE(platform::ReplaceFileAtomically(path, "defaults", &reason));
  EXPECT_EQ(reason, "it is there but could not be read (Is a directory), so it is kept as it is");
  ASSERT_EQ(platform::ReadFileBytes(path, 64, bytes, reason), platform::FileRead::Read);
  EXPECT_EQ(bytes, "the player's");
  // Once a read succeeds the file is the program's to save again.
  EXPECT_TRUE(platform::ReplaceFileAtomically(path, "saved", &reason)) << reason;
  ASSERT_EQ(platform::ReadFileBytes(path, 64, bytes, reason), platform::FileRead::Read);
  EXPECT_EQ(bytes, "saved");
}

TEST(AtomicFile, StaleTemporariesOfMatchingFilesGoAndNothingElse) {
  platform::ScopedTempFolder root("vyre-stale");
  for (const char* name : {"a.profile.tmpAb12Cd", "b.profile.tmpXYZ789", "b.profile", "a.profile.tmpAb12C",
                           "a.profile.tmp-b12Cd", "notes.txt.tmpAb12Cd", "a.profile.tmpAb12Cde"})
    std::ofstream(root / name) << "x";
  ASSERT_TRUE(platform::MakeFolder(root / "c.profile.tmpFolder"));
  EXPECT_EQ(platform::RemoveStaleTemporaries(root / "*.profile"), 2);
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(root / "*.*", entries);
  EXPECT_EQ(Names(entries),
            "a.profile.tmp-b12Cd a.profile.tmpAb12C a.profile.tmpAb12Cde b.profile c.profile.tmpFolder/ "
            "notes.txt.tmpAb12Cd ");
  EXPECT_EQ(platform::RemoveStaleTemporaries(root / "missing/*.profile"), 0);
}

// What a copy's start opens among the leftovers of killed saves: only what
// stands there as a file, opened for writing where it may (a network file
// system locks only a file open so, and meets there a lock another machine
// holds); a FIFO or a device at such a name is never opened. What it cannot
// open, or a save holds, stays: it may be another account's save in
// progress.
TEST(AtomicFile, TheStartOpensOnlyFilesAmongTheLeftoversForWritingAndKeepsWhatItCannotOpen) {
  platform::ScopedTempFolder root("vyre-stale-opened");
  ASSERT_EQ(chmod(root.Path().c_str(), 0777), 0);
  // Root's own permission bits would not stop it: the start runs as nobody.
  const uid_t account = geteuid() == 0 ? platform::kOrdinaryAccount : geteuid();
  const auto leftover = [&](const char* name, mode_t mode, uid_t owner) {
    std::ofstream(root / name) << "a save's bytes";
    ASSERT_EQ(chown((root / name).c_str(), owner, owner), 0);
    ASSERT_EQ(chmod((root / name).c_str(), mode), 0);
  };
  leftover("a.profile.tmpKilled", 0644, account);
  leftover("a.profile.tmpHeld01", 0644, account);
  leftover("a.profile.tmpShut01", geteuid() == 0 ? 0600 : 0, geteuid());
  ASSERT_EQ(mkfifo((root / "a.profile.tmpFifo01").c_str(), 0666), 0);
  const bool device =
      geteuid() == 0 && mknod((root / "a.profile.tmpDevc01").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const int save = open((root / "a.profile.tmpHeld01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(save, LOCK_EX | LOCK_NB), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(inotify_add_watch(watch, root.Path().c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DELETE), 0);
  EXPECT_EQ(platform::ReportFromChild(
                [&root] { return std::to_string(platform::RemoveStaleTemporaries(root / "*.profile")); },
                geteuid() == 0 ? &account : nullptr),
            "1");
  // What befell each name: opened, closed after writing or after reading, removed.
  std::map<std::string, std::string> seen;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0) {
        std::string& befell = seen[event->name];
        if ((event->mask & IN_OPEN) != 0) befell += "opened ";
        if ((event->mask & IN_CLOSE_WRITE) != 0) befell += "closed after writing ";
        if ((event->mask & IN_CLOSE_NOWRITE) != 0) befell += "closed after reading ";
        if ((event->mask & IN_DELETE) != 0) befell += "removed ";
      }
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  close(save);
  EXPECT_EQ(seen,
            (std::map<std::string, std::string>{{"a.profile.tmpHeld01", "opened closed after writing "},
                                                {"a.profile.tmpKilled", "opened removed closed after writing "}}));
  EXPECT_TRUE(platform::PathExists(root / "a.profile.tmpShut01"));
  EXPECT_EQ(device, platform::PathExists(root / "a.profile.tmpDevc01"));
}

// Beside the file a link leads to (a disk another copy's folder may lead to
// too), a save in progress looks just like a killed one: nothing goes there.
// A save through the link writes there all the same, and the link stays.
TEST(AtomicFile, TemporariesBesideTheFileALinkLeadsToAreLeftAlone) {
  platform::ScopedTempFolder root("vyre-stale-linked");
  ASSERT_TRUE(platform::MakeFolder(root / "Profiles"));
  ASSERT_TRUE(platform::MakeFolder(root / "disk"));
  for (const char* name : {"bob.profile", "bob.profile.tmpAb12Cd", "eve.profile.tmpAb12Cd", "notes.txt.tmpAb12Cd"})
    std::ofstream(root / ("disk/" + std::string(name))) << "x";
  ASSERT_EQ(symlink("../disk/bob.profile", (root / "Profiles/bob.profile").c_str()), 0);
  ASSERT_EQ(symlink("../disk/notes.txt", (root / "Profiles/notes.profile").c_str()), 0);
  std::ofstream(root / "Profiles/eve.profile.tmpZz99Yy") << "killed";
  EXPECT_EQ(platform::RemoveStaleTemporaries(root / "Profiles/*.profile"), 1);
  std::string reason;
  EXPECT_TRUE(platform::ReplaceFileAtomically(root / "Profiles/bob.profile", "saved", &reason)) << reason;
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(root / "disk/*.*", entries);
  EXPECT_EQ(Names(entries), "bob.profile bob.profile.tmpAb12Cd eve.profile.tmpAb12Cd notes.txt.tmpAb12Cd ");
  EXPECT_EQ(ReadAll(root / "disk/bob.profile"), "saved");
  platform::SearchDirectory(root / "Profiles/*.*", entries);
  EXPECT_EQ(Names(entries), "bob.profile notes.profile ");
  char target[64] = {};
  EXPECT_EQ(readlink((root / "Profiles/bob.profile").c_str(), target, sizeof target - 1), 19);
  EXPECT_STREQ(target, "../disk/bob.profile");
}

TEST(ReadFile, EveryShapeOfFileGivesItsAnswerAtOnce) {
  platform::ScopedTempFolder root("vyre-read");
  std::ofstream(root / "file") << "0123456789";
  ASSERT_TRUE(platform::MakeFolder(root / "folder"));
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("loop", (root / "loop").c_str()), 0);
  ASSERT_EQ(symlink("/gone/file", (root / "dangling").c_str()), 0);
  ASSERT_EQ(symlink("file/below", (root / "below-a-file").c_str()), 0);
  const std::string longName(300, 'x');
  struct Case {
    std::string name;
    size_t maxBytes;
    platform::FileRead result;
    const char* bytes;
    std::string reason;  // "@" for the scratch folder
  } cases[] = {
      {"file", 100, platform::FileRead::Read, "0123456789", ""},
      {"FILE", 4, platform::FileRead::Read, "0123", ""},
      {"missing", 100, platform::FileRead::Missing, "", "No such file or directory"},
      {"folder", 100, platform::FileRead::Unreadable, "", "Is a directory"},
      {"fifo", 100, platform::FileRead::Unreadable, "", "not a regular file"},
      {"loop", 100, platform::FileRead::Unreadable, "", "@/loop is a link to loop, which leads through too many links"},
      {"file/below", 100, platform::FileRead::Missing, "", "@/file is no folder"},
      // A link that leads nowhere is there; a name below a link that loops
      // cannot be, nor one longer than a name may be.
      {"dangling", 100, platform::FileRead::Unreadable, "", "@/dangling is a link to /gone/file, which is not there"},
      {"below-a-file", 100, platform::FileRead::Unreadable, "",
       "@/below-a-file is a link to file/below, which is not there"},
      {"loop/below", 100, platform::FileRead::Missing, "",
       "@/loop is a link to loop, which leads through too many links"},
      {longName + "/below", 100, platform::FileRead::Missing, "",
       "the folder @/" + longName + " cannot be opened: File name too long"},
  };
  for (const Case& c : cases) {
    std::string bytes = "old";
    std::string reason;
    EXPECT_EQ(platform::ReadFileBytes(root / c.name, c.maxBytes, bytes, reason), c.result) << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
    EXPECT_EQ(reason, platform::WithPlace(c.reason, root.Path())) << c.name;
  }
}

// A socket bound at the path, as a program serving one would leave it.
bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

TEST(OpenFile, OnlyARegularFileOpensAndNothingElseIsWaitedOn) {
  platform::ScopedTempFolder root("vyre-open");
  std::ofstream(root / "file") << "0123456789";
  ASSERT_TRUE(platform::MakeFolder(root / "folder"));
  ASSERT_EQ(symlink("loop", (root / "loop").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root / "dangling").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (root / "device").c_str()), 0);
  ASSERT_TRUE(MakeSocket(root / "socket"));
  platform::FifoWatch fifo({root / "fifo"});
  ASSERT_TRUE(fifo.Made());
  using platform::FileOpen;
  struct Case {
    const char* name;
    const char* mode;
    FileOpen result;
    const char* reason;
  } cases[] = {
      {"FILE", "rb", FileOpen::Opened, ""},
      {"file", "a+", FileOpen::Opened, ""},
      {"missing", "r", FileOpen::Missing, "No such file or directory"},
      {"dangling", "rb", FileOpen::Missing, "No such file or directory"},
      {"dangling", "a", FileOpen::Missing, "@/dangling is a link to nowhere, which is not there"},
      {"missing/new", "wb", FileOpen::Missing, "the folder @/missing is not there"},
      {"folder", "rb", FileOpen::Refused, "Is a directory"},
      {"folder", "w", FileOpen::Refused, "Is a directory"},
      {"fifo", "rb", FileOpen::Refused, "not a regular file"},
      {"fifo", "wb", FileOpen::Refused, "not a regular file"},
      {"fifo", "a", FileOpen::Refused, "not a regular file"},
      {"fifo", "r+", FileOpen::Refused, "not a regular file"},
      {"socket", "rb", FileOpen::Refused, "not a regular file"},
      {"socket", "wb", FileOpen::Refused, "not a regular file"},
      {"device", "rb", FileOpen::Refused, "not a regular file"},
      {"device", "wb", FileOpen::Refused, "the file it leads to, /dev/null: not a regular file"},
      {"loop", "rb", FileOpen::Refused, "Too many levels of symbolic links"},
      {"file/below", "rb", FileOpen::Missing, "Not a directory"},
      {"file", "x", FileOpen::Refused, "Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.mode);
    FILE* stream = reinterpret_cast<FILE*>(1);
    std::string reason = "old";
    EXPECT_EQ(platform::OpenFileStream(root / c.name, c.mode, stream, reason), c.result);
    EXPECT_EQ(reason, platform::WithPlace(c.reason, root.Path()));
    EXPECT_EQ(stream != nullptr, c.result == FileOpen::Opened);
    if (stream != nullptr) std::fclose(stream);
  }
  EXPECT_FALSE(fifo.Waited());

  // An opened file reads and writes as fopen's stream would.
  FILE* stream = nullptr;
  std::string reason;
  ASSERT_EQ(platform::OpenFileStream(root / "new", "w", stream, reason), FileOpen::Opened);
  std::fputs("written", stream);
  std::fclose(stream);
  ASSERT_EQ(platform::OpenFileStream(root / "new", "a", stream, reason), FileOpen::Opened);
  std::fputs(" twice", stream);
  std::fclose(stream);
  EXPECT_EQ(ReadAll(root / "new"), "written twice");
  ASSERT_EQ(platform::OpenFileStream(root / "file", "r", stream, reason), FileOpen::Opened);
  char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, 3, stream), 3u);
  EXPECT_STREQ(bytes, "012");
  std::fclose(stream);
  // Refused for writing, the device, the FIFO and the socket are still there.
  struct stat info;
  EXPECT_TRUE(lstat((root / "fifo").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
  EXPECT_TRUE(lstat((root / "socket").c_str(), &info) == 0 && S_ISSOCK(info.st_mode));
  EXPECT_TRUE(stat("/dev/null", &info) == 0 && S_ISCHR(info.st_mode));
  // A link that leads nowhere (into a disk not mounted now) is never written
  // through: nothing is made where it leads.
  EXPECT_FALSE(platform::PathExists(root / "nowhere"));
}

// An open tells the path it used as the disk spells it, so that a line about
// a file it met can name the file the player will find.
TEST(OpenFile, TellsThePathItUsedAsTheDiskSpellsIt) {
  platform::ScopedTempFolder root("vyre-open-spelling");
  ASSERT_TRUE(platform::MakeFolder(root / "Gems"));
  ASSERT_TRUE(platform::MakeFolder(root / "Gems/Shelf.TGA"));
  std::ofstream(root / "Gems/Ruby.PNG") << "png";
  platform::FifoWatch fifo({root / "Gems/CrystalFacet.png"});
  ASSERT_TRUE(fifo.Made());
  using platform::FileOpen;
  struct Case {
    const char* name;
    FileOpen result;
    const char* onDisk;  // below the folder
  } cases[] = {
      {"gems/ruby.png", FileOpen::Opened, "Gems/Ruby.PNG"},
      {"GEMS\\crystalfacet.PNG", FileOpen::Refused, "Gems/CrystalFacet.png"},
      {"gems/shelf.tga", FileOpen::Refused, "Gems/Shelf.TGA"},
      // What is missing keeps the spelling it was asked by.
      {"gems/gone.png", FileOpen::Missing, "Gems/gone.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* stream = nullptr;
    std::string reason;
    std::string onDisk = "old";
    EXPECT_EQ(platform::OpenFileStream(root / c.name, "rb", stream, reason, &onDisk), c.result);
    EXPECT_EQ(onDisk, root / c.onDisk);
    if (stream != nullptr) std::fclose(stream);
  }
  EXPECT_FALSE(fifo.Waited());
}

TEST(CheckFolder, AFolderIsReadableMissingOrUnreadableWithTheReason) {
  platform::ScopedTempFolder root("vyre-check-folder");
  ASSERT_TRUE(platform::MakeFolder(root / "Resources"));
  std::ofstream(root / "file") << "x";
  ASSERT_EQ(symlink("loop", (root / "loop").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root / "dangling").c_str()), 0);
  using platform::FolderRead;
  struct Case {
    const char* name;
    FolderRead result;
    const char* reason;
  } cases[] = {
      {"resources", FolderRead::Readable, ""},
      {"missing", FolderRead::Missing, "No such file or directory"},
      {"dangling", FolderRead::Missing, "No such file or directory"},
      {"file", FolderRead::Missing, "Not a directory"},
      {"loop", FolderRead::Unreadable, "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    std::string reason = "old";
    EXPECT_EQ(platform::CheckFolder(root / c.name, reason), c.result) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
}

// The bytes are kept aside under a name of their own, never over an earlier
// copy; the file stays at its name, and a save replaces it as any file.
TEST(MoveAside, NeverOverAnEarlierCopy) {
  platform::ScopedTempFolder root("vyre-aside");
  const std::string path = root / "00000000.dat";
  std::string reason;
  for (const char* bytes : {"first", "second", "third"}) {
    ASSERT_TRUE(platform::ReplaceFileAtomically(path, bytes, &reason)) << reason;
    EXPECT_FALSE(platform::MoveAside(path, ".damaged", reason).empty()) << reason;
    EXPECT_EQ(ReadAll(path), bytes) << "the file stays for the save that replaces it";
  }
  EXPECT_EQ(ReadAll(path + ".damaged"), "first");
  EXPECT_EQ(ReadAll(path + ".damaged.1"), "second");
  EXPECT_EQ(ReadAll(path + ".damaged.2"), "third");
  // Kept already by an earlier start: kept once.
  EXPECT_EQ(platform::MoveAside(path, ".damaged", reason), path + ".damaged.2");
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_EQ(platform::MoveAside(path, ".damaged", reason), "");
  EXPECT_EQ(reason, "No such file or directory");
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(root / "*.*", entries);
  EXPECT_EQ(Names(entries), "00000000.dat.damaged 00000000.dat.damaged.1 00000000.dat.damaged.2 ");
}

// A damaged file kept through a link keeps its link: its bytes are kept
// beside the file it leads to, that file stays for the next save, and the
// save through the link replaces it. What cannot be moved stays as it is.
TEST(MoveAside, ALinkStaysAndItsFilesBytesAreKeptBesideThatFile) {
  platform::ScopedTempFolder root("vyre-aside-linked");
  ASSERT_TRUE(platform::MakeFolder(root / "user"));
  ASSERT_TRUE(platform::MakeFolder(root / "disk"));
  ASSERT_TRUE(platform::MakeFolder(root / "disk/folder"));
  for (const char* name : {"relative", "absolute", "chained", "taken", "kept"})
    std::ofstream(root / ("disk/" + std::string(name))) << name;
  std::ofstream(root / "disk/taken.damaged") << "an earlier copy";
  ASSERT_EQ(link((root / "disk/kept").c_str(), (root / "disk/kept.damaged").c_str()), 0);
  ASSERT_EQ(symlink("../disk/relative", (root / "user/relative").c_str()), 0);
  ASSERT_EQ(symlink((root / "disk/absolute").c_str(), (root / "user/absolute").c_str()), 0);
  ASSERT_EQ(symlink("../disk/chained", (root / "disk/link").c_str()), 0);
  ASSERT_EQ(symlink("../disk/link", (root / "user/chained").c_str()), 0);
  ASSERT_EQ(symlink("../disk/taken", (root / "user/taken").c_str()), 0);
  ASSERT_EQ(symlink("../disk/kept", (root / "user/kept").c_str()), 0);
  ASSERT_EQ(symlink("../disk/gone", (root / "user/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", (root / "user/loop").c_str()), 0);
  ASSERT_EQ(symlink("../disk/folder", (root / "user/folder").c_str()), 0);
  const std::string disk = root / "disk/";
  struct Case {
    const char* name;
    std::string aside;  // empty when nothing moves
    std::string reason;
  } cases[] = {
      {"relative", disk + "relative.damaged", ""},
      {"absolute", disk + "absolute.damaged", ""},
      {"chained", disk + "chained.damaged", ""},
      {"taken", disk + "taken.damaged.1", ""},
      // Kept by a run that ended before its next save: not kept twice.
      {"kept", disk + "kept.damaged", ""},
      {"missing", "", "No such file or directory"},
      {"dangling", "", root / "user/dangling is a link to ../disk/gone, which is not there"},
      {"loop", "", root / "user/loop is a link to loop, which leads through too many links"},
      {"folder", "", "the file it leads to, " + disk + "folder: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = root / ("user/" + std::string(c.name));
    struct stat before = {};
    const bool wasThere = lstat(name.c_str(), &before) == 0;
    std::string reason = "old";
    EXPECT_EQ(platform::MoveAside(name, ".damaged", reason), c.aside);
    EXPECT_EQ(reason, c.reason);
    struct stat after = {};
    EXPECT_EQ(lstat(name.c_str(), &after) == 0, wasThere);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the name stays as it was";
    if (c.aside.empty()) continue;
    const std::string file = disk + c.name;
    EXPECT_EQ(ReadAll(c.aside), c.name);
    EXPECT_EQ(ReadAll(file), c.name) << "the file stays for the save";
    EXPECT_TRUE(platform::ReplaceFileAtomically(name, "saved", &reason)) << reason;
    EXPECT_EQ(ReadAll(file), "saved");
    EXPECT_EQ(ReadAll(c.aside), c.name);
    EXPECT_TRUE(lstat(name.c_str(), &after) == 0 && S_ISLNK(after.st_mode));
  }
  std::vector<platform::DirectoryEntry> entries;
  platform::SearchDirectory(root / "user/*.*", entries);
  EXPECT_EQ(Names(entries), "absolute chained dangling folder/ kept loop relative taken ");
  EXPECT_EQ(ReadAll(disk + "taken.damaged"), "an earlier copy");
  // A folder whose own name ends as the system marks a removed folder's is
  // named as it is.
  ASSERT_TRUE(platform::MakeFolder(root / "disk (deleted)"));
  std::ofstream(root / "disk (deleted)/named") << "named";
  ASSERT_EQ(symlink("../disk (deleted)/named", (root / "user/named").c_str()), 0);
  std::string reason;
  EXPECT_EQ(platform::MoveAside(root / "user/named", ".damaged", reason), root / "disk (deleted)/named.damaged");
}

TEST(Time, CountersAreMonotonicAndSleepWaits) {
  uint64_t counterBefore = platform::HighResCounter();
  uint32_t tickBefore = platform::TickCountMs();
  platform::SleepMs(20);
  uint64_t elapsed = platform::HighResCounter() - counterBefore;
  EXPECT_GE(elapsed, platform::HighResFrequency() / 1000 * 19);
  EXPECT_GE(static_cast<uint32_t>(platform::TickCountMs() - tickBefore), 19u);

  platform::LocalTime now = platform::CurrentLocalTime();
  EXPECT_GE(now.year, 2000);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
}

TEST(DynamicLibrary, MissingLibraryIsNullAndSymbolsResolve) {
  EXPECT_EQ(platform::LoadDynamicLibrary("toolbridge.so"), nullptr);
  EXPECT_EQ(platform::FindLibrarySymbol(nullptr, "Create"), nullptr);
  platform::UnloadDynamicLibrary(nullptr);

  platform::DynamicLibrary* math = platform::LoadDynamicLibrary("/lib/x86_64-linux-gnu/libm.so.6");
  ASSERT_NE(math, nullptr);
  EXPECT_NE(platform::FindLibrarySymbol(math, "cos"), nullptr);
  EXPECT_EQ(platform::FindLibrarySymbol(math, "NoSuchExport"), nullptr);
  platform::UnloadDynamicLibrary(math);
}

TEST(DynamicLibrary, WhatIsNoRegularFileIsNoLibraryAndIsNotWaitedOn) {
  platform::ScopedTempFolder root("vyre-library");
  ASSERT_TRUE(platform::MakeFolder(root / "folder.so"));
  platform::FifoWatch fifo({root / "toolbridge.so"});
  ASSERT_TRUE(fifo.Made());
  EXPECT_EQ(platform::LoadDynamicLibrary((root / "toolbridge.so").c_str()), nullptr);
  EXPECT_EQ(platform::LoadDynamicLibrary((root / "folder.so").c_str()), nullptr);
  EXPECT_FALSE(fifo.Waited());
}

}  // namespace
