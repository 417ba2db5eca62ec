// A save's temporary file as the file system lets it be: made at a name
// wherever one without a name is refused, written without its lock where
// the file system locks nothing, and, left by a killed save, cleared at a
// start only while its name still holds the file the start examined.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderWalk.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/SystemCallFilter.h"
#include "platform/tests/support/TakenUserFolder.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"

namespace {

using platform::ReadWhole;

// A child's status where no seccomp filter can be had here: its report says why.
constexpr int kNoFilter = 77;

// The temporaries a save left in the folder ("<name>.tmpXXXXXX"), one a line.
std::string TemporariesIn(const std::string& folder) {
  std::string left;
  for (const std::string& name : platform::NamesIn(folder)) {
    if (name.find(".tmp") != std::string::npos) left += name + "\n";
  }
  return left;
}

// What the making of a file without a name answers (EOPNOTSUPP: a file
// system that makes none, as NFS or FAT); 0: the system's answer.
int gRefusalWithoutAName = 0;
// The temporaries made at a name, by their name.
std::vector<std::string> gMadeAtAName;

int MakeAsTheFileSystemDoes(int folder, const char* name, int flags, mode_t mode) {
  const bool withoutAName = (flags & O_TMPFILE) == O_TMPFILE;
  if (withoutAName && gRefusalWithoutAName != 0) {
    errno = gRefusalWithoutAName;
    return -1;
  }
  if (!withoutAName) gMadeAtAName.push_back(name);
  return openat(folder, name, flags, mode);
}

// Where the file system locks nothing (NFS mounted without its lock
// manager answers ENOLCK; other network and FUSE file systems EOPNOTSUPP or
// EINVAL), a save goes on without its temporary's lock, whether the
// temporary has a name from the start or not, and a save that keeps what
// its file holds without its folder's: in the user folder, in the registry
// store's folder (held without locks) and elsewhere alike. No start can
// clear a leftover there, and a save lost would lose the player's results.
// Only a lock another holds (EWOULDBLOCK) throughout the while a save waits
// for it fails the save, which says which and leaves the file as it was: a
// folder's, outside the user folder (whose own lock keeps other copies
// out), else the temporary's. Every lock the thread asks for is refused as
// the row says, the folders being taken first.
TEST(SaveTemporary, WhereTheFileSystemLocksNothingASaveGoesOnWithoutItsTemporarysLock) {
  const struct {
    const char* what;
    const char* file;  // below the scratch folder
  } places[] = {
      {"a file outside the user folder", "elsewhere/Settings.ini"},
      {"the registry store, whose folder is held without locks", "store/Novaliths.reg"},
      {"the settings in the user folder", "user/Settings.ini"},
  };
  const struct {
    int error;
    bool saved;
  } refusals[] = {{ENOLCK, true}, {EOPNOTSUPP, true}, {EINVAL, true}, {EWOULDBLOCK, false}};
  for (const auto& place : places) {
    for (const bool namedOnly : {false, true}) {
      for (const bool update : {false, true}) {
        for (const auto& refusal : refusals) {
          SCOPED_TRACE(std::string(place.what) + (namedOnly ? ", its temporary named from the start" : "") +
                       (update ? ", a save that keeps what it holds" : "") + ", each lock refused with " +
                       std::strerror(refusal.error));
          const bool folderLocked = update && std::string(place.file).rfind("user/", 0) != 0;
          const std::string refused = folderLocked
                                          ? "another copy of the program kept its folder locked for over two seconds"
                                          : "its temporary file could not be locked: Resource temporarily unavailable";
          platform::ScopedTempFolder scratch("vyre-unlocked-temporary");
          for (const char* folder : {"elsewhere", "store", "user"}) ASSERT_TRUE(platform::MakeFolder(scratch / folder));
          const std::string file = scratch / place.file;
          std::ofstream(file) << "old";
          gRefusalWithoutAName = namedOnly ? EOPNOTSUPP : 0;
          platform::ChildOptions options;
          options.seconds = 30;
          const platform::ChildEnd end = platform::RunInChild(
              [&](std::string& report) {
                std::optional<platform::TakenUserFolder> taken;
                const std::string why = platform::OnAThreadWhereCallsFail(
                    {SYS_flock}, refusal.error,
                    [&] { taken.emplace(scratch / "user", report, scratch / "store/Novaliths.reg"); },
                    [&] {
                      const int probe = open(file.c_str(), O_RDONLY | O_CLOEXEC);
                      if (flock(probe, LOCK_EX | LOCK_NB) == 0 || errno != refusal.error)
                        report += "a lock was not refused as the row says\n";
                      close(probe);
                      const platform::FileAnswers answers = {.makeFile = MakeAsTheFileSystemDoes};
                      platform::SetFileAnswers(&answers);
                      std::string reason;
                      const auto renewed = [](std::string_view held, std::string& outBytes, std::string&) {
                        outBytes = held == "old" ? "new" : "not what it held";
                        return true;
                      };
                      const bool saved = update ? platform::UpdateFileAtomically(file, 16, renewed, &reason)
                                                : platform::ReplaceFileAtomically(file, "new", &reason);
                      platform::SetFileAnswers(nullptr);
                      if (saved != refusal.saved) report += (saved ? "saved\n" : "not saved: " + reason + "\n");
                      if (!saved && reason != refused) report += "said: " + reason + "\n";
                    });
                if (!why.empty()) report = why;
                return why.empty() ? 0 : kNoFilter;
              },
              options);
          if (end.ended == "exit " + std::to_string(kNoFilter))
            GTEST_SKIP() << "needs seccomp to refuse a thread's locks (" << end.report << ")";
          EXPECT_EQ(end.ended, "exit 0");
          EXPECT_EQ(end.report, "");
          EXPECT_EQ(ReadWhole(file), refusal.saved ? "new" : "old");
          EXPECT_EQ(TemporariesIn(platform::FolderPart(file)), "");
        }
      }
    }
  }
}

// A temporary without a name may be refused for other reasons than a file
// system that makes none (EOPNOTSUPP): a kernel older than O_TMPFILE takes
// it for O_DIRECTORY (EISDIR), an overlay or FUSE file system may answer
// EINVAL or ENOENT, a security module EACCES or EPERM. Whatever the
// refusal, the save makes its temporary at a name, whose making would tell
// why it failed too, and lands; no temporary stays.
TEST(SaveTemporary, ATemporaryRefusedWithoutANameForAnyReasonIsMadeAtOne) {
  for (const int refusal : {EOPNOTSUPP, EISDIR, EINVAL, ENOENT, EACCES, EPERM}) {
    SCOPED_TRACE(std::string("refused with ") + std::strerror(refusal));
    platform::ScopedTempFolder root("vyre-temporary-refused");
    std::ofstream(root / "Settings.ini") << "old";
    gRefusalWithoutAName = refusal;
    const std::string report = platform::ReportFromChild([&root]() -> std::string {
      gMadeAtAName.clear();
      const platform::FileAnswers answers = {.makeFile = MakeAsTheFileSystemDoes};
      platform::SetFileAnswers(&answers);
      std::string reason;
      const bool saved = platform::ReplaceFileAtomically(root / "Settings.ini", "new", &reason);
      platform::SetFileAnswers(nullptr);
      if (!saved) return "not saved: " + reason + "\n";
      return gMadeAtAName.size() == 1 && gMadeAtAName[0].rfind("Settings.ini.tmp", 0) == 0
                 ? std::string()
                 : "made at a name: " + testing::PrintToString(gMadeAtAName) + "\n";
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadWhole(root / "Settings.ini"), "new");
    EXPECT_EQ(TemporariesIn(root.Path()), "");
  }
}

// The leftover a killed save left, and what another puts at its name.
constexpr const char* kLeftover = "Settings.ini.tmpKiLLed";
std::string gOthersFile;  // moved to the leftover's name, once
// How far the clearing has come with the leftover: 0 before its open, 1
// open, 2 the other's file put at its name, at the call named.
int gLeftoverSeen = 0;
std::string gPutThereAt;

// Puts the other's file at the leftover's name at the first call that names
// the leftover once the clearing opened it: with the clearing as it should
// be, its look at the name before it removes it.
void PutTheOthersFileAfterTheOpen(long call, const char* path) {
  if (std::strcmp(path, kLeftover) != 0 || gLeftoverSeen == 2) return;
  if (gLeftoverSeen == 0) {
    gLeftoverSeen = call == SYS_openat ? 1 : 0;
    return;
  }
  gLeftoverSeen = 2;
  gPutThereAt = call == SYS_newfstatat ? "its look at the name"
                : call == SYS_unlinkat ? "its removal of the name"
                                       : "call " + std::to_string(call);
  if (rename(gOthersFile.c_str(), (platform::FolderPart(gOthersFile) + "/" + kLeftover).c_str()) != 0)
    gPutThereAt += ", where it could not be put";
}

// A copy's start clears the leftovers of killed saves in the user folder,
// and removes one's name only where the name still holds the file it
// opened, locked and examined: whoever may write in the folder may put
// another file at that name in the moment between, and that file stays.
// Played by a watch of the start's calls, which puts the other's file there
// at the first call that names the leftover after its open.
TEST(SaveTemporary, AStartsClearingRemovesOnlyTheLeftoverItExamined) {
  platform::ScopedTempFolder scratch("vyre-cleared-leftover");
  const std::string user = scratch / "user";
  ASSERT_TRUE(platform::MakeFolder(user));
  std::ofstream(user + "/" + kLeftover) << "a killed save's";
  gOthersFile = user + "/other";
  std::ofstream(gOthersFile) << "another's";
  platform::ChildOptions options;
  options.seconds = 30;
  const platform::ChildEnd end = platform::RunInChild(
      [&](std::string& report) {
        int cleared = -1;
        const std::string why = platform::OnAThreadWhosePathsAreSeen(PutTheOthersFileAfterTheOpen, [&] {
          platform::TakenUserFolder taken(user, report);
          cleared = platform::RemoveStaleTemporaries(user + "/*");
        });
        if (!why.empty()) {
          report = why;
          return kNoFilter;
        }
        if (gLeftoverSeen != 2) report += "the other's file was never put at the leftover's name\n";
        if (ReadWhole(user + "/" + kLeftover) != "another's")
          report += "the other's file, put at the leftover's name at " + gPutThereAt + ", went\n";
        if (cleared != 0) report += std::to_string(cleared) + " cleared\n";
        return 0;
      },
      options);
  if (end.ended == "exit " + std::to_string(kNoFilter))
    GTEST_SKIP() << "needs seccomp to watch a thread's calls (" << end.report << ")";
  EXPECT_EQ(end.ended, "exit 0");
  EXPECT_EQ(end.report, "");
  EXPECT_EQ(ReadWhole(user + "/" + kLeftover), "another's") << "the other's file went";
}

}  // namespace
