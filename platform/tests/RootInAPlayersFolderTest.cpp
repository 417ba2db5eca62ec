// A run as root in a player's folder (a `su` that keeps HOME, say) does
// there only what the player's own run could: it works there as the
// player, so every name it makes, replaces, moves or removes, and every
// link it follows, is judged as the player's, and what it makes is the
// player's. Nothing of root's is ever touched through the player's folder,
// and the player's own runs see no difference.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/ActingAccount.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderWalk.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/SaidRows.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

// A player the password database need not know: nobody, the overflow user,
// is never acted as.
constexpr uid_t kPlayer = 4243;

// What a player's folder can hold for a run as root, and what each thing
// there answers when the run saves, keeps aside, appends to, reads, makes
// or removes through it. Root's run and the player's own run, each holding
// the folder in turn, get the same answers; nothing of root's changes, and
// all the root run made is the player's.
TEST(RootInAPlayersFolder, ItDoesThereOnlyWhatThePlayerCould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  platform::ScopedTempFolder scratch("vyre-root-in-players");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string home = scratch / "home";
  const std::string user = home + "/user";
  const std::string roots = scratch / "roots";
  const std::string rootOnly = scratch / "rootOnly";
  const std::string players = scratch / "players";
  platform::MakeFolderOf(home, kPlayer);
  platform::MakeFolderOf(user, kPlayer);
  platform::MakeFolderOf(players, kPlayer);
  platform::MakeFolderOf(roots, 0);
  platform::MakeFolderOf(rootOnly, 0, 0700);
  platform::WriteFileOf(roots + "/cron", "root's", 0);
  platform::WriteFileOf(roots + "/players.dat", "the player's, damaged", kPlayer);
  platform::WriteFileOf(roots + "/amy.profile.tmpQwErTy", "root's, named as a killed save's", 0);
  platform::WriteFileOf(rootOnly + "/secret", "root's secret", 0, 0600);
  platform::WriteFileOf(players + "/other.ini", "the player's", kPlayer);
  platform::MakeLinkOf(roots + "/cron", user + "/Settings.ini", kPlayer);
  platform::MakeLinkOf("../../roots/players.dat", user + "/00000000.dat", kPlayer);
  platform::MakeLinkOf(rootOnly + "/secret", user + "/Secret.ini", kPlayer);
  platform::MakeLinkOf("../../roots", user + "/Profiles", kPlayer);
  platform::MakeLinkOf(roots + "/cron", user + "/Admin.ini", 0);
  platform::MakeLinkOf(players + "/other.ini", user + "/Other.ini", 4242);
  platform::MakeLinkOf(players, user + "/Logs", kPlayer);
  platform::MakeLinkOf(players, user + "/Data", 0);
  platform::MakeLinkOf(players + "/other.ini", user + "/FromRoot.ini", 0);
  platform::MakeLinkOf(rootOnly, user + "/Secrets", kPlayer);
  platform::MakeFolderOf(rootOnly + "/sub", 0);
  platform::MakeLinkOf(rootOnly + "/sub", user + "/Hidden", kPlayer);
  platform::MakeFolderOf(scratch / "mallory", 4242);
  platform::MakeLinkOf(players, scratch / "mallory/trap", 4242);
  platform::MakeLinkOf("../../mallory/trap", user + "/Chained", kPlayer);
  const std::string rootsBefore = platform::TreeSnapshot(roots);
  const std::string rootOnlyBefore = platform::TreeSnapshot(rootOnly);

  const std::string denied = std::strerror(EACCES);
  const auto beside = [&denied](const std::string& file) { return platform::BesideTheFileItLeadsTo(file, denied); };
  const std::string intoRootOnly =
      user + "/Secret.ini is a link to " + rootOnly + "/secret, which leads where this account may not go";
  const auto save = [](const char* name) {
    std::string reason;
    return platform::ReplaceFileAtomically(platform::UserWritePath(name), "saved", &reason) ? "saved" : reason;
  };
  const auto openToWrite = [](const std::string& path, const char* mode) {
    std::FILE* stream = nullptr;
    std::string reason;
    const platform::FileOpen opened = platform::OpenFileStream(path, mode, stream, reason);
    if (stream != nullptr) std::fclose(stream);
    return opened == platform::FileOpen::Opened ? "opened" : reason;
  };
  // A line names the link a path went through: the player can mend it.
  const std::string throughProfiles = "; " + user + "/Profiles is a link to ../../roots";
  const std::vector<platform::SaidRow> rows = {
      {"a save through the player's link to root's file", [&] { return save("Settings.ini"); },
       beside(roots + "/cron")},
      {"a damaged file kept aside through the player's link to the player's file in root's folder",
       [&] {
         std::string reason;
         const std::string aside = platform::MoveAside(user + "/00000000.dat", ".damaged", reason);
         return aside.empty() ? reason : "kept at " + aside;
       },
       beside(roots + "/players.dat")},
      {"a save through that link", [&] { return save("00000000.dat"); }, beside(roots + "/players.dat")},
      {"a log appended through the player's link into a folder the player may not enter",
       [&] { return openToWrite(user + "/Secret.ini", "a"); }, intoRootOnly},
      {"a read through the player's link to root's file in a folder the player may not enter",
       [&] {
         std::string bytes;
         std::string reason;
         const platform::FileRead read = platform::ReadFileBytes(user + "/Secret.ini", 100, bytes, reason);
         return read == platform::FileRead::Read ? "read: " + bytes : reason;
       },
       intoRootOnly},
      {"a file truncated through the player's link to root's file",
       [&] { return openToWrite(user + "/Settings.ini", "w"); }, beside(roots + "/cron")},
      {"a listing of a sub-folder that is the player's link to a folder the player may not read",
       [&] {
         std::vector<platform::DirectoryEntry> entries;
         return platform::SearchDirectory(user + "/Secrets/*", entries) ? "listed" : "not listed";
       },
       "not listed"},
      {"the leftovers of killed saves cleared through the player's link to root's folder",
       [&] { return std::to_string(platform::RemoveStaleTemporaries(user + "/Profiles/*.profile")) + " removed"; },
       "0 removed"},
      {"a save in a sub-folder that is the player's link to root's folder",
       [&] { return save("Profiles/amy.profile"); }, denied + throughProfiles},
      {"a folder made in that sub-folder",
       [&] {
         std::string reason;
         return platform::MakeParentFolders(user + "/Profiles/deeper/amy.profile", &reason) ? "made" : reason;
       },
       "cannot make the folder " + user + "/Profiles/deeper: " + denied + throughProfiles},
      {"root's file removed through that sub-folder",
       [&] { return platform::RemoveFile(user + "/Profiles/cron") ? "removed" : "kept"; }, "kept"},
      {"a save through root's own link to root's file", [&] { return save("Admin.ini"); }, beside(roots + "/cron")},
      {"a save through a third account's link to the player's file", [&] { return save("Other.ini"); },
       user + "/Other.ini is a link of another account's to what is not that account's, which is not followed"},
      {"a save through root's link to the player's file", [&] { return save("FromRoot.ini"); }, "saved"},
      {"a save in a sub-folder that is the player's link to a third account's link to a folder of the player's",
       [&] { return save("Chained/x.ini"); },
       user + "/Chained is a link to ../../mallory/trap, which leads through a link of another account's to what "
              "is not that account's, which is not followed"},
      {"a save in a sub-folder that is the player's link into a folder the player may not enter",
       [&] { return save("Hidden/x.ini"); },
       user + "/Hidden is a link to " + rootOnly + "/sub, which leads where this account may not go"},
      {"a save in a sub-folder that is the player's link to a folder of the player's",
       [&] { return save("Logs/run.txt"); }, "saved"},
      {"a save in a sub-folder that is root's link to a folder of the player's (a home led to another disk)",
       [&] { return save("Data/new.ini"); }, "saved"},
  };
  for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
    SCOPED_TRACE(account == nullptr ? "root's run" : "the player's run");
    const platform::ChildEnd end = platform::RunSaidRows(user, account, rows);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(platform::TreeSnapshot(roots), rootsBefore);
    EXPECT_EQ(platform::TreeSnapshot(rootOnly), rootOnlyBefore);
    // Only the links the player's folder held of other accounts'.
    EXPECT_EQ(platform::NotOwnedBy(home, kPlayer),
              user + "/Admin.ini\n" + user + "/Data\n" + user + "/FromRoot.ini\n" + user + "/Other.ini\n");
    EXPECT_EQ(platform::NotOwnedBy(players, kPlayer), "");
  }
}

