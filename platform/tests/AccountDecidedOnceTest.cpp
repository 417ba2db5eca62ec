// Whom a run as root works as in the player's files is decided once, by the
// walk that takes the user folder, on the folders it holds: the folder it
// starts from, then each it meets that stood already (one put at a name just
// before the walk would have made it included) and is another account's to
// work in; the path is walked again as that account, which must reach the
// very folder held. Nothing decides it again: a folder made again or put
// back, and every check before a save, is worked in as that account. The
// registry store's folder is taken the same way. An owner is another account
// wherever the run's user namespace maps it (the real nobody included), and
// an account the password database does not know acts with no group it was
// not given.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"
#include "platform/tests/support/WithPlace.h"

namespace {

// A player the password database need not know.
constexpr uid_t kPlayer = 4243;

// A user folder removed or moved away while a run as root plays in it (one
// `rm -rf` of the player's) is made again as the account decided when the
// run took it, whoever owns the folder it was in: the player's in a folder
// all may write in (as /tmp is), root's own where it was root's. Where that
// account may not make it, nothing is made, and the line says so as the
// player's own run would. What the work that finds it gone makes there (a
// log's folders and file, a save's folders and file) is that account's too.
TEST(AccountDecidedOnce, AFolderMadeAgainIsWorkedInAsTheAccountDecidedAtTheStart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  constexpr uid_t kPlayer2 = 4244;
  const struct {
    const char* what;
    uid_t aboveOwner;  // of the folder the user folder lies in
    mode_t aboveMode;
    uid_t folderOwner;  // of the user folder, and whom the run acts as
    bool movedAway;     // else removed
    bool madeAgain;     // else the line says why not
  } rows[] = {
      {"the player's folder in a folder of root's all may write in, removed", 0, 01777, kPlayer, false, true},
      {"the same, moved away", 0, 01777, kPlayer, true, true},
      {"the player's folder in a folder of a third account's all may write in", kPlayer2, 01777, kPlayer, false, true},
      {"the player's folder in a folder of root's only root may write in", 0, 0755, kPlayer, false, false},
      {"root's folder in the player's home", kPlayer, 0755, 0, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-made-again-as");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    platform::MakeFolderOf(scratch / "above", row.aboveOwner, row.aboveMode);
    const std::string user = scratch / "above/user";
    platform::MakeFolderOf(user, row.folderOwner);
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
      if (!platform::SaveSettings("first")) report += "the first save failed\n";
      if (row.movedAway ? rename(user.c_str(), (user + ".old").c_str()) != 0 : !platform::RemoveTree(user))
        report += "not gone\n";
      // A run's log comes first, as a run's first line after the folder
      // went would: its folders are made, then the file is opened.
      const std::string log = user + "/Logs/run/Vyre.txt";
      std::string reason;
      std::FILE* stream = nullptr;
      if (platform::MakeParentFolders(log, &reason) &&
          platform::OpenFileStream(log, "a", stream, reason) == platform::FileOpen::Opened)
        report += "log opened\n";
      if (stream != nullptr) std::fclose(stream);
      for (const char* file : {"Settings.ini", "Profiles/amy.profile"}) {
        if (platform::ReplaceFileAtomically(platform::UserWritePath(file), "again", &reason))
          report += std::string(file) + " saved\n";
      }
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    if (!row.madeAgain) {
      EXPECT_EQ(end.report, "");
      EXPECT_EQ(end.terminal, platform::SavesEndLine(user,
                                                     "cannot be locked again (it was removed and cannot be made again: "
                                                     "cannot make the folder " +
                                                         user + ": Permission denied)"));
      EXPECT_FALSE(platform::PathExists(user));
      continue;
    }
    EXPECT_EQ(end.report, "log opened\nSettings.ini saved\nProfiles/amy.profile saved\n");
    EXPECT_EQ(end.terminal, platform::MadeAgainLine(user));
    EXPECT_EQ(platform::NotOwnedBy(user, row.folderOwner), "");
    EXPECT_EQ(platform::OwnerOf(user), row.folderOwner);
  }
}

// The player's folder, moved away while a run as root plays, made again by
// a save, that one removed, and the player's own folder put back, holding
// the player's link into a folder the player may not enter: the run works
// in the folder put back as the player still. What it makes there is the
// player's, and nothing is written through the link.
TEST(AccountDecidedOnce, AFolderPutBackIsWorkedInAsTheAccountDecidedAtTheStart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  platform::ScopedTempFolder scratch("vyre-put-back-as");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "tmp", 0, 01777);
  platform::MakeFolderOf(scratch / "rootOnly", 0, 0700);
  platform::MakeFolderOf(scratch / "rootOnly/player", kPlayer);
  const std::string user = scratch / "tmp/user";
  platform::MakeFolderOf(user, kPlayer);
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
    if (!platform::SaveSettings("first")) report += "the first save failed\n";
    if (rename(user.c_str(), (user + ".old").c_str()) != 0 || !platform::SaveSettings("between") ||
        !platform::RemoveTree(user))
      report += "not moved away and made again\n";
    platform::MakeLinkOf(scratch / "rootOnly/player", user + ".old/Vyre", kPlayer);
    if (rename((user + ".old").c_str(), user.c_str()) != 0) report += "not put back\n";
    std::string reason;
    if (!platform::ReplaceFileAtomically(platform::UserWritePath("Profiles/amy.profile"), "saved", &reason))
      report += "the profile not saved: " + reason + "\n";
    if (platform::ReplaceFileAtomically(platform::UserWritePath("Vyre/GUI.TXT"), "saved", &reason))
      report += "the layout saved through the player's link\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::MadeAgainLine(user) + platform::PutBackLine(user));
  EXPECT_EQ(platform::NotOwnedBy(user, kPlayer), "");
  EXPECT_EQ(platform::NamesIn(scratch / "rootOnly/player"), std::vector<std::string>{});
}

// A folder above the player's that only root may enter once the run has
// taken the player's folder (an administrator's chmod): the check before
// the next save walks the path as the player, whose own run could not
// reach the folder, and saves nothing more, as that run would; the
// registry store's save, beside the folder, included.
TEST(AccountDecidedOnce, TheCheckBeforeASaveWalksAsTheAccountDecided) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  platform::ScopedTempFolder scratch("vyre-checked-as");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "above", 0);
  const std::string user = scratch / "above/user";
  platform::MakeFolderOf(user, kPlayer);
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(
      user,
      [&](std::string& report) {
        if (!platform::SaveSettings("first")) report += "the first save failed\n";
        if (chmod((scratch / "above").c_str(), 0700) != 0) report += "not made root's alone\n";
        const int32_t width = 1024;
        if (platform::RegistryWrite("Software\\Test", "Width", platform::RegistryValueType::Binary, &width,
                                    sizeof width))
          report += "the store saved\n";
        if (platform::SaveSettings("second")) report += "saved where the player cannot reach\n";
        return 0;
      },
      scratch / "store.reg");
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(user, "cannot be locked again (the folder " + scratch / "above" +
                                                           " may not be entered)"));
}

