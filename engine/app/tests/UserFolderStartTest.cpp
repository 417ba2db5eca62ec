// A run takes its user folder before it touches any file: one copy of the
// program per folder, a place for the player's files or no run at all, and
// no leftovers of saves that were killed mid-way.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/UserFolderStart.h"
#include "engine/app/tests/support/UntakeableRun.h"
#include "engine/gui/GUIWindowManager.h"
#include "engine/runtime/settings/Registry.h"
#include "engine/runtime/settings/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/SharedFileSystem.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

class UserFolderStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::MakeFolder(user_));
    setenv("VYRE_USER_DIR", user_.c_str(), 1);
    setenv("VYRE_REGISTRY", registry_.c_str(), 1);
  }
  void TearDown() override {
    setenv("VYRE_USER_DIR", previousUser_.c_str(), 1);
    setenv("VYRE_REGISTRY", previousRegistry_.c_str(), 1);
  }
  static std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }
  // The names in the folder, in order, as root lists them whoever may read
  // it.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : platform::NamesIn(folder))
      if (name[0] != '.') names.push_back(name);
    return names;
  }

  platform::ScopedTempFolder scratch_{"vyre-user-folder-start"};
  std::string user_ = scratch_ / "user";
  std::string registry_ = scratch_ / "store/Novaliths.reg";
  std::string previousUser_ = Environment("VYRE_USER_DIR");
  std::string previousRegistry_ = Environment("VYRE_REGISTRY");
};