// The folder above the user folder exchanged for a link (RENAME_EXCHANGE)
// in the moment a folder of the path is made again there, after it was
// removed: the folders of the path are the ones the walk that made them
// opened, and a folder just made is never opened through a link put in its
// place, so the link is never taken for the folder it replaced. The checks
// find the link where the folder stood and save nothing more; nothing is
// ever made or written where the link leads. As the test's own account
// with a folder of its own, and as root in the player's folders with
// root's folders.
std::string gPlace;      // the folder that holds "par", and the link
std::string gSwappedAt;  // the folder whose open plays the exchange

TEST(RootInAPlayersFolder, AFolderOfThePathSwappedForALinkAsTheFolderIsMadeAgainIsNeverMadeThrough) {
  const struct Row {
    const char* what;
    bool asRoot;            // in the player's folders; else all the test account's own
    const char* removed;    // what the player removes, below the scratch folder
    const char* swappedAt;  // the folder made again whose open plays the exchange
    const char* target;     // where the link leads, below the scratch folder
    mode_t mode;            // of the first folder of that
    bool withUser;          // it holds a folder "user" with a file of its own
    const char* said;       // after "The user folder ... ", "@" for the scratch folder
  } rows[] = {
      {"the test's own folder", false, "pl/par/user", "user", "other", 0755, false,
       "cannot be locked again (the folder @/pl/par of its path was replaced by a link to @/other)"},
      {"the test's own folder, the folder above made again too", false, "pl/par", "par", "other", 0755, false,
       "cannot be locked again (it was removed and cannot be made again: cannot make the folder @/pl/par: a link "
       "to @/other was put in its place)"},
      {"root's folder the player may not enter", true, "pl/par/user", "user", "rootOnly", 0700, false,
       "cannot be locked again (the folder @/pl/par of its path was replaced by a link to @/rootOnly)"},
      {"a folder in root's folder the player may not enter", true, "pl/par/user", "user", "rootOnly/sub", 0700, false,
       "cannot be locked again (the folder @/pl/par of its path was replaced by a link to @/rootOnly/sub)"},
      {"root's own save folder", true, "pl/par/user", "user", "roots", 0755, true, "was replaced by another folder"},
      {"root's own folder, the folder above made again too", true, "pl/par", "par", "roots", 0755, false,
       "cannot be locked again (it was removed and cannot be made again: cannot make the folder @/pl/par: a link "
       "to @/roots was put in its place)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.asRoot && geteuid() != 0) {
      std::printf("\"%s\" needs root: not tried here.\n", row.what);
      continue;
    }
    platform::ScopedTempFolder scratch("vyre-swapped-as-made");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const uid_t player = row.asRoot ? kPlayer : geteuid();
    const std::string place = scratch / "pl";
    platform::MakeFolderOf(place, player);
    platform::MakeFolderOf(place + "/par", player);
    const std::string target = scratch / row.target;
    const std::string top = scratch / std::string(row.target).substr(0, std::string(row.target).find('/'));
    platform::MakeFolderOf(top, geteuid(), row.mode);
    if (target != top) platform::MakeFolderOf(target, geteuid());
    if (row.withUser) {
      platform::MakeFolderOf(target + "/user", geteuid());
      platform::WriteFileOf(target + "/user/Settings.ini", "root's own", geteuid());
    }
    platform::MakeLinkOf(target, place + "/link", player);
    const std::string topBefore = platform::TreeSnapshot(top);
    gPlace = place;
    gSwappedAt = row.swappedAt;
    const std::string folder = place + "/par/user";
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
      if (!platform::SaveSettings("first")) report += "the first save failed\n";
      platform::RemoveTree(scratch / row.removed);
      // The player's exchange, played in the moment the folder made again
      // is opened.
      const platform::FileAnswers swap = {.openFolder = [](int at, const char* name, int flags) {
        struct stat made;
        if (gSwappedAt == name && fstatat(at, name, &made, AT_SYMLINK_NOFOLLOW) == 0) {
          renameat2(AT_FDCWD, (gPlace + "/par").c_str(), AT_FDCWD, (gPlace + "/link").c_str(), RENAME_EXCHANGE);
          platform::SetFileAnswers(nullptr);
        }
        return openat(at, name, flags);
      }};
      platform::SetFileAnswers(&swap);
      for (const char* bytes : {"second", "third", "fourth"}) platform::SaveSettings(bytes);
      platform::SetFileAnswers(nullptr);
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    std::string said = row.said;
    for (size_t at = said.find('@'); at != std::string::npos; at = said.find('@', at + 1))
      said.replace(at, 1, scratch.Path());
    const bool madeAgain = std::strcmp(row.swappedAt, "user") == 0;
    EXPECT_EQ(end.terminal,
              (madeAgain ? platform::MadeAgainLine(folder) : std::string()) + platform::SavesEndLine(folder, said));
    EXPECT_EQ(platform::TreeSnapshot(top), topBefore) << "written where the link leads";
  }
}