// A user folder named in another case than the disk's is the folder the
// take finds ignoring case: a run as root acts as the owner of that folder,
// the player, not of the one above it, and all it makes there is the
// player's. Where only root could find the name (a folder above that may be
// passed through but not listed), the run finds it no more than the
// player's own run: it takes nothing, reads nothing and makes nothing. Each
// run says why as its walk finds it: the player's own tries to make the
// folder there; root's, which found it, walks again as the player to reach
// it, and makes nothing on the way.
TEST(AccountDecidedOnce, AFolderNamedInAnotherCaseIsWorkedInAsTheOwnerOfTheFolderFound) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  constexpr uid_t kPlayer2 = 4244;
  const struct {
    const char* what;
    uid_t aboveOwner;
    mode_t aboveMode;
    const char* named;  // below the folder above, in which "pl" is the player's
    const char* said;   // by either run
  } rows[] = {
      {"the folder, in a folder of root's", 0, 0755, "PL", "read: players\nsaved\n"},
      {"a folder to make in it", 0, 0755, "PL/user", "saved\n"},
      {"the folder, in a folder of a third account's", kPlayer2, 0755, "PL", "read: players\nsaved\n"},
      {"the folder, in a folder that may be passed through but not listed", 0, 0711, "PL", ""},
  };
  for (const auto& row : rows) {
    for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
      SCOPED_TRACE(std::string(row.what) + (account == nullptr ? ", root's run" : ", the player's run"));
      platform::ScopedTempFolder scratch("vyre-named-in-another-case");
      ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
      platform::MakeFolderOf(scratch / "above", row.aboveOwner, row.aboveMode);
      platform::MakeFolderOf(scratch / "above/pl", kPlayer, 0700);
      platform::WriteFileOf(scratch / "above/pl/Settings.ini", "players", kPlayer);
      const std::string said = platform::ReportFromChild(
          [&]() -> std::string {
            std::string report;
            platform::TakenUserFolder taken(scratch / "above/" + row.named, report);
            std::string bytes;
            std::string reason;
            if (platform::ReadFileBytes(platform::UserReadPath("Settings.ini"), 100, bytes, reason) ==
                platform::FileRead::Read)
              report += "read: " + bytes + "\n";
            if (platform::SaveSettings("saved")) report += "saved\n";
            return report;
          },
          account);
      if (row.said[0] != '\0') {
        EXPECT_EQ(said, row.said);
        EXPECT_EQ(platform::NotOwnedBy(scratch / "above/pl", kPlayer), "");
        continue;
      }
      EXPECT_EQ(said,
                "not held: " +
                    (account == nullptr ? "the folder " + scratch / "above/PL" + " is not there"
                                        : "cannot make the folder " + scratch / "above/PL" + ": Permission denied") +
                    "\n");
      EXPECT_EQ(platform::TreeSnapshot(scratch / "above"),
                scratch / "above/pl/\n" + scratch / "above/pl/Settings.ini = players\n");
    }
  }
}

