// How many system calls one save and one read of a player's file make once
// the files and folders are there, in a user folder six folders below a
// scratch folder (and the registry store in the home's configuration
// folder): its depth does not move the figures, a link on its path does. As
// root it also works in a home of another account's, where the saves act as
// that account, and tells how often the thread took its identity.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/tests/support/HomeUserFolder.h"
#include "platform/tests/support/PlayersFileOperations.h"
#include "platform/tests/support/SystemCallCount.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// An account that need not exist: only its number owns the folders.
constexpr uid_t kAnotherAccount = 4243;

// Each operation is two steps, counted apart: its path, then its save or read.
struct Operation {
  const char* what;
  const char* file;  // null: the registry store's
  bool save;
};
const Operation kOperations[] = {{"one settings save", "Settings.ini", true},
                                 {"one settings read", "Settings.ini", false},
                                 {"one profile save", "Profiles/amy.profile", true},
                                 {"one store save", nullptr, true},
                                 {"one store read", nullptr, false}};
constexpr int kOperationCount = static_cast<int>(std::size(kOperations));
const char* const kStepNames[3][2] = {
    {"UserReadPath", "ReadFileBytes"}, {"UserWritePath", "ReplaceFileAtomically"}, {"UserWritePath", "RegistryWrite"}};

// Holds the home's folders, then runs every operation twice: the first
// pass makes the files and folders, the second is counted.
bool TakeFolderAndRun(const std::string& home) {
  return platform::HoldingTheFolder(home, [] {
    bool done = true;
    for (int step = 0; step < 4 * kOperationCount; step += 2) {
      const Operation& operation = kOperations[step / 2 % kOperationCount];
      const std::string file = operation.file != nullptr ? operation.file : platform::StoreFile();
      done = platform::SaveOrRead(file, operation.save, step, step + 1) && done;
    }
    return done;
  });
}

void Measure(const std::string& who, const std::string& home) {
  if (home.empty()) return (void)std::printf("\n%s: no user folder could be made\n", who.c_str());
  // A link on the folder's path (a TMPDIR below one) has each check walk it
  // name by name, which the figures show; its depth alone does not.
  const std::string folder = home + "/.local/share/Novaliths";
  std::printf("\n%s, user folder %s (%d folders deep):\n", who.c_str(), folder.c_str(),
              static_cast<int>(std::count(folder.begin(), folder.end(), '/')));
  const auto steps = syscount::CountSystemCalls([&] { return TakeFolderAndRun(home); }).steps;
  if (steps.size() < 4 * kOperationCount) return (void)std::printf("  not counted: untraced, or failed\n");
  for (int i = 0; i < kOperationCount; ++i) {
    const int first = 2 * (kOperationCount + i);
    syscount::CallsByName both = steps[first];
    for (const auto& [name, count] : steps[first + 1]) both[name] += count;
    // Each time the thread takes the folder's owner's identity, it sets its
    // groups twice: to the owner's, and back to its own.
    std::printf("  %-24s %4d calls, acted as the folder's owner %d times (%d setfsuid/setfsgid/setgroups calls), %s\n",
                kOperations[i].what, syscount::TotalOf(both), both["setgroups"] / 2,
                both["setfsuid"] + both["setfsgid"] + both["setgroups"],
                kOperations[i].file != nullptr ? kOperations[i].file : "the registry store");
    for (int part = 0; part < 2; ++part)
      std::printf("    %-22s %4d  %s\n",
                  kStepNames[kOperations[i].save + (kOperations[i].save && !kOperations[i].file)][part],
                  syscount::TotalOf(steps[first + part]), syscount::Breakdown(steps[first + part]).c_str());
  }
}

}  // namespace

int main() {
  platform::ScopedTempFolder scratch("vyre-bench");
  // Another account must be let through to its folder.
  if (scratch.Path().empty() || chmod(scratch.Path().c_str(), 0755) != 0) return 1;
  std::printf("System calls of the player's files, each once after a first pass that made them\n");
  Measure("As this account (uid " + std::to_string(geteuid()) + ") in its own folder",
          platform::MakeHomeUserFolder(scratch / "own", geteuid()));
  if (geteuid() != 0) {
    std::printf("\nAs root in a folder of another account's: skipped, not run as root\n");
    return 0;
  }
  Measure("As root in a folder of account " + std::to_string(kAnotherAccount),
          platform::MakeHomeUserFolder(scratch / "others", kAnotherAccount));
  return 0;
}