// A third account's link put at a folder's name in the moment between the
// walk's look at the name and its following of the link there is judged as
// the link followed, never as the one looked at: it leads nowhere that
// account does not own.
std::string gSwapFrom;  // the third account's link, put at the name once looked at
std::string gSwapTo;

TEST(RootInAPlayersFolder, ALinkSwappedAsItIsLookedAtIsJudgedAsTheLinkFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other accounts'";
  platform::ScopedTempFolder scratch("vyre-swapped-as-looked-at");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string user = scratch / "user";
  const std::string players = scratch / "players";
  platform::MakeFolderOf(user, kPlayer);
  platform::MakeFolderOf(players, kPlayer);
  platform::MakeLinkOf(players, user + "/Data", kPlayer);
  // Put in the player's folder, where the player may move it.
  platform::MakeLinkOf(players, user + "/third", 4242);
  gSwapFrom = user + "/third";
  gSwapTo = user + "/Data";
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
    const std::string path = platform::UserWritePath("Data/new.ini");
    const platform::FileAnswers swap = {.openFolder = [](int folder, const char* name, int flags) {
      const int fd = openat(folder, name, flags);
      const int error = errno;
      if (std::strcmp(name, "Data") == 0 && !gSwapFrom.empty()) {
        rename(gSwapFrom.c_str(), gSwapTo.c_str());
        gSwapFrom.clear();
      }
      errno = error;
      return fd;
    }};
    platform::SetFileAnswers(&swap);
    std::string reason;
    if (platform::ReplaceFileAtomically(path, "saved", &reason)) report += "saved through the third account's link\n";
    if (!gSwapFrom.empty()) report += "never swapped\n";
    if (reason != user + "/Data is a link of another account's to what is not that account's, which is not followed")
      report += "said: " + reason + "\n";
    platform::SetFileAnswers(nullptr);
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(platform::NamesIn(players), std::vector<std::string>{}) << "saved where the link leads";
}

