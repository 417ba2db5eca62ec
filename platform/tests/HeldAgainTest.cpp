// What a copy of the program held earlier in the run is its own when it
// comes back. A folder it guards (the user folder, or the registry store's
// folder) or its lock file, moved away by the player at the menu and moved
// back in the very moment the copy makes it again, is held again: the
// terminal says the folder is back in its place, never that another copy
// may use it, and every save goes on in it, as the player's where a run as
// root plays in the player's folder.

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/LockFileLocks.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"
#include "platform/tests/support/WithPlace.h"

namespace {

using platform::ReadWhole;

// The player's move back, as it lands at an open of the name the copy
// looks for: the look that finds nothing (the check's, then the one the
// making of the folder again begins with), or the open after the making,
// over what was just made.
struct MoveBack {
  std::string name;              // the name the copy opens
  std::string away;              // where the player moved it
  std::string back;              // its path
  int atOpen = 0;                // the open of the name, counted from 1, it lands at
  bool beforeTheAnswer = false;  // before the system answers that open; else right after
};
MoveBack gMoveBack;
int gOpensOfTheName = 0;

int OpenAsThePlayerMovesBack(int folder, const char* name, int flags) {
  const bool now = gMoveBack.name == name && ++gOpensOfTheName == gMoveBack.atOpen;
  const auto moveBack = [] {
    if (rename(gMoveBack.away.c_str(), gMoveBack.back.c_str()) != 0) std::abort();
  };
  if (now && gMoveBack.beforeTheAnswer) moveBack();
  const int fd = openat(folder, name, flags);
  const int error = errno;
  if (now && !gMoveBack.beforeTheAnswer) moveBack();
  errno = error;
  return fd;
}

constexpr const char* kStoreKey = "Software\\Velk Software Studio\\Novaliths";

bool SaveStore(const std::string& bytes) {
  return platform::RegistryWrite(kStoreKey, "Value", platform::RegistryValueType::Text, bytes.data(),
                                 static_cast<uint32_t>(bytes.size()));
}

// The user folder (its settings saved), or the registry store's folder (the
// store saved), moved away at the menu; or the user folder's lock file. The
// copy's next two saves find nothing at its path, make it again, and meet
// the player's move back as they do.
TEST(HeldAgain, WhatTheCopyHeldMovedBackAsItIsMadeAgainIsItsOwn) {
  const struct Row {
    const char* what;
    bool store;     // the registry store's folder, apart from the user folder
    bool lockFile;  // the user folder's lock file, rather than a folder
    int atOpen;     // see MoveBack
    bool beforeTheAnswer;
  } rows[] = {
      {"the user folder, at the look that begins its making", false, false, 2, false},
      {"the user folder, over the one just made", false, false, 3, true},
      {"the store's folder, at the look that begins its making", true, false, 2, false},
      {"the store's folder, over the one just made", true, false, 3, true},
      {"the lock file, at the look before its making", false, true, 1, false},
      {"the lock file, over the one made in its place", false, true, 2, true},
  };
  // As the player's own run, and as root's in the player's folder.
  for (const bool asRoot : {false, true}) {
    if (asRoot && geteuid() != 0) {
      std::printf("A run as root in the player's folder is not tried: it needs root.\n");
      continue;
    }
    int number = 0;
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (asRoot ? ", root in the player's folder" : ""));
      platform::ScopedTempFolder scratch("vyre-held-again");
      ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
      const uid_t player = asRoot ? platform::kOrdinaryAccount : geteuid();
      const std::string place = scratch / ("place" + std::to_string(++number));
      platform::MakeFolderOf(place, player);
      const std::string user = place + "/user";
      const std::string store = place + "/store";
      const std::string moved = row.lockFile ? user + "/" + platform::UserFolderLock::kFileName
                                : row.store  ? store
                                             : user;
      gMoveBack = {row.lockFile ? platform::UserFolderLock::kFileName
                   : row.store  ? "store"
                                : "user",
                   moved + ".away", moved, row.atOpen, row.beforeTheAnswer};
      gOpensOfTheName = 0;
      platform::ChildOptions options;
      options.captureTerminal = true;
      const platform::ChildEnd end = platform::RunInChild(
          [&](std::string& report) {
            platform::TakenUserFolder taken(user, report, row.store ? store + "/Novaliths.reg" : "");
            const auto save = [&](const std::string& bytes) {
              return row.store ? SaveStore(bytes) : platform::SaveSettings(bytes);
            };
            if (!save("before")) report += "the first save failed\n";
            if (rename(moved.c_str(), (moved + ".away").c_str()) != 0) report += "not moved away\n";
            const platform::FileAnswers answers = {.openFolder = OpenAsThePlayerMovesBack};
            platform::SetFileAnswers(&answers);
            for (const char* bytes : {"after", "again"}) {
              if (!save(bytes)) report += std::string("not saved: ") + bytes + "\n";
            }
            platform::SetFileAnswers(nullptr);
            if (gOpensOfTheName < row.atOpen) report += "not moved back\n";
            const std::string lockFile = user + "/" + platform::UserFolderLock::kFileName;
            if (!platform::Locked(lockFile, platform::LockKind::Flock) ||
                !platform::Locked(lockFile, platform::LockKind::Record))
              report += "its lock file is not held\n";
            return 0;
          },
          options);
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
      EXPECT_EQ(end.terminal, row.lockFile ? ""
                              : row.store  ? platform::PutBackLine(store, platform::kStoreFolderLines)
                                           : platform::PutBackLine(user));
      const std::string stored = ReadWhole(store + "/Novaliths.reg");
      if (row.store) {
        EXPECT_NE(stored.find("Value=s:again"), std::string::npos) << stored;
      } else {
        EXPECT_EQ(ReadWhole(user + "/Settings.ini"), "again");
      }
      EXPECT_EQ(platform::NotOwnedBy(place, player), "");
    }
  }
}

