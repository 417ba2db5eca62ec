// The check before each save: a copy saves only into the folder it locked,
// at its path, with its lock file. What changed there while it ran decides
// whether it saves, makes the folder again, or saves nothing more; the
// terminal hears of it once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/TempFolder.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/LockFileLocks.h"
#include "platform/tests/support/SharedFileSystem.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

using platform::Locked;
using Kind = platform::LockKind;
using Outcome = platform::UserFolderLock::Outcome;
using Standing = platform::UserFolderLock::Standing;

// A scratch folder of the test's own, with the user folder "user" below it
// not made yet.
class UserFolderCheck : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.Path().empty()); }

  platform::ScopedTempFolder scratch_{"vyre-user-folder-check"};
  std::string user_ = scratch_ / "user";
  std::string lockFile_ = user_ + "/" + platform::UserFolderLock::kFileName;
};

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// A folder restored from a backup: the player's files of another day, with
// or without the lock file a copy made in it then. Made as another program
// makes it, asking no lock.
void MakeRestoredFolder(const std::string& folder, bool withLockFile) {
  if (mkdir(folder.c_str(), 0755) != 0 || mkdir((folder + "/Profiles").c_str(), 0755) != 0) std::abort();
  std::ofstream(folder + "/Settings.ini") << "[Display]\nWidth=1024\n";
  std::ofstream(folder + "/00000000.dat") << std::string("ann\0\1\0\0\0\1\0\0\0", 12);
  std::ofstream(folder + "/Profiles/amy.profile") << "amy's progress";
  if (withLockFile) std::ofstream(folder + "/" + platform::UserFolderLock::kFileName) << "";
}

// "@" in the text stands for the row's own scratch place.
std::string WithPlace(std::string text, const std::string& place) {
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + place.size()))
    text.replace(at, 1, place);
  return text;
}