// A link is followed as the account that meets it, and the folder it leads
// to is entered as any: root's link to a player's home on a disk of a third
// account's leads the run there, to act as the player; a third account's
// link met by root (in a folder all may write in) leads nowhere that
// account does not own, however it winds through that account's folders.
TEST(RootInAPlayersFolder, ALinkIsFollowedAsTheAccountThatMeetsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other accounts'";
  platform::ScopedTempFolder scratch("vyre-link-met-by");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "home", 0);
  platform::MakeFolderOf(scratch / "big", 4242);
  platform::MakeFolderOf(scratch / "big/player", kPlayer, 0700);
  platform::MakeLinkOf("../big/player", scratch / "home/player", 0);
  platform::MakeFolderOf(scratch / "shared", 0, 01777);
  platform::MakeFolderOf(scratch / "shared/third", 4242);
  platform::MakeFolderOf(scratch / "p", kPlayer);
  platform::MakeLinkOf("third/../../p", scratch / "shared/winding", 4242);
  platform::MakeLinkOf("../p", scratch / "shared/straight", 4242);
  const std::string refused = " is a link of another account's to what is not that account's, which is not followed";
  const struct {
    const char* what;
    std::string folder;
    std::string said;  // empty: held
  } rows[] = {
      {"root's link to a player's home on a third account's disk", scratch / "home/player/user", ""},
      {"a third account's link winding through its own folder", scratch / "shared/winding/user",
       scratch / "shared/winding" + refused},
      {"a third account's link straight to the player's folder", scratch / "shared/straight/user",
       scratch / "shared/straight" + refused},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string report = platform::ReportFromChild([&]() -> std::string {
      platform::UserFolderLock lock;
      std::string reason;
      const platform::UserFolderLock::Outcome outcome = lock.Acquire(row.folder, reason);
      if (row.said.empty() != (outcome == platform::UserFolderLock::Outcome::Held)) return "taken: " + reason + "\n";
      return reason == row.said ? std::string() : "said: " + reason + "\n";
    });
    EXPECT_EQ(report, "");
  }
  struct stat made;
  ASSERT_EQ(stat((scratch / "big/player/user").c_str(), &made), 0);
  EXPECT_EQ(made.st_uid, kPlayer) << "made as the player";
  EXPECT_EQ(platform::NamesIn(scratch / "p"), std::vector<std::string>{});
}

