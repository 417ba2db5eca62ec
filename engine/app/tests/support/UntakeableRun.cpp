#include "engine/app/tests/support/UntakeableRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/app/UserFolderStart.h"
#include "platform/UserFolderLock.h"
#include "platform/tests/support/PathLooks.h"
#include "platform/tests/support/SharedFileSystem.h"
#include "platform/tests/support/TempFolder.h"
#include "platform/tests/support/UntakeableUserFolders.h"

namespace {

using platform::ReadWhole;

// The path with its names below the scratch folder in capitals, all but a
// last one that does not stand yet: the same path to a run that finds names
// ignoring case, which names what it found as the disk spells it.
std::string InCapitals(const std::string& path, const std::string& scratch) {
  std::string spelled = path;
  const size_t end = path.find('/', scratch.size() + 1) == std::string::npos ? path.size() : path.rfind('/');
  for (size_t at = scratch.size() + 1; at < end; ++at)
    spelled[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[at])));
  return spelled;
}

// Every shape as written, and in capitals: the run names the folder as the
// disk spells it as far as its take found it, and keeps out of it all the
// same.
std::vector<std::pair<platform::UntakeableUserFolder, std::string>> NamedShapes(const std::string& scratch) {
  std::vector<std::pair<platform::UntakeableUserFolder, std::string>> named;
  for (const platform::UntakeableUserFolder& shape : platform::MakeUntakeableUserFolders(scratch)) {
    named.emplace_back(shape, shape.folder);
    named.emplace_back(shape, InCapitals(shape.folder, scratch));
  }
  return named;
}

}  // namespace

void PlayInEveryUntakeableFolder(const std::string& scratch, const std::function<std::string()>& play) {
  platform::ScopedTempFolder outside{"vyre-untakeable-terminal"};
  const std::string terminal = outside / "terminal.txt";
  for (const auto& [shape, named] : NamedShapes(scratch)) {
    SCOPED_TRACE(std::string(shape.what) + ", named " + named);
    const std::string before = platform::TreeSnapshot(scratch);
    const int terminalFd = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(terminalFd, 0);
    const std::string report = platform::ReportFromChild(
        [&] {
          if (dup2(terminalFd, STDERR_FILENO) < 0) return std::string("no terminal");
          setenv("VYRE_USER_DIR", named.c_str(), 1);
          setenv("VYRE_REGISTRY", platform::UntakeableStore(scratch).c_str(), 1);
          setenv("VYRE_MESSAGEBOX", "ok", 1);
          std::optional<platform::AsIfOnASharedFileSystem> network;
          if (shape.shared) network.emplace();
          platform::UserFolderLock lock;
          if (TakeUserFolder("Novaliths", lock) != 0) return std::string("the run ended");
          return play();
        },
        shape.account);
    close(terminalFd);
    EXPECT_EQ(report, "");
    const std::string line =
        "The user folder " + shape.folder + " cannot be locked (" + shape.reason + "); nothing will be saved this run.";
    EXPECT_EQ(ReadWhole(terminal), line + "\n[MessageBox] Novaliths : " + line + " -> OK\n");
    EXPECT_EQ(platform::TreeSnapshot(scratch), before);
  }
}
