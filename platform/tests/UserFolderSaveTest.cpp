// A save against its user folder, or a folder of its path in it, changing
// while it goes on: at each of its steps the folder is removed, moved away,
// or swapped with another folder or a link to one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/PlayersFolder.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

using Outcome = platform::UserFolderLock::Outcome;

using platform::ReadWhole;

// The steps of a save, in order: the check before it and the walk to its
// folder (between them, the moment after the check's own walk has opened
// each folder of the user folder's path), then its own.
enum class Step { BeforeTheCheck, BetweenTheCheckAndTheOpen, Temporary, Write, Rename, FolderSync };

// The change a row plays once, at its step.
Step gStep = Step::BeforeTheCheck;
std::function<void()> gChange;
// Folders opened since the row was set up, and how many the check opens.
int gOpens = 0;
int gOpensOfTheCheck = 0;

void PlayAt(Step step) {
  if (step != gStep || !gChange) return;
  const std::function<void()> change = std::move(gChange);
  gChange = nullptr;
  change();
}

int OpenFolderThere(int folder, const char* name, int flags) {
  if (++gOpens == gOpensOfTheCheck + 1) PlayAt(Step::BetweenTheCheckAndTheOpen);
  return openat(folder, name, flags);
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

// Every temporary of a save in the tree, by its path.
std::string TemporariesIn(const std::string& folder) {
  std::string found;
  std::istringstream tree(platform::TreeSnapshot(folder));
  for (std::string line; std::getline(tree, line);) {
    if (line.find(".tmp") != std::string::npos && line.find("tmpQwErTy") == std::string::npos) found += line + "\n";
  }
  return found;
}

// The folders of an absolute path below the root.
int FoldersOf(const std::string& path) {
  int folders = 0;
  for (size_t slash = 0; (slash = path.find('/', slash)) != std::string::npos; ++slash) ++folders;
  return folders;
}

// The user folder, or a folder of a file's path in it, or the registry
// store's folder, changes at a step of the file's save. A change of a
// guarded folder (the user folder, the store's): the save lands in the
// folder at its path (made again where nothing stands there) or nowhere,
// never in what was swapped in, and the terminal says which once. A change
// of a folder in the user folder: the save lands at its path, in what stands
// there then, and where the save had gone on in the folder that left, the
// terminal says that it is made once more. No temporary is left behind.
TEST(SaveWhileTheFolderChanges, ItLandsInTheFolderAtThePathOrNowhereAndNeverInAnother) {
  platform::ScopedTempFolder scratch("vyre-save-folder");
  enum class Change { Removed, MovedAway, AnotherFolderSwappedIn, ALinkSwappedIn };
  const struct {
    Step step;
    const char* name;
  } steps[] = {
      {Step::BeforeTheCheck, "before the check"},
      {Step::BetweenTheCheckAndTheOpen, "between the check and the open of its folder"},
      {Step::Temporary, "as its temporary is made"},
      {Step::Write, "at its first write"},
      {Step::Rename, "at its rename"},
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
  const struct {
    const char* file;      // saved, below the user folder, or in the store's folder
    const char* changing;  // the folder of its path that changes, below the user folder; "": the guarded folder
    bool store;            // the file is the registry store, in a folder of its own
  } saves[] = {{"Settings.ini", "", false},
               {"Vyre/GUI.TXT", "", false},
               {"Vyre/GUI.TXT", "Vyre", false},
               {"Novaliths.reg", "", true}};
  int number = 0;
  for (const auto& save : saves) {
    for (const auto& step : steps) {
      // A file in the user folder itself is saved without opening a folder;
      // the store's is played all the same, at the first look after the
      // check: the save works in the folder held, never by its path.
      if (step.step == Step::BetweenTheCheckAndTheOpen && !save.store && std::strchr(save.file, '/') == nullptr)
        continue;
      for (const auto& change : changes) {
        SCOPED_TRACE(std::string(save.file) + ", " +
                     (*save.changing ? save.changing
                      : save.store   ? "the store's folder"
                                     : "the user folder") +
                     " " + change.name + " " + step.name);
        const std::string place = scratch / ("place" + std::to_string(++number));
        const std::string folder = place + "/user";
        const std::string guarded = save.store ? place + "/store" : folder;
        const platform::FolderLines& lines = save.store ? platform::kStoreFolderLines : platform::kUserFolderLines;
        const bool ofTheGuardedFolder = *save.changing == '\0';
        const std::string changing = ofTheGuardedFolder ? guarded : folder + "/" + save.changing;
        const std::string saved = guarded + "/" + save.file;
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
              platform::RemoveTree(changing);
              break;
            case Change::MovedAway:
              rename(changing.c_str(), (changing + ".old").c_str());
              break;
            case Change::AnotherFolderSwappedIn:
              renameat2(AT_FDCWD, changing.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
              break;
            case Change::ALinkSwappedIn:
              renameat2(AT_FDCWD, changing.c_str(), AT_FDCWD, (place + "/link").c_str(), RENAME_EXCHANGE);
              break;
          }
        };
        // Never saved in: a guarded folder swapped for another. The user
        // folder's folders are its to make, whatever stands in their place.
        const bool nowhere = ofTheGuardedFolder && swapped;
        const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(
            folder,
            [&](std::string& report) {
              std::string reason;
              const std::string path = save.store ? saved : platform::UserWritePath(save.file);
              if (save.store && !platform::MakeFolder(guarded)) report += "no store's folder\n";
              if (!platform::ReplaceFileAtomically(path, "before")) report += "the first save failed\n";
              const platform::FileAnswers answers = {.makeFile = MakeFileThere,
                                                     .writeBytes = WriteThere,
                                                     .rename = RenameThere,
                                                     .syncFolder = SyncThere,
                                                     .openFolder = OpenFolderThere};
              platform::SetFileAnswers(&answers);
              gStep = step.step;
              gChange = play;
              gOpens = 0;
              // The check walks the user folder's path and looks at its lock
              // file, then walks the store's folder's path.
              gOpensOfTheCheck = FoldersOf(folder) + 1 + (save.store ? FoldersOf(guarded) : 0);
              if (step.step == Step::BeforeTheCheck) PlayAt(Step::BeforeTheCheck);
              const bool done = platform::ReplaceFileAtomically(path, "after", &reason);
              if (gChange) report += "the change was never played\n";
              if (done == nowhere) report += std::string(done ? "saved" : "not saved: " + reason) + "\n";
              if (!nowhere && ReadWhole(saved) != "after") report += "not in the folder at the path\n";
              std::string within = lines.named;
              within[0] = 't';
              if (nowhere && reason != within + "was replaced by " +
                                           std::string(change.change == Change::ALinkSwappedIn ? "a link to " + other
                                                                                               : "another folder") +
                                           ", so nothing more is saved")
                report += "said: " + reason + "\n";
              return 0;
            },
            save.store ? saved : "");
        EXPECT_EQ(end.ended, "exit 0");
        EXPECT_EQ(end.report, "");
        std::string said;
        if (ofTheGuardedFolder) {
          const std::string what = change.change == Change::ALinkSwappedIn ? "was replaced by a link to " + other
                                                                           : "was replaced by another folder";
          said = swapped ? platform::SavesEndLine(guarded, what, lines) : platform::MadeAgainLine(guarded, lines);
        } else if (step.step != Step::BeforeTheCheck && step.step != Step::BetweenTheCheckAndTheOpen) {
          said = "The folder " + changing +
                 " was removed, moved away or replaced during a save; the save is made once more at its path.\n";
        }
        EXPECT_EQ(end.terminal, said);
        // What was swapped in for a guarded folder is the player's own, left
        // byte for byte.
        if (nowhere) {
          const std::string nowThere = change.change == Change::ALinkSwappedIn ? other : guarded;
          std::string expected = otherBefore;
          for (size_t at = expected.find(other); at != std::string::npos;
               at = expected.find(other, at + nowThere.size()))
            expected.replace(at, other.size(), nowThere);
          EXPECT_EQ(platform::TreeSnapshot(nowThere), expected);
        }
        EXPECT_EQ(TemporariesIn(place), "") << "a temporary was left behind";
      }
    }
  }
}

// The user folder, or a folder of the file's path in it, removed at every
// try of one save: the save gives up after its last try and says why; the
// terminal says each time that the user folder was made again, or that the
// save is made once more, as long as it is. The next save, left alone, goes
// into the folder made again.
std::string gGoing;  // the folder removed as each temporary is made

TEST(SaveWhileTheFolderChanges, AFolderThatGoesAtEveryTryEndsThatSaveOnly) {
  platform::ScopedTempFolder scratch("vyre-save-every-try");
  const std::string folder = scratch / "user";
  const struct {
    const char* file;
    std::string going;
    std::string reason;
    std::string said;
  } rows[] = {
      {"Settings.ini", folder, "its folder was removed or moved away during each try to save the file",
       platform::MadeAgainLine(folder) + platform::MadeAgainLine(folder) + platform::MadeAgainLine(folder)},
      {"Vyre/GUI.TXT", folder + "/Vyre",
       "the folder " + folder + "/Vyre was removed, moved away or replaced during each try to save the file",
       "The folder " + folder +
           "/Vyre was removed, moved away or replaced during a save; the save is made once more at its path.\n"
           "The folder " +
           folder +
           "/Vyre was removed, moved away or replaced during a save; the save is made once more at its path.\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    gGoing = row.going;
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
      const std::string path = platform::UserWritePath(row.file);
      const platform::FileAnswers answers = {.makeFile = [](int at, const char* name, int flags, mode_t mode) {
        platform::RemoveTree(gGoing);
        return openat(at, name, flags, mode);
      }};
      platform::SetFileAnswers(&answers);
      std::string reason;
      if (platform::ReplaceFileAtomically(path, "lost", &reason))
        report += "saved while its folder went at every try\n";
      if (reason != row.reason) report += "said: " + reason + "\n";
      platform::SetFileAnswers(nullptr);
      if (!platform::ReplaceFileAtomically(path, "kept", &reason)) report += "the next save failed: " + reason + "\n";
      if (ReadWhole(folder + "/" + row.file) != "kept") report += "the next save is not there\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, row.said);
    platform::RemoveTree(folder);
  }
}

}  // namespace