// A player's user folder below a folder of a third account's: a run as root
// acts there as the user folder's owner, never as the owner of a folder
// above it. Its saves land where the player's own run's land, everything
// it makes is the player's, and the player's next run saves there too;
// with the player's folder open to all or not.
TEST(RootInAPlayersFolder, AUserFolderBelowAThirdAccountsFolderIsWorkedInAsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  constexpr uid_t kPlayer2 = 4244;
  for (const mode_t mode : {mode_t{0755}, mode_t{0777}}) {
    SCOPED_TRACE(mode);
    platform::ScopedTempFolder scratch("vyre-below-a-third");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    platform::MakeFolderOf(scratch / "p2", kPlayer2);
    const std::string user = scratch / "p2/user";
    platform::MakeFolderOf(user, kPlayer, mode);
    const auto saveAll = [&user](std::string& report) {
      platform::TakenUserFolder taken(user, report);
      for (const char* file : {"Settings.ini", "Vyre/GUI.TXT", "Profiles/amy.profile", "00000000.dat"}) {
        std::string reason;
        if (!platform::ReplaceFileAtomically(platform::UserWritePath(file), "saved", &reason))
          report += std::string(file) + " not saved: " + reason + "\n";
      }
      return 0;
    };
    EXPECT_EQ(platform::RunInChild(saveAll).report, "") << "root's run";
    EXPECT_EQ(platform::NotOwnedBy(user, kPlayer), "");
    platform::ChildOptions asThePlayer;
    asThePlayer.account = &kPlayer;
    EXPECT_EQ(platform::RunInChild(saveAll, asThePlayer).report, "") << "the player's run";
  }
}

// The player's link, in a folder of root's all may write in (as /tmp is),
// to the player's folder inside a folder only root may enter: a run as root
// walks to the user folder as the player from the top of its path, so it
// cannot take the folder, and says so as the player's own run does.
TEST(RootInAPlayersFolder, APlayersLinkThroughAFolderOnlyRootMayEnterLeadsARunAsRootNowhere) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders only root may enter";
  platform::ScopedTempFolder scratch("vyre-through-root-only");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "tmp", 0, 01777);
  platform::MakeFolderOf(scratch / "rootOnly", 0, 0700);
  platform::MakeFolderOf(scratch / "rootOnly/player", kPlayer);
  platform::MakeLinkOf(scratch / "rootOnly/player", scratch / "tmp/link", kPlayer);
  const std::string said =
      scratch / "tmp/link is a link to " + scratch / "rootOnly/player, which leads where this account may not go";
  for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
    SCOPED_TRACE(account == nullptr ? "root's run" : "the player's run");
    const std::string report = platform::ReportFromChild(
        [&]() -> std::string {
          platform::UserFolderLock lock;
          std::string reason;
          if (lock.Acquire(scratch / "tmp/link/user", reason) != platform::UserFolderLock::Outcome::Failed)
            return "taken\n";
          return reason == said ? "" : "said: " + reason + "\n";
        },
        account);
    EXPECT_EQ(report, "");
    EXPECT_EQ(platform::NamesIn(scratch / "rootOnly/player"), std::vector<std::string>{});
  }
}

