// The walk of a path: one that wants only the folder it reaches, which the
// system walks in one step where no link stands on the path, reaches just
// what the walk name by name reaches, or stops with the same error (a
// speed-up never changes an answer); and a link is told as the walk judged
// it, whatever stands at its name by the time the line is made.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/posix/SameFile.h"
#include "platform/posix/userfolder/FileWrites.h"
#include "platform/posix/userfolder/FolderWalk.h"
#include "platform/tests/support/ChildProcess.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// What a walk found, as a line: the folder reached and the name left, or
// where it stopped and why.
std::string Found(const platform::FolderWalk& walk) {
  if (!walk.Reached()) return "stopped: " + platform::Told(walk);
  const struct stat& reached = walk.Last().reached;
  return "reached " + std::to_string(reached.st_ino) + ", name " + walk.name;
}

TEST(FolderWalk, OneStepReachesWhatTheWalkNameByNameReaches) {
  platform::ScopedTempFolder scratch("vyre-one-step");
  const std::string root = scratch.Path();
  ASSERT_EQ(chmod(root.c_str(), 0755), 0);
  for (const char* folder : {"a", "a/b", "a/b/c", "closed", "closed/in", "other"}) {
    ASSERT_EQ(mkdir((root + "/" + folder).c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod((root + "/closed").c_str(), 0), 0);
  ASSERT_EQ(symlink("a/b", (root + "/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);
  ASSERT_EQ(close(creat((root + "/file").c_str(), 0644)), 0);
  const bool asRoot = geteuid() == 0;
  if (asRoot) {
    // A third account's link, to what is not that account's.
    ASSERT_EQ(symlink("other", (root + "/third").c_str()), 0);
    ASSERT_EQ(lchown((root + "/third").c_str(), 4242, 4242), 0);
  }
  const char* paths[] = {"a/b/c/x.ini",
                         "a/b/c/",
                         "a/../a/b/x.ini",
                         "A/b/x.ini",
                         "link/c/x.ini",
                         "link/../x.ini",
                         "dangling/x",
                         "file/x.ini",
                         "missing/x.ini",
                         "closed/in/x.ini",
                         "third/x.ini",
                         "a/./b/x.ini",
                         "",
                         "x.ini"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    // As an ordinary account, whom permission bits stop, where the test is root.
    const std::string report = platform::ReportFromChild(
        [&]() -> std::string {
          const platform::Descriptor start(open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
          const auto walk = [&](unsigned flags) {
            return Found(platform::WalkPath(platform::StartAt(platform::DuplicateOf(start.Get()), root), path, flags));
          };
          const std::string byName = walk(0);
          const std::string oneStep = walk(platform::kLastFolderOnly);
          return byName == oneStep ? "" : "by name: " + byName + "\none step: " + oneStep + "\n";
        },
        asRoot ? &platform::kOrdinaryAccount : nullptr);
    EXPECT_EQ(report, "");
  }
  // Opened again, so that an ordinary account's scratch folder goes with it.
  EXPECT_EQ(chmod((root + "/closed").c_str(), 0755), 0);
}

// A link met on the walk swapped for another in the moment after the walk
// opened it to look at it: the line names where the link the walk judged
// leads, never where the one at the name leads by then. So for the link at
// a folder's name, and for the one at the file's own name, followed to its
// end.
std::string gSwapIn;    // the other link, put at the name once the walk has it open
std::string gSwapAt;    // the path of that name
std::string gSwapName;  // the name, as the walk opens it

TEST(FolderWalk, TheLinkToldIsTheLinkJudged) {
  platform::ScopedTempFolder scratch("vyre-link-told");
  ASSERT_EQ(mkdir((scratch / "user").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((scratch / "user/Profiles").c_str(), 0755), 0);
  const struct {
    const char* at;  // below user, the link swapped
    const char* path;
  } rows[] = {{"Vyre", "Vyre/GUI.TXT"}, {"Profiles/amy.profile", "Profiles/amy.profile"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.at);
    const std::string at = scratch / "user/" + row.at;
    ASSERT_EQ(symlink((scratch / "judged").c_str(), at.c_str()), 0);
    ASSERT_EQ(symlink((scratch / "swapped").c_str(), (scratch / "other").c_str()), 0);
    gSwapIn = scratch / "other";
    gSwapAt = at;
    gSwapName = platform::LastName(at);
    const platform::FileAnswers swap = {.openFolder = [](int folder, const char* name, int flags) {
      const int fd = openat(folder, name, flags);
      if (name == gSwapName && (flags & O_DIRECTORY) == 0 && !gSwapIn.empty()) {
        std::rename(gSwapIn.c_str(), gSwapAt.c_str());
        gSwapIn.clear();
      }
      return fd;
    }};
    platform::SetFileAnswers(&swap);
    const platform::FolderWalk walk = platform::WalkPath(
        platform::StartAt(platform::Descriptor(open((scratch / "user").c_str(), O_PATH | O_DIRECTORY)),
                          scratch / "user"),
        row.path, platform::kFollowLast);
    platform::SetFileAnswers(nullptr);
    EXPECT_TRUE(gSwapIn.empty()) << "never swapped";
    EXPECT_EQ(platform::Told(walk), at + " is a link to " + scratch / "judged" + ", which is not there");
  }
}

}  // namespace
