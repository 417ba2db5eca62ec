// The registry store's folder as one copy of the program holds it beside
// its user folder, and as copies of other user folders share it: one copy's
// two folders are never strangers to each other, no copy's start takes
// another's save in progress for a killed one's leftovers, and no save
// drops a value the store held, whatever becomes of the folder or whoever
// else saves meanwhile.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/TwoFoldersHome.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

constexpr const char* kAppKey = "Software\\Velk Software Studio\\Novaliths";

bool SaveProfile(const char* name) {
  return platform::RegistryWrite(kAppKey, "Profile", platform::RegistryValueType::Text, name,
                                 static_cast<uint32_t>(std::char_traits<char>::length(name) + 1));
}

using platform::ReadWhole;

// Saves a value of the game's key, as the program does.
bool SaveValue(const char* name, const char* text) {
  return platform::RegistryWrite(kAppKey, name, platform::RegistryValueType::Text, text,
                                 static_cast<uint32_t>(std::char_traits<char>::length(text)));
}

// The store as the player had it before a run: one value of its own.
constexpr const char* kPlayersStore =
    "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nKept=s:yes\n; end of store\n";

// What the store file holds of the values expected; a line each that it lacks.
std::string Lacks(const std::string& store, std::initializer_list<const char*> values) {
  const std::string held = ReadWhole(store);
  std::string lacking;
  for (const char* value : values)
    if (held.find(std::string("\n") + value + "\n") == std::string::npos) lacking += std::string(value) + "\n";
  return lacking.empty() ? lacking : lacking + "in:\n" + held;
}

// The user folder and the store's folder laid out as one: the store's
// folder a link to the user folder, or the user folder inside the store's
// folder. The folder a row removes at the menu is made again by the next
// save of the settings, which is this copy's own: the store's next save
// goes into it, told as made again, never as another copy's or as a
// replacement. So is the user folder held, where a link to it is put at the
// store folder's path.
TEST(StoreFolder, OneCopysTwoFoldersAreEachOthersOwn) {
  const struct {
    const char* what;
    const char* data;     // XDG_DATA_HOME below the home; the user folder is its Novaliths
    const char* linked;   // the store's folder, below the home, is a link to this folder below it; null: none
    const char* removed;  // below the home, at the menu; null: the store's folder is linked to the user folder then
  } rows[] = {
      {"the store's folder a link to the user folder", "data", "data/Novaliths", "data/Novaliths"},
      {"the user folder inside the store's folder", ".config/Velk Software Studio/data", nullptr,
       ".config/Velk Software Studio"},
      {"the store's folder replaced by a link to the user folder", "data", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-one-copys-folders");
    const std::string home = scratch / "home";
    const std::string user = home + "/" + row.data + "/Novaliths";
    const std::string store = home + "/.config/Velk Software Studio";
    ASSERT_TRUE(platform::MakeFolder(home) && platform::MakeFolder(home + "/.config"));
    if (row.linked != nullptr) {
      ASSERT_TRUE(platform::MakeFolder(home + "/data") && platform::MakeFolder(home + "/" + row.linked));
      ASSERT_EQ(symlink((home + "/" + row.linked).c_str(), store.c_str()), 0);
    }
    platform::ChildOptions options;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          for (const char* name : {"VYRE_USER_DIR", "VYRE_REGISTRY", "XDG_CONFIG_HOME"}) unsetenv(name);
          setenv("HOME", home.c_str(), 1);
          setenv("XDG_DATA_HOME", (home + "/" + row.data).c_str(), 1);
          platform::UserFolderLock lock;
          platform::TakeAsNamed(lock, report);
          if (!SaveProfile("amy") || !platform::SaveSettings("first")) report += "the first saves failed\n";
          const bool changed = row.removed != nullptr ? platform::RemoveTree(home + "/" + row.removed)
                                                      : rename(store.c_str(), (store + ".old").c_str()) == 0 &&
                                                            symlink(user.c_str(), store.c_str()) == 0;
          if (!changed) report += "not changed at the menu\n";
          if (!platform::SaveSettings("second")) report += "the settings were not saved again\n";
          if (!SaveProfile("bob")) report += "the store was not saved again\n";
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, (row.removed != nullptr ? platform::MadeAgainLine(user) : "") +
                                platform::MadeAgainLine(store, platform::kStoreFolderLines));
    EXPECT_NE(ReadWhole(store + "/Novaliths.reg").find("bob"), std::string::npos);
    EXPECT_EQ(ReadWhole(user + "/Settings.ini"), "second");
  }
}

