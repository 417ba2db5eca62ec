// The check before each save: a copy saves only into the folder it locked,
// at its path, with its lock file. What changed there while it ran decides
// whether it saves, makes the folder again, or saves nothing more; the
// terminal hears of it once.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/UserFolder.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/ForwardingMount.h"
#include "platform/tests/support/LockFileLocks.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/PlayersFolder.h"
#include "platform/tests/support/SharedFileSystem.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"
#include "platform/tests/support/UserFolderLines.h"
#include "platform/tests/support/WithPlace.h"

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

using platform::ReadWhole;

// A folder restored from a backup, with or without the lock file a copy
// made in it then.
void MakeRestoredFolder(const std::string& folder, bool withLockFile) {
  platform::MakePlayersFolder(folder);
  if (withLockFile) std::ofstream(folder + "/" + platform::UserFolderLock::kFileName) << "";
}

// A copy started since, which made the folder at the path (nothing stood
// there) and holds its lock.
void MakeAsAnotherCopy(const std::string& folder, std::optional<platform::HoldingChild>& otherCopy) {
  otherCopy.emplace([&folder] {
    if (mkdir(folder.c_str(), 0755) != 0) return 'm';
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
  });
  ASSERT_EQ(otherCopy->Answer(), 'y');
}

using platform::WithPlace;

// A child's status for a row or case this machine cannot set up.
constexpr int kCannotBeHere = 77;

// Mounts a small disk of its own (tmpfs) at the place, made first, in a
// mount namespace of the calling child's own, which ends with it: "" when
// done, else why not.
std::string MountADiskAt(const std::string& place) {
  if (!platform::MakeParentFolders(place + "/")) return "no place";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("no mount namespace: ") + std::strerror(errno);
  if (mount("tmpfs", place.c_str(), "tmpfs", 0, "size=1m") != 0)
    return std::string("no mount: ") + std::strerror(errno);
  return "";
}

// Binds a folder of its own (made beside it) at the place, made first, in a
// mount namespace of the calling child's own: a mount of the same disk, as
// an administrator binds a home elsewhere. "" when done, else why not.
std::string BindAFolderAt(const std::string& place) {
  const std::string bound = place + ".bound";
  if (!platform::MakeParentFolders(place + "/") || !platform::MakeFolder(bound)) return "no place";
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("no mount namespace: ") + std::strerror(errno);
  if (mount(bound.c_str(), place.c_str(), nullptr, MS_BIND, nullptr) != 0)
    return std::string("no mount: ") + std::strerror(errno);
  return "";
}

// A folder a run guards, as a save in it and the lines about it see it: the
// user folder, whose saves are the settings', or the registry store's
// folder, whose saves are the store's.
struct Guarded {
  const char* what;
  bool (*save)(const std::string& bytes);
  std::string (*saved)(const std::string& folder);  // the bytes the last save left in the folder
  const platform::FolderLines& lines;
};
constexpr const char* kStoreName = "Novaliths.reg";
constexpr const char* kStoreKey = "Software\\Velk Software Studio\\Novaliths";
const Guarded kUserFolder{"the user folder", [](const std::string& bytes) { return platform::SaveSettings(bytes); },
                          [](const std::string& folder) { return ReadWhole(folder + "/Settings.ini"); },
                          platform::kUserFolderLines};
const Guarded kStoresFolder{
    "the registry store's folder",
    [](const std::string& bytes) {
      return platform::RegistryWrite(kStoreKey, "Value", platform::RegistryValueType::Text, bytes.data(),
                                     static_cast<uint32_t>(bytes.size()));
    },
    [](const std::string& folder) {
      const std::string stored = ReadWhole(folder + "/" + kStoreName);
      const size_t value = stored.find("Value=s:");
      return value == std::string::npos ? stored : stored.substr(value + 8, stored.find('\n', value) - value - 8);
    },
    platform::kStoreFolderLines};
// The folder the rows change.
const Guarded* gGuarded = &kUserFolder;

// The folder moved away and made again by a save, then that one moved away
// too and the first put back, as a player undoes a move: what the lock file
// of the first meets while it is away is played by whileAway.
void PutBackAfterASave(const std::string& place, const std::string& folder,
                       const std::function<void(const std::string& lockFile)>& whileAway) {
  ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
  ASSERT_TRUE(gGuarded->save("between"));
  ASSERT_EQ(rename(folder.c_str(), (place + "/user.new").c_str()), 0);
  whileAway(place + "/user.old/" + platform::UserFolderLock::kFileName);
  ASSERT_EQ(rename((place + "/user.old").c_str(), folder.c_str()), 0);
}

