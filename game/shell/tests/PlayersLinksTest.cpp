// A player may keep any of their files as a link into another folder (a
// disk that is not always mounted, a synchronised folder). A save through a
// link replaces the file it leads to and keeps the link. While the link
// leads nowhere the file is there all the same: the run reads it as a file
// it cannot read, says once which file and why, and never writes over the
// link with a file of its own.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/gui/GUIWindowManager.h"
#include "engine/runtime/settings/Registry.h"
#include "engine/runtime/settings/Settings.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/Profile.h"
#include "platform/FileSystem.h"
#include "platform/UserFolder.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PathLooks.h"
#include "support/ShellTestSupport.h"

namespace {

using namespace shell_test;

// What a link leads to, read back; empty when no link stands there.
std::string LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// Each file the player owns, with what a run does with it.
struct PlayersFile {
  const char* file;
  // The run's reads and saves of the file, at the start and later.
  std::function<void()> run;
  // The terminal's lines when the file is a link that leads nowhere, given
  // the file's path and why it is not read.
  std::function<std::vector<std::string>(const std::string&, const std::string&)> unreadLines;
};

const std::vector<PlayersFile>& PlayersFiles() {
  static const std::vector<PlayersFile> files = {
      {"Settings.ini",
       [] {
         CSettings* settings = GetSettings();
         settings->SetTitle(String("Novaliths"));
         settings->SetIniName(String("Settings.ini"));
         settings->Load(true);
         settings->left = 37;  // the window moved
         settings->modified = true;
         settings->Save(true);
       },
       [](const std::string& path, const std::string& why) {
         return std::vector<std::string>{"Settings : '" + path + "' cannot be read: " + why +
                                         "; the game plays without it, saves no settings and keeps the file as it is"};
       }},
      {"Vyre/GUI.TXT", [] { GetWindowManager()->WriteLayout(platform::UserWritePath("Vyre//GUI.TXT").c_str()); },
       [](const std::string& path, const std::string& why) {
         return std::vector<std::string>{"Could not write the GUI layout : " + path + " : " + why};
       }},
      {"Profiles/bob.profile",
       [] {
         Profile bob;
         bob.Load("bob");
         bob.SetName("bob");
         bob.Save();
       },
       [](const std::string& path, const std::string& why) {
         return std::vector<std::string>{"Cannot read profile file " + path + " : " + why};
       }},
      {"00000000.dat",
       [] {
         Profile bob;
         bob.SetName("bob");
         HighScoreRows rows;
         FillDefaultHighScores(rows);
         const HighScoreTable::FileState file = HighScoreTable::Load(rows);
         HighScoreTable::AddAndSave(rows, kModePanic, 9450, 3, file);
       },
       [](const std::string& path, const std::string& why) {
         return std::vector<std::string>{
             "Cannot read high-score file " + path + " : " + why + "; it is kept as it is and not saved over",
             "The high scores are not saved : " + path + " could not be read at the start and is kept as it is"};
       }},
      {"Novaliths.reg",
       [] {
         // With VYRE_USER_DIR alone, the store lies in the user folder.
         unsetenv("VYRE_REGISTRY");
         GetSettings()->SetTitle(String("Novaliths"));
         char profile[32] = {};
         RegistryReadValue("Profile", profile, sizeof profile);
         RegistryWriteValue("Profile", 0, "bob", 3);
       },
       [](const std::string& path, const std::string& why) {
         return std::vector<std::string>{"Registry store '" + path + "' cannot be read: " + why +
                                             "; its values are ignored and the file is kept as it is",
                                         "Registry store '" + path + "' was not saved: " + why};
       }},
  };
  return files;
}

// Runs the file's reads and saves in a child with the registry store at
// store (the case of the store itself lets it lie in the user folder), and
// gives back the terminal's lines.
std::vector<std::string> RunWith(const PlayersFile& file, const std::string& store) {
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string&) {
        setenv("VYRE_REGISTRY", store.c_str(), 1);
        file.run();
        return 0;
      },
      options);
  EXPECT_EQ(end.ended, "exit 0");
  std::vector<std::string> lines;
  for (size_t start = 0, stop; (stop = end.terminal.find('\n', start)) != std::string::npos; start = stop + 1)
    lines.push_back(end.terminal.substr(start, stop - start));
  return lines;
}

TEST(PlayersLinks, ALinkThatLeadsNowhereIsSaidOnceAndNeverWrittenOver) {
  for (const PlayersFile& c : PlayersFiles()) {
    SCOPED_TRACE(c.file);
    PlayerFolders folders;
    const std::string path = folders.User(c.file);
    const std::string target = folders.scratch / ("unmounted/" + std::string(c.file));
    ASSERT_TRUE(platform::MakeParentFolders(path));
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    const std::string store = folders.scratch / "store.reg";
    EXPECT_EQ(RunWith(c, store), c.unreadLines(path, path + " is a link to " + target + ", which is not there"));
    EXPECT_EQ(LinkTarget(path), target) << "the link was written over";
    EXPECT_FALSE(platform::PathExists(target));
    EXPECT_FALSE(platform::PathExists(store)) << "the store was written";
  }
}

// A link that leads to a file (the player's file on a mounted disk, named
// relative to the link) stays: each save replaces the file at its end,
// whole, through a temporary file beside it, and the run says nothing.
TEST(PlayersLinks, ASaveThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  for (const PlayersFile& c : PlayersFiles()) {
    SCOPED_TRACE(c.file);
    PlayerFolders folders;
    const std::string path = folders.User(c.file);
    const std::string store = folders.scratch / "store.reg";
    // A first run saves the file as it would anywhere; then it moves to the
    // mounted disk, and a link takes its place.
    ASSERT_EQ(RunWith(c, store), std::vector<std::string>{});
    ASSERT_TRUE(platform::PathExists(path));
    const std::string mounted = folders.scratch / ("mounted/" + std::string(c.file));
    ASSERT_TRUE(platform::MakeParentFolders(mounted));
    ASSERT_EQ(rename(path.c_str(), mounted.c_str()), 0);
    std::string link = "../mounted/" + std::string(c.file);
    for (const char* slash = std::strchr(c.file, '/'); slash != nullptr; slash = std::strchr(slash + 1, '/'))
      link = "../" + link;
    ASSERT_EQ(symlink(link.c_str(), path.c_str()), 0);
    struct stat before;
    ASSERT_EQ(stat(mounted.c_str(), &before), 0);

    EXPECT_EQ(RunWith(c, store), std::vector<std::string>{});
    EXPECT_EQ(LinkTarget(path), link) << "the link was written over";
    struct stat after;
    ASSERT_EQ(stat(mounted.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "the file the link leads to was not saved";
    std::vector<platform::DirectoryEntry> beside;
    platform::SearchDirectory(mounted + ".*", beside);
    EXPECT_TRUE(beside.empty()) << "a temporary file was left beside it";
  }
}

}  // namespace