// The player as the password database knows it, with a group of its own
// and one more: a run as root acts there with the player's groups, so it
// saves in a folder of that group's where the player's own run could, and
// nowhere the player's own run could not. The database is the child's own,
// in a mount namespace of its own.
TEST(RootInAPlayersFolder, ItActsWithThePlayersGroups) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another account";
  platform::ScopedTempFolder scratch("vyre-players-groups");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  constexpr gid_t kGamers = 4300;
  constexpr gid_t kOthers = 4301;
  const std::string user = scratch / "user";
  platform::MakeFolderOf(user, kPlayer);
  for (const auto& [name, group] : {std::pair{"Profiles", kGamers}, std::pair{"Vyre", kOthers}}) {
    platform::MakeFolderOf(user + "/" + name, 0, 0770);
    ASSERT_EQ(chown((user + "/" + name).c_str(), 0, group), 0);
  }
  platform::WriteFileOf(scratch / "passwd", "root:x:0:0:root:/root:/bin/sh\nplayer:x:4243:4243::" + user + ":/bin/sh\n",
                        0);
  platform::WriteFileOf(scratch / "group", "root:x:0:\nplayer:x:4243:\ngamers:x:4300:player\nothers:x:4301:\n", 0);
  const platform::ChildEnd end = platform::RunInChild([&](std::string& report) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount((scratch / "passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0 ||
        mount((scratch / "group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) != 0) {
      report = std::string("no private password database: ") + std::strerror(errno);
      return 2;
    }
    // Where the database is not read from those files (a cache, a
    // directory service), the row cannot be played here.
    gid_t groups[8];
    int count = 8;
    if (getgrouplist("player", 4243, groups, &count) != 2 || groups[1] != kGamers) {
      report = "the password database is not read from /etc/passwd and /etc/group here";
      return 2;
    }
    platform::TakenUserFolder taken(user, report);
    std::string reason;
    if (!platform::ReplaceFileAtomically(platform::UserWritePath("Profiles/amy.profile"), "saved", &reason))
      report += "not saved in the player's group's folder: " + reason + "\n";
    if (platform::ReplaceFileAtomically(platform::UserWritePath("Vyre/GUI.TXT"), "saved", &reason))
      report += "saved in a folder of a group the player is not in\n";
    return 0;
  });
  if (end.ended == "exit 2") GTEST_SKIP() << end.report;
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  struct stat made;
  ASSERT_EQ(stat((user + "/Profiles/amy.profile").c_str(), &made), 0);
  EXPECT_EQ(made.st_uid, kPlayer);
}

// Only the player's files are worked on as the player: the user folder's,
// and the registry store's where it lies in the player's folders. A
// program's file beside them, in the player's home, is the process's; so is
// a file beside a store that a file of its own stands for (VYRE_REGISTRY),
// in a folder it does not hold alone, and root's own store in root's own
// configuration folder, with the player's user folder.
TEST(RootInAPlayersFolder, OnlyThePlayersFilesAreWorkedOnAsThePlayer) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  platform::ScopedTempFolder scratch("vyre-only-the-players");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string home = scratch / "home";
  platform::MakeFolderOf(home, kPlayer);
  platform::MakeFolderOf(home + "/user", kPlayer);
  platform::MakeFolderOf(scratch / "rootsConfig", 0, 0700);
  const std::string rootsStore = scratch / "rootsConfig/Velk Software Studio/Novaliths.reg";
  const std::string report = platform::ReportFromChild([&]() -> std::string {
    std::string said;
    platform::TakenUserFolder taken(home + "/user", said, home + "/store.reg");
    const auto save = [&said](const std::string& file) {
      std::string reason;
      if (!platform::MakeParentFolders(file, &reason) || !platform::ReplaceFileAtomically(file, "saved", &reason))
        said += file + " not saved: " + reason + "\n";
    };
    for (const char* file : {"user/Settings.ini", "store.reg", "game/data.bin", "beside-the-store.ini"})
      save(home + "/" + file);
    unsetenv("VYRE_REGISTRY");
    unsetenv("VYRE_USER_DIR");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "rootsConfig").c_str(), 1);
    platform::UserFolderLock lock;
    platform::TakeAsNamed(lock, said);
    save(rootsStore);
    save(home + "/more.bin");
    return said;
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(platform::NotOwnedBy(home, kPlayer),
            home + "/beside-the-store.ini\n" + home + "/game\n" + home + "/game/data.bin\n" + home + "/more.bin\n");
  struct stat store;
  EXPECT_TRUE(stat(rootsStore.c_str(), &store) == 0 && store.st_uid == 0);
}

// A link of the account that owns the folder above the user folder, to a
// folder of a third account's: root's walk decides on that owner at its
// folder; that owner's walk follows its link to the third account's folder,
// whose owner is then decided on, and whose own walk may not follow the
// link: the folder is not taken, as the third account's own run says. The
// link's owner stands for whatever the run reads, and so does the spelling
// the walks found as far as they went, however the folder was named.
TEST(RootInAPlayersFolder, TheAccountDecidedOnIsTheOwnerOfTheFolderItsWalkReaches) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders of other accounts'";
  constexpr uid_t kBob = 4244;
  platform::ScopedTempFolder scratch("vyre-decided-by-reached");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "bob", kBob);
  platform::MakeFolderOf(scratch / "alice", kPlayer);
  platform::MakeFolderOf(scratch / "alice/user", kPlayer);
  platform::MakeLinkOf("../alice", scratch / "bob/link", kBob);
  const std::string refused =
      scratch / "bob/link" + " is a link of another account's to what is not that account's, which is not followed";
  for (const char* named : {"bob/link/user", "bob/LINK/USER"}) {
    for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
      SCOPED_TRACE(std::string(named) + (account == nullptr ? ", root's run" : ", the third account's run"));
      const std::string said = platform::ReportFromChild(
          [&]() -> std::string {
            platform::UserFolderLock lock;
            std::string reason;
            if (lock.Acquire(scratch / named, reason) == platform::UserFolderLock::Outcome::Held) return "taken";
            if (account != nullptr) return reason;
            const platform::Acting* as = lock.ActsAs();
            if (as == nullptr || as->user != kBob) reason += "\nacts as another than the link's owner";
            // The name below the link is never reached.
            if (lock.Path() != scratch / "bob/link" + std::string(named).substr(8)) reason += "\nnamed " + lock.Path();
            return reason;
          },
          account);
      EXPECT_EQ(said, refused);
    }
  }
  EXPECT_EQ(platform::NamesIn(scratch / "alice/user"), std::vector<std::string>{});
}