// What stands at the path of a folder a copy guards (the user folder, or
// the registry store's folder) while it runs, put there after its first
// save: the folder it took (or a link to it), nothing (the folder removed
// or moved away, its parent too), a folder it held before, or something
// else. The copy saves into the folder it took, makes the folder again
// where nothing stands, takes back one it held before, says so each time,
// and never writes over anything else: it says once why it saves nothing
// more there, and leaves what stands there as it is. Another copy and a
// lock file concern the user folder alone.
TEST_F(UserFolderCheck, TheFolderAtItsPathIsSavedInOnlyWhenItIsTheOneTaken) {
  enum class Said { Nothing, MadeAgain, PutBack, SavesEnd };
  const struct Row {
    const char* what;
    std::function<void(const std::string& place, const std::string& folder,
                       std::optional<platform::HoldingChild>& otherCopy)>
        change;
    const char* savedIn;  // the folder below the place the saves went to; null: none
    Said said;
    const char* why;               // what the line says after the folder, "@" for the place
    bool madeAgainBefore = false;  // a line saying the folder was made again comes first
    // What the copy sets up before it takes the folder: "" when done, else
    // why it cannot be here (the row is not tried).
    std::function<std::string(const std::string& place)> prepare = nullptr;
    // A folder below the place whose settings the saves leave as the first
    // save made them; null: none.
    const char* keptAsItWas = nullptr;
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
      {"nothing: the folder renamed to another spelling, which the saves never touch",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/USER").c_str()), 0);
       },
       "user", Said::MadeAgain, "", false, nullptr, "USER"},
      {"nothing, and another copy made it again first",
       [](auto&, const std::string& folder, std::optional<platform::HoldingChild>& otherCopy) {
         platform::RemoveTree(folder);
         MakeAsAnotherCopy(folder, otherCopy);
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
       nullptr, Said::SavesEnd, "cannot be locked again (@/user is a link to gone, which is not there)"},
      {"a link that loops",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         ASSERT_EQ(symlink("user", folder.c_str()), 0);
       },
       nullptr, Said::SavesEnd,
       "cannot be locked again (@/user is a link to user, which leads through too many links)"},
      {"the folder it held before, put back",
       [](const std::string& place, const std::string& folder, auto&) {
         PutBackAfterASave(place, folder, [](auto&) {});
       },
       "user", Said::PutBack, "", true},
      {"the folder it held before, put back without its lock file",
       [](const std::string& place, const std::string& folder, auto&) {
         PutBackAfterASave(place, folder, [](const std::string& lockFile) { unlink(lockFile.c_str()); });
       },
       "user", Said::PutBack, "", true},
      {"the folder it held before, put back with another lock file",
       [](const std::string& place, const std::string& folder, auto&) {
         PutBackAfterASave(place, folder, [](const std::string& lockFile) {
           unlink(lockFile.c_str());
           std::ofstream(lockFile) << "";
         });
       },
       nullptr, Said::SavesEnd, "may be in use by another copy (Novaliths.lock was replaced by a file)", true},
      {"nothing: its disk unmounted, the folder it was in another disk's now",
       [](const std::string& place, auto&, auto&) { ASSERT_EQ(umount2(place.c_str(), MNT_DETACH), 0); }, nullptr,
       Said::SavesEnd, "cannot be locked again (its disk is no longer at its path)", false,
       [](const std::string& place) { return MountADiskAt(place); }},
      {"nothing: its disk unmounted and its mount point removed",
       [](const std::string& place, auto&, auto&) {
         ASSERT_EQ(umount2(place.c_str(), MNT_DETACH), 0);
         ASSERT_EQ(rmdir(place.c_str()), 0);
       },
       nullptr, Said::SavesEnd, "cannot be locked again (its disk is no longer at its path)", false,
       [](const std::string& place) { return MountADiskAt(place); }},
      {"nothing: the disk it was the folder of unmounted and its mount point removed",
       [](auto&, const std::string& folder, auto&) {
         ASSERT_EQ(umount2(folder.c_str(), MNT_DETACH), 0);
         ASSERT_EQ(rmdir(folder.c_str()), 0);
       },
       nullptr, Said::SavesEnd, "cannot be locked again (its disk is no longer at its path)", false,
       [](const std::string& place) { return MountADiskAt(place + "/user"); }},
      {"the folder beneath: the disk it was the folder of unmounted",
       [](auto&, const std::string& folder, auto&) { ASSERT_EQ(umount2(folder.c_str(), MNT_DETACH), 0); }, nullptr,
       Said::SavesEnd, "cannot be locked again (its disk is no longer at its path)", false,
       [](const std::string& place) { return MountADiskAt(place + "/user"); }},
      {"nothing: the folder bound where the folder it was in stood unbound",
       [](const std::string& place, auto&, auto&) { ASSERT_EQ(umount2(place.c_str(), MNT_DETACH), 0); }, nullptr,
       Said::SavesEnd, "cannot be locked again (its disk is no longer at its path)", false,
       [](const std::string& place) { return BindAFolderAt(place); }},
      {"a link to a folder on another disk",
       [](const std::string& place, const std::string& folder, auto&) {
         ASSERT_EQ(rename(folder.c_str(), (place + "/user.old").c_str()), 0);
         ASSERT_EQ(symlink((place + "/disk").c_str(), folder.c_str()), 0);
       },
       nullptr, Said::SavesEnd, "was replaced by a link to @/disk", false,
       [](const std::string& place) { return MountADiskAt(place + "/disk"); }},
      {"the folder it was in replaced by a link to a folder on another disk that holds another",
       [](const std::string& place, auto&, auto&) {
         ASSERT_EQ(rename(place.c_str(), (place + ".old").c_str()), 0);
         ASSERT_EQ(mkdir((place + ".disk/user").c_str(), 0755), 0);
         ASSERT_EQ(symlink((place + ".disk").c_str(), place.c_str()), 0);
       },
       nullptr, Said::SavesEnd, "was replaced by another folder", false,
       [](const std::string& place) { return MountADiskAt(place + ".disk"); }},
      {"nothing: the link it was reached through removed",
       [](auto&, const std::string& folder, auto&) { ASSERT_EQ(unlink(folder.c_str()), 0); }, nullptr, Said::SavesEnd,
       "cannot be locked again (its link is no longer at its path)", false,
       [](const std::string& place) -> std::string {
         if (mkdir(place.c_str(), 0755) != 0 || mkdir((place + "/real").c_str(), 0755) != 0 ||
             symlink("real", (place + "/user").c_str()) != 0)
           return std::string("no link: ") + std::strerror(errno);
         return "";
       }},
  };
  int number = 0;
  for (const Guarded* guarded : {&kUserFolder, &kStoresFolder}) {
    gGuarded = guarded;
    const bool ofTheStore = guarded == &kStoresFolder;
    for (const Row& row : rows) {
      const std::string why = row.why;
      if (ofTheStore && why.find("another copy") != std::string::npos) continue;
      SCOPED_TRACE(std::string(guarded->what) + ": " + row.what);
      const std::string place = scratch_ / ("place" + std::to_string(++number));
      const std::string folder = place + "/user";
      // The store's run keeps its user folder apart from the place.
      const std::string user = ofTheStore ? scratch_ / ("user" + std::to_string(number)) : folder;
      platform::ChildOptions options;
      options.captureTerminal = true;
      const platform::ChildEnd end = platform::RunInChild(
          [&](std::string& report) {
            if (row.prepare) {
              report = row.prepare(place);
              if (!report.empty()) return kCannotBeHere;
            }
            platform::TakenUserFolder taken(user, report, ofTheStore ? folder + "/" + kStoreName : "");
            if (!guarded->save("before")) report += "the first save failed\n";
            std::optional<platform::HoldingChild> otherCopy;
            row.change(place, folder, otherCopy);
            const std::string changed = platform::TreeSnapshot(place);
            for (const char* bytes : {"after", "again"}) {
              const bool saved = guarded->save(bytes);
              if (saved != (row.savedIn != nullptr))
                report += std::string(saved ? "saved " : "not saved ") + bytes + "\n";
            }
            if (row.savedIn == nullptr) {
              if (platform::TreeSnapshot(place) != changed) report += "what stands there was changed\n";
              return 0;
            }
            if (row.keptAsItWas != nullptr && guarded->saved(place + "/" + row.keptAsItWas) != "before")
              report += std::string(row.keptAsItWas) + " was saved in\n";
            const std::string savedIn = place + "/" + row.savedIn;
            if (guarded->saved(savedIn) != "again") report += "not saved where expected\n";
            // The store's folder is taken without locks, and holds no lock file.
            const std::string lockFile = savedIn + "/" + platform::UserFolderLock::kFileName;
            if (ofTheStore ? platform::PathExists(lockFile)
                           : !Locked(lockFile, Kind::Flock) || !Locked(lockFile, Kind::Record))
              report += "its lock file is not as its take asks\n";
            return 0;
          },
          options);
      if (end.ended == "exit " + std::to_string(kCannotBeHere)) {
        std::printf("\"%s\" is not tried here: %s\n", row.what, end.report.c_str());
        continue;
      }
      EXPECT_EQ(end.ended, "exit 0");
      EXPECT_EQ(end.report, "");
      const platform::FolderLines& lines = guarded->lines;
      std::string said = row.madeAgainBefore ? platform::MadeAgainLine(folder, lines) : "";
      switch (row.said) {
        case Said::Nothing:
          break;
        case Said::MadeAgain:
          said += platform::MadeAgainLine(folder, lines);
          break;
        case Said::PutBack:
          said += platform::PutBackLine(folder, lines);
          break;
        case Said::SavesEnd: {
          std::string what = WithPlace(why, place);
          if (ofTheStore && what.rfind("cannot be locked", 0) == 0) what.replace(10, 6, lines.taken);
          said += platform::SavesEndLine(folder, what, lines);
          break;
        }
      }
      EXPECT_EQ(end.terminal, said);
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
        setenv("VYRE_REGISTRY", store.c_str(), 1);
        platform::TakenUserFolder taken(user_, report);
        std::string reason;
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
  EXPECT_EQ(end.terminal,
            platform::SavesEndLine(user_, "may be in use by another copy (Novaliths.lock was replaced by a file)"));
  EXPECT_EQ(ReadWhole(settings), "second");
  EXPECT_FALSE(platform::PathExists(store));
}

// A lock file removed before every save is taken again each time; the ones
// held before stay held for a while, but not for ever: a player's script
// that removes it again and again leaves the copy a bounded number of them.
TEST_F(UserFolderCheck, ALockFileRemovedAgainAndAgainKeepsFewDescriptorsOpen) {
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user_, [&](std::string& report) {
    const auto open = [] { return platform::NamesIn("/proc/self/fd").size(); };
    if (!platform::SaveSettings("first")) report += "the first save failed\n";
    const size_t before = open();
    for (int save = 0; save < 100; ++save) {
      unlink(lockFile_.c_str());
      if (!platform::SaveSettings("again")) report += "a save failed\n";
    }
    if (open() > before + 20) report += std::to_string(open() - before) + " descriptors more\n";
    if (!Locked(lockFile_, Kind::Flock)) report += "the lock file is not held\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, "");
}

// Errors the file system answers in place of the system for what the lock
// examines, each once and in order; then the system answers again.
struct ScriptedErrors {
  std::deque<int> heldFolder{};
  std::deque<int> heldFile{};
  std::deque<int> path{};
};
ScriptedErrors gScripted;

int NextAnswer(std::deque<int>& errors, const std::function<int()>& systemAnswer) {
  if (errors.empty()) return systemAnswer();
  const int error = errors.front();
  errors.pop_front();
  return error;
}

// While it lives, the lock's examinations answer as scripted in gScripted,
// and so do the opens of a walk at the user folder's own name ("user").
class AsScripted : public platform::AsIfTheFileSystemAnswered {
 public:
  AsScripted()
      : AsIfTheFileSystemAnswered({
            .openFolder =
                [](int folder, const char* name, int flags) {
                  if (std::strcmp(name, "user") != 0 || gScripted.path.empty()) return openat(folder, name, flags);
                  errno = gScripted.path.front();
                  gScripted.path.pop_front();
                  return -1;
                },
            .examineHeldFile =
                [](int fd, struct stat* info) {
                  return NextAnswer(gScripted.heldFile, [&] { return fstat(fd, info) == 0 ? 0 : errno; });
                },
            .examineHeldFolder =
                [](int fd, struct stat* info) {
                  return NextAnswer(gScripted.heldFolder, [&] { return fstat(fd, info) == 0 ? 0 : errno; });
                },
        }) {}
  ~AsScripted() { gScripted = ScriptedErrors(); }
};

// What the file system answers for the folder held, the path and the lock
// file held. One removed from the disk below a FUSE mount answers ENOENT
// (found by its path), one removed from another machine ESTALE (NFS): it is
// gone, and what stands at its path or name decides, as for one removed
// on a local disk. A signal that cuts an answer short (EINTR) asks again.
// Any other error leaves what is held unknown: the saves end, and the line
// says what could not be examined.
TEST_F(UserFolderCheck, WhatIsHeldIsJudgedByWhatTheFileSystemAnswersForIt) {
  const auto removed = [](const std::string& folder, auto&) { platform::RemoveTree(folder); };
  const auto restored = [](const std::string& folder, auto&) {
    ASSERT_EQ(rename(folder.c_str(), (folder + ".old").c_str()), 0);
    MakeRestoredFolder(folder, false);
  };
  const auto unchanged = [](auto&, auto&) {};
  const auto lockFileRemoved = [](const std::string& folder, auto&) {
    unlink((folder + "/" + platform::UserFolderLock::kFileName).c_str());
  };
  const auto lockFileReplaced = [](const std::string& folder, auto&) {
    const std::string name = folder + "/" + platform::UserFolderLock::kFileName;
    unlink(name.c_str());
    std::ofstream(name) << "";
  };
  const struct Row {
    const char* what;
    ScriptedErrors errors;
    std::function<void(const std::string& folder, std::optional<platform::HoldingChild>& otherCopy)> change;
    Standing standing;
    const char* reason;
  } rows[] = {
      {"the folder held gone (FUSE), nothing at the path", {.heldFolder = {ENOENT}}, removed, Standing::MadeAgain, ""},
      {"the folder held stale (NFS), nothing at the path", {.heldFolder = {ESTALE}}, removed, Standing::MadeAgain, ""},
      {"the folder held gone, another folder at the path",
       {.heldFolder = {ENOENT}},
       restored,
       Standing::Replaced,
       "another folder"},
      {"the folder held stale, another folder at the path",
       {.heldFolder = {ESTALE}},
       restored,
       Standing::Replaced,
       "another folder"},
      {"the folder held gone, another copy's folder at the path",
       {.heldFolder = {ENOENT}},
       [](const std::string& folder, std::optional<platform::HoldingChild>& otherCopy) {
         ASSERT_EQ(rename(folder.c_str(), (folder + ".old").c_str()), 0);
         MakeAsAnotherCopy(folder, otherCopy);
       },
       Standing::Shared,
       "another copy took the folder now at its path"},
      {"the folder held not known",
       {.heldFolder = {EIO}},
       unchanged,
       Standing::Lost,
       "the folder held cannot be examined: Input/output error"},
      {"the folder held, its answer cut short", {.heldFolder = {EINTR, EINTR}}, unchanged, Standing::Holds, ""},
      {"the path not known",
       {.path = {EIO}},
       unchanged,
       Standing::Lost,
       "the folder @ cannot be opened: Input/output error"},
      {"the path, its answer cut short", {.path = {EINTR}}, unchanged, Standing::Holds, ""},
      {"the lock file held stale, removed", {.heldFile = {ESTALE}}, lockFileRemoved, Standing::Holds, ""},
      {"the lock file held gone, removed", {.heldFile = {ENOENT}}, lockFileRemoved, Standing::Holds, ""},
      {"the lock file held stale, replaced",
       {.heldFile = {ESTALE}},
       lockFileReplaced,
       Standing::Shared,
       "Novaliths.lock was replaced by a file"},
      {"the lock file held gone, replaced",
       {.heldFile = {ENOENT}},
       lockFileReplaced,
       Standing::Shared,
       "Novaliths.lock was replaced by a file"},
      {"the lock file held not known",
       {.heldFile = {EIO}},
       unchanged,
       Standing::Lost,
       "Novaliths.lock cannot be examined: Input/output error"},
      {"the lock file held, its answer cut short", {.heldFile = {EINTR}}, unchanged, Standing::Holds, ""},
  };
  AsScripted scripted;
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = scratch_ / ("place" + std::to_string(++number)) + "/user";
    platform::UserFolderLock lock;
    std::string reason;
    ASSERT_EQ(lock.Acquire(folder, reason), Outcome::Held) << reason;
    std::optional<platform::HoldingChild> otherCopy;
    row.change(folder, otherCopy);
    gScripted = row.errors;
    EXPECT_EQ(lock.Confirm(reason), row.standing);
    EXPECT_EQ(reason, WithPlace(row.reason, folder));
    const std::string lockFile = folder + "/" + platform::UserFolderLock::kFileName;
    if (row.standing == Standing::Holds || row.standing == Standing::MadeAgain) {
      EXPECT_TRUE(Locked(lockFile, Kind::Flock) && Locked(lockFile, Kind::Record)) << "the lock file is not held";
      // Held as it is now, the next check finds it so.
      gScripted = ScriptedErrors();
      EXPECT_EQ(lock.Confirm(reason), Standing::Holds) << reason;
    }
  }
}

// Seen by a copy of an ordinary account, what stands at the lock file's
// name once the held one was removed: nothing (it is made and taken again,
// where it can be: on a network file system it must be had), or something
// that is not the file held, which may have let another copy in. A name or
// a path this account can no longer examine (the mode of its folder changed
// to 0600) cannot be known to be what it holds, whether a lock file was
// held or none could be had (a folder at its name).
TEST_F(UserFolderCheck, WhatAnOrdinaryAccountFindsAtTheLockFilesNameOrCannotExamineDecides) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as an account that permission bits stop";
  const uid_t account = platform::kOrdinaryAccount;
  ASSERT_EQ(chown(scratch_.Path().c_str(), account, account), 0);
  // Done as root, by a copy that keeps its account's rights otherwise.
  const auto asRoot = [](const std::function<void()>& act) {
    if (seteuid(0) != 0) std::abort();
    act();
    if (seteuid(platform::kOrdinaryAccount) != 0) std::abort();
  };
  const struct Row {
    const char* what;
    bool folderAtNameBefore;  // none could be had at the start
    std::function<void(const std::string& folder, const std::string& name)> since;
    Standing standing;
    const char* reason;
    bool network = false;
  } rows[] = {
      {"a path that cannot be examined", false,
       [](const std::string& folder, auto&) { chmod(folder.substr(0, folder.rfind('/')).c_str(), 0600); },
       Standing::Lost, "the folder @ may not be entered"},
      {"nothing", false, [](auto&, const std::string& name) { unlink(name.c_str()); }, Standing::Holds, ""},
      {"nothing, where none can be made, on a network", false,
       [](const std::string& folder, const std::string& name) {
         unlink(name.c_str());
         chmod(folder.c_str(), 0555);
       },
       Standing::Shared, "Novaliths.lock was removed and cannot be made: Permission denied", true},
      {"another file", false,
       [](auto&, const std::string& name) {
         unlink(name.c_str());
         std::ofstream(name) << "";
       },
       Standing::Shared, "Novaliths.lock was replaced by a file"},
      {"a folder", false,
       [](auto&, const std::string& name) {
         unlink(name.c_str());
         mkdir(name.c_str(), 0755);
       },
       Standing::Shared, "Novaliths.lock was replaced by another folder"},
      {"a file of root's this account cannot open", false,
       [&](auto&, const std::string& name) {
         unlink(name.c_str());
         asRoot([&] {
           std::ofstream(name) << "";
           chmod(name.c_str(), 0600);
         });
       },
       Standing::Shared, "Novaliths.lock was replaced by a file"},
      {"a name that cannot be examined", false, [](const std::string& folder, auto&) { chmod(folder.c_str(), 0600); },
       Standing::Lost, "the folder @/user may not be entered"},
      {"a name that cannot be examined, where none could be had", true,
       [](const std::string& folder, auto&) { chmod(folder.c_str(), 0600); }, Standing::Lost,
       "the folder @/user may not be entered"},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string place = scratch_ / ("place" + std::to_string(++number));
    const std::string folder = place + "/user";
    const std::string name = folder + "/" + platform::UserFolderLock::kFileName;
    const std::string report = platform::ReportFromChild([&]() -> std::string {
      if (setegid(account) != 0 || setgroups(0, nullptr) != 0 || seteuid(account) != 0) return "no account\n";
      std::optional<platform::AsIfOnASharedFileSystem> network;
      if (row.network) network.emplace();
      if (mkdir(place.c_str(), 0755) != 0 || mkdir(folder.c_str(), 0755) != 0 ||
          (row.folderAtNameBefore && mkdir(name.c_str(), 0755) != 0))
        return "not made\n";
      platform::UserFolderLock lock;
      std::string reason;
      if (lock.Acquire(folder, reason) != Outcome::Held) return "not held: " + reason + "\n";
      row.since(folder, name);
      const Standing standing = lock.Confirm(reason);
      std::string said;
      if (standing != row.standing) said += "standing " + std::to_string(static_cast<int>(standing)) + "\n";
      if (reason != WithPlace(row.reason, place)) said += "said: " + reason + "\n";
      if (row.standing == Standing::Holds && !Locked(name, Kind::Flock)) said += "not taken again\n";
      return said;
    });
    EXPECT_EQ(report, "");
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
       Standing::Shared, "Novaliths.lock was replaced by a file", false},
      {"a link, and a file in its place since",
       [](const std::string& name) { ASSERT_EQ(symlink("gone", name.c_str()), 0); },
       [](const std::string& name) {
         unlink(name.c_str());
         std::ofstream(name) << "";
       },
       Standing::Shared, "Novaliths.lock was replaced by a file", false},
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

// A folder whose lock file could not be had (a folder at its name), moved
// away, made again by a save and put back, is held again: what stood at the
// lock file's name is still what the copy looked at when it took the folder.
TEST_F(UserFolderCheck, AFolderPutBackWhereNoLockFileCouldBeHadIsHeldAgain) {
  ASSERT_TRUE(platform::MakeFolder(user_));
  ASSERT_TRUE(platform::MakeFolder(lockFile_));
  platform::UserFolderLock lock;
  std::string reason;
  ASSERT_EQ(lock.Acquire(user_, reason), Outcome::Held) << reason;
  ASSERT_EQ(rename(user_.c_str(), (user_ + ".old").c_str()), 0);
  EXPECT_EQ(lock.Confirm(reason), Standing::MadeAgain) << reason;
  ASSERT_EQ(rename(user_.c_str(), (user_ + ".new").c_str()), 0);
  ASSERT_EQ(rename((user_ + ".old").c_str(), user_.c_str()), 0);
  EXPECT_EQ(lock.Confirm(reason), Standing::PutBack) << reason;
  lock.Release();
  ASSERT_TRUE(platform::RemoveTree(user_));
  ASSERT_TRUE(platform::RemoveTree(user_ + ".new"));
}

// A folder restored from a backup put at the user folder's path in the
// moment it is made again: moved there at the look that begins the making
// (which then finds it), or exchanged (RENAME_EXCHANGE) into the place of
// the folder just made, before its open. Neither is ever taken for a folder
// made again, nor written in: the one found is judged as any folder found
// at the path, and a folder just made holds nothing.
std::string gRestored;    // the folder put there, once
bool gAtTheLook = false;  // moved there at the making's look, else exchanged after the making
int gOpensOfUser = 0;

TEST_F(UserFolderCheck, AFolderRestoredAsTheFolderIsMadeAgainIsNeverTaken) {
  const struct {
    const char* what;
    bool atTheLook;
    std::string said;
  } rows[] = {
      {"moved there at the look that begins the making", true, "was replaced by another folder"},
      {"exchanged in after the making", false,
       "cannot be locked again (it was removed and cannot be made again: cannot make the folder " + user_ +
           ": another folder was put in its place)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    gRestored = scratch_ / "restored";
    MakeRestoredFolder(gRestored, false);
    gAtTheLook = row.atTheLook;
    gOpensOfUser = 0;
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user_, [&](std::string& report) {
      if (!platform::SaveSettings("first")) report += "the first save failed\n";
      platform::RemoveTree(user_);
      const platform::FileAnswers restore = {.openFolder = [](int at, const char* name, int flags) {
        struct stat made;
        const bool user = std::strcmp(name, "user") == 0 && !gRestored.empty();
        const std::string folder = std::string(std::getenv("VYRE_USER_DIR"));
        if (user && !gAtTheLook && fstatat(at, name, &made, 0) == 0) {
          renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, gRestored.c_str(), RENAME_EXCHANGE);
          gRestored.clear();
        }
        const int fd = openat(at, name, flags);
        // The check's look finds nothing first, then the making's.
        if (user && gAtTheLook && ++gOpensOfUser == 2) {
          const int error = errno;
          rename(gRestored.c_str(), folder.c_str());
          gRestored.clear();
          errno = error;
        }
        return fd;
      }};
      platform::SetFileAnswers(&restore);
      if (platform::SaveSettings("second")) report += "saved\n";
      platform::SetFileAnswers(nullptr);
      if (!gRestored.empty()) report += "never restored\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, platform::SavesEndLine(user_, row.said));
    EXPECT_EQ(ReadWhole(user_ + "/Settings.ini"), "[System]\nLogsToFiles=1\n") << "the folder restored was written in";
    EXPECT_FALSE(platform::PathExists(lockFile_)) << "the folder restored was locked";
    platform::RemoveTree(scratch_ / "restored");
    platform::RemoveTree(user_);
  }
}

// The user folder moved away and the folder it was in removed: the next
// save makes both again. The folder the copy held, moved into the place of
// the folder above just made (before its open), is this copy's own but is
// not the user folder there: it is never taken, nor written in.
std::string gPlace;  // the folder the user folder's folder stands in
bool gMovedUp = false;
int gOpensOfMid = 0;

TEST_F(UserFolderCheck, AFolderTheCopyHeldPutWhereAFolderAboveIsMadeAgainIsNeverTaken) {
  const std::string place = scratch_ / "place";
  const std::string folder = place + "/mid/user";
  gPlace = place;
  gOpensOfMid = 0;
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
    if (!platform::SaveSettings("first")) report += "the first save failed\n";
    if (rename(folder.c_str(), (place + "/user.away").c_str()) != 0 || !platform::RemoveTree(place + "/mid"))
      report += "not moved away\n";
    const platform::FileAnswers moveUp = {.openFolder = [](int at, const char* name, int flags) {
      // The check's look and the making's find nothing; then "mid" is made.
      if (std::strcmp(name, "mid") == 0 && ++gOpensOfMid == 3) {
        gMovedUp = rename((gPlace + "/user.away").c_str(), (gPlace + "/mid").c_str()) == 0;
      }
      return openat(at, name, flags);
    }};
    platform::SetFileAnswers(&moveUp);
    if (platform::SaveSettings("second")) report += "saved\n";
    platform::SetFileAnswers(nullptr);
    if (!gMovedUp) report += "never moved there\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(folder,
                                                 "cannot be locked again (it was removed and cannot be made again: "
                                                 "cannot make the folder " +
                                                     place + "/mid: another folder was put in its place)"));
  EXPECT_EQ(ReadWhole(place + "/mid/Settings.ini"), "first");
  EXPECT_FALSE(platform::PathExists(folder));
}

