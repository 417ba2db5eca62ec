// One read and one save of a player's file, once the folder is held and the
// file is there, make a bounded number of system calls, counted under ptrace
// as `make bench` counts them: the settings in the user folder and the
// registry store in its own folder, by the player's own run and by a run as
// root in the player's home, which acts as the player. A change that adds
// work to every read or save fails here, not only in a figure nobody looks
// at; so does one that has an operation act as the player more than once.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "platform/tests/support/HomeUserFolder.h"
#include "platform/tests/support/PlayersFileOperations.h"
#include "platform/tests/support/SystemCallCount.h"
#include "platform/tests/support/TempFolder.h"

namespace {

// An earlier, simpler version of the code read a player's file in 8 system
// calls and saved one in 43. The checks it has gained since (acting as the
// folder's owner, judging the folders of the path before and after a save)
// may cost as much again, and no more: the bounds are twice those counts. A
// change that piles work on every read or save (one once took a save from
// 59 calls to 193) does not pass them.
constexpr int kMostReadCalls = 16;
constexpr int kMostSaveCalls = 86;

// An account that need not exist: only its number owns the folder.
constexpr uid_t kAnotherAccount = 4243;

// A thread that takes another account's identity sets its groups (the
// setgroups system call) twice: to the account's, and back to its own. A
// read or a save as root in a player's folder takes it once for the whole
// operation: a save that takes it twice makes some ten calls more, well
// within its bound, so the count of setgroups calls is held to that one
// take. One in the run's own folder takes none.
constexpr int kGroupChangesOfOneTake = 2;

// The sanitizers' runtimes (shared libraries in this build, as GCC links
// them) make calls of their own in the middle of an operation: the address
// sanitizer's allocator maps more memory (mmap) now and then, as the freed
// memory it holds back from reuse grows: from 0 to 3 calls an operation,
// more in one round than the next. Their interceptors hand the code's own
// calls on to the C library, which makes them, so a call made from the
// runtimes' code is never one the code asked for: those are left out, and
// every other call counts, mmap included. What is left is the count of the
// build without sanitizers, the same in every round and every run.
const std::vector<std::string> kSanitizerRuntimes = {"libasan.", "libubsan."};

// The first rounds make the file and fill the caches; the next are counted,
// and the one with most calls is held to the bound.
constexpr int kWarmUpRounds = 2;
constexpr int kCountedRounds = 5;

struct Operation {
  const char* what;
  const char* call;
  bool save;
  int bound;
  bool store;  // of the registry store's file, else of Settings.ini
};
// The saves first: the first round's make the files the reads read.
const Operation kOperations[] = {{"save of Settings.ini", "ReplaceFileAtomically", true, kMostSaveCalls, false},
                                 {"read of Settings.ini", "ReadFileBytes", false, kMostReadCalls, false},
                                 {"save of the store", "RegistryWrite", true, kMostSaveCalls, true},
                                 {"read of the store", "ReadFileBytes", false, kMostReadCalls, true}};
constexpr int kOperationCount = static_cast<int>(std::size(kOperations));

// In the traced child: holds the home's folders as the program's start
// does, then saves and reads the files round after round, each counted one
// a step of its own (round * kOperationCount + operation); the paths are
// found uncounted.
bool HoldFolderAndRun(const std::string& home) {
  return platform::HoldingTheFolder(home, [] {
    bool done = true;
    for (int round = -kWarmUpRounds; round < kCountedRounds; ++round)
      for (int i = 0; i < kOperationCount; ++i) {
        const std::string file = kOperations[i].store ? platform::StoreFile() : "Settings.ini";
        done =
            platform::SaveOrRead(file, kOperations[i].save, -1, round < 0 ? -1 : round * kOperationCount + i) && done;
      }
    return done;
  });
}

struct Row {
  const char* name;
  bool anotherAccounts;
};

// gtest names the row by it where a row fails.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class PlayersFilesCalls : public testing::TestWithParam<Row> {};

// The most calls any counted read, and any counted save, made in the row's
// folder stay within their bounds, and each one sets the thread's groups as
// one take of the player's identity does, or not at all in the run's own
// folder; a failure names the calls of the one that did not.
TEST_P(PlayersFilesCalls, AReadAndASaveStayWithinTheirBounds) {
  const Row& row = GetParam();
  if (row.anotherAccounts && geteuid() != 0) GTEST_SKIP() << "needs root to work in a folder of another account's";
  platform::ScopedTempFolder scratch("vyre-players-files-calls");
  // The other account must be let through to its folder.
  ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
  const uid_t owner = row.anotherAccounts ? kAnotherAccount : geteuid();
  // The scratch folder's path as the system has it, with no link on it (a
  // TMPDIR below one): a link on the path makes every check walk it name by
  // name, which the bounds are not for.
  char real[PATH_MAX];
  ASSERT_NE(realpath(scratch.Path().c_str(), real), nullptr);
  const std::string home = platform::MakeHomeUserFolder(std::string(real) + "/user", owner);
  ASSERT_NE(home, "") << "no user folder of uid " << owner << " below " << scratch.Path();
  const std::string who = row.anotherAccounts ? "as root in a folder of account " + std::to_string(kAnotherAccount)
                                              : "as this account (uid " + std::to_string(owner) + ") in its own folder";

  const syscount::Counted counted =
      syscount::CountSystemCalls([&] { return HoldFolderAndRun(home); }, kSanitizerRuntimes);
  if (!counted.untraced.empty()) GTEST_SKIP() << "the system calls cannot be counted here: " << counted.untraced;
  ASSERT_EQ(counted.steps.size(), static_cast<size_t>(kCountedRounds * kOperationCount))
      << "the folder was not held, or a read or save failed, " << who << " (the standard error says why)";

  const int groupChanges = row.anotherAccounts ? kGroupChangesOfOneTake : 0;
  for (int i = 0; i < kOperationCount; ++i) {
    const Operation& operation = kOperations[i];
    int calls = -1, fewest = -1;
    size_t mostAt = 0;
    bool changedOtherwise = false;
    for (int round = 0; round < kCountedRounds; ++round) {
      const size_t step = round * kOperationCount + i;
      const int made = syscount::TotalOf(counted.steps[step]);
      if (made > calls) {
        calls = made;
        mostAt = step;
      }
      fewest = fewest < 0 ? made : std::min(fewest, made);
      // Groups set otherwise than one take sets them (none, in the run's own
      // folder): the first round that did is told.
      const int changed = syscount::CallsNamed(counted.steps[step], "setgroups");
      if (changed == groupChanges || changedOtherwise) continue;
      changedOtherwise = true;
      ADD_FAILURE() << "one " << operation.what << " (" << operation.call << ") " << who << " set the thread's groups "
                    << changed << " times, not " << groupChanges << ": " << syscount::Breakdown(counted.steps[step]);
    }
    // A count of none would pass any bound: the counter saw nothing.
    ASSERT_GT(fewest, 0) << "no system call of a " << operation.what << " was seen " << who;
    // In the test's XML report (--gtest_output=xml), whether it passes or not.
    RecordProperty(std::string(operation.call) + (operation.store ? "OfTheStore" : ""), calls);
    const std::string leftOut = syscount::Breakdown(counted.leftOut[mostAt]);
    EXPECT_LE(calls, operation.bound) << "one " << operation.what << " (" << operation.call << ") " << who << " made "
                                      << calls << " system calls, more than the " << operation.bound
                                      << " allowed: " << syscount::Breakdown(counted.steps[mostAt])
                                      << (leftOut.empty() ? "" : " (left out, the sanitizers' own: " + leftOut + ")");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlayersFilesCalls,
                         testing::Values(Row{"OwnFolder", false}, Row{"RootInAnotherAccountsFolder", true}),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