// A folder of the real nobody's (uid 65534, as on a network disk that
// squashes root) is nobody's to work in where the run's user namespace
// maps that account: all a run as root makes there is nobody's, and
// nobody's link leads it nowhere nobody could go. A run whose namespace
// maps root alone sees the same folder as the overflow user's, an owner
// it does not map, and works there as itself.
TEST(AccountDecidedOnce, AFolderOfNobodysIsNobodysWhereTheNamespaceMapsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders to nobody";
  constexpr uid_t kNobody = 65534;
  const struct {
    const char* what;
    bool ownNamespace;  // a user namespace that maps root alone
    mode_t mode;        // of nobody's folder
    uid_t owner;        // whose the files made are, on the disk
  } rows[] = {
      {"the first namespace, which maps every account", false, 0755, kNobody},
      {"a namespace that maps root alone, nobody's folder open to all", true, 01777, 0},
  };
  int tried = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-nobodys");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const std::string user = scratch / "nobody";
    platform::MakeFolderOf(user, kNobody, row.mode);
    platform::MakeFolderOf(scratch / "roots", 0);
    platform::WriteFileOf(scratch / "roots/nb.dat", "nobody's, damaged", kNobody);
    platform::MakeLinkOf(scratch / "roots/nb.dat", user + "/00000000.dat", kNobody);
    const std::string rootsBefore = platform::TreeSnapshot(scratch / "roots");
    const platform::ChildEnd end = platform::RunInChild([&](std::string& report) {
      if (row.ownNamespace) {
        const uid_t own = geteuid();
        if (unshare(CLONE_NEWUSER) != 0 || !(std::ofstream("/proc/self/setgroups") << "deny") ||
            !(std::ofstream("/proc/self/uid_map") << "0 " + std::to_string(own) + " 1") ||
            !(std::ofstream("/proc/self/gid_map") << "0 " + std::to_string(getegid()) + " 1")) {
          report = std::string("no user namespace: ") + std::strerror(errno);
          return 2;
        }
      }
      platform::TakenUserFolder taken(user, report);
      for (const char* file : {"Settings.ini", "Vyre/GUI.TXT"}) {
        std::string reason;
        if (!platform::ReplaceFileAtomically(platform::UserWritePath(file), "saved", &reason))
          report += std::string(file) + " not saved: " + reason + "\n";
      }
      std::string reason;
      const std::string aside = platform::MoveAside(user + "/00000000.dat", ".damaged", reason);
      if (!aside.empty()) report += "kept aside at " + aside + "\n";
      return 0;
    });
    if (end.ended == "exit 2") {
      std::printf("\"%s\" is not tried here: %s\n", row.what, end.report.c_str());
      continue;
    }
    ++tried;
    EXPECT_EQ(end.ended, "exit 0");
    if (row.owner == kNobody) {
      EXPECT_EQ(end.report, "");
      EXPECT_EQ(platform::TreeSnapshot(scratch / "roots"), rootsBefore) << "kept aside as root";
    }
    for (const char* made : {"/Settings.ini", "/Vyre", "/Vyre/GUI.TXT", "/Novaliths.lock"})
      EXPECT_EQ(platform::OwnerOf(user + made), row.owner) << made;
  }
  if (tried == 0) GTEST_SKIP() << "no user namespace here for either row";
}