// However the second copy spells the folder, its line names the folder as
// every other line names the player's files: as the disk spells it.
TEST_F(UserFolderStart, ASecondCopySaysSoAndEndsWithStatus1) {
  platform::HoldingChild running([] {
    static platform::UserFolderLock lock;  // held until the child is killed
    return TakeUserFolder("Novaliths", lock) == 0 ? 'y' : 'n';
  });
  ASSERT_EQ(running.Answer(), 'y');
  platform::UserFolderLock second;
  setenv("VYRE_MESSAGEBOX", "ok", 1);
  for (const std::string& spelling : {user_, scratch_ / "/user", user_ + "/./.", user_ + "//", scratch_ / "USER"}) {
    SCOPED_TRACE(spelling);
    setenv("VYRE_USER_DIR", spelling.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TakeUserFolder("Novaliths", second), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "Novaliths is already running with the user folder " + user_ + ".";
    EXPECT_NE(said.find(line + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[MessageBox] Novaliths : " + line + " -> OK"), std::string::npos) << said;
  }
  setenv("VYRE_USER_DIR", user_.c_str(), 1);
  EXPECT_EQ(Names(user_), std::vector<std::string>{"Novaliths.lock"}) << "the lock file is all either copy made";

  // Once the first has gone the folder is free again.
  running.Kill();
  EXPECT_EQ(TakeUserFolder("Novaliths", second), 0);
}

TEST_F(UserFolderStart, TemporariesOfKilledSavesGoAndThePlayersFilesStay) {
  ASSERT_TRUE(platform::MakeFolder(user_ + "/Profiles"));
  ASSERT_TRUE(platform::MakeFolder(user_ + "/Vyre"));
  ASSERT_TRUE(platform::MakeFolder(scratch_ / "store"));
  for (const std::string name :
       {"00000000.dat", "00000000.dat.tmpA1b2C3", "Settings.ini.tmpzzzzzz", "notes.tmp", "Profiles/bob.profile",
        "Profiles/bob.profile.tmp0aZ9yX", "Vyre/GUI.TXT.tmpQwErTy", "Vyre/GUI.TXT"})
    std::ofstream(user_ + "/" + name) << "x";
  std::ofstream(registry_ + ".tmp123abc") << "x";
  std::ofstream(registry_) << "x";
  platform::UserFolderLock lock;
  ASSERT_EQ(TakeUserFolder("Novaliths", lock), 0);
  EXPECT_EQ(Names(user_),
            (std::vector<std::string>{"00000000.dat", "Novaliths.lock", "Profiles", "Vyre", "notes.tmp"}));
  EXPECT_EQ(Names(user_ + "/Profiles"), std::vector<std::string>{"bob.profile"});
  EXPECT_EQ(Names(user_ + "/Vyre"), std::vector<std::string>{"GUI.TXT"});
  EXPECT_EQ(Names(scratch_ / "store"), std::vector<std::string>{"Novaliths.reg"});
}

// A run as root left a link to its own lock file behind, which leads nowhere
// now: the folder is still taken by one copy at a time, and the second one
// says so and ends.
TEST_F(UserFolderStart, ALinkThatLeadsNowhereAtTheLockFilesNameKeepsASecondCopyOut) {
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  ASSERT_EQ(symlink("/root/gone/Novaliths.lock", name.c_str()), 0);
  platform::HoldingChild firstCopy([] {
    static platform::UserFolderLock lock;  // held until the child is killed
    return TakeUserFolder("Novaliths", lock) == 0 ? 'y' : 'n';
  });
  EXPECT_EQ(firstCopy.Answer(), 'y');
  setenv("VYRE_MESSAGEBOX", "ok", 1);
  testing::internal::CaptureStderr();
  platform::UserFolderLock secondCopy;
  EXPECT_EQ(TakeUserFolder("Novaliths", secondCopy), 1);
  const std::string said = testing::internal::GetCapturedStderr();
  firstCopy.Kill();
  EXPECT_NE(said.find("Novaliths is already running with the user folder " + user_ + ".\n"), std::string::npos) << said;
  struct stat link;
  EXPECT_EQ(lstat(name.c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "what stands there is left alone";
}

// A folder the run cannot take (see UntakeableUserFolders.h): the run goes
// on, says once on the terminal and once in a box that nothing will be saved,
// and then keeps to it: the settings, the window layout and the registry
// store are not written, the temporary of another copy's save stays, and no
// failed save adds a line to the terminal.
TEST_F(UserFolderStart, AFolderThatCannotBeTakenIsPlayedWithoutSavingAndSaidOnce) {
  PlayInEveryUntakeableFolder(scratch_.Path(), [] {
    std::string failures;
    CSettings* settings = GetSettings();
    settings->SetTitle(String("Novaliths"));
    settings->SetIniName(String("Settings.ini"));
    settings->Load(false);  // the player's settings are read as they stand, or not at all, unsaid
    if (settings->Save(true)) failures += "the settings were saved\n";
    if (RegistryWriteValue("Profile", 0, "bob", 3)) failures += "the store was written\n";
    if (GetWindowManager()->WriteLayout(platform::UserWritePath("Vyre//GUI.TXT").c_str()))
      failures += "the layout was written\n";
    return failures;
  });
}

// A run as root that cannot take a player's folder (root's own lock file,
// that the player may not open, stands in it) keeps out of it, and reads the
// player's files all the same as the player would: a private file of the
// player's is no more read than by the player's own run. Named in capitals,
// the folder is read by the name its take found.
TEST_F(UserFolderStart, ARunAsRootThatCannotTakeAPlayersFolderReadsItAsThePlayer) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  const uid_t player = 4243;
  const std::string folder = scratch_ / "players";
  ASSERT_EQ(chmod(scratch_.Path().c_str(), 0755), 0);
  ASSERT_TRUE(platform::MakeFolder(folder));
  std::ofstream(folder + "/" + platform::UserFolderLock::kFileName) << "";
  std::ofstream(folder + "/Settings.ini") << "[System]";
  ASSERT_EQ(chmod((folder + "/" + platform::UserFolderLock::kFileName).c_str(), 0600), 0);
  ASSERT_EQ(chmod((folder + "/Settings.ini").c_str(), 0), 0);
  for (const std::string& path : {folder, folder + "/Settings.ini"}) ASSERT_EQ(chown(path.c_str(), player, player), 0);
  for (const std::string& named : {folder, scratch_ / "PLAYERS"}) {
    SCOPED_TRACE(named);
    const std::string report = platform::ReportFromChild([&]() -> std::string {
      setenv("VYRE_USER_DIR", named.c_str(), 1);
      platform::UserFolderLock lock;
      if (TakeUserFolder("Novaliths", lock) != 0 || !platform::KeepsOutOfUserFolder()) return "taken\n";
      std::string bytes;
      std::string reason;
      if (platform::ReadFileBytes(platform::UserReadPath("Settings.ini"), 100, bytes, reason) !=
          platform::FileRead::Unreadable)
        return "read as root: " + platform::UserReadPath("Settings.ini") + " " + reason + "\n";
      return "";
    });
    EXPECT_EQ(report, "");
  }
}

// A copy kept out of a folder it named in capitals reaches the folder by the
// name its take found alone: it reads the player's files there, and once the
// folder is renamed to another spelling while it plays, neither reads nor
// saves there.
TEST_F(UserFolderStart, ACopyKeptOutNeverReachesTheFolderByAnotherSpelling) {
  std::ofstream(user_ + "/Settings.ini") << "[System]";
  ASSERT_EQ(symlink("/gone/Novaliths.lock", (user_ + "/" + platform::UserFolderLock::kFileName).c_str()), 0);
  const std::string renamed = scratch_ / "User";
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    setenv("VYRE_USER_DIR", (scratch_ / "USER").c_str(), 1);
    setenv("VYRE_MESSAGEBOX", "ok", 1);
    const platform::AsIfOnASharedFileSystem network;  // where only the lock file locks
    platform::UserFolderLock lock;
    if (TakeUserFolder("Novaliths", lock) != 0 || !platform::KeepsOutOfUserFolder()) return "taken\n";
    std::string said;
    std::string bytes;
    std::string reason;
    if (platform::ReadFileBytes(platform::UserReadPath("Settings.ini"), 100, bytes, reason) != platform::FileRead::Read)
      said += "not read where it stood: " + reason + "\n";
    if (rename(user_.c_str(), renamed.c_str()) != 0) return "not renamed\n";
    if (platform::UserReadPath("Settings.ini").find(renamed) != std::string::npos ||
        platform::ReadFileBytes(platform::UserReadPath("Settings.ini"), 100, bytes, reason) !=
            platform::FileRead::Missing)
      said += "read there\n";
    if (platform::ReplaceFileAtomically(platform::UserWritePath("Settings.ini"), "saved")) said += "saved there\n";
    return said;
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(Names(renamed), (std::vector<std::string>{"Novaliths.lock", "Settings.ini"}));
}

// The run's lock guards its saves: a lock file replaced while it plays
// (another copy through a mount found none and made its own) ends them.
TEST_F(UserFolderStart, ALockFileReplacedDuringTheRunEndsItsSaves) {
  const std::string name = user_ + "/" + platform::UserFolderLock::kFileName;
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string& report) {
        platform::UserFolderLock lock;
        if (TakeUserFolder("Novaliths", lock) != 0) report += "the run ended\n";
        if (unlink(name.c_str()) != 0 || !std::ofstream(name)) report += "the lock file was not replaced\n";
        CSettings* settings = GetSettings();
        settings->SetIniName(String("Settings.ini"));
        if (settings->Save(true)) report += "the settings were saved\n";
        return 0;
      },
      options);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal,
            platform::SavesEndLine(user_, "may be in use by another copy (Novaliths.lock was replaced by a file)"));
  EXPECT_EQ(Names(user_), std::vector<std::string>{"Novaliths.lock"});
}

// A user folder behind a link that loops or leads nowhere (a disk not
// mounted), below a plain file, or whose path is too long, cannot be made;
// one behind a folder its account may not enter cannot be reached: the
// start says so once, on the terminal and in a box, naming each folder in
// one form however the path was spelled, and the settings and the registry
// store that would lie in it add no line when they are read.
TEST_F(UserFolderStart, AFolderThatCannotBeMadeIsSaidOnceAndItsStoreSaysNothing) {
  ASSERT_EQ(symlink("loop", (scratch_ / "loop").c_str()), 0);
  const std::string disk = scratch_ / "not-mounted/disk";
  ASSERT_EQ(symlink(disk.c_str(), (scratch_ / "unmounted").c_str()), 0);
  ASSERT_TRUE(platform::MakeFolder(scratch_ / "bx"));
  std::ofstream(scratch_ / "bx/file") << "x";
  const std::string tooLong = scratch_ / std::string(300, 'x');
  // Folders only root may enter, and an ordinary account's link to one.
  const uid_t* ordinary = geteuid() == 0 ? &platform::kOrdinaryAccount : nullptr;
  ASSERT_EQ(chmod(scratch_.Path().c_str(), 0755), 0);
  ASSERT_TRUE(platform::MakeFolder(scratch_ / "rootOnly") && platform::MakeFolder(scratch_ / "rootOnly/user"));
  ASSERT_EQ(chmod((scratch_ / "rootOnly").c_str(), 0700), 0);
  ASSERT_EQ(symlink((scratch_ / "rootOnly/user").c_str(), (scratch_ / "linked").c_str()), 0);
  if (ordinary != nullptr) {
    ASSERT_EQ(lchown((scratch_ / "linked").c_str(), *ordinary, *ordinary), 0);
  }
  const struct {
    std::string folder;
    std::string named;
    std::string reason;
    bool needsRoot = false;  // run as an ordinary account, which only root can start
  } cases[] = {
      {scratch_ / "loop/user", scratch_ / "loop/user",
       scratch_ / "loop" + " is a link to loop, which leads through too many links"},
      {tooLong + "/user", tooLong + "/user", "cannot make the folder " + tooLong + ": File name too long"},
      {scratch_ / "unmounted", scratch_ / "unmounted",
       scratch_ / "unmounted" + " is a link to " + disk + ", which is not there"},
      // A ".." is the system's to follow (after a link it leads elsewhere than
      // the text says): one spelling keeps it.
      {scratch_ / "bx/../bx//file/./u", scratch_ / "bx/../bx/file/u",
       "cannot make the folder " + scratch_ / "bx/../bx/file" + ": File exists"},
      {scratch_ / "rootOnly/user", scratch_ / "rootOnly/user", "the folder " + scratch_ / "rootOnly may not be entered",
       true},
      {scratch_ / "linked", scratch_ / "linked",
       scratch_ / "linked is a link to " + scratch_ / "rootOnly/user, which leads where this account may not go", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.needsRoot && ordinary == nullptr) {
      std::printf("\"%s\" needs root: not tried here.\n", c.reason.c_str());
      continue;
    }
    platform::ChildOptions options;
    options.captureTerminal = true;
    options.account = c.needsRoot ? ordinary : nullptr;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          setenv("VYRE_USER_DIR", c.folder.c_str(), 1);
          unsetenv("VYRE_REGISTRY");
          setenv("VYRE_MESSAGEBOX", "ok", 1);
          platform::UserFolderLock lock;
          if (TakeUserFolder("Novaliths", lock) != 0) report += "the run ended\n";
          CSettings* settings = GetSettings();
          settings->SetTitle(String("Novaliths"));
          settings->SetIniName(String("Settings.ini"));
          settings->Load(true);
          char profile[32] = {};
          RegistryReadValue("Profile", profile, sizeof profile);
          if (settings->Save(true)) report += "the settings were saved\n";
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    const std::string line =
        "The user folder " + c.named + " cannot be locked (" + c.reason + "); nothing will be saved this run.";
    EXPECT_EQ(end.terminal, line + "\n[MessageBox] Novaliths : " + line + " -> OK\n");
  }
}

// A folder its account may write in but not read is taken through its lock
// file: the run says nothing, saves as it would anywhere, and clears what
// killed saves left in the folders it can list.
TEST_F(UserFolderStart, AFolderItsAccountCannotReadIsTakenAndSavedIn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an account that permission bits stop";
  const uid_t account = platform::kOrdinaryAccount;
  ASSERT_TRUE(platform::MakeFolder(user_ + "/Profiles"));
  ASSERT_TRUE(platform::MakeFolder(scratch_ / "store"));
  std::ofstream(user_ + "/Profiles/bob.profile.tmp0aZ9yX") << "a killed save";
  for (const std::string& path : {scratch_.Path(), user_, user_ + "/Profiles", scratch_ / "store"})
    ASSERT_EQ(chown(path.c_str(), account, account), 0) << path;
  ASSERT_EQ(chmod(user_.c_str(), 0300), 0);
  platform::ChildOptions options;
  options.account = &account;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [](std::string& report) {
        setenv("VYRE_MESSAGEBOX", "ok", 1);
        platform::UserFolderLock lock;
        if (TakeUserFolder("Novaliths", lock) != 0 || platform::KeepsOutOfUserFolder()) report += "not taken\n";
        CSettings* settings = GetSettings();
        settings->SetTitle(String("Novaliths"));
        settings->SetIniName(String("Settings.ini"));
        if (!settings->Save(true)) report += "the settings were not saved\n";
        if (!RegistryWriteValue("Profile", 0, "bob", 3)) report += "the store was not written\n";
        if (!GetWindowManager()->WriteLayout(platform::UserWritePath("Vyre//GUI.TXT").c_str()))
          report += "the layout was not written\n";
        return 0;
      },
      options);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, "");
  EXPECT_EQ(Names(user_), (std::vector<std::string>{"Novaliths.lock", "Profiles", "Settings.ini", "Vyre"}));
  EXPECT_TRUE(Names(user_ + "/Profiles").empty());
  EXPECT_EQ(Names(user_ + "/Vyre"), std::vector<std::string>{"GUI.TXT"});
  EXPECT_EQ(Names(scratch_ / "store"), std::vector<std::string>{"Novaliths.reg"});
}

// Started without HOME by an account the password database does not know:
// nowhere to keep the player's files, and the working folder is not taken.
TEST_F(UserFolderStart, WithNoHomeTheRunEndsAtOnceAndWritesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to take an unknown account";
  constexpr uid_t kUnknownAccount = 54321;
  ASSERT_EQ(getpwuid(kUnknownAccount), nullptr);
  ASSERT_TRUE(platform::MakeFolder(scratch_ / "run"));
  // The run folder is where the account may go, as a player's would be.
  ASSERT_EQ(chmod(scratch_.Path().c_str(), 0755), 0);
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string&) {
        if (chdir((scratch_ / "run").c_str()) != 0) return 10;
        for (const char* name : {"VYRE_USER_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "VYRE_REGISTRY", "HOME"})
          unsetenv(name);
        platform::UserFolderLock lock;
        return TakeUserFolder("Novaliths", lock);
      },
      {.account = &kUnknownAccount});
  EXPECT_EQ(end.ended, "exit 1") << end.report;
  EXPECT_TRUE(Names(scratch_ / "run").empty());
}

}  // namespace