// A link put at the name of a folder of the path in the moment it is to be
// made again there (after the look that found nothing, before its making):
// folders made again stand where the ones that went stood, so the link is
// never followed, and nothing is made where it leads.
int gLooksAtParent = 0;  // the looks at "parent" since the folder went
std::string gLinkTo;     // where the link put there leads

TEST_F(UserFolderCheck, ALinkPutInAFoldersPlaceAsItIsMadeAgainIsNeverFollowed) {
  const std::string parent = scratch_ / "parent";
  const std::string folder = parent + "/user";
  const std::string other = scratch_ / "other";
  ASSERT_TRUE(platform::MakeFolder(other));
  gLinkTo = other;
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
    if (!platform::SaveSettings("first")) report += "the first save failed\n";
    platform::RemoveTree(parent);
    gLooksAtParent = 0;
    // The check's own look finds nothing; the link comes after the look of
    // the walk that makes the folder again.
    const platform::FileAnswers answers = {.openFolder = [](int at, const char* name, int flags) {
      const int fd = openat(at, name, flags);
      const int error = errno;
      if (std::strcmp(name, "parent") == 0 && ++gLooksAtParent == 2) symlinkat(gLinkTo.c_str(), at, name);
      errno = error;
      return fd;
    }};
    platform::SetFileAnswers(&answers);
    if (platform::SaveSettings("second")) report += "saved\n";
    platform::SetFileAnswers(nullptr);
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(folder,
                                                 "cannot be locked again (it was removed and cannot be made "
                                                 "again: cannot make the folder " +
                                                     parent + ": a link to " + other + " stands in its place)"));
  EXPECT_EQ(platform::NamesIn(other), std::vector<std::string>{}) << "made where the link leads";
}

