// Every line about a player's file says what stands in its way, as the walk
// met it: the player's link by its path and where it leads, or the folder
// that may not be entered; a file is said to be there only where one was
// seen. A run as root in the player's folder, which works there as the
// player, says what the player's own run says, and learns nothing more of
// the folders the player may not enter: not even how a name there is
// spelled.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/SaidRows.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// A player the password database need not know.
constexpr uid_t kPlayer = 4243;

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
  const std::string mayNotGo = ", which leads where this account may not go";
  const std::vector<platform::SaidRow> rows = {
      {"a save through the player's link to a folder only root may enter, a file there",
       [] { return Saved("Vyre/GUI.TXT"); }, user + "/Vyre is a link to " + rootOnly + mayNotGo},
      {"a read there, as the start reads it", [] { return Read("Vyre/GUI.TXT"); },
       user + "/Vyre/GUI.TXT: " + user + "/Vyre is a link to " + rootOnly + mayNotGo},
      {"a save through the player's link to such a folder that is empty",
       [] { return Saved("Profiles/alice.profile"); }, user + "/Profiles is a link to " + empty + mayNotGo},
      {"a read there, as the start reads the store's profile", [] { return Read("Profiles/alice.profile"); },
       user + "/Profiles/alice.profile: " + user + "/Profiles is a link to " + empty + mayNotGo},
      {"the path a save is made at, which the folder root alone enters spells no name of",
       [] { return platform::UserWritePath("Vyre/GUI.TXT"); }, user + "/Vyre/GUI.TXT"},
      {"the user folder the player's link to a folder only root may enter", [&] { return Taken(home + "/linked"); },
       home + "/linked is a link to " + rootOnly + mayNotGo},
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
  EXPECT_EQ(platform::NamesIn(empty), std::vector<std::string>{});
}

}  // namespace
