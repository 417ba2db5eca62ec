// Every line about a player's file says what stands in its way, as the walk
// met it: the player's link by its path and where it leads, or the folder
// that may not be entered; a file is said to be there only where one was
// seen. A run as root in the player's folder, which works there as the
// player, says what the player's own run says, and learns nothing more of
// the folders the player may not enter: not even how a name there is
// spelled. Only where the player's link leads its take to a folder of
// another account's does root's run decide on that account, whose walk may
// not follow the player's link: the take is refused with that account's
// line, and nothing is tried there.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/SaidRows.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// A player the password database need not know.
constexpr uid_t kPlayer = 4243;

constexpr const char* kGameKey = "Software\\Velk Software Studio\\Novaliths";

// What a save of the file in the user folder said.
std::string Saved(const char* file) {
  std::string reason;
  return platform::ReplaceFileAtomically(platform::UserWritePath(file), "saved", &reason) ? "saved" : reason;
}

// What a read of the file, as the start reads it, found: where it read and
// why it could not.
std::string Read(const char* file) {
  const std::string path = platform::UserReadPath(file);
  std::string bytes;
  std::string reason;
  const platform::FileRead read = platform::ReadFileBytes(path, 100, bytes, reason);
  return path +
         (read == platform::FileRead::Read      ? " read"
          : read == platform::FileRead::Missing ? " missing"
                                                : ": ") +
         reason;
}

// What an append to the file, as a log's, found.
std::string Appended(const std::string& path) {
  std::FILE* stream = nullptr;
  std::string reason;
  if (platform::OpenFileStream(path, "a", stream, reason) != platform::FileOpen::Opened) return reason;
  std::fclose(stream);
  return "appended";
}

// What the take of the folder said.
std::string Taken(const std::string& folder) {
  platform::UserFolderLock lock;
  std::string reason;
  return lock.Acquire(folder, reason) == platform::UserFolderLock::Outcome::Held ? "taken" : reason;
}

TEST(PlayersLines, EachNamesTheLinkOrTheFolderThatMayNotBeEntered) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders only root may enter";
  platform::ScopedTempFolder scratch("vyre-players-lines");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string rootOnly = scratch / "rootOnly";
  const std::string empty = scratch / "rootOnlyEmpty";
  platform::MakeFolderOf(rootOnly, 0, 0700);
  platform::MakeFolderOf(empty, 0, 0700);
  platform::WriteFileOf(rootOnly + "/gui.txt", "root's", 0);
  platform::MakeFolderOf(rootOnly + "/pdir", kPlayer);
  const std::string home = scratch / "home";
  const std::string user = home + "/user";
  platform::MakeFolderOf(home, kPlayer);
  platform::MakeFolderOf(user, kPlayer);
  platform::MakeLinkOf(rootOnly, user + "/Vyre", kPlayer);
  platform::MakeLinkOf(empty, user + "/Profiles", kPlayer);
  platform::MakeLinkOf(rootOnly, home + "/linked", kPlayer);
  // A folder of root's the player may enter, with root's private file, reached through the player's link.
  const std::string open = scratch / "open";
  platform::MakeFolderOf(open, 0);
  platform::WriteFileOf(open + "/secret.ini", "root's", 0, 0600);
  platform::MakeLinkOf(open, user + "/Data", kPlayer);
  const std::string throughData = "Permission denied; " + user + "/Data is a link to " + open;
  const std::string mayNotGo = ", which leads where this account may not go";
  const std::string othersLink = " is a link of another account's to what is not that account's, which is not followed";
  const std::vector<platform::SaidRow> rows = {
      {"a save through the player's link to a folder only root may enter, a file there",
       [] { return Saved("Vyre/GUI.TXT"); }, user + "/Vyre is a link to " + rootOnly + mayNotGo},
      {"a read there, as the start reads it", [] { return Read("Vyre/GUI.TXT"); },
       user + "/Vyre/GUI.TXT: " + user + "/Vyre is a link to " + rootOnly + mayNotGo},
      {"a save through the player's link to such a folder that is empty",
       [] { return Saved("Profiles/alice.profile"); }, user + "/Profiles is a link to " + empty + mayNotGo},
      {"a read there, as the start reads the store's profile", [] { return Read("Profiles/alice.profile"); },
       user + "/Profiles/alice.profile: " + user + "/Profiles is a link to " + empty + mayNotGo},
      {"a read through the player's link to a folder it may enter, of root's private file there",
       [] { return Read("Data/secret.ini"); }, user + "/Data/secret.ini: " + throughData},
      {"a log appended to that file", [&] { return Appended(user + "/Data/secret.ini"); }, throughData},
      {"its bytes kept aside",
       [&] {
         std::string reason;
         return platform::MoveAside(user + "/Data/secret.ini", ".damaged", reason).empty() ? reason : "kept aside";
       },
       throughData},
      {"the path a save is made at, which the folder root alone enters spells no name of",
       [] { return platform::UserWritePath("Vyre/GUI.TXT"); }, user + "/Vyre/GUI.TXT"},
      {"the user folder the player's link to a folder only root may enter", [&] { return Taken(home + "/linked"); },
       home + "/linked is a link to " + rootOnly + mayNotGo, home + "/linked" + othersLink},
      {"the user folder below a folder only root may enter", [&] { return Taken(rootOnly + "/pdir"); },
       "the folder " + rootOnly + " may not be entered"},
      {"the user folder named there in another spelling, which no look of root's spells as the disk does",
       [&] {
         setenv("VYRE_USER_DIR", (rootOnly + "/PDIR").c_str(), 1);
         const std::string named = platform::UserFolder();
         setenv("VYRE_USER_DIR", user.c_str(), 1);
         return named;
       },
       rootOnly + "/PDIR"},
  };
  for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
    SCOPED_TRACE(account == nullptr ? "root's run" : "the player's run");
    const platform::ChildEnd end = platform::RunSaidRows(user, account, rows);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
  }
  EXPECT_EQ(platform::NamesIn(rootOnly), (std::vector<std::string>{"gui.txt", "pdir"}));
  EXPECT_EQ(platform::NamesIn(open), std::vector<std::string>{"secret.ini"});
  EXPECT_EQ(platform::NamesIn(empty), std::vector<std::string>{});
}