// A disk mounted at the name of a folder of the path in the moment it is
// made again there (between its making and its open): folders made again
// stand where the ones that went stood, on their disk, so nothing is made
// on the disk mounted there.
std::string gMountAt;  // the folder a disk is mounted on, once, when it is opened again

TEST_F(UserFolderCheck, ADiskMountedWhereAFolderIsMadeAgainIsNeverMadeOn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a disk where a folder is made again";
  const std::string parent = scratch_ / "parent";
  const std::string folder = parent + "/user";
  gMountAt = parent;
  platform::ChildOptions options;
  options.captureTerminal = true;
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string& report) {
        // The disk is mounted where the copy's folders are: in its own mount
        // namespace, taken before the folder is.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
          report = std::string("no mount namespace: ") + std::strerror(errno);
          return kCannotBeHere;
        }
        platform::TakenUserFolder taken(folder, report);
        if (!platform::SaveSettings("first")) report += "the first save failed\n";
        platform::RemoveTree(parent);
        const platform::FileAnswers answers = {.openFolder = [](int at, const char* name, int flags) {
          struct stat made;
          if (std::strcmp(name, "parent") == 0 && !gMountAt.empty() && fstatat(at, name, &made, 0) == 0) {
            mount("tmpfs", gMountAt.c_str(), "tmpfs", 0, "size=1m");
            gMountAt.clear();
          }
          return openat(at, name, flags);
        }};
        platform::SetFileAnswers(&answers);
        if (platform::SaveSettings("second")) report += "saved\n";
        platform::SetFileAnswers(nullptr);
        if (!platform::NamesIn(parent).empty()) report += "made on the disk mounted\n";
        return 0;
      },
      options);
  if (end.ended == "exit " + std::to_string(kCannotBeHere)) GTEST_SKIP() << end.report;
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal, platform::SavesEndLine(folder,
                                                 "cannot be locked again (it was removed and cannot be made "
                                                 "again: cannot make the folder " +
                                                     parent + ": another disk stands in its place)"));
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