// What one of a copy's two takes holds or made is the other's own only as
// one account, and only that: a folder the user folder's take merely walked
// through, put at the store's path, is another folder; so is the player's
// user folder at the path of root's own store (a run as root in the
// player's home), which root's store never writes in. A folder the store's
// take held before it took the user folder as its own stays held, and is
// taken back when it is put back. A value a run kept out of its store
// could not save is its own still.
TEST(StoreFolder, OnlyWhatTheOtherTakeMadeOrHoldsAsOneAccountIsItsOwn) {
  using Paths = platform::TwoFoldersHome;
  const struct {
    const char* what;
    bool asRoot;  // root runs in a player's home, with its own store
    std::function<void(const Paths&)> change;
    std::function<std::string(const Paths&)> said;
  } rows[] = {
      {"a link to a folder the user folder's take walked through", false,
       [](const Paths& at) { ASSERT_EQ(symlink((at.home + "/data").c_str(), at.store.c_str()), 0); },
       [](const Paths& at) {
         return platform::SavesEndLine(at.store, "was replaced by a link to " + at.home + "/data",
                                       platform::kStoreFolderLines);
       }},
      {"a link to the user folder, then its own folder put back", false,
       [](const Paths& at) {
         ASSERT_EQ(symlink(at.user.c_str(), at.store.c_str()), 0);
         ASSERT_TRUE(SaveProfile("carl"));
         ASSERT_EQ(unlink(at.store.c_str()), 0);
         ASSERT_EQ(rename((at.store + ".old").c_str(), at.store.c_str()), 0);
       },
       [](const Paths& at) {
         return platform::MadeAgainLine(at.store, platform::kStoreFolderLines) +
                platform::PutBackLine(at.store, platform::kStoreFolderLines);
       }},
      {"a link to the user folder held before it was moved away and made again", false,
       [](const Paths& at) {
         ASSERT_EQ(rename(at.user.c_str(), (at.user + ".old").c_str()), 0);
         ASSERT_TRUE(platform::SaveSettings("again"));
         ASSERT_EQ(symlink((at.user + ".old").c_str(), at.store.c_str()), 0);
       },
       [](const Paths& at) {
         return platform::MadeAgainLine(at.user) + platform::MadeAgainLine(at.store, platform::kStoreFolderLines);
       }},
      {"root's store's folder, a link to the player's user folder", true,
       [](const Paths& at) { ASSERT_EQ(symlink(at.user.c_str(), at.store.c_str()), 0); },
       [](const Paths& at) {
         return platform::SavesEndLine(at.store, "was replaced by a link to " + at.user, platform::kStoreFolderLines);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.asRoot && geteuid() != 0) {
      std::printf("\"%s\" is not tried: it needs root.\n", row.what);
      continue;
    }
    platform::ScopedTempFolder scratch("vyre-other-takes-own");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    const uid_t player = row.asRoot ? platform::kOrdinaryAccount : geteuid();
    const Paths at = platform::MakeTwoFoldersHome(scratch.Path(), player, row.asRoot);
    const platform::ChildEnd end = platform::RunInChildStartedInTheHome(at, [&](std::string& report) {
      if (!SaveProfile("amy") || !platform::SaveSettings("first")) report += "the first saves failed\n";
      if (rename(at.store.c_str(), (at.store + ".old").c_str()) != 0) report += "not moved away\n";
      row.change(at);
      SaveProfile("bob");
      // Saved or not, a value is the run's, one set once it keeps out too.
      SaveProfile("dora");
      char profile[8] = {};
      platform::RegistryRead(kAppKey, "Profile", profile, sizeof profile);
      if (std::string(profile) != "dora") report += "the run reads its profile as " + std::string(profile) + "\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, row.said(at));
    EXPECT_EQ(ReadWhole(at.home + "/data/Novaliths.reg"), "");
    EXPECT_EQ(ReadWhole(at.user + "/Novaliths.reg").find("bob"), std::string::npos);
    EXPECT_EQ(platform::RootsInOthersFolders(at.home), "");
  }
}

// Copies of two user folders share one store's folder. The second one's
// start, which clears what saves killed mid-way left there, clears only
// what no save holds: the first one's save in progress, its bytes written,
// is not touched and lands whole; a killed save's leftover goes. One that
// holds no byte yet may be a save's that has not locked it: it stays.
std::string gSecondsStart;  // the second copy's user folder, started as the first one writes
std::vector<std::string> gClearedByTheSecond;

TEST(StoreFolder, ACopysStartClearsOnlyTemporariesNoSaveHolds) {
  platform::ScopedTempFolder scratch("vyre-shared-store");
  const std::string shared = scratch / "shared";
  ASSERT_TRUE(platform::MakeFolder(shared));
  const std::string store = shared + "/Novaliths.reg";
  std::ofstream(store + ".tmpKiLLed") << "a killed save's";
  std::ofstream(store + ".tmpNoByte");
  gSecondsStart = scratch / "second";
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(
      scratch / "first",
      [&](std::string& report) {
        const platform::FileAnswers secondStarts = {.writeBytes = [](int fd, const void* bytes, size_t count) {
          const ssize_t written = write(fd, bytes, count);
          if (!gSecondsStart.empty()) {
            const std::string second = std::exchange(gSecondsStart, std::string());
            const platform::ChildEnd cleared = platform::RunInChildThatTookTheFolder(second, [](std::string& said) {
              said = std::to_string(platform::RemoveStaleTemporaries(platform::RegistryStoreIsAt().file));
              return 0;
            });
            gClearedByTheSecond = {cleared.ended, cleared.report, cleared.terminal};
          }
          return written;
        }};
        platform::SetFileAnswers(&secondStarts);
        if (!SaveProfile("amy")) report += "the first copy's save failed\n";
        platform::SetFileAnswers(nullptr);
        if (gClearedByTheSecond != std::vector<std::string>{"exit 0", "1", ""})
          report += "the second copy's start: " + testing::PrintToString(gClearedByTheSecond) + "\n";
        return 0;
      },
      store);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, "");
  EXPECT_NE(ReadWhole(store).find("amy"), std::string::npos);
  EXPECT_EQ(platform::NamesIn(shared), (std::vector<std::string>{"Novaliths.reg", "Novaliths.reg.tmpNoByte"}));
}

// A save whose temporary another holds the lock of as it is made (a copy's
// start that looks whether a save holds it, stalled on a busy machine) never
// writes it unlocked, so a start that clears the leftovers of killed saves
// in the shared folder never takes it for one. Where the file system makes a
// file without a name, the save's temporary has none until it is whole, and
// locked: a start in the moment before its rename leaves it, and the save
// lands. Where it does not, the save that cannot have its temporary's lock
// says so, and loses nothing: the store stays as it was, and no temporary is
// left.
std::optional<platform::HoldingChild> gLockHolder;  // holds the lock of the save's temporary as it is made
bool gNamedOnly = false;                            // the file system makes no file without a name

TEST(StoreFolder, ATemporaryIsNeverWrittenWithoutItsLock) {
  for (const bool namedOnly : {false, true}) {
    SCOPED_TRACE(namedOnly ? "a file system that makes no file without a name" : "a local disk");
    platform::ScopedTempFolder scratch("vyre-temporary-lock");
    const std::string shared = scratch / "shared";
    ASSERT_TRUE(platform::MakeFolder(shared));
    const std::string store = shared + "/Novaliths.reg";
    std::ofstream(store) << "; the store as it was\n";
    std::ofstream(store + ".tmpKiLLed") << "a killed save's";
    gSecondsStart = scratch / "second";
    gClearedByTheSecond.clear();
    gNamedOnly = namedOnly;
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(
        scratch / "first",
        [&](std::string& report) {
          const platform::FileAnswers held = {
              .makeFile =
                  [](int folder, const char* name, int flags, mode_t mode) {
                    if ((flags & O_TMPFILE) == O_TMPFILE && gNamedOnly) {
                      errno = EOPNOTSUPP;
                      return -1;
                    }
                    const int fd = openat(folder, name, flags, mode);
                    if (fd >= 0 && std::strstr(name, ".tmp") != nullptr) {
                      gLockHolder.emplace([folder, name] {
                        const int made = openat(folder, name, O_RDWR | O_CLOEXEC);
                        return made >= 0 && flock(made, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
                      });
                    }
                    return fd;
                  },
              .rename =
                  [](int folder, const char* from, const char* to) {
                    if (!gSecondsStart.empty()) {
                      const std::string second = std::exchange(gSecondsStart, std::string());
                      const platform::ChildEnd cleared =
                          platform::RunInChildThatTookTheFolder(second, [](std::string& said) {
                            said = std::to_string(platform::RemoveStaleTemporaries(platform::RegistryStoreIsAt().file));
                            return 0;
                          });
                      gClearedByTheSecond = {cleared.ended, cleared.report, cleared.terminal};
                    }
                    return renameat(folder, from, folder, to) == 0 ? 0 : errno;
                  }};
          platform::SetFileAnswers(&held);
          const bool saved = platform::RegistryWrite(kAppKey, "Profile", platform::RegistryValueType::Text, "amy", 4);
          platform::SetFileAnswers(nullptr);
          gLockHolder.reset();
          if (saved == gNamedOnly) report += saved ? "saved\n" : "not saved\n";
          if (!gNamedOnly && gClearedByTheSecond != std::vector<std::string>{"exit 0", "1", ""})
            report += "the second copy's start: " + testing::PrintToString(gClearedByTheSecond) + "\n";
          return 0;
        },
        store);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    if (namedOnly) {
      EXPECT_EQ(end.terminal, "Registry store '" + store +
                                  "' was not saved: its temporary file could not be locked: Resource temporarily "
                                  "unavailable\n");
      EXPECT_EQ(ReadWhole(store), "; the store as it was\n");
      EXPECT_EQ(platform::NamesIn(shared), (std::vector<std::string>{"Novaliths.reg", "Novaliths.reg.tmpKiLLed"}));
    } else {
      EXPECT_EQ(end.terminal, "");
      EXPECT_NE(ReadWhole(store).find("amy"), std::string::npos);
      EXPECT_EQ(platform::NamesIn(shared), std::vector<std::string>{"Novaliths.reg"});
    }
  }
}

// A store save whose folder the player moves away at each try's rename
// fails; the player then puts the first folder back over the one made
// again, or leaves it away. The next save reads the store in the folder it
// writes in: the player's value stays where it stood, and the value of the
// failed save goes with the next save, as the player's own run and as
// root's in the player's home.
std::string gMovedAtRename;  // the folder moved away at the renames of the store's temporary
int gMovesAway = 0;

TEST(StoreFolder, ASaveThatFailedAtEachTryLeavesTheNextSavesEveryValue) {
  for (const bool asRoot : {false, true}) {
    for (const bool putBack : {true, false}) {
      SCOPED_TRACE(std::string(asRoot ? "root's run in the player's home" : "the player's own run") +
                   (putBack ? ", the first folder put back" : ", the folder made again kept"));
      if (asRoot && geteuid() != 0) {
        std::printf("root's run is not tried: it needs root.\n");
        continue;
      }
      platform::ScopedTempFolder scratch("vyre-store-each-try");
      ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
      const uid_t player = asRoot ? platform::kOrdinaryAccount : geteuid();
      const platform::TwoFoldersHome at = platform::MakeTwoFoldersHome(scratch.Path(), player, false);
      const std::string& folder = at.store;
      platform::MakeFolderOf(folder, player);
      platform::WriteFileOf(folder + "/Novaliths.reg", kPlayersStore, player);
      gMovedAtRename = folder;
      gMovesAway = 0;
      const platform::ChildEnd end = platform::RunInChildStartedInTheHome(at, [&](std::string& report) {
        const platform::FileAnswers movesAway = {.rename = [](int at, const char* from, const char* to) {
          const std::string away = gMovedAtRename + ".away" + std::to_string(gMovesAway + 1);
          if (gMovesAway < 3 && std::strncmp(from, "Novaliths.reg.tmp", 17) == 0 &&
              rename(gMovedAtRename.c_str(), away.c_str()) == 0)
            ++gMovesAway;
          return renameat(at, from, at, to) == 0 ? 0 : errno;
        }};
        platform::SetFileAnswers(&movesAway);
        if (SaveProfile("bob")) report += "saved at a try\n";
        platform::SetFileAnswers(nullptr);
        if (putBack && rename((gMovedAtRename + ".away1").c_str(), gMovedAtRename.c_str()) != 0)
          report += "not put back\n";
        const int32_t width = 1024;
        if (!platform::RegistryWrite(std::string(kAppKey) + "\\Display", "Width", platform::RegistryValueType::Binary,
                                     &width, sizeof width))
          report += "the exit's save failed\n";
        return 0;
      });
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
      const std::string madeAgain = platform::MadeAgainLine(folder, platform::kStoreFolderLines);
      EXPECT_EQ(end.terminal, madeAgain + madeAgain + madeAgain + "Registry store '" + folder +
                                  "/Novaliths.reg' was not saved: its folder was removed or moved away during each "
                                  "try to save the file\n" +
                                  (putBack ? platform::PutBackLine(folder, platform::kStoreFolderLines) : ""));
      EXPECT_EQ(Lacks(folder + "/Novaliths.reg", {"Profile=s:bob", "Width=b:00040000"}), "");
      EXPECT_EQ(Lacks((putBack ? folder : folder + ".away1") + "/Novaliths.reg", {"Kept=s:yes"}), "");
      EXPECT_EQ(platform::RootsInOthersFolders(at.home), "");
    }
  }
}

// Copies of two user folders share the store's folder. As the first saves
// a value, between its read of the store and its rename, the second saves
// two: they wait for the first's to end, and every value of both stays.
int gSecondGo = -1;    // the second copy saves once a byte comes here
int gSecondDone = -1;  // and answers here: 'y' where its saves went through

TEST(StoreFolder, TwoCopiesSavingOneStoreAtOnceKeepEveryValue) {
  platform::ScopedTempFolder scratch("vyre-store-two-copies");
  const std::string shared = scratch / "shared";
  ASSERT_TRUE(platform::MakeFolder(shared));
  const std::string store = shared + "/Novaliths.reg";
  std::ofstream(store) << kPlayersStore;
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) {
    alarm(60);  // never left behind
    char byte = 0;
    std::string report;
    if (read(go[0], &byte, 1) == 1) {
      platform::TakenUserFolder taken(scratch / "second", report, store);
      byte = report.empty() && SaveValue("Music", "7") && SaveValue("Sound", "5") ? 'y' : 'n';
    }
    _exit(write(done[1], &byte, 1) == 1 ? 0 : 1);
  }
  close(go[0]);
  close(done[1]);
  gSecondGo = go[1];
  gSecondDone = done[0];
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(
      scratch / "first",
      [&](std::string& report) {
        const platform::FileAnswers secondSaves = {.rename = [](int at, const char* from, const char* to) {
          // Half a second is time enough for two saves that do not wait.
          pollfd answer{gSecondDone, POLLIN, 0};
          const int go = std::exchange(gSecondGo, -1);
          if (go >= 0 && (write(go, "g", 1) != 1 || poll(&answer, 1, 500) < 0)) std::abort();
          return renameat(at, from, at, to) == 0 ? 0 : errno;
        }};
        platform::SetFileAnswers(&secondSaves);
        if (!SaveProfile("amy")) report += "the first copy's save failed\n";
        platform::SetFileAnswers(nullptr);
        return 0;
      },
      store);
  pollfd answer{gSecondDone, POLLIN, 0};
  char byte = 0;
  if (poll(&answer, 1, 30000) == 1 && read(gSecondDone, &byte, 1) != 1) byte = 0;
  kill(second, SIGKILL);
  waitpid(second, nullptr, 0);
  close(go[1]);
  close(done[0]);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, "");
  EXPECT_EQ(byte, 'y') << "the second copy's saves";
  EXPECT_EQ(Lacks(store, {"Kept=s:yes", "Profile=s:amy", "Music=s:7", "Sound=s:5"}), "");
}

// A store save locks the store's folder from its read to its rename where
// it can, and waits a while for another copy's lock there: a copy stopped
// mid-save holds it past two seconds, and the save fails, saying so; the
// value goes with the next save once the lock is let go. A folder its
// account may write in but not read holds no lock, and is saved in without.
TEST(StoreFolder, AStoreSaveWaitsAWhileForAnotherCopysLockOnItsFolder) {
  const struct {
    const char* what;
    mode_t mode;  // the store's folder's
    bool lockedByAnother;
    std::string said;  // after the store's path
  } rows[] = {
      {"another copy holds the folder's lock past two seconds", 0700, true,
       "' was not saved: another copy of the program kept its folder locked for over two seconds\n"},
      {"a folder its account may not read", 0300, false, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::ScopedTempFolder scratch("vyre-store-folder-lock");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    // As an ordinary account, whom permission bits stop, where the test is root.
    const uid_t* account = geteuid() == 0 ? &platform::kOrdinaryAccount : nullptr;
    const uid_t owner = account != nullptr ? *account : geteuid();
    const std::string shared = scratch / "shared";
    platform::MakeFolderOf(scratch / "user", owner);
    platform::MakeFolderOf(shared, owner, row.mode);
    const std::string store = shared + "/Novaliths.reg";
    platform::ChildOptions options;
    options.account = account;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          platform::TakenUserFolder taken(scratch / "user", report, store);
          std::optional<platform::HoldingChild> another;
          if (row.lockedByAnother)
            another.emplace([&shared] {
              const int folder = open(shared.c_str(), O_RDONLY | O_DIRECTORY);
              return folder >= 0 && flock(folder, LOCK_EX) == 0 ? 'y' : 'n';
            });
          if (another && another->Answer() != 'y') report += "the other copy's lock was not taken\n";
          if (SaveProfile("amy") == row.lockedByAnother) report += "the save went otherwise\n";
          if (another) another->Kill();
          if (!SaveValue("Music", "7")) report += "the next save failed\n";
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, row.said.empty() ? "" : "Registry store '" + store + row.said);
    EXPECT_EQ(Lacks(store, {"Profile=s:amy", "Music=s:7"}), "");
  }
}

}  // namespace