// An account the password database does not know, whose folder's group
// guards root's files (root's own, shadow, adm, disk): the run acts as it
// with the overflow group alone, so its links to a file and into a folder
// only that group may reach lead it nowhere. Neither is read nor written.
TEST(AccountDecidedOnce, AnAccountNobodyKnowsActsWithNoGroupItWasNotGiven) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders to other accounts";
  constexpr uid_t kUnknown = 4242;
  for (const gid_t group : {gid_t{0}, gid_t{42}}) {
    SCOPED_TRACE("the folder's group " + std::to_string(group));
    platform::ScopedTempFolder scratch("vyre-unknown-account");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const std::string user = scratch / "user";
    platform::MakeFolderOf(user, kUnknown);
    platform::MakeFolderOf(scratch / "guarded", 0, 0770);
    platform::WriteFileOf(scratch / "guarded/GUI.TXT", "the group's", 0);
    platform::WriteFileOf(scratch / "settings.ini", "[System]\nLogsToFiles=1\n", 0, 0640);
    platform::MakeLinkOf(scratch / "guarded", user + "/Vyre", kUnknown);
    platform::MakeLinkOf(scratch / "settings.ini", user + "/Settings.ini", kUnknown);
    for (const char* name : {"guarded", "settings.ini", "user", "user/Vyre", "user/Settings.ini"})
      ASSERT_EQ(lchown((scratch / name).c_str(), static_cast<uid_t>(-1), group), 0) << name;
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
      std::string bytes;
      std::string reason;
      for (const char* file : {"Vyre/GUI.TXT", "Settings.ini"}) {
        if (platform::ReadFileBytes(platform::UserReadPath(file), 100, bytes, reason) == platform::FileRead::Read)
          report += "read: " + bytes + "\n";
      }
      if (platform::ReplaceFileAtomically(platform::UserWritePath("Vyre/GUI.TXT"), "written", &reason))
        report += "the layout written through the link\n";
      if (!platform::ReplaceFileAtomically(platform::UserWritePath("00000000.dat"), "saved", &reason))
        report += "the high scores not saved: " + reason + "\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    std::ifstream file(scratch / "guarded/GUI.TXT");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the group's");
    struct stat saved;
    ASSERT_EQ(stat((user + "/00000000.dat").c_str(), &saved), 0);
    EXPECT_EQ(saved.st_uid, kUnknown);
    EXPECT_EQ(saved.st_gid, 65534u) << "made with another group than the overflow group";
  }
}