// The registry store's lines of one step, as it says them.
std::string gStoreSaid;

std::string StoreSaid(const std::function<void()>& step) {
  gStoreSaid.clear();
  platform::SetRegistryDiagnostic([](platform::Severity, const char* line) { gStoreSaid += line; });
  step();
  platform::SetRegistryDiagnostic(nullptr);
  return gStoreSaid;
}

// A link above the user folder (a home, or ~/.local/share, led to another
// disk) is named in the lines of the saves and the reads below it, as the
// take's own line names it: the take holds the folders of its walk. A line
// names one link, the last of the path: a second one below the first, or
// the file's own, named as what stands in the way. The store's file a link
// into a folder the account may not enter: something stands there, so its
// read says it is kept as it is, and its save names the link.
TEST(PlayersLines, ALinkAboveTheUserFolderIsNamedBelowIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders only root may enter";
  platform::ScopedTempFolder scratch("vyre-link-above");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string home = scratch / "home";
  const std::string disk = scratch / "disk";
  const std::string user = home + "/share/Novaliths";
  platform::MakeFolderOf(home, kPlayer);
  platform::MakeFolderOf(disk, kPlayer);
  platform::MakeLinkOf(disk, home + "/share", kPlayer);
  platform::MakeFolderOf(disk + "/Novaliths", kPlayer);
  platform::MakeFolderOf(disk + "/Novaliths/Settings.ini", kPlayer);
  platform::MakeFolderOf(scratch / "disk2", kPlayer);
  platform::MakeFolderOf(scratch / "disk2/GUI.TXT", kPlayer);
  platform::MakeLinkOf(scratch / "disk2", user + "/Vyre", kPlayer);
  platform::MakeFolderOf(scratch / "rootOnly", 0, 0700);
  platform::WriteFileOf(scratch / "rootOnly/store.reg", "[Software]\n", 0);
  platform::MakeLinkOf(scratch / "rootOnly/store.reg", user + "/Novaliths.reg", kPlayer);
  const std::string isADirectory = std::strerror(EISDIR);
  const std::string share = "; " + home + "/share is a link to " + disk;
  const std::string vyre = "; " + user + "/Vyre is a link to " + scratch / "disk2";
  const std::string store = user + "/Novaliths.reg";
  const std::string storeLink =
      store + " is a link to " + scratch / "rootOnly/store.reg" + ", which leads where this account may not go";
  char profile[8] = {};
  const std::vector<platform::SaidRow> rows = {
      {"a read of a file that is a folder", [] { return Read("Settings.ini"); },
       user + "/Settings.ini: " + isADirectory + share},
      {"its save", [] { return Saved("Settings.ini"); }, isADirectory + share},
      {"a read below a second link", [] { return Read("Vyre/GUI.TXT"); },
       user + "/Vyre/GUI.TXT: " + isADirectory + vyre},
      {"its save", [] { return Saved("Vyre/GUI.TXT"); }, isADirectory + vyre},
      {"a read of the store, a link into a folder the account may not enter",
       [&] { return StoreSaid([&] { platform::RegistryRead(kGameKey, "Profile", profile, sizeof profile); }); },
       "Registry store '" + store + "' cannot be read: " + storeLink +
           "; its values are ignored and the file is kept as it is"},
      {"its save",
       [] {
         return StoreSaid(
             [] { platform::RegistryWrite(kGameKey, "Profile", platform::RegistryValueType::Text, "amy", 3); });
       },
       "Registry store '" + store + "' was not saved: " + storeLink},
  };
  for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
    SCOPED_TRACE(account == nullptr ? "root's run" : "the player's run");
    const platform::ChildEnd end = platform::RunSaidRows(user, account, rows, store);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
  }
  EXPECT_EQ(platform::NamesIn(scratch / "rootOnly"), std::vector<std::string>{"store.reg"});
}

