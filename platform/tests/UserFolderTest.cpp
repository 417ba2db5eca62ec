#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/ForwardingMount.h"
#include "platform/tests/support/LockFileLocks.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/SharedFileSystem.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/WithPlace.h"

namespace {

// Sets or clears one environment variable for a test; the old value comes back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnvironment() { Apply(old_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

// A working folder and a user folder of the test's own, neither made yet
// below the scratch folder's "run" and "user".
class UserFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.Path().empty());
    ASSERT_TRUE(platform::MakeFolder(scratch_ / "run"));
    ASSERT_EQ(chdir((scratch_ / "run").c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }

  platform::ScopedTempFolder scratch_{"vyre-user-folder"};
  std::string previous_ = platform::CurrentDirectory();
  std::string user_ = scratch_ / "user";
  ScopedEnvironment userDir_{"VYRE_USER_DIR", user_};
};

TEST_F(UserFolderTest, TheEnvironmentNamesTheFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> userDir, dataHome, home;
    std::string expected;
  } cases[] = {
      {"VYRE_USER_DIR wins", "/srv/test-user", "/data", "/home/player", "/srv/test-user"},
      {"XDG_DATA_HOME only", std::nullopt, "/data", "/home/player", "/data/Novaliths"},
      {"HOME only", std::nullopt, std::nullopt, "/home/player", "/home/player/.local/share/Novaliths"},
      {"empty values count as unset", "", "", "/home/player", "/home/player/.local/share/Novaliths"},
      {"a relative XDG_DATA_HOME is ignored", std::nullopt, "data", "/home/player",
       "/home/player/.local/share/Novaliths"},
  };
  for (const Case& c : cases) {
    ScopedEnvironment userDir("VYRE_USER_DIR", c.userDir);
    ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnvironment home("HOME", c.home);
    EXPECT_EQ(platform::UserFolder(), c.expected) << c.name;
  }
}

// The folder is named in one spelling, yet a ".." is left for the system:
// after a link it leads to the link's end's parent, not the text's.
TEST_F(UserFolderTest, ADotDotAfterALinkLeadsWhereTheSystemTakesIt) {
  ASSERT_TRUE(platform::MakeParentFolders(scratch_ / "b/c/"));
  ASSERT_TRUE(platform::MakeParentFolders(scratch_ / "b/user/"));
  ASSERT_TRUE(platform::MakeParentFolders(scratch_ / "a/"));
  ASSERT_EQ(symlink("../b/c", (scratch_ / "a/lnk").c_str()), 0);
  std::ofstream(scratch_ / "b/user/Settings.ini") << "the player's";
  ScopedEnvironment userDir("VYRE_USER_DIR", scratch_ / "a//lnk/./../user");
  EXPECT_EQ(platform::UserFolder(), scratch_ / "a/lnk/../user");
  std::string bytes, reason;
  EXPECT_EQ(platform::ReadFileBytes(platform::UserReadPath("Settings.ini"), 100, bytes, reason),
            platform::FileRead::Read);
  EXPECT_EQ(bytes, "the player's");
}

constexpr const char* kGameKey = "Software\\Velk Software Studio\\Novaliths";

// Without HOME, or with a relative one, which would put the player's files
// below whatever folder the program starts in (a relative XDG_DATA_HOME is
// ignored for that), the account's home is used; a relative one is said
// once.
TEST_F(UserFolderTest, WithoutAnAbsoluteHomeTheAccountsHomeIsUsed) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string accountHome = account->pw_dir;
  for (const char* home : {static_cast<const char*>(nullptr), "relhome", "./relhome/"}) {
    SCOPED_TRACE(home != nullptr ? home : "no HOME");
    platform::ChildOptions options;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          for (const char* name : {"VYRE_USER_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "VYRE_REGISTRY", "HOME"})
            unsetenv(name);
          if (home != nullptr) setenv("HOME", home, 1);
          for (int call = 0; call < 2; ++call) {
            const std::string found[] = {platform::HomeFolder(), platform::UserFolder(),
                                         platform::RegistryFileFor(kGameKey)};
            if (found[0] != accountHome || found[1] != accountHome + "/.local/share/Novaliths" ||
                found[2] != accountHome + "/.config/Velk Software Studio/Novaliths.reg")
              report += found[0] + ", " + found[1] + ", " + found[2] + "\n";
          }
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, home == nullptr ? std::string()
                                            : "HOME (" + std::string(home) +
                                                  ") is not an absolute path, so it is not used; the account's home " +
                                                  accountHome + " is used instead.\n");
  }
}

// An account the password database does not know, with no home in the
// environment: nothing names a place for the player's files, and nothing
// is made in the working folder in its place.
TEST_F(UserFolderTest, WithNoHomeAnywhereThereIsNoUserFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to take an unknown account";
  constexpr uid_t kUnknownAccount = 54321;
  ASSERT_EQ(getpwuid(kUnknownAccount), nullptr);
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string&) {
        for (const char* name : {"VYRE_USER_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "VYRE_REGISTRY", "HOME"})
          unsetenv(name);
        int failures = 0;
        failures += !platform::HomeFolder().empty();
        failures += !platform::UserFolder().empty();
        failures += !platform::UserWritePath("Profiles/a.profile").empty();
        failures += platform::UserReadPath("Settings.ini") != "Settings.ini";
        failures += !platform::RegistryFileFor(kGameKey).empty();
        failures += platform::ReplaceFileAtomically(platform::UserWritePath("Settings.ini"), "x");
        failures += platform::RegistryWrite(kGameKey, "Profile", platform::RegistryValueType::Text, "a", 1);
        return failures;
      },
      {.account = &kUnknownAccount});
  EXPECT_EQ(end.ended, "exit 0") << end.report;
  std::vector<platform::DirectoryEntry> entries;
  ASSERT_TRUE(platform::SearchDirectory("*.*", entries));
  EXPECT_TRUE(entries.empty()) << entries.front().name;
}