// Plays a part once, at the next rename of a save of this process: the
// moment its temporary is written whole and not yet renamed (the part gets
// the folder it lies in and its name).
std::function<void(int folder, const char* temporary)> gAtTheNextRename;

int RenameAfterThePart(int folder, const char* from, const char* to) {
  if (gAtTheNextRename) std::exchange(gAtTheNextRename, nullptr)(folder, from);
  return renameat(folder, from, folder, to) == 0 ? 0 : errno;
}

// A second copy of the program through a mount, started in the moment after
// the first one's lock file was removed, while the first was writing a save:
// it made a lock file of its own, and cleared the first one's temporary file
// as a killed save's. The first copy's save fails naming the cause, not a
// missing file, and it saves nothing more.
TEST_F(UserFolderCheck, ASaveWhoseTemporaryAnotherCopyClearedNamesTheLockFileTaken) {
  const std::string settings = user_ + "/Settings.ini";
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user_, [&](std::string& report) {
    std::string reason;
    if (!platform::ReplaceFileAtomically(settings, "kept", &reason)) report += "the first save failed\n";
    gAtTheNextRename = [this](int folder, const char* temporary) {
      unlinkat(folder, temporary, 0);
      unlink(lockFile_.c_str());
      std::ofstream(lockFile_) << "";
    };
    const platform::FileAnswers answers = {.rename = RenameAfterThePart};
    platform::SetFileAnswers(&answers);
    if (platform::ReplaceFileAtomically(settings, "lost", &reason)) report += "saved\n";
    platform::SetFileAnswers(nullptr);
    const std::string cause =
        "the user folder may be in use by another copy (Novaliths.lock was replaced by a file), so nothing more is "
        "saved";
    if (reason != cause) report += "the save said: " + reason + "\n";
    if (ReadWhole(settings) != "kept") report += "the last save is not kept whole\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(end.terminal,
            platform::SavesEndLine(user_, "may be in use by another copy (Novaliths.lock was replaced by a file)"));
}