// A link on the way to a folder the account may enter but not write in, or
// to one it may not look into, is named with where it leads wherever the
// line names a path that went through it: the link is what the player can
// mend. A folder that cannot be taken is said once, at the take: the reads
// and the saves there add no line, and no line claims a file nothing saw.
// Root's run in the player's home says what the player's own run says, but
// where the link leads to another account's folder (see above).
TEST(PlayersLines, ALinkOnTheWayIsNamedWithWhereItLeads) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make folders of other accounts'";
  constexpr uid_t kPlayer2 = 4244;
  platform::ScopedTempFolder scratch("vyre-link-on-the-way");
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const std::string home = scratch / "home";
  platform::MakeFolderOf(home, kPlayer);
  platform::MakeFolderOf(scratch / "player2", kPlayer2, 0711);
  platform::MakeFolderOf(scratch / "player2/cfg", kPlayer2);
  platform::MakeFolderOf(scratch / "rootOnlyEmpty", 0, 0700);
  platform::MakeFolderOf(home + "/cfg", kPlayer);
  platform::MakeFolderOf(home + "/data", kPlayer);
  platform::MakeLinkOf(scratch / "player2", home + "/data/Novaliths", kPlayer);
  platform::MakeLinkOf(scratch / "player2/cfg", home + "/cfglink", kPlayer);
  platform::MakeLinkOf(scratch / "rootOnlyEmpty", home + "/cfg/Velk Software Studio", kPlayer);
  const std::string storeNotSaved = "; the registry store will not be saved this run.\n";
  const std::string store = "The registry store's folder " + home;
  const std::string othersLink = " is a link of another account's to what is not that account's, which is not followed";
  const struct {
    const char* what;
    const char* data;    // XDG_DATA_HOME below the home: the user folder is its Novaliths
    const char* config;  // XDG_CONFIG_HOME below the home
    std::string report;  // what the take reported
    std::string terminal;
    std::string rootsReport;  // what root's run says of it (see above)
    std::string rootsTerminal;
  } rows[] = {
      {"the user folder the player's link to player2's folder it may enter but not write in", "data", "cfg/own",
       "not held: Novaliths.lock cannot be made: Permission denied; " + home + "/data/Novaliths is a link to " +
           scratch / "player2" + "\n",
       "", "not held: " + home + "/data/Novaliths" + othersLink + "\n", ""},
      {"the configuration folder the player's link to player2's folder it may not write in", "own", "cfglink", "",
       store + "/cfglink/Velk Software Studio cannot be used (cannot make the folder " + home +
           "/cfglink/Velk Software Studio: Permission denied; " + home + "/cfglink is a link to " +
           scratch / "player2/cfg" + ")" + storeNotSaved,
       "",
       store + "/cfglink/Velk Software Studio cannot be used (" + home + "/cfglink" + othersLink + ")" + storeNotSaved},
      {"the store's folder the player's link to an empty folder only root may enter", "own", "cfg", "",
       store + "/cfg/Velk Software Studio cannot be used (" + home + "/cfg/Velk Software Studio is a link to " +
           scratch / "rootOnlyEmpty" + ", which leads where this account may not go)" + storeNotSaved,
       "",
       store + "/cfg/Velk Software Studio cannot be used (" + home + "/cfg/Velk Software Studio" + othersLink + ")" +
           storeNotSaved},
  };
  for (const auto& row : rows) {
    for (const uid_t* account : {static_cast<const uid_t*>(nullptr), &kPlayer}) {
      SCOPED_TRACE(std::string(row.what) + (account == nullptr ? ", root's run" : ", the player's run"));
      platform::ChildOptions options;
      options.account = account;
      options.captureTerminal = true;
      const platform::ChildEnd end = platform::RunInChild(
          [&](std::string& report) {
            unsetenv("VYRE_REGISTRY");
            unsetenv("VYRE_USER_DIR");
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/" + row.data).c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/" + row.config).c_str(), 1);
            platform::UserFolderLock lock;
            platform::TakeAsNamed(lock, report);
            char profile[8] = {};
            platform::RegistryRead("Software\\Velk Software Studio\\Novaliths", "Profile", profile, sizeof profile);
            platform::RegistryWrite("Software\\Velk Software Studio\\Novaliths", "Profile",
                                    platform::RegistryValueType::Text, "amy", 3);
            return 0;
          },
          options);
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, account == nullptr ? row.rootsReport : row.report);
      EXPECT_EQ(end.terminal, account == nullptr ? row.rootsTerminal : row.terminal);
    }
  }
  EXPECT_FALSE(platform::PathExists(home + "/cfg/own")) << "a run kept out of the user folder made the store's folder";
  EXPECT_EQ(platform::NamesIn(scratch / "player2"), std::vector<std::string>{"cfg"});
  EXPECT_EQ(platform::NamesIn(scratch / "player2/cfg"), std::vector<std::string>{});
  EXPECT_EQ(platform::NamesIn(scratch / "rootOnlyEmpty"), std::vector<std::string>{});
}

}  // namespace