// The registry store in a third account's configuration folder (root's
// run with XDG_CONFIG_HOME there): its folder and file are made as that
// account, so that account's own runs save their store there after. The
// leftovers of killed saves beside a store (one VYRE_REGISTRY names, in a
// folder that account may not write in) are cleared as that account too:
// they stay where it could not remove them.
TEST(AccountDecidedOnce, AStoreInAThirdAccountsFolderIsWorkedOnAsThatAccount) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders to other accounts";
  constexpr uid_t kPlayer2 = 4244;
  platform::ScopedTempFolder scratch("vyre-store-of-another");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "player2", kPlayer2);
  platform::MakeFolderOf(scratch / "locked", kPlayer2);
  platform::WriteFileOf(scratch / "locked/store.reg.tmpAbCdEf", "a killed save's", kPlayer2);
  ASSERT_EQ(chmod((scratch / "locked").c_str(), 0555), 0);
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    unsetenv("VYRE_REGISTRY");
    unsetenv("VYRE_USER_DIR");
    setenv("XDG_DATA_HOME", (scratch / "roots").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "player2").c_str(), 1);
    std::string said;
    platform::UserFolderLock lock;
    platform::TakeAsNamed(lock, said);
    const char profile[] = "amy";
    if (!platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                                 platform::RegistryValueType::Text, profile, sizeof profile))
      said += "the store not written\n";
    setenv("VYRE_REGISTRY", (scratch / "locked/store.reg").c_str(), 1);
    platform::TakeAsNamed(lock, said);
    if (platform::RemoveStaleTemporaries(scratch / "locked/store.reg") != 0) said += "a leftover removed as root\n";
    return said;
  });
  EXPECT_EQ(report, "");
  EXPECT_TRUE(platform::PathExists(scratch / "locked/store.reg.tmpAbCdEf"));
  EXPECT_EQ(platform::NotOwnedBy(scratch / "player2", kPlayer2), "");
  EXPECT_TRUE(platform::PathExists(scratch / "player2/Velk Software Studio/Novaliths.reg"));
  EXPECT_EQ(platform::OwnerOf(scratch / "roots/Novaliths"), 0u);
}

// What a test puts in place at a name as a walk goes there: played once, as
// root, whatever account the walk acts as then, in the very moment the walk
// finds the name missing (before it makes the folder), or, after the
// making, once it has made it (before it opens it).
std::string gNameRaced;
bool gAfterTheMaking = false;
int gOpensOfTheName = 0;
std::function<void()> gPutInPlace;

const platform::FileAnswers kPutInPlaceAsTheWalkGoes = {.openFolder = [](int at, const char* name, int flags) {
  const bool raced = name == gNameRaced && gPutInPlace;
  const auto play = [] {
    const uid_t actingAs = static_cast<uid_t>(setfsuid(0));
    std::exchange(gPutInPlace, nullptr)();
    setfsuid(actingAs);
  };
  if (raced && gAfterTheMaking && ++gOpensOfTheName == 2) play();
  const int fd = openat(at, name, flags);
  if (raced && !gAfterTheMaking && fd < 0 && errno == ENOENT) {
    play();
    errno = ENOENT;
  }
  return fd;
}};

