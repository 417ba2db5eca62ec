// A run holds its user folder; while it plays, the folder is removed or
// another folder (a backup restored) is put in its place. Every way the
// program writes the player's files asks first whether the folder at the
// path is the one the run locked: where nothing stands, the write makes the
// folder again (and says so once) and goes on; another folder is never
// written in, and the run says once that nothing more is saved.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/app/UserFolderStart.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/LogSettings.h"
#include "engine/gui/GUIWindowManager.h"
#include "engine/runtime/settings/Registry.h"
#include "engine/runtime/settings/Settings.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/Profile.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/PlayersFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"
#include "support/ShellTestSupport.h"

namespace {

using namespace shell_test;

const FixedLogSettings kLogFiles(true, true, "ALL");

// One way the program writes the player's files, as the run does it.
struct Write {
  const char* what;
  std::function<bool()> write;  // true when it wrote
  const char* leaves;           // what it leaves in a folder made again; null: nothing but the folder
};

const Write kWrites[] = {
    {"the settings at exit",
     [] {
       CSettings* settings = GetSettings();
       settings->SetIniName(String("Settings.ini"));
       return settings->Save(false);
     },
     "Settings.ini"},
    {"the window layout at exit",
     [] { return GetWindowManager()->WriteLayout(platform::UserWritePath("Vyre//GUI.TXT").c_str()); }, "Vyre/GUI.TXT"},
    {"a new profile, its folder made",
     [] {
       Profile bob;
       FillEveryField(bob, "bob");
       return bob.SaveReported();
     },
     "Profiles/bob.profile"},
    {"a profile deleted",
     [] {
       Profile amy;
       amy.SetName("amy");
       return amy.Delete();
     },
     nullptr},
    {"the high scores",
     [] {
       Profile player;  // the current profile, whose result it is
       player.SetName("bob");
       HighScoreRows rows;
       FillDefaultHighScores(rows);
       return HighScoreTable::AddAndSave(rows, kModePanic, 9450, 3, HighScoreTable::FileState::Missing) ==
              HighScoreOutcome::Saved;
     },
     "00000000.dat"},
    {"the registry store", [] { return RegistryWriteValue("Profile", 0, "bob", 3); }, "Novaliths.reg"},
    {"a log file opened since",
     [] {
       LogPrintf(kLogSFX, "a line on a channel that had none");
       return true;
     },
     nullptr},
};

// Runs the body in a child that plays the program's run in the folders the
// test laid out: it took the user folder, where the store lives, and set its title.
platform::ChildEnd RunTheProgram(const std::function<void(std::string&)>& body) {
  platform::ChildOptions options;
  options.captureTerminal = true;
  return platform::RunInChild(
      [&](std::string& report) {
        unsetenv("VYRE_REGISTRY");  // the store lives in the user folder
        platform::UserFolderLock lock;
        if (TakeUserFolder("Novaliths", lock) != 0) report += "the run ended\n";
        GetSettings()->SetTitle(String("Novaliths"));
        body(report);
        return 0;
      },
      options);
}

TEST(UserFolderChanged, EveryWriteOfThePlayersFilesChecksTheFolderAtItsPath) {
  for (const bool replaced : {false, true}) {
    for (const Write& write : kWrites) {
      SCOPED_TRACE(std::string(write.what) + (replaced ? ", another folder in its place" : ", the folder moved away"));
      PlayerFolders folders;
      const std::string user = folders.userFolder;
      const platform::ChildEnd end = RunTheProgram([&](std::string& report) {
        // The run's log files are open from its start.
        SetLogSettings(&kLogFiles);
        Log::Reset();
        LogGEM("a line of the run");
        if (std::rename(user.c_str(), (user + ".old").c_str()) != 0) report += "not moved\n";
        if (replaced) platform::MakePlayersFolder(user);  // a backup restored
        const std::string restored = platform::TreeSnapshot(user);
        const bool wrote = write.write();
        if (replaced) {
          if (wrote && write.leaves != nullptr) report += "written\n";
          if (platform::TreeSnapshot(user) != restored) report += "the restored folder was changed\n";
          return;
        }
        struct stat lockFile;
        if (stat((user + "/" + platform::UserFolderLock::kFileName).c_str(), &lockFile) != 0)
          report += "the folder was not made again\n";
        if (write.leaves != nullptr && (!wrote || !platform::PathExists(user + "/" + write.leaves)))
          report += "not written in the folder made again\n";
      });
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
      EXPECT_EQ(end.terminal, replaced ? platform::SavesEndLine(user, "was replaced by another folder")
                                       : platform::MadeAgainLine(user));
    }
  }
}

// The player moves the user folder away, a save makes it again, and, as
// the exit finds where to write a file, the player puts the first one back.
// A save that keeps what its file holds reads the file in the folder it
// writes in, the one put back, never in the one made again meanwhile: the
// window layout keeps the place of a window this run did not make, the
// registry store the value the player had.
TEST(UserFolderChanged, ASaveThatKeepsWhatItsFileHoldsReadsItWhereItWrites) {
  const struct {
    const char* what;
    const char* file;  // in the user folder
    const char* held;
    std::function<bool(const std::string& path)> write;  // to the path the exit found
    const char* kept;
  } rows[] = {
      {"the window layout at exit", "Vyre/GUI.TXT", "[GUI]\n[NWINDOWS]1\n[WINDOW]Elsewhere\n[1,2][3,4]\n[END]",
       [](const std::string& path) { return GetWindowManager()->WriteLayout(path.c_str()); },
       "[WINDOW]Elsewhere\n[1,2][3,4]\n"},
      {"the registry store", "Novaliths.reg",
       "; Vyre registry store\n[Software\\Velk Software Studio\\Novaliths]\nKept=s:yes\n; end of store\n",
       [](const std::string&) { return RegistryWriteValue("Profile", 0, "bob", 3); }, "Kept=s:yes\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    PlayerFolders folders;
    const std::string user = folders.userFolder;
    const platform::ChildEnd end = RunTheProgram([&](std::string& report) {
      WriteBytes(folders.User(row.file), row.held);
      if (std::rename(user.c_str(), (user + ".old").c_str()) != 0) report += "not moved away\n";
      GetSettings()->SetIniName(String("Settings.ini"));
      GetSettings()->Save(false);
      const std::string path = platform::UserWritePath(row.file);
      if (std::rename(user.c_str(), (user + ".madeAgain").c_str()) != 0 ||
          std::rename((user + ".old").c_str(), user.c_str()) != 0)
        report += "not put back\n";
      if (!row.write(path)) report += "not written\n";
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, platform::MadeAgainLine(user) + platform::PutBackLine(user));
    EXPECT_NE(ReadBytes(folders.User(row.file)).find(row.kept), std::string::npos) << ReadBytes(folders.User(row.file));
  }
}

}  // namespace