// What stands at the user folder's path while a copy runs, put there after
// its first save: the folder it locked (or a link to it), nothing (the
// folder removed or moved away, its parent too), or something else. The
// copy saves into the folder it locked, makes the folder again where
// nothing stands and says so, and never writes over anything else: it says
// once why it saves nothing more, and leaves what stands there as it is.
TEST_F(UserFolderCheck, TheFolderAtItsPathIsSavedInOnlyWhenItIsTheOneLocked) {
  enum class Said { Nothing, MadeAgain, SavesEnd };
  const struct Row {
    const char* what;
    std::function<void(const std::string& place, const std::string& folder,
                       std::optional<platform::HoldingChild>& otherCopy)>
        change;
    const char* savedIn;  // the folder below the place the saves went to; null: none
    Said said;
    const char* why;  // what the line says after the folder, "@" for the place
  } rows[] = {
      {"the same folder", [](auto&, auto&, auto&) {}, "user", Said::Nothing, ""},
      {"a link to the same folder",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         ASSERT_EQ(symlink("user.old", folder.c_str()), 0);
       },
       "user.old", Said::Nothing, ""},
      {"nothing: the folder removed", [](auto&, const std::string& folder, auto&) { platform::RemoveTree(folder); },
       "user", Said::MadeAgain, ""},
      {"nothing: the folder moved aside",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
       },
       "user", Said::MadeAgain, ""},
      {"nothing, nor the folder it was in", [](const std::string& place, auto&, auto&) { platform::RemoveTree(place); },
       "user", Said::MadeAgain, ""},
      {"nothing, and another copy made it again first",
       [](auto&, const std::string& folder, std::optional<platform::HoldingChild>& otherCopy) {
         platform::RemoveTree(folder);
         otherCopy.emplace([&folder] {
           if (mkdir(folder.c_str(), 0755) != 0) return 'm';
           const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
           return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
         });
         ASSERT_EQ(otherCopy->Answer(), 'y');
       },
       nullptr, Said::SavesEnd, "may be in use by another copy (another copy took the folder now at its path)"},
      {"nothing, and it cannot be made again",
       [](const std::string& place, auto&, auto&) {
         platform::RemoveTree(place);
         std::ofstream(place) << "a file where its parent was";
       },
       nullptr, Said::SavesEnd,
       "cannot be locked again (it was removed and cannot be made again: cannot make the folder @: File exists)"},
      {"another folder, restored without a lock file",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         MakeRestoredFolder(folder, false);
       },
       nullptr, Said::SavesEnd, "was replaced by another folder"},
      {"another folder, restored with a lock file",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         MakeRestoredFolder(folder, true);
       },
       nullptr, Said::SavesEnd, "was replaced by another folder"},
      {"a link to another folder",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         MakeRestoredFolder(place + "/backup", false);
         ASSERT_EQ(symlink((place + "/backup").c_str(), folder.c_str()), 0);
       },
       nullptr, Said::SavesEnd, "was replaced by a link to @/backup"},
      {"a file",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         std::ofstream(folder) << "a file in the folder's place";
       },
       nullptr, Said::SavesEnd, "was replaced by a file"},
      {"a link that leads nowhere",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         ASSERT_EQ(symlink("gone", folder.c_str()), 0);
       },
       nullptr, Said::SavesEnd, "cannot be locked again (a link to gone, which is not there)"},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string place = scratch_ / ("place" + std::to_string(++number));
    const std::string folder = place + "/user";
    platform::ChildOptions options;
    options.captureTerminal = true;
    const platform::ChildEnd end = platform::RunInChild(
        [&](std::string& report) {
          setenv("VYRE_USER_DIR", folder.c_str(), 1);
          platform::UserFolderLock lock;
          std::string reason;
          if (lock.Acquire(folder, reason) != Outcome::Held) report += "not held: " + reason + "\n";
          platform::GuardSaves(lock);
          if (!platform::ReplaceFileAtomically(platform::UserWritePath("Settings.ini"), "before"))
            report += "the first save failed\n";
          std::optional<platform::HoldingChild> otherCopy;
          row.change(place, folder, otherCopy);
          const std::string changed = platform::TreeSnapshot(place);
          for (const char* bytes : {"after", "again"}) {
            const bool saved = platform::ReplaceFileAtomically(platform::UserWritePath("Settings.ini"), bytes, &reason);
            if (saved != (row.savedIn != nullptr))
              report += std::string(saved ? "saved " : "not saved ") + bytes + "\n";
          }
          if (row.savedIn == nullptr) {
            if (platform::TreeSnapshot(place) != changed) report += "what stands there was changed\n";
            return 0;
          }
          const std::string savedIn = place + "/" + row.savedIn;
          if (ReadWhole(savedIn + "/Settings.ini") != "again") report += "not saved where expected\n";
          const std::string lockFile = savedIn + "/" + platform::UserFolderLock::kFileName;
          if (!Locked(lockFile, Kind::Flock) || !Locked(lockFile, Kind::Record))
            report += "its lock file is not held\n";
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    switch (row.said) {
      case Said::Nothing:
        EXPECT_EQ(end.terminal, "");
        break;
      case Said::MadeAgain:
        EXPECT_EQ(end.terminal, platform::MadeAgainLine(folder));
        break;
      case Said::SavesEnd:
        EXPECT_EQ(end.terminal, platform::SavesEndLine(folder, WithPlace(row.why, place)));
        break;
    }
  }
}

// A copy whose lock file is removed while it runs takes it again before its
// next save: no copy can have come in meanwhile, since every copy makes the
// file. One whose lock file was replaced may have let in a copy that saved
// since (through a network mount, or as another account): it saves nothing
// more, the registry store included, and says so once.
TEST_F(UserFolderCheck, ALockFileRemovedIsTakenAgainAndOneReplacedEndsTheSaves) {
  const std::string settings = user_ + "/Settings.ini";
  const std::string store = scratch_ / "store.reg";
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string& report) {
        setenv("VYRE_USER_DIR", user_.c_str(), 1);
        setenv("VYRE_REGISTRY", store.c_str(), 1);
        platform::UserFolderLock lock;
        std::string reason;
        if (lock.Acquire(user_, reason) != Outcome::Held) report += "not held\n";
        platform::GuardSaves(lock);
        if (!platform::ReplaceFileAtomically(settings, "first")) report += "the first save failed\n";
        unlink(lockFile_.c_str());
        if (!platform::ReplaceFileAtomically(settings, "second", &reason)) report += "not saved: " + reason + "\n";
        if (!Locked(lockFile_, Kind::Flock) || !Locked(lockFile_, Kind::Record))
          report += "the lock file was not taken again\n";
        // A copy through a mount that found no lock file made its own.
        unlink(lockFile_.c_str());
        std::ofstream(lockFile_) << "";
        for (const char* bytes : {"third", "fourth"}) {
          if (platform::ReplaceFileAtomically(settings, bytes)) report += std::string("saved ") + bytes + "\n";
        }
        const int32_t width = 1024;
        if (platform::RegistryWrite("Software\\Test", "Width", platform::RegistryValueType::Binary, &width,
                                    sizeof width)) {
          report += "the store was written\n";
        }
        if (!platform::KeepsOutOfUserFolder()) report += "the run does not keep out\n";
        return 0;
      },
      options);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(user_, "may be in use by another copy (Novaliths.lock was replaced)"));
  EXPECT_EQ(ReadWhole(settings), "second");
  EXPECT_FALSE(platform::PathExists(store));
}