// The user folder removed or moved away while a save writes in it: the
// rename finds nothing, the check after it makes the folder again (and the
// folders of the file's path), and the save is made once more there.
TEST_F(UserFolderCheck, ASaveTheFoldersGoingCutShortIsMadeAgainInTheFolderMadeAgain) {
  const struct Row {
    const char* what;
    const char* file;
    bool movedAway;  // else removed
  } rows[] = {
      {"the settings, the folder removed", "Settings.ini", false},
      {"the settings, the folder moved away", "Settings.ini", true},
      {"a profile, the folder removed", "Profiles/bob.profile", false},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string folder = scratch_ / ("user" + std::to_string(++number));
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
      std::string reason;
      const std::string file = platform::UserWritePath(row.file);
      gAtTheNextRename = [&](int, const char*) {
        if (!row.movedAway) platform::RemoveTree(folder);
        if (row.movedAway) rename(folder.c_str(), (folder + ".old").c_str());
      };
      const platform::FileAnswers answers = {.rename = RenameAfterThePart};
      platform::SetFileAnswers(&answers);
      if (!platform::ReplaceFileAtomically(platform::UserWritePath(row.file), "saved", &reason))
        report += "failed: " + reason + "\n";
      platform::SetFileAnswers(nullptr);
      if (gAtTheNextRename) report += "the folder's going was never played\n";
      if (ReadWhole(file) != "saved") report += "the save is not in the folder made again\n";
      if (!Locked(folder + "/" + platform::UserFolderLock::kFileName, Kind::Flock))
        report += "the folder made again is not held\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal, platform::MadeAgainLine(folder));
  }
}

