// A lock met on a folder this copy holds without its own lock is another
// copy's. The registry store's folder is held without locks (copies of
// other user folders share it), and a user folder whose own lock cannot be
// taken (one its account may write in but not read, mode 0300) is held by
// its lock file alone: no lock of this copy's explains a lock on either.
// Met at the path of a folder the copy guards, such a lock ends the saves
// there as another copy's, never as a folder replaced.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/RegistryStore.h"
#include "platform/UserFolderLock.h"
#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/OwnedPaths.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/TwoFoldersHome.h"
#include "platform/tests/support/UserFolderLines.h"

namespace {

constexpr const char* kAppKey = "Software\\Velk Software Studio\\Novaliths";

bool SaveStore(const char* value) {
  return platform::RegistryWrite(kAppKey, "Profile", platform::RegistryValueType::Text, value,
                                 static_cast<uint32_t>(std::char_traits<char>::length(value) + 1));
}

using Paths = platform::TwoFoldersHome;

// Another copy, started since, that holds the lock of the folder, made
// first where asked (a copy's start makes its folder where nothing stands).
void AnotherCopyLocks(const std::string& folder, bool makesIt, std::optional<platform::HoldingChild>& otherCopy) {
  otherCopy.emplace([&folder, makesIt] {
    if (makesIt && mkdir(folder.c_str(), 0755) != 0) return 'm';
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
  });
  if (otherCopy->Answer() != 'y') std::abort();
}

// A FUSE mount finds a folder by its path: the folder held shows, through
// the descriptor that holds it, whatever stands at its path now.
struct stat gHeldBelowTheMount {};
std::string gPathThroughTheMount;
// Where another copy takes the folder the copy makes again at the path
// first, in the moment between its making and its lock; null: none does.
std::optional<platform::HoldingChild>* gTakenFirstBy = nullptr;

int ExamineAsTheMountShowsIt(int fd, struct stat* outInfo) {
  if (fstat(fd, outInfo) != 0) return errno;
  if (!platform::SameFile(*outInfo, gHeldBelowTheMount)) return 0;
  return stat(gPathThroughTheMount.c_str(), outInfo) == 0 ? 0 : errno;
}

int OpenAsAnotherCopyTakesTheFolderMadeFirst(int folder, const char* name, int flags) {
  const int fd = openat(folder, name, flags);
  const std::string path = gPathThroughTheMount;
  struct stat opened;
  if (fd >= 0 && gTakenFirstBy != nullptr && !*gTakenFirstBy && path.substr(path.rfind('/') + 1) == name &&
      fstat(fd, &opened) == 0 && !platform::SameFile(opened, gHeldBelowTheMount))
    AnotherCopyLocks(path, false, *gTakenFirstBy);
  return fd;
}

// From now on the folder held at the path is seen through a FUSE mount;
// with a copy that takes it first, the one the copy makes again there.
void SeenThroughAMount(const std::string& folder, std::optional<platform::HoldingChild>* takenFirstBy = nullptr) {
  if (stat(folder.c_str(), &gHeldBelowTheMount) != 0) std::abort();
  gPathThroughTheMount = folder;
  gTakenFirstBy = takenFirstBy;
  static const platform::FileAnswers throughTheMount = {.openFolder = OpenAsAnotherCopyTakesTheFolderMadeFirst,
                                                        .examineHeldFolder = ExamineAsTheMountShowsIt};
  platform::SetFileAnswers(&throughTheMount);
}

// The player's user folder may be written in but not read (mode 0300): its
// own lock is never had, and its lock file holds it alone; the registry
// store's folder is held without locks. Another copy holds the lock of what
// stands at the path of a folder the copy guards, put there at the menu, and
// that lock meets one of those folders: through a FUSE mount, which shows
// the user folder held as whatever stands at its path (another copy's folder
// there, or the one the copy makes again there, which another copy took
// first); or as the folder root's run in the player's home holds for its
// other take (root's own store's folder at the user folder's path, the user
// folder at the store folder's), which is another account's and never the
// other take's own. No lock of the copy's explains it: the saves there end
// as another copy's, never as a folder replaced or made again.
TEST(AnotherCopysLock, OnAFolderTheCopyHoldsWithoutItsLockIsAnotherCopys) {
  const struct Row {
    const char* what;
    bool asRoot;  // root's run in the player's home; else the player's own
    std::function<void(const Paths&, std::optional<platform::HoldingChild>&)> change;
    bool ofTheStore;  // the save that meets it, and the line, are the store's; else the settings'
  } rows[] = {
      {"the user folder through a mount, replaced on the disk below by a folder another copy took", false,
       [](const Paths& at, std::optional<platform::HoldingChild>& otherCopy) {
         SeenThroughAMount(at.user);
         ASSERT_EQ(rename(at.user.c_str(), (at.user + ".old").c_str()), 0);
         AnotherCopyLocks(at.user, true, otherCopy);
       },
       false},
      {"the user folder through a mount, moved away on the disk below, and taken by another copy as it is made again",
       false,
       [](const Paths& at, std::optional<platform::HoldingChild>& otherCopy) {
         SeenThroughAMount(at.user, &otherCopy);
         ASSERT_EQ(rename(at.user.c_str(), (at.user + ".old").c_str()), 0);
       },
       false},
      {"the user folder's path a link to root's store's folder, which another copy holds", true,
       [](const Paths& at, std::optional<platform::HoldingChild>& otherCopy) {
         ASSERT_EQ(rename(at.user.c_str(), (at.user + ".old").c_str()), 0);
         platform::MakeLinkOf(at.store, at.user, platform::kOrdinaryAccount);
         AnotherCopyLocks(at.store, false, otherCopy);
       },
       false},
      {"root's store's folder's path a link to the player's user folder, which another copy holds", true,
       [](const Paths& at, std::optional<platform::HoldingChild>& otherCopy) {
         ASSERT_EQ(rename(at.store.c_str(), (at.store + ".old").c_str()), 0);
         ASSERT_EQ(symlink(at.user.c_str(), at.store.c_str()), 0);
         AnotherCopyLocks(at.user, false, otherCopy);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.asRoot && geteuid() != 0) {
      std::printf("\"%s\" is not tried: it needs root.\n", row.what);
      continue;
    }
    platform::ScopedTempFolder scratch("vyre-another-copys-lock");
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    // Root's permission bits stop no one: the player is an ordinary account.
    const uid_t player = geteuid() == 0 ? platform::kOrdinaryAccount : geteuid();
    const Paths at = platform::MakeTwoFoldersHome(scratch.Path(), player, row.asRoot, 0300);
    platform::ChildOptions options;
    options.account = !row.asRoot && player != geteuid() ? &player : nullptr;
    const platform::ChildEnd end = platform::RunInChildStartedInTheHome(
        at,
        [&](std::string& report) {
          if (!SaveStore("amy") || !platform::SaveSettings("first")) report += "the first saves failed\n";
          std::optional<platform::HoldingChild> otherCopy;
          row.change(at, otherCopy);
          if ((row.ofTheStore ? SaveStore("bob") : platform::SaveSettings("second"))) report += "saved\n";
          platform::SetFileAnswers(nullptr);
          if (!otherCopy) report += "no other copy took its lock\n";
          return 0;
        },
        options);
    EXPECT_EQ(end.ended, "exit 0");
    EXPECT_EQ(end.report, "");
    EXPECT_EQ(end.terminal,
              platform::SavesEndLine(row.ofTheStore ? at.store : at.user,
                                     "may be in use by another copy (another copy took the folder now at its path)",
                                     row.ofTheStore ? platform::kStoreFolderLines : platform::kUserFolderLines));
  }
}

}  // namespace