// The second decision's walk reaching a folder of yet another account's:
// no layout leads there, since the owner of the folder the first walk
// reached may not follow the first account's link that led there; a link of
// that owner's put in its place between the two walks does. The folder is
// not taken, and nothing is made there; the first decision stands.
std::string gSecondWalksLink;  // the link put at the user folder's name as the second walk looks at it

TEST(RootInAPlayersFolder, ASecondDecisionWhoseWalkReachesYetAnotherOwnerIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders of other accounts'";
  constexpr uid_t kBob = 4244;
  constexpr uid_t kCarol = 4245;
  platform::ScopedTempFolder scratch("vyre-second-decision");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  // The swap is played as the thread acts then: Bob may rename in Alice's folder.
  platform::MakeFolderOf(scratch / "alice", kPlayer, 0777);
  platform::MakeFolderOf(scratch / "bob", kBob);
  platform::MakeFolderOf(scratch / "carol", kCarol);
  platform::MakeLinkOf(scratch / "bob", scratch / "alice/user", kPlayer);
  platform::MakeLinkOf(scratch / "carol", scratch / "alice/bobs", kBob);
  gSecondWalksLink = scratch / "alice/bobs";
  const std::string said = platform::ReportFromChild([&]() -> std::string {
    const platform::FileAnswers swap = {.openFolder = [](int folder, const char* name, int flags) {
      if (std::strcmp(name, "user") == 0 && (flags & O_DIRECTORY) == 0 && platform::FileSystemUser() == kBob &&
          !gSecondWalksLink.empty()) {
        rename(gSecondWalksLink.c_str(), (platform::FolderPart(gSecondWalksLink) + "/user").c_str());
        gSecondWalksLink.clear();
      }
      return openat(folder, name, flags);
    }};
    platform::SetFileAnswers(&swap);
    platform::UserFolderLock lock;
    std::string reason;
    const bool taken = lock.Acquire(scratch / "alice/user", reason) == platform::UserFolderLock::Outcome::Held;
    platform::SetFileAnswers(nullptr);
    if (!gSecondWalksLink.empty() || platform::OwnerOf(scratch / "alice/user") != kBob) reason += "\nnever swapped";
    const platform::Acting* as = lock.ActsAs();
    if (as == nullptr || as->user != kPlayer) reason += "\nthe first decision does not stand";
    return taken ? "taken" : reason;
  });
  EXPECT_EQ(said, "its path leads the account 4244 that owns " + scratch / "alice/user" + " elsewhere");
  EXPECT_EQ(platform::NamesIn(scratch / "carol"), std::vector<std::string>{});
}

// The player's own folder replaced by the player's link to a folder the
// player may not look in: the run, working there as the player, tells it as
// what replaced the folder, and saves nothing more.
TEST(RootInAPlayersFolder, AFolderReplacedByALinkWhereThePlayerMayNotLookIsToldAsReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  platform::ScopedTempFolder scratch("vyre-replaced-by-hidden-link");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  platform::MakeFolderOf(scratch / "pl", kPlayer);
  platform::MakeFolderOf(scratch / "rootOnly", 0, 0700);
  platform::MakeFolderOf(scratch / "rootOnly/sub", 0);
  const std::string folder = scratch / "pl/user";
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
    if (!platform::SaveSettings("first")) report += "the first save failed\n";
    if (rename(folder.c_str(), (folder + ".old").c_str()) != 0) report += "not moved\n";
    platform::MakeLinkOf(scratch / "rootOnly/sub", folder, kPlayer);
    if (platform::SaveSettings("second")) report += "saved\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(folder, "was replaced by a link to " + scratch / "rootOnly/sub"));
  EXPECT_EQ(platform::NamesIn(scratch / "rootOnly/sub"), std::vector<std::string>{});
}

