// A save against its user folder changing while it goes on: at each of its
// steps the folder is removed, moved away, or swapped with another folder or
// a link to one. The save lands in the folder at the path (made again where
// nothing stands there) or nowhere, never in what was swapped in; the
// terminal says which once; no temporary is left behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/TempFolder.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PlayersFolder.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

using Outcome = platform::UserFolderLock::Outcome;

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The steps of a save, in order.
enum class Step { BeforeTheCheck, Temporary, Write, Rename, FolderSync };

// The change a row plays once, at its step.
Step gStep = Step::BeforeTheCheck;
std::function<void()> gChange;

void PlayAt(Step step) {
  if (step != gStep || !gChange) return;
  const std::function<void()> change = std::move(gChange);
  gChange = nullptr;
  change();
}

int MakeFileThere(int folder, const char* name, int flags, mode_t mode) {
  PlayAt(Step::Temporary);
  return openat(folder, name, flags, mode);
}

ssize_t WriteThere(int fd, const void* bytes, size_t count) {
  PlayAt(Step::Write);
  return write(fd, bytes, count);
}

int RenameThere(int folder, const char* from, const char* to) {
  PlayAt(Step::Rename);
  return renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

int SyncThere(int fd) {
  PlayAt(Step::FolderSync);
  return fsync(fd) == 0 ? 0 : errno;
}

// Every temporary of a save of the settings in the tree, by its path.
std::string TemporariesIn(const std::string& folder) {
  std::string found;
  std::istringstream tree(platform::TreeSnapshot(folder));
  for (std::string line; std::getline(tree, line);) {
    if (line.find("Settings.ini.tmp") != std::string::npos) found += line + "\n";
  }
  return found;
}

TEST(SaveWhileTheFolderChanges, ItLandsInTheFolderAtThePathOrNowhereAndNeverInAnother) {
  platform::ScopedTempFolder scratch("vyre-save-folder");
  enum class Change { Removed, MovedAway, AnotherFolderSwappedIn, ALinkSwappedIn };
  const struct {
    Step step;
    const char* name;
  } steps[] = {
      {Step::BeforeTheCheck, "before the check"},  {Step::Temporary, "as its temporary is made"},
      {Step::Write, "at its first write"},         {Step::Rename, "at its rename"},
      {Step::FolderSync, "at its folder's fsync"},
  };
  const struct {
    Change change;
    const char* name;
  } changes[] = {
      {Change::Removed, "removed"},
      {Change::MovedAway, "moved away"},
      {Change::AnotherFolderSwappedIn, "another folder swapped in"},
      {Change::ALinkSwappedIn, "a link to another folder swapped in"},
  };
  int number = 0;
  for (const auto& step : steps) {
    for (const auto& change : changes) {
      SCOPED_TRACE(std::string(change.name) + " " + step.name);
      const std::string place = scratch / ("place" + std::to_string(++number));
      const std::string folder = place + "/user";
      const std::string other = place + "/restored";
      ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
      platform::MakePlayersFolder(other);
      const std::string otherBefore = platform::TreeSnapshot(other);
      const bool swapped = change.change == Change::AnotherFolderSwappedIn || change.change == Change::ALinkSwappedIn;
      if (change.change == Change::ALinkSwappedIn) {
        ASSERT_EQ(symlink(other.c_str(), (place + "/link").c_str()), 0);
      }
      const std::function<void()> play = [&] {
        switch (change.change) {
          case Change::Removed:
            platform::RemoveTree(folder);
            break;
          case Change::MovedAway:
            rename(folder.c_str(), (place + "/user.old").c_str());
            break;
          case Change::AnotherFolderSwappedIn:
            renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
            break;
          case Change::ALinkSwappedIn:
            renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, (place + "/link").c_str(), RENAME_EXCHANGE);
            break;
        }
      };
      const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
        std::string reason;
        if (!platform::SaveSettings("before")) report += "the first save failed\n";
        const platform::FileAnswers answers = {
            .makeFile = MakeFileThere, .writeBytes = WriteThere, .rename = RenameThere, .syncFolder = SyncThere};
        platform::SetFileAnswers(&answers);
        gStep = step.step;
        gChange = play;
        if (step.step == Step::BeforeTheCheck) PlayAt(Step::BeforeTheCheck);
        const bool saved = platform::SaveSettings("after", &reason);
        if (gChange) report += "the change was never played\n";
        if (saved == swapped) report += std::string(saved ? "saved" : "not saved: " + reason) + "\n";
        if (!swapped && ReadWhole(folder + "/Settings.ini") != "after") report += "not in the folder at the path\n";
        if (swapped && reason != "the user folder was replaced by " +
                                     std::string(change.change == Change::ALinkSwappedIn ? "a link to " + other
                                                                                         : "another folder") +
                                     ", so nothing more is saved")
          report += "said: " + reason + "\n";
        return 0;
      });
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
      const std::string what = change.change == Change::ALinkSwappedIn ? "was replaced by a link to " + other
                                                                       : "was replaced by another folder";
      EXPECT_EQ(end.terminal, swapped ? platform::SavesEndLine(folder, what) : platform::MadeAgainLine(folder));
      // What was swapped in is the player's own, left byte for byte.
      if (swapped) {
        const std::string nowThere = change.change == Change::ALinkSwappedIn ? other : folder;
        std::string expected = otherBefore;
        for (size_t at = expected.find(other); at != std::string::npos; at = expected.find(other, at + nowThere.size()))
          expected.replace(at, other.size(), nowThere);
        EXPECT_EQ(platform::TreeSnapshot(nowThere), expected);
      }
      EXPECT_EQ(TemporariesIn(place), "") << "a temporary was left behind";
    }
  }
}

// A folder removed at every try of one save: the save gives up after its
// last try and says why; the terminal says each time that the folder was
// made again. The next save, left alone, goes into the folder made again.
TEST(SaveWhileTheFolderChanges, AFolderThatGoesAtEveryTryEndsThatSaveOnly) {
  platform::ScopedTempFolder scratch("vyre-save-every-try");
  const std::string folder = scratch / "user";
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
    const platform::FileAnswers answers = {.makeFile = [](int at, const char* name, int flags, mode_t mode) {
      platform::RemoveTree(std::getenv("VYRE_USER_DIR"));
      return openat(at, name, flags, mode);
    }};
    platform::SetFileAnswers(&answers);
    std::string reason;
    if (platform::SaveSettings("lost", &reason)) report += "saved while its folder went at every try\n";
    if (reason != "the user folder was removed or moved away during each try to save the file")
      report += "said: " + reason + "\n";
    platform::SetFileAnswers(nullptr);
    if (!platform::SaveSettings("kept", &reason)) report += "the next save failed: " + reason + "\n";
    if (ReadWhole(folder + "/Settings.ini") != "kept") report += "the next save is not there\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  const std::string madeAgain = platform::MadeAgainLine(folder);
  EXPECT_EQ(end.terminal, madeAgain + madeAgain + madeAgain);
}

}  // namespace