// What the player puts at a name of the path in the very moment a run as
// root is about to make it there (the player's loop racing the start: a
// folder made, or its link renamed in): the take's walk meets it as it
// stands, held, and decides on it. In the player's folder everything the
// run makes is the player's, and the player's own next run saves there; the
// player's link into a folder only root may enter leads the player's walk
// nowhere, so the folder is not taken, a line says why, and nothing is made
// through the link. So for the user folder and the registry store's, in a
// folder of root's all may write in (as /tmp is) and in one only root may.
// Where the folder above has no sticky bit, the player may swap the folder
// root has just made for one of its own: that is never taken either.
TEST(AccountDecidedOnce, WhatThePlayerPutsAtANameAsTheTakeIsAboutToMakeItIsDecidedOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root while the player races it";
  enum class Put { Folder, Link, FolderForTheOneMade };
  const struct {
    const char* what;
    mode_t tmpMode;
    Put put;
  } rows[] = {
      {"tmp open to all and sticky, the player's folder put at q", 01777, Put::Folder},
      {"tmp open to all and sticky, the player's link to a folder only root may enter put at q", 01777, Put::Link},
      {"tmp root's alone, the player's folder put at q", 0755, Put::Folder},
      {"tmp root's alone, the player's link put at q", 0755, Put::Link},
      {"tmp open to all, not sticky, the folder root made at q swapped for the player's", 0777,
       Put::FolderForTheOneMade},
  };
  for (const bool store : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(store ? "the store's folder" : "the user folder") + " below tmp/q, " + row.what);
      platform::ScopedTempFolder scratch("vyre-raced-at-the-start");
      ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
      platform::MakeFolderOf(scratch / "tmp", 0, row.tmpMode);
      platform::MakeFolderOf(scratch / "home", kPlayer);
      platform::MakeFolderOf(scratch / "rootOnly", 0, 0700);
      platform::MakeFolderOf(scratch / "rootOnly/p", kPlayer);
      const std::string q = scratch / "tmp/q";
      const std::string folder = store ? q + "/cfg/Velk Software Studio" : q + "/data/Novaliths";
      const auto asTheRunsNamedIt = [&] {
        unsetenv("VYRE_USER_DIR");
        unsetenv("VYRE_REGISTRY");
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", (scratch / "home").c_str(), 1);
        setenv(store ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME", (q + (store ? "/cfg" : "/data")).c_str(), 1);
      };
      const auto saved = [store] {
        const char profile[] = "amy";
        return store ? platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                                               platform::RegistryValueType::Text, profile, sizeof profile)
                     : platform::SaveSettings("saved");
      };
      gNameRaced = "q";
      gAfterTheMaking = row.put == Put::FolderForTheOneMade;
      gOpensOfTheName = 0;
      gPutInPlace = [&] {
        if (row.put == Put::Link) {
          platform::MakeLinkOf(scratch / "rootOnly/p", q, kPlayer);
          return;
        }
        if (row.put == Put::FolderForTheOneMade) rename(q.c_str(), (q + ".roots").c_str());
        platform::MakeFolderOf(q, kPlayer);
      };
      platform::ChildOptions options;
      options.captureTerminal = true;
      const platform::ChildEnd end = platform::RunInChild(
          [&](std::string& report) {
            asTheRunsNamedIt();
            platform::SetFileAnswers(&kPutInPlaceAsTheWalkGoes);
            platform::UserFolderLock lock;
            platform::TakeAsNamed(lock, report);
            platform::SetFileAnswers(nullptr);
            if (gPutInPlace) report += "never raced\n";
            report += saved() ? "saved\n" : "not saved\n";
            return 0;
          },
          options);
      EXPECT_EQ(end.ended, "exit 0");
      const std::string refused =
          row.put == Put::Link
              ? q + " is a link to " + scratch / "rootOnly/p" + ", which leads where this account may not go"
              : "cannot make the folder " + q + ": another folder was put in its place";
      if (row.put == Put::Folder) {
        EXPECT_EQ(end.report, "saved\n");
        EXPECT_EQ(end.terminal, "");
        EXPECT_EQ(platform::NotOwnedBy(q, kPlayer), "");
        const std::string playersRun = platform::ReportFromChild(
            [&]() -> std::string {
              asTheRunsNamedIt();
              std::string report;
              platform::UserFolderLock lock;
              platform::TakeAsNamed(lock, report);
              return report + (saved() ? "" : "the player's run did not save\n");
            },
            &kPlayer);
        EXPECT_EQ(playersRun, "");
      } else if (store) {
        EXPECT_EQ(end.report, "not saved\n");
        EXPECT_EQ(end.terminal,
                  platform::SavesEndLine(folder, "cannot be used (" + refused + ")", platform::kStoreFolderLines));
      } else {
        EXPECT_EQ(end.report, "not held: " + refused + "\nnot saved\n");
        EXPECT_EQ(end.terminal, "");
      }
      EXPECT_EQ(platform::RootsInOthersFolders(scratch / "tmp"), "");
      EXPECT_EQ(platform::NamesIn(scratch / "rootOnly/p"), std::vector<std::string>{});
    }
  }
}