TEST_F(UserFolderTest, ThePlayersOwnFileWinsEvenWhenItCannotBeOpened) {
  std::ofstream("Settings.ini") << "shipped";
  ASSERT_TRUE(platform::MakeFolder(user_));
  ASSERT_EQ(symlink("Settings.ini", (user_ + "/Settings.ini").c_str()), 0);  // a loop
  EXPECT_EQ(platform::UserReadPath("Settings.ini"), user_ + "/Settings.ini");
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

using platform::Locked;
using platform::TakeLock;
using Kind = platform::LockKind;

// While another process holds the folder's lock file with a lock of the
// kind, a copy is kept out and lets go of the folder it took; once that
// process is gone, the copy gets in.
void ExpectKeptOutUntilTheHolderGoes(const std::string& folder, Kind kind) {
  const std::string name = folder + "/" + platform::UserFolderLock::kFileName;
  platform::HoldingChild holder([&] { return TakeLock(name, kind) ? 'y' : 'n'; });
  ASSERT_EQ(holder.Answer(), 'y');
  std::string reason;
  platform::UserFolderLock mine;
  EXPECT_EQ(mine.Acquire(folder, reason), platform::UserFolderLock::Outcome::Busy);
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_EQ(flock(folderFd, LOCK_EX | LOCK_NB), 0) << "the refused copy kept the folder's lock";
  close(folderFd);
  holder.Kill();
  EXPECT_EQ(mine.Acquire(folder, reason), platform::UserFolderLock::Outcome::Held) << reason;
}

TEST_F(UserFolderTest, OneHolderOfTheLockAtATimeAndADeadHolderHoldsNothing) {
  std::string reason;
  {
    platform::UserFolderLock first;
    ASSERT_EQ(first.Acquire(user_, reason), platform::UserFolderLock::Outcome::Held) << reason;
    platform::UserFolderLock second;
    EXPECT_EQ(second.Acquire(user_, reason), platform::UserFolderLock::Outcome::Busy);
    first.Release();
    EXPECT_EQ(second.Acquire(user_, reason), platform::UserFolderLock::Outcome::Held);
  }
  // Another process holds the folder until it is killed outright.
  platform::HoldingChild holder([this] {
    static platform::UserFolderLock held;  // held until the child is killed
    std::string childReason;
    return held.Acquire(user_, childReason) == platform::UserFolderLock::Outcome::Held ? 'y' : 'n';
  });
  EXPECT_EQ(holder.Answer(), 'y');
  platform::UserFolderLock mine;
  EXPECT_EQ(mine.Acquire(user_, reason), platform::UserFolderLock::Outcome::Busy);
  holder.Kill();
  EXPECT_EQ(mine.Acquire(user_, reason), platform::UserFolderLock::Outcome::Held) << reason;
  EXPECT_TRUE(IsRegularFile(user_ + "/" + platform::UserFolderLock::kFileName)) << "no lock file was made";
}

// A user folder that cannot be made is refused with the folder of its path
// that could not be made and why, as a save into it would say.
TEST_F(UserFolderTest, AFolderThatCannotBeMadeIsRefusedNamingTheFolderAndWhy) {
  std::ofstream(scratch_ / "plain") << "x";
  ASSERT_EQ(symlink("loop", (scratch_ / "loop").c_str()), 0);
  const std::string tooLong = scratch_ / std::string(300, 'x');
  const struct {
    std::string folder;
    std::string reason;
  } cases[] = {
      {scratch_ / "plain", "cannot make the folder " + scratch_ / "plain" + ": File exists"},
      {scratch_ / "plain/user", "cannot make the folder " + scratch_ / "plain" + ": File exists"},
      {scratch_ / "loop/user", scratch_ / "loop" + " is a link to loop, which leads through too many links"},
      {tooLong + "/user", "cannot make the folder " + tooLong + ": File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    platform::UserFolderLock lock;
    std::string reason;
    EXPECT_EQ(lock.Acquire(c.folder, reason), platform::UserFolderLock::Outcome::Failed);
    EXPECT_EQ(reason, c.reason);
  }
}

// What a second process answers when it tries to take the folder, as the
// given account (null: the test's own).
platform::UserFolderLock::Outcome OutcomeInAnotherProcess(const std::string& folder, const uid_t* account = nullptr) {
  const platform::ChildEnd end = platform::RunInChild(
      [&folder](std::string&) {
        platform::UserFolderLock lock;
        std::string reason;
        return static_cast<int>(lock.Acquire(folder, reason));
      },
      {.account = account});
  if (end.ended.rfind("exit ", 0) != 0) ADD_FAILURE() << "no answer: " << end.ended;
  return static_cast<platform::UserFolderLock::Outcome>(std::atoi(end.ended.c_str() + 5));
}

// On a local disk the folder's own lock holds, so nothing that is no regular
// file at the lock file's name (left by a run under sudo, a moved folder) can
// let a second copy in or keep the first one out; and what stands there is
// left as it is. On a network home only a regular file there carries the
// lock (a link is not followed): with anything else the folder cannot be
// locked, and its own lock is let go.
TEST_F(UserFolderTest, WhateverStandsAtTheLockFilesNameOneCopyHoldsTheFolder) {
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  const std::string elsewhere = scratch_ / "elsewhere.lock";
  std::ofstream(elsewhere) << "";
  const struct Shape {
    const char* what;
    std::function<void()> make;
    std::string said;  // on a network file system, after "Novaliths.lock is "
  } shapes[] = {
      {"a link that leads nowhere", [&] { ASSERT_EQ(symlink("gone/Novaliths.lock", name.c_str()), 0); },
       "a link to gone/Novaliths.lock"},
      {"a link to itself", [&] { ASSERT_EQ(symlink(platform::UserFolderLock::kFileName, name.c_str()), 0); },
       "a link to Novaliths.lock"},
      {"a link to a file", [&] { ASSERT_EQ(symlink(elsewhere.c_str(), name.c_str()), 0); }, "a link to " + elsewhere},
      {"a folder", [&] { ASSERT_TRUE(platform::MakeFolder(name)); }, "not a regular file"},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }, "not a regular file"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    ASSERT_TRUE(platform::MakeFolder(user_));
    shape.make();
    struct stat before;
    ASSERT_EQ(lstat(name.c_str(), &before), 0);
    std::string reason;
    {
      platform::UserFolderLock first;
      ASSERT_EQ(first.Acquire(user_, reason), platform::UserFolderLock::Outcome::Held) << reason;
      platform::UserFolderLock second;
      EXPECT_EQ(second.Acquire(user_, reason), platform::UserFolderLock::Outcome::Busy);
      EXPECT_EQ(OutcomeInAnotherProcess(user_), platform::UserFolderLock::Outcome::Busy);
    }
    EXPECT_EQ(OutcomeInAnotherProcess(user_), platform::UserFolderLock::Outcome::Held);
    {
      platform::AsIfOnASharedFileSystem network;
      platform::UserFolderLock onANetwork;
      EXPECT_EQ(onANetwork.Acquire(user_, reason), platform::UserFolderLock::Outcome::Failed);
      EXPECT_EQ(reason, "Novaliths.lock is " + shape.said);
    }
    EXPECT_EQ(OutcomeInAnotherProcess(user_), platform::UserFolderLock::Outcome::Held);
    struct stat after;
    ASSERT_EQ(lstat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(platform::RemoveTree(user_));
  }
}

// A player's folder (nobody's) holding a lock file the player's copy may
// only read (its own with mode 0444, or root's with 0644): the copy locks it
// all the same, through a descriptor open for reading, so a copy of another
// account through a mount that forwards locks (root through bindfs, which
// takes a flock on the file here) is kept out, and so is a lock an NFS
// server's lock manager would take here for a client's copy (a write record
// lock); the player's own copies exclude each other. One the player's copy
// cannot open at all may be held so too: the folder is not locked, and the
// reason says which file and what mends it. What stands there is left as it
// was.
TEST_F(UserFolderTest, ALockFileTheCopyMayOnlyReadIsLockedAndOneItCannotOpenIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave a file another account cannot write";
  const uid_t player = platform::kOrdinaryAccount;
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  const std::string unopenable =
      "Novaliths.lock cannot be opened: Permission denied; remove it, or let this account read it";
  const struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool network;
    std::string reason;  // empty: the copy holds the folder
  } cases[] = {
      {"the player's own, read only", player, 0444, false, ""},
      {"root's, readable", 0, 0644, false, ""},
      {"the player's own, read only, on a network", player, 0444, true, ""},
      {"root's, unreadable", 0, 0600, false, unopenable},
      {"root's, without permissions, on a network", 0, 0, true, unopenable},
  };
  ASSERT_EQ(chown(scratch_.Path().c_str(), player, player), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::MakeFolder(user_));
    ASSERT_EQ(chown(user_.c_str(), player, player), 0);
    std::ofstream(name) << "";
    ASSERT_EQ(chown(name.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(name.c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(stat(name.c_str(), &before), 0);
    {
      std::optional<platform::AsIfOnASharedFileSystem> network;
      if (c.network) network.emplace();
      platform::HoldingChild copy([&] {
        if (setgid(player) != 0 || setgroups(0, nullptr) != 0 || setuid(player) != 0) return 'a';
        static platform::UserFolderLock held;  // held until the child is killed
        static std::string reason;
        const platform::UserFolderLock::Outcome outcome = held.Acquire(user_, reason);
        if (c.reason.empty()) return outcome == platform::UserFolderLock::Outcome::Held ? 'y' : 'n';
        return outcome == platform::UserFolderLock::Outcome::Failed && reason == c.reason ? 'y' : 'r';
      });
      ASSERT_EQ(copy.Answer(), 'y') << "n: not held, r: not refused as expected";
      if (c.reason.empty()) {
        EXPECT_EQ(
            platform::ReportFromChild([&] { return TakeLock(name, Kind::Flock) ? "the mount's copy got in\n" : ""; }),
            "");
        EXPECT_EQ(Locked(name, Kind::Record), !c.network) << "the record lock a server's client meets";
        EXPECT_EQ(OutcomeInAnotherProcess(user_, &player), platform::UserFolderLock::Outcome::Busy);
      }
    }
    struct stat after;
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(platform::RemoveTree(user_));
  }
}

// The player's copy (nobody's) holds their folder, whose lock file it may
// only read (its own, mode 0444); a copy as root reaches the same folder
// through a mount that forwards locks, where the folder's own lock does not
// reach. Whichever starts second meets the other on the lock file and is
// kept out.
TEST_F(UserFolderTest, ACopyThroughAMountThatForwardsLocksMeetsOneThatMayOnlyReadTheLockFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a folder and to run as another account";
  const uid_t player = platform::kOrdinaryAccount;
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  ASSERT_EQ(chown(scratch_.Path().c_str(), player, player), 0);
  ASSERT_TRUE(platform::MakeFolder(user_));
  std::ofstream(name) << "";
  for (const std::string& path : {user_, name}) ASSERT_EQ(chown(path.c_str(), player, player), 0);
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  platform::ForwardingMount mount(user_, scratch_ / "mount");
  if (!mount.Mounted()) GTEST_SKIP() << "needs bindfs and FUSE to mount a folder that forwards locks";
  const auto asThePlayer = [&] { return setgid(player) == 0 && setgroups(0, nullptr) == 0 && setuid(player) == 0; };
  {
    platform::HoldingChild playersCopy([&] {
      static platform::UserFolderLock held;  // held until the child is killed
      std::string reason;
      return asThePlayer() && held.Acquire(user_, reason) == platform::UserFolderLock::Outcome::Held ? 'y' : 'n';
    });
    ASSERT_EQ(playersCopy.Answer(), 'y');
    EXPECT_EQ(OutcomeInAnotherProcess(mount.Path()), platform::UserFolderLock::Outcome::Busy)
        << "the copy through the mount got in";
  }
  platform::HoldingChild mountsCopy([&] {
    static platform::UserFolderLock held;  // held until the child is killed
    std::string reason;
    return held.Acquire(mount.Path(), reason) == platform::UserFolderLock::Outcome::Held ? 'y' : 'n';
  });
  ASSERT_EQ(mountsCopy.Answer(), 'y');
  EXPECT_EQ(OutcomeInAnotherProcess(user_, &player), platform::UserFolderLock::Outcome::Busy)
      << "the player's copy got in";
}

// On a network home the folder's lock is this machine's alone: a copy on
// another machine that shares the folder shows here only as the lock on its
// lock file, and keeps this one out.
TEST_F(UserFolderTest, OnANetworkFileSystemTheLockFileKeepsOutACopyOnAnotherMachine) {
  platform::AsIfOnASharedFileSystem network;
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  std::string reason;
  {
    platform::UserFolderLock first;
    ASSERT_EQ(first.Acquire(user_, reason), platform::UserFolderLock::Outcome::Held) << reason;
    EXPECT_TRUE(IsRegularFile(name));
    EXPECT_TRUE(Locked(name, Kind::Flock)) << "the lock file is not held";
    EXPECT_FALSE(Locked(name, Kind::Record)) << "an SMB client counts its own flock and record lock as rivals";
    platform::UserFolderLock second;
    EXPECT_EQ(second.Acquire(user_, reason), platform::UserFolderLock::Outcome::Busy);
  }
  ExpectKeptOutUntilTheHolderGoes(user_, Kind::Flock);
}

// On a local disk too every copy takes the lock file, with both kinds of
// lock that a copy reaching the same folder through a network mount (whose
// own folder lock it never meets) shows as here: a record lock, as an NFS
// server's lock manager holds for a copy on a client, and a flock, as a FUSE
// file system that forwards locks holds for a copy through its mount. Each
// keeps this copy out, and is kept out by it.
TEST_F(UserFolderTest, OnALocalDiskTheLockFileMeetsACopyThroughANetworkMount) {
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  const struct {
    const char* what;
    Kind kind;
  } mounts[] = {
      {"an NFS server's record lock", Kind::Record},
      {"a forwarding FUSE mount's flock", Kind::Flock},
  };
  for (const auto& mount : mounts) {
    SCOPED_TRACE(mount.what);
    std::string reason;
    {
      platform::UserFolderLock mine;
      ASSERT_EQ(mine.Acquire(user_, reason), platform::UserFolderLock::Outcome::Held) << reason;
      EXPECT_TRUE(IsRegularFile(name));
      EXPECT_EQ(
          platform::ReportFromChild([&] { return TakeLock(name, mount.kind) ? "the mount's copy got in\n" : ""; }), "");
    }
    ExpectKeptOutUntilTheHolderGoes(user_, mount.kind);
  }
}

// A local disk whose file system refuses a record lock as unsupported still
// takes the lock file's flock, which a copy through a mount that forwards
// locks meets; only a record lock held elsewhere keeps this copy out.
TEST_F(UserFolderTest, ARecordLockTheFileSystemCannotTakeLeavesTheLockFilesFlock) {
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  using Outcome = platform::UserFolderLock::Outcome;
  static int refusal;
  const struct {
    const char* what;
    int error;
    Outcome outcome;
  } refusals[] = {
      {"not on this file system", EINVAL, Outcome::Held},
      {"no room for locks", ENOLCK, Outcome::Held},
      {"not supported", EOPNOTSUPP, Outcome::Held},
      {"held elsewhere", EAGAIN, Outcome::Busy},
      {"held elsewhere, as some systems say it", EACCES, Outcome::Busy},
  };
  platform::AsIfTheFileSystemAnswered answered({.takeRecordLock = [](int, short) { return refusal; }});
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    refusal = r.error;
    std::string reason;
    platform::UserFolderLock mine;
    EXPECT_EQ(mine.Acquire(user_, reason), r.outcome) << reason;
    EXPECT_EQ(Locked(name, Kind::Flock), r.outcome == Outcome::Held) << "the lock file's flock";
    if (r.outcome != Outcome::Held) continue;
    EXPECT_EQ(platform::ReportFromChild([&] { return TakeLock(name, Kind::Flock) ? "the mount's copy got in\n" : ""; }),
              "");
  }
}

// A folder of an ordinary account with mode 0300: a copy of that account
// cannot open it for reading and takes the lock file alone; a copy as root
// takes the folder and the lock file. Whichever starts first keeps the other
// out, and a lock file root made is the folder owner's, so the account's
// later runs take it.
TEST_F(UserFolderTest, ACopyThatCannotReadTheFolderAndOneThatCanKeepEachOtherOut) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an account that permission bits stop";
  const uid_t* account = &platform::kOrdinaryAccount;
  ASSERT_EQ(chown(scratch_.Path().c_str(), *account, *account), 0);
  ASSERT_TRUE(platform::MakeFolder(user_));
  ASSERT_EQ(chown(user_.c_str(), *account, *account), 0);
  ASSERT_EQ(chmod(user_.c_str(), 0300), 0);
  using Outcome = platform::UserFolderLock::Outcome;
  std::string reason;
  {
    platform::UserFolderLock root;
    ASSERT_EQ(root.Acquire(user_, reason), Outcome::Held) << reason;
    EXPECT_EQ(OutcomeInAnotherProcess(user_, account), Outcome::Busy) << "the account's copy started second";
  }
  EXPECT_EQ(OutcomeInAnotherProcess(user_, account), Outcome::Held) << "root's lock file keeps the account out";
  platform::HoldingChild first([&] {
    if (setgid(*account) != 0 || setgroups(0, nullptr) != 0 || setuid(*account) != 0) return 'a';
    static platform::UserFolderLock held;  // held until the child is killed
    std::string childReason;
    return held.Acquire(user_, childReason) == Outcome::Held ? 'y' : 'n';
  });
  ASSERT_EQ(first.Answer(), 'y');
  platform::UserFolderLock root;
  EXPECT_EQ(root.Acquire(user_, reason), Outcome::Busy) << "root's copy started second";
  first.Kill();
  EXPECT_EQ(root.Acquire(user_, reason), Outcome::Held) << reason;
}

// A folder its account may write in but not read cannot be opened to be
// locked: its lock file carries the lock, as on a network home. Where the
// lock file cannot be made, the folder cannot be locked.
TEST_F(UserFolderTest, WhereTheFolderCannotCarryTheLockItsLockFileDoes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an account that permission bits stop";
  const struct Case {
    const char* what;
    mode_t mode;
    bool network;
    const char* reason;  // empty: the lock is held
  } cases[] = {
      {"write and enter only", 0300, false, ""},
      {"write and enter only, on a network", 0300, true, ""},
      {"enter only", 0100, false, "Novaliths.lock cannot be made: Permission denied"},
      {"read only, on a network", 0500, true, "Novaliths.lock cannot be made: Permission denied"},
  };
  ASSERT_EQ(chown(scratch_.Path().c_str(), platform::kOrdinaryAccount, platform::kOrdinaryAccount), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = scratch_ / ("user-" + std::to_string(c.mode) + (c.network ? "-network" : ""));
    ASSERT_TRUE(platform::MakeFolder(folder));
    ASSERT_EQ(chown(folder.c_str(), platform::kOrdinaryAccount, platform::kOrdinaryAccount), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const std::string report = platform::ReportFromChild(
        [&]() -> std::string {
          std::optional<platform::AsIfOnASharedFileSystem> network;
          if (c.network) network.emplace();
          std::string reason;
          platform::UserFolderLock first;
          const platform::UserFolderLock::Outcome outcome = first.Acquire(folder, reason);
          if (*c.reason != '\0') {
            return outcome == platform::UserFolderLock::Outcome::Failed && reason == c.reason
                       ? ""
                       : "not refused as expected: " + reason + "\n";
          }
          if (outcome != platform::UserFolderLock::Outcome::Held) return "not held: " + reason + "\n";
          platform::UserFolderLock second;
          if (second.Acquire(folder, reason) != platform::UserFolderLock::Outcome::Busy)
            return "a second copy got in\n";
          first.Release();
          if (second.Acquire(folder, reason) != platform::UserFolderLock::Outcome::Held) return "not held again\n";
          return "";
        },
        &platform::kOrdinaryAccount);
    EXPECT_EQ(report, "");
    EXPECT_EQ(platform::PathExists(folder + "/" + platform::UserFolderLock::kFileName), *c.reason == '\0');
  }
}

// A user folder the player may read but not write in (root's, mode 0755):
// each save whose folder cannot be made names that folder with the
// system's reason, and the registry store's line has the form of the
// others. A save whose folder is there says the system's reason for the file.
TEST_F(UserFolderTest, ASaveWhoseFolderCannotBeMadeNamesTheFolderAndWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an account that permission bits stop";
  ASSERT_EQ(chmod(scratch_.Path().c_str(), 0755), 0);
  ASSERT_TRUE(platform::MakeFolder(user_));
  ASSERT_EQ(chmod(user_.c_str(), 0755), 0);
  const struct Case {
    const char* file;
    std::string reason;
  } cases[] = {
      {"Profiles/nob.profile", "cannot make the folder " + user_ + "/Profiles: Permission denied"},
      {"Vyre/GUI.TXT", "cannot make the folder " + user_ + "/Vyre: Permission denied"},
      {"Settings.ini", "Permission denied"},
  };
  static std::string storeLines;
  storeLines.clear();
  const std::string report = platform::ReportFromChild(
      [&]() -> std::string {
        std::string report;
        for (const Case& c : cases) {
          const std::string path = platform::UserWritePath(c.file);
          std::string reason;
          if (platform::ReplaceFileAtomically(path, "x", &reason)) report += std::string(c.file) + " was written\n";
          if (reason != c.reason) report += std::string(c.file) + ": " + reason + "\n";
        }
        setenv("VYRE_REGISTRY", (user_ + "/Store/Novaliths.reg").c_str(), 1);
        platform::SetRegistryDiagnostic([](platform::Severity, const char* line) { storeLines += line; });
        const int32_t width = 1024;
        if (platform::RegistryWrite("Software\\Test", "Width", platform::RegistryValueType::Binary, &width,
                                    sizeof width)) {
          report += "the store was written\n";
        }
        const std::string said = "Registry store '" + user_ +
                                 "/Store/Novaliths.reg' was not saved: cannot make the folder " + user_ +
                                 "/Store: Permission denied";
        if (storeLines != said) report += "the store said: " + storeLines + "\n";
        return report;
      },
      &platform::kOrdinaryAccount);
  EXPECT_EQ(report, "");
}

// A plain file or a link that loops where the folder of a save should be:
// the save names that folder and why it cannot be made, not the file.
TEST_F(UserFolderTest, ASaveWhoseFolderIsSomethingElseNamesTheFolderAndWhy) {
  const struct {
    const char* file;
    const char* folder;
    std::function<void(const std::string&)> make;
    const char* why;  // after the folder's path
  } cases[] = {
      {"Profiles/bob.profile", "Profiles", [](const std::string& at) { std::ofstream(at) << "x"; }, ": File exists"},
      {"Vyre/GUI.TXT", "Vyre", [](const std::string& at) { std::ofstream(at) << "x"; }, ": File exists"},
      {"Profiles/bob.profile", "Profiles", [](const std::string& at) { ASSERT_EQ(symlink(at.c_str(), at.c_str()), 0); },
       " is a link to @, which leads through too many links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + c.why);
    ASSERT_TRUE(platform::MakeFolder(user_));
    const std::string folder = user_ + "/" + c.folder;
    c.make(folder);
    std::string reason;
    EXPECT_FALSE(platform::ReplaceFileAtomically(platform::UserWritePath(c.file), "x", &reason));
    const std::string why = platform::WithPlace(c.why, folder);
    EXPECT_EQ(reason, (why[0] == ':' ? "cannot make the folder " : "") + folder + why);
    ASSERT_TRUE(platform::RemoveTree(user_));
  }
}

// A user folder reached through two links, one below the other: a save
// in it that fails names the last link of the path, the one that leads
// into the folder held, which is what the player can mend.
TEST_F(UserFolderTest, ASavesLineNamesTheLastLinkAboveTheFolderHeld) {
  ASSERT_TRUE(platform::MakeFolder(scratch_ / "first") && platform::MakeFolder(scratch_ / "second"));
  ASSERT_EQ(symlink("first", (scratch_ / "outer").c_str()), 0);
  ASSERT_EQ(symlink("../second", (scratch_ / "first/inner").c_str()), 0);
  const std::string folder = scratch_ / "outer/inner/user";
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
    std::ofstream(folder + "/Profiles") << "a file where the folder should be";
    std::string reason;
    if (platform::ReplaceFileAtomically(platform::UserWritePath("Profiles/bob.profile"), "x", &reason))
      report += "saved\n";
    report += reason;
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "cannot make the folder " + folder + "/Profiles: File exists; " +
                            scratch_ / "outer/inner is a link to ../second");
}

// The numbers are the kernel's, as statfs reports them: written out here,
// so a wrong one in the program cannot hide behind the header it came from.
TEST_F(UserFolderTest, TheFileSystemsOtherMachinesShareAreKnownByTheirType) {
  const struct {
    const char* what;
    int64_t type;
    bool shared;
  } cases[] = {
      {"NFS", 0x6969, true},
      {"SMB", 0x517B, true},
      {"SMB2", 0xFE534D42, true},
      {"CIFS", 0xFF534D42, true},
      {"FUSE", 0x65735546, true},
      {"OpenAFS", 0x5346414F, true},
      {"the kernel's AFS", 0x6B414653, true},
      {"Ceph", 0x00C36400, true},
      {"9P", 0x01021997, true},
      {"Coda", 0x73757245, true},
      {"NCP", 0x564C, true},
      {"Lustre", 0x0BD00BD0, true},
      {"GPFS", 0x47504653, true},
      {"GFS2", 0x01161970, true},
      {"OCFS2", 0x7461636F, true},
      {"ext4", 0xEF53, false},
      {"tmpfs", 0x01021994, false},
      {"btrfs", 0x9123683E, false},
      {"XFS", 0x58465342, false},
      {"overlay", 0x794C7630, false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::UserFolderLock::IsSharedFileSystemType(c.type), c.shared) << c.what;
}

// A run that could not take its user folder keeps out of it: every way the
// program writes, removes or moves a player's file is refused there, however
// the path is spelled, and works as before anywhere else.
TEST_F(UserFolderTest, ARunThatKeepsOutOfTheUserFolderChangesNothingInIt) {
  ASSERT_TRUE(platform::MakeParentFolders(user_ + "/Profiles/"));
  const std::string settings = user_ + "/Settings.ini";
  std::ofstream(settings) << "kept";
  std::ofstream(user_ + "/Profiles/bob.profile") << "bob";
  std::ofstream(user_ + "/Profiles/bob.profile.tmpA1b2C3") << "another copy's save";
  const std::string store = scratch_ / "store.reg";
  const std::string report = platform::ReportFromChild([&] {
    setenv("VYRE_REGISTRY", store.c_str(), 1);
    std::string failures;
    auto expect = [&](bool held, const std::string& what) {
      if (!held) failures += what + "\n";
    };
    expect(!platform::KeepsOutOfUserFolder(), "kept out from the start");
    platform::KeepOutOfUserFolder();
    expect(platform::KeepsOutOfUserFolder(), "keeps out");
    for (const std::string& spelling :
         {settings, std::string("../user/Settings.ini"), user_ + "//Profiles/../Settings.ini",
          user_ + "/./SETTINGS.INI", user_ + "\\Settings.ini", user_ + "/00000000.dat"}) {
      std::string reason;
      expect(!platform::ReplaceFileAtomically(spelling, "new", &reason) && !reason.empty(), "replaced " + spelling);
    }
    platform::UserWritePath("Vyre\\GUI.TXT");
    expect(!platform::MakeFolder(user_ + "/Logs"), "made Logs");
    expect(platform::MakeFolder(user_ + "/Profiles"), "a folder that is there is not there");
    expect(!platform::RemoveFile(user_ + "/Profiles/bob.profile"), "removed a profile");
    std::string reason;
    expect(platform::MoveAside(settings, ".damaged", reason).empty() && !reason.empty(), "moved a file aside");
    expect(platform::RemoveStaleTemporaries(user_ + "/Profiles/*") == 0, "removed another copy's temporary");
    // A stream that writes would truncate or add to a player's file; one that reads may open.
    for (const char* mode : {"w", "ab", "r+"}) {
      std::FILE* stream = nullptr;
      expect(platform::OpenFileStream(settings, mode, stream, reason) == platform::FileOpen::Refused &&
                 stream == nullptr && !reason.empty(),
             std::string("opened the settings with ") + mode);
    }
    std::FILE* reading = nullptr;
    expect(platform::OpenFileStream(settings, "r", reading, reason) == platform::FileOpen::Opened, "read refused");
    if (reading != nullptr) std::fclose(reading);
    const char value[] = "bob";
    expect(!platform::RegistryWrite(kGameKey, "Profile", platform::RegistryValueType::Text, value, 3),
           "wrote the store");
    // Beside the user folder, and in a folder whose name only starts like it.
    expect(platform::ReplaceFileAtomically(scratch_ / "run/notes.txt", "x"), "no write elsewhere");
    std::FILE* elsewhere = nullptr;
    expect(platform::OpenFileStream(scratch_ / "run/notes.txt", "a", elsewhere, reason) == platform::FileOpen::Opened,
           "no stream elsewhere");
    if (elsewhere != nullptr) std::fclose(elsewhere);
    expect(platform::RemoveFile(scratch_ / "run/notes.txt"), "no removal elsewhere");
    expect(platform::MakeParentFolders(user_ + "2/Profiles/a.profile"), "no folder beside it");
    return failures;
  });
  EXPECT_EQ(report, "");
  std::vector<platform::DirectoryEntry> entries;
  ASSERT_TRUE(platform::SearchDirectory(user_ + "/*", entries));
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Profiles", "Settings.ini"}));
  entries.clear();
  ASSERT_TRUE(platform::SearchDirectory(user_ + "/Profiles/*", entries));
  EXPECT_EQ(entries.size(), 2u);
  std::string contents, why;
  ASSERT_EQ(platform::ReadFileBytes(settings, 100, contents, why), platform::FileRead::Read);
  EXPECT_EQ(contents, "kept");
  EXPECT_FALSE(platform::PathExists(store));
  EXPECT_FALSE(platform::KeepsOutOfUserFolder()) << "only the child kept out";
}

TEST_F(UserFolderTest, AReadCreatesNothingAndFallsBackToTheWorkingFolder) {
  EXPECT_EQ(platform::UserReadPath("Settings.ini"), "Settings.ini");
  EXPECT_FALSE(platform::PathExists(user_)) << "a read made the user folder";

  // A default shipped in the run folder is read, matched ignoring case,
  // until the player has a copy of their own.
  std::ofstream("settings.INI") << "shipped";
  EXPECT_EQ(platform::UserReadPath("Settings.ini"), "settings.INI");
  ASSERT_TRUE(platform::MakeFolder(user_));
  std::ofstream(user_ + "/Settings.ini") << "own";
  EXPECT_EQ(platform::UserReadPath("Settings.ini"), user_ + "/Settings.ini");
}

TEST_F(UserFolderTest, AWriteCreatesTheUserFolderAndTheFileSubFolders) {
  // A fresh user folder lacks "Vyre"; the path made for the layout has it.
  const std::string layout = platform::UserWritePath("Vyre\\GUI.TXT");
  EXPECT_EQ(layout, user_ + "/Vyre/GUI.TXT");
  EXPECT_TRUE(platform::IsFolder(user_ + "/Vyre"));
  ASSERT_TRUE(platform::ReplaceFileAtomically(layout, "[GUI]"));
  // A doubled slash (the application names its layout so) names the same
  // file, with one slash.
  EXPECT_EQ(platform::UserReadPath("Vyre//GUI.TXT"), user_ + "/Vyre/GUI.TXT");
  EXPECT_FALSE(platform::PathExists("Vyre")) << "nothing lands in the working folder";

  // A nested user folder is made whole.
  ScopedEnvironment nested("VYRE_USER_DIR", scratch_ / "a/b/c");
  EXPECT_EQ(platform::UserWritePath("Settings.ini"), scratch_ / "a/b/c/Settings.ini");
  EXPECT_TRUE(platform::IsFolder(scratch_ / "a/b/c"));
}

TEST_F(UserFolderTest, AnAbsolutePathNamesItsOwnPlace) {
  const std::string elsewhere = scratch_ / "elsewhere/Settings.ini";
  EXPECT_EQ(platform::UserWritePath(elsewhere), elsewhere);
  EXPECT_EQ(platform::UserReadPath(elsewhere), elsewhere);
  EXPECT_FALSE(platform::PathExists(scratch_ / "elsewhere"));
  EXPECT_FALSE(platform::PathExists(user_));
}

// Where both stand, another spelling of the user folder's name is another
// folder: a path through it is never taken for one in the folder held, nor
// is the folder, made again where it went, taken for it. A path given
// relative to a working folder below the user folder names what is there,
// as the system takes it.
TEST_F(UserFolderTest, APathIsTakenAsItIsWrittenBesideAndBelowTheFolderHeld) {
  ASSERT_TRUE(platform::MakeFolder(user_));
  ASSERT_EQ(mkdir((scratch_ / "USER").c_str(), 0755), 0);  // as written: the resolver would find "user"
  ASSERT_TRUE(platform::MakeFolder(user_ + "/sub"));
  std::ofstream(user_ + "/sub/a.ini") << "a";
  std::ofstream(user_ + "/sub/b.ini.tmpAb12Cd") << "a killed save's";
  std::ofstream(user_ + "/c.ini.tmpAb12Cd") << "a killed save's";
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    std::string said;
    platform::TakenUserFolder taken(user_, said);
    if (!platform::ReplaceFileAtomically(scratch_ / "USER/x.ini", "beside", nullptr)) said += "not saved beside\n";
    if (chdir((user_ + "/sub").c_str()) != 0) return "no working folder\n";
    std::vector<platform::DirectoryEntry> entries;
    platform::SearchDirectory("*", entries);
    for (const platform::DirectoryEntry& entry : entries) said += "listed " + entry.name + "\n";
    said += std::to_string(platform::RemoveStaleTemporaries("*.ini")) + " removed\n";
    if (!platform::PathExists(user_ + "/c.ini.tmpAb12Cd") || platform::PathExists(user_ + "/sub/b.ini.tmpAb12Cd"))
      said += "removed in another folder\n";
    // The folder gone while its other spelling stands: a log opened next
    // makes it again, and lands in it.
    platform::RemoveTree(user_);
    std::FILE* log = nullptr;
    std::string reason;
    if (!platform::MakeParentFolders(user_ + "/Logs/run.txt", &reason) ||
        platform::OpenFileStream(user_ + "/Logs/run.txt", "a", log, reason) != platform::FileOpen::Opened)
      said += "no log: " + reason + "\n";
    if (log != nullptr) std::fclose(log);
    return said;
  });
  EXPECT_EQ(report, "listed a.ini\nlisted b.ini.tmpAb12Cd\n1 removed\n");
  EXPECT_TRUE(platform::PathExists(user_ + "/Logs/run.txt"));
  EXPECT_FALSE(platform::PathExists(scratch_ / "USER/Logs"));
  EXPECT_TRUE(platform::PathExists(scratch_ / "USER/x.ini"));
  EXPECT_FALSE(platform::PathExists(user_ + "/x.ini"));
}

}  // namespace