// A user folder reached through a FUSE mount (bindfs) changed on the disk
// below while a copy runs on the mount. The mount finds files by their
// path, so the folder the copy holds shows whatever stands at that path
// now, and the folder made again at the path of one removed below is, to
// the kernel, the one it held: its own lock there is no other copy's. The
// copy makes the folder again where nothing stands, takes back one it held
// before, and never writes in another folder put there.
TEST_F(UserFolderCheck, ThroughAMountTheFolderChangedOnTheDiskBelowIsJudgedAsOnADisk) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a folder through FUSE (bindfs)";
  const std::string disk = scratch_ / "disk";
  ASSERT_TRUE(platform::MakeFolder(disk));
  platform::ForwardingMount mount(disk, scratch_ / "mount");
  if (!mount.Mounted()) GTEST_SKIP() << "needs bindfs and FUSE to mount a folder that forwards locks";
  enum class Said { MadeAgain, PutBack, Replaced, CannotTell };
  const struct Row {
    const char* what;
    std::function<void(const std::string& below)> change;
    Said said;
    bool inAFolder = false;  // the user folder lies in a folder of its own on the mount
  } rows[] = {
      {"removed", [](const std::string& below) { platform::RemoveTree(below); }, Said::MadeAgain},
      {"moved away", [](const std::string& below) { ASSERT_EQ(rename(below.c_str(), (below + ".old").c_str()), 0); },
       Said::MadeAgain},
      {"another folder restored in its place",
       [](const std::string& below) {
         ASSERT_EQ(rename(below.c_str(), (below + ".old").c_str()), 0);
         MakeRestoredFolder(below, false);
       },
       Said::Replaced},
      {"moved away, made again by a save, and put back",
       [](const std::string& below) {
         ASSERT_EQ(rename(below.c_str(), (below + ".old").c_str()), 0);
         ASSERT_TRUE(platform::SaveSettings("between"));
         ASSERT_EQ(rename(below.c_str(), (below + ".new").c_str()), 0);
         ASSERT_EQ(rename((below + ".old").c_str(), below.c_str()), 0);
       },
       Said::PutBack},
      // The mount finds the folder held by its path, gone either way: which
      // cannot be told, so nothing is made.
      {"the folder it was in removed",
       [](const std::string& below) { platform::RemoveTree(below.substr(0, below.rfind('/'))); }, Said::CannotTell,
       true},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name =
        row.inAFolder ? "group" + std::to_string(++number) + "/user" : "user" + std::to_string(++number);
    const std::string below = disk + "/" + name;
    const std::string folder = mount.Path() + "/" + name;
    const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(folder, [&](std::string& report) {
      std::string reason;
      if (!platform::SaveSettings("before")) report += "the first save failed\n";
      row.change(below);
      const std::string changed = platform::TreeSnapshot(below);
      const bool saved = platform::SaveSettings("after", &reason);
      const bool savesEnd = row.said == Said::Replaced || row.said == Said::CannotTell;
      if (saved == savesEnd) report += std::string(saved ? "saved" : "not saved: " + reason) + "\n";
      if (savesEnd) {
        if (platform::TreeSnapshot(below) != changed) report += "what stands there was changed\n";
        return 0;
      }
      if (ReadWhole(below + "/Settings.ini") != "after") report += "not saved on the disk below\n";
      // The copy's lock on the lock file reaches the file below.
      if (!Locked(below + "/" + platform::UserFolderLock::kFileName, Kind::Flock))
        report += "its lock file is not held\n";
      return 0;
    });
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    const std::string group = folder.substr(0, folder.rfind('/'));
    const std::string said =
        row.said == Said::Replaced ? platform::SavesEndLine(folder, "was replaced by another folder")
        : row.said == Said::CannotTell
            ? platform::SavesEndLine(folder, "cannot be locked again (the folder it was in, " + group +
                                                 ", is gone, and whether it was removed or moved away cannot be told)")
        : row.said == Said::PutBack ? platform::MadeAgainLine(folder) + platform::PutBackLine(folder)
                                    : platform::MadeAgainLine(folder);
    EXPECT_EQ(end.terminal, said);
  }
}