// A user folder removed while a run as root plays in it, and another
// account's folder put at its name in the very moment the save that finds
// it gone makes it again: whom the run acts as was decided at the take, and
// a folder of another account's is never taken in its place. The save says
// so, nothing more is saved, and nothing is written in that folder: not
// root's files in the player's folder, not the player's in a third
// account's.
TEST(AccountDecidedOnce, AFolderOfAnotherAccountsPutWhereTheFolderIsMadeAgainIsNeverTaken) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  constexpr uid_t kPlayer2 = 4244;
  const struct {
    const char* what;
    uid_t folderOwner;  // of the user folder, and whom the run acts as
    uid_t putBy;        // whose folder is put at its name
  } rows[] = {
      {"the player's folder, a third account's put in its place", kPlayer, kPlayer2},
      {"root's own folder, the player's put in its place", 0, kPlayer},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-put-where-made-again");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    platform::MakeFolderOf(scratch / "above", 0, 01777);
    const std::string user = scratch / "above/user";
    platform::MakeFolderOf(user, row.folderOwner);
    gNameRaced = "user";
    gAfterTheMaking = false;
    gPutInPlace = [&] { platform::MakeFolderOf(user, row.putBy); };
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
      if (!platform::SaveSettings("first") || !platform::RemoveTree(user)) report += "not saved, or not removed\n";
      platform::SetFileAnswers(&kPutInPlaceAsTheWalkGoes);
      if (platform::SaveSettings("second")) report += "saved in the folder put in its place\n";
      platform::SetFileAnswers(nullptr);
      if (gPutInPlace) report += "never raced\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, platform::SavesEndLine(user,
                                                   "cannot be locked again (it was removed and cannot be made again: "
                                                   "cannot make the folder " +
                                                       user + ": a folder of another account's was put in its place)"));
    EXPECT_EQ(platform::NamesIn(user), std::vector<std::string>{});
  }
}

// What an account does in its own process: true where the step succeeded.
bool AsAccount(uid_t account, const std::function<bool()>& step) {
  platform::ChildOptions options;
  options.account = &account;
  return platform::RunInChild([&](std::string&) { return step() ? 0 : 1; }, options).ended == "exit 0";
}