// What the copy held before and the player moves: the user folder, or its
// lock file. Each move takes it away to a name of its own and saves, which
// takes another in its place (the folder made again, said on the terminal;
// the lock file made and taken again, said nothing of).
struct Moved {
  const char* what;
  bool lockFile;
};
constexpr Moved kTheFolder{"the user folder", false};
constexpr Moved kTheLockFile{"its lock file", true};

// Where a move takes what the copy held as the number-th (from 0, the one
// the take found) in the scratch folder.
std::string AwayAt(const std::string& scratch, int number) { return scratch + "/away" + std::to_string(number); }

// The folders and lock files a copy held before are kept, with their
// locks, while the player may put them back: the sixteen it held last of
// each. The oldest of those put back is held again, as any; one older was
// let go of, and another copy may have come in since: a folder is then
// another folder, a lock file another copy's, and the saves end. A lock
// file put back and held again leaves its place among them to the one held
// in its place: the oldest of the sixteen is still kept.
TEST(HeldAgain, TheSixteenLastHeldBeforeAreTheCopysOwnAndNoOlder) {
  const struct Row {
    const char* what;
    const Moved& moved;
    int moves;  // each moves the one at its path away and saves
    // Then each of these is put back in turn, and saved: the one held as
    // this number-th (from 0, the one the take found).
    std::vector<int> putBack;
    bool saved;        // the last save
    std::string said;  // what the terminal says after the moves; "@" for the user folder
  } rows[] = {
      {"the sixteenth held before", kTheFolder, 17, {1}, true, platform::PutBackLine("@")},
      {"the seventeenth held before",
       kTheFolder,
       17,
       {0},
       false,
       platform::SavesEndLine("@", "was replaced by another folder")},
      {"the sixteenth held before", kTheLockFile, 17, {1}, true, ""},
      {"the seventeenth held before",
       kTheLockFile,
       17,
       {0},
       false,
       platform::SavesEndLine("@", "may be in use by another copy (Novaliths.lock was replaced by a file)")},
      {"the last of sixteen held before, then the first", kTheLockFile, 16, {15, 0}, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.moved.what) + ": " + row.what + " put back");
    platform::ScopedTempFolder scratch("vyre-held-before");
    const std::string user = scratch / "user";
    const std::string moving = row.moved.lockFile ? user + "/" + platform::UserFolderLock::kFileName : user;
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
      if (!platform::SaveSettings("first")) report += "the first save failed\n";
      const auto moveAway = [&](int number) {
        if (rename(moving.c_str(), AwayAt(scratch.Path(), number).c_str()) != 0) report += "not moved away\n";
      };
      for (int move = 0; move < row.moves; ++move) {
        moveAway(move);
        if (!platform::SaveSettings("moved")) report += "a save after a move failed\n";
      }
      int atThePath = row.moves;  // the one the last move's save took
      bool saved = false;
      for (const int number : row.putBack) {
        moveAway(atThePath);
        if (rename(AwayAt(scratch.Path(), number).c_str(), moving.c_str()) != 0) report += "not put back\n";
        atThePath = number;
        saved = platform::SaveSettings("put back");
      }
      if (saved != row.saved) report += saved ? "saved\n" : "not saved\n";
      if (row.saved && !platform::Locked(user + "/" + platform::UserFolderLock::kFileName, platform::LockKind::Flock))
        report += "its lock file is not held\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    std::string said;
    for (int move = 0; move < row.moves && !row.moved.lockFile; ++move) said += platform::MadeAgainLine(user);
    EXPECT_EQ(end.terminal, said + platform::WithPlace(row.said, user));
  }
}

// Moved away again and again (a player's script), what the copy held
// before stays open only up to the bound: the copy's open descriptors grow
// with each of the first sixteen moves and not with any after, however many
// follow. A lock file is removed, and kept open all the same (a copy that
// opened it just before meets this one there); a folder is moved away, as a
// folder removed on a local disk is let go of at once.
TEST(HeldAgain, WhatWasHeldBeforeKeepsNoMoreThanSixteenOpen) {
  constexpr int kMoves = 40;
  constexpr int kBound = 16;
  for (const Moved& moved : {kTheFolder, kTheLockFile}) {
    SCOPED_TRACE(moved.what);
    platform::ScopedTempFolder scratch("vyre-held-before-bound");
    const std::string user = scratch / "user";
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user, [&](std::string& report) {
      const auto open = [] { return platform::NamesIn("/proc/self/fd").size(); };
      if (!platform::SaveSettings("first")) report += "the first save failed\n";
      std::vector<size_t> counts = {open()};
      for (int move = 0; move < kMoves; ++move) {
        const bool gone = moved.lockFile ? unlink((user + "/" + platform::UserFolderLock::kFileName).c_str()) == 0
                                         : rename(user.c_str(), AwayAt(scratch.Path(), move).c_str()) == 0;
        if (!gone || !platform::SaveSettings("moved")) report += "a move or its save failed\n";
        counts.push_back(open());
      }
      for (int move = 1; move <= kMoves && report.empty(); ++move) {
        const bool grew = counts[move] > counts[move - 1];
        if (grew != (move <= kBound))
          report = std::string(grew ? "grew" : "did not grow") + " at move " + std::to_string(move) +
                   "; descriptors open after each move: " + testing::PrintToString(counts) + "\n";
      }
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
  }
}

}  // namespace