// A lock file removed from another machine leaves the NFS client's
// descriptor stale: the held file cannot be examined. It counts as removed:
// taken again while its name is free, and the saves end when another file
// stands there, or when the file there cannot be known to be the one held.
TEST_F(UserFolderCheck, AHeldLockFileThatCannotBeExaminedCountsAsRemoved) {
  static int examineError;
  const struct {
    const char* what;
    int error;
    std::function<void()> elsewhere;
    Standing standing;
    std::string reason;
  } cases[] = {
      {"removed", ESTALE, [&] { unlink(lockFile_.c_str()); }, Standing::Holds, ""},
      {"replaced", ESTALE,
       [&] {
         unlink(lockFile_.c_str());
         std::ofstream(lockFile_) << "";
       },
       Standing::Shared, "Novaliths.lock was replaced"},
      {"not known", EIO, [] {}, Standing::Shared, "Novaliths.lock cannot be examined: Input/output error"},
  };
  platform::AsIfTheFileSystemAnswered answered({.isShared = nullptr,
                                                .takeRecordLock = nullptr,
                                                .examineHeldFile = [](int, struct stat*) { return examineError; }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::UserFolderLock lock;
    std::string reason;
    examineError = 0;
    ASSERT_EQ(lock.Acquire(user_, reason), Outcome::Held) << reason;
    c.elsewhere();
    examineError = c.error;
    EXPECT_EQ(lock.Confirm(reason), c.standing);
    EXPECT_EQ(reason, c.reason);
    if (c.standing == Standing::Holds) {
      EXPECT_TRUE(Locked(lockFile_, Kind::Flock) && Locked(lockFile_, Kind::Record))
          << "the lock file was not taken again";
    }
  }
}

// On a local disk a copy that found nothing it could lock at the lock
// file's name (a folder, a link, or no file where it may make none) holds
// the folder by its own lock. A regular file put there since was put by a
// copy that never met that lock, through a mount: the saves end. Where the
// name comes free, the lock file is made and taken as at the start.
TEST_F(UserFolderCheck, WhereNoLockFileCouldBeHadOneMadeSinceEndsTheSaves) {
  const struct Row {
    const char* what;
    std::function<void(const std::string& name)> before;
    std::function<void(const std::string& name)> since;
    Standing standing;
    const char* reason;
    bool taken;  // the lock file is held afterwards
  } rows[] = {
      {"a folder, still there", [](const std::string& name) { platform::MakeFolder(name); }, [](auto&) {},
       Standing::Holds, "", false},
      {"a link that leads nowhere, still there",
       [](const std::string& name) { ASSERT_EQ(symlink("gone", name.c_str()), 0); }, [](auto&) {}, Standing::Holds, "",
       false},
      {"a folder, removed since", [](const std::string& name) { platform::MakeFolder(name); },
       [](const std::string& name) { platform::RemoveTree(name); }, Standing::Holds, "", true},
      {"a folder, and a file in its place since", [](const std::string& name) { platform::MakeFolder(name); },
       [](const std::string& name) {
         platform::RemoveTree(name);
         std::ofstream(name) << "";
       },
       Standing::Shared, "Novaliths.lock was replaced", false},
      {"a link, and a file in its place since",
       [](const std::string& name) { ASSERT_EQ(symlink("gone", name.c_str()), 0); },
       [](const std::string& name) {
         unlink(name.c_str());
         std::ofstream(name) << "";
       },
       Standing::Shared, "Novaliths.lock was replaced", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(platform::MakeFolder(user_));
    row.before(lockFile_);
    platform::UserFolderLock lock;
    std::string reason;
    ASSERT_EQ(lock.Acquire(user_, reason), Outcome::Held) << reason;
    row.since(lockFile_);
    EXPECT_EQ(lock.Confirm(reason), row.standing);
    EXPECT_EQ(reason, row.reason);
    EXPECT_EQ(Locked(lockFile_, Kind::Flock), row.taken);
    lock.Release();
    ASSERT_TRUE(platform::RemoveTree(user_));
  }
}

// A folder the copy's account may not write in (its own, mode 0555) holds
// no lock file at the start; one made there since (by root through a mount,
// here the account itself) ends the saves.
TEST_F(UserFolderCheck, ALockFileMadeWhereNoneCouldBeMadeEndsTheSaves) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an account that permission bits stop";
  const uid_t account = platform::kOrdinaryAccount;
  ASSERT_TRUE(platform::MakeFolder(user_));
  for (const std::string& path : {scratch_.Path(), user_}) ASSERT_EQ(chown(path.c_str(), account, account), 0);
  ASSERT_EQ(chmod(user_.c_str(), 0555), 0);
  const std::string report = platform::ReportFromChild(
      [&]() -> std::string {
        platform::UserFolderLock lock;
        std::string reason;
        if (lock.Acquire(user_, reason) != Outcome::Held) return "not held: " + reason + "\n";
        if (lock.Confirm(reason) != Standing::Holds) return "not held at the first save: " + reason + "\n";
        if (chmod(user_.c_str(), 0755) != 0 || !std::ofstream(lockFile_)) return "no file made\n";
        if (lock.Confirm(reason) != Standing::Shared) return "still held\n";
        return reason == "Novaliths.lock was made by another copy" ? "" : reason + "\n";
      },
      &account);
  EXPECT_EQ(report, "");
}

// Whether the process is stopped by a signal, as /proc tells.
bool IsStopped(pid_t process) {
  std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  const size_t end = fields.rfind(')');  // after the command, which may hold anything
  return end != std::string::npos && end + 2 < fields.size() && (fields[end + 2] == 'T' || fields[end + 2] == 't');
}

// A second copy of the program through a mount, started in the moment after
// the first one's lock file was removed, while the first was writing a save:
// it made a lock file of its own, and cleared the first one's temporary file
// as a killed save's. Played by a process that waits for the temporary to
// appear, stops the saving copy there and looks whether the temporary is
// still there (else the save had gone past its rename, and it waits for the
// next one). Ends with status 0 once it has played its part.
pid_t StartSecondCopyAtTheNextSave(const std::string& folder, const std::string& temporaryPrefix) {
  const pid_t saving = getpid();
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t second = fork();
  if (second != 0) {
    close(ready[1]);
    char answer = 0;
    if (second < 0 || read(ready[0], &answer, 1) != 1) answer = 0;
    close(ready[0]);
    return answer == 'r' ? second : -1;
  }
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) _exit(1);
  if (write(ready[1], "r", 1) != 1) _exit(1);
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string name = event->len > 0 ? event->name : "";
      if (name.rfind(temporaryPrefix, 0) != 0) continue;
      kill(saving, SIGSTOP);
      while (!IsStopped(saving)) usleep(100);
      const std::string lockFile = folder + "/" + platform::UserFolderLock::kFileName;
      const bool inTime = unlink((folder + "/" + name).c_str()) == 0;
      if (inTime) {
        unlink(lockFile.c_str());
        std::ofstream(lockFile) << "";
      }
      kill(saving, SIGCONT);
      if (inTime) _exit(0);
    }
  }
  _exit(1);
}