// A first run as root in a player's home leaves everything it makes there
// the player's: the folders of the user folder's path and the user folder,
// the layout's and the profiles' folders, a run's log folder and file, new
// files, the registry store's folder and file, and the copy of a damaged
// file kept aside (on a disk without hard links) are all made as the
// player. The player's own next run takes the folder and saves in it.
TEST(RootInAPlayersFolder, ARunAsRootLeavesEverythingItMakesInAPlayersHomeThePlayers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as root in another account's folder";
  // HOME as a login sets it, and as a player may spell it.
  for (const char* homeEnds : {"", "/"}) {
    SCOPED_TRACE(homeEnds);
    platform::ScopedTempFolder scratch("vyre-root-in-home");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const std::string home = scratch / "home";
    platform::MakeFolderOf(home, kPlayer);
    const std::string folder = home + "/.local/share/Novaliths";
    const auto asPlayersRun = [&home, homeEnds] {
      unsetenv("VYRE_USER_DIR");
      unsetenv("XDG_DATA_HOME");
      unsetenv("XDG_CONFIG_HOME");
      unsetenv("VYRE_REGISTRY");
      setenv("HOME", (home + homeEnds).c_str(), 1);
    };
    const std::string report = platform::ReportFromChild([&]() -> std::string {
      asPlayersRun();
      std::string said;
      platform::UserFolderLock lock;
      std::string reason;
      if (lock.Acquire(platform::UserFolder(), reason) != platform::UserFolderLock::Outcome::Held)
        return "not held: " + reason + "\n";
      platform::GuardSaves(lock);
      umask(077);
      for (const char* file : {"Settings.ini", "Vyre/GUI.TXT", "Profiles/amy.profile"}) {
        if (!platform::ReplaceFileAtomically(platform::UserWritePath(file), "saved", &reason))
          said += std::string(file) + " not saved: " + reason + "\n";
      }
      const std::string logs = folder + "/Logs/2026-12-13 @ 10-00-00/";
      std::FILE* log = nullptr;
      if (!platform::MakeParentFolders(logs) ||
          platform::OpenFileStream(logs + "Vyre.txt", "a", log, reason) != platform::FileOpen::Opened)
        said += "no log: " + reason + "\n";
      if (log != nullptr) std::fclose(log);
      const char value[] = "amy";
      if (!platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                                   platform::RegistryValueType::Text, value, sizeof value))
        said += "the store was not written\n";
      // A damaged high-score table of the player's, on a disk that takes no
      // second name for a file: its bytes are copied aside.
      const std::string table = folder + "/00000000.dat";
      std::ofstream(table) << "damaged";
      if (chown(table.c_str(), kPlayer, kPlayer) != 0) said += "no table of the player's\n";
      const platform::FileAnswers noHardLinks = {.addName = [](int, const char*, const char*) { return EPERM; }};
      platform::SetFileAnswers(&noHardLinks);
      if (platform::MoveAside(table, ".damaged", reason).empty()) said += "not kept aside: " + reason + "\n";
      platform::SetFileAnswers(nullptr);
      return said;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(platform::NotOwnedBy(home, kPlayer), "");
    EXPECT_TRUE(platform::PathExists(folder + "/00000000.dat.damaged"));
    EXPECT_TRUE(platform::PathExists(home + "/.config/Velk Software Studio/Novaliths.reg"));
    // The player's own run, which permission bits and ownership stop.
    const std::string playersRun = platform::ReportFromChild(
        [&]() -> std::string {
          asPlayersRun();
          platform::UserFolderLock lock;
          std::string reason;
          if (lock.Acquire(platform::UserFolder(), reason) != platform::UserFolderLock::Outcome::Held)
            return "not held: " + reason + "\n";
          platform::GuardSaves(lock);
          std::string said;
          for (const char* file : {"Settings.ini", "Vyre/GUI.TXT", "Profiles/amy.profile", "Profiles/bob.profile"}) {
            if (!platform::ReplaceFileAtomically(platform::UserWritePath(file), "the player's", &reason))
              said += std::string(file) + " not saved: " + reason + "\n";
          }
          return said;
        },
        &kPlayer);
    EXPECT_EQ(playersRun, "");
  }
}

}  // namespace