// The registry store's folder is taken at the start, as the user folder is:
// whom a run as root works as there is decided by what stands then, and the
// folder is made then where missing. A folder of its path the player (or a
// third account) makes, or links, meanwhile never gets anything of root's
// inside it; and a link the player puts in the place of a folder of its
// path later is never written through: the store is saved no more, and a
// line says so.
TEST(AccountDecidedOnce, AStoresFolderIsTakenAtTheStartAndNeverWrittenThroughWhatTheNextSaveFinds) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  constexpr uid_t kPlayer2 = 4244;
  const struct Row {
    const char* what;
    const char* config;                  // XDG_CONFIG_HOME below the scratch folder; "=" before: VYRE_REGISTRY
    bool madeByThePlayerBefore = false;  // tmp/q, before the start
    std::function<bool(const std::string& scratch)> atTheMenu = nullptr;
    std::function<bool(const std::string& scratch)> afterASave = nullptr;
    const char* said = "";       // "@" for the scratch folder
    const char* data = nullptr;  // XDG_DATA_HOME below the scratch folder; null: the home's
  } rows[] = {
      {"the store's folder below tmp/q, which the player makes at the menu", "tmp/q/cfg", false,
       [](const std::string& scratch) {
         return AsAccount(kPlayer, [&] { return mkdir((scratch + "/tmp/q").c_str(), 0755) == 0; });
       }},
      {"the same, player2 making it", "tmp/q/cfg", false,
       [](const std::string& scratch) {
         return AsAccount(kPlayer2, [&] { return mkdir((scratch + "/tmp/q").c_str(), 0755) == 0; });
       }},
      {"the same, the player linking it to a folder of its home", "tmp/q/cfg", false,
       [](const std::string& scratch) {
         return AsAccount(kPlayer,
                          [&] { return symlink((scratch + "/home/mine").c_str(), (scratch + "/tmp/q").c_str()) == 0; });
       }},
      {"a store VYRE_REGISTRY names in tmp/q, which the player makes at the menu", "=tmp/q/store.reg", false,
       [](const std::string& scratch) {
         return AsAccount(kPlayer, [&] { return mkdir((scratch + "/tmp/q").c_str(), 0755) == 0; });
       }},
      {"tmp/q the player's before the start", "tmp/q/cfg", true},
      {"~/.config root's, which the player moves aside and links to a folder of its in a folder only root may enter",
       nullptr, false, nullptr,
       [](const std::string& scratch) {
         const std::string config = scratch + "/home/.config";
         return AsAccount(kPlayer, [&] {
           return rename(config.c_str(), (config + ".old").c_str()) == 0 &&
                  symlink((scratch + "/rootOnly/p").c_str(), config.c_str()) == 0;
         });
       },
       "The registry store's folder @/home/.config/Velk Software Studio cannot be used again (the folder "
       "@/home/.config of its path was replaced by a link to @/rootOnly/p); the registry store will not be saved "
       "this run.\n"},
      {"the user folder root's, in a folder only root may enter, and the store's folder the player's", "home/cfg",
       false, nullptr, nullptr, "", "rootOnly/data"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-store-taken");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    platform::MakeFolderOf(scratch / "tmp", 0, 01777);
    platform::MakeFolderOf(scratch / "home", kPlayer);
    platform::MakeFolderOf(scratch / "home/mine", kPlayer);
    platform::MakeFolderOf(scratch / "home/.config", 0);
    platform::MakeFolderOf(scratch / "rootOnly", 0, 0700);
    platform::MakeFolderOf(scratch / "rootOnly/p", kPlayer);
    if (row.madeByThePlayerBefore) platform::MakeFolderOf(scratch / "tmp/q", kPlayer);
    platform::ChildOptions options;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          unsetenv("VYRE_USER_DIR");
          unsetenv("VYRE_REGISTRY");
          unsetenv("XDG_CONFIG_HOME");
          unsetenv("XDG_DATA_HOME");
          if (row.data != nullptr) setenv("XDG_DATA_HOME", (scratch / row.data).c_str(), 1);
          setenv("HOME", (scratch / "home").c_str(), 1);
          const std::string config = row.config != nullptr ? row.config : "";
          if (config[0] == '=') setenv("VYRE_REGISTRY", (scratch / config.substr(1)).c_str(), 1);
          if (!config.empty() && config[0] != '=') setenv("XDG_CONFIG_HOME", (scratch / config).c_str(), 1);
          platform::UserFolderLock lock;
          platform::TakeAsNamed(lock, report);
          // The store's folder stands from the take on: nothing is made in its place.
          if (row.atTheMenu && row.atTheMenu(scratch.Path())) report += "made at the menu\n";
          const char profile[] = "amy";
          const auto saved = [&] {
            return platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                                           platform::RegistryValueType::Text, profile, sizeof profile);
          };
          if (!saved()) report += "the first save failed\n";
          if (row.afterASave && !row.afterASave(scratch.Path())) report += "not changed after the save\n";
          if (saved() != !row.afterASave) report += "the second save went otherwise\n";
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, platform::WithPlace(row.said, scratch.Path()));
    EXPECT_EQ(platform::RootsInOthersFolders(scratch / "tmp") + platform::RootsInOthersFolders(scratch / "home/mine"),
              "");
    EXPECT_EQ(platform::NamesIn(scratch / "rootOnly/p"), std::vector<std::string>{});
    if (row.madeByThePlayerBefore) {
      EXPECT_EQ(platform::OwnerOf(scratch / "tmp/q/cfg/Velk Software Studio/Novaliths.reg"), kPlayer);
    }
  }
}

}  // namespace