// The first copy's save fails naming the cause, not a missing file, and it
// saves nothing more.
TEST_F(UserFolderCheck, ASaveWhoseTemporaryAnotherCopyClearedNamesTheLockFileTaken) {
  const std::string settings = user_ + "/Settings.ini";
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string& report) {
        setenv("VYRE_USER_DIR", user_.c_str(), 1);
        platform::UserFolderLock lock;
        std::string reason;
        if (lock.Acquire(user_, reason) != Outcome::Held) report += "not held\n";
        platform::GuardSaves(lock);
        const pid_t second = StartSecondCopyAtTheNextSave(user_, "Settings.ini.tmp");
        if (second < 0) report += "no second copy\n";
        // Saves until one is caught between its write and its rename.
        std::string saved;  // none yet: no file
        for (int attempt = 0; attempt < 100; ++attempt) {
          const std::string bytes = "save " + std::to_string(attempt);
          if (!platform::ReplaceFileAtomically(settings, bytes, &reason)) break;
          saved = bytes;
        }
        int status = -1;
        if (second > 0 && (kill(second, SIGKILL), waitpid(second, &status, 0)) == second &&
            !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
          report += "no save was caught between its write and its rename\n";
        }
        const std::string cause =
            "the user folder may be in use by another copy (Novaliths.lock was replaced), so nothing more is saved";
        if (reason != cause) report += "the save said: " + reason + "\n";
        if (ReadWhole(settings) != saved) report += "the last save is not kept whole\n";
        return 0;
      },
      options);
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(user_, "may be in use by another copy (Novaliths.lock was replaced)"));
}

}  // namespace