// Nothing at the folder's path: it is made again only below the nearest
// folder of its path that still stands where it stood, the folders between
// made again too where they were removed (another program may have made
// one anew). Where a folder of its path was moved away (the folder still
// in it), or a link of its path is gone or leads elsewhere or nowhere, or
// a link stands where a folder was, nothing is made.
TEST_F(UserFolderCheck, AFolderIsMadeAgainOnlyBelowAFolderOfItsPathThatStandsWhereItStood) {
  const auto asLink = [](const std::string& place) {
    ASSERT_EQ(mkdir((place + "/real").c_str(), 0755), 0);
    ASSERT_EQ(symlink("real", (place + "/mid").c_str()), 0);
  };
  const struct Row {
    const char* what;
    std::function<void(const std::string& place)> before;  // "mid" made, as a folder or a link
    std::function<void(const std::string& place)> change;
    Standing standing;
    const char* reason;  // "@" for the place
  } rows[] = {
      {"the folder removed", [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) { platform::RemoveTree(place + "/mid/user"); }, Standing::MadeAgain, ""},
      {"the folder it was in removed", [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) { platform::RemoveTree(place + "/mid"); }, Standing::MadeAgain, ""},
      {"the folder it was in removed and another made in its place",
       [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) {
         platform::RemoveTree(place + "/mid");
         ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0);
       },
       Standing::MadeAgain, ""},
      {"the folder it was in moved away, nothing in its place",
       [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) { ASSERT_EQ(rename((place + "/mid").c_str(), (place + "/mid.old").c_str()), 0); },
       Standing::Lost, "the folder it was in, @/mid, was moved away"},
      {"the folder it was in moved away and another put in its place",
       [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) {
         ASSERT_EQ(rename((place + "/mid").c_str(), (place + "/mid.old").c_str()), 0);
         ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0);
       },
       Standing::Lost, "the folder it was in, @/mid, was moved away and another put in its place"},
      {"a folder higher up moved away", [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) {
         ASSERT_EQ(rename(place.c_str(), (place + ".old").c_str()), 0);
         ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
       },
       Standing::Lost, "the folder @ of its path was moved away and another put in its place"},
      {"a folder higher up removed", [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) { platform::RemoveTree(place); }, Standing::MadeAgain, ""},
      {"the folder it was in removed and a link that leads nowhere in its place",
       [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) {
         platform::RemoveTree(place + "/mid");
         ASSERT_EQ(symlink("gone", (place + "/mid").c_str()), 0);
       },
       Standing::Lost, "@/mid is a link to gone, which is not there"},
      {"the folder it was in removed and a link to another folder in its place",
       [](auto& place) { ASSERT_EQ(mkdir((place + "/mid").c_str(), 0755), 0); },
       [](auto& place) {
         platform::RemoveTree(place + "/mid");
         ASSERT_EQ(mkdir((place + "/other").c_str(), 0755), 0);
         ASSERT_EQ(symlink("other", (place + "/mid").c_str()), 0);
       },
       Standing::Lost, "the folder @/mid of its path was replaced by a link to other"},
      {"reached through a link, the link removed", asLink,
       [](auto& place) { ASSERT_EQ(unlink((place + "/mid").c_str()), 0); }, Standing::Lost,
       "its link @/mid is no longer at its path"},
      {"reached through a link, the link now to another folder", asLink,
       [](auto& place) {
         ASSERT_EQ(unlink((place + "/mid").c_str()), 0);
         ASSERT_EQ(mkdir((place + "/other").c_str(), 0755), 0);
         ASSERT_EQ(symlink("other", (place + "/mid").c_str()), 0);
       },
       Standing::Lost, "its link @/mid no longer leads where it did"},
      {"reached through a link, the folder it led to removed", asLink,
       [](auto& place) { platform::RemoveTree(place + "/real"); }, Standing::Lost,
       "@/mid is a link to real, which is not there"},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string place = scratch_ / ("place" + std::to_string(++number));
    const std::string folder = place + "/mid/user";
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    row.before(place);
    platform::UserFolderLock lock;
    std::string reason;
    ASSERT_EQ(lock.Acquire(folder, reason), Outcome::Held) << reason;
    row.change(place);
    const std::string changed = platform::TreeSnapshot(place);
    EXPECT_EQ(lock.Confirm(reason), row.standing);
    EXPECT_EQ(reason, WithPlace(row.reason, place));
    if (row.standing == Standing::MadeAgain) {
      EXPECT_TRUE(Locked(folder + "/" + platform::UserFolderLock::kFileName, Kind::Flock)) << "not held";
    } else {
      EXPECT_EQ(platform::TreeSnapshot(place), changed) << "something was made";
    }
  }
}

// How many descriptors the process holds open.
int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds)) count += entry->d_name[0] != '.';
    closedir(fds);
  }
  return count;
}

// A folder removed can never be put back: once the save after its removal
// has made the folder again, the copy keeps nothing of it open, however
// often the player removes it. One moved away is kept with its locks, since
// it may be put back.
TEST_F(UserFolderCheck, AFolderRemovedIsLetGoOfAndOneMovedAwayKept) {
  const platform::ChildEnd end = platform::RunInChildThatTookTheFolder(user_, [&](std::string& report) {
    const auto save = [&report](const char* bytes) {
      if (!platform::SaveSettings(bytes)) report += std::string(bytes) + " not saved\n";
    };
    save("first");
    // The first line on the terminal opens the writer's own copy of it.
    platform::RemoveTree(user_);
    save("after the first removal");
    const int held = OpenDescriptors();
    for (int removal = 0; removal < 50; ++removal) {
      platform::RemoveTree(user_);
      save("after a removal");
    }
    if (OpenDescriptors() != held)
      report += std::to_string(OpenDescriptors() - held) + " more descriptors after 50 removals\n";
    if (rename(user_.c_str(), (user_ + ".old").c_str()) != 0) report += "not moved away\n";
    save("after a move");
    if (OpenDescriptors() <= held) report += "the folder moved away was let go of\n";
    return 0;
  });
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
}

}  // namespace
